// The supplier, user-type, zip-code, category, user and product entry dialogs,
// the look-up box, the codes they propose and the modification history, driven
// offscreen on a real database.
#include "foundation/dates.h"
#include "foundation/db.h"
#include "foundation/forms.h"
#include "foundation/nsdatacombo.h"
#include "foundation/reportview.h"
#include "foundation/signedin.h"
#include "masters/audit.h"
#include "masters/frmbackofficeuserae.h"
#include "masters/frmcategoryae.h"
#include "masters/frmmodificationhistory.h"
#include "masters/frmsupplierae.h"
#include "masters/frmusertypeae.h"
#include "masters/frmzipcodeae.h"
#include "masters/masterentries.h"
#include "masters/mastertables.h"
#include "sales/frmproductae.h"
#include "sales/productstore.h"
#include "support/screens.h"
#include "support/scriptedprompter.h"
#include "support/testdb.h"
#include "support/testnavigator.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <QtTest>

using namespace ravlo;
using ravlo::test::ScriptedPrompter;
using ravlo::test::TestDb;
using ravlo::test::firstCell;

namespace {

// Opens entry dialogs as the application does and records which lists were refreshed.
class EntryNavigator : public ravlo::test::TestNavigator {
public:
    // Passes the currently active modal widget along with the key, state and code. The zip-code
    // test checks that a zip-code entry opened from the supplier entry gets the supplier entry as
    // its parent.
    bool showMasterEntry(const QString &key, int state, const QString &pk) override
    {
        return openMasterEntry(key, state, pk, QApplication::activeModalWidget());
    }
    // Records every refresh request by list key. Tests compare this against a one-element list to
    // prove that exactly one refresh of that list happened, or against an empty list to prove none
    // did.
    void refreshMasterList(const QString &key) override { refreshed << key; }
    // Cleared in init(), so each test row sees only its own refreshes.
    QStringList refreshed;
};

// Maps a list key to a new, parentless entry dialog. Any key not matched here, "User" included,
// yields the back-office user dialog.
MasterEntryDialog *makeEntry(const QString &key)
{
    if (key == QLatin1String("Supplier"))
        return new frmSupplierAE;
    if (key == QLatin1String("UserType"))
        return new frmUserTypeAE;
    if (key == QLatin1String("Zip Codes"))
        return new frmZipCodeAE;
    if (key == QLatin1String("Product"))
        return new frmProductAE;
    if (key == QLatin1String("Category"))
        return new frmCategoryAE;
    return new frmBackOfficeUserAE;
}

// State and PK are set before load(). With state 0 the dialog shows as "Create New Entry" with a
// proposed code; with state 1 it shows as "Modify Entry" with the record under pk. The QPointer
// lets tests see whether the dialog was deleted, as after Esc on the form.
QPointer<MasterEntryDialog> openEntry(const QString &key, int state = 0, const QString &pk = {})
{
    MasterEntryDialog *d = makeEntry(key);
    d->State = state;
    d->PK = pk;
    d->load();
    d->show();
    return d;
}

// Finds a control by object name anywhere under the dialog. A missing name aborts the whole run
// with qFatal instead of handing back null.
QWidget *box(QWidget *dialog, const QString &name)
{
    auto *w = dialog->findChild<QWidget *>(name);
    if (!w)
        qFatal("no control %s", qPrintable(name));
    return w;
}

// Sets text directly, without key events, so no focus or key handling runs. NSDataCombo is tried
// first. Widgets of any other kind, such as buttons or date edits, are left unchanged.
void type(QWidget *dialog, const QString &name, const QString &text)
{
    QWidget *w = box(dialog, name);
    if (auto *combo = qobject_cast<NSDataCombo *>(w))
        combo->setText(text);
    else if (auto *e = qobject_cast<QLineEdit *>(w))
        e->setText(text);
    else if (auto *p = qobject_cast<QPlainTextEdit *>(w))
        p->setPlainText(text);
}

QString textOf(QWidget *dialog, const QString &name) { return boxText(box(dialog, name)); }

// The click is synchronous, so any slot it triggers, including a modal dialog and its event loop,
// finishes before this returns.
void click(QWidget *dialog, const char *button)
{
    qobject_cast<QPushButton *>(box(dialog, QString::fromLatin1(button)))->click();
}

// The supplier boxes a complete entry fills. Tests remove names with without() to leave chosen
// required fields empty.
const QStringList kSupplierBoxes{"txtSupplierCD",    "txtDescription", "txtSearchTerm", "txtAddress",
                                 "txtContactPerson", "txtProvince",    "txtMobileNo",   "txtZipcode",
                                 "txtTeleFaxNo",     "txtRemarks",     "txtBusinessNo", "txtEmailAddress"};

// The list is taken by value, so the caller's list is untouched. removeAll drops every occurrence
// of each name.
QStringList without(QStringList list, const QStringList &names)
{
    for (const QString &n : names)
        list.removeAll(n);
    return list;
}

// Writes straight to the table, bypassing the dialogs, so no audit rows are written and no list
// refresh is recorded.
void addZip(const QString &zip, const QString &city, const QString &province)
{
    Db::ExecuteCommand(QStringLiteral("INSERT INTO tblcitytown (ZipCode, CityTown, Province) VALUES (?, ?, ?)"),
                       {zip, city, province});
}

// The look-up box as the supplier entry configures it.
void configureCityTown(NSDataCombo *combo)
{
    // Two visible columns; the third fetched field, Province, is loaded but not shown as a column.
    combo->addColumn(2801, QStringLiteral("CityTown"));
    combo->addColumn(1800, QStringLiteral("Zipcode"));
    combo->setFields(QStringLiteral("CityTown,ZipCode,Province"));
    combo->setTable(QStringLiteral("tblcitytown"));
    // Rows come in zip-code order, so "Alpha City" (1000) comes before "Beta Town" (2000) and
    // "Alphaville" (3000) regardless of name.
    combo->setOrder(QStringLiteral("ZipCode ASC"));
    // value() returns the bound ZipCode of the chosen row, e.g. "2000" for "Beta Town", while
    // text() is the city name.
    combo->setBoundField(QStringLiteral("ZipCode"));
    // Loads the rows; nothing is listed until this runs.
    combo->requery();
}

// Display text of every row in combo order, used to check what the list offers.
QStringList comboItems(const QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// The entry's table and its list, by the list's key.
struct Member {
    // References, not copies: both tables are whatever the store functions hand back.
    const EntryTable &entry;
    const MasterTable &list;
};

// Category has no branch here, so any key other than the four listed, "Category" included, yields
// the user tables. deletedRecordsCodeAndHistoryAreNotPassedOn does not use Category.
Member member(const QString &key)
{
    if (key == QLatin1String("Supplier"))
        return {MasterEntryStore::suppliers(), MasterTables::supplier()};
    if (key == QLatin1String("UserType"))
        return {MasterEntryStore::userTypes(), MasterTables::userType()};
    if (key == QLatin1String("Zip Codes"))
        return {MasterEntryStore::zipCodes(), MasterTables::zipCode()};
    if (key == QLatin1String("Product"))
        return {ProductStore::entryTable(), MasterTables::product()};
    return {MasterEntryStore::users(), MasterTables::user()};
}

// Saves a record as the entry dialog does: under the proposed code (or the
// typed one), with a second field that differs from record to record.
QString saveRecord(const EntryTable &t, const QString &typed = {})
{
    // Shared by every call in the run, so the second field reads "name 1", "name 2" and so on, and
    // never repeats between records.
    static int made = 0;
    // Tables with codeDigits 0, such as zip codes, have no proposal and need a typed code. For an
    // empty supplier table the proposal is "SUP-00001".
    const QString proposed = t.codeDigits > 0 ? MasterEntryStore::proposedCode(t) : QString();
    const QString code = typed.isEmpty() ? proposed : typed;
    // The proposed code is passed separately from the value actually saved, and each call gets a
    // fresh operation id, so repeated calls are distinct saves. The returned code is the one the
    // record was stored under.
    return MasterEntryStore::insert(t, {{t.keyColumn, code}, {t.fields.at(1), QStringLiteral("name %1").arg(++made)}},
                                    proposed, Db::newOperationId());
}

// The history of a record as the history window reads it: field, old, new.
QStringList historyOf(const EntryTable &t, const QString &key)
{
    // Column 0 is the field, 1 the old value and 2 the new value. A null is shown as "-", so an
    // insert row reads like "Description: - -> name 3".
    const ResultSet rs = Audit::history(t.table, key);
    QStringList rows;
    for (int r = 0; r < rs.rowCount(); ++r)
        rows << QStringLiteral("%1: %2 -> %3").arg(rs.text(r, 0), rs.value(r, 1).isNull() ? QStringLiteral("-") : rs.text(r, 1),
                                                   rs.value(r, 2).isNull() ? QStringLiteral("-") : rs.text(r, 2));
    // Sorted so comparisons do not depend on the order in which history rows come back.
    rows.sort();
    return rows;
}

// Puts the dialog up as the active window, as the user sees it.
void activate(QWidget *d)
{
    // Keyboard events only reach a focused widget in an active window, so key tests must make the
    // dialog active first. Failing to activate aborts the run.
    QApplication::setActiveWindow(d);
    if (!QTest::qWaitForWindowActive(d))
        qFatal("the dialog did not become active");
}

// Only the selected part of the box's text, so an empty result means nothing is selected.
QString selectedText(QPlainTextEdit *box) { return box->textCursor().selection().toPlainText(); }

} // namespace

// Drives the entry dialogs, the look-up box and the entry store against the database. The prompter
// collects the message boxes the dialogs raise, and the navigator records list refreshes.
class MasterEntryTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before any test; the database must be reachable for the rest to mean anything.
    void initTestCase() { RAVLO_REQUIRE_DB(); }
    void init()
    {
        // Every test starts from empty tables, which is why proposals start at 00001 and audit
        // counts start at zero.
        TestDb::clearTables();
        // This name is what the tests expect in EncodedBy, ModifiedBy, CreatedBy and the audit's
        // changed_by.
        SignedIn::gUsername = QStringLiteral("tester");
        prompter.clear();
        nav.refreshed.clear();
    }
    // Windows left open by a failed test are closed so they cannot become the active modal widget
    // in the next one.
    void cleanup() { test::closeLeftWindows(); }

