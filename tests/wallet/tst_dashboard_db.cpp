// The dashboard driven offscreen against a real database; exports read back by xlrd.
#include "foundation/db.h"
#include "foundation/forms.h"
#include "foundation/reportview.h"
#include "foundation/sharedresources.h"
#include "app/appnavigator.h"
#include "foundation/signedin.h"
#include "mainwindow/mdimain.h"
#include "support/screens.h"
#include "support/scriptedprompter.h"
#include "support/testdb.h"
#include "support/testnavigator.h"
#include "wallet/accountadmin.h"
#include "wallet/frm_ravlo_transactions.h"
#include "wallet/loginservice.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace ravlo;
using namespace ravlo::test;

namespace {
// Creates an account through AccountAdmin and returns its id. The password "pw" is flagged plain,
// which is what lets init authenticate with that same text. Every account starts with a balance of
// 97.5, the figure the balance label must show. init passes an empty last name for the signed-in
// account, so the name label reads the first name followed by one space.
qint64 makeAccount(const QString &user, const QString &last = QStringLiteral("Reyes"))
{
    NewAccount a;
    a.username = user;
    a.password = QStringLiteral("pw");
    a.plainPassword = true;
    a.email = user + QStringLiteral("@example.com");
    a.firstname = QStringLiteral("Dana");
    a.lastname = last;
    a.balance = QStringLiteral("97.5");
    return AccountAdmin::createAccount(a);
}

// Writes a history row straight into uwdlogs with bound parameters, so each test fixes the trxid,
// amount, fee and created_at text exactly, without going through the ledger. The desc column name
// is quoted through the current dialect because DESC is an SQL keyword. desc is a QVariant so
// callers can store a null (QVariant()), an empty string or text there. flag and status are always
// '1' and '0'; toacc defaults to "7" and charge to "0".
void logRow(qint64 user, const QString &trxid, const QString &amount, const QVariant &desc,
            const QString &description, const QString &created, const QString &toacc = QStringLiteral("7"),
            const QString &charge = QStringLiteral("0"))
{
    Db::ExecuteCommand(QStringLiteral("INSERT INTO uwdlogs (user_id, trxid, amount, toacc, charge, %1, description, "
                                      "flag, status, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, '1', '0', ?)")
                           .arg(Db::dialect().quoteIdentifier(QStringLiteral("desc"))),
                       {user, trxid, amount, toacc, charge, desc, description, created});
}

// The cells of a workbook as python3-xlrd reads them.
QJsonObject readBack(const QString &path)
{
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral(RAVLO_SOURCE_DIR "/tests/export/readback.py"), QStringLiteral("xls"), path});
    // On a timeout or a nonzero exit only a warning with the script's error output is printed. The
    // parse below still runs, and output that is empty or not JSON gives an empty object, so the
    // failure shows up as failing comparisons in the caller.
    if (!py.waitForFinished(60000) || py.exitCode() != 0)
        qWarning() << py.readAllStandardError();
    return QJsonDocument::fromJson(py.readAllStandardOutput()).object();
}

// Turns the "rows" array of the read-back object into one string list per sheet row. A cell that
// is not a JSON string would become an empty string here, which is why exportReadsBack also checks
// the all_text flag before comparing cells.
QList<QStringList> rowsOf(const QJsonObject &book)
{
    QList<QStringList> out;
    for (const QJsonValue &row : book.value(QStringLiteral("rows")).toArray()) {
        QStringList cells;
        for (const QJsonValue &c : row.toArray())
            cells << c.toString();
        out << cells;
    }
    return out;
}

} // namespace

// Each test starts from init: a reset database, two accounts, four history rows of which three
// belong to the signed-in account, and a signed-in session. Tests drive the dashboard through its
// widgets or CommandPass. They then read back what m_prompter recorded (messages, save requests)
// and what m_nav counted.
class DashboardTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { RAVLO_REQUIRE_DB(); }
    void init();
    void cleanup();

    void showsAccountAndHistory();
    void emptyHistory();
    void searchStaysInTheAccount_data();
    void searchStaysInTheAccount();
    void searchNotFoundKeepsRows();
    void fieldsNotDuplicatedOnReactivation();
    void sortRule();
    void exportReadsBack();
    void exportFollowsDisplayOrderAndSearch();
    void exportCancelAndReplace();
    void exportFailureIsReported();
    void backOfficeOnlyForBackOfficeUsers();
    void commandWords();
    void backOfficeOpensOnlyForItsUsers();
    void failingBackOfficeCheckIsReported();

