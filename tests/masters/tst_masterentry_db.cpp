// The supplier, user-type, zip-code, category and user entry dialogs, the look-up box and
// the modification history, driven offscreen on a real database.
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
#include <QPushButton>
#include <QtTest>

using namespace ravlo;
using ravlo::test::ScriptedPrompter;
using ravlo::test::TestDb;
using ravlo::test::firstCell;

namespace {

// Opens entry dialogs as the application does and records which lists were refreshed.
class EntryNavigator : public ravlo::test::TestNavigator {
public:
    bool showMasterEntry(const QString &key, int state, const QString &pk) override
    {
        return openMasterEntry(key, state, pk, QApplication::activeModalWidget());
    }
    void refreshMasterList(const QString &key) override { refreshed << key; }
    QStringList refreshed;
};

MasterEntryDialog *makeEntry(const QString &key)
{
    if (key == QLatin1String("Supplier"))
        return new frmSupplierAE;
    if (key == QLatin1String("UserType"))
        return new frmUserTypeAE;
    if (key == QLatin1String("Zip Codes"))
        return new frmZipCodeAE;
    if (key == QLatin1String("Category"))
        return new frmCategoryAE;
    return new frmBackOfficeUserAE;
}

QPointer<MasterEntryDialog> openEntry(const QString &key, int state = 0, const QString &pk = {})
{
    MasterEntryDialog *d = makeEntry(key);
    d->State = state;
    d->PK = pk;
    d->load();
    d->show();
    return d;
}

QWidget *box(QWidget *dialog, const QString &name)
{
    auto *w = dialog->findChild<QWidget *>(name);
    if (!w)
        qFatal("no control %s", qPrintable(name));
    return w;
}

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

void click(QWidget *dialog, const char *button)
{
    qobject_cast<QPushButton *>(box(dialog, QString::fromLatin1(button)))->click();
}

const QStringList kSupplierBoxes{"txtSupplierCD",    "txtDescription", "txtSearchTerm", "txtAddress",
                                 "txtContactPerson", "txtProvince",    "txtMobileNo",   "txtZipcode",
                                 "txtTeleFaxNo",     "txtRemarks",     "txtBusinessNo", "txtEmailAddress"};

QStringList without(QStringList list, const QStringList &names)
{
    for (const QString &n : names)
        list.removeAll(n);
    return list;
}

void addZip(const QString &zip, const QString &city, const QString &province)
{
    Db::ExecuteCommand(QStringLiteral("INSERT INTO tblcitytown (ZipCode, CityTown, Province) VALUES (?, ?, ?)"),
                       {zip, city, province});
}

// The look-up box as the supplier entry configures it.
void configureCityTown(NSDataCombo *combo)
{
    combo->addColumn(2801, QStringLiteral("CityTown"));
    combo->addColumn(1800, QStringLiteral("Zipcode"));
    combo->setFields(QStringLiteral("CityTown,ZipCode,Province"));
    combo->setTable(QStringLiteral("tblcitytown"));
    combo->setOrder(QStringLiteral("ZipCode ASC"));
    combo->setBoundField(QStringLiteral("ZipCode"));
    combo->requery();
}

QStringList comboItems(const QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

} // namespace

class MasterEntryTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { RAVLO_REQUIRE_DB(); }
    void init()
    {
        TestDb::clearTables();
        SignedIn::gUsername = QStringLiteral("tester");
        prompter.clear();
        nav.refreshed.clear();
    }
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

private:
    ScriptedPrompter prompter;
    EntryNavigator nav;
};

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
    const QString codeColumn = codeBox.mid(3);
    if (highestId > 0)
        Db::ExecuteCommand(QStringLiteral("INSERT INTO %1 (id, %2) VALUES (?, ?)").arg(table, codeColumn),
                           {highestId, QStringLiteral("X-%1").arg(highestId)});

    auto d = openEntry(key);
    QCOMPARE(textOf(d, codeBox), proposed);
    QCOMPARE(d->windowTitle(), QStringLiteral("Create New Entry"));
    QVERIFY(!d->cmdHistory->isEnabled());
    QVERIFY(!qobject_cast<QLineEdit *>(box(d, codeBox))->isReadOnly());
    QVERIFY(prompter.messages.isEmpty());
}

