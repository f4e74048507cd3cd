// The master list screens, driven offscreen inside the real main window and
// opened through the application's navigator.
#include "app/appnavigator.h"
#include "foundation/dates.h"
#include "foundation/db.h"
#include "foundation/forms.h"
#include "foundation/reportview.h"
#include "foundation/signedin.h"
#include "foundation/twips.h"
#include "mainwindow/mdimain.h"
#include "masters/frmcategoryae.h"
#include "masters/masterlist.h"
#include "support/screens.h"
#include "support/scriptedprompter.h"
#include "support/testdb.h"
#include "wallet/frmpcategoryae.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

using namespace ravlo;
using namespace ravlo::test;

namespace {
const QString kConfirmDelete = QStringLiteral("Are you sure you want to delete %1?");
const QString kDeleted = QStringLiteral("Selected record successfully deleted!");

// The real navigator, except that entry dialogs are only recorded.
class RecordingNavigator : public AppNavigator {
public:
    // Installing itself on construction and clearing the slot on destruction ties the navigator's
    // life to the test. init creates a fresh one and cleanup deletes it, so recorded entries never
    // carry over between test functions or data rows.
    RecordingNavigator() { Navigator::install(this); }
    ~RecordingNavigator() override { Navigator::install(nullptr); }
    // Records one "key state pk" string per request, trimmed so a New with an empty key reads
    // "Supplier 0" while an update reads "Supplier 1 A-001". Unless realEntries is set it reports
    // success without opening any dialog, so the list under test carries on as if the entry had
    // closed.
    bool showMasterEntry(const QString &key, int state, const QString &pk) override
    {
        entries << QStringLiteral("%1 %2 %3").arg(key).arg(state).arg(pk).trimmed();
        return realEntries ? AppNavigator::showMasterEntry(key, state, pk) : true;
    }
    // Overridden with an empty body, so a dashboard request during a test opens nothing.
    void showDashboard() override {}
    // Requests in call order; tests compare it with an empty list to prove that no entry was asked
    // for.
    QStringList entries;
    bool realEntries = false;   // also open the program's entry dialog
};

// Runs `step` on the category entry once its modal loop runs; an entry still
// open afterwards is cancelled, so a fault cannot hang the test.
void onCategoryEntry(std::function<void(frmCategoryAE *)> step)
{
    // A zero-delay timer fires only once events are processed again, which is after the caller has
    // entered the dialog's modal loop, so this must be scheduled before the click that opens the
    // entry. The second activeModalWidget lookup catches a dialog that step left open, and any
    // other modal widget shown instead.
    QTimer::singleShot(0, [step = std::move(step)] {
        QPointer<frmCategoryAE> d = qobject_cast<frmCategoryAE *>(QApplication::activeModalWidget());
        if (d)
            step(d);
        if (QWidget *still = QApplication::activeModalWidget())
            still->close();
    });
}

// Looks the key up among the five master tables. An unknown key ends the whole run through qFatal,
// which does not return, so no return statement follows the loop.
const MasterTable &member(const QString &key)
{
    for (const MasterTable *t : {&MasterTables::supplier(), &MasterTables::category(), &MasterTables::userType(),
                                 &MasterTables::zipCode(), &MasterTables::user()})
        if (t->key == key)
            return *t;
    qFatal("no member %s", qPrintable(key));
}

// Builds a parameterised INSERT in which only the values are bound; table and column names are
// pasted in. QVariantMap keys() and values() both come in ascending key order, so columns and
// bound values line up. For example {Status, Description} gives "INSERT INTO t
// (Description,Status) VALUES (?,?)".
void insertRow(const QString &table, const QVariantMap &values)
{
    QStringList marks(values.size(), QStringLiteral("?"));
    Db::ExecuteCommand(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                           .arg(table, values.keys().join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                       values.values());
}

// Status defaults to ACTIVE; the search, sort and windows tests depend on it as the last column.
void insertSupplier(const QString &code, const QString &description, const QString &status = QStringLiteral("ACTIVE"))
{
    insertRow(QStringLiteral("tblsupplier"), {{QStringLiteral("SupplierCD"), code},
                                              {QStringLiteral("Description"), description},
                                              {QStringLiteral("Status"), status}});
}

// Three rows of a member's table: "Alpha", "Beta" and one without a name.
void seedMember(const MasterTable &t)
{
    // The second column of the member's definition is taken as its name column. The third row
    // leaves it unset, so every member has one row without a name.
    const QString name = t.columns.at(1).field;
    insertRow(t.table, {{t.keyColumn, QStringLiteral("A-001")}, {name, QStringLiteral("Alpha")}});
    insertRow(t.table, {{t.keyColumn, QStringLiteral("A-002")}, {name, QStringLiteral("Beta")}});
    insertRow(t.table, {{t.keyColumn, QStringLiteral("A-003")}});
}

void clickRow(ReportView *lv, int row)
{
    // Clicks the centre of the row's first cell, selecting it the way a user would. The row must
    // exist, or the rectangle is empty.
    const QRect rect = lv->visualRect(lv->model()->index(row, 0));
    QTest::mouseClick(lv->viewport(), Qt::LeftButton, {}, rect.center());
}

void clickHeader(ReportView *lv, int c)
{
    // Clicks 5 pixels into section c from its left edge, at half the header's height.
    // sectionViewportPosition allows for horizontal scrolling.
    QTest::mouseClick(lv->header()->viewport(), Qt::LeftButton, {},
                      QPoint(lv->header()->sectionViewportPosition(c) + 5, lv->header()->height() / 2));
}

// Text with '*' standing for any run of characters (error numbers, descriptions).
bool matches(const QString &text, const QString &pattern)
{
    // Escapes the pattern, then turns each escaped "\*" back into ".*". The anchored pattern must
    // cover the whole text, and DotMatchesEverythingOption lets a '*' span the line break. So
    // "Error:*\nDescription:*still referenced*" matches a two-line error whose second line
    // contains the trigger's message.
    QString re = QRegularExpression::escape(pattern);
    re.replace(QStringLiteral("\\*"), QStringLiteral(".*"));
    return QRegularExpression(QRegularExpression::anchoredPattern(re),
                              QRegularExpression::DotMatchesEverythingOption)
        .match(text)
        .hasMatch();
}

// A delete the database refuses, as a row still referenced would be.
void refuseDeletes(const QString &table, bool on)
{
    // One trigger name per table, so switching off drops only that table's trigger. DROP TRIGGER
    // IF EXISTS lets cleanup switch off every table whether or not a test switched it on.
    const QString name = QStringLiteral("refuse_delete_") + table;
    if (!on) {
        Db::ExecuteCommand(QStringLiteral("DROP TRIGGER IF EXISTS ") + name);
        return;
    }
    // MySQL aborts the delete with SIGNAL; the other branch uses SQLite's RAISE(ABORT) form. Both
    // carry the text "still referenced" that the commandError patterns look for.
    if (TestDb::isMysql())
        Db::ExecuteCommand(QStringLiteral("CREATE TRIGGER %1 BEFORE DELETE ON %2 FOR EACH ROW "
                                          "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'still referenced'")
                               .arg(name, table));
    else
        Db::ExecuteCommand(QStringLiteral("CREATE TRIGGER %1 BEFORE DELETE ON %2 "
                                          "BEGIN SELECT RAISE(ABORT, 'still referenced'); END")
                               .arg(name, table));
}
} // namespace

class MasterListTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { RAVLO_REQUIRE_DB(); }
    void init();
    void cleanup();