    void proposesTheNextCode_data();
    void proposesTheNextCode();
    void requiredFieldsInControlOrder_data();
    void requiredFieldsInControlOrder();
    void enterMovesTheFocus_data();
    void enterMovesTheFocus();
    void cancelWritesNothingAndRefreshesTheList_data();
    void cancelWritesNothingAndRefreshesTheList();
    void takenCodeIsReportedAndTheDialogKeepsItsValues_data();
    void takenCodeIsReportedAndTheDialogKeepsItsValues();
    void historyOfAnInsertAndAnUpdateNewestFirst();
    void supplierUpdateNamesItsRecordAndStoresRemarksAndStartDate();
    void lookUpFiltersAsTyped_data();
    void lookUpFiltersAsTyped();
    void zipCodeAddedFromTheSupplierShowsAtOnce();
    void step3UpgradesAVersion2DatabaseKeepingRows();
    void escInAFieldKeepsTheDialogEscToTheFormClosesIt_data();
    void escInAFieldKeepsTheDialogEscToTheFormClosesIt();
    void multiLineBoxesSelectAllOnEntry_data();
    void multiLineBoxesSelectAllOnEntry();
    void deletedRecordsCodeAndHistoryAreNotPassedOn_data();
    void deletedRecordsCodeAndHistoryAreNotPassedOn();
    void twoDialogsProposingOneCodeSaveTwo();
    void clientsSavingAtOnceGetCodesOfTheirOwn();
    void userNameTakenInAnotherCaseIsRefused_data();
    void userNameTakenInAnotherCaseIsRefused();
    void sameSaveAgainIsFoundNotRefused();

private:
    ScriptedPrompter prompter;
    EntryNavigator nav;
};

// Each row seeds one record with the given id and expects the prefix plus id+1, zero-padded.
// Suppliers, user types and users use five digits, categories three. Wider numbers are not cut:
// 123456 gives "SUP-123457" and 999 gives "CAT-1000".
void MasterEntryTest::proposesTheNextCode_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("codeBox");
    QTest::addColumn<int>("highestId");
    QTest::addColumn<QString>("proposed");
    QTest::newRow("supplier after 41") << "Supplier" << "tblsupplier" << "txtSupplierCD" << 41 << "SUP-00042";
    QTest::newRow("user type after 6") << "UserType" << "tbldesignation" << "txtDesignationCD" << 6 << "UST-00007";
    QTest::newRow("first user") << "User" << "tbluser" << "txtUserCD" << 0 << "USR-00001";
    QTest::newRow("supplier past five digits") << "Supplier" << "tblsupplier" << "txtSupplierCD" << 123456 << "SUP-123457";
    QTest::newRow("first category") << "Category" << "tblpcategory" << "txtCategoryCD" << 0 << "CAT-001";
    QTest::newRow("category after 3, as the demo data") << "Category" << "tblpcategory" << "txtCategoryCD" << 3
                                                        << "CAT-004";
    QTest::newRow("category past three digits") << "Category" << "tblpcategory" << "txtCategoryCD" << 999
                                                << "CAT-1000";
}

