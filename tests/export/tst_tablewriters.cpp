// The export writers, checked through real files read back by independent
// readers: python3-xlrd (with a strict record walk, readback.py) and libfreexl
// for .xls, the zip parts for .xlsx, Python's csv module for .csv.
#include "foundation/tablewriter.h"
#include "foundation/xlswriter.h"
#include "foundation/xlsxwriter.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <freexl.h>

using namespace ravlo;

// Lets TableSource and ExportFormat be used as QFETCH data columns.
Q_DECLARE_METATYPE(ravlo::TableSource)
Q_DECLARE_METATYPE(ravlo::ExportFormat)

namespace {

using Grid = QList<QStringList>;

// Copies the rows into the cell function, so the source stays valid after `rows` goes away. The
// row count is the number of inner lists.
TableSource table(const QStringList &header, const Grid &rows)
{
    return {header, int(rows.size()), [rows](int r, int c) { return rows.at(r).at(c); }};
}

// Cells are computed on demand, so large tables need no stored rows.
TableSource generated(const QStringList &header, int rows, std::function<QString(int, int)> cell)
{
    return {header, rows, std::move(cell)};
}

// Header first, then each row with as many cells as TableSource::columnCount reports. This is the
// same shape the readers' results are turned into.
Grid gridOf(const TableSource &t)
{
    Grid grid{t.header};
    for (int r = 0; r < t.rowCount; ++r) {
        QStringList row;
        for (int c = 0; c < t.columnCount(); ++c)
            row << t.cell(r, c);
        grid << row;
    }
    return grid;
}

// A cell that is not a JSON string becomes an empty text.
Grid gridOf(const QJsonValue &rows)
{
    Grid grid;
    for (const QJsonValue &row : rows.toArray()) {
        QStringList cells;
        for (const QJsonValue &cell : row.toArray())
            cells << cell.toString();
        grid << cells;
    }
    return grid;
}

QString shortText(const QString &s)
{
    // Lengths are in UTF-16 units, e.g. 32767 "x" print as the first 40 and "... (32767 units)".
    return s.size() <= 40 ? s : QStringLiteral("%1... (%2 units)").arg(s.left(40)).arg(s.size());
}

// Empty when equal, else where the grids first differ.
QString difference(const Grid &actual, const Grid &expected)
{
    // Walks as far as the longer grid. A missing row reports the two row counts, e.g. "3 rows
    // read, 4 expected".
    for (qsizetype r = 0; r < std::max(actual.size(), expected.size()); ++r) {
        if (r >= actual.size() || r >= expected.size())
            return QStringLiteral("%1 rows read, %2 expected").arg(actual.size()).arg(expected.size());
        const QStringList &a = actual.at(r), &e = expected.at(r);
        for (qsizetype c = 0; c < std::max(a.size(), e.size()); ++c) {
            const QString av = c < a.size() ? a.at(c) : QStringLiteral("<none>");
            const QString ev = c < e.size() ? e.at(c) : QStringLiteral("<none>");
            if (av != ev)
                return QStringLiteral("row %1 column %2: read \"%3\", expected \"%4\"")
                    .arg(r).arg(c).arg(shortText(av), shortText(ev));
        }
    }
    return {};
}

// Runs readback.py with the kind and path, allowing up to ten minutes for the largest files. On a
// timeout or nonzero exit it prints the script's stderr and returns an empty object, which callers
// test with isEmpty().
QJsonObject readBack(const QString &kind, const QString &path)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(RAVLO_SOURCE_DIR "/tests/export/readback.py"), kind, path});
    if (!python.waitForFinished(600000) || python.exitCode() != 0) {
        qWarning().noquote() << python.readAllStandardError();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// `error` is set when a libfreexl call failed. `allText` turns false at the first cell that is not
// text. `strings` is the shared string count libfreexl reports.
struct FreexlBook {
    QString error;
    QStringList sheets;
    Grid rows;
    bool allText = true;
    unsigned strings = 0;
};

FreexlBook readWithFreexl(const QString &path)
{
    FreexlBook book;
    const void *handle = nullptr;
    // Records the failing step and its return code, closes the handle and returns the book with
    // the rows read so far.
    const auto fail = [&](const char *step, int rc) {
        book.error = QStringLiteral("%1 failed: %2").arg(QLatin1String(step)).arg(rc);
        freexl_close(handle);
        return book;
    };
    if (int rc = freexl_open(QFile::encodeName(path).constData(), &handle); rc != FREEXL_OK)
        return fail("freexl_open", rc);
    unsigned count = 0;
    // These return codes are not checked; a failed call leaves `count` at 0 and reads no sheet
    // names.
    freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count);
    freexl_get_info(handle, FREEXL_BIFF_STRING_COUNT, &book.strings);
    for (unsigned short i = 0; i < count; ++i) {
        const char *name = nullptr;
        if (int rc = freexl_get_worksheet_name(handle, i, &name); rc != FREEXL_OK)
            return fail("freexl_get_worksheet_name", rc);
        book.sheets << QString::fromUtf8(name);
    }
    // Only the first worksheet's cells are read.
    if (int rc = freexl_select_active_worksheet(handle, 0); rc != FREEXL_OK)
        return fail("freexl_select_active_worksheet", rc);
    unsigned rows = 0;
    unsigned short columns = 0;
    freexl_worksheet_dimensions(handle, &rows, &columns);
    for (unsigned r = 0; r < rows; ++r) {
        QStringList row;
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue value;
            if (int rc = freexl_get_cell_value(handle, r, c, &value); rc != FREEXL_OK)
                return fail("freexl_get_cell_value", rc);
            const bool text = value.type == FREEXL_CELL_TEXT || value.type == FREEXL_CELL_SST_TEXT;
            book.allText = book.allText && text;
            // A cell of any other type becomes an empty text, and allText records that it was not
            // text.
            row << (text ? QString::fromUtf8(value.value.text_value) : QString());
        }
        book.rows << row;
    }
    freexl_close(handle);
    return book;
}

