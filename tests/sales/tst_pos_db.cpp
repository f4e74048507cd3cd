// The sale screen, the cash tender and the item look-up, driven offscreen on a
// real database; the sale store's one transaction.
#include "foundation/dates.h"
#include "foundation/db.h"
#include "foundation/errors.h"
#include "foundation/moneyformat.h"
#include "foundation/reportview.h"
#include "foundation/settings.h"
#include "foundation/signedin.h"
#include "sales/frmcashtend.h"
#include "sales/frmlookup.h"
#include "sales/frmpos.h"
#include "support/scriptedprompter.h"
#include "support/testdb.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace ravlo;
using ravlo::test::ScriptedPrompter;
using ravlo::test::TestDb;

namespace {

// Inserts one active product with empty remarks, binding code, description, price and stock in
// that order as text parameters. Stock defaults to "0"; only decrementStock gives real stock
// counts.
void addProduct(const QString &code, const QString &description, const QString &price, const QString &stock = "0")
{
    Db::ExecuteCommand(QStringLiteral("INSERT INTO tblproduct (ProductCD, Description, UnitPrice, Status, Remarks, "
                                      "StockonHand) VALUES (?, ?, ?, 'Active', '', ?)"),
                       {code, description, price, stock});
}

// Enters one sale line the way a cashier does: the code and Enter, then the quantity and Enter.
// The quantity's Enter is what adds the line, as the list checks after each call show. The
// quantity step runs even when the code was refused, so a test can see a second message from it.
void ringUp(frmPOS &pos, const QString &code, const QString &quantity)
{
    pos.txtProductCD->setText(code);
    QTest::keyClick(pos.txtProductCD, Qt::Key_Return);
    pos.txtQuantity->setText(quantity);
    QTest::keyClick(pos.txtQuantity, Qt::Key_Return);
}

// Cash Tend (F4) and the amount typed into its window, then Enter.
void tenderCash(frmPOS &pos, const QString &amount)
{
    // The timer is queued before CommandPass because the tender window runs its own loop. The zero
    // timeout fires inside that loop, finds the window as a child of the sale screen, types the
    // amount and presses Enter. If no tender window is found, the lambda does nothing.
    QTimer::singleShot(0, &pos, [&pos, amount] {
        if (auto *tend = pos.findChild<frmCashTend *>()) {
            QTest::keyClicks(tend->txtCashTend, amount);   // over the selected 0.00
            QTest::keyClick(tend->txtCashTend, Qt::Key_Return);
        }
    });
    // The same command that F4 runs, called directly so the test does not depend on which widget
    // has focus.
    pos.CommandPass(QStringLiteral("CashTend"));
    if (pos.isVisible())   // its keys need it in front again
        (void)QTest::qWaitForWindowActive(&pos);
}

// An open sale screen with a transaction started.
struct Till {
    // The screen is built before the constructor body runs, so the body can show it and send it
    // keys.
    frmPOS *pos = new frmPOS;
    Till()
    {
        // With delete-on-close left on, closing the window would free the screen, and the
        // destructor's delete would then free it a second time.
        pos->setAttribute(Qt::WA_DeleteOnClose, false);
        pos->show();
        (void)QTest::qWaitForWindowActive(pos);   // F10-F12 are the window's keys
        // F1 starts the transaction. Until then the product code field is read-only, as
        // saveRefusals shows, so ringUp would enter nothing.
        QTest::keyClick(pos->txtProductCD, Qt::Key_F1);
    }
    // The Till owns the screen, so each test's screen goes away when its Till leaves scope.
    ~Till() { delete pos; }
};

// Reads every saved sale line in insertion order, so row i is the i-th line written. Tests read
// individual columns by name from the result.
ResultSet salesRows()
{
    return Db::query(QStringLiteral("SELECT InvoiceNo, ProductCD, Quantity, SubTotal, CashTend, CashChange, EncodedBy, "
                                    "DateEncoded FROM tblsales ORDER BY id"));
}

} // namespace

// Each private slot is one test case. A slot ending in _data supplies the rows its partner runs
// once each.
class PosTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { RAVLO_REQUIRE_DB(); }
    // Runs before every case and every data row. Emptying the tables lets each case count sale
    // rows from zero and reuse product codes. The user name is the one saleIsOneTransaction
    // expects in EncodedBy.
    void init()
    {
        TestDb::clearTables();
        SignedIn::gUsername = QStringLiteral("cashier1");
    }

    void amountForms_data();
    void amountForms();
    void linesAndTotal();
    void quantity_data();
    void quantity();
    void commaQuantityNeverSavedAsFifteen();
    void tender_data();
    void tender();
    void voidRemovesTheSelectedLine();
    void saleIsOneTransaction();
    void failedSaveWritesNothing();
    void saveRefusals();
    void underpaidSaleIsRefused_data();
    void underpaidSaleIsRefused();
    void refusedQuantityKeepsTheFocus_data();
    void refusedQuantityKeepsTheFocus();
    void functionKeysWorkFromAnyField_data();
    void functionKeysWorkFromAnyField();
    void decrementStock();
    void lookUp_data();
    void lookUp();
    void lookUpReadsPageByPage();
    void selectWithoutRowEmptiesCode();
    void lookUpKeys_data();
    void lookUpKeys();
    void lookUpClosedWhileScrolled();
    void receiptToPdf();
};