void MasterEntryTest::proposesTheNextCode()
{
    QFETCH(QString, key);
    QFETCH(QString, table);
    QFETCH(QString, codeBox);
    QFETCH(int, highestId);
    QFETCH(QString, proposed);
    // Strips the "txt" prefix: "txtSupplierCD" gives the column "SupplierCD". Each code box is
    // named after its column.
    const QString codeColumn = codeBox.mid(3);
    // With highestId 0 the table stays empty and the proposal is the first code.
    if (highestId > 0)
        Db::ExecuteCommand(QStringLiteral("INSERT INTO %1 (id, %2) VALUES (?, ?)").arg(table, codeColumn),
                           {highestId, QStringLiteral("X-%1").arg(highestId)});

    auto d = openEntry(key);
    QCOMPARE(textOf(d, codeBox), proposed);
    QCOMPARE(d->windowTitle(), QStringLiteral("Create New Entry"));
    // A record not yet saved has no history, and its code box stays editable so a code can be
    // typed over the proposal.
    QVERIFY(!d->cmdHistory->isEnabled());
    QVERIFY(!qobject_cast<QLineEdit *>(box(d, codeBox))->isReadOnly());
    QVERIFY(prompter.messages.isEmpty());
}

// Each row leaves some required fields empty and expects either the message for the first empty
// one in control order or a successful save.
void MasterEntryTest::requiredFieldsInControlOrder_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("filled");
    // A single space counts as text, so the record saves and the space is stored as typed.
    QTest::addColumn<QString>("blank");   // a box holding one blank
    QTest::addColumn<QString>("message");
    // Refusal messages start with the control's object name, which the test uses to find the
    // control that should get the focus.
    const QString tail = QStringLiteral(" could not be left blank. Please complete the field.");
    QTest::newRow("supplier without remarks") << "Supplier" << without(kSupplierBoxes, {"txtRemarks"}) << ""
                                              << "txtRemarks" + tail;
    // Both Province and Zipcode are empty; the message names Province, the one that comes first in
    // control order.
    QTest::newRow("supplier without a city: province before zip code")
        << "Supplier" << without(kSupplierBoxes, {"txtProvince", "txtZipcode"}) << "" << "txtProvince" + tail;
    QTest::newRow("supplier: one blank is text")
        << "Supplier" << without(kSupplierBoxes, {"txtRemarks"}) << "txtRemarks"
        << "New record has been successfully saved!";
    QTest::newRow("zip code without city") << "Zip Codes" << QStringList{"txtZipCode", "txtProvince"} << ""
                                           << "txtCityTown" + tail;
    QTest::newRow("user type without description") << "UserType" << QStringList{"txtRemarks"} << ""
                                                    << "txtDescription" + tail;
    QTest::newRow("user type without remarks") << "UserType" << QStringList{"txtDescription"} << ""
                                               << "txtRemarks" + tail;
    QTest::newRow("category without description") << "Category" << QStringList{"txtRemarks"} << ""
                                                   << "txtDescription" + tail;
    // Category remarks are optional, so leaving them empty still saves.
    QTest::newRow("category: remarks may stay empty") << "Category" << QStringList{"txtDescription"} << ""
                                                      << "New category has been successfully saved!";
    QTest::newRow("user without designation") << "User" << QStringList{"txtFullname", "txtUsername", "txtRemarks"}
                                              << "" << "cboDesignation" + tail;
}

void MasterEntryTest::requiredFieldsInControlOrder()
{
    QFETCH(QString, key);
    QFETCH(QStringList, filled);
    QFETCH(QString, blank);
    QFETCH(QString, message);
    auto d = openEntry(key);
    // The supplier code keeps its proposal, so only the other boxes get "x".
    for (const QString &name : filled)
        if (name != QLatin1String("txtSupplierCD"))   // keeps its proposed code
            type(d, name, QStringLiteral("x"));
    if (!blank.isEmpty())
        type(d, blank, QStringLiteral(" "));

    click(d, "cmdSave");
    QCOMPARE(prompter.texts(), QStringList{message});
    QCOMPARE(prompter.messages.first().title, QStringLiteral("Create New Entry"));
    // A message ending in "field." is a refusal: the dialog stays open, the named control has the
    // focus, and no list is refreshed.
    if (message.endsWith(QLatin1String("field."))) {
        QCOMPARE(prompter.messages.first().icon, Icon::Exclamation);
        // section() takes the text before the first space, e.g. "txtRemarks" from "txtRemarks
        // could not be left blank...".
        QCOMPARE(d->focusWidget(), box(d, message.section(QLatin1Char(' '), 0, 0)));
        QVERIFY(d->isVisible());
        QVERIFY(nav.refreshed.isEmpty());
    } else {
        // A successful save shows an information box, and the single space typed into Remarks is
        // stored untrimmed.
        QCOMPARE(prompter.messages.first().icon, Icon::Information);
        if (key == QLatin1String("Supplier"))
            QCOMPARE(firstCell(QStringLiteral("SELECT Remarks FROM tblsupplier")), QStringLiteral(" "));
        else
            QCOMPARE(firstCell(QStringLiteral("SELECT Description FROM tblpcategory WHERE CategoryCD = 'CAT-001'")),
                     QStringLiteral("x"));
        QCOMPARE(nav.refreshed, QStringList{key});
    }
}

// Return in a one-line box moves on with the text unchanged. A multi-line box first gets the line
// break and then moves on. The look-up box moves to cmdNew, and the save button moves to cmdCancel
// without raising any message.
void MasterEntryTest::enterMovesTheFocus_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("textAfter");
    QTest::newRow("supplier line") << "Supplier" << "txtDescription" << "Acme" << "txtSearchTerm" << "Acme";
    QTest::newRow("supplier address gets its line") << "Supplier" << "txtAddress" << "Main St" << "cboStatus"
                                                    << "Main St\n";
    QTest::newRow("supplier look-up box") << "Supplier" << "txtCityTown" << "" << "cmdNew" << "";
    QTest::newRow("supplier save button") << "Supplier" << "cmdSave" << "" << "cmdCancel" << "";
    QTest::newRow("user remarks gets its line") << "User" << "txtRemarks" << "a" << "cmdSave" << "a\n";
}

void MasterEntryTest::enterMovesTheFocus()
{
    QFETCH(QString, key);
    QFETCH(QString, control);
    QFETCH(QString, typed);
    QFETCH(QString, next);
    QFETCH(QString, textAfter);
    auto d = openEntry(key);
    // Keystrokes reach the focused control only once the dialog is the active window.
    QApplication::setActiveWindow(d);
    QVERIFY(QTest::qWaitForWindowActive(d));
    QWidget *w = box(d, control);
    w->setFocus();
    // Confirms focus actually landed before typing, so a focus failure is not mistaken for wrong
    // Return handling.
    QCOMPARE(QApplication::focusWidget(), w);
    QTest::keyClicks(w, typed);
    QTest::keyClick(w, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), box(d, next));
    QCOMPARE(textOf(d, control), textAfter);
    // No message means Return on cmdSave did not save or validate, and the dialog is still open.
    QVERIFY(prompter.messages.isEmpty());
    QVERIFY(d->isVisible());
}

void MasterEntryTest::cancelWritesNothingAndRefreshesTheList_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("typedBox");
    QTest::newRow("supplier") << "Supplier" << "tblsupplier" << "txtDescription";
    QTest::newRow("user type") << "UserType" << "tbldesignation" << "txtDescription";
    QTest::newRow("zip code") << "Zip Codes" << "tblcitytown" << "txtZipCode";
    QTest::newRow("user") << "User" << "tbluser" << "txtFullname";
    QTest::newRow("category") << "Category" << "tblpcategory" << "txtDescription";
}