private:
    // Gets the dashboard from the form registry and runs load, show and activate in that order.
    // The pointer is kept in m_dash for the test and for cleanup.
    frm_ravlo_transactions *open();

    ScriptedPrompter *m_prompter = nullptr;
    TestNavigator *m_nav = nullptr;
    frm_ravlo_transactions *m_dash = nullptr;
    // m_other owns only SENT-00004 (amount 999), the row that no listing, search or export of the
    // signed-in account may contain.
    qint64 m_me = 0, m_other = 0;
    // One directory serves the whole test object, so export files of earlier tests stay in it.
    // exportCancelAndReplace uses its own directory, where it counts the files left behind.
    QTemporaryDir m_dir;
};

void DashboardTest::init()
{
    TestDb::reset();
    SignedIn::clearForTests();
    // The save dialog state remembers the last file name offered; resetting it here keeps one
    // test's export name from being offered in the next.
    CDExporter() = SaveDialog();
    m_prompter = new ScriptedPrompter;
    m_nav = new TestNavigator;
    m_me = makeAccount(QStringLiteral("dana"), QString());
    m_other = makeAccount(QStringLiteral("other"));
    // The only price added, 2.25, is what the price label shows and what highestPrice passes to
    // signIn.
    AccountAdmin::addPrice(QStringLiteral("2.25"));
    // The three rows of the signed-in account differ on purpose. created_at is written in three
    // text forms: month-first with a time, month-first date only, and year-first. desc is set,
    // null and empty, so the list must fall back to description. The exchange row's description
    // contains % and _ for the literal search cases.
    logRow(m_me, QStringLiteral("SENT-00001"), QStringLiteral("20"), QStringLiteral("Sent Coin"),
           QStringLiteral("Sent Coin"), QStringLiteral("3/5/2019 2:30:00 PM"));
    logRow(m_me, QStringLiteral("Rcvd-00002"), QStringLiteral("100"), QVariant(), QStringLiteral("Received Coin"),
           QStringLiteral("12/1/2018"));
    // This row also carries a toacc of "CAT-1" for the To Account search, and an empty charge that
    // the list shows as an empty Fee cell.
    logRow(m_me, QStringLiteral("EXH-00003"), QStringLiteral("3.5"), QString(), QStringLiteral("Exchange 50%_x"),
           QStringLiteral("2019-03-06 08:00:00"), QStringLiteral("CAT-1"), QString());
    logRow(m_other, QStringLiteral("SENT-00004"), QStringLiteral("999"), QStringLiteral("Sent Coin"),
           QStringLiteral("Sent Coin"), QStringLiteral("1/1/2020"));
    const auto account = LoginService::authenticate(QStringLiteral("dana"), QStringLiteral("pw"));
    QVERIFY(account);
    LoginService::signIn(*account, LoginService::highestPrice());
}

void DashboardTest::cleanup()
{
    // Unloading every form means the next test's open gets a freshly loaded dashboard instead of
    // one that already ran load and activate. m_dash is cleared so no test reuses the old pointer.
    Forms::unloadAll();
    m_dash = nullptr;
    delete m_prompter;
    delete m_nav;
}

frm_ravlo_transactions *DashboardTest::open()
{
    m_dash = Forms::get<frm_ravlo_transactions>();
    m_dash->load();
    m_dash->show();
    m_dash->activate();
    return m_dash;
}