void MasterEntryTest::requiredFieldsInControlOrder_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("filled");
    QTest::addColumn<QString>("blank");   // a box holding one blank
    QTest::addColumn<QString>("message");
    const QString tail = QStringLiteral(" could not be left blank. Please complete the field.");
    QTest::newRow("supplier without remarks") << "Supplier" << without(kSupplierBoxes, {"txtRemarks"}) << ""
                                              << "txtRemarks" + tail;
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
    for (const QString &name : filled)
        if (name != QLatin1String("txtSupplierCD"))   // keeps its proposed code
            type(d, name, QStringLiteral("x"));
    if (!blank.isEmpty())
        type(d, blank, QStringLiteral(" "));

    click(d, "cmdSave");
    QCOMPARE(prompter.texts(), QStringList{message});
    QCOMPARE(prompter.messages.first().title, QStringLiteral("Create New Entry"));
    if (message.endsWith(QLatin1String("field."))) {
        QCOMPARE(prompter.messages.first().icon, Icon::Exclamation);
        QCOMPARE(d->focusWidget(), box(d, message.section(QLatin1Char(' '), 0, 0)));
        QVERIFY(d->isVisible());
        QVERIFY(nav.refreshed.isEmpty());
    } else {
        QCOMPARE(prompter.messages.first().icon, Icon::Information);
        if (key == QLatin1String("Supplier"))
            QCOMPARE(firstCell(QStringLiteral("SELECT Remarks FROM tblsupplier")), QStringLiteral(" "));
        else
            QCOMPARE(firstCell(QStringLiteral("SELECT Description FROM tblpcategory WHERE CategoryCD = 'CAT-001'")),
                     QStringLiteral("x"));
        QCOMPARE(nav.refreshed, QStringList{key});
    }
}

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
    QApplication::setActiveWindow(d);
    QVERIFY(QTest::qWaitForWindowActive(d));
    QWidget *w = box(d, control);
    w->setFocus();
    QCOMPARE(QApplication::focusWidget(), w);
    QTest::keyClicks(w, typed);
    QTest::keyClick(w, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), box(d, next));
    QCOMPARE(textOf(d, control), textAfter);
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
    QVERIFY2(m.text.startsWith(QLatin1String("Error Number:")) && m.text.contains(code + " is already used"),
             qPrintable(m.text));
    // Open, with everything as typed; nothing written.
    QVERIFY(d && d->isVisible());
    QCOMPARE(textOf(d, codeBox), code);
    for (const QString &name : filled)
        QCOMPARE(textOf(d, name), QStringLiteral("typed"));
    QVERIFY(nav.refreshed.isEmpty());
    QCOMPARE(firstCell(QStringLiteral("SELECT COUNT(*) FROM tblaudit")), QStringLiteral("0"));
}