// Typed text is thrown away. Cancel still refreshes the list once but writes neither a record nor
// any audit row.
void MasterEntryTest::cancelWritesNothingAndRefreshesTheList()
{
    QFETCH(QString, key);
    QFETCH(QString, table);
    QFETCH(QString, typedBox);
    auto d = openEntry(key);
    type(d, typedBox, QStringLiteral("typed"));
    click(d, "cmdCancel");
    QVERIFY(!d->isVisible());
    QCOMPARE(nav.refreshed, QStringList{key});
    QCOMPARE(firstCell(QStringLiteral("SELECT COUNT(*) FROM ") + table), QStringLiteral("0"));
    QCOMPARE(firstCell(QStringLiteral("SELECT COUNT(*) FROM tblaudit")), QStringLiteral("0"));
}

// Each row seeds a record under a code, then types that same code into a new entry. Zip codes have
// no proposal, so their code is always typed.
void MasterEntryTest::takenCodeIsReportedAndTheDialogKeepsItsValues_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("seed");
    QTest::addColumn<QString>("codeBox");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("filled");
    QTest::newRow("supplier") << "Supplier" << "INSERT INTO tblsupplier (SupplierCD, Description) VALUES (?, 'Old')"
                              << "txtSupplierCD" << "SUP-00005" << without(kSupplierBoxes, {"txtSupplierCD"});
    QTest::newRow("user type") << "UserType"
                               << "INSERT INTO tbldesignation (DesignationCD, Description) VALUES (?, 'Old')"
                               << "txtDesignationCD" << "UST-00009" << QStringList{"txtDescription", "txtRemarks"};
    QTest::newRow("zip code") << "Zip Codes" << "INSERT INTO tblcitytown (ZipCode, CityTown) VALUES (?, 'Old')"
                              << "txtZipCode" << "4000" << QStringList{"txtCityTown", "txtProvince"};
    QTest::newRow("category") << "Category" << "INSERT INTO tblpcategory (CategoryCD, Description) VALUES (?, 'Old')"
                              << "txtCategoryCD" << "CAT-001" << QStringList{"txtDescription", "txtRemarks"};
}

void MasterEntryTest::takenCodeIsReportedAndTheDialogKeepsItsValues()
{
    QFETCH(QString, key);
    QFETCH(QString, seed);
    QFETCH(QString, codeBox);
    QFETCH(QString, code);
    QFETCH(QStringList, filled);
    // Seeded before the dialog opens, so the dialog's proposal already accounts for this record.
    // The typed code then deliberately collides with it.
    Db::ExecuteCommand(seed, {code});
    auto d = openEntry(key);
    type(d, codeBox, code);
    for (const QString &name : filled)
        type(d, name, QStringLiteral("typed"));

    click(d, "cmdSave");
    QCOMPARE(prompter.messages.size(), 1);
    const auto &m = prompter.messages.first();
    QCOMPARE(m.icon, Icon::Exclamation);
    QCOMPARE(m.title, QStringLiteral("Create New Entry"));
    // The refusal starts with "Error Number:" and names the code, e.g. "SUP-00005 is already
    // used".
    QVERIFY2(m.text.startsWith(QLatin1String("Error Number:")) && m.text.contains(code + " is already used"),
             qPrintable(m.text));
    // Open, with everything as typed; nothing written.
    QVERIFY(d && d->isVisible());
    QCOMPARE(textOf(d, codeBox), code);
    for (const QString &name : filled)
        QCOMPARE(textOf(d, name), QStringLiteral("typed"));
    // A refused save neither refreshes the list nor leaves audit rows.
    QVERIFY(nav.refreshed.isEmpty());
    QCOMPARE(firstCell(QStringLiteral("SELECT COUNT(*) FROM tblaudit")), QStringLiteral("0"));
}

void MasterEntryTest::historyOfAnInsertAndAnUpdateNewestFirst()
{
    auto d = openEntry(QStringLiteral("UserType"));
    type(d, QStringLiteral("txtDescription"), QStringLiteral("Cashier"));
    type(d, QStringLiteral("txtRemarks"), QStringLiteral("front desk"));
    click(d, "cmdSave");
    // On an empty table the proposal is "UST-00001", which is what the next check looks up.
    QCOMPARE(prompter.texts(), QStringList{QStringLiteral("New user type has been successfully saved!")});
    QCOMPARE(firstCell(QStringLiteral("SELECT EncodedBy FROM tbldesignation WHERE DesignationCD = 'UST-00001'")),
             QStringLiteral("tester"));
    // creationDate() is expected to give the same stored text the save writes into DateEncoded.
    QCOMPARE(firstCell(QStringLiteral("SELECT DateEncoded FROM tbldesignation")), creationDate());

    // Modify: the code stays, only the changed field gets a history row.
    prompter.clear();
    // State 1 with a code reopens the saved record for modification. The code box turns read-only
    // and history becomes available.
    d = openEntry(QStringLiteral("UserType"), 1, QStringLiteral("UST-00001"));
    QCOMPARE(d->windowTitle(), QStringLiteral("Modify Entry"));
    QVERIFY(d->cmdHistory->isEnabled());
    QVERIFY(qobject_cast<QLineEdit *>(box(d, QStringLiteral("txtDesignationCD")))->isReadOnly());
    QCOMPARE(textOf(d, QStringLiteral("txtDescription")), QStringLiteral("Cashier"));
    type(d, QStringLiteral("txtRemarks"), QStringLiteral("counter"));
    click(d, "cmdSave");
    QCOMPARE(prompter.texts(), QStringList{QStringLiteral("Information saved successfully!")});
    QCOMPARE(firstCell(QStringLiteral("SELECT ModifiedBy FROM tbldesignation")), QStringLiteral("tester"));

    // Ordered by id, so the insert's rows come before the update's.
    const ResultSet audit = Db::query(QStringLiteral("SELECT field, old_value, new_value, changed_by FROM tblaudit "
                                                     "WHERE table_name = 'tbldesignation' AND record_key = 'UST-00001' "
                                                     "ORDER BY id"));
    // Three rows from the insert, one per saved field with a null old value, plus one row for the
    // only changed field.
    QCOMPARE(audit.rowCount(), 4);
    QStringList inserted;
    for (int r = 0; r < 3; ++r) {
        inserted << audit.text(r, 0) + "=" + audit.text(r, 2);
        QVERIFY(audit.value(r, 1).isNull());
        QCOMPARE(audit.text(r, 3), QStringLiteral("tester"));
    }
    // Sorted because the order of fields within one insert is not fixed.
    inserted.sort();
    QCOMPARE(inserted, (QStringList{"Description=Cashier", "DesignationCD=UST-00001", "Remarks=front desk"}));
    QCOMPARE((QStringList{audit.text(3, 0), audit.text(3, 1), audit.text(3, 2)}),
             (QStringList{"Remarks", "front desk", "counter"}));

    // The history button lists them, newest first.
    d = openEntry(QStringLiteral("UserType"), 1, QStringLiteral("UST-00001"));
    QVector<QStringList> shown;
    // The queued call runs once the history window's modal loop is spinning inside click(). It
    // reads the list and closes the window so click() can return. If no history window is active,
    // shown stays empty and the size check fails.
    QTimer::singleShot(0, this, [&] {
        auto *h = qobject_cast<frmModificationHistory *>(QApplication::activeModalWidget());
        if (!h)
            return;
        for (int r = 0; r < h->lvHistory->rowCount(); ++r)
            shown << QStringList{h->lvHistory->text(r, 2), h->lvHistory->text(r, 3), h->lvHistory->text(r, 4),
                                 h->lvHistory->text(r, 1)};
        h->cmdClose->click();
    });
    click(d, "cmdHistory");
    QCOMPARE(shown.size(), 4);
    // The update row comes first, so the list is newest first.
    QCOMPARE(shown.first(), (QStringList{"Remarks", "front desk", "counter", "tester"}));
    QVERIFY(d->isVisible());
}