    void emptyTableThenFirstRecord();
    void quickSearch_data();
    void quickSearch();
    void sortToggle();
    void noSelection_data();
    void noSelection();
    void deleteRow_data();
    void deleteRow();
    void exportAfterSearch();
    void unknownWordDoesNothing();
    void activationKeepsOneFieldPerColumn();
    void resizeSnapsBack();
    void members_data();
    void members();
    void categoryGuard_data();
    void categoryGuard();
    void categoryThroughItsEntryDialog();
    void windows_data();
    void windows();
    void refreshOpensClosedList();

private:
    MasterList *open(const QString &key);
    // Null when the list is not hosted in an MDI sub-window.
    QMdiSubWindow *frame(MasterList *list) { return qobject_cast<QMdiSubWindow *>(list->parentWidget()); }
    // Twips are converted against the main window, matching the sizes the list is expected to
    // take.
    int px(int twips) const { return twipsToPixels(twips, m_main); }

    MDIMain *m_main = nullptr;
    ScriptedPrompter *m_prompter = nullptr;
    RecordingNavigator *m_nav = nullptr;
    // Holds the table's original name; cleanup renames "<name>_away" back so later tests find it.
    QString m_renamed;   // a table moved away by a test
};

// Each test starts from a reset database with "dana" signed in; the category entry test later
// expects that name in ModifiedBy. The main window is loaded, given a fixed size, shown and
// activated, and pending events are processed so that MDI activation and focus behave as on
// screen.
void MasterListTest::init()
{
    TestDb::reset();
    SignedIn::clearForTests();
    SignedIn::gUsername = QStringLiteral("dana");
    m_prompter = new ScriptedPrompter;
    m_nav = new RecordingNavigator;
    m_main = Forms::get<MDIMain>();
    QVERIFY(m_main->load());
    m_main->resize(1280, 800);
    m_main->show();
    m_main->activateWindow();
    QCoreApplication::processEvents();
}

// All forms are unloaded and deferred deletes flushed before the navigator and prompter go, so no
// window outlives the objects it calls into. The renamed table and all five delete triggers are
// restored here, so a failed test cannot leave them behind.
void MasterListTest::cleanup()
{
    Forms::unloadAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_main = nullptr;
    delete m_nav;
    delete m_prompter;
    if (!m_renamed.isEmpty())
        Db::ExecuteCommand(QStringLiteral("ALTER TABLE %1_away RENAME TO %1").arg(m_renamed));
    m_renamed.clear();
    for (const char *t : {"tblsupplier", "tblpcategory", "tbldesignation", "tblcitytown", "tbluser"})
        refuseDeletes(QString::fromLatin1(t), false);
}

// Returns null when the navigator refuses the key. Otherwise events are processed so the window
// exists before it is looked up among the main window's children by the member's form name.
MasterList *MasterListTest::open(const QString &key)
{
    if (!m_nav->showBackOfficeWindow(key))
        return nullptr;
    QCoreApplication::processEvents();
    return m_main->findChild<MasterList *>(member(key).formName);
}

// An empty table shows one exclamation message titled with the caption and leaves the list with no
// columns and no search fields.
void MasterListTest::emptyTableThenFirstRecord()
{
    MasterList *list = open(QStringLiteral("Supplier"));
    QVERIFY(list);
    QCOMPARE(m_prompter->texts(), QStringList{"There's no record(s) yet in the database!"});
    QCOMPARE(m_prompter->messages.constFirst().title, QStringLiteral("Supplier"));
    QCOMPARE(m_prompter->messages.constFirst().icon, Icon::Exclamation);
    QCOMPARE(list->lvList->columnCount(), 0);
    QCOMPARE(list->cboFields->count(), 0);

    // The entry dialog saved the first supplier and refreshes its list.
    insertSupplier(QStringLiteral("SUP-00001"), QStringLiteral("Blue Hill Traders"));
    // Refreshing after the first insert fills all 8 columns and shows no second message; the count
    // stays at 1.
    m_nav->refreshMasterList(QStringLiteral("Supplier"));
    QCOMPARE(list->lvList->columnCount(), 8);
    QCOMPARE(columnTexts(*list->lvList, 1), QStringList{"Blue Hill Traders"});
    QCOMPARE(m_prompter->messages.size(), 1);
}