// WithZero and WithoutZero differ only when the whole part is zero: 0.5 gives "0.50" against
// ".50". Halves round away from zero on both signs, so 0.005 becomes 0.01 and -2.125 becomes
// -2.13. The largest row has twelve whole digits.
void PosTest::amountForms_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("withZero");
    QTest::addColumn<QString>("withoutZero");
    QTest::newRow("zero") << "0" << "0.00" << ".00";
    QTest::newRow("half") << "0.5" << "0.50" << ".50";
    QTest::newRow("negative half") << "-0.5" << "-0.50" << "-.50";
    QTest::newRow("grouped") << "1234567.891" << "1,234,567.89" << "1,234,567.89";
    QTest::newRow("rounds half away") << "0.005" << "0.01" << ".01";
    QTest::newRow("negative rounds away") << "-2.125" << "-2.13" << "-2.13";
    QTest::newRow("largest") << "999999999999.99" << "999,999,999,999.99" << "999,999,999,999.99";
}

void PosTest::amountForms()
{
    QFETCH(QString, amount);
    QFETCH(QString, withZero);
    QFETCH(QString, withoutZero);
    // The dereference relies on every row's amount being a readable stored form.
    const Money m = *Money::fromStored(amount);
    QCOMPARE(formatAmount(m, AmountPattern::WithZero), withZero);
    QCOMPARE(formatAmount(m, AmountPattern::WithoutZero), withoutZero);
    // What the screens show reads back as the amount shown.
    QCOMPARE(parseDisplayedAmount(withZero), roundToCents(m));
    QCOMPARE(parseDisplayedAmount(withoutZero), roundToCents(m));
}

// The line subtotal goes in column 4: 1234.5 × 2 = 2,469.00. Adding soap at 10 makes 2,479.00,
// shown on both total labels.
void PosTest::linesAndTotal()
{
    ScriptedPrompter prompter;
    addProduct("0000000001", "Rice cooker", "1234.5");
    addProduct("0000000002", "Soap", "10");
    Till till;
    ringUp(*till.pos, "0000000001", "2");
    // Column 4 holds quantity times unit price, grouped with two decimals.
    QCOMPARE(till.pos->lvList->text(0, 4), QStringLiteral("2,469.00"));
    QCOMPARE(till.pos->lblTotal->text(), QStringLiteral("2,469.00"));
    ringUp(*till.pos, "0000000002", "1");
    QCOMPARE(till.pos->lblTotal->text(), QStringLiteral("2,479.00"));
    QCOMPARE(till.pos->lblTotalAmount->text(), QStringLiteral("2,479.00"));
    // An exact code already listed is refused; a code that only starts one is not.
    addProduct("00000000", "Prefix", "1");
    // "0000000001" is already on the list, so this line must be refused.
    ringUp(*till.pos, "0000000001", "1");
    // "00000000" is a prefix of listed codes but a code of its own, so it is added at 1.
    ringUp(*till.pos, "00000000", "1");
    QCOMPARE(prompter.texts(), (QStringList{"Product/Item already added in the list.Please check it!",
                                            "Type a product code and press Enter before the quantity."}));
    // The refused duplicate adds no row. The prefix line brings the total to 2,479 + 1 = 2,480.00.
    QCOMPARE(till.pos->lvList->rowCount(), 3);
    QCOMPARE(till.pos->lblTotal->text(), QStringLiteral("2,480.00"));
}

// The list shows the quantity as the till understood it (the tests run in the C locale).
void PosTest::quantity_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("subTotal");
    // Shared tail of the grouping refusal. "1,5" and "9,99" fail because a comma must be followed
    // by exactly three digits.
    const QString grouping = QStringLiteral(" cannot be read: \",\" separates thousands and must be followed by three "
                                            "digits, as in 1,234.5; the decimal point is \".\".");
    QTest::newRow("zero") << "0" << "Quantity shoud be greater than zero!" << "" << "";
    QTest::newRow("negative") << "-3" << "Quantity shoud be greater than zero!" << "" << "";
    QTest::newRow("letter")
        << "x" << "Sorry you have entered invalid input.Please enter numeric character only!" << "" << "";
    QTest::newRow("decimal") << "2.5" << "" << "2.5" << "25.00";
    QTest::newRow("trailing zero") << "1.50" << "" << "1.5" << "15.00";
    QTest::newRow("plus") << "+2" << "" << "2" << "20.00";
    QTest::newRow("comma is not a point") << "1,5" << "\"1,5\"" + grouping << "" << "";
    QTest::newRow("comma before two digits") << "9,99" << "\"9,99\"" + grouping << "" << "";
    QTest::newRow("trailing point")
        << "2." << "\"2.\" ends with the decimal point: type the digits after it or leave it out." << "" << "";
}

// Each row rings up one pen at 10 on a fresh screen and compares the messages, the line count and,
// when accepted, the quantity in column 3 and the subtotal in column 4.
void PosTest::quantity()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QFETCH(QString, subTotal);
    ScriptedPrompter prompter;
    addProduct("P1", "Pen", "10");
    Till till;
    ringUp(*till.pos, "P1", typed);
    // Accepted rows expect no message at all, not even a confirmation.
    QCOMPARE(prompter.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(till.pos->lvList->rowCount(), subTotal.isEmpty() ? 0 : 1);
    if (!subTotal.isEmpty()) {
        QCOMPARE(till.pos->lvList->text(0, 3), shown);
        QCOMPARE(till.pos->lvList->text(0, 4), subTotal);
    } else {   // refused: the cashier corrects the quantity in place
        QCOMPARE(till.pos->txtQuantity->text(), typed);
    }
}