void MasterEntryTest::supplierUpdateNamesItsRecordAndStoresRemarksAndStartDate()
{
    // Both suppliers share every value but code and description, so a stray update to the wrong
    // one would show in its Remarks.
    const QString insert = QStringLiteral(
        "INSERT INTO tblsupplier (SupplierCD, Description, ContactPerson, BusinessNo, TelefaxNo, MobileNo, Email, "
        "Address, CityTown, Province, ZipCode, DateEncoded, Status, SearchTerm, Remarks) "
        "VALUES (?, ?, 'Ann', '1', '2', '3', 'a@b.c', 'Main St', 'Alpha', 'P1', '1000', '1/2/2020', 'ACTIVE', 'acme', 'old')");
    Db::ExecuteCommand(insert, {QStringLiteral("SUP-00001"), QStringLiteral("First")});
    Db::ExecuteCommand(insert, {QStringLiteral("SUP-00002"), QStringLiteral("Second")});

    auto d = qobject_cast<frmSupplierAE *>(openEntry(QStringLiteral("Supplier"), 1, QStringLiteral("SUP-00001")).data());
    QVERIFY(prompter.messages.isEmpty());
    QVERIFY(d->txtSupplierCD->isReadOnly());
    // The stored "1/2/2020" reads as 2 January, month first. The update below must store 7 March
    // 2024 as "3/7/2024".
    QCOMPARE(d->DTStartOn->date(), QDate(2020, 1, 2));
    QCOMPARE(d->txtCityTown->text(), QStringLiteral("Alpha"));
    d->txtRemarks->setPlainText(QStringLiteral("new remarks"));
    d->DTStartOn->setDate(QDate(2024, 3, 7));
    // Even a code put into the box cannot move the update to another record.
    d->txtSupplierCD->setText(QStringLiteral("SUP-00002"));
    // The update goes by the PK the dialog was opened with, not by the code box's text, so
    // SUP-00002 keeps "old".
    d->cmdSave->click();
    QCOMPARE(prompter.texts(), QStringList{QStringLiteral("Information saved successfully!")});

    const ResultSet first = Db::query(QStringLiteral("SELECT Remarks, DateEncoded, ModifiedBy, LastDateModified "
                                                     "FROM tblsupplier WHERE SupplierCD = 'SUP-00001'"));
    QCOMPARE(first.rowCount(), 1);
    QCOMPARE(first.text(0, 0), QStringLiteral("new remarks"));
    QCOMPARE(first.text(0, 1), QStringLiteral("3/7/2024"));
    QCOMPARE(first.text(0, 2), QStringLiteral("tester"));
    // LastDateModified must hold a parseable date. Its exact value depends on when the run
    // happens, so it is not compared.
    QVERIFY(parseStoredDate(first.text(0, 3)).isValid());
    QCOMPARE(firstCell(QStringLiteral("SELECT Remarks FROM tblsupplier WHERE SupplierCD = 'SUP-00002'")), QStringLiteral("old"));
    // The records were seeded by SQL without audit rows, so both rows come from the update, one
    // per changed value.
    QCOMPARE(firstCell(QStringLiteral("SELECT COUNT(*) FROM tblaudit WHERE record_key = 'SUP-00001'")), QStringLiteral("2"));
    QCOMPARE(nav.refreshed, QStringList{QStringLiteral("Supplier")});
}

// Matching ignores case and accepts the typed text anywhere in the name. Matches come in the
// combo's zip-code order, so "Alpha City" (1000) precedes "Alphaville" (3000).
void MasterEntryTest::lookUpFiltersAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("offered");
    QTest::newRow("start, any case") << "alp" << QStringList{"Alpha City", "Alphaville"};
    QTest::newRow("inside the name") << "town" << QStringList{"Beta Town"};
    QTest::newRow("nothing") << "zzz" << QStringList{};
}

void MasterEntryTest::lookUpFiltersAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, offered);
    addZip(QStringLiteral("3000"), QStringLiteral("Alphaville"), QStringLiteral("P3"));
    addZip(QStringLiteral("1000"), QStringLiteral("Alpha City"), QStringLiteral("P1"));
    addZip(QStringLiteral("2000"), QStringLiteral("Beta Town"), QStringLiteral("P2"));
    // A standalone combo, configured as in the supplier entry, checks the filtering apart from any
    // dialog.
    NSDataCombo combo;
    configureCityTown(&combo);
    QCOMPARE(comboItems(&combo), (QStringList{"Alpha City", "Beta Town", "Alphaville"}));   // by zip code
    combo.show();
    QApplication::setActiveWindow(&combo);
    QVERIFY(QTest::qWaitForWindowActive(&combo));
    combo.setFocus();
    QTest::keyClicks(&combo, typed);

    QStringList shown;
    // The completion model holds only the rows matching what was typed.
    QAbstractItemModel *m = combo.completer()->completionModel();
    for (int r = 0; r < m->rowCount(); ++r)
        shown << m->index(r, 0).data().toString();
    QCOMPARE(shown, offered);
    // The bound value stays empty until a row is actually chosen.
    QVERIFY(combo.value().isEmpty());   // typing alone chooses nothing
}