// Number of DIFAT sectors in a compound file's header.
quint32 difatSectors(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray header = file.read(512);
    // Reads the little-endian 32-bit count at offset 0x48. A file shorter than the 512-byte
    // header, or one that cannot be opened, gives 0.
    return header.size() == 512 ? qFromLittleEndian<quint32>(header.constData() + 0x48) : 0;
}

// A table whose second string starts when `free` bytes are left in the SST
// record. The record body opens with 8 bytes of counts, then "h" (3 + 1),
// then a compressed filler of 3 + n bytes, so n = 8224 - 8 - 4 - 3 - free.
TableSource boundaryTable(int free, const QString &next)
{
    // 8209 is 8224 − 8 − 4 − 3. For example, free 0 gives 8209 "x" and free 4 gives 8205, with
    // `next` as the second string and "after" as a third.
    return table({QStringLiteral("h")},
                 {{QString(8209 - free, u'x')}, {next}, {QStringLiteral("after")}});
}

} // namespace

class TableWritersTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void xls_data();
    void xls();
    void csv_data();
    void csv();
    void csvLoneEmptyColumn();
    void xlsx();
    void cancel_data();
    void cancel();
    void unwritablePath_data();
    void unwritablePath();

private:
    QTemporaryDir m_dir;
};

// Each row gives a sheet name and the name expected back, the table written, and the expected text
// when writing changes it (an empty header means the same as the table). It also gives whether the
// writer must refuse, the SST checks and an expected libfreexl failure.
void TableWritersTest::xls_data()
{
    QTest::addColumn<QString>("sheetName");
    QTest::addColumn<QString>("expectedSheet");
    QTest::addColumn<TableSource>("table");
    QTest::addColumn<TableSource>("expected");        // when the written text differs
    QTest::addColumn<bool>("refused");
    QTest::addColumn<int>("sstUnique");               // -1: not checked
    QTest::addColumn<int>("firstSstRecord");          // length of the SST record; -1: not checked
    QTest::addColumn<QString>("freexlLimit");         // why libfreexl cannot read it, if it cannot

    const QString sheet = QStringLiteral("Sheet1");
    const TableSource same;
    // Both are files that Excel and xlrd read; xlwt's output hits them too.
    const QString emptyString = QStringLiteral("libfreexl 1.0.6 refuses a shared string table "
                                               "holding an empty string");
    const QString longString = QStringLiteral("libfreexl 1.0.6 refuses or cuts a string spanning "
                                              "more than two records");

    QTest::newRow("header only") << sheet << sheet
        << table({"Id", "Name ü"}, {}) << same << false << 2 << -1 << QString();

    QTest::newRow("non-Latin-1 and emoji") << QStringLiteral("Verlauf €") << QStringLiteral("Verlauf €")
        << table({"Name", "Text"},
                 {{"Zürich", "€ 5,00"},
                  {"日本語", "😀 smile"},
                  {"tab\there", "line\nbreak\r\nend"},
                  {" lead", "trail "}})
        << same << false << 10 << -1 << QString();

    QTest::newRow("empty texts stay text cells") << sheet << sheet
        << table({"", "B"}, {{"a", ""}, {"", ""}}) << same << false << 3 << -1 << emptyString;
    // A NULL read from the database is a null text: nothing to copy from (UBSan's run catches it).
    QTest::newRow("null texts stay empty cells") << sheet << sheet
        << table({"A", "B"}, {{QString(), "x"}, {"y", QString()}, {QString(), QString()}}) << same << false << 5
        << -1 << emptyString;

    // The next string's header would land in the last bytes of the SST record
    // (0 free: it starts the CONTINUE; 4 free: "a" fits, "bc" continues).
    for (int free : {0, 1, 2, 3, 4}) {
        QTest::addRow("sst header at record end, %d free", free) << sheet << sheet
            << boundaryTable(free, QStringLiteral("abc")) << same << false << 4
            << (free == 4 ? 8224 : 8224 - free) << QString();
    }
    QTest::newRow("sst wide string, header fits but not its first char") << sheet << sheet
        << boundaryTable(4, QStringLiteral("€uro")) << same << false << 4 << 8220 << QString();

    // UTF-16 strings crossing CONTINUE records at odd and even offsets; the
    // emoji would lose a surrogate pair's halves to two records if cut blindly.
    QTest::newRow("utf-16 across CONTINUE, odd space") << sheet << sheet
        << boundaryTable(8, QStringLiteral("€").repeated(4000)) << same << false << 4 << 8223 << QString();
    for (int free : {9, 11}) {
        QTest::addRow("surrogate pairs across CONTINUE, %d free", free) << sheet << sheet
            << boundaryTable(free, QStringLiteral("😀").repeated(2000)) << same << false << 4
            << (free == 9 ? 8222 : 8224) << QString();   // 9: a pair would not fit in 6 bytes
    }
    QTest::newRow("surrogate pairs across two CONTINUEs") << sheet << sheet
        << boundaryTable(9, QStringLiteral("😀").repeated(5000)) << same << false << 4 << -1 << longString;

    QTest::newRow("repeated strings share one entry") << sheet << sheet
        << generated({"Kind", "Account"}, 1000, [](int r, int c) {
               return c == 0 ? (r % 100 == 0 ? QStringLiteral("Kind") : QStringLiteral("Sent Coin"))
                             : QStringLiteral("ACC-%1").arg(r % 7);
           })
        << same << false << 10 << -1 << QString();

    // Cells are cut to 32767 UTF-16 units. The last one is 32766 "a", a surrogate pair and "b",
    // 32769 units, and cutting at 32767 would split the pair, so both halves and the "b" are
    // dropped.
    QTest::newRow("longest cell texts") << sheet << sheet
        << table({"long"},
                 {{QString(32767, u'x')},
                  {QString(32768, u'y')},
                  {QStringLiteral("€").repeated(32768)},
                  {QString(32766, u'a') + QStringLiteral("😀b")}})
        << table({"long"},
                 {{QString(32767, u'x')},
                  {QString(32767, u'y')},
                  {QStringLiteral("€").repeated(32767)},
                  {QString(32766, u'a')}})
        << false << 5 << -1 << longString;

    // Above ~7 MB the container needs DIFAT sectors.
    const auto cell = [](int r, int c) { return QStringLiteral("row %1, column %2").arg(r).arg(c); };
    QTest::newRow("65,535 data rows") << sheet << sheet
        << generated({"A", "B", "C", "D", "E", "F", "G"}, XlsWriter::MaxDataRows, cell)
        << same << false << -1 << -1 << QString();
    QTest::newRow("65,536 data rows refused") << sheet << sheet
        << generated({"A"}, XlsWriter::MaxDataRows + 1, cell) << same << true << -1 << -1 << QString();
    QStringList wide;
    for (int c = 0; c < 257; ++c)
        wide << QString::number(c);
    // The expected sheet name drops "/", ":", "[" and "]".
    QTest::newRow("256 columns") << QStringLiteral("a/b:c[1]") << QStringLiteral("abc1")
        << generated(wide.mid(0, 256), 2, cell) << same << false << -1 << -1 << QString();
    // All 257 column names from `wide` make one column too many.
    QTest::newRow("257 columns refused") << sheet << sheet
        << generated(wide, 2, cell) << same << true << -1 << -1 << QString();
}