// "1,5" once went in as 15 at 10 each; what is saved is what the list showed.
void PosTest::commaQuantityNeverSavedAsFifteen()
{
    ScriptedPrompter prompter;
    addProduct("P1", "Pen", "18");
    Till till;
    ringUp(*till.pos, "P1", "1,5");
    QCOMPARE(till.pos->lvList->rowCount(), 0);
    QCOMPARE(till.pos->lblTotal->text(), QStringLiteral("0.00"));
    // The product code stays entered after the refused quantity, so only the quantity field is
    // retyped, and its Enter adds the line.
    till.pos->txtQuantity->setText(QStringLiteral("1.5"));
    QTest::keyClick(till.pos->txtQuantity, Qt::Key_Return);
    QCOMPARE(till.pos->lvList->text(0, 3), QStringLiteral("1.5"));
    QCOMPARE(till.pos->lblTotal->text(), QStringLiteral("27.00"));
    tenderCash(*till.pos, QStringLiteral("30"));
    QTest::keyClick(till.pos, Qt::Key_F11);
    const ResultSet rows = salesRows();
    QCOMPARE(rows.rowCount(), 1);
    QCOMPARE(rows.text(QStringLiteral("Quantity")), QStringLiteral("1.5"));
    QCOMPARE(rows.text(QStringLiteral("SubTotal")), QStringLiteral("27"));
}

// total is what the sale screen's total label shows. keys is what is typed into the tender box,
// and boxShows is the box's text before Enter. cash and change are the screen labels afterwards.
// Change is cash minus total in the form without the leading zero: 2000 − 1234.50 gives 765.50,
// 100 − 100 gives ".00", and 99.5 − 100 gives "-.50".
void PosTest::tender_data()
{
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("escape");
    QTest::addColumn<QString>("boxShows");
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");   // Enter refused with it; the window stays
    QTest::newRow("change") << "1,234.50" << "2000" << false << "2,000.00" << "2,000.00" << "765.50" << "";
    QTest::newRow("exact") << "100.00" << "100" << false << "100.00" << "100.00" << ".00" << "";
    QTest::newRow("short") << "100.00" << "99.5" << false << "99.50" << "99.50" << "-.50" << "";
    // With a total of 0.00, the change equals the cash typed.
    QTest::newRow("fraction typed") << "0.00" << "1500.5" << false << "1,500.50" << "1,500.50" << "1,500.50" << "";
    // The box's own separators move as digits are typed into a group.
    QTest::newRow("past a group") << "0.00" << "20000" << false << "20,000.00" << "20,000.00" << "20,000.00" << "";
    // '>' is the right arrow key, '\b' the backspace.
    QTest::newRow("backspace over the point")
        << "0.00" << "2000>\b" << false << "2,000.00" << "2,000.00" << "2,000.00" << "";
    // Escape closes without taking the amount, so both labels keep their starting 0.00.
    QTest::newRow("escape") << "100.00" << "500" << true << "500.00" << "0.00" << "0.00" << "";
    QTest::newRow("typed comma is not a point")
        << "10.00" << "1,5" << false << "1,5.00" << "0.00" << "0.00"
        << "\"1,5.00\" cannot be read: \",\" separates thousands and must be followed by three digits, as in "
           "1,234.5; the decimal point is \".\".";
}

// Drives the tender window directly rather than through CommandPass, so no nested loop is needed.
// The total is set on the label the change is computed from.
void PosTest::tender()
{
    QFETCH(QString, total);
    QFETCH(QString, keys);
    QFETCH(bool, escape);
    QFETCH(QString, boxShows);
    QFETCH(QString, cash);
    QFETCH(QString, change);
    QFETCH(QString, message);
    ScriptedPrompter prompter;
    frmPOS pos;
    pos.setAttribute(Qt::WA_DeleteOnClose, false);
    pos.lblTotalAmount->setText(total);
    frmCashTend tend(&pos);
    tend.show();
    QVERIFY(QTest::qWaitForWindowActive(&tend));
    // The box opens with "0.00" selected, so the first key typed replaces it.
    QCOMPARE(tend.txtCashTend->selectedText(), QStringLiteral("0.00"));
    // Keys are sent one at a time so the box reformats after each, as it does for a cashier.
    for (const QChar c : keys) {   // reformatted as typed
        if (c == QLatin1Char('>'))
            QTest::keyClick(tend.txtCashTend, Qt::Key_Right);
        else if (c == QLatin1Char('\b'))
            QTest::keyClick(tend.txtCashTend, Qt::Key_Backspace);
        else
            QTest::keyClicks(tend.txtCashTend, QString(c));
    }
    QCOMPARE(tend.txtCashTend->text(), boxShows);
    QTest::keyClick(tend.txtCashTend, escape ? Qt::Key_Escape : Qt::Key_Return);
    // The window stays up only when Enter was refused with a message. Escape and accepted amounts
    // close it.
    QCOMPARE(tend.isVisible(), !message.isEmpty());
    QCOMPARE(pos.lblCashTend->text(), cash);
    QCOMPARE(pos.lblChange->text(), change);
    QCOMPARE(prompter.texts(), message.isEmpty() ? QStringList() : QStringList{message});
}

