// The export command around the writers: names, formats, limits and failures.
#include "foundation/errors.h"
#include "foundation/exportflow.h"
#include "foundation/reportview.h"
#include "foundation/sharedresources.h"
#include "foundation/signedin.h"
#include "support/scriptedprompter.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <sys/stat.h>

using namespace ravlo;
using ravlo::test::ScriptedPrompter;

namespace {
void fill(ReportView &list, int rows)
{
    // Columns are cleared first because tooManyRowsForXlsRefusedBeforeWriting fills the same list
    // twice; without this the second fill would add a second pair of columns.
    list.clearColumns();
    list.addColumn(QStringLiteral("Code"), 1500);
    list.addColumn(QStringLiteral("Name"), 2300);
    QVector<QStringList> data;
    data.reserve(rows);
    // Each row holds its index and "row N", for example {"2", "row 2"}.
    for (int r = 0; r < rows; ++r)
        data.append({QString::number(r), QStringLiteral("row %1").arg(r)});
    list.setRows(std::move(data));
}

// The program's own save dialog; messages are still recorded.
class DialogSaving : public ScriptedPrompter {
public:
    // A DialogPrompter is built for each call, so the real save dialog appears, while messages
    // still go to the ScriptedPrompter record.
    QString saveFile(SaveRequest &request) override { return DialogPrompter().saveFile(request); }
};

// Answers the next save dialog once it is up: notes the folder it opened in,
// then chooses `file` (or cancels when it is empty).
void answerSaveDialog(QStringList *openedIn, const QString &file)
{
    // The modal dialog runs its own event loop inside the export call, so the answer has to come
    // from a timer started before that call; checking every 10 ms finds the dialog once it is the
    // active modal widget.
    auto *poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, openedIn, file] {
        // Ticks that come before the dialog is up find no QFileDialog and simply wait for the next
        // tick.
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Stopping and deleting on the first dialog found means each call answers one dialog only;
        // a second dialog needs another call.
        poll->stop();
        poll->deleteLater();
        *openedIn << dialog->directory().absolutePath();
        if (file.isEmpty()) {
            dialog->reject();
            return;
        }
        // The file is selected before accepting so that the accept sees this name.
        dialog->selectFile(file);
        static_cast<QDialog *>(dialog)->accept();   // as the Save button does
    });
    poll->start();
}

QStringList filesIn(const QString &dir)
{
    // QDir::Hidden is included so that a leftover dot-file, such as a hidden temporary, would show
    // up and fail the comparisons.
    return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}
} // namespace

class ExportFlowTest : public QObject {
    Q_OBJECT
private slots:
    // The permission check in formatFollowsTheChosenFilter depends on this mask: a file created
    // with 0666 and masked by 022 ends up 0644 (rw-r--r--).
    void initTestCase() { ::umask(022); }
    // Runs before every test function and every data row, so each one starts with a fresh
    // SaveDialog and an empty SignedIn::gExportFile, whatever an earlier export stored there.
    void init()
    {
        CDExporter() = SaveDialog();
        SignedIn::gExportFile.clear();
    }

    void formatFollowsTheChosenFilter_data();
    void formatFollowsTheChosenFilter();
    void tooManyRowsForXlsRefusedBeforeWriting();
    void badCallsAreRefused();
    void writeFailureTravelsAndLeavesNothing();
    void saveDialogStartsInDocumentsThenTheLastFolder_data();
    void saveDialogStartsInDocumentsThenTheLastFolder();
};

void ExportFlowTest::saveDialogStartsInDocumentsThenTheLastFolder_data()
{
    QTest::addColumn<bool>("documents");   // whether ~/Documents exists
    QTest::newRow("Documents") << true;
    QTest::newRow("no Documents folder: home") << false;
}

