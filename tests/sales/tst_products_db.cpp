// Products, the inventory adjustment and the stock watch lists, driven
// offscreen on a real database.
#include "foundation/db.h"
#include "foundation/forms.h"
#include "foundation/nsdatacombo.h"
#include "foundation/reportview.h"
#include "foundation/signedin.h"
#include "foundation/twips.h"
#include "masters/audit.h"
#include "masters/mastertables.h"
#include "sales/frminventoryadjustment.h"
#include "sales/frmproduct.h"
#include "sales/frmproductae.h"
#include "sales/pricebox.h"
#include "sales/productstore.h"
#include "sales/stocklists.h"
#include "support/screens.h"
#include "support/scriptedprompter.h"
#include "support/testdb.h"
#include "support/testnavigator.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <thread>

using namespace ravlo;
using ravlo::test::ScriptedPrompter;
using ravlo::test::TestDb;
using ravlo::test::columnTexts;
using ravlo::test::firstCell;

namespace {

class ProductNavigator : public ravlo::test::TestNavigator {
public:
    bool showMasterEntry(const QString &key, int state, const QString &pk) override
    {
        entries << QStringLiteral("%1/%2/%3").arg(key).arg(state).arg(pk);
        return true;
    }
    void refreshMasterList(const QString &key) override { refreshed << key; }
    QStringList entries;
    QStringList refreshed;
};

// Inserts a product row directly through Db, bypassing the entry dialog and its checks. The
// prices, category CAT-1 and supplier are fixed. The stock count is passed as text, so the
// stock-list tests can store values such as "-3" or "100" exactly as written.
void addProduct(const QString &code, const QString &stock, const QString &description = QStringLiteral("Item"))
{
    Db::ExecuteCommand(QStringLiteral("INSERT INTO tblproduct (ProductCD, Description, UnitPrice, SellingPrice, "
                                      "CategoryCD, SupplierCD, Status, Remarks, StockonHand) "
                                      "VALUES (?, ?, '10', '12.5', 'CAT-1', 'SUP-00001', 'A', 'r', ?)"),
                       {code, description, stock});
}

// Opens the add/modify dialog. State and PK are assigned before load(), so load() runs with the
// chosen mode and key: state 0 with an empty key makes a new entry, and state 1 with a code opens
// that product. The QPointer becomes null if the dialog is destroyed after a save, which is why
// later checks accept either !d or a hidden dialog.
QPointer<frmProductAE> openEntry(int state = 0, const QString &pk = {})
{
    auto *d = new frmProductAE;
    d->State = state;
    d->PK = pk;
    d->load();
    d->show();
    return d;
}

// Types a price and leaves the box, as the user does.
void typePrice(PriceBox *box, const QString &text)
{
    // The box gets focus first, then an explicit FocusOut event is sent. Leaving the box is what
    // the checks rely on for reformatting, e.g. typed "1234.5" reads back as "1,234.50". Sending
    // the event directly does not depend on the window holding real keyboard focus.
    box->setFocus();
    box->setText(text);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(box, &out);
}

// Fills every field the save requires except the product code, which the new-entry dialog proposes
// by itself. Both prices go through typePrice, so they are reformatted exactly as typed ones would
// be.
void fillEntry(frmProductAE *d, const QString &unit, const QString &selling, const QString &remarks,
               const QString &description)
{
    typePrice(d->txtUnitPrice, unit);
    typePrice(d->txtSellingPrice, selling);
    d->txtRemarks->setPlainText(remarks);
    d->txtDescription->setText(description);
}

// The environment variable that makes this program the other client of
// categoryDeleteWaitsForAProductBeingSaved: it saves one product and exits.
constexpr char kOtherClient[] = "RAVLO_TEST_SAVE_PRODUCT";

// The fixed product the child process inserts. ProductCD is the code the holder thread keeps
// uncommitted, so the child's insert has to wait. CategoryCD CAT-7 is the category the parent then
// tries to delete. The map is built once, as a function-local static.
const QVariantMap &racedProduct()
{
    static const QVariantMap values{
        {QStringLiteral("ProductCD"), QStringLiteral("0000000001")}, {QStringLiteral("Description"), QStringLiteral("Brush")},
        {QStringLiteral("UnitPrice"), QStringLiteral("1")},          {QStringLiteral("SellingPrice"), QStringLiteral("2")},
        {QStringLiteral("CategoryCD"), QStringLiteral("CAT-7")},     {QStringLiteral("SupplierCD"), QString()},
        {QStringLiteral("Status"), QString()},                       {QStringLiteral("Remarks"), QStringLiteral("r")}};
    return values;
}

// Runs only in the child process. It opens its own connection from the same test settings, signs
// in as "other", and inserts racedProduct through MasterEntryStore with a fresh operation id. Exit
// code 0 means saved, 1 means a Failure from the insert, and 2 means no connection. The parent
// prints the child's stderr whenever the code is not 0.
int saveProductAsOtherClient()
{
    DbError e;
    if (!Db::tryOpen(TestDb::settings(), &e)) {
        std::fprintf(stderr, "%s\n", qPrintable(e.description()));
        return 2;
    }
    SignedIn::gUsername = QStringLiteral("other");
    try {
        MasterEntryStore::insert(ProductStore::entryTable(), racedProduct(), QString(), Db::newOperationId());
    } catch (const Failure &f) {
        std::fprintf(stderr, "%s\n", qPrintable(f.description()));
        return 1;
    }
    return 0;
}

// The server's root account through the test server's socket: it may see every lock wait.
QSqlDatabase rootConnection(const QString &name)
{
    // Each call registers a connection under the given name. Every QSqlDatabase and QSqlQuery
    // using it must be gone before QSqlDatabase::removeDatabase(name), which is why callers keep
    // these handles in a nested block. A failed open only warns, so later queries fail and
    // running() reports false.
    QSqlDatabase root = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
    root.setConnectOptions(QStringLiteral("UNIX_SOCKET=") + qEnvironmentVariable("RAVLO_TEST_MYSQL_SOCKET"));
    root.setDatabaseName(TestDb::settings().name);
    if (!root.open(QStringLiteral("root"), QString()))
        qWarning().noquote() << root.lastError().text();
    return root;
}

// Whether a statement like `pattern` is running on another connection: one
// that stays there is waiting for a lock.
bool running(QSqlDatabase &root, const QString &pattern)
{
    // The pattern is matched with LIKE, so % is a wildcard, e.g. "INSERT INTO `tblproduct`%".
    // Excluding CONNECTION_ID() keeps this query from counting itself, since its own text contains
    // the pattern. A failure in prepare, exec or fetch yields false rather than an error.
    QSqlQuery q(root);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE INFO LIKE ? "
                             "AND ID <> CONNECTION_ID()"));
    q.addBindValue(pattern);
    return q.exec() && q.next() && q.value(0).toInt() > 0;
}

} // namespace