// F2 with no row selected is refused. With Bread selected, a No answer keeps both rows. The second
// F2 asks again and the void goes through, as the expected messages show, leaving Apple alone at
// 3.00.
void PosTest::voidRemovesTheSelectedLine()
{
    ScriptedPrompter prompter;
    addProduct("A", "Apple", "3");
    addProduct("B", "Bread", "5");
    Till till;
    ringUp(*till.pos, "A", "1");
    ringUp(*till.pos, "B", "1");
    // Sent to the code field, not the list: F2 is handled wherever the focus is.
    QTest::keyClick(till.pos->txtProductCD, Qt::Key_F2);
    QCOMPARE(prompter.texts(), QStringList{"Invalid selection.Can't proceed to this operation!"});
    prompter.clear();
    till.pos->lvList->selectRow(1);
    prompter.answers << Answer::No;
    QTest::keyClick(till.pos->txtProductCD, Qt::Key_F2);
    QCOMPARE(till.pos->lvList->rowCount(), 2);
    QTest::keyClick(till.pos->txtProductCD, Qt::Key_F2);
    QCOMPARE(prompter.texts(), (QStringList{"Are you sure you want to void Bread?", "Are you sure you want to void Bread?",
                                            "Selected item successfully voided!"}));
    QCOMPARE(till.pos->lvList->rowCount(), 1);
    QCOMPARE(till.pos->lvList->text(0, 0), QStringLiteral("A"));
    QCOMPARE(till.pos->lblTotalAmount->text(), QStringLiteral("3.00"));
    // The voided line is not remembered: a second F2 asks for a choice again.
    prompter.clear();
    QTest::keyClick(till.pos->txtProductCD, Qt::Key_F2);
    QCOMPARE(prompter.texts(), QStringList{"Invalid selection.Can't proceed to this operation!"});
}

// Three lines at quantity 2 give 6 + 10 + 14.5 = 30.5. Cash 50 and change 19.50 are set on the
// labels directly, and the stored 50 and 19.5 show that the save takes them from there.
void PosTest::saleIsOneTransaction()
{
    ScriptedPrompter prompter;
    addProduct("A", "Apple", "3");
    addProduct("B", "Bread", "5");
    addProduct("C", "Cheese", "7.25");
    Till till;
    for (const char *code : {"A", "B", "C"})
        ringUp(*till.pos, code, "2");
    till.pos->lblCashTend->setText(QStringLiteral("50.00"));
    till.pos->lblChange->setText(QStringLiteral("19.50"));
    const QString drawn = till.pos->lblInvoiceNo->text();
    // The invoice number is "INV-", then a number without leading zeros of up to ten digits, then
    // one capital letter.
    QVERIFY2(QRegularExpression(QStringLiteral("^INV-(0|[1-9][0-9]{0,9})[A-Z]$")).match(drawn).hasMatch(),
             qPrintable(drawn));
    QTest::keyClick(till.pos, Qt::Key_F11);
    // The saved message has no spaces around the invoice number.
    QCOMPARE(prompter.texts(), QStringList{"Transaction:" + drawn + "successfully saved!"});
    ResultSet rs = salesRows();
    QCOMPARE(rs.rowCount(), 3);
    QStringList codes;
    for (; !rs.eof(); rs.moveNext()) {
        codes << rs.text("ProductCD");
        QCOMPARE(rs.text("InvoiceNo"), drawn);
        QCOMPARE(rs.text("CashTend"), QStringLiteral("50"));
        QCOMPARE(rs.text("CashChange"), QStringLiteral("19.5"));
        QCOMPARE(rs.text("EncodedBy"), QStringLiteral("cashier1"));
        // The stored date and time form, whatever the till's locale: the program reads it back.
        QCOMPARE(parseStoredDate(rs.text("DateEncoded")).date(), QDate::currentDate());
    }
    QCOMPARE(codes, (QStringList{"A", "B", "C"}));
    // Back to the first row, then two steps forward to Cheese: 7.25 × 2 stored as "14.5".
    rs.moveFirst();
    rs.moveNext();
    rs.moveNext();
    QCOMPARE(rs.text("SubTotal"), QStringLiteral("14.5"));
}

// A trigger refuses only the Bread row, the middle of three lines. The single error message and
// zero saved rows show that nothing of the sale was kept. The screen keeps the open sale, so a
// second F11 without the trigger saves all three.
void PosTest::failedSaveWritesNothing()
{
    ScriptedPrompter prompter;
    addProduct("A", "Apple", "3");
    addProduct("B", "Bread", "5");
    addProduct("C", "Cheese", "7");
    Till till;
    for (const char *code : {"A", "B", "C"})
        ringUp(*till.pos, code, "1");
    tenderCash(*till.pos, "20");
    {
        // The trigger is made on a separate connection. The inner block ends the query and
        // database handles before removeDatabase, which Qt requires for a connection no longer in
        // use.
        QSqlDatabase admin = TestDb::openOther(QStringLiteral("admin"));
        QSqlQuery q(admin);
        // MySQL raises the error with SIGNAL SQLSTATE '45000'; the other branch uses SQLite's
        // RAISE(ABORT). Both carry the text "injected" that the message must contain.
        const bool made = TestDb::isMysql()
            ? q.exec(QStringLiteral("CREATE TRIGGER refuse_bread BEFORE INSERT ON tblsales FOR EACH ROW BEGIN "
                                    "IF NEW.ProductCD = 'B' THEN SIGNAL SQLSTATE '45000' "
                                    "SET MESSAGE_TEXT = 'injected'; END IF; END"))
            : q.exec(QStringLiteral("CREATE TRIGGER refuse_bread BEFORE INSERT ON tblsales "
                                    "WHEN NEW.ProductCD = 'B' BEGIN SELECT RAISE(ABORT, 'injected'); END"));
        QVERIFY2(made, qPrintable(q.lastError().text()));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("admin"));
    QTest::keyClick(till.pos, Qt::Key_F11);
    // Dropped right after the failed attempt, so the retry below inserts normally.
    Db::ExecuteCommand(QStringLiteral("DROP TRIGGER refuse_bread"));
    QCOMPARE(prompter.messages.size(), 1);
    QVERIFY2(prompter.texts().first().startsWith("Error Number:") && prompter.texts().first().contains("injected"),
             qPrintable(prompter.texts().first()));
    QCOMPARE(salesRows().rowCount(), 0);
    // The screen is as it was: the same sale saves on the next try.
    QVERIFY(till.pos->isTransactionOpen());
    QCOMPARE(till.pos->lvList->rowCount(), 3);
    QTest::keyClick(till.pos, Qt::Key_F11);
    QCOMPARE(salesRows().rowCount(), 3);
}