void TableWritersTest::xls()
{
    QFETCH(QString, sheetName);
    QFETCH(QString, expectedSheet);
    QFETCH(TableSource, table);
    QFETCH(TableSource, expected);
    QFETCH(bool, refused);
    QFETCH(int, sstUnique);
    QFETCH(int, firstSstRecord);
    QFETCH(QString, freexlLimit);

    const auto writer = TableWriter::create(ExportFormat::Xls);
    // Each row writes its own file, named after the data tag.
    const QString path = m_dir.filePath(QStringLiteral("%1.xls").arg(QTest::currentDataTag()));
    // The limits are checked first, and write() must refuse with exactly that message. A refusal
    // is not a cancellation and leaves no file behind.
    const QString limits = writer->checkLimits(table);
    const ExportResult result = writer->write(path, sheetName, table, {});
    if (refused) {
        QVERIFY2(limits.contains(QLatin1String(".xlsx")), qPrintable(limits));
        QVERIFY(!result.ok);
        QVERIFY(!result.cancelled);
        QCOMPARE(result.error, limits);
        QVERIFY(!QFile::exists(path));
        return;
    }
    QVERIFY(limits.isEmpty());
    QVERIFY2(result.ok, qPrintable(result.error));
    // Only the 65,535-row table is large enough to need the extra checks on file size and DIFAT
    // sectors.
    if (table.rowCount == XlsWriter::MaxDataRows) {
        QVERIFY(QFileInfo(path).size() > 7 * 1024 * 1024);
        QVERIFY(difatSectors(path) > 0);
    }

    // `expected` is used only when its header is set; the default TableSource `same` has an empty
    // header.
    const Grid want = gridOf(expected.header.isEmpty() ? table : expected);
    const int columns = int(want.first().size());
    const QJsonObject xlrd = readBack(QStringLiteral("xls"), path);
    QVERIFY(!xlrd.isEmpty());
    QVERIFY2(xlrd[u"problems"].toArray().isEmpty(),
             qPrintable(QJsonDocument(xlrd[u"problems"].toArray()).toJson()));
    QCOMPARE(xlrd[u"biff"].toInt(), 80);
    QCOMPARE(xlrd[u"codepage"].toInt(), 1200);
    QCOMPARE(xlrd[u"sheets"].toArray(), QJsonArray{expectedSheet});
    const QString xlrdDiff = difference(gridOf(xlrd[u"rows"]), want);
    QVERIFY2(xlrdDiff.isEmpty(), qPrintable(QStringLiteral("xlrd: ") + xlrdDiff));
    QVERIFY(xlrd[u"all_text"].toBool());
    QVERIFY(xlrd[u"header_bold"].toBool());
    QCOMPARE(xlrd[u"dimensions"].toArray(), (QJsonArray{int(want.size()), columns}));
    // Every cell, header included, is a shared string, e.g. "header only" gives 1 row × 2 columns
    // = 2.
    QCOMPARE(xlrd[u"sst_total"].toInt(), int(want.size()) * columns);
    if (sstUnique >= 0)
        QCOMPARE(xlrd[u"sst_unique"].toInt(), sstUnique);
    if (firstSstRecord >= 0)
        QCOMPARE(xlrd[u"sst_records"].toArray().first().toInt(), firstSstRecord);

    const FreexlBook freexl = readWithFreexl(path);
    const QString freexlDiff = freexl.error.isEmpty() ? difference(freexl.rows, want) : freexl.error;
    // With Abort, the expected failure ends the row at this check. An unexpected pass is reported
    // by QtTest as XPASS.
    if (!freexlLimit.isEmpty())
        QEXPECT_FAIL("", qPrintable(freexlLimit), Abort);
    QVERIFY2(freexlDiff.isEmpty(), qPrintable(QStringLiteral("freexl: ") + freexlDiff));
    QCOMPARE(freexl.sheets, QStringList{expectedSheet});
    QVERIFY(freexl.allText);
    // libfreexl's string count must match the distinct count xlrd found.
    QCOMPARE(int(freexl.strings), xlrd[u"sst_unique"].toInt());
}

