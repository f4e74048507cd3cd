// The export command around the writers: names, formats, limits and failures.
#include "foundation/errors.h"
#include "foundation/exportflow.h"
#include "foundation/reportview.h"
#include "foundation/sharedresources.h"
#include "foundation/signedin.h"
#include "support/scriptedprompter.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

using namespace ravlo;
using ravlo::test::ScriptedPrompter;

namespace {
void fill(ReportView &list, int rows)
{
    list.clearColumns();
    list.addColumn(QStringLiteral("Code"), 1500);
    list.addColumn(QStringLiteral("Name"), 2300);
    QVector<QStringList> data;
    data.reserve(rows);
    for (int r = 0; r < rows; ++r)
        data.append({QString::number(r), QStringLiteral("row %1").arg(r)});
    list.setRows(std::move(data));
}

QStringList filesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}
} // namespace

class ExportFlowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { ::umask(022); }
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
};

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
    prompter.files << dir.filePath(typed);
    prompter.chosenFilters << filter;
    ReportView list;
    fill(list, 3);
    int reloads = 0;
    runExportCommand(&list, QStringLiteral("Suppliers"), [&] { ++reloads; });
    QCOMPARE(filesIn(dir.path()), QStringList{written});
    QCOMPARE(prompter.texts(), QStringList{"Records successfully exported!"});
    QCOMPARE(prompter.messages.constFirst().title, QStringLiteral("Suppliers"));
    QCOMPARE(reloads, 1);
    QCOMPARE(prompter.saveRequests.constFirst().filters,
             (QStringList{"Excel Workbook (.xls)", "Excel Workbook (.xlsx)", "CSV (.csv)"}));
    // Written privately, then given what the umask allows (022 here: rw-r--r--).
    struct stat st {};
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
    fill(list, 65536);
    prompter.files << dir.filePath(QStringLiteral("big.xls"));
    int reloads = 0;
    runExportCommand(&list, QStringLiteral("Dashboard"), [&] { ++reloads; });
    QCOMPARE(prompter.messages.size(), 1);
    QCOMPARE(prompter.messages.constFirst().title, QStringLiteral("ExportListview"));
    QVERIFY2(prompter.messages.constFirst().text.contains(QStringLiteral(".xlsx")),
             qPrintable(prompter.messages.constFirst().text));
    QCOMPARE(filesIn(dir.path()), QStringList());
    QCOMPARE(reloads, 0);

    // 65,535 data rows still fit.
    fill(list, 65535);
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
    QVERIFY(!ExportListview(&list, QStringLiteral("   "), QStringLiteral("Sheet1"), false));
    QCOMPARE(prompter.texts(), QStringList{"No filename given."});
    QCOMPARE(prompter.messages.constFirst().icon, Icon::Critical);
    QCOMPARE(prompter.messages.constFirst().title, QStringLiteral("ExportListview"));

    QTemporaryDir dir;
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
    prompter.files << dir.filePath(QStringLiteral("missing/folder/list.xls"));
    try {
        runExportCommand(&list, QStringLiteral("Dashboard"), [] {});
        QFAIL("writing into a missing folder should fail");
    } catch (const FileError &e) {   // a file fault, not a database one
        QVERIFY(e.description().contains(QStringLiteral("missing/folder")));
    }
    QVERIFY(prompter.messages.isEmpty());   // never "successfully exported"
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

QTEST_MAIN(ExportFlowTest)
#include "tst_exportflow.moc"