void MasterEntryTest::zipCodeAddedFromTheSupplierShowsAtOnce()
{
    addZip(QStringLiteral("1000"), QStringLiteral("Alpha City"), QStringLiteral("P1"));
    auto d = qobject_cast<frmSupplierAE *>(openEntry(QStringLiteral("Supplier")).data());
    // One seeded zip code, so the list starts with one row.
    QCOMPARE(d->txtCityTown->count(), 1);

    // The add button opens the zip-code entry over the supplier entry.
    bool zipEntryShown = false;
    // Runs inside the zip-code dialog's modal loop started by cmdNew. It notes whether that dialog
    // sits over the supplier entry, fills it and saves. If no zip-code dialog is active, nothing
    // is saved and the checks below fail.
    QTimer::singleShot(0, this, [&] {
        auto *zip = qobject_cast<frmZipCodeAE *>(QApplication::activeModalWidget());
        if (!zip)
            return;
        zipEntryShown = zip->parentWidget() == d;
        zip->txtZipCode->setText(QStringLiteral("2000"));
        zip->txtCityTown->setText(QStringLiteral("Beta Town"));
        zip->txtProvince->setText(QStringLiteral("P2"));
        zip->cmdSave->click();
    });
    d->cmdNew->click();
    QVERIFY(zipEntryShown);
    QCOMPARE(prompter.texts(), QStringList{QStringLiteral("New zipcode record has been successfully saved!")});
    // Saving a zip code refreshes the zip-code list, not the supplier list.
    QCOMPARE(nav.refreshed, QStringList{QStringLiteral("Zip Codes")});
    QCOMPARE(firstCell(QStringLiteral("SELECT CreatedBy FROM tblcitytown WHERE ZipCode = '2000'")), QStringLiteral("tester"));

    // The new row is offered in the same supplier entry without reopening it.
    d->txtCityTown->showPopup();
    QCOMPARE(comboItems(d->txtCityTown), (QStringList{"Alpha City", "Beta Town"}));
    d->txtCityTown->hidePopup();

    // Choosing it by typing fills province and zip code.
    QApplication::setActiveWindow(d);
    QVERIFY(QTest::qWaitForWindowActive(d));
    d->txtCityTown->setFocus();
    QTest::keyClicks(d->txtCityTown, QStringLiteral("Beta"));
    QAbstractItemView *popup = d->txtCityTown->completer()->popup();
    // The completer's popup appears through the event loop, so this waits for it instead of
    // checking at once.
    QTRY_VERIFY(popup->isVisible());
    // Down highlights the first, and here only, match "Beta Town"; Return accepts it.
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Return);
    QCOMPARE(d->txtCityTown->text(), QStringLiteral("Beta Town"));
    // The bound value is the row's ZipCode. Choosing the row also copies Province and ZipCode into
    // their boxes.
    QCOMPARE(d->txtCityTown->value(), QStringLiteral("2000"));
    QCOMPARE(d->txtProvince->text(), QStringLiteral("P2"));
    QCOMPARE(d->txtZipcode->text(), QStringLiteral("2000"));
}

void MasterEntryTest::step3UpgradesAVersion2DatabaseKeepingRows()
{
    // A version-2 database with a supplier in it.
    TestDb::openAtVersion(2);
    QCOMPARE(Db::schemaVersion(), 2);
    Db::ExecuteCommand(QStringLiteral("INSERT INTO tblsupplier (SupplierCD, Description) VALUES ('SUP-00001', 'Kept')"));

    // Must raise the version to the latest while keeping the existing supplier row.
    Db::migrate();
    QCOMPARE(Db::schemaVersion(), Dialect::latestSchemaVersion());
    QCOMPARE(firstCell(QStringLiteral("SELECT Description FROM tblsupplier WHERE SupplierCD = 'SUP-00001'")),
             QStringLiteral("Kept"));
    // Audit writes are done inside a transaction here. After the upgrade, the audit table accepts
    // and returns a change to a row that existed before it.
    Db::transaction([] {
        Audit::recordChange(QStringLiteral("tblsupplier"), QStringLiteral("SUP-00001"),
                            {{QStringLiteral("Description"), QStringLiteral("Kept")}},
                            {{QStringLiteral("Description"), QStringLiteral("Renamed")}});
    });
    // Column 2 of the first history row is the new value.
    QCOMPARE(Audit::history(QStringLiteral("tblsupplier"), QStringLiteral("SUP-00001")).text(0, 2),
             QStringLiteral("Renamed"));
}

// Controls of several kinds: one-line boxes, multi-line boxes, a date edit, a button, a combo and
// the zip-code look-up.
void MasterEntryTest::escInAFieldKeepsTheDialogEscToTheFormClosesIt_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("typed");
    QTest::newRow("supplier line") << "Supplier" << "txtDescription" << "Acme";
    QTest::newRow("supplier address") << "Supplier" << "txtAddress" << "Main St";
    QTest::newRow("supplier date") << "Supplier" << "DTStartOn" << "";
    QTest::newRow("supplier save button") << "Supplier" << "cmdSave" << "";
    QTest::newRow("user type") << "UserType" << "txtDescription" << "Cashier";
    QTest::newRow("zip code") << "Zip Codes" << "txtCityTown" << "Alpha";
    QTest::newRow("user") << "User" << "txtFullname" << "Dana Reyes";
    QTest::newRow("user status") << "User" << "cboStatus" << "";
    QTest::newRow("product") << "Product" << "txtDescription" << "Hammer";
    QTest::newRow("product remarks") << "Product" << "txtRemarks" << "boxed";
}

void MasterEntryTest::escInAFieldKeepsTheDialogEscToTheFormClosesIt()
{
    QFETCH(QString, key);
    QFETCH(QString, control);
    QFETCH(QString, typed);
    auto d = openEntry(key);
    activate(d);
    QWidget *w = box(d, control);
    w->setFocus();
    QCOMPARE(QApplication::focusWidget(), w);
    QTest::keyClicks(w, typed);
    // Read after typing, so the check below proves Esc neither cleared nor restored the text.
    const QString before = textOf(d, control);

    QTest::keyClick(w, Qt::Key_Escape);
    // Flushes pending deleteLater calls, so a dialog closed by deletion would already show as a
    // null QPointer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(d && d->isVisible());
    QCOMPARE(textOf(d, control), before);
    if (!typed.isEmpty())
        QVERIFY(before.contains(typed));
    // Esc left the focus where it was.
    QCOMPARE(QApplication::focusWidget(), w);
    QVERIFY(nav.refreshed.isEmpty());

    // The form itself gets the key only when none of its controls has the focus.
    w->clearFocus();
    QVERIFY(!d->focusWidget());
    QTest::keyClick(d, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The form is deleted, not just hidden: the QPointer has become null.
    QVERIFY(!d);
    // Closing with Esc refreshes the list once, as cancel does, and raises no message.
    QCOMPARE(nav.refreshed, QStringList{key});
    QVERIFY(prompter.messages.isEmpty());
}

void MasterEntryTest::multiLineBoxesSelectAllOnEntry_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("before");   // the box the focus comes from
    QTest::newRow("supplier address") << "Supplier" << "txtAddress" << "txtDescription";
    QTest::newRow("supplier remarks") << "Supplier" << "txtRemarks" << "txtDescription";
    QTest::newRow("user type remarks") << "UserType" << "txtRemarks" << "txtDescription";
    QTest::newRow("user remarks") << "User" << "txtRemarks" << "txtFullname";
    QTest::newRow("product remarks") << "Product" << "txtRemarks" << "txtDescription";
}

