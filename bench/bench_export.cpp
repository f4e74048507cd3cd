// Writes 65,535 history-like rows x 7 text columns as .xls, .xlsx and .csv.
// The cells are made up front (the same ones bench/xlwt_write.py makes), so
// only the writers are timed. Files go to $RAVLO_BENCH_DIR, else the temp
// folder; bench/export_peers.sh compares them with python3-xlwt.
#include "foundation/tablewriter.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

using namespace ravlo;

namespace {

constexpr int Rows = 65535;

// Same sequence as xlwt_write.py.
QList<QStringList> historyRows()
{
    QList<QStringList> rows;
    rows.reserve(Rows);
    quint32 x = 42;
    const auto next = [&x] { return x = (1103515245u * x + 12345u) & 0x7FFFFFFFu; };
    static const char *const fees[] = {"0.00", "0.01", "0.05", "0.10", "0.25"};
    for (int i = 0; i < Rows; ++i) {
        const quint32 whole = next() % 100000, cents = next() % 100, account = next() % 500;
        rows.append({QString::number(i + 1),
                     QStringLiteral("SENT-%1").arg(i + 1, 5, 10, QLatin1Char('0')),
                     QStringLiteral("%1.%2").arg(whole).arg(cents, 2, 10, QLatin1Char('0')),
                     QStringLiteral("ACC-%1").arg(account, 4, 10, QLatin1Char('0')),
                     QString::fromLatin1(fees[i % 5]),
                     QStringLiteral("Sent Coin"),
                     QStringLiteral("%1/%2/2024 %3:%4:%5")
                         .arg(1 + (i / 2000) % 12)
                         .arg(1 + (i / 70) % 28)
                         .arg((i * 7) % 24, 2, 10, QLatin1Char('0'))
                         .arg((i * 13) % 60, 2, 10, QLatin1Char('0'))
                         .arg((i * 29) % 60, 2, 10, QLatin1Char('0'))});
    }
    return rows;
}

const QList<QStringList> &data()
{
    static const QList<QStringList> rows = historyRows();
    return rows;
}

void writeTable(benchmark::State &state, ExportFormat format)
{
    const QList<QStringList> &rows = data();
    const TableSource table{{"Id", "Transaction", "Amount", "Account", "Fee", "Type", "Date"},
                            int(rows.size()),
                            [&rows](int r, int c) { return rows.at(r).at(c); }};
    const auto writer = TableWriter::create(format);
    const QString folder = qEnvironmentVariable("RAVLO_BENCH_DIR", QDir::tempPath());
    const QString path = QDir(folder).filePath(QStringLiteral("bench_export.") + writer->extension());
    for (auto _ : state) {
        // The program always writes a fresh temporary file; replacing an
        // existing one costs the file system extra work that is not ours.
        state.PauseTiming();
        QFile::remove(path);
        state.ResumeTiming();
        const ExportResult result = writer->write(path, QStringLiteral("Sheet1"), table, {});
        if (!result.ok) {
            state.SkipWithError(qPrintable(result.error));
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * rows.size());
}

void BM_WriteXls(benchmark::State &state) { writeTable(state, ExportFormat::Xls); }
void BM_WriteXlsx(benchmark::State &state) { writeTable(state, ExportFormat::Xlsx); }
void BM_WriteCsv(benchmark::State &state) { writeTable(state, ExportFormat::Csv); }

} // namespace

// With --benchmark_repetitions the minimum is reported beside the median: on
// a shared two-core machine it is the least disturbed figure.
double fastest(const std::vector<double> &times)
{
    return *std::min_element(times.begin(), times.end());
}

BENCHMARK(BM_WriteXls)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", fastest);
BENCHMARK(BM_WriteXlsx)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", fastest);
BENCHMARK(BM_WriteCsv)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", fastest);

BENCHMARK_MAIN();