void DashboardTest::showsAccountAndHistory()
{
    open();
    // A normal load shows no message at all; the empty-history message is checked separately.
    QVERIFY(m_prompter->messages.isEmpty());
    QCOMPARE(m_dash->windowTitle(), QStringLiteral("Dashboard"));
    QCOMPARE(m_dash->pos(), QPoint(0, 0));
    QCOMPARE(m_dash->lbl_id->text(), QString::number(m_me));
    QCOMPARE(m_dash->lbl_name->text(), QStringLiteral("Dana "));
    QCOMPARE(m_dash->lbl_balance->text(), QStringLiteral("97.5"));
    QCOMPARE(m_dash->lbl_ravlo_price->text(), QStringLiteral("2.25"));
    QCOMPARE(m_dash->Label20->text(), QStringLiteral("6965 USD"));

    ReportView *list = m_dash->lvList;
    QCOMPARE(list->columnCount(), 7);
    QStringList headers;
    for (int c = 0; c < 7; ++c)
        headers << list->headerText(c);
    QCOMPARE(headers, (QStringList{"Transaction ID", "trxid", "Amount", "To Account", "Fee", "desc", "created_at"}));
    QCOMPARE(list->rowCount(), 3);   // never the other account's row
    QCOMPARE(columnTexts(*list, 1), (QStringList{"SENT-00001", "Rcvd-00002", "EXH-00003"}));
    // desc, else description; the date part only, in the system's short form.
    QCOMPARE(columnTexts(*list, 5), (QStringList{"Sent Coin", "Received Coin", "Exchange 50%_x"}));
    // The date column keeps only the date, in the system locale's short form, so the expectations
    // are built with the same locale instead of fixed text. For example, "3/5/2019 2:30:00 PM"
    // must show as the short form of 5 March 2019, read month first.
    const QLocale sys = QLocale::system();
    QCOMPARE(columnTexts(*list, 6), (QStringList{sys.toString(QDate(2019, 3, 5), QLocale::ShortFormat),
                                                 sys.toString(QDate(2018, 12, 1), QLocale::ShortFormat),
                                                 sys.toString(QDate(2019, 3, 6), QLocale::ShortFormat)}));
    QCOMPARE(list->text(2, 4), QString());   // a null fee shows empty
    // The default search field is trxid, the second of the seven field names.
    QCOMPARE(m_dash->cboFields->currentText(), QStringLiteral("trxid"));
    QCOMPARE(m_dash->focusWidget(), m_dash->txtSearch);   // the window's focus, active or not
}

void DashboardTest::emptyHistory()
{
    // Removing the signed-in account's rows leaves only the other account's row in the table, so
    // the load must still report an empty history rather than list that row.
    Db::ExecuteCommand(QStringLiteral("DELETE FROM uwdlogs WHERE user_id = ?"), {m_me});
    open();
    QCOMPARE(m_prompter->texts(), QStringList{"No Records on the database!"});
    QCOMPARE(m_prompter->messages.constFirst().title, QStringLiteral("Dashboard"));
    QCOMPARE(m_dash->lvList->rowCount(), 0);
    // With no records the list also gets no columns, and the field combo stays empty.
    QCOMPARE(m_dash->lvList->columnCount(), 0);
    QCOMPARE(m_dash->cboFields->count(), 0);

    // Clearing first leaves only the export's own message to compare; the export refuses before
    // any save dialog is requested.
    m_prompter->clear();
    m_dash->CommandPass(QStringLiteral("Export"));
    QCOMPARE(m_prompter->texts(), QStringList{"There's no records to export!Please check it."});
    QVERIFY(m_prompter->saveRequests.isEmpty());
}