// Before F1, the code field is read-only and a save reports no active transaction. After one sale
// is tendered exactly (3 for 3) and saved, a second save is refused as already saved, and the
// table holds one row.
void PosTest::saveRefusals()
{
    ScriptedPrompter prompter;
    addProduct("A", "Apple", "3");
    frmPOS pos;
    pos.setAttribute(Qt::WA_DeleteOnClose, false);
    pos.show();
    QVERIFY(QTest::qWaitForWindowActive(&pos));   // F1 is the window's key
    QVERIFY(pos.txtProductCD->isReadOnly());
    // Called before F1, when no transaction is open.
    pos.CommandPass(QStringLiteral("SaveTrans"));
    QTest::keyClick(pos.txtProductCD, Qt::Key_F1);
    // The invoice number drawn for the sale; the next F1 must draw a different one.
    const QString first = pos.lblInvoiceNo->text();
    ringUp(pos, "A", "1");
    tenderCash(pos, "3");
    pos.CommandPass(QStringLiteral("SaveTrans"));
    pos.CommandPass(QStringLiteral("SaveTrans"));
    QCOMPARE(prompter.texts(),
             (QStringList{"No active transaction detected.Can proceed ot this operation!",
                          "Transaction:" + first + "successfully saved!",
                          "Transaction:" + first + " is already saved. Press F1 to start the next sale."}));
    QCOMPARE(salesRows().rowCount(), 1);
    // F1 starts the next sale on a clean screen.
    QVERIFY(pos.cmdNewTrans->isEnabled());
    QTest::keyClick(pos.txtProductCD, Qt::Key_F1);
    QVERIFY(pos.lblInvoiceNo->text() != first);
    QCOMPARE(pos.lvList->rowCount(), 0);
    QCOMPARE(pos.lblTotalAmount->text(), QStringLiteral("0.00"));
    QVERIFY(pos.isTransactionOpen());
}

// Three apples at 15 make 45, so 20 and 44.99 are short, and no tender leaves cash at 0.00. In the
// last row, 50 covers 45, but adding bread at 10 makes 55 and the change becomes 50 − 55 = -5.00.
void PosTest::underpaidSaleIsRefused_data()
{
    QTest::addColumn<QString>("tendered");   // empty: no tender
    QTest::addColumn<bool>("lineAfterTender");
    QTest::addColumn<QString>("cashShown");
    QTest::addColumn<QString>("totalShown");
    QTest::newRow("25 short") << "20" << false << "20.00" << "45.00";
    QTest::newRow("a cent short") << "44.99" << false << "44.99" << "45.00";
    QTest::newRow("no tender") << "" << false << "0.00" << "45.00";
    QTest::newRow("line added after the tender") << "50" << true << "50.00" << "55.00";
}

// A refused save must leave no rows and keep the transaction open with its total. Tendering 100
// then saves the same sale: change is 100 − 45 = 55, or 100 − 55 = 45 with the extra line.
void PosTest::underpaidSaleIsRefused()
{
    QFETCH(QString, tendered);
    QFETCH(bool, lineAfterTender);
    QFETCH(QString, cashShown);
    QFETCH(QString, totalShown);
    ScriptedPrompter prompter;
    addProduct("A", "Apple", "15");
    addProduct("B", "Bread", "10");
    Till till;
    ringUp(*till.pos, "A", "3");
    if (!tendered.isEmpty())
        tenderCash(*till.pos, tendered);
    if (lineAfterTender) {
        ringUp(*till.pos, "B", "1");
        QCOMPARE(till.pos->lblChange->text(), QStringLiteral("-5.00"));   // follows the new total
    }
    QTest::keyClick(till.pos, Qt::Key_F11);
    QCOMPARE(prompter.texts(), QStringList{"The cash tendered (" + cashShown + ") is less than the total amount ("
                                           + totalShown
                                           + "). The sale is not saved: press F4 (Cash Tend) to tender again."});
    QCOMPARE(salesRows().rowCount(), 0);
    QVERIFY(till.pos->isTransactionOpen());
    QCOMPARE(till.pos->lblTotalAmount->text(), totalShown);
    // Tendered again, the same sale saves.
    prompter.clear();
    tenderCash(*till.pos, "100");
    QTest::keyClick(till.pos, Qt::Key_F11);
    QCOMPARE(prompter.texts(), QStringList{"Transaction:" + till.pos->lblInvoiceNo->text() + "successfully saved!"});
    ResultSet rs = salesRows();
    QCOMPARE(rs.rowCount(), lineAfterTender ? 2 : 1);
    QCOMPARE(rs.text("CashTend"), QStringLiteral("100"));
    QCOMPARE(rs.text("CashChange"), lineAfterTender ? QStringLiteral("45") : QStringLiteral("55"));

    // No caller of the sales store saves an underpaid sale either.
    Sale sale = till.pos->currentSale();
    sale.invoiceNo = QStringLiteral("INV-1A");
    sale.cash = *Money::fromStored(QStringLiteral("0.01"));
    QVERIFY_THROWS_EXCEPTION(InputError, SalesBook::save(sale, false, Db::newOperationId()));
    QCOMPARE(salesRows().rowCount(), lineAfterTender ? 2 : 1);
}