// A cell starting with "=", "@", "+" or "-" gets a leading apostrophe, while plain numbers like
// "-5", "-3.25" and "+1,250.50" stay as they are. Fields holding a comma, quote or line break are
// quoted, with inner quotes doubled.
void TableWritersTest::csv_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QByteArray>("field");    // as written
    QTest::addColumn<QString>("readAs");      // as a CSV reader sees it

    QTest::newRow("plain") << "Sent Coin" << QByteArray("Sent Coin") << "Sent Coin";
    QTest::newRow("empty") << "" << QByteArray("") << "";
    QTest::newRow("comma") << "1,250.00" << QByteArray("\"1,250.00\"") << "1,250.00";
    QTest::newRow("quotes") << "say \"hi\"" << QByteArray("\"say \"\"hi\"\"\"") << "say \"hi\"";
    QTest::newRow("line feed") << "a\nb" << QByteArray("\"a\nb\"") << "a\nb";
    QTest::newRow("crlf") << "a\r\nb" << QByteArray("\"a\r\nb\"") << "a\r\nb";
    QTest::newRow("utf-8") << "Zürich 😀" << QByteArray("Zürich 😀") << "Zürich 😀";
    QTest::newRow("formula") << "=SUM(A1:A2)" << QByteArray("'=SUM(A1:A2)") << "'=SUM(A1:A2)";
    QTest::newRow("formula with comma") << "=IF(A1,1,2)" << QByteArray("\"'=IF(A1,1,2)\"")
                                        << "'=IF(A1,1,2)";
    QTest::newRow("at") << "@cmd" << QByteArray("'@cmd") << "'@cmd";
    QTest::newRow("plus expression") << "+1+2" << QByteArray("'+1+2") << "'+1+2";
    QTest::newRow("minus text") << "-cmd|' /C calc'!A0" << QByteArray("'-cmd|' /C calc'!A0")
                                << "'-cmd|' /C calc'!A0";
    QTest::newRow("lone minus") << "-" << QByteArray("'-") << "'-";
    QTest::newRow("negative integer") << "-5" << QByteArray("-5") << "-5";
    QTest::newRow("negative decimal") << "-3.25" << QByteArray("-3.25") << "-3.25";
    QTest::newRow("positive grouped") << "+1,250.50" << QByteArray("\"+1,250.50\"") << "+1,250.50";
}