void ExportFlowTest::saveDialogStartsInDocumentsThenTheLastFolder()
{
    QFETCH(bool, documents);
    // Both directories are declared before the scope guard, so the guard runs first on return and
    // leaves the current directory before the temporary folders are deleted.
    QTemporaryDir home, started;   // started: where the program was started from
    const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
    const QString oldCurrent = QDir::currentPath();
    // The guard also runs when a QVERIFY returns early, so a failed row cannot leave HOME, the
    // config path or the current directory pointing into deleted temporary folders.
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", oldHome);
        qputenv("XDG_CONFIG_HOME", oldConfig);
        QDir::setCurrent(oldCurrent);
    });
    // With HOME and XDG_CONFIG_HOME both inside the temporary home, the Documents folder and any
    // stored settings are looked up there and not in the real account.
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
    // The current directory is moved into an empty folder so the last check can show that nothing
    // is written where the program was started.
    QDir::setCurrent(started.path());
    if (documents)
        QVERIFY(QDir(home.path()).mkdir(QStringLiteral("Documents")));
    QVERIFY(QDir(home.path()).mkdir(QStringLiteral("out")));
    // The first dialog is expected in Documents when that folder exists, and in the home folder
    // itself when it does not.
    const QString start = documents ? home.filePath(QStringLiteral("Documents")) : home.path();

    // Built before the three exports and alive until the end, so its record covers all three runs.
    DialogSaving prompter;
    ReportView list;
    fill(list, 2);
    QStringList openedIn;
    // Cancelled, then chosen elsewhere; the next one opens where that export went.
    answerSaveDialog(&openedIn, QString());
    runExportCommand(&list, QStringLiteral("Suppliers"), [] {});
    answerSaveDialog(&openedIn, home.filePath(QStringLiteral("out/list.xls")));
    runExportCommand(&list, QStringLiteral("Suppliers"), [] {});
    answerSaveDialog(&openedIn, QString());
    runExportCommand(&list, QStringLiteral("Suppliers"), [] {});

    // The cancelled first export does not move the start folder, so the second dialog also opens
    // at start; only the completed export to out/list.xls sets where the third one opens.
    QCOMPARE(openedIn, (QStringList{start, start, home.filePath(QStringLiteral("out"))}));
    // Only the one completed export reports success; the two cancelled ones add no message.
    QCOMPARE(prompter.texts(), QStringList{"Records successfully exported!"});
    QCOMPARE(filesIn(home.filePath(QStringLiteral("out"))), QStringList{"list.xls"});
    QCOMPARE(filesIn(started.path()), QStringList());
}

void ExportFlowTest::formatFollowsTheChosenFilter_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::newRow("xls, no extension") << "Excel Workbook (.xls)" << "list" << "list.xls";
    QTest::newRow("xlsx, no extension") << "Excel Workbook (.xlsx)" << "list" << "list.xlsx";
    QTest::newRow("csv, no extension") << "CSV (.csv)" << "list" << "list.csv";
    QTest::newRow("typed extension wins") << "Excel Workbook (.xls)" << "list.csv" << "list.csv";
    QTest::newRow("other dots kept") << "Excel Workbook (.xls)" << "v1.2 report" << "v1.2 report.xls";
}

