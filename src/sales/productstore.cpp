/*
 * Builds and runs the tblproduct statements for three callers. The product entry uses the
 * EntryTable description. The inventory adjustment uses its list, search and stock count update.
 * The stock watch lists use the two limit queries. One header-to-column table drives the
 * adjustment headers, the SELECT list, the search column map and the width of each row, so these
 * stay in step. adjustStock locks the row, writes the new count and audits the old and new count,
 * all within one journaled operation.
 */
#include "sales/productstore.h"

#include "foundation/dates.h"
#include "foundation/db.h"
#include "foundation/signedin.h"
#include "masters/audit.h"

#include <QRegularExpression>

namespace ravlo {

namespace {

const QString kTable = QStringLiteral("tblproduct");

// Header -> column of the adjustment list.
const QList<QPair<QString, QString>> &adjustmentColumns()
{
    static const QList<QPair<QString, QString>> columns{
        {QStringLiteral("ProductCD"), QStringLiteral("ProductCD")},
        {QStringLiteral("Description"), QStringLiteral("Description")},
        {QStringLiteral("UnitPrice"), QStringLiteral("UnitPrice")},
        {QStringLiteral("SellingPrice"), QStringLiteral("SellingPrice")},
        {QStringLiteral("CategoryCD"), QStringLiteral("CategoryCD")},
        {QStringLiteral("SupplierCD"), QStringLiteral("SupplierCD")},
        {QStringLiteral("Quantity"), QStringLiteral("StockonHand")},
        {QStringLiteral("Status"), QStringLiteral("Status")},
        {QStringLiteral("Remarks"), QStringLiteral("Remarks")},
    };
    return columns;
}

// Identifiers are quoted the way the current dialect wants. The trailing space lets "WHERE " or
// the ORDER BY clause follow directly.
QString adjustmentSelect()
{
    const Dialect d = Db::dialect();
    QStringList fields;
    for (const auto &c : adjustmentColumns())
        fields << d.quoteIdentifier(c.second);
    return QStringLiteral("SELECT ") + fields.join(QStringLiteral(", ")) + QStringLiteral(" FROM tblproduct ");
}

const QString kOrderByCode = QStringLiteral(" ORDER BY ProductCD ASC");

// op is spliced into the SQL and comes only from the two callers below, as "<=" or "<". The final
// 6 is the number of selected columns.
QVector<QStringList> watchRows(const QString &op, qint64 limit)
{
    // The limit is bound as a number: counts compare as numbers on both databases.
    return Db::textRows(QStringLiteral("SELECT ProductCD, Description, UnitPrice, StockonHand, Remarks, Status "
                                   "FROM tblproduct WHERE StockonHand ")
                        + op + QStringLiteral(" ?") + kOrderByCode,
                    {QVariant::fromValue(limit)}, 6);
}

} // namespace

// The last entry checks CategoryCD against tblpcategory by code or by description. The message,
// with %1 set to the category, is the one shown when neither matches.
const EntryTable &ProductStore::entryTable()
{
    static const EntryTable t{kTable,
                              QStringLiteral("ProductCD"),
                              QString(),
                              QString::fromLatin1("ProductCD,Description,UnitPrice,SellingPrice,CategoryCD,"
                                                  "SupplierCD,Status,Remarks")
                                  .split(QLatin1Char(',')),
                              QStringLiteral("DateEncoded"),
                              QStringLiteral("EncodedBy"),
                              QStringLiteral("LastDateModified"),
                              QStringLiteral("ModifiedBy"),
                              10,
                              QString(),
                              // Named by code or, in older rows, by description, as the category's delete
                              // guard compares them (MasterStore::inUse).
                              {{QStringLiteral("CategoryCD"), QStringLiteral("tblpcategory"),
                                {QStringLiteral("CategoryCD"), QStringLiteral("Description")},
                                QStringLiteral("The category \"%1\" is not in the list of categories; another user "
                                               "may have deleted it. Choose a category and save again; nothing was "
                                               "saved.")}}};
    return t;
}

QStringList ProductStore::adjustmentHeaders()
{
    QStringList headers;
    for (const auto &c : adjustmentColumns())
        headers << c.first;
    return headers;
}

QVector<QStringList> ProductStore::adjustmentRows()
{
    // The column count makes every row hold one text per header.
    return Db::textRows(adjustmentSelect() + kOrderByCode, {}, int(adjustmentColumns().size()));
}

QVector<QStringList> ProductStore::searchAdjustmentRows(const QString &header, const QString &typed)
{
    ColumnMap columns;
    for (const auto &c : adjustmentColumns())
        columns.add(c.first, c.second);
    // ColumnMap turns the header into its quoted column. The typed text becomes a prefix LIKE
    // pattern that is bound as a value, not spliced into the SQL.
    return Db::textRows(adjustmentSelect() + QStringLiteral("WHERE ") + likeClause(columns.quoted(header)) + kOrderByCode,
                    {likePrefixPattern(typed)}, int(adjustmentColumns().size()));
}

std::optional<qint64> ProductStore::parseCount(const QString &typed)
{
    // Twelve digits at most: what the count column holds before its point.
    static const QRegularExpression whole(QStringLiteral("^[0-9]{1,12}$"));
    const QString t = typed.trimmed();
    // Blanks around the number are trimmed first. A sign, a point, inner spaces or a thirteenth
    // digit are refused, so "-3", "1.5" and "1 000" fail while " 0012 " gives 12. Twelve digits
    // always fit in qint64, so toLongLong cannot overflow.
    if (!whole.match(t).hasMatch())
        return std::nullopt;
    return t.toLongLong();
}

void ProductStore::adjustStock(const QString &productCD, qint64 count, const QString &opId)
{
    const Dialect d = Db::dialect();
    // The returned product code is the reference the journal keeps for opId. The row lock keeps
    // the old count read here and the update together against another writer.
    Db::journaled(opId, QStringLiteral("stock count"), [&] {
        const ResultSet before = Db::query(
            QStringLiteral("SELECT StockonHand FROM tblproduct WHERE ProductCD = ?") + d.lockRows(), {productCD});
        if (before.rowCount() == 0)
            throw DbError(QStringLiteral("0"),
                          QStringLiteral("There is no product with the code \"%1\"; it may have been deleted by "
                                         "another user. Nothing was changed.")
                              .arg(productCD));
        // The modification date and user are stamped along with the count.
        Db::ExecuteCommand(QStringLiteral("UPDATE tblproduct SET StockonHand = ?, LastDateModified = ?, "
                                          "ModifiedBy = ? WHERE ProductCD = ?"),
                           {QVariant::fromValue(count), modificationDate(), SignedIn::gUsername, productCD});
        const QString field = QStringLiteral("StockonHand");
        // The audit gets the old count exactly as stored and the new count as plain decimal text.
        Audit::recordChange(kTable, productCD, {{field, before.value(0, 0)}},
                            {{field, QString::number(count)}});
        return productCD;
    });
}

// The limit is inclusive here and exclusive in stockBelow. The SQL comparison operator is the only
// difference between the two.
QVector<QStringList> ProductStore::stockAtMost(qint64 limit) { return watchRows(QStringLiteral("<="), limit); }

QVector<QStringList> ProductStore::stockBelow(qint64 limit) { return watchRows(QStringLiteral("<"), limit); }

} // namespace ravlo