// Rows use the two refusal kinds that keep the typed text: a zero and a letter.
void PosTest::refusedQuantityKeepsTheFocus_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("zero") << "0";
    QTest::newRow("letter") << "x";
}

// After the refusal message, a real dialog is shown and closed to mimic the message box taking and
// returning activation. Focus must then be on the quantity with its text selected, so a typed "2"
// and Enter add the pen at 2.
void PosTest::refusedQuantityKeepsTheFocus()
{
    QFETCH(QString, typed);
    ScriptedPrompter prompter;
    addProduct("P1", "Pen", "10");
    Till till;
    ringUp(*till.pos, "P1", typed);
    QCOMPARE(prompter.messages.size(), 1);
    // The message box takes the activation and gives it back when it closes.
    QDialog box;
    box.show();
    QVERIFY(QTest::qWaitForWindowActive(&box));
    box.close();
    till.pos->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(till.pos));
    QCOMPARE(QApplication::focusWidget(), till.pos->txtQuantity);
    // Retries for a while, so the selection may be set by events still queued after activation.
    QTRY_COMPARE(till.pos->txtQuantity->selectedText(), typed);
    // The next digit replaces the quantity, not the product code.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(till.pos->lvList->rowCount(), 1);
    QCOMPARE(till.pos->lvList->text(0, 0), QStringLiteral("P1"));
    QCOMPARE(till.pos->lvList->text(0, 3), QStringLiteral("2"));
}

// Each row names a child widget by its object name; findChild below looks it up.
void PosTest::functionKeysWorkFromAnyField_data()
{
    QTest::addColumn<QString>("field");
    for (const char *name : {"txtProductCD", "txtQuantity", "lvList", "cmdSave"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void PosTest::functionKeysWorkFromAnyField()
{
    QFETCH(QString, field);
    ScriptedPrompter prompter;
    addProduct("A", "Apple", "3");
    addProduct("B", "Bread", "5");
    Till till;
    ringUp(*till.pos, "A", "1");
    ringUp(*till.pos, "B", "1");
    till.pos->lvList->selectRow(1);
    // Found by object name, so a renamed widget would make this pointer null.
    QWidget *w = till.pos->findChild<QWidget *>(field);
    w->setFocus();
    QCOMPARE(QApplication::focusWidget(), w);
    // One Yes answer confirms the void of the selected Bread line.
    prompter.answers << Answer::Yes;
    QTest::keyClick(w, Qt::Key_F2);
    QCOMPARE(prompter.texts(), (QStringList{"Are you sure you want to void Bread?", "Selected item successfully voided!"}));
    QCOMPARE(till.pos->lvList->rowCount(), 1);
    // F11 saves from there too.
    tenderCash(*till.pos, "3");
    w->setFocus();
    QTest::keyClick(w, Qt::Key_F11);
    QCOMPARE(salesRows().rowCount(), 1);
}

// The same sale runs twice, first with stock decrement off and then on. Only the second subtracts:
// apples 10 − 2.5 = 7.5 and bread 4 − 1 = 3. The scope guard puts the settings back even when a
// check ends the case early.
void PosTest::decrementStock()
{
    ScriptedPrompter prompter;
    addProduct("A", "Apple", "3", "10");
    addProduct("B", "Bread", "5", "4");
    const Settings before = Settings::current();
    auto restore = qScopeGuard([&] { Settings::setCurrent(before); });
    for (const bool on : {false, true}) {
        Settings s = before;
        s.sales.decrementStock = on;
        Settings::setCurrent(s);
        // Each pass gets its own Till, which is destroyed at the end of the pass.
        Till till;
        ringUp(*till.pos, "A", "2.5");
        ringUp(*till.pos, "B", "1");
        tenderCash(*till.pos, "20");
        QTest::keyClick(till.pos, Qt::Key_F11);
    }
    const ResultSet rs = Db::query(QStringLiteral("SELECT ProductCD, StockonHand FROM tblproduct ORDER BY ProductCD"));
    QCOMPARE(rs.text(0, 1), QStringLiteral("7.5"));
    QCOMPARE(rs.text(1, 1), QStringLiteral("3"));
}

// Expected codes are listed in sorted order, since the test sorts what is shown. A typed % and '
// match as literal characters. The underscore matches only itself, so "0_" finds nothing though
// every code starting with "0" has a second character. Empty text lists all three.
void PosTest::lookUp_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("codes");
    QTest::newRow("code prefix") << "ProductCD" << "00" << QStringList{"0012", "0034"};
    QTest::newRow("description prefix") << "Description" << "ap" << QStringList{"0012"};
    QTest::newRow("percent typed") << "Description" << "50%" << QStringList{"1200"};
    QTest::newRow("quote typed") << "Description" << "Bob's" << QStringList{"0034"};
    QTest::newRow("underscore is no wildcard") << "ProductCD" << "0_" << QStringList{};
    QTest::newRow("nothing typed") << "ProductCD" << "" << QStringList{"0012", "0034", "1200"};
}

// The look-up is built without being shown and lists every product ordered by code. Setting the
// field and text arms a timer; waiting until it stops means the search has run. No case may raise
// a message.
void PosTest::lookUp()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QStringList, codes);
    ScriptedPrompter prompter;
    addProduct("1200", "50% off mug", "4");
    addProduct("0034", "Bob's tea", "2");
    addProduct("0012", "Apple", "1");
    frmPOS pos;
    pos.setAttribute(Qt::WA_DeleteOnClose, false);
    frmLookUp lookUp(&pos);
    QCOMPARE(lookUp.lvList->rowCount(), 3);
    QCOMPARE(lookUp.lvList->text(0, 0), QStringLiteral("0012"));   // opens by code
    lookUp.cboFields->setCurrentText(field);
    lookUp.txtSearch->setText(typed);
    QTRY_VERIFY(!lookUp.searchTimer->isActive());   // typing searches after a pause
    QStringList shown;
    for (int r = 0; r < lookUp.lvList->rowCount(); ++r)
        shown << lookUp.lvList->text(r, 0);
    shown.sort();
    QCOMPARE(shown, codes);
    QCOMPARE(prompter.texts(), QStringList());
}