// Each slot runs against tables emptied by init(). The prompter field holds the messages the forms
// raised (text, title, icon), and nav records what the forms asked to open or refresh. The checks
// compare against both instead of real windows.
class ProductsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { RAVLO_REQUIRE_DB(); }
    // Runs before every test function and every data row. It empties the tables and signs in as
    // "tester", the name later expected in EncodedBy, ModifiedBy and the audit history. It also
    // drops recorded messages, scripted answers and navigation, so each row starts with no history
    // from the previous one.
    void init()
    {
        TestDb::clearTables();
        SignedIn::gUsername = QStringLiteral("tester");
        prompter.clear();
        prompter.answers.clear();
        nav.entries.clear();
        nav.refreshed.clear();
    }
    void cleanup() { test::closeLeftWindows(); }

    void pricesShowFormattedAndStoreAsTyped_data();
    void pricesShowFormattedAndStoreAsTyped();
    void requiredFieldsInTheirOrder_data();
    void requiredFieldsInTheirOrder();
    void takenCodeIsReportedAndTheDialogKeepsItsValues();
    void newAndModifiedProductsWriteTheirHistory();
    void newButtonsOpenCategoryAndSupplierEntries();
    void productListMessages_data();
    void productListMessages();
    void productListButtonsSitInTheFooter();
    void productLoadErrorsOnOneLine_data();
    void productLoadErrorsOnOneLine();
    void productListSelectsSeveralRows();
    void adjustmentCodeBoxesDropNothingDown();
    void stockListsCompareCountsAsNumbers_data();
    void stockListsCompareCountsAsNumbers();
    void stockListsWithNothingLowSaySufficient();
    void adjustmentReplacesTheCountOrRefuses_data();
    void adjustmentReplacesTheCountOrRefuses();
    void adjustmentWritesItsHistory();
    void saveRefusesACategoryDeletedMeanwhile_data();
    void saveRefusesACategoryDeletedMeanwhile();
    void categoryDeleteWaitsForAProductBeingSaved();

private:
    ScriptedPrompter prompter;
    ProductNavigator nav;
};

// Columns: the text typed, the text shown after leaving the box, and the UnitPrice column after
// Save. "<no row>" is what firstCell is compared with when no product row exists, meaning the save
// was refused. Display rounds to two places with grouping, while storage keeps the typed digits
// without commas. For example, "1,234.5" is stored as "1234.5", and "0.005" shows "0.01" but
// stores "0.005". The entry "-5" is left as typed and refused.
void ProductsTest::pricesShowFormattedAndStoreAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("stored");
    QTest::newRow("1234.5") << "1234.5" << "1,234.50" << "1234.5";
    QTest::newRow("more places than shown") << "123456789.12345678" << "123,456,789.12" << "123456789.12345678";
    QTest::newRow("half a cent rounds up when shown") << "0.005" << "0.01" << "0.005";
    QTest::newRow("grouped as shown") << "1,234.5" << "1,234.50" << "1234.5";
    QTest::newRow("zero") << "0" << "0.00" << "0";
    QTest::newRow("not a price") << "12a" << "12a" << "<no row>";
    QTest::newRow("negative") << "-5" << "-5" << "<no row>";
}