void DashboardTest::searchStaysInTheAccount_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("trxids");
    // Searches match the start of the chosen field, and only within the signed-in account. "SENT"
    // finds SENT-00001 but never SENT-00004, and "10" in Amount finds 100 but not 20 or 3.5. An
    // empty search text lists all three rows.
    QTest::newRow("empty lists mine") << "trxid" << "" << QStringList{"SENT-00001", "Rcvd-00002", "EXH-00003"};
    QTest::newRow("prefix") << "trxid" << "SENT" << QStringList{"SENT-00001"};
    QTest::newRow("other account's id") << "trxid" << "SENT-00004" << QStringList{};
    QTest::newRow("transaction id maps to id") << "Transaction ID" << "" << QStringList{"SENT-00001", "Rcvd-00002", "EXH-00003"};
    QTest::newRow("to account") << "To Account" << "CAT" << QStringList{"EXH-00003"};
    QTest::newRow("amount") << "Amount" << "10" << QStringList{"Rcvd-00002"};
    QTest::newRow("desc falls back to description") << "desc" << "Received" << QStringList{"Rcvd-00002"};
    // These rows show that % and _ are compared as ordinary characters. "Exchange 50%" and
    // "Exchange 50%_" match the text "Exchange 50%_x", while "Exch%x" would match it only if %
    // acted as a wildcard.
    QTest::newRow("percent is literal") << "desc" << "Exchange 50%" << QStringList{"EXH-00003"};
    QTest::newRow("underscore is literal") << "desc" << "Exchange 50%_" << QStringList{"EXH-00003"};
    QTest::newRow("wildcard does not match") << "desc" << "Exch%x" << QStringList{};
    // A quote in the search text is searched as text and matches nothing, so the not-found path
    // applies.
    QTest::newRow("quote") << "trxid" << "' OR '1'='1" << QStringList{};
}

void DashboardTest::searchStaysInTheAccount()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QStringList, trxids);
    open();
    m_dash->cboFields->setCurrentText(field);
    QCOMPARE(m_dash->cboFields->currentText(), field);
    m_dash->txtSearch->setText(typed);
    // Return in the search box runs the search. An empty expected list means "Record not found!"
    // is shown and the three default rows stay in place.
    QTest::keyClick(m_dash->txtSearch, Qt::Key_Return);
    if (trxids.isEmpty()) {
        QCOMPARE(m_prompter->texts(), QStringList{"Record not found!"});
        QCOMPARE(m_dash->lvList->rowCount(), 3);
    } else {
        QVERIFY(m_prompter->messages.isEmpty());
        QCOMPARE(columnTexts(*m_dash->lvList, 1), trxids);
    }
}

// One search narrows the list to EXH-00003. A second search that finds nothing keeps that one row
// instead of clearing the list or restoring all rows, and only Refresh brings back the three.
void DashboardTest::searchNotFoundKeepsRows()
{
    open();
    m_dash->txtSearch->setText(QStringLiteral("EXH"));
    m_dash->cmdSearch->click();
    QCOMPARE(m_dash->lvList->rowCount(), 1);
    m_dash->txtSearch->setText(QStringLiteral("nothing"));
    m_dash->cmdSearch->click();
    QCOMPARE(m_prompter->texts(), QStringList{"Record not found!"});
    QCOMPARE(m_prompter->messages.constFirst().title, QStringLiteral("Dashboard"));
    QCOMPARE(columnTexts(*m_dash->lvList, 1), QStringList{"EXH-00003"});
    m_dash->cmdRefresh->click();
    QCOMPARE(m_dash->lvList->rowCount(), 3);
}

// Each activate must leave exactly seven field names in the combo, with trxid at index 1 still
// selected. If activation added the names again, the count would reach 14 or 21.
void DashboardTest::fieldsNotDuplicatedOnReactivation()
{
    open();
    m_dash->activate();
    m_dash->activate();
    QCOMPARE(m_dash->cboFields->count(), 7);
    QCOMPARE(m_dash->cboFields->itemText(0), QStringLiteral("Transaction ID"));
    QCOMPARE(m_dash->cboFields->currentIndex(), 1);
}

// A first click on a column sorts it ascending and a second click reverses it. Amounts sorted as
// text would come out 100, 20, 3.5. Dates sorted as text would put "12/1/2018" before "2019-03-06"
// before "3/5/2019 ...". The expected orders therefore show both columns are compared by value.
void DashboardTest::sortRule()
{
    open();
    ReportView *list = m_dash->lvList;
    list->sortByColumnClick(1);
    QCOMPARE(columnTexts(*list, 1), (QStringList{"EXH-00003", "Rcvd-00002", "SENT-00001"}));
    list->sortByColumnClick(1);
    QCOMPARE(columnTexts(*list, 1), (QStringList{"SENT-00001", "Rcvd-00002", "EXH-00003"}));
    list->sortByColumnClick(2);   // amounts as numbers: 3.5, 20, 100
    QCOMPARE(columnTexts(*list, 2), (QStringList{"3.5", "20", "100"}));
    list->sortByColumnClick(6);   // dates as dates
    QCOMPARE(columnTexts(*list, 1), (QStringList{"Rcvd-00002", "SENT-00001", "EXH-00003"}));
}