void TableWritersTest::csv()
{
    QFETCH(QString, cell);
    QFETCH(QByteArray, field);
    QFETCH(QString, readAs);

    const QString path = m_dir.filePath(QStringLiteral("%1.csv").arg(QTest::currentDataTag()));
    const ExportResult result = TableWriter::create(ExportFormat::Csv)
        ->write(path, QStringLiteral("Sheet1"), table({"Value", "Next"}, {{cell, "x"}}), {});
    QVERIFY2(result.ok, qPrintable(result.error));

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The whole file is compared: a UTF-8 byte order mark, the header, then the one row, each line
    // ending in CRLF.
    QCOMPARE(file.readAll(), "\xEF\xBB\xBFValue,Next\r\n" + field + ",x\r\n");

    const QJsonObject parsed = readBack(QStringLiteral("csv"), path);
    QVERIFY(parsed[u"bom"].toBool());
    const QString diff = difference(gridOf(parsed[u"rows"]), {{"Value", "Next"}, {readAs, "x"}});
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void TableWritersTest::csvLoneEmptyColumn()
{
    // With one column an empty cell must not become a blank line, which
    // readers take for no row at all.
    const QString path = m_dir.filePath(QStringLiteral("one column.csv"));
    QVERIFY(TableWriter::create(ExportFormat::Csv)
                ->write(path, QStringLiteral("Sheet1"), table({"Note"}, {{""}, {"x"}}), {})
                .ok);
    const QString diff = difference(gridOf(readBack(QStringLiteral("csv"), path)[u"rows"]),
                                    {{"Note"}, {""}, {"x"}});
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void TableWritersTest::xlsx()
{
    // Covers XML escaping, "_x0041_" left as text rather than decoded, a control character, and
    // cells over the length limit.
    const TableSource source = table(
        {"Id", "Text", "Amount"},
        {{"SENT-00042", "Zürich & <Co> \"quoted\"", "-3.25"},
         {"2", "日本語 😀", "=1+1"},
         {"3", " lead and trail ", "line\nbreak"},
         {"_x0041_ stays", "bell \x07 escaped", ""},
         {"4", QString(32768, u'y'), QString(32766, u'a') + QStringLiteral("😀")}});
    Grid want = gridOf(source);
    // Row 5 is the last data row, since row 0 is the header: 32768 "y" are cut to 32767, and 32766
    // "a" plus a surrogate pair lose both halves of the pair.
    want[5][1].chop(1);
    want[5][2].chop(2);

    const QString path = m_dir.filePath(QStringLiteral("table.xlsx"));
    const ExportResult result = TableWriter::create(ExportFormat::Xlsx)
        ->write(path, QStringLiteral("History"), source, {});
    QVERIFY2(result.ok, qPrintable(result.error));

    const QJsonObject book = readBack(QStringLiteral("xlsx"), path);
    QCOMPARE(book[u"sheets"].toArray(), QJsonArray{"History"});
    const QString diff = difference(gridOf(book[u"rows"]), want);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    QVERIFY(book[u"header_bold"].toBool());

    const auto writer = TableWriter::create(ExportFormat::Xlsx);
    // The limit check uses only the header and row count; no cell function is given.
    QVERIFY(writer->checkLimits({{"A"}, XlsxTableWriter::MaxDataRows, {}}).isEmpty());
    QVERIFY(!writer->checkLimits({{"A"}, XlsxTableWriter::MaxDataRows + 1, {}}).isEmpty());
}

// Each format with its file extension and the filter text it must report.
void TableWritersTest::cancel_data()
{
    QTest::addColumn<ExportFormat>("format");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("filter");

    QTest::newRow("xls") << ExportFormat::Xls << "xls" << "Excel Workbook (.xls)";
    QTest::newRow("xlsx") << ExportFormat::Xlsx << "xlsx" << "Excel Workbook (.xlsx)";
    QTest::newRow("csv") << ExportFormat::Csv << "csv" << "CSV (.csv)";
}

void TableWritersTest::cancel()
{
    QFETCH(ExportFormat, format);
    QFETCH(QString, extension);
    QFETCH(QString, filter);

    const auto writer = TableWriter::create(format);
    QCOMPARE(writer->format(), format);
    QCOMPARE(writer->extension(), extension);
    QCOMPARE(writer->filterText(), filter);

    // The user cancels at the second report.
    QList<int> reports;
    // Returning false cancels. The first report (1 < 2) goes on and the second stops the write, so
    // exactly two reports are expected.
    const auto progress = [&](int done, int total) {
        reports << done;
        return total == 20000 && reports.size() < 2;
    };
    const QString path = m_dir.filePath(QStringLiteral("cancelled.") + extension);
    const ExportResult result = writer->write(path, QStringLiteral("Sheet1"),
        generated({"A", "B"}, 20000, [](int r, int c) { return QString::number(r * 2 + c); }), progress);
    QVERIFY(!result.ok);
    QVERIFY(result.cancelled);
    QCOMPARE(reports, (QList<int>{TableWriter::ProgressStep, 2 * TableWriter::ProgressStep}));
    // A cancelled write leaves no file behind.
    QVERIFY(!QFile::exists(path));
}

void TableWritersTest::unwritablePath_data()
{
    // Reuses cancel's columns; only `format` and `extension` are fetched.
    cancel_data();
}

void TableWritersTest::unwritablePath()
{
    QFETCH(ExportFormat, format);
    QFETCH(QString, extension);

    // The folder does not exist, so the file cannot be created; the error must name the path.
    const QString path = m_dir.filePath(QStringLiteral("no such folder/out.") + extension);
    const ExportResult result = TableWriter::create(format)->write(
        path, QStringLiteral("Sheet1"), table({"A"}, {{"1"}}), {});
    QVERIFY(!result.ok);
    QVERIFY(!result.cancelled);
    QVERIFY2(result.error.contains(QLatin1String("no such folder")), qPrintable(result.error));
}

// QTEST_GUILESS_MAIN provides the main() that runs the test object.
QTEST_GUILESS_MAIN(TableWritersTest)
#include "tst_tablewriters.moc"