// Entering a multi-line box selects all of its text, so typing replaces it as in one-line boxes.
void MasterEntryTest::multiLineBoxesSelectAllOnEntry()
{
    QFETCH(QString, key);
    QFETCH(QString, control);
    QFETCH(QString, before);
    auto d = openEntry(key);
    activate(d);
    auto *multi = qobject_cast<QPlainTextEdit *>(box(d, control));
    QVERIFY(multi);
    const QString text = QStringLiteral("12 Main St\nBlock 4");
    multi->setPlainText(text);
    // Focus starts in another box with nothing selected in the multi-line box, so the selection
    // below must come from entering it.
    box(d, before)->setFocus();
    QVERIFY(selectedText(multi).isEmpty());

    // By Tab from the box before it, as by a click.
    multi->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), multi);
    QCOMPARE(selectedText(multi), text);
    // Waits through the event loop to show the selection is not undone by anything that runs after
    // entry.
    QTRY_COMPARE(selectedText(multi), text);
    // Typing replaces it, as in the one-line boxes.
    QTest::keyClicks(multi, QStringLiteral("New"));
    QCOMPARE(multi->toPlainText(), QStringLiteral("New"));
}

// Product codes are ten unprefixed digits. Zip codes are always typed, since their table has no
// proposal.
void MasterEntryTest::deletedRecordsCodeAndHistoryAreNotPassedOn_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("codes");   // the first two saved, then the third after the second's deletion
    QTest::newRow("supplier") << "Supplier" << QStringList{"SUP-00001", "SUP-00002", "SUP-00003"};
    QTest::newRow("user type") << "UserType" << QStringList{"UST-00001", "UST-00002", "UST-00003"};
    QTest::newRow("user") << "User" << QStringList{"USR-00001", "USR-00002", "USR-00003"};
    QTest::newRow("product") << "Product" << QStringList{"0000000001", "0000000002", "0000000003"};
    QTest::newRow("zip code, typed") << "Zip Codes" << QStringList{"1000", "2000", "3000"};
}

void MasterEntryTest::deletedRecordsCodeAndHistoryAreNotPassedOn()
{
    QFETCH(QString, key);
    QFETCH(QStringList, codes);
    const Member m = member(key);
    // A table with no code digits gets no proposal, so every code for it is passed in by hand.
    const bool typed = m.entry.codeDigits == 0;
    QCOMPARE(saveRecord(m.entry, typed ? codes.at(0) : QString()), codes.at(0));
    QCOMPARE(saveRecord(m.entry, typed ? codes.at(1) : QString()), codes.at(1));
    // Gives the second record an update in its history before it is deleted.
    MasterEntryStore::update(m.entry, codes.at(1), {{m.entry.fields.at(1), QStringLiteral("renamed")}},
                             Db::newOperationId());
    // Deleted through the list store, as the master list does.
    MasterStore::remove(m.list, codes.at(1));

    // The deleted last record's code is not proposed again.
    if (!typed)
        QCOMPARE(MasterEntryStore::proposedCode(m.entry), codes.at(2));
    QCOMPARE(saveRecord(m.entry, typed ? codes.at(2) : QString()), codes.at(2));
    // A record given the deleted code by hand starts a history of its own.
    QCOMPARE(saveRecord(m.entry, codes.at(1)), codes.at(1));
    for (const QString &code : {codes.at(2), codes.at(1)}) {
        const QStringList rows = historyOf(m.entry, code);
        // Two rows, the code field and the second field from this record's own insert. The deleted
        // record's insert, update and delete rows are not shown.
        QCOMPARE(rows.size(), 2);
        QVERIFY2(rows.contains(m.entry.fields.at(0) + ": - -> " + code), qPrintable(rows.join('|')));
        QVERIFY2(rows.filter(QRegularExpression(QStringLiteral("^%1: - -> name \\d+$").arg(m.entry.fields.at(1)))).size() == 1,
                 qPrintable(rows.join('|')));
    }
    // Codes go on growing after it.
    if (!typed) {
        QString next = codes.at(2);
        // Replaces the last character with '4': "SUP-00003" gives "SUP-00004" and "0000000003"
        // gives "0000000004". This holds because every third code here ends in 3.
        next.replace(next.size() - 1, 1, QLatin1Char('4'));
        QCOMPARE(MasterEntryStore::proposedCode(m.entry), next);
    }
}

void MasterEntryTest::twoDialogsProposingOneCodeSaveTwo()
{
    auto first = qobject_cast<frmUserTypeAE *>(openEntry(QStringLiteral("UserType")).data());
    auto second = qobject_cast<frmUserTypeAE *>(openEntry(QStringLiteral("UserType")).data());
    // Both dialogs proposed the same code because nothing was saved when either opened.
    QCOMPARE(first->txtDesignationCD->text(), QStringLiteral("UST-00001"));
    QCOMPARE(second->txtDesignationCD->text(), QStringLiteral("UST-00001"));
    for (frmUserTypeAE *d : {second, first}) {
        d->txtDescription->setText(d == first ? QStringLiteral("First") : QStringLiteral("Second"));
        d->txtRemarks->setPlainText(QStringLiteral("r"));
    }
    // The second dialog saves first and takes "UST-00001".
    second->cmdSave->click();
    // The first one's proposal was taken meanwhile: it saves under the next code and shows it.
    QString shown;
    // Reads the first dialog's code box at the moment its success message is raised. The box then
    // shows the code the record was actually saved under.
    prompter.onMessage = [&](const test::RecordedMessage &) { shown = first->txtDesignationCD->text(); };
    first->cmdSave->click();
    prompter.onMessage = nullptr;
    QCOMPARE(prompter.texts(), QStringList(2, QStringLiteral("New user type has been successfully saved!")));
    QCOMPARE(shown, QStringLiteral("UST-00002"));
    QCOMPARE(firstCell(QStringLiteral("SELECT Description FROM tbldesignation WHERE DesignationCD = 'UST-00001'")),
             QStringLiteral("Second"));
    QCOMPARE(firstCell(QStringLiteral("SELECT Description FROM tbldesignation WHERE DesignationCD = 'UST-00002'")),
             QStringLiteral("First"));
    // The audit insert row records the code actually used, not the one first proposed.
    QCOMPARE(firstCell(QStringLiteral("SELECT COUNT(*) FROM tblaudit WHERE record_key = 'UST-00002' AND field = "
                                      "'DesignationCD' AND new_value = 'UST-00002'")),
             QStringLiteral("1"));
}