// For accepted rows, the product is reopened in modify mode (state 1) under code 0000000001, the
// code the dialog proposed for the empty table. It is then saved untouched. The second UnitPrice
// check shows that the formatted display is not written back over the exact stored value. For
// refused rows, the dialog stays open, and the last message starts with the box name followed by
// the quoted typed text.
void ProductsTest::pricesShowFormattedAndStoreAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, stored);
    QPointer<frmProductAE> d = openEntry();
    fillEntry(d, typed, QStringLiteral("1"), QStringLiteral("r"), QStringLiteral("Widget"));
    QCOMPARE(d->txtUnitPrice->text(), shown);
    d->cmdSave->click();
    QCOMPARE(firstCell(QStringLiteral("SELECT UnitPrice FROM tblproduct")), stored);
    if (stored == QLatin1String("<no row>")) {
        QVERIFY(d && d->isVisible());
        QVERIFY(prompter.texts().last().startsWith(QStringLiteral("txtUnitPrice \"") + typed));
    } else {
        QCOMPARE(prompter.texts().last(), QStringLiteral("New product/sku has been successfully saved!"));
        // Shown again when modified: formatted, and saved unchanged it stays exact.
        QPointer<frmProductAE> again = openEntry(1, QStringLiteral("0000000001"));
        QCOMPARE(again->txtUnitPrice->text(), shown);
        again->cmdSave->click();
        QCOMPARE(firstCell(QStringLiteral("SELECT UnitPrice FROM tblproduct")), stored);
    }
}

// Each row clears some fields after all have been filled; "named" is the single field the refusal
// must name. Together the rows fix the checking order: unit price, selling price, remarks,
// description, then code. For example, clearing remarks and selling price reports only
// txtSellingPrice.
void ProductsTest::requiredFieldsInTheirOrder_data()
{
    QTest::addColumn<QStringList>("empty");
    QTest::addColumn<QString>("named");
    QTest::newRow("all") << QStringList{"txtUnitPrice", "txtSellingPrice", "txtRemarks", "txtDescription",
                                        "txtProductCD"}
                         << "txtUnitPrice";
    QTest::newRow("selling before remarks") << QStringList{"txtRemarks", "txtSellingPrice"} << "txtSellingPrice";
    QTest::newRow("remarks before description") << QStringList{"txtDescription", "txtRemarks"} << "txtRemarks";
    QTest::newRow("description before code") << QStringList{"txtProductCD", "txtDescription"} << "txtDescription";
    QTest::newRow("code") << QStringList{"txtProductCD"} << "txtProductCD";
}

// Boxes are cleared by object name. A box that is not a QLineEdit is treated as a QPlainTextEdit,
// as txtRemarks is. Exactly one message is expected, focus must land on the named box, and the
// product table must stay empty.
void ProductsTest::requiredFieldsInTheirOrder()
{
    QFETCH(QStringList, empty);
    QFETCH(QString, named);
    QPointer<frmProductAE> d = openEntry();
    fillEntry(d, QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("r"), QStringLiteral("Widget"));
    for (const QString &name : empty) {
        QWidget *box = d->findChild<QWidget *>(name);
        if (auto *e = qobject_cast<QLineEdit *>(box))
            e->clear();
        else
            qobject_cast<QPlainTextEdit *>(box)->clear();
    }
    d->cmdSave->click();
    QCOMPARE(prompter.texts(), QStringList{named + " could not be left blank. Please complete the field."});
    QCOMPARE(d->focusWidget(), d->findChild<QWidget *>(named));
    QCOMPARE(firstCell(QStringLiteral("SELECT COUNT(*) FROM tblproduct")), QStringLiteral("0"));
}

// Product 0000000007 exists before the dialog opens; its proposed code (0000000002) is overwritten
// with that taken code. The refused save must keep the dialog open with the typed values, the unit
// price still formatted as "5.00". The old row's description must be unchanged, and tblaudit must
// stay empty, so a failed insert leaves no history.
void ProductsTest::takenCodeIsReportedAndTheDialogKeepsItsValues()
{
    addProduct(QStringLiteral("0000000007"), QStringLiteral("1"), QStringLiteral("Old one"));
    QPointer<frmProductAE> d = openEntry();
    QCOMPARE(d->txtProductCD->text(), QStringLiteral("0000000002"));
    d->txtProductCD->setText(QStringLiteral("0000000007"));
    fillEntry(d, QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("r"), QStringLiteral("New one"));
    d->cmdSave->click();
    QVERIFY(d && d->isVisible());
    const QString refused = prompter.texts().last();
    // The refusal must be exactly two lines: the fixed heading, then one line starting "Error
    // Number:" that carries the "already used" text. Counting exactly one newline is what enforces
    // the single detail line.
    QVERIFY2(refused.startsWith(QStringLiteral("An error occurred while saving record in progress!\nError Number:"))
                 && refused.contains(QStringLiteral("already used")) && refused.count(QLatin1Char('\n')) == 1,
             qPrintable(refused));
    QCOMPARE(prompter.messages.last().icon, Icon::Critical);
    QCOMPARE(prompter.messages.last().title, QStringLiteral("Create New Entry"));
    QCOMPARE(d->txtDescription->text(), QStringLiteral("New one"));
    QCOMPARE(d->txtUnitPrice->text(), QStringLiteral("5.00"));
    QCOMPARE(firstCell(QStringLiteral("SELECT Description FROM tblproduct WHERE ProductCD = '0000000007'")),
             QStringLiteral("Old one"));
    QCOMPARE(firstCell(QStringLiteral("SELECT COUNT(*) FROM tblaudit")), QStringLiteral("0"));
}

