// The report list with 100,000 wallet-history rows of 7 columns: filling,
// sorting by amount, date and text, and the memory the rows hold.
//
//   QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 build/bench/bench_reportview

#include "foundation/reportview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <malloc.h>
#include <random>

using namespace ravlo;

namespace {

// The Column enum follows the order in which setUpColumns adds columns and historyRows fills each
// row.
constexpr int kRows = 100000;
enum Column { Date, Type, TxId, From, To, Amount, Balance, ColumnCount };

// Thirty-four characters: the first is always '1' and each of the other 33 comes from alphabet;
// subtracting one from sizeof leaves out the terminating null, so the null is never drawn.
QString address(std::mt19937 &random)
{
    static const char alphabet[] = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";
    QString text(34, QChar(u'1'));
    for (int i = 1; i < 34; ++i)
        text[i] = QLatin1Char(alphabet[random() % (sizeof(alphabet) - 1)]);
    return text;
}

// 123456789 cents gives whole "1234567", with commas inserted at 4 and then at 1 to make
// "1,234,567", and 89 cents makes "1,234,567.89"; callers here pass only non-negative values.
QString grouped(qint64 cents)
{
    QString whole = QString::number(cents / 100);
    for (int i = int(whole.size()) - 3; i > 0; i -= 3)
        whole.insert(i, u',');
    return whole + u'.' + QString::number(cents % 100).rightJustified(2, u'0');
}

// Rows as fresh texts, the way a database read hands them over.
QVector<QStringList> historyRows(int count, unsigned seed = 7)
{
    // A fixed seed gives the same rows on every call with that seed, so runs can be compared.
    std::mt19937 random(seed);
    static const QString types[] = {"Sent", "Received", "Exchange"};
    static const QString prefixes[] = {"SENT-", "Rcvd-", "EXH-"};
    QVector<QStringList> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        const int type = int(random() % 3);
        const int hour = int(random() % 12) + 1;
        // Seven texts in Column order: a date such as "3/14/2019 9:05:07 AM" (days 1 to 28, so
        // every date is valid), the type and an ID prefix that share one index, an amount up to
        // 999,999.99, and a balance below 10,000.
        rows.append({
            QString("%1/%2/%3 %4:%5:%6 %7")
                .arg(random() % 12 + 1).arg(random() % 28 + 1).arg(2015 + random() % 10)
                .arg(hour).arg(random() % 60, 2, 10, QChar(u'0')).arg(random() % 60, 2, 10, QChar(u'0'))
                .arg(random() % 2 ? "AM" : "PM"),
            types[type],
            prefixes[type] + QString::number(i + 1),
            address(random),
            address(random),
            grouped(qint64(random() % 100000000)),
            QString::number(double(random() % 10000000) / 1000.0, 'g', 12),
        });
    }
    return rows;
}

void setUpColumns(ReportView &view)
{
    // Amount and Balance are right-aligned.
    view.addColumn("Date", 2400);
    view.addColumn("Type", 1200);
    view.addColumn("Transaction ID", 1800);
    view.addColumn("From", 4200);
    view.addColumn("To", 4200);
    view.addColumn("Amount", 1800, Qt::AlignRight);
    view.addColumn("Balance", 1800, Qt::AlignRight);
}

struct ShownView {
    ShownView()
    {
        setUpColumns(view);
        // Showing the view and handling its pending events happens here, so no timed step includes
        // them.
        view.resize(1000, 600);
        view.show();
        QApplication::processEvents();
    }
    ReportView view;
};

long statusKb(const char *field)
{
    // Linux only: reads a line such as "VmRSS:   12345 kB" and returns 12345, or -1 when the file
    // does not open or no line starts with field.
    QFile file("/proc/self/status");
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : file.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLong();
    return -1;
}