void MasterListTest::quickSearch_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("enter");
    QTest::addColumn<QStringList>("shown");   // Description column after the search
    QTest::addColumn<QString>("message");

    // Before each search the list is narrowed to the rows beginning with "AC".
    const QStringList ac{"ACME Tools", "ACE Hardware"};   // in code order
    // "AC" matches ACME and ACE but not PACE, since the search matches the start of the value.
    QTest::newRow("begins with, not contains") << "Description" << "AC" << false << ac << "";
    QTest::newRow("Enter searches too") << "Description" << "PACE" << true << QStringList{"PACE Supply"} << "";
    // "500 Club" and "AXB Corp" are the decoys: a '%' or '_' treated as an SQL wildcard would also
    // match them.
    QTest::newRow("percent taken literally") << "Description" << "50%" << false << QStringList{"50% Off"} << "";
    QTest::newRow("underscore taken literally") << "Description" << "A_B" << false << QStringList{"A_B Trading"} << "";
    QTest::newRow("quote") << "Description" << "O'B" << false << QStringList{"O'Brien & Sons"} << "";
    // "INACT" matches only INACTIVE. ACTIVE does not begin with it, so PACE Supply is the only row
    // shown.
    QTest::newRow("another field") << "Status" << "INACT" << false << QStringList{"PACE Supply"} << "";
    // A blank or unmatched search leaves the narrowed AC list as it was, and only the unmatched
    // one speaks.
    QTest::newRow("blank changes nothing") << "Description" << "   " << false << ac << "";
    QTest::newRow("nothing found") << "Description" << "ZZZ" << false << ac << "No record(s) found in the list.";
}

void MasterListTest::quickSearch()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(bool, enter);
    QFETCH(QStringList, shown);
    QFETCH(QString, message);

    insertSupplier(QStringLiteral("SUP-00001"), QStringLiteral("ACME Tools"));
    insertSupplier(QStringLiteral("SUP-00002"), QStringLiteral("PACE Supply"), QStringLiteral("INACTIVE"));
    insertSupplier(QStringLiteral("SUP-00003"), QStringLiteral("ACE Hardware"));
    insertSupplier(QStringLiteral("SUP-00004"), QStringLiteral("50% Off"));
    insertSupplier(QStringLiteral("SUP-00005"), QStringLiteral("500 Club"));
    insertSupplier(QStringLiteral("SUP-00006"), QStringLiteral("A_B Trading"));
    insertSupplier(QStringLiteral("SUP-00007"), QStringLiteral("AXB Corp"));
    insertSupplier(QStringLiteral("SUP-00008"), QStringLiteral("O'Brien & Sons"));
    MasterList *list = open(QStringLiteral("Supplier"));
    QVERIFY(list);
    QCOMPARE(list->cboFields->currentText(), QStringLiteral("Description"));
    // Narrowing and selecting first lets the test see whether the search under test clears the
    // selection.
    list->txtSearch->setText(QStringLiteral("AC"));
    list->cmdSearch->click();
    clickRow(list->lvList, 0);
    QVERIFY(!list->selectedKey().isEmpty());

    list->cboFields->setCurrentText(field);
    list->txtSearch->setText(typed);
    if (enter)
        QTest::keyClick(list->txtSearch, Qt::Key_Return);
    else
        list->cmdSearch->click();

    QCOMPARE(columnTexts(*list->lvList, 1), shown);
    QCOMPARE(m_prompter->texts(), message.isEmpty() ? QStringList() : QStringList{message});
    // A list filled by the search has no selection yet.
    const bool refilled = message.isEmpty() && !typed.trimmed().isEmpty();
    QCOMPARE(list->selectedKey().isEmpty(), refilled);
}

// Descriptions and statuses are seeded in different orders, so each column's sort is visible. A
// first click sorts ascending, a second click on the same header descending, and a click on
// another column ascending again.
void MasterListTest::sortToggle()
{
    insertSupplier(QStringLiteral("SUP-00001"), QStringLiteral("Beta"), QStringLiteral("INACTIVE"));
    insertSupplier(QStringLiteral("SUP-00002"), QStringLiteral("Alpha"), QStringLiteral("PENDING"));
    insertSupplier(QStringLiteral("SUP-00003"), QStringLiteral("Gamma"), QStringLiteral("ACTIVE"));
    MasterList *list = open(QStringLiteral("Supplier"));
    QVERIFY(list);
    clickHeader(list->lvList, 1);
    QCOMPARE(columnTexts(*list->lvList, 1), (QStringList{"Alpha", "Beta", "Gamma"}));
    clickHeader(list->lvList, 1);
    QCOMPARE(columnTexts(*list->lvList, 1), (QStringList{"Gamma", "Beta", "Alpha"}));
    clickHeader(list->lvList, 7);
    QCOMPARE(columnTexts(*list->lvList, 7), (QStringList{"ACTIVE", "INACTIVE", "PENDING"}));
}

void MasterListTest::noSelection_data()
{
    QTest::addColumn<QString>("before");   // what refilled the list last
    QTest::addColumn<QString>("word");
    // Six rows, such as "Delete after search": each command word after each way of filling the
    // list.
    for (const char *before : {"opening", "refresh", "search"})
        for (const char *word : {"Update", "Delete"})
            QTest::newRow(qPrintable(QStringLiteral("%1 after %2").arg(QLatin1String(word), QLatin1String(before))))
                << before << word;
}

void MasterListTest::noSelection()
{
    QFETCH(QString, before);
    QFETCH(QString, word);
    insertSupplier(QStringLiteral("SUP-00001"), QStringLiteral("ACME Tools"));
    insertSupplier(QStringLiteral("SUP-00002"), QStringLiteral("ACE Hardware"));
    MasterList *list = open(QStringLiteral("Supplier"));
    QVERIFY(list);
    // For refresh and search a row is selected first, so the check proves the refill discarded it.
    // After opening, nothing was ever selected.
    if (before != QLatin1String("opening")) {
        clickRow(list->lvList, 1);
        QCOMPARE(list->selectedKey(), QStringLiteral("SUP-00002"));
    }
    if (before == QLatin1String("refresh")) {
        list->findChild<QPushButton *>(QStringLiteral("cmdRefresh"))->click();
    } else if (before == QLatin1String("search")) {
        list->txtSearch->setText(QStringLiteral("AC"));
        list->cmdSearch->click();
    }
    // Each case expects the same single message and no entry request, and both rows still exist in
    // the table.
    list->CommandPass(word);
    QCOMPARE(m_prompter->texts(), QStringList{"Invalid selection.Can't proceed to this operation!"});
    QCOMPARE(m_prompter->messages.constFirst().title, QStringLiteral("Supplier"));
    QVERIFY(m_nav->entries.isEmpty());
    QCOMPARE(firstCell(QStringLiteral("SELECT COUNT(*) FROM tblsupplier")).toLongLong(), 2);
}