void MasterEntryTest::historyOfAnInsertAndAnUpdateNewestFirst()
{
    auto d = openEntry(QStringLiteral("UserType"));
    type(d, QStringLiteral("txtDescription"), QStringLiteral("Cashier"));
    type(d, QStringLiteral("txtRemarks"), QStringLiteral("front desk"));
    click(d, "cmdSave");
    QCOMPARE(prompter.texts(), QStringList{QStringLiteral("New user type has been successfully saved!")});
    QCOMPARE(firstCell(QStringLiteral("SELECT EncodedBy FROM tbldesignation WHERE DesignationCD = 'UST-00001'")),
             QStringLiteral("tester"));
    QCOMPARE(firstCell(QStringLiteral("SELECT DateEncoded FROM tbldesignation")), creationDate());

    // Modify: the code stays, only the changed field gets a history row.
    prompter.clear();
    d = openEntry(QStringLiteral("UserType"), 1, QStringLiteral("UST-00001"));
    QCOMPARE(d->windowTitle(), QStringLiteral("Modify Entry"));
    QVERIFY(d->cmdHistory->isEnabled());
    QVERIFY(qobject_cast<QLineEdit *>(box(d, QStringLiteral("txtDesignationCD")))->isReadOnly());
    QCOMPARE(textOf(d, QStringLiteral("txtDescription")), QStringLiteral("Cashier"));
    type(d, QStringLiteral("txtRemarks"), QStringLiteral("counter"));
    click(d, "cmdSave");
    QCOMPARE(prompter.texts(), QStringList{QStringLiteral("Information saved successfully!")});
    QCOMPARE(firstCell(QStringLiteral("SELECT ModifiedBy FROM tbldesignation")), QStringLiteral("tester"));

    const ResultSet audit = Db::query(QStringLiteral("SELECT field, old_value, new_value, changed_by FROM tblaudit "
                                                     "WHERE table_name = 'tbldesignation' AND record_key = 'UST-00001' "
                                                     "ORDER BY id"));
    QCOMPARE(audit.rowCount(), 4);
    QStringList inserted;
    for (int r = 0; r < 3; ++r) {
        inserted << audit.text(r, 0) + "=" + audit.text(r, 2);
        QVERIFY(audit.value(r, 1).isNull());
        QCOMPARE(audit.text(r, 3), QStringLiteral("tester"));
    }
    inserted.sort();
    QCOMPARE(inserted, (QStringList{"Description=Cashier", "DesignationCD=UST-00001", "Remarks=front desk"}));
    QCOMPARE((QStringList{audit.text(3, 0), audit.text(3, 1), audit.text(3, 2)}),
             (QStringList{"Remarks", "front desk", "counter"}));

    // The history button lists them, newest first.
    d = openEntry(QStringLiteral("UserType"), 1, QStringLiteral("UST-00001"));
    QVector<QStringList> shown;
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
    QCOMPARE(shown.first(), (QStringList{"Remarks", "front desk", "counter", "tester"}));
    QVERIFY(d->isVisible());
}

void MasterEntryTest::supplierUpdateNamesItsRecordAndStoresRemarksAndStartDate()
{
    const QString insert = QStringLiteral(
        "INSERT INTO tblsupplier (SupplierCD, Description, ContactPerson, BusinessNo, TelefaxNo, MobileNo, Email, "
        "Address, CityTown, Province, ZipCode, DateEncoded, Status, SearchTerm, Remarks) "
        "VALUES (?, ?, 'Ann', '1', '2', '3', 'a@b.c', 'Main St', 'Alpha', 'P1', '1000', '1/2/2020', 'ACTIVE', 'acme', 'old')");
    Db::ExecuteCommand(insert, {QStringLiteral("SUP-00001"), QStringLiteral("First")});
    Db::ExecuteCommand(insert, {QStringLiteral("SUP-00002"), QStringLiteral("Second")});

    auto d = qobject_cast<frmSupplierAE *>(openEntry(QStringLiteral("Supplier"), 1, QStringLiteral("SUP-00001")).data());
    QVERIFY(prompter.messages.isEmpty());
    QVERIFY(d->txtSupplierCD->isReadOnly());
    QCOMPARE(d->DTStartOn->date(), QDate(2020, 1, 2));
    QCOMPARE(d->txtCityTown->text(), QStringLiteral("Alpha"));
    d->txtRemarks->setPlainText(QStringLiteral("new remarks"));
    d->DTStartOn->setDate(QDate(2024, 3, 7));
    // Even a code put into the box cannot move the update to another record.
    d->txtSupplierCD->setText(QStringLiteral("SUP-00002"));
    d->cmdSave->click();
    QCOMPARE(prompter.texts(), QStringList{QStringLiteral("Information saved successfully!")});

    const ResultSet first = Db::query(QStringLiteral("SELECT Remarks, DateEncoded, ModifiedBy, LastDateModified "
                                                     "FROM tblsupplier WHERE SupplierCD = 'SUP-00001'"));
    QCOMPARE(first.rowCount(), 1);
    QCOMPARE(first.text(0, 0), QStringLiteral("new remarks"));
    QCOMPARE(first.text(0, 1), QStringLiteral("3/7/2024"));
    QCOMPARE(first.text(0, 2), QStringLiteral("tester"));
    QVERIFY(parseStoredDate(first.text(0, 3)).isValid());
    QCOMPARE(firstCell(QStringLiteral("SELECT Remarks FROM tblsupplier WHERE SupplierCD = 'SUP-00002'")), QStringLiteral("old"));
    QCOMPARE(firstCell(QStringLiteral("SELECT COUNT(*) FROM tblaudit WHERE record_key = 'SUP-00001'")), QStringLiteral("2"));
    QCOMPARE(nav.refreshed, QStringList{QStringLiteral("Supplier")});
}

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
    NSDataCombo combo;
    configureCityTown(&combo);
    QCOMPARE(comboItems(&combo), (QStringList{"Alpha City", "Beta Town", "Alphaville"}));   // by zip code
    combo.show();
    QApplication::setActiveWindow(&combo);
    QVERIFY(QTest::qWaitForWindowActive(&combo));
    combo.setFocus();
    QTest::keyClicks(&combo, typed);

    QStringList shown;
    QAbstractItemModel *m = combo.completer()->completionModel();
    for (int r = 0; r < m->rowCount(); ++r)
        shown << m->index(r, 0).data().toString();
    QCOMPARE(shown, offered);
    QVERIFY(combo.value().isEmpty());   // typing alone chooses nothing
}

