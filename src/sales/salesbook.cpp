/*
 * Looks up products and records cash sales in tblsales. Invoice numbers are drawn at random with
 * libsodium and drawn again while taken. save checks the payment and the lines, then runs one
 * journaled operation. Inside it, the number is checked again under a lock and one row is inserted
 * per line, carrying the sale's cash, change, date and cashier. Each product's stock can also be
 * lowered. When the operation was already saved before, the invoice number the journal recorded is
 * given back to the sale.
 */
#include "sales/salesbook.h"

#include "foundation/dates.h"
#include "foundation/db.h"
#include "foundation/errors.h"
#include "foundation/moneyformat.h"

#include <sodium.h>

namespace ravlo {

namespace {

QString drawInvoiceNo()
{
    // sodium_init may be called again after it has succeeded, so running it on every draw is
    // allowed.
    if (sodium_init() < 0)
        throw Failure(QStringLiteral("-1"), QStringLiteral("The random number source could not be started."));
    // Two draws of 0..99999 make 0..9999999999 evenly.
    const quint64 number = quint64(randombytes_uniform(100000)) * 100000 + randombytes_uniform(100000);
    // Draws of 123 and 45 give 12300045. The number is not zero-padded, so with letter index 10
    // the result is "INV-12300045K", and the length varies.
    const QChar letter(u'A' + int(randombytes_uniform(26)));
    return QStringLiteral("INV-") + QString::number(number) + letter;
}

} // namespace

std::optional<ProductForSale> SalesBook::findProduct(const QString &code)
{
    const ResultSet rs = Db::query(
        QStringLiteral("SELECT ProductCD, Description, UnitPrice FROM tblproduct WHERE ProductCD = ?"), {code});
    if (rs.rowCount() == 0)
        return std::nullopt;
    const QString priceText = rs.text(QStringLiteral("UnitPrice"));
    // An empty stored price counts as 0. Any other text that is not an amount throws and does not
    // return a product.
    const std::optional<Money> price = Money::fromStored(priceText.isEmpty() ? QStringLiteral("0") : priceText);
    if (!price)
        throw InputError(QStringLiteral("The unit price of %1 (\"%2\") is not an amount.").arg(code, priceText));
    return ProductForSale{rs.text(QStringLiteral("ProductCD")), rs.text(QStringLiteral("Description")), *price};
}

bool SalesBook::invoiceTaken(const QString &invoiceNo)
{
    return Db::query(QStringLiteral("SELECT 1 FROM tblsales WHERE InvoiceNo = ?"), {invoiceNo}).rowCount() > 0;
}

QString SalesBook::newInvoiceNo()
{
    QString number;
    // This check takes no lock, so save checks the number again inside its transaction.
    do
        number = drawInvoiceNo();
    while (invoiceTaken(number));
    return number;
}

Money SalesBook::total(const Sale &sale)
{
    Money sum;
    for (const SaleLine &line : sale.lines)
        sum += line.subTotal;
    return sum;
}

void SalesBook::checkPaid(const Sale &sale)
{
    const Money due = total(sale);
    // Cash equal to the total passes. Only cash below the total throws.
    if (sale.cash < due)
        throw InputError(QStringLiteral("The cash tendered (%1) is less than the total amount (%2).")
                             .arg(formatAmount(sale.cash), formatAmount(due)));
}


int SalesBook::savedLines(const QString &invoiceNo)
{
    // This counts one stored row per sale line, so it gives the number of lines saved under the
    // invoice.
    return Db::query(QStringLiteral("SELECT COUNT(*) FROM tblsales WHERE InvoiceNo = ?"), {invoiceNo}).text(0, 0).toInt();
}

Db::Outcome SalesBook::save(Sale &sale, bool decrementStock, const QString &opId)
{
    // Payment is checked before the empty-lines check, and both run before any write.
    checkPaid(sale);
    if (sale.lines.isEmpty())
        throw InputError(QStringLiteral("The sale has no lines."));
    // The general date and time form every stored date and time has, whatever the till's locale.
    const QString date = modificationDate(sale.when);
    const QString insert = QStringLiteral(
        "INSERT INTO tblsales (InvoiceNo, ProductCD, Description, UnitPrice, Quantity, SubTotal, CashTend, "
        "CashChange, DateEncoded, EncodedBy) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // Declared outside the body so that a redrawn number outlives the lambda. It is set again from
    // the sale at the start of the body.
    QString invoiceNo = sale.invoiceNo;
    const Db::Outcome outcome = Db::journaled(opId, QStringLiteral("sale"), [&] {
        invoiceNo = sale.invoiceNo;
        // The number was free when drawn. Checked again under lock (SQLite's write
        // lock; on MariaDB the index gap, so a till saving the same number waits for this one).
        const QString taken = QStringLiteral("SELECT 1 FROM tblsales WHERE InvoiceNo = ?") + Db::dialect().lockRows();
        // Numbers are redrawn under the lock until one is free. The body returns that number, and
        // the journal records it as the reference.
        while (Db::query(taken, {invoiceNo}).rowCount() > 0)
            invoiceNo = drawInvoiceNo();
        for (const SaleLine &line : sale.lines) {
            Db::ExecuteCommand(insert, {invoiceNo, line.code, line.description, line.unitPrice.toString(),
                                        line.quantity.toString(), line.subTotal.toString(), sale.cash.toString(),
                                        sale.change.toString(), date, sale.cashier});
            // Without decrementStock, only the sale rows are written.
            if (!decrementStock)
                continue;
            const ResultSet rs = Db::query(QStringLiteral("SELECT StockonHand FROM tblproduct WHERE ProductCD = ?") +
                                               Db::dialect().lockRows(),
                                           {line.code});
            if (rs.rowCount() == 0)
                throw InputError(QStringLiteral("Product %1 is no longer in the product list.").arg(line.code));
            const QString stockText = rs.text(QStringLiteral("StockonHand"));
            // The stock is read as Money, so it may hold a fraction. The line's quantity is taken
            // from it and the result is written back as text.
            const std::optional<Money> stock = Money::fromStored(stockText);
            if (!stock)
                throw InputError(QStringLiteral("The stock of %1 (\"%2\") is not a number.").arg(line.code, stockText));
            Db::ExecuteCommand(QStringLiteral("UPDATE tblproduct SET StockonHand = ? WHERE ProductCD = ?"),
                               {(*stock - line.quantity).toString(), line.code});
        }
        return invoiceNo;
    });
    // For a save made before, the journal's reference replaces the locally drawn number if the
    // journal has one. The sale then holds the number actually stored, ready for the receipt.
    if (outcome == Db::Outcome::SavedBefore)
        invoiceNo = Db::journalReference(opId).value_or(invoiceNo);
    sale.invoiceNo = invoiceNo;
    return outcome;
}

const QStringList &SalesBook::lookUpColumns()
{
    static const QStringList columns{QStringLiteral("ProductCD"), QStringLiteral("Description"),
                                     QStringLiteral("UnitPrice"), QStringLiteral("Status"),
                                     QStringLiteral("Remarks")};
    return columns;
}

// Pages through products by key. Only codes greater than afterCode are returned, in code order, up
// to limit rows, so the last code of one page starts the next. An empty columnKey adds no filter.
QVector<QStringList> SalesBook::lookUp(const QString &columnKey, const QString &typed, const QString &afterCode,
                                       int limit)
{
    // The headings are the column names.
    static const ColumnMap columns = [] {
        ColumnMap map;
        for (const QString &c : lookUpColumns())
            map.add(c, c);
        return map;
    }();
    QString sql = QStringLiteral("SELECT ") + lookUpColumns().join(QStringLiteral(", "))
        + QStringLiteral(" FROM tblproduct WHERE ProductCD > ?");
    // A null text would bind as NULL, which no code is greater than.
    QVariantList values{afterCode.isNull() ? QStringLiteral("") : afterCode};
    if (!columnKey.isEmpty()) {
        sql += QStringLiteral(" AND ") + likeClause(columns.quoted(columnKey));
        values << likePrefixPattern(typed);
    }
    // limit is an int, so only its digits are spliced into the SQL.
    sql += QStringLiteral(" ORDER BY ProductCD LIMIT ") + QString::number(limit);
    QVector<QStringList> rows;
    Db::scan(sql, values, [&](RowReader &r) {
        while (r.next()) {
            QString price = r.text(2);
            // A price that parses is shown formatted. Any other stored text is shown as it is.
            if (const std::optional<Money> m = Money::fromStored(price))
                price = formatAmount(*m);
            rows.append({r.text(0), r.text(1), price, r.text(3), r.text(4)});
        }
    });
    return rows;
}

} // namespace ravlo