void MasterListTest::deleteRow_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("declined") << false;
    QTest::newRow("accepted") << true;
}

void MasterListTest::deleteRow()
{
    QFETCH(bool, yes);
    insertSupplier(QStringLiteral("SUP-00001"), QStringLiteral("ACME Tools"));
    insertSupplier(QStringLiteral("SUP-00002"), QStringLiteral("Blue Hill Traders"));
    insertSupplier(QStringLiteral("SUP-00003"), QStringLiteral("Cedar Supply"));
    MasterList *list = open(QStringLiteral("Supplier"));
    QVERIFY(list);
    clickRow(list->lvList, 1);
    // The queued answer is consumed by the confirmation prompt. Row 1 is SUP-00002, "Blue Hill
    // Traders", in code order.
    m_prompter->answers << (yes ? Answer::Yes : Answer::No);
    list->findChild<QPushButton *>(QStringLiteral("cmdDelete"))->click();

    QStringList expected{kConfirmDelete.arg(QLatin1String("Blue Hill Traders"))};
    if (yes)
        expected << kDeleted;
    QCOMPARE(m_prompter->texts(), expected);
    const RecordedMessage &ask = m_prompter->messages.constFirst();
    QCOMPARE(ask.icon, Icon::Critical);
    QCOMPARE(ask.buttons, Buttons::YesNo);
    QCOMPARE(ask.title, QStringLiteral("Supplier"));
    const QStringList all{"ACME Tools", "Blue Hill Traders", "Cedar Supply"};
    const QStringList left{"ACME Tools", "Cedar Supply"};
    // A declined delete keeps both the row and the selection; an accepted one removes the row,
    // re-reads the list and clears the selection.
    QCOMPARE(columnTexts(*list->lvList, 1), yes ? left : all);
    QCOMPARE(firstCell(QStringLiteral("SELECT COUNT(*) FROM tblsupplier")).toLongLong(), yes ? 2 : 3);
    QCOMPARE(list->selectedKey(), yes ? QString() : QStringLiteral("SUP-00002"));
    // The deleted row's values stay in its history.
    QCOMPARE(firstCell(QStringLiteral("SELECT COUNT(*) FROM tblaudit WHERE table_name = 'tblsupplier' "
                                      "AND record_key = 'SUP-00002' AND field = 'Description' "
                                      "AND old_value = 'Blue Hill Traders' AND new_value IS NULL")).toLongLong(),
             yes ? 1 : 0);
    // No audit row exists for any other key, in either case, so the seeding inserts and the
    // untouched rows leave no history.
    QCOMPARE(firstCell(QStringLiteral("SELECT COUNT(*) FROM tblaudit WHERE record_key <> 'SUP-00002'")).toLongLong(), 0);
}

void MasterListTest::exportAfterSearch()
{
    insertSupplier(QStringLiteral("SUP-00001"), QStringLiteral("ACME Tools"));
    insertSupplier(QStringLiteral("SUP-00002"), QStringLiteral("PACE Supply"));
    insertSupplier(QStringLiteral("SUP-00003"), QStringLiteral("ACE Hardware"));
    MasterList *list = open(QStringLiteral("Supplier"));
    QVERIFY(list);
    list->txtSearch->setText(QStringLiteral("AC"));
    list->cmdSearch->click();
    QCOMPARE(list->lvList->rowCount(), 2);

    // A cancelled save dialog ends the command without a word.
    list->CommandPass(QStringLiteral("Export"));
    QCOMPARE(m_prompter->saveRequests.size(), 1);
    QVERIFY(m_prompter->messages.isEmpty());
    QCOMPARE(list->lvList->rowCount(), 2);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("suppliers.csv"));
    m_prompter->files << file;
    list->findChild<QPushButton *>(QStringLiteral("cmdExport"))->click();
    QCOMPARE(m_prompter->texts(), QStringList{"Records successfully exported!"});
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Splitting on "\r?\n" accepts either line ending, and SkipEmptyParts drops the empty piece
    // after the final newline. The header and the two searched rows make 3 lines, so the export
    // writes what the list shows, not the whole table.
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QRegularExpression(QStringLiteral("\r?\n")),
                                                                   Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines.at(0).startsWith(QLatin1String("SupplierCD,Description,")));
    QVERIFY(lines.at(1).startsWith(QLatin1String("SUP-00001,ACME Tools,")));
    QVERIFY(lines.at(2).startsWith(QLatin1String("SUP-00003,ACE Hardware,")));
    // Then the whole table shows again.
    QCOMPARE(list->lvList->rowCount(), 3);
}

void MasterListTest::unknownWordDoesNothing()
{
    insertSupplier(QStringLiteral("SUP-00001"), QStringLiteral("ACME Tools"));
    MasterList *list = open(QStringLiteral("Supplier"));
    QVERIFY(list);
    clickRow(list->lvList, 0);
    // A capitalised, case-changed, space-padded and empty word all match no command, so commands
    // are matched exactly. The deferred deletes are flushed so that a Close, had one matched,
    // would already have removed the window before the check.
    for (const char *word : {"Print", "new", "Close ", ""})
        list->CommandPass(QString::fromLatin1(word));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(m_prompter->messages.isEmpty());
    QVERIFY(m_nav->entries.isEmpty());
    QCOMPARE(m_main->findChild<MasterList *>(QStringLiteral("frmSupplier")), list);
    QCOMPARE(list->selectedKey(), QStringLiteral("SUP-00001"));
}