void DashboardTest::exportReadsBack()
{
    open();
    const QString file = m_dir.filePath(QStringLiteral("history.xls"));
    m_prompter->files << file;
    // lvButtons_H1 runs the export. It asks m_prompter for a file name once, with the .xls filter
    // first, and writes to the queued name. It then reports success with an information icon and
    // leaves SignedIn::gExportFile empty.
    m_dash->lvButtons_H1->click();
    QCOMPARE(m_prompter->texts(), QStringList{"Records successfully exported!"});
    QCOMPARE(m_prompter->messages.constFirst().icon, Icon::Information);
    QCOMPARE(m_prompter->saveRequests.size(), 1);
    QCOMPARE(m_prompter->saveRequests.constFirst().filters.constFirst(), QStringLiteral("Excel Workbook (.xls)"));
    QVERIFY(SignedIn::gExportFile.isEmpty());

    const QJsonObject book = readBack(file);
    QCOMPARE(book.value(QStringLiteral("sheets")).toArray().first().toString(), QStringLiteral("Sheet1"));
    QVERIFY(book.value(QStringLiteral("all_text")).toBool());
    const QList<QStringList> rows = rowsOf(book);
    // The sheet holds one header row plus the three displayed rows. Each exported cell must equal
    // the text the list shows at the same place, so dates appear in their short displayed form.
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows.at(0), (QStringList{"Transaction ID", "trxid", "Amount", "To Account", "Fee", "desc", "created_at"}));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 7; ++c)
            QCOMPARE(rows.at(r + 1).at(c), m_dash->lvList->text(r, c));
    QCOMPARE(rows.at(3).at(4), QString());   // an empty cell stays an empty text cell
}

void DashboardTest::exportFollowsDisplayOrderAndSearch()
{
    open();
    m_dash->lvList->sortByColumnClick(2);
    // Two clicks on Amount give 100, 20, 3.5. The first exported data row must therefore be
    // Rcvd-00002, not SENT-00001, which comes first in the database order.
    m_dash->lvList->sortByColumnClick(2);   // Amount, descending
    const QString sorted = m_dash->lvList->text(0, 1);
    m_prompter->files << m_dir.filePath(QStringLiteral("sorted"));   // no extension: .xls is added
    m_dash->CommandPass(QStringLiteral("Export"));
    QList<QStringList> rows = rowsOf(readBack(m_dir.filePath(QStringLiteral("sorted.xls"))));
    QCOMPARE(rows.value(1).value(1), sorted);
    QCOMPARE(rows.value(1).value(1), QStringLiteral("Rcvd-00002"));

    // After a search only the found row is exported, and the export itself puts the three default
    // rows back in the list.
    m_dash->txtSearch->setText(QStringLiteral("SENT"));
    m_dash->cmdSearch->click();
    QCOMPARE(m_dash->lvList->rowCount(), 1);
    m_prompter->files << m_dir.filePath(QStringLiteral("found.xls"));
    m_dash->CommandPass(QStringLiteral("Export"));
    rows = rowsOf(readBack(m_dir.filePath(QStringLiteral("found.xls"))));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(1).at(1), QStringLiteral("SENT-00001"));
    QCOMPARE(m_dash->lvList->rowCount(), 3);   // the default rows again
}