// There are two phases. First, a new product with category CAT-2 closes the dialog, asks the
// navigator to refresh "Product" once, fills EncodedBy, and records UnitPrice with a null old
// value. Then the modify phase changes only the unit price and must produce exactly one history
// row plus ModifiedBy.
void ProductsTest::newAndModifiedProductsWriteTheirHistory()
{
    Db::ExecuteCommand(QStringLiteral("INSERT INTO tblpcategory (CategoryCD, Description) VALUES ('CAT-2', 'Tools')"));
    QPointer<frmProductAE> d = openEntry();
    QCOMPARE(d->txtProductCD->text(), QStringLiteral("0000000001"));
    d->txtCategoryCD->setValue(QStringLiteral("CAT-2"));
    fillEntry(d, QStringLiteral("1234.5"), QStringLiteral("1300"), QStringLiteral("r"), QStringLiteral("Hammer"));
    d->cmdSave->click();
    QVERIFY(!d || !d->isVisible());
    QCOMPARE(nav.refreshed, QStringList{"Product"});
    const ResultSet row = Db::query(QStringLiteral("SELECT CategoryCD, EncodedBy, SellingPrice FROM tblproduct"));
    QCOMPARE(row.text(0, 0), QStringLiteral("CAT-2"));
    QCOMPARE(row.text(0, 1), QStringLiteral("tester"));
    QCOMPARE(row.text(0, 2), QStringLiteral("1300"));
    QCOMPARE(firstCell(QStringLiteral("SELECT new_value FROM tblaudit WHERE record_key = '0000000001' AND field = "
                                "'UnitPrice' AND old_value IS NULL")),
             QStringLiteral("1234.5"));

    // Emptying tblaudit here means whatever the insert recorded cannot count toward the single
    // history row expected after the modification.
    Db::ExecuteCommand(QStringLiteral("DELETE FROM tblaudit"));
    QPointer<frmProductAE> m = openEntry(1, QStringLiteral("0000000001"));
    QCOMPARE(m->windowTitle(), QStringLiteral("Modify Entry"));
    QCOMPARE(m->txtCategoryCD->value(), QStringLiteral("CAT-2"));
    typePrice(m->txtUnitPrice, QStringLiteral("99.99"));
    m->cmdSave->click();
    QCOMPARE(prompter.texts().last(), QStringLiteral("Information successfully saved!"));
    // As read here, the history columns are field (0), old value (1) and new value (2).
    // adjustmentWritesItsHistory also reads the user from column 3.
    const ResultSet history = Audit::history(QStringLiteral("tblproduct"), QStringLiteral("0000000001"));
    QCOMPARE(history.rowCount(), 1);
    QCOMPARE(history.text(0, 0), QStringLiteral("UnitPrice"));
    QCOMPARE(history.text(0, 1), QStringLiteral("1234.5"));
    QCOMPARE(history.text(0, 2), QStringLiteral("99.99"));
    QCOMPARE(firstCell(QStringLiteral("SELECT ModifiedBy FROM tblproduct")), QStringLiteral("tester"));
}

// The buttons open nothing themselves here. They ask the navigator for a new entry (state 0, empty
// key) for Category and then for Supplier, in click order.
void ProductsTest::newButtonsOpenCategoryAndSupplierEntries()
{
    QPointer<frmProductAE> d = openEntry();
    d->cmdNewCategory->click();
    d->cmdNewSupplier->click();
    QCOMPARE(nav.entries, (QStringList{"Category/0/", "Supplier/0/"}));
}

// withRows seeds one product. "word" is the command passed to CommandPass, and an empty word means
// none. An empty list warns at load. A filled list with nothing selected gives a prompt specific
// to the command. Delete on an empty list gives the "nothing to modify or delete" text as the last
// message.
void ProductsTest::productListMessages_data()
{
    QTest::addColumn<bool>("withRows");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty at load") << false << "" << "No items found on the list.";
    QTest::newRow("update without a row") << true << "Update" << "Please select product/sku to update!";
    QTest::newRow("delete without a row") << true << "Delete" << "Please specify record to delete!";
    QTest::newRow("delete on an empty list") << false << "Delete" << "There's no record to modify or delete!";
}

// The list is never shown: load() alone fills lvList and raises the load-time message. The last
// recorded message is compared, so for "delete on an empty list" the command's message, which
// comes after the load warning, is the one checked.
void ProductsTest::productListMessages()
{
    QFETCH(bool, withRows);
    QFETCH(QString, word);
    QFETCH(QString, message);
    if (withRows)
        addProduct(QStringLiteral("0000000001"), QStringLiteral("3"));
    auto *list = new frmProduct;
    list->load();
    if (!word.isEmpty())
        list->CommandPass(word);
    QCOMPARE(prompter.messages.last().text, message);
    QCOMPARE(prompter.messages.last().title, QStringLiteral("Product Masterlist"));
    QCOMPARE(list->lvList->rowCount(), withRows ? 1 : 0);
    delete list;
}

// Layout is read back in twips through pixelsToTwips, with a tolerance of 30. lvList must be the
// window height less 1800 twips. The footer frame fraLeft must sit below the list and span nearly
// the full width. The last command button must start 1100 twips from the footer's right edge, and
// the first button must start within the left quarter. main() sets Qt::AA_Use96Dpi, which pins the
// DPI these figures are read at.
void ProductsTest::productListButtonsSitInTheFooter()
{
    addProduct(QStringLiteral("0000000001"), QStringLiteral("3"));
    auto *list = new frmProduct;
    list->load();
    list->resize(1000, 700);
    list->show();
    const int innerHeight = pixelsToTwips(list->height(), list);
    QVERIFY(qAbs(pixelsToTwips(list->lvList->height(), list) - (innerHeight - 1800)) <= 30);
    QVERIFY(list->fraLeft->y() >= list->lvList->geometry().bottom());
    QVERIFY(list->fraLeft->width() > list->width() - 10);
    // Export and Close at the footer's right end, the others from its left.
    QPushButton *close = list->commandButtons.last();
    QVERIFY(qAbs(pixelsToTwips(list->fraLeft->width() - close->x(), list) - 1100) <= 30);
    QVERIFY(list->commandButtons.first()->x() < list->fraLeft->width() / 4);
    delete list;
}