void MasterListTest::activationKeepsOneFieldPerColumn()
{
    insertSupplier(QStringLiteral("SUP-00001"), QStringLiteral("ACME Tools"));
    MasterList *suppliers = open(QStringLiteral("Supplier"));
    MasterList *zips = open(QStringLiteral("Zip Codes"));
    QVERIFY(suppliers && zips);
    // Opened over a maximised child, a fixed one keeps its size in the corner.
    QVERIFY(!frame(zips)->isMaximized());
    QCOMPARE(frame(zips)->pos(), QPoint(0, 0));
    QCOMPARE(zips->size(), QSize(px(MasterTables::zipCode().widthTwips), px(MasterTables::zipCode().heightTwips)));
    // Six alternating activations end on i = 5, an odd value, which selects the suppliers. The
    // field list must still hold each header once, so repeated activation does not append fields
    // again; Description stays current and focus returns to the search box.
    for (int i = 0; i < 6; ++i) {
        m_main->mdiArea()->setActiveSubWindow(frame(i % 2 ? suppliers : zips));
        QCoreApplication::processEvents();
    }
    QCOMPARE(m_main->mdiArea()->activeSubWindow(), frame(suppliers));
    const QStringList headers = MasterTables::supplier().headers();
    QStringList fields;
    for (int i = 0; i < suppliers->cboFields->count(); ++i)
        fields << suppliers->cboFields->itemText(i);
    QCOMPARE(fields, headers);
    QCOMPARE(suppliers->cboFields->currentText(), QStringLiteral("Description"));
    QCOMPARE(QApplication::focusWidget(), suppliers->txtSearch);
}

void MasterListTest::resizeSnapsBack()
{
    insertSupplier(QStringLiteral("SUP-00001"), QStringLiteral("ACME Tools"));
    MasterList *list = open(QStringLiteral("Supplier"));
    QVERIFY(list);
    QMdiSubWindow *sub = frame(list);
    // The supplier list opens maximised. Restored and resized below 9195 x 4500 twips, it snaps
    // back to that minimum, while a larger size is kept.
    QVERIFY(sub->isMaximized());
    sub->showNormal();
    sub->resize(200, 120);
    QCoreApplication::processEvents();
    QCOMPARE(sub->size(), QSize(px(9195), px(4500)));
    sub->resize(px(9195) + 200, px(4500) + 100);
    QCoreApplication::processEvents();
    QCOMPARE(sub->size(), QSize(px(9195) + 200, px(4500) + 100));
    // The controls follow the client area.
    const int inner = pixelsToTwips(list->width(), list);
    const int innerHeight = pixelsToTwips(list->height(), list);
    QCOMPARE(list->lvList->geometry(), QRect(px(1440), px(900), px(inner - 1450), px(innerHeight - 950)));
    QCOMPARE(list->fraLeft->height(), list->lvList->height());
    QCOMPARE(list->shpBar->width(), px(inner - 80));

    // Minimising shrinks the frame below the minimum height, yet the list keeps its geometry, so
    // the snap-back and relayout are not applied to a minimised window.
    const QRect before = list->lvList->geometry();
    sub->showMinimized();
    QCoreApplication::processEvents();
    QVERIFY(sub->isMinimized());
    QVERIFY(sub->height() < px(4500));
    QCOMPARE(list->lvList->geometry(), before);
}

void MasterListTest::members_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QStringList>("messages");   // '*' stands for any text
    QTest::addColumn<QString>("title");          // of the last message
    QTest::addColumn<int>("rows");               // on show afterwards; -1: not looked at
    QTest::addColumn<QString>("entry");          // entry dialog asked for

    // Per-member texts that differ between the member screens. A '*' in openError and commandError
    // absorbs the database's error number and wording.
    struct Member {
        const char *key;
        const char *emptyOnOpen;
        const char *openError;   // the message when the table cannot be read, and its title
        const char *openTitle;
        const char *notFound;    // empty: no quick search
        // After "Al" narrows the list to Alpha, a blank search leaves Supplier and User at that
        // one row, while Category and UserType show two rows.
        int blankRows;           // after a blank search on the list narrowed to one row
        const char *updateNone;
        const char *deleteNone;
        const char *commandError;
    };
    const Member members[] = {
        {"Supplier", "There's no record(s) yet in the database!", "Error Number:*\nDescription:*", "Error Loading",
         "No record(s) found in the list.", 1, "Invalid selection.Can't proceed to this operation!",
         "Invalid selection.Can't proceed to this operation!", "Error Number:*\nDescription:*still referenced*"},
        {"Category", "No Records on the database!", "Error Number: *\nDescription: *", "Connection Failure",
         "Record not found!", 2, "No selected item for update!Can't proceed to this operation.",
         "No select item to delete!Can't proceed to this operation.", "Error:*\nDescription:*still referenced*"},
        {"UserType", "No Records on the database!", "Error Number: *\nDescription: *", "Connection Failure",
         "Record not found!", 2, "Please select title/designation to modify!",
         "No selected record for deletion!Please check it!", "Error:*\nDescription:*still referenced*"},
        {"Zip Codes", "Empty record(s)!", "Error Number: *\nDescription: *", "Zip Codes", "", 0,
         "Invalid selection.Can't proceed to the operation!", "Invalid selection.Can't proceed to the operation!",
         "Error:*\nDescription:*still referenced*"},
        {"User", "Database is empty!Please check it.", "Error Number:*\nDescription:*", "Error Loading",
         "No record(s) found in the list!", 1, "Invalid selection.Can't proceed to this operation!",
         "Invalid selection.Can't proceed to this operation!", "Error Number:*\nDescription:*still referenced*"},
    };
    for (const Member &m : members) {
        const QString key = QString::fromLatin1(m.key);
        const QString caption = member(key).caption;
        // Names a row such as "Supplier delete" and streams key and situation; each caller appends
        // the remaining four columns.
        auto row = [&](const char *situation) -> QTestData & {
            return QTest::newRow(qPrintable(key + QLatin1Char(' ') + QLatin1String(situation))) << key << situation;
        };
        // Row 0 is A-001, so the confirmation names "Alpha", the text of its second column.
        const QStringList confirm{kConfirmDelete.arg(QLatin1String("Alpha"))};
        row("empty") << QStringList{m.emptyOnOpen} << caption << 0 << "";
        // The table is renamed away in this case, so reading it fails and the message carries the
        // member's own error title.
        row("open fails") << QStringList{m.openError} << m.openTitle << 0 << "";
        row("delete on empty list") << QStringList{m.emptyOnOpen, "There's no record to modify or delete!"} << caption
                                    << 0 << "";
        row("export empty list") << QStringList{m.emptyOnOpen, "There's no records to export!Please check it."}
                                 << caption << 0 << "";
        // Three rows are seeded but none is clicked, so update and delete meet the member's
        // no-selection message.
        row("update without row") << QStringList{m.updateNone} << caption << 3 << "";
        row("delete without row") << QStringList{m.deleteNone} << caption << 3 << "";
        row("confirmation names sub-item 1") << confirm << caption << 3 << "";
        row("delete") << (confirm + QStringList{kDeleted}) << caption << 2 << "";
        row("refused delete") << (confirm + QStringList{m.commandError}) << caption << 3 << "";
        // New asks for state 0 with no key; update and double-click ask for state 1 with the
        // selected code.
        row("new") << QStringList() << "" << 3 << key + QStringLiteral(" 0");
        row("update") << QStringList() << "" << 3 << key + QStringLiteral(" 1 A-001");
        row("double-click") << QStringList() << "" << 3 << key + QStringLiteral(" 1 A-001");
        // Tests the first character, so an empty notFound, as for Zip Codes, adds no search cases.
        if (*m.notFound) {
            row("search finds nothing") << QStringList{m.notFound} << caption << 3 << "";
            row("blank search") << QStringList() << "" << m.blankRows << "";
        }
    }
}