// setRows on an empty list, then the events that lay out and paint the view.
void BM_Fill(benchmark::State &state)
{
    ShownView shown;
    for (auto _ : state) {
        // Clearing the view and building the rows stay outside the timer; only setRows and the
        // layout and paint events it causes are timed.
        shown.view.clearRows();
        QApplication::processEvents();
        QVector<QStringList> rows = historyRows(kRows);
        QElapsedTimer timer;
        timer.start();
        shown.view.setRows(std::move(rows));
        QApplication::processEvents();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}

// The same, replacing 100,000 shown rows (their texts are freed on the way).
void BM_Refill(benchmark::State &state)
{
    ShownView shown;
    // Seed 1 differs from the seed of the timed rows, so each iteration replaces different texts.
    shown.view.setRows(historyRows(kRows, 1));
    QApplication::processEvents();
    for (auto _ : state) {
        QVector<QStringList> rows = historyRows(kRows);
        QElapsedTimer timer;
        timer.start();
        shown.view.setRows(std::move(rows));
        QApplication::processEvents();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}

// A header click on a column not sorted before: keys, sort, relayout, paint.
void sortColumn(benchmark::State &state, int column)
{
    ShownView shown;
    shown.view.setRows(historyRows(kRows));
    QApplication::processEvents();
    for (auto _ : state) {
        // These calls and their events run before the timer starts and leave the view sorted on
        // another column, so the measured click lands on a column that is not the current sort.
        shown.view.sortBy(-1, Qt::AscendingOrder);
        shown.view.sortBy(column == TxId ? Type : TxId, Qt::AscendingOrder);   // other keys cached
        QApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        shown.view.sortByColumnClick(column);
        QApplication::processEvents();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}

void BM_SortAmount(benchmark::State &state) { sortColumn(state, Amount); }
void BM_SortDate(benchmark::State &state) { sortColumn(state, Date); }
void BM_SortTextType(benchmark::State &state) { sortColumn(state, Type); }
void BM_SortTextTxId(benchmark::State &state) { sortColumn(state, TxId); }

// A second click on the sorted column: keys are reused.
void BM_ReverseAmount(benchmark::State &state)
{
    ShownView shown;
    shown.view.setRows(historyRows(kRows));
    shown.view.sortBy(Amount, Qt::AscendingOrder);
    QApplication::processEvents();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        shown.view.sortByColumnClick(Amount);
        QApplication::processEvents();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}

// Manual time counts only what each benchmark's own timer measures; five iterations per
// repetition, and only the aggregates over three repetitions are printed.
#define REPORT_BENCH(fn) \
    BENCHMARK(fn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3) \
        ->ReportAggregatesOnly(true)

REPORT_BENCH(BM_Fill);
REPORT_BENCH(BM_Refill);
REPORT_BENCH(BM_SortAmount);
REPORT_BENCH(BM_SortDate);
REPORT_BENCH(BM_SortTextType);
REPORT_BENCH(BM_SortTextTxId);
REPORT_BENCH(BM_ReverseAmount);

// What 100,000 history rows held in a shown list cost, before any benchmark
// runs so the peak is the list's own.
void reportMemory()
{
    ShownView shown;
    const long before = statusKb("VmRSS:");
    shown.view.setRows(historyRows(kRows));
    QApplication::processEvents();
    shown.view.sortByColumnClick(Amount);
    QApplication::processEvents();
    // glibc's counters: uordblks is the arena bytes in use and hblkhd is the bytes in mmapped
    // blocks.
    const struct mallinfo2 heap = mallinfo2();
    std::printf("memory: RSS %ld kB before the rows, %ld kB holding %d rows x %d columns "
                "sorted by amount (heap in use %zu kB); peak (VmHWM) %ld kB\n",
                before, statusKb("VmRSS:"), kRows, int(ColumnCount),
                (heap.uordblks + heap.hblkhd) / 1024, statusKb("VmHWM:"));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    reportMemory();
    // QApplication has already removed the arguments it handles; any flag still unrecognized ends
    // the program with status 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