void ProductsTest::productLoadErrorsOnOneLine_data()
{
    QTest::addColumn<bool>("list");
    QTest::newRow("list") << true;
    QTest::newRow("entry") << false;
}

void ProductsTest::productLoadErrorsOnOneLine()
{
    QFETCH(bool, list);
    addProduct(QStringLiteral("0000000001"), QStringLiteral("3"));
    Db::ExecuteCommand(QStringLiteral("ALTER TABLE tblproduct RENAME TO tblproduct_away"));
    // The guard renames the table back when the function returns, including the early return of a
    // failed QCOMPARE or QVERIFY. Without it, every later test would find no tblproduct.
    auto back = qScopeGuard([] { Db::ExecuteCommand(QStringLiteral("ALTER TABLE tblproduct_away RENAME TO tblproduct")); });
    if (list) {
        frmProduct w;
        w.load();
    } else {
        QPointer<frmProductAE> d = openEntry(1, QStringLiteral("0000000001"));
        QVERIFY(d);
    }
    // Both the list's load and the entry's load must raise exactly one message, not one per
    // failing query. Its title comes from the form that failed.
    QCOMPARE(prompter.messages.size(), 1);
    const QString text = prompter.texts().first();
    // ^ and $ anchor the whole text, since no multiline option is set. [^\n] keeps both parts free
    // of line breaks, and the Description part needs at least one character.
    QVERIFY2(QRegularExpression(QStringLiteral("^Error Number:[^\\n]*Description:[^\\n]+$")).match(text).hasMatch(),
             qPrintable(text));
    QCOMPARE(prompter.messages.first().title, list ? QStringLiteral("Product Masterlist") : QStringLiteral("Modify Entry"));
}

// Real mouse clicks are used: a plain click on row 0, then a ctrl-click on row 2, leaves both rows
// selected. selectedKey still reports only the row clicked last, and Update opens that product in
// modify state 1.
void ProductsTest::productListSelectsSeveralRows()
{
    for (const char *code : {"0000000001", "0000000002", "0000000003"})
        addProduct(QString::fromLatin1(code), QStringLiteral("3"), QStringLiteral("Item ") + QLatin1String(code));
    frmProduct list;
    list.load();
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // Clicks land at the centre of column 0's cell as currently laid out. visualRect is only
    // meaningful once the window is exposed, which the wait above ensures.
    auto click = [&](int row, Qt::KeyboardModifiers keys) {
        const QModelIndex index = list.lvList->model()->index(row, 0);
        QTest::mouseClick(list.lvList->viewport(), Qt::LeftButton, keys, list.lvList->visualRect(index).center());
    };
    click(0, {});
    click(2, Qt::ControlModifier);
    QCOMPARE(list.lvList->selectedRows(), (QList<int>{0, 2}));
    // The commands act on the row clicked last.
    QCOMPARE(list.selectedKey(), QStringLiteral("0000000003"));
    list.CommandPass(QStringLiteral("Update"));
    QCOMPARE(nav.entries, QStringList{"Product/1/0000000003"});
}

// After the single product row is selected, a click 6 pixels from each combo's right edge aims at
// its drop arrow. Each popup view must stay hidden and no message may appear. The boxes must still
// show that product's CAT-1 and status "A", inserted by addProduct.
void ProductsTest::adjustmentCodeBoxesDropNothingDown()
{
    addProduct(QStringLiteral("0000000005"), QStringLiteral("4"), QStringLiteral("Nails"));
    auto *w = new frmInventoryAdjustment;
    w->load();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->lvList->selectRow(0);
    for (NSDataCombo *box : {w->txtCategoryCD, w->txtSupplierCD, w->txtStatusCD}) {
        // The arrow at the box's right end.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 6, box->height() / 2));
        QVERIFY(!box->view()->isVisible());
    }
    QCOMPARE(prompter.texts(), QStringList());
    QCOMPARE(w->txtCategoryCD->text(), QStringLiteral("CAT-1"));
    QCOMPARE(w->txtStatusCD->text(), QStringLiteral("A"));
    delete w;
}

// The critical list takes counts of 10 or less; the out-of-stock list takes counts below 6. Each
// code carries its count, e.g. "c-3" holds -3. The expected rows are in ascending text order of
// the code, which is why "c10" comes before "c5".
void ProductsTest::stockListsCompareCountsAsNumbers_data()
{
    QTest::addColumn<bool>("critical");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("critical: 10 or less") << true << QStringList{"c-3", "c0", "c10", "c5", "c6", "c9"};
    QTest::newRow("out of stock: below 6") << false << QStringList{"c-3", "c0", "c5"};
}