void MasterListTest::members()
{
    QFETCH(QString, key);
    QFETCH(QString, situation);
    QFETCH(QStringList, messages);
    QFETCH(QString, title);
    QFETCH(int, rows);
    QFETCH(QString, entry);
    const MasterTable &t = member(key);

    // The three empty situations seed nothing; every other case starts with the three rows from
    // seedMember.
    const bool empty = situation == QLatin1String("empty") || situation.endsWith(QLatin1String("empty list"));
    if (!empty)
        seedMember(t);
    if (situation == QLatin1String("open fails")) {
        // Recorded before the rename, so cleanup renames the table back even if a check below
        // fails.
        m_renamed = t.table;
        Db::ExecuteCommand(QStringLiteral("ALTER TABLE %1 RENAME TO %1_away").arg(t.table));
    }
    if (situation == QLatin1String("refused delete"))
        refuseDeletes(t.table, true);
    MasterList *list = open(key);
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), t.caption);

    auto select = [&] { clickRow(list->lvList, 0); };
    if (situation == QLatin1String("delete on empty list")) {
        list->CommandPass(QStringLiteral("Delete"));
    } else if (situation == QLatin1String("export empty list")) {
        list->CommandPass(QStringLiteral("Export"));
    } else if (situation == QLatin1String("update without row") || situation == QLatin1String("new")) {
        list->CommandPass(situation == QLatin1String("new") ? QStringLiteral("New") : QStringLiteral("Update"));
    } else if (situation == QLatin1String("update")) {
        select();
        list->CommandPass(QStringLiteral("Update"));
    } else if (situation == QLatin1String("double-click")) {
        // The rectangle is taken before the click; the double-click then lands on the same spot of
        // the selected row.
        const QRect rect = list->lvList->visualRect(list->lvList->model()->index(0, 0));
        select();
        QTest::mouseDClick(list->lvList->viewport(), Qt::LeftButton, {}, rect.center());
    } else if (situation == QLatin1String("delete without row")) {
        list->CommandPass(QStringLiteral("Delete"));
    } else if (situation == QLatin1String("confirmation names sub-item 1")) {
        select();
        m_prompter->answers << Answer::No;
        list->CommandPass(QStringLiteral("Delete"));
    } else if (situation == QLatin1String("delete") || situation == QLatin1String("refused delete")) {
        select();
        list->CommandPass(QStringLiteral("Delete"));
    } else if (situation == QLatin1String("search finds nothing")) {
        // Focus is moved to the field list first, so the check can tell whether a failed search
        // puts focus back in the search box. The expected behaviour comes from the member's
        // refocusAfterNotFound flag.
        list->cboFields->setFocus();
        list->txtSearch->setText(QStringLiteral("ZZZ"));
        list->cmdSearch->click();
        QCOMPARE(QApplication::focusWidget() == list->txtSearch, t.refocusAfterNotFound);
    } else if (situation == QLatin1String("blank search")) {
        list->txtSearch->setText(QStringLiteral("Al"));
        list->cmdSearch->click();
        QCOMPARE(list->lvList->rowCount(), 1);
        list->txtSearch->clear();
        list->cmdSearch->click();
    }

    // The message count is compared first, then each text against its pattern. QVERIFY2 prints the
    // actual text on a mismatch, and only the last message's title is checked.
    QCOMPARE(m_prompter->messages.size(), messages.size());
    for (int i = 0; i < messages.size(); ++i)
        QVERIFY2(matches(m_prompter->messages.at(i).text, messages.at(i)), qPrintable(m_prompter->messages.at(i).text));
    if (!messages.isEmpty())
        QCOMPARE(m_prompter->messages.constLast().title, title);
    // A negative value skips the row count check.
    if (rows >= 0)
        QCOMPARE(list->lvList->rowCount(), rows);
    QCOMPARE(m_nav->entries, entry.isEmpty() ? QStringList() : QStringList{entry});
    // A refused delete must leave all three rows and no audit rows at all.
    if (situation == QLatin1String("refused delete")) {
        // Nothing half-done: the row and an empty history.
        QCOMPARE(firstCell(QStringLiteral("SELECT COUNT(*) FROM ") + t.table).toLongLong(), 3);
        QCOMPARE(firstCell(QStringLiteral("SELECT COUNT(*) FROM tblaudit")).toLongLong(), 0);
    }
}