// Codes are zero-padded to six digits so their text order equals their number, which the loop
// below checks. Only the first page is read at first. Scrolling to the bottom reads the second
// page, and the explicit fetchMore calls read the rest. A call past the end must add nothing, or
// the count would exceed products.
void PosTest::lookUpReadsPageByPage()
{
    ScriptedPrompter prompter;
    const int products = 2 * SalesBook::kLookUpPage + 34;
    // All inserts run as one transaction.
    Db::transaction([&] {
        for (int i = 1; i <= products; ++i)
            addProduct(QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("Item %1").arg(i), "1");
    });
    frmPOS pos;
    pos.setAttribute(Qt::WA_DeleteOnClose, false);
    frmLookUp lookUp(&pos);
    lookUp.show();
    QCOMPARE(lookUp.lvList->rowCount(), SalesBook::kLookUpPage);
    // Scrolling to the end reads the next page, in code order, without gaps or repeats.
    QScrollBar *bar = lookUp.lvList->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    // Reaching the scroll bar's maximum triggers reading exactly one more page.
    bar->setValue(bar->maximum());
    QCOMPARE(lookUp.lvList->rowCount(), 2 * SalesBook::kLookUpPage);
    lookUp.fetchMore();
    lookUp.fetchMore();
    QCOMPARE(lookUp.lvList->rowCount(), products);
    for (int r = 0; r < products; ++r)
        QCOMPARE(lookUp.lvList->text(r, 0).toInt(), r + 1);
    // A search starts again from its own first page and pages the same way.
    lookUp.cboFields->setCurrentText(QStringLiteral("Description"));
    lookUp.txtSearch->setText(QStringLiteral("Item 1"));
    // search() runs at once instead of waiting for the typing pause.
    lookUp.search();
    lookUp.fetchMore();
    QCOMPARE(lookUp.lvList->rowCount(), 146);   // 1, 10-19, 100-199, 1000-1034
}

// Two passes with a code already typed on the sale screen. Select with no row chosen empties the
// code. Clicking the first row first puts its code, 0012, there. The dialog hides in both passes.
void PosTest::selectWithoutRowEmptiesCode()
{
    ScriptedPrompter prompter;
    addProduct("0012", "Apple", "1");
    frmPOS pos;
    pos.setAttribute(Qt::WA_DeleteOnClose, false);
    for (const bool click : {false, true}) {
        pos.txtProductCD->setText(QStringLiteral("typed"));
        // A new look-up each pass, destroyed at the end of the pass.
        frmLookUp lookUp(&pos);
        lookUp.show();
        if (click)
            QTest::mouseClick(lookUp.lvList->viewport(), Qt::LeftButton, {},
                              lookUp.lvList->visualRect(lookUp.lvList->model()->index(0, 0)).center());
        QTest::mouseClick(lookUp.cmdSelect, Qt::LeftButton);
        QCOMPARE(pos.txtProductCD->text(), click ? QStringLiteral("0012") : QString());
        QVERIFY(!lookUp.isVisible());
    }
}

// In code order the rows are 0012, 0034 and 1200. "Bo" matches only Bob's tea (0034), and the
// third row is the mug (1200).
void PosTest::lookUpKeys_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("code");
    QTest::newRow("Enter in the search box, Enter on the first match") << "search" << "0034";
    QTest::newRow("double-click on a row") << "double-click" << "1200";
    QTest::newRow("Enter on the focused row, not selected") << "focused row" << "1200";
}