void ProductsTest::stockListsCompareCountsAsNumbers()
{
    QFETCH(bool, critical);
    QFETCH(QStringList, listed);
    // As texts "9" > "10" and "100" < "6": only a numeric comparison lists the right ones.
    for (const char *count : {"0", "5", "6", "9", "10", "11", "100", "-3"})
        addProduct(QStringLiteral("c") + QLatin1String(count), QLatin1String(count));
    // The static_cast gives the conditional one pointer type. frmCSList* and frmOSList* are
    // different class pointers, and ?: does not convert them to their common base without it.
    StockWatchList *w = critical ? static_cast<StockWatchList *>(new frmCSList) : new frmOSList;
    w->load();
    QVERIFY(prompter.messages.isEmpty());
    QCOMPARE(columnTexts(*w->lvList, 0), listed);
    // The two lists spell the stock header differently, "StocknHand" for critical and
    // "StockonHand" for out of stock, and this check holds each to its own spelling.
    QCOMPARE(w->lvList->headerText(3), critical ? QStringLiteral("StocknHand") : QStringLiteral("StockonHand"));
    // Dragged smaller than 9195 x 4500 twips, it springs back.
    w->show();
    w->resize(50, 50);
    // The 15-twip allowance below 9195 and 4500 absorbs rounding when whole pixels are converted
    // back to twips.
    QVERIFY(pixelsToTwips(w->width(), w) >= 9180);
    QVERIFY(pixelsToTwips(w->height(), w) >= 4485);
    delete w;
}

// A single product with 11 in stock is above both thresholds. Each list must then say everything
// is sufficient, under its own window title, and stay empty. prompter is cleared per window, so
// the first message belongs to that window.
void ProductsTest::stockListsWithNothingLowSaySufficient()
{
    addProduct(QStringLiteral("p1"), QStringLiteral("11"));
    for (StockWatchList *w : {static_cast<StockWatchList *>(new frmCSList), static_cast<StockWatchList *>(new frmOSList)}) {
        prompter.clear();
        w->load();
        QCOMPARE(prompter.texts(), QStringList{"All product(s) and/or item(s) is/are sufficient!"});
        QCOMPARE(prompter.messages.first().title, w->windowTitle());
        QCOMPARE(w->lvList->rowCount(), 0);
        delete w;
    }
}

// clickRow selects product 0000000005 (row 1, stock 4) first. deletedMeanwhile removes it after
// selection. "message" is the only message expected, and "stored" is its StockonHand afterwards.
// Blanks around a number are dropped (" 7 " stores 7). Blank text gets the "less than zero"
// message, while decimals and letters get the whole-number one. Every refusal leaves the count at
// 4.
void ProductsTest::adjustmentReplacesTheCountOrRefuses_data()
{
    QTest::addColumn<bool>("clickRow");
    QTest::addColumn<bool>("deletedMeanwhile");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("stored");
    const QString saved = QStringLiteral("Information successfully saved!");
    const QString negative = QStringLiteral("Quantity should not be less than zero!");
    const QString whole = QStringLiteral("The actual count must be a whole number of 0 or more, for example 12.");
    QTest::newRow("12 replaces 4") << true << false << "12" << saved << "12";
    QTest::newRow("0") << true << false << "0" << saved << "0";
    QTest::newRow("blanks around") << true << false << " 7 " << saved << "7";
    QTest::newRow("-1") << true << false << "-1" << negative << "4";
    QTest::newRow("empty") << true << false << "  " << negative << "4";
    QTest::newRow("2.5") << true << false << "2.5" << whole << "4";
    QTest::newRow("x") << true << false << "x" << whole << "4";
    QTest::newRow("no product chosen") << false << false << "12"
                                       << "Choose the product first: click its row in the list, then type its actual "
                                          "count."
                                       << "4";
    // Here the message column stays empty, since the text names the code; only its "no product
    // with the code" part is checked below.
    QTest::newRow("deleted meanwhile") << true << true << "12" << "" << "<no row>";
}

void ProductsTest::adjustmentReplacesTheCountOrRefuses()
{
    QFETCH(bool, clickRow);
    QFETCH(bool, deletedMeanwhile);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, stored);
    // A second product with 9 in stock proves that an adjustment touches only the chosen row. By
    // the checks below, 0000000001 lists as row 0 and 0000000005 as row 1.
    addProduct(QStringLiteral("0000000001"), QStringLiteral("9"), QStringLiteral("Other"));
    addProduct(QStringLiteral("0000000005"), QStringLiteral("4"), QStringLiteral("Nails"));
    auto *w = new frmInventoryAdjustment;
    w->load();
    QCOMPARE(w->lvList->rowCount(), 2);
    if (clickRow) {
        w->lvList->selectRow(1);
        QCOMPARE(w->txtDescription->text(), QStringLiteral("Nails"));
        QCOMPARE(w->txtQTY->text(), QStringLiteral("4"));
        QCOMPARE(w->txtCategoryCD->text(), QStringLiteral("CAT-1"));
    }
    if (deletedMeanwhile)
        Db::ExecuteCommand(QStringLiteral("DELETE FROM tblproduct WHERE ProductCD = '0000000005'"));
    w->txtQTY->setText(typed);
    w->cmdAdjust->click();
    QCOMPARE(prompter.messages.size(), 1);
    if (deletedMeanwhile)
        QVERIFY2(prompter.texts().first().contains(QStringLiteral("no product with the code")),
                 qPrintable(prompter.texts().first()));
    else
        QCOMPARE(prompter.texts().first(), message);
    QCOMPARE(firstCell(QStringLiteral("SELECT StockonHand FROM tblproduct WHERE ProductCD = '0000000005'")), stored);
    QCOMPARE(firstCell(QStringLiteral("SELECT StockonHand FROM tblproduct WHERE ProductCD = '0000000001'")),
             QStringLiteral("9"));
    // After a successful save, row 1's column 6 shows the new count. The selected key is cleared,
    // yet the detail boxes still hold the product code.
    if (message == QLatin1String("Information successfully saved!")) {
        // The list shows the new count; the recorded row is forgotten, the details stay.
        QCOMPARE(w->lvList->text(1, 6), stored);
        QVERIFY(w->selectedKey().isEmpty());
        QCOMPARE(w->txtProductCD->text(), QStringLiteral("0000000005"));
    }
    delete w;
}