void MasterListTest::categoryGuard_data()
{
    // Products link to a category through CategoryCD, which holds either a category code or a
    // description.
    QTest::addColumn<QStringList>("productCategories");   // CategoryCD of each product
    QTest::addColumn<bool>("refused");
    QTest::newRow("no product") << QStringList{"Other"} << false;
    // The delete is refused when any product's value equals the selected CAT-01's code or
    // description. "Snacks" belongs to CAT-02 and "Other" to none, so neither blocks it.
    QTest::newRow("one product by description") << QStringList{"Beverages"} << true;
    QTest::newRow("one product by code") << QStringList{"CAT-01"} << true;
    QTest::newRow("two products") << QStringList{"Beverages", "Beverages"} << true;
    QTest::newRow("description of another category") << QStringList{"Snacks"} << false;
}

void MasterListTest::categoryGuard()
{
    QFETCH(QStringList, productCategories);
    QFETCH(bool, refused);
    insertRow(QStringLiteral("tblpcategory"),
              {{QStringLiteral("CategoryCD"), QStringLiteral("CAT-01")}, {QStringLiteral("Description"), QStringLiteral("Beverages")}});
    insertRow(QStringLiteral("tblpcategory"),
              {{QStringLiteral("CategoryCD"), QStringLiteral("CAT-02")}, {QStringLiteral("Description"), QStringLiteral("Snacks")}});
    int n = 0;
    for (const QString &c : productCategories)
        insertRow(QStringLiteral("tblproduct"),
                  {{QStringLiteral("ProductCD"), QString::number(++n)}, {QStringLiteral("CategoryCD"), c}});
    MasterList *list = open(QStringLiteral("Category"));
    QVERIFY(list);
    clickRow(list->lvList, 0);
    list->findChild<QPushButton *>(QStringLiteral("cmdDelete"))->click();

    const QStringList expected =
        refused ? QStringList{"Invalid selection!Can't proceed to this operation.\n"
                              "It is being used by another program.Please check it."}
                : QStringList{kConfirmDelete.arg(QLatin1String("Beverages")), kDeleted};
    QCOMPARE(m_prompter->texts(), expected);
    // A refusal is an exclamation with no question asked; otherwise the first message is the
    // critical confirmation.
    QCOMPARE(m_prompter->messages.constFirst().icon, refused ? Icon::Exclamation : Icon::Critical);
    QCOMPARE(firstCell(QStringLiteral("SELECT COUNT(*) FROM tblpcategory WHERE CategoryCD = 'CAT-01'")).toLongLong(), refused ? 1 : 0);
    const QStringList shown = refused ? QStringList{"CAT-01", "CAT-02"} : QStringList{"CAT-02"};
    QCOMPARE(columnTexts(*list->lvList, 0), shown);
}

void MasterListTest::categoryThroughItsEntryDialog()
{
    // The navigator also opens the real entry dialogs, so each onCategoryEntry step runs inside
    // the dialog that the button click opens.
    m_nav->realEntries = true;
    insertRow(QStringLiteral("tblpcategory"),
              {{QStringLiteral("CategoryCD"), QStringLiteral("CAT-001")}, {QStringLiteral("Description"), QStringLiteral("Beverages")}});
    MasterList *list = open(QStringLiteral("Category"));
    QVERIFY(list);

    // New: the category's own entry, proposing the next code.
    QStringList seen;
    onCategoryEntry([&](frmCategoryAE *d) {
        seen << d->windowTitle() << d->txtCategoryCD->text();
        d->txtDescription->setText(QStringLiteral("Snacks"));
        d->txtRemarks->setPlainText(QStringLiteral("chips"));
        d->cmdSave->click();
    });
    list->findChild<QPushButton *>(QStringLiteral("cmdNew"))->click();
    // With CAT-001 in the table, the new entry proposes CAT-002.
    QCOMPARE(seen, (QStringList{"Create New Entry", "CAT-002"}));
    QCOMPARE(m_prompter->texts(), QStringList{"New category has been successfully saved!"});
    // Saving the category entry must not load frmPCategoryAE.
    QVERIFY(!Forms::isLoaded<frmPCategoryAE>());   // no coin screen on the way
    QCOMPARE(columnTexts(*list->lvList, 1), (QStringList{"Beverages", "Snacks"}));   // the list was read again

    // Update: the selected category, its code fixed; only the change is recorded.
    m_prompter->clear();
    seen.clear();
    clickRow(list->lvList, 1);
    // Row 1 is CAT-002, the category just saved. In this mode the code box is read-only and the
    // history button enabled, which the step reports as "fixed".
    onCategoryEntry([&](frmCategoryAE *d) {
        seen << d->windowTitle() << d->txtCategoryCD->text() << d->txtDescription->text() << d->txtRemarks->toPlainText()
             << (d->txtCategoryCD->isReadOnly() && d->cmdHistory->isEnabled() ? "fixed" : "open");
        d->txtDescription->setText(QStringLiteral("Snacks & Chips"));
        d->cmdSave->click();
    });
    list->findChild<QPushButton *>(QStringLiteral("cmdUpdate"))->click();
    QCOMPARE(seen, (QStringList{"Modify Entry", "CAT-002", "Snacks", "chips", "fixed"}));
    QCOMPARE(m_prompter->texts(), QStringList{"Information saved successfully!"});
    // Only Description changed; Remarks is kept, ModifiedBy is the user signed in by init, and the
    // stored date must parse.
    const ResultSet row = Db::query(QStringLiteral("SELECT Description, Remarks, ModifiedBy, LastDateModified "
                                                   "FROM tblpcategory WHERE CategoryCD = 'CAT-002'"));
    QCOMPARE((QStringList{row.text(0, 0), row.text(0, 1), row.text(0, 2)}),
             (QStringList{"Snacks & Chips", "chips", "dana"}));
    QVERIFY(parseStoredDate(row.text(0, 3)).isValid());
    QCOMPARE(columnTexts(*list->lvList, 1), (QStringList{"Beverages", "Snacks & Chips"}));

    // Delete, from the list as before; the history holds all three steps.
    m_prompter->clear();
    clickRow(list->lvList, 1);
    list->findChild<QPushButton *>(QStringLiteral("cmdDelete"))->click();
    QCOMPARE(m_prompter->texts(), (QStringList{kConfirmDelete.arg(QLatin1String("Snacks & Chips")), kDeleted}));
    QCOMPARE(columnTexts(*list->lvList, 0), QStringList{"CAT-001"});
    // Ordered by id, so history follows the order of the three steps.
    const ResultSet audit = Db::query(QStringLiteral("SELECT field, old_value, new_value FROM tblaudit WHERE "
                                                     "table_name = 'tblpcategory' AND record_key = 'CAT-002' ORDER BY id"));
    QStringList history;
    for (int r = 0; r < audit.rowCount(); ++r)
        history << audit.text(r, 0) + ": " + audit.text(r, 1) + " -> " + audit.text(r, 2);
    // More than four rows means the delete added at least one row after the insert and the update.
    QVERIFY2(history.size() > 4, qPrintable(history.join(QLatin1Char('\n'))));
    // The first three rows are the insert, one per field with an empty old value; they are sorted
    // because their order among themselves is not checked.
    QStringList inserted = history.mid(0, 3);
    inserted.sort();
    QCOMPARE(inserted, (QStringList{"CategoryCD:  -> CAT-002", "Description:  -> Snacks", "Remarks:  -> chips"}));
    // The fourth row is the update and records only the Description that changed. The expected
    // delete entry ends with an empty new value.
    QCOMPARE(history.at(3), QStringLiteral("Description: Snacks -> Snacks & Chips"));
    QVERIFY(history.mid(4).contains(QStringLiteral("Description: Snacks & Chips -> ")));
    // Both requests were recorded even though the real dialogs opened.
    QCOMPARE(m_nav->entries, (QStringList{"Category 0", "Category 1 CAT-002"}));
}

