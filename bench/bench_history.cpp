// Showing a large transaction history: the query, the fetch and the fill of the
// list, against plainly reading the same rows into memory; the sort by Amount;
// the peak memory. Runs on SQLite, and on MariaDB when RAVLO_BENCH_MYSQL_PORT
// (plus _USER, _PASSWORD, _NAME) is set.
//
//   build/bench/bench_history [rows]
//   build/bench/bench_history --memory [rows]   peak memory of the dashboard holding the rows
#include "benchsupport.h"
#include "foundation/db.h"
#include "foundation/reportview.h"
#include "foundation/sharedresources.h"
#include "foundation/signedin.h"
#include "wallet/frm_ravlo_transactions.h"
#include "wallet/wallethistory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <memory>
#include <cstdio>

using namespace ravlo;
using ravlo::bench::median;
using ravlo::bench::openSqlite;

namespace {
long peakRssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    f.open(QIODevice::ReadOnly);
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

void seed(int rows)
{
    Db::ExecuteCommand(QStringLiteral("DELETE FROM uwdlogs"));
    Db::transaction([&] {
        const QString sql = QStringLiteral("INSERT INTO uwdlogs (user_id, trxid, amount, toacc, charge, %1, description, "
                                           "flag, status, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, '1', '0', ?)")
                                .arg(Db::dialect().quoteIdentifier(QStringLiteral("desc")));
        QSqlQuery q(Db::connection());
        q.prepare(sql);
        for (int i = 1; i <= rows; ++i) {
            const bool sent = i % 2;
            q.bindValue(0, 1);
            q.bindValue(1, QStringLiteral("%1-%2").arg(sent ? "SENT" : "Rcvd").arg(i, 6, 10, QLatin1Char('0')));
            q.bindValue(2, QString::number((i * 7919) % 100000 / 100.0, 'f', 2));
            q.bindValue(3, QString::number(1000 + i % 50));
            q.bindValue(4, QString::number(i % 5 * 0.25));
            q.bindValue(5, sent ? QVariant(QStringLiteral("Sent Coin")) : QVariant());
            q.bindValue(6, sent ? QStringLiteral("Sent Coin") : QStringLiteral("Received Coin"));
            q.bindValue(7, QStringLiteral("%1/%2/20%3").arg(1 + i % 12).arg(1 + i % 28).arg(18 + i % 8));
            if (!q.exec())
                throw DbError(q.lastError().nativeErrorCode(), q.lastError().text());
        }
    });
}

void run(const char *backend, int rows)
{
    seed(rows);
    const QString sql = QStringLiteral("SELECT uwdlogs.id, uwdlogs.trxid, uwdlogs.amount, uwdlogs.toacc, uwdlogs.charge, uwdlogs.%1, "
                                       "uwdlogs.description, uwdlogs.created_at FROM uwdlogs WHERE uwdlogs.user_id = ?")
                            .arg(Db::dialect().quoteIdentifier(QStringLiteral("desc")));
    const QString wholeRows = QStringLiteral("SELECT uwdlogs.* FROM uwdlogs WHERE uwdlogs.user_id = ?");
    QVector<double> plain, whole, fetched, shown, sorted;
    for (int round = 0; round < 11; ++round) {
        // Both sides are timed from the query to the rows in memory; freeing them
        // afterwards is left out of both.
        QElapsedTimer t;
        // The floor: read every value of every row into memory, once with the
        // columns the list shows and once whole rows.
        for (const QString *statement : {&sql, &wholeRows}) {
            QVector<QVector<QVariant>> data;
            t.start();
            QSqlQuery q(Db::connection());
            q.setForwardOnly(true);
            q.prepare(*statement);
            q.addBindValue(1);
            q.exec();
            const int n = q.record().count();
            while (q.next()) {
                QVector<QVariant> row(n);
                for (int c = 0; c < n; ++c)
                    row[c] = q.value(c);
                data.append(std::move(row));
            }
            (statement == &sql ? plain : whole) << t.nsecsElapsed() / 1e6;
            if (data.size() != rows)
                std::fprintf(stderr, "read %lld rows\n", qlonglong(data.size()));
        }

        auto list = std::make_unique<ReportView>();
        list->resize(1000, 600);
        t.restart();
        for (int c = 0; c < WalletHistory::headers().size(); ++c)
            list->addColumn(WalletHistory::headers().at(c), WalletHistory::widthsTwips().at(c));
        QVector<QStringList> texts = WalletHistory::forAccount(QStringLiteral("1"));
        fetched << t.nsecsElapsed() / 1e6;
        list->setRows(std::move(texts), i16x16().icon(8));
        QCoreApplication::processEvents();
        shown << t.nsecsElapsed() / 1e6;

        t.restart();
        list->sortByColumnClick(2);   // Amount
        sorted << t.nsecsElapsed() / 1e6;
        if (list->rowCount() != rows)
            std::fprintf(stderr, "list holds %d rows\n", list->rowCount());
    }
    // Each round times both sides back to back, so the ratio is taken per round:
    // a neighbour slowing the machine for a while moves both sides alike.
    QVector<double> ratios, wholeRatios;
    for (int i = 0; i < shown.size(); ++i) {
        ratios << shown.at(i) / plain.at(i);
        wholeRatios << shown.at(i) / whole.at(i);
    }
    const double ratio = median(ratios);
    std::printf("%-8s rows=%d  read into memory: %.0f ms   query+fetch+fill: %.0f ms (x%.2f, target <= 1.20)   "
                "sort by Amount: %.0f ms (target <= 300)   peak RSS: %ld MB (target <= 150)\n"
                "         of which reading the rows as list texts: %.0f ms, filling the list: %.0f ms;"
                " reading whole rows (uwdlogs.*) into memory: %.0f ms (x%.2f)\n",
                backend, rows, median(plain), median(shown), ratio, median(sorted), peakRssKb() / 1024,
                median(fetched), median(shown) - median(fetched), median(whole), median(wholeRatios));
}
// A fresh process that opens the dashboard on the rows, as the program does after
// a login, and reports its peak memory.
int memory(int rows)
{
    QTemporaryDir dir;
    openSqlite(dir);
    seed(rows);
    Db::close();
    const long before = peakRssKb();
    openSqlite(dir);
    SignedIn::gUserID = QStringLiteral("1");
    auto *dash = new frm_ravlo_transactions;
    dash->load();
    dash->show();
    dash->activate();
    QCoreApplication::processEvents();
    std::printf("dashboard holding %d rows: peak RSS %ld MB (target <= 150; %ld MB before opening it)\n",
                dash->lvList->rowCount(), peakRssKb() / 1024, before / 1024);
    delete dash;
    return 0;
}
} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const bool memoryMode = argc > 1 && QByteArray(argv[1]) == "--memory";
    const int rows = argc > 1 + int(memoryMode) ? std::atoi(argv[1 + int(memoryMode)]) : 100000;
    try {
        if (memoryMode)
            return memory(rows);
        QTemporaryDir dir;
        openSqlite(dir);
        run("sqlite", rows);
        Db::close();

        if (bench::openBenchMysql())
            run("mariadb", rows);
    } catch (const DbError &e) {
        std::fprintf(stderr, "bench_history: %s %s\n", qPrintable(e.number()), qPrintable(e.description()));
        return 1;
    }
    return 0;
}