void DashboardTest::exportCancelAndReplace()
{
    open();
    // This test uses its own directory, so the check for leftovers at the end sees only its files.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("twice.xls"));
    m_prompter->files << file;
    m_dash->CommandPass(QStringLiteral("Export"));
    QVERIFY(QFile::exists(file));

    // Cancelled right after an export: nothing written, no message.
    m_prompter->clear();
    // Removing the file lets the check below show that the cancelled export wrote nothing.
    QFile::remove(file);
    m_dash->CommandPass(QStringLiteral("Export"));
    QCOMPARE(m_prompter->saveRequests.size(), 1);
    QCOMPARE(m_prompter->saveRequests.constFirst().fileName, file);   // the last name is offered again
    QVERIFY(m_prompter->messages.isEmpty());
    QVERIFY(!QFile::exists(file));

    // A second export into the same file replaces it.
    m_prompter->files << file << file;
    m_dash->CommandPass(QStringLiteral("Export"));
    // Two file names are queued, one per export. Deleting EXH-00003 and refreshing between the
    // exports leaves two data rows, so reading back a header plus two rows shows the second export
    // replaced the first file rather than adding to it.
    Db::ExecuteCommand(QStringLiteral("DELETE FROM uwdlogs WHERE trxid = ?"), {QStringLiteral("EXH-00003")});
    m_dash->CommandPass(QStringLiteral("Refresh"));
    m_dash->CommandPass(QStringLiteral("Export"));
    QCOMPARE(m_prompter->texts(), (QStringList{"Records successfully exported!", "Records successfully exported!"}));
    QCOMPARE(rowsOf(readBack(file)).size(), 3);
    const QStringList leftovers = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(leftovers, QStringList{"twice.xls"});   // no temporary files left behind
}

void DashboardTest::exportFailureIsReported()
{
    open();
    // The folder does not exist, so writing fails. The failure becomes one exclamation message
    // under the dashboard title, with an "Error:" line and a "Description:" line, and the list
    // keeps its three rows.
    m_prompter->files << m_dir.filePath(QStringLiteral("no/such/folder/history.xls"));
    m_dash->CommandPass(QStringLiteral("Export"));
    QCOMPARE(m_prompter->messages.size(), 1);
    const auto &m = m_prompter->messages.constFirst();
    QCOMPARE(m.title, QStringLiteral("Dashboard"));
    QCOMPARE(m.icon, Icon::Exclamation);
    QVERIFY2(m.text.startsWith(QStringLiteral("Error:")) && m.text.contains(QStringLiteral("\nDescription:")),
             qPrintable(m.text));
    QCOMPARE(m_dash->lvList->rowCount(), 3);
}

void DashboardTest::backOfficeOnlyForBackOfficeUsers()
{
    open();
    // The back-office entry shows only when a back-office user row has the signed-in user name in
    // the same letter case and status ACTIVE. Each unloadAll makes the next open load the
    // dashboard again, so the row is checked anew each time.
    QVERIFY(m_dash->navBackOffice->isHidden());
    Forms::unloadAll();

    // Back-office user names are unique without regard to letter case: one row, changed step by step.
    AccountAdmin::addBackOfficeUser({QStringLiteral("USR-1"), QStringLiteral("Dana"), QStringLiteral("Wrong case"),
                                     QStringLiteral("Admin"), QStringLiteral("ACTIVE")});
    open();
    QVERIFY(m_dash->navBackOffice->isHidden());
    Forms::unloadAll();
    // The same row now has the exact user name but status INACTIVE, which still hides the entry.
    Db::ExecuteCommand(QStringLiteral("UPDATE tbluser SET Username = 'dana', Status = 'INACTIVE' WHERE UserCD = 'USR-1'"));
    open();
    QVERIFY(m_dash->navBackOffice->isHidden());
    Forms::unloadAll();

    Db::ExecuteCommand(QStringLiteral("UPDATE tbluser SET Status = 'ACTIVE' WHERE UserCD = 'USR-1'"));
    open();
    QVERIFY(!m_dash->navBackOffice->isHidden());
    QCOMPARE(m_dash->navBackOffice->accessibleName(), QStringLiteral("Back Office"));
    // The click goes through the installed navigator, here the test one, which counts one
    // back-office request.
    m_dash->navBackOffice->click();
    QCOMPARE(m_nav->backOfficeShown, 1);
}