void MasterListTest::windows_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("sizable");
    QTest::addColumn<bool>("toolbar");
    // Each listed name must exist as a child widget of the list.
    QTest::addColumn<QStringList>("names");   // controls the member has by name
    QTest::newRow("Supplier") << "Supplier" << true << false
                              << QStringList{"Label1", "m_arrow", "cmdExport", "cmdClose", "fraLeft"};
    QTest::newRow("Category") << "Category" << false << false
                              << QStringList{"Label5", "picArrow", "lvButtons_H1", "lvButtons_H2"};
    QTest::newRow("UserType") << "UserType" << false << true << QStringList{"Label5", "picArrow", "tbMenu"};
    QTest::newRow("Zip Codes") << "Zip Codes" << false << true << QStringList{"tbMenu"};
    QTest::newRow("User") << "User" << true << false << QStringList{"Label1", "cmdExport", "fraLeft"};
}

void MasterListTest::windows()
{
    QFETCH(QString, key);
    QFETCH(bool, sizable);
    QFETCH(bool, toolbar);
    QFETCH(QStringList, names);
    seedMember(member(key));
    MasterList *list = open(key);
    QVERIFY(list);
    QMdiSubWindow *sub = frame(list);
    QVERIFY(sub);
    QCOMPARE(sub->mdiArea(), m_main->mdiArea());
    // Sizable members open maximised and offer a maximise button; fixed-size ones do neither.
    QCOMPARE(sub->isMaximized(), sizable);
    QCOMPARE(bool(sub->windowFlags() & Qt::WindowMaximizeButtonHint), sizable);
    if (!sizable) {
        // Dragged elsewhere, it returns to the corner on activation.
        sub->move(40, 30);
        // Clearing the active window first makes the second call a real activation, and on
        // activation the moved window must return to the origin.
        m_main->mdiArea()->setActiveSubWindow(nullptr);
        m_main->mdiArea()->setActiveSubWindow(sub);
        QCoreApplication::processEvents();
        QCOMPARE(sub->pos(), QPoint(0, 0));
    }
    for (const QString &name : names)
        QVERIFY2(list->findChild<QWidget *>(name), qPrintable(name));
    QCOMPARE(list->tbMenu != nullptr, toolbar);
    if (toolbar) {
        QStringList keys;
        // Each toolbar action carries its command word as data and as tooltip, in a fixed order.
        // Triggering the first, New, must ask for the entry with state 0.
        for (QAction *a : list->tbMenu->actions()) {
            keys << a->data().toString();
            QCOMPARE(a->toolTip(), a->data().toString());
        }
        QCOMPARE(keys, (QStringList{"New", "Update", "Delete", "Refresh", "Export", "Close"}));
        list->tbMenu->actions().at(0)->trigger();
        QCOMPARE(m_nav->entries, QStringList{key + QStringLiteral(" 0")});
    }
    // Zip Codes alone has no search box, which matches the missing search cases in members_data.
    QCOMPARE(list->txtSearch != nullptr, key != QLatin1String("Zip Codes"));

    // One instance: opening again brings the same window forward.
    QCOMPARE(open(key), list);
    QCOMPARE(m_main->mdiArea()->subWindowList().size(), 1);
    // Close unloads it; the next opening starts afresh.
    list->CommandPass(QStringLiteral("Close"));
    // Close unloads the window through a deferred delete, flushed here before the checks that no
    // list or sub-window remains.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!m_main->findChild<MasterList *>());
    QVERIFY(m_main->mdiArea()->subWindowList().isEmpty());
    QVERIFY(m_prompter->messages.isEmpty());
}

void MasterListTest::refreshOpensClosedList()
{
    // An unknown key is refused, and the refusal produces no message.
    QVERIFY(!m_nav->showBackOfficeWindow(QStringLiteral("Nonsense")));
    seedMember(MasterTables::zipCode());
    // Refreshing a list that is not open opens it, and the rows appear in code order without a
    // message.
    m_nav->refreshMasterList(QStringLiteral("Zip Codes"));
    QCoreApplication::processEvents();
    auto *list = m_main->findChild<MasterList *>(QStringLiteral("frmZipCode"));
    QVERIFY(list);
    QCOMPARE(columnTexts(*list->lvList, 0), (QStringList{"A-001", "A-002", "A-003"}));
    QVERIFY(m_prompter->messages.isEmpty());
}

// Runs each private slot in declaration order, with init before and cleanup after every test
// function and every data row.
QTEST_MAIN(MasterListTest)
#include "tst_masterlist_db.moc"