// Replacing 4 with 12 writes exactly one history row: field StockonHand, old 4, new 12, user
// "tester". It also sets ModifiedBy on the product.
void ProductsTest::adjustmentWritesItsHistory()
{
    addProduct(QStringLiteral("0000000005"), QStringLiteral("4"));
    auto *w = new frmInventoryAdjustment;
    w->load();
    w->lvList->selectRow(0);
    w->txtQTY->setText(QStringLiteral("12"));
    w->cmdAdjust->click();
    const ResultSet history = Audit::history(QStringLiteral("tblproduct"), QStringLiteral("0000000005"));
    QCOMPARE(history.rowCount(), 1);
    QCOMPARE(history.text(0, 0), QStringLiteral("StockonHand"));
    QCOMPARE(history.text(0, 1), QStringLiteral("4"));
    QCOMPARE(history.text(0, 2), QStringLiteral("12"));
    QCOMPARE(history.text(0, 3), QStringLiteral("tester"));
    QCOMPARE(firstCell(QStringLiteral("SELECT ModifiedBy FROM tblproduct")), QStringLiteral("tester"));
    delete w;
}

void ProductsTest::saveRefusesACategoryDeletedMeanwhile_data()
{
    QTest::addColumn<QString>("stored");     // the product's category before; null: a new product
    QTest::addColumn<QString>("chosen");     // the category value the entry saves
    QTest::addColumn<bool>("deleted");       // another user deletes the chosen category before Save
    QTest::addColumn<bool>("saved");
    QTest::newRow("new, chosen category deleted") << QString() << "CAT-2" << true << false;
    QTest::newRow("modified, new category deleted") << "CAT-1" << "CAT-2" << true << false;
    QTest::newRow("new, no such category typed") << QString() << "Nails" << false << false;
    QTest::newRow("new, no category") << QString() << "" << false << true;
    QTest::newRow("new, category by description") << QString() << "Paint" << false << true;
    // Its category went before this fault was mended: the product stays editable.
    QTest::newRow("modified, category gone before, kept") << "CAT-9" << "CAT-9" << false << true;
}

// Categories CAT-1 "Tools" and CAT-2 "Paint" exist. "Paint" matches a description and is saved as
// given. "Nails" matches neither a code nor a description and is refused. An empty value is
// accepted. CAT-9 is not in tblpcategory but is already on the product, so it is kept. The delete
// runs after the value is chosen and before Save.
void ProductsTest::saveRefusesACategoryDeletedMeanwhile()
{
    QFETCH(QString, stored);
    QFETCH(QString, chosen);
    QFETCH(bool, deleted);
    QFETCH(bool, saved);
    for (const auto &[code, name] : {std::pair{"CAT-1", "Tools"}, std::pair{"CAT-2", "Paint"}})
        Db::ExecuteCommand(QStringLiteral("INSERT INTO tblpcategory (CategoryCD, Description) VALUES (?, ?)"),
                           {QString::fromLatin1(code), QString::fromLatin1(name)});
    const QString code = QStringLiteral("0000000001");
    // isNull, not isEmpty, marks a new product: the rows use QString() for new entries and never
    // "" for a stored category.
    if (!stored.isNull())
        Db::ExecuteCommand(QStringLiteral("INSERT INTO tblproduct (ProductCD, Description, UnitPrice, SellingPrice, "
                                          "CategoryCD, Remarks) VALUES (?, 'Old', '1', '2', ?, 'r')"),
                           {code, stored});
    // A modified product keeps its loaded values, so only new entries need fillEntry.
    QPointer<frmProductAE> d = stored.isNull() ? openEntry() : openEntry(1, code);
    if (stored.isNull())
        fillEntry(d, QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("r"), QStringLiteral("New"));
    d->txtCategoryCD->setValue(chosen);
    if (deleted)
        MasterStore::remove(MasterTables::category(), chosen);
    d->cmdSave->click();

    const QString productAudit = QStringLiteral("SELECT COUNT(*) FROM tblaudit WHERE table_name = 'tblproduct'");
    const QString category = QStringLiteral("SELECT CategoryCD FROM tblproduct WHERE ProductCD = '0000000001'");
    if (saved) {
        QVERIFY2(!d || !d->isVisible(), qPrintable(prompter.texts().join(u'|')));
        QCOMPARE(firstCell(category), chosen);
        return;
    }
    // On refusal, the dialog stays open and the message names the category and says nothing was
    // saved. The product's category stays as before ("<no row>" for a new one), and no tblproduct
    // audit row is written.
    QVERIFY(d && d->isVisible());
    QVERIFY2(prompter.texts().last().contains(
                 QStringLiteral("The category \"%1\" is not in the list of categories").arg(chosen))
                 && prompter.texts().last().contains(QStringLiteral("nothing was saved")),
             qPrintable(prompter.texts().last()));
    QCOMPARE(firstCell(category), stored.isNull() ? QStringLiteral("<no row>") : stored);
    QCOMPARE(firstCell(productAudit), QStringLiteral("0"));
}