void MasterEntryTest::zipCodeAddedFromTheSupplierShowsAtOnce()
{
    addZip(QStringLiteral("1000"), QStringLiteral("Alpha City"), QStringLiteral("P1"));
    auto d = qobject_cast<frmSupplierAE *>(openEntry(QStringLiteral("Supplier")).data());
    QCOMPARE(d->txtCityTown->count(), 1);

    // The add button opens the zip-code entry over the supplier entry.
    bool zipEntryShown = false;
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
    QCOMPARE(nav.refreshed, QStringList{QStringLiteral("Zip Codes")});
    QCOMPARE(firstCell(QStringLiteral("SELECT CreatedBy FROM tblcitytown WHERE ZipCode = '2000'")), QStringLiteral("tester"));

    d->txtCityTown->showPopup();
    QCOMPARE(comboItems(d->txtCityTown), (QStringList{"Alpha City", "Beta Town"}));
    d->txtCityTown->hidePopup();

    // Choosing it by typing fills province and zip code.
    QApplication::setActiveWindow(d);
    QVERIFY(QTest::qWaitForWindowActive(d));
    d->txtCityTown->setFocus();
    QTest::keyClicks(d->txtCityTown, QStringLiteral("Beta"));
    QAbstractItemView *popup = d->txtCityTown->completer()->popup();
    QTRY_VERIFY(popup->isVisible());
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Return);
    QCOMPARE(d->txtCityTown->text(), QStringLiteral("Beta Town"));
    QCOMPARE(d->txtCityTown->value(), QStringLiteral("2000"));
    QCOMPARE(d->txtProvince->text(), QStringLiteral("P2"));
    QCOMPARE(d->txtZipcode->text(), QStringLiteral("2000"));
}

void MasterEntryTest::step3UpgradesAVersion2DatabaseKeepingRows()
{
    // A version-2 database with a supplier in it.
    Db::ExecuteCommand(QStringLiteral("DROP TABLE tblaudit"));
    Db::ExecuteCommand(QStringLiteral("DELETE FROM schema_version WHERE version = 3"));
    QCOMPARE(Db::schemaVersion(), 2);
    Db::ExecuteCommand(QStringLiteral("INSERT INTO tblsupplier (SupplierCD, Description) VALUES ('SUP-00001', 'Kept')"));

    Db::migrate();
    QCOMPARE(Db::schemaVersion(), 3);
    QCOMPARE(firstCell(QStringLiteral("SELECT Description FROM tblsupplier WHERE SupplierCD = 'SUP-00001'")),
             QStringLiteral("Kept"));
    Db::transaction([] {
        Audit::recordChange(QStringLiteral("tblsupplier"), QStringLiteral("SUP-00001"),
                            {{QStringLiteral("Description"), QStringLiteral("Kept")}},
                            {{QStringLiteral("Description"), QStringLiteral("Renamed")}});
    });
    QCOMPARE(Audit::history(QStringLiteral("tblsupplier"), QStringLiteral("SUP-00001")).text(0, 2),
             QStringLiteral("Renamed"));
}

QTEST_MAIN(MasterEntryTest)
#include "tst_masterentry_db.moc"