// The search box has focus as soon as the window is active. Enter there searches at once and moves
// focus to the list with its first row current. The Clear flag makes a row current without
// selecting it, so currentRow reports -1, yet Enter still takes the focused row.
void PosTest::lookUpKeys()
{
    QFETCH(QString, way);
    QFETCH(QString, code);
    ScriptedPrompter prompter;
    addProduct("1200", "Mug", "4");
    addProduct("0034", "Bob's tea", "2");
    addProduct("0012", "Apple", "1");
    frmPOS pos;
    pos.setAttribute(Qt::WA_DeleteOnClose, false);
    frmLookUp lookUp(&pos);
    lookUp.show();
    QVERIFY(QTest::qWaitForWindowActive(&lookUp));
    // Typing goes to the search box at once.
    QCOMPARE(QApplication::focusWidget(), lookUp.txtSearch);
    const QModelIndex third = lookUp.lvList->model()->index(2, 0);
    if (way == QLatin1String("search")) {
        QTest::keyClicks(lookUp.txtSearch, QStringLiteral("Bo"));
        // Sent before the search timer fires, so Enter must run the search itself.
        QTest::keyClick(lookUp.txtSearch, Qt::Key_Return);   // before the pause runs the search
        QCOMPARE(QApplication::focusWidget(), lookUp.lvList);
        QCOMPARE(lookUp.lvList->currentRow(), 0);
        QCOMPARE(lookUp.lvList->rowCount(), 1);
        QTest::keyClick(lookUp.lvList, Qt::Key_Return);
    } else if (way == QLatin1String("double-click")) {
        const QPoint at = lookUp.lvList->visualRect(third).center();
        QTest::mouseClick(lookUp.lvList->viewport(), Qt::LeftButton, {}, at);   // a double click starts as a click
        QTest::mouseDClick(lookUp.lvList->viewport(), Qt::LeftButton, {}, at);
    } else {
        lookUp.lvList->setFocus();
        // Makes the third row current while clearing the selection.
        lookUp.lvList->selectionModel()->setCurrentIndex(third, QItemSelectionModel::Clear);
        QCOMPARE(lookUp.lvList->currentRow(), -1);
        QTest::keyClick(lookUp.lvList, Qt::Key_Return);
    }
    QCOMPARE(pos.txtProductCD->text(), code);
    QVERIFY(!lookUp.isVisible());
    QCOMPARE(prompter.texts(), QStringList());
}

// Three rounds, each with a heap dialog that is scrolled to read its second page, scrolled to nine
// tenths with more left to read, searched back to a single page, then closed with Escape and
// deleted. No round may raise a message.
void PosTest::lookUpClosedWhileScrolled()
{
    // A scanner's code and Esc while the list is scrolled into its second page:
    // the dialog goes while its list still has a page to read.
    ScriptedPrompter prompter;
    const int products = 3 * SalesBook::kLookUpPage + 20;
    Db::transaction([&] {
        for (int i = 1; i <= products; ++i)
            addProduct(QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("Item %1").arg(i), "1");
    });
    frmPOS pos;
    pos.setAttribute(Qt::WA_DeleteOnClose, false);
    for (int round = 0; round < 3; ++round) {
        auto *lookUp = new frmLookUp(&pos);
        lookUp->show();
        // Waits for exposure, which is enough for the scroll bar to get its range.
        QVERIFY(QTest::qWaitForWindowExposed(lookUp));
        QScrollBar *bar = lookUp->lvList->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        QCOMPARE(lookUp->lvList->rowCount(), 2 * SalesBook::kLookUpPage);
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum() * 9 / 10);
        lookUp->cboFields->setCurrentText(QStringLiteral("ProductCD"));
        QTest::keyClicks(lookUp->txtSearch, QStringLiteral("00"));
        lookUp->search();
        // A new search drops the pages already read and starts again from one page.
        QCOMPARE(lookUp->lvList->rowCount(), SalesBook::kLookUpPage);
        QTest::keyClick(lookUp->txtSearch, Qt::Key_Escape);
        QVERIFY(!lookUp->isVisible());
        delete lookUp;
    }
    QCOMPARE(prompter.texts(), QStringList());
}

// One apple sale is saved before printing. printReceipt reports success for a writable path and
// failure for one inside a missing folder. Only the written file must open and start with "%PDF-".
void PosTest::receiptToPdf()
{
    ScriptedPrompter prompter;
    addProduct("A", "Apple", "3");
    Till till;
    ringUp(*till.pos, "A", "2");
    tenderCash(*till.pos, "6");
    QTest::keyClick(till.pos, Qt::Key_F11);
    QTemporaryDir dir;
    for (const bool writable : {true, false}) {
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        // The "missing" folder is never created in the temporary directory, so that output file
        // cannot be written.
        const QString file = dir.filePath(writable ? QStringLiteral("r.pdf") : QStringLiteral("missing/r.pdf"));
        printer.setOutputFileName(file);
        QCOMPARE(till.pos->printReceipt(printer), writable);
        QFile pdf(file);
        QCOMPARE(pdf.open(QIODevice::ReadOnly) && pdf.read(5) == "%PDF-", writable);
    }
    // A failed print leaves the saved sale alone.
    QCOMPARE(prompter.messages.size(), 2);
    QVERIFY(till.pos->isSaved());
    QCOMPARE(salesRows().rowCount(), 1);
}

// Creates the application and runs the private slots in declaration order, calling init before
// each case and each data row.
QTEST_MAIN(PosTest)
#include "tst_pos_db.moc"