// Three parties take part. A holder thread keeps code 0000000001 inserted but uncommitted. A child
// process saves racedProduct under that code and blocks. The parent deletes CAT-7 while that save
// is in flight. The delete must be refused with the category guard's message, and the child must
// still commit, leaving CAT-7 in place and used by the product.
void ProductsTest::categoryDeleteWaitsForAProductBeingSaved()
{
    if (!TestDb::isMysql())
        QSKIP("SQLite runs one writing transaction at a time (BEGIN IMMEDIATE): the two cannot overlap");
    RAVLO_REQUIRE_SERVER_PART(!qEnvironmentVariableIsEmpty("RAVLO_TEST_MYSQL_SOCKET"),
                              "RAVLO_TEST_MYSQL_SOCKET is not set (scripts/test.sh sets it)");
    Db::ExecuteCommand(QStringLiteral("INSERT INTO tblpcategory (CategoryCD, Description) VALUES ('CAT-7', 'Brushes')"));

    // A third client holds the new product's code uncommitted, so the other
    // client's save stops inside its transaction, after its category check;
    // it lets go once the delete waits too, or is over without waiting.
    const QString saveInserts = QStringLiteral("INSERT INTO `tblproduct`%");
    const QString deleteLocks = QStringLiteral("SELECT * FROM `tblpcategory`%FOR UPDATE");
    // The holder writes holderError before storing true in holding. A sequentially consistent
    // atomic store and load make that write visible to the main thread once it sees holding set,
    // so the check after the wait reads a finished value.
    std::atomic<bool> holding{false}, deleteOver{false};
    QString holderError;   // set before holding
    std::thread holder([&] {
        {
            QSqlDatabase root = rootConnection(QStringLiteral("holder"));
            QSqlQuery q(root);
            if (!q.exec(QStringLiteral("START TRANSACTION"))
                || !q.exec(QStringLiteral("INSERT INTO tblproduct (ProductCD) VALUES ('0000000001')")))
                holderError = q.lastError().text();
            holding = true;
            QElapsedTimer t;
            t.start();
            // The holder keeps its uncommitted row until the parent reports the delete over, or
            // the delete's FOR UPDATE read appears running on another connection, or 20 seconds
            // pass. ROLLBACK then removes the row, so the child's insert with the same code can
            // proceed.
            while (!deleteOver && !running(root, deleteLocks) && t.elapsed() < 20000)
                QThread::msleep(20);
            q.exec(QStringLiteral("ROLLBACK"));
        }
        // removeDatabase comes after the block, once root and q are destroyed, because Qt warns
        // and keeps the connection while handles to it still exist.
        QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    });
    // Sets deleteOver and joins on every exit, including the early return of a failed check.
    // Destroying a still-joinable std::thread would call std::terminate.
    auto join = qScopeGuard([&] {
        deleteOver = true;
        holder.join();
    });
    // QTRY_VERIFY_WITH_TIMEOUT polls for up to 10 seconds while processing events, so the holder
    // has time to open its transaction.
    QTRY_VERIFY_WITH_TIMEOUT(holding, 10000);
    QVERIFY2(holderError.isEmpty(), qPrintable(holderError));

    QProcess other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kOtherClient), QStringLiteral("1"));
    other.setProcessEnvironment(env);
    // Starts this same executable without arguments. Because the environment variable is set,
    // main() runs saveProductAsOtherClient instead of the tests.
    other.start(QCoreApplication::applicationFilePath(), {});
    {
        QSqlDatabase root = rootConnection(QStringLiteral("watcher"));
        // The save waits for the held code.
        QTRY_VERIFY_WITH_TIMEOUT(running(root, saveInserts) || other.state() == QProcess::NotRunning, 10000);
        QVERIFY2(other.state() != QProcess::NotRunning, other.readAllStandardError().constData());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("watcher"));

    QString refusal;
    // Only InputError is caught. If remove does not throw, refusal stays empty and the comparison
    // with the guard message fails. Any other exception propagates out of the test.
    try {
        MasterStore::remove(MasterTables::category(), QStringLiteral("CAT-7"));
    } catch (const InputError &e) {
        refusal = e.description();
    }
    // Releases the holder if it never saw the delete waiting, e.g. when the delete finished
    // without blocking, so the child's insert can complete.
    deleteOver = true;
    QVERIFY(other.waitForFinished(30000));
    QVERIFY2(other.exitCode() == 0, other.readAllStandardError().constData());
    QCOMPARE(refusal, MasterTables::category().guard.message);
    QCOMPARE(firstCell(QStringLiteral("SELECT COUNT(*) FROM tblpcategory WHERE CategoryCD = 'CAT-7'")), QStringLiteral("1"));
    QCOMPARE(firstCell(QStringLiteral("SELECT CategoryCD FROM tblproduct")), QStringLiteral("CAT-7"));
}

// The binary has two roles. With kOtherClient set, it runs the child's single save under a
// QCoreApplication, without widgets, and returns its exit code. Otherwise it creates a
// QApplication with 96 DPI pinned and runs ProductsTest.
int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet(kOtherClient)) {
        QCoreApplication app(argc, argv);
        return saveProductAsOtherClient();
    }
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    ProductsTest tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_products_db.moc"