void DashboardTest::commandWords()
{
    open();
    // None of these words does anything. "Delete" has no effect, matching is exact so "refresh" is
    // ignored, and unknown words are dropped without a message.
    m_dash->CommandPass(QStringLiteral("Delete"));
    m_dash->CommandPass(QStringLiteral("refresh"));   // words are exact
    m_dash->CommandPass(QStringLiteral("Bogus"));
    QVERIFY(m_prompter->messages.isEmpty());
    QCOMPARE(m_nav->endProgramCalls, 0);
    // The new, update and delete buttons stay disabled and their frame lies outside the window's
    // rect, so only the two list buttons are usable.
    QVERIFY(!m_dash->cmdNew->isEnabled() && !m_dash->cmdUpdate->isEnabled() && !m_dash->cmdDelete->isEnabled());
    QVERIFY(!m_dash->rect().intersects(m_dash->fraCommands->geometry()));
    QVERIFY(m_dash->lvButtons_H1->isVisible() && m_dash->lvButtons_H2->isVisible());
    m_dash->lvButtons_H2->click();   // Close ends the program
    QCOMPARE(m_nav->endProgramCalls, 1);
}

void DashboardTest::backOfficeOpensOnlyForItsUsers()
{
    AppNavigator app;   // the real navigator, as the program uses it
    // With no back-office row for the signed-in user, showBackOffice loads no main window and
    // records none.
    app.showBackOffice();
    QVERIFY(!Forms::isLoaded<MDIMain>());
    QCOMPARE(app.mainWindow(), nullptr);

    AccountAdmin::addBackOfficeUser({QStringLiteral("USR-9"), QStringLiteral("dana"), QStringLiteral("Dana"),
                                     QStringLiteral("Admin"), QStringLiteral("ACTIVE")});
    // With an active row for the same user name, the main window is loaded, shown and kept as the
    // navigator's main window, all without any message.
    app.showBackOffice();
    auto *main = Forms::find<MDIMain>();
    QVERIFY(main);
    QVERIFY(main->isVisible());
    QCOMPARE(main->windowTitle(), QStringLiteral("Point of Sales v2.0 by Quillan"));
    QCOMPARE(app.mainWindow(), main);
    QVERIFY(m_prompter->messages.isEmpty());
    main->setClosing(true);   // no close question when the test ends
}

void DashboardTest::failingBackOfficeCheckIsReported()
{
    AppNavigator app;   // the real check, on the real database
    // The real navigator is installed so the dashboard's click runs the real back-office check
    // against the database.
    Navigator::install(&app);
    AccountAdmin::addBackOfficeUser({QStringLiteral("USR-9"), QStringLiteral("dana"), QStringLiteral("Dana"),
                                     QStringLiteral("Admin"), QStringLiteral("ACTIVE")});
    open();
    QVERIFY(!m_dash->navBackOffice->isHidden());
    Db::ExecuteCommand(QStringLiteral("DROP TABLE tbluser"));   // the check's statement now fails
    QTest::mouseClick(m_dash->navBackOffice, Qt::LeftButton);
    // The test navigator and a fresh schema come back before any check. A failing QCOMPARE returns
    // from the function, which would otherwise leave tbluser dropped and the installed navigator
    // pointing at the local app after it is destroyed.
    Navigator::install(m_nav);
    TestDb::openFresh();   // the schema back for the next tests
    // The failed statement gives one exclamation message titled Dashboard, with "Error:" and
    // "Description:" parts. No main window is loaded, and the dashboard stays visible.
    QCOMPARE(m_prompter->messages.size(), 1);
    const auto &m = m_prompter->messages.constFirst();
    QCOMPARE(m.title, QStringLiteral("Dashboard"));
    QCOMPARE(m.icon, Icon::Exclamation);
    QVERIFY2(m.text.startsWith(QStringLiteral("Error:")) && m.text.contains(QStringLiteral("\nDescription:")),
             qPrintable(m.text));
    QVERIFY(!Forms::isLoaded<MDIMain>());
    QVERIFY(m_dash->isVisible());
}

QTEST_MAIN(DashboardTest)
#include "tst_dashboard_db.moc"