void MasterEntryTest::clientsSavingAtOnceGetCodesOfTheirOwn()
{
    // The last supplier is deleted before the clients start.
    const EntryTable &t = MasterEntryStore::suppliers();
    // Two suppliers are saved and the higher one, SUP-00002, is deleted, so the clients start
    // after a deleted last code.
    QCOMPARE(saveRecord(t), QStringLiteral("SUP-00001"));
    QCOMPARE(saveRecord(t), QStringLiteral("SUP-00002"));
    MasterStore::remove(MasterTables::supplier(), QStringLiteral("SUP-00002"));

    QTemporaryDir dir;
    // Each client reads the same database settings from this file, found through RAVLO_CONFIG. The
    // password travels in the environment, not in the file.
    QFile ini(dir.filePath(QStringLiteral("ravlo.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(TestDb::configText());
    ini.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RAVLO_CONFIG"), ini.fileName());
    env.insert(QStringLiteral("RAVLO_DB_PASSWORD"), TestDb::settings().password);
    // Three clients each save eight suppliers at the same time, 24 saves in all.
    const int clients = 3, each = 8;
    QList<QProcess *> runs;
    for (int i = 0; i < clients; ++i) {
        auto *p = new QProcess(this);
        p->setProcessEnvironment(env);
        p->start(QStringLiteral(RAVLO_BINARY_DIR "/tests/masters/entry_client"), {QString::number(each)});
        runs << p;
    }
    QStringList saved;
    for (QProcess *p : runs) {
        // Waits up to two minutes per client. A non-zero exit fails the test with the client's
        // error output.
        QVERIFY(p->waitForFinished(120000));
        QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
        // Each non-empty output line is taken as one saved code.
        saved << QString::fromUtf8(p->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Every save went through, each under a code of its own, and none under the deleted one.
    saved.sort();
    QStringList expected;
    // Codes SUP-00003 to SUP-00026: SUP-00001 remains, SUP-00002 is skipped as deleted, and the 24
    // saves follow without gaps or repeats.
    for (int n = 3; n < 3 + clients * each; ++n)
        expected << QStringLiteral("SUP-%1").arg(n, 5, 10, QLatin1Char('0'));
    QCOMPARE(saved, expected);
    // 25 rows: the surviving SUP-00001 plus the 24 new ones.
    QCOMPARE(firstCell(QStringLiteral("SELECT COUNT(*) FROM tblsupplier")), QString::number(1 + clients * each));
    // Only the deleted supplier's two insert rows (code and Description) carry its code. No client
    // saved under it.
    QCOMPARE(firstCell(QStringLiteral("SELECT COUNT(*) FROM tblaudit WHERE record_key = 'SUP-00002' AND "
                                      "change_kind <> 'delete'")),
             QStringLiteral("2"));   // the deleted supplier's own insert rows
    // Proposals go on from the highest saved code, giving SUP-00027.
    QCOMPARE(MasterEntryStore::proposedCode(t), QStringLiteral("SUP-%1").arg(3 + clients * each, 5, 10, QLatin1Char('0')));
}

// Existing user names are "demo" and "bob". "Demo" and "demo" collide when creating a user, and
// renaming bob to "DEMO" collides too.
void MasterEntryTest::userNameTakenInAnotherCaseIsRefused_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("typed");
    QTest::newRow("new user") << 0 << "Demo";
    QTest::newRow("new user, same letters") << 0 << "demo";
    QTest::newRow("renamed user") << 1 << "DEMO";
}

void MasterEntryTest::userNameTakenInAnotherCaseIsRefused()
{
    QFETCH(int, state);
    QFETCH(QString, typed);
    // The designation the user rows and the dialog name, so that field is filled and the save
    // reaches the user-name check.
    Db::ExecuteCommand(QStringLiteral("INSERT INTO tbldesignation (DesignationCD, Description) VALUES ('UST-1', 'Clerk')"));
    for (const char *name : {"demo", "bob"})
        Db::ExecuteCommand(QStringLiteral("INSERT INTO tbluser (UserCD, Fullname, Username, Designation, Status, Remarks) "
                                          "VALUES (?, ?, ?, 'Clerk', 'ACTIVE', 'r')"),
                           {QStringLiteral("USR-%1").arg(QLatin1String(name)), QString::fromLatin1(name),
                            QString::fromLatin1(name)});
    // State 1 modifies bob, so the renamed row checks that a record's own old name does not count
    // and the other user's does.
    auto d = qobject_cast<frmBackOfficeUserAE *>(openEntry(QStringLiteral("User"), state, state ? QStringLiteral("USR-bob") : QString()).data());
    d->txtFullname->setText(QStringLiteral("Typed Name"));
    d->txtUsername->setText(typed);
    d->cboDesignation->setText(QStringLiteral("Clerk"));
    d->txtRemarks->setPlainText(QStringLiteral("typed"));
    d->cmdSave->click();

    QCOMPARE(prompter.messages.size(), 1);
    const auto &m = prompter.messages.first();
    QCOMPARE(m.icon, Icon::Exclamation);
    QVERIFY2(m.text.contains(QStringLiteral("The Username \"%1\" is already used by another record (letter case does "
                                            "not count). Change it and save again; nothing was saved.").arg(typed)),
             qPrintable(m.text));
    QVERIFY(d && d->isVisible());
    QCOMPARE(d->txtUsername->text(), typed);
    QCOMPARE(d->txtFullname->text(), QStringLiteral("Typed Name"));
    // The refused save changed nothing: still two users, bob's name as before, and no audit rows.
    QCOMPARE(firstCell(QStringLiteral("SELECT COUNT(*) FROM tbluser")), QStringLiteral("2"));
    QCOMPARE(firstCell(QStringLiteral("SELECT Fullname FROM tbluser WHERE UserCD = 'USR-bob'")), QStringLiteral("bob"));
    QCOMPARE(firstCell(QStringLiteral("SELECT COUNT(*) FROM tblaudit")), QStringLiteral("0"));

    // Another name saves.
    prompter.clear();
    d->txtUsername->setText(QStringLiteral("dana"));
    d->cmdSave->click();
    QCOMPARE(prompter.messages.size(), 1);
    QCOMPARE(prompter.messages.first().icon, Icon::Information);
    QCOMPARE(firstCell(QStringLiteral("SELECT COUNT(*) FROM tbluser WHERE Username = 'dana'")), QStringLiteral("1"));
}

// Save pressed again after an unclear failure (same operation id): the record
// the first attempt saved is found under its code; neither "already used" nor
// a second record.
void MasterEntryTest::sameSaveAgainIsFoundNotRefused()
{
    const EntryTable &t = MasterEntryStore::suppliers();
    const QString proposed = MasterEntryStore::proposedCode(t);
    const QVariantMap values{{QStringLiteral("SupplierCD"), proposed}, {QStringLiteral("Description"), QStringLiteral("Acme")}};
    const QString opId = Db::newOperationId();
    // The first attempt with this operation id inserts the record and writes its history.
    const QString first = MasterEntryStore::insert(t, values, proposed, opId);
    // The history length after the first attempt, which the repeat must not grow.
    const int historyRows = Audit::history(t.table, first).rowCount();
    // Repeating with the same id returns the first record's code instead of refusing it as taken.
    QCOMPARE(MasterEntryStore::insert(t, values, proposed, opId), first);
    QCOMPARE(firstCell(QStringLiteral("SELECT COUNT(*) FROM tblsupplier")), QStringLiteral("1"));
    QCOMPARE(Audit::history(t.table, first).rowCount(), historyRows);
}

// Builds main(): creates the application object the widgets need and runs every private slot in
// declaration order, with init() and cleanup() around each test.
QTEST_MAIN(MasterEntryTest)
#include "tst_masterentry_db.moc"