void ExportFlowTest::formatFollowsTheChosenFilter()
{
    QFETCH(QString, filter);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    // Queued answers: the prompter's save request returns this path and reports this filter as the
    // one chosen.
    prompter.files << dir.filePath(typed);
    prompter.chosenFilters << filter;
    ReportView list;
    fill(list, 3);
    int reloads = 0;
    // The reload callback counts calls so the test can check it runs once after a successful
    // export.
    runExportCommand(&list, QStringLiteral("Suppliers"), [&] { ++reloads; });
    QCOMPARE(filesIn(dir.path()), QStringList{written});
    QCOMPARE(prompter.texts(), QStringList{"Records successfully exported!"});
    QCOMPARE(prompter.messages.constFirst().title, QStringLiteral("Suppliers"));
    QCOMPARE(reloads, 1);
    // The dialog is offered the three filters in this order, with .xls first.
    QCOMPARE(prompter.saveRequests.constFirst().filters,
             (QStringList{"Excel Workbook (.xls)", "Excel Workbook (.xlsx)", "CSV (.csv)"}));
    // Written privately, then given what the umask allows (022 here: rw-r--r--).
    struct stat st {};
    // stat works on the encoded local path; 0 means the file exists at the expected name.
    QCOMPARE(::stat(QFile::encodeName(dir.filePath(written)).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, mode_t(0644));
    QFile f(dir.filePath(written));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray head = f.read(8);
    if (written.endsWith(QLatin1String(".xls")))
        QVERIFY(head.startsWith("\xD0\xCF\x11\xE0"));   // an OLE2 compound file
    else if (written.endsWith(QLatin1String(".xlsx")))
        QVERIFY(head.startsWith("PK"));
    else
        QVERIFY(head.startsWith("\xEF\xBB\xBF"));
}

void ExportFlowTest::tooManyRowsForXlsRefusedBeforeWriting()
{
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    ReportView list;
    // 65,536 data rows is the smallest count this test expects to be refused for .xls.
    fill(list, 65536);
    prompter.files << dir.filePath(QStringLiteral("big.xls"));
    int reloads = 0;
    runExportCommand(&list, QStringLiteral("Dashboard"), [&] { ++reloads; });
    QCOMPARE(prompter.messages.size(), 1);
    // A refusal is titled with the function name, not the caller's title "Dashboard", and its text
    // points the user to .xlsx.
    QCOMPARE(prompter.messages.constFirst().title, QStringLiteral("ExportListview"));
    QVERIFY2(prompter.messages.constFirst().text.contains(QStringLiteral(".xlsx")),
             qPrintable(prompter.messages.constFirst().text));
    // No file at all, and no reload, shows that the check happens before anything is opened or
    // written.
    QCOMPARE(filesIn(dir.path()), QStringList());
    QCOMPARE(reloads, 0);

    // 65,535 data rows still fit.
    fill(list, 65535);
    // The record is cleared so that texts() below holds only the second run's messages.
    prompter.clear();
    prompter.files << dir.filePath(QStringLiteral("full.xls"));
    runExportCommand(&list, QStringLiteral("Dashboard"), [] {});
    QCOMPARE(prompter.texts(), QStringList{"Records successfully exported!"});
    QCOMPARE(filesIn(dir.path()), QStringList{"full.xls"});
}

void ExportFlowTest::badCallsAreRefused()
{
    ScriptedPrompter prompter;
    ReportView list;
    fill(list, 2);
    // A name made only of spaces is refused: the call returns false and shows one critical
    // message, without throwing.
    QVERIFY(!ExportListview(&list, QStringLiteral("   "), QStringLiteral("Sheet1"), false));
    QCOMPARE(prompter.texts(), QStringList{"No filename given."});
    QCOMPARE(prompter.messages.constFirst().icon, Icon::Critical);
    QCOMPARE(prompter.messages.constFirst().title, QStringLiteral("ExportListview"));

    QTemporaryDir dir;
    // With the last argument true, the failure comes as an InputError exception instead of a
    // message, and no file is created.
    QVERIFY_THROWS_EXCEPTION(InputError, ExportListview(&list, dir.filePath(QStringLiteral("a.xls")),
                                                        QStringLiteral("Sheet1"), true));
    QCOMPARE(filesIn(dir.path()), QStringList());
}

void ExportFlowTest::writeFailureTravelsAndLeavesNothing()
{
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    ReportView list;
    fill(list, 5);
    // The parent folders do not exist, so opening the file for writing has to fail.
    prompter.files << dir.filePath(QStringLiteral("missing/folder/list.xls"));
    try {
        runExportCommand(&list, QStringLiteral("Dashboard"), [] {});
        QFAIL("writing into a missing folder should fail");
    } catch (const FileError &e) {   // a file fault, not a database one
        // The error text names the folder, so the user can see which path failed.
        QVERIFY(e.description().contains(QStringLiteral("missing/folder")));
    }
    QVERIFY(prompter.messages.isEmpty());   // never "successfully exported"
    // AllEntries also lists folders, so a partly created missing/folder would fail this check as
    // well as a stray file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

QTEST_MAIN(ExportFlowTest)
#include "tst_exportflow.moc"
