// Single-client latency of a send through the ledger against one plain UPDATE
// on the same connection (through the database layer, as one text round trip,
// and in a transaction of its own), taken in alternating rounds so that a
// slower stretch of the machine weighs on all alike. Settings from
// RAVLO_CONFIG, as the program.
//
// usage: bank_latency --accounts A,B,C [--rounds N]
//   A and B send 0.01 back and forth; C is the UPDATE's row.
#include "foundation/db.h"
#include "wallet/walletledger.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>

using namespace ravlo;

namespace {

double percentile(QList<qint64> ns, double p)
{
    std::sort(ns.begin(), ns.end());
    return double(ns.at(qsizetype(p * double(ns.size() - 1)))) / 1000.0;   // microseconds
}

template <class F>
qint64 timed(F &&f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.addOptions({{QStringLiteral("accounts"), QStringLiteral("three account ids"), QStringLiteral("ids")},
                  {QStringLiteral("rounds"), QStringLiteral("rounds"), QStringLiteral("n"), QStringLiteral("2000")}});
    p.process(app);
    const QStringList ids = p.value(QStringLiteral("accounts")).split(QLatin1Char(','));
    const int rounds = p.value(QStringLiteral("rounds")).toInt();
    if (ids.size() < 3 || rounds < 10) {
        std::fprintf(stderr, "usage: bank_latency --accounts A,B,C [--rounds N]\n");
        return 2;
    }
    const qint64 a = ids.at(0).toLongLong(), b = ids.at(1).toLongLong();
    const QString c = ids.at(2);
    try {
        DbError why;
        if (!Db::tryOpen(Settings::current().db, &why))
            throw why;
        const Money amount = Money::parseOrThrow(u"0.01");
        // Every UPDATE writes a new value: one that changes nothing writes no log either.
        const Money base = WalletLedger::account(c.toLongLong()).value().balance;
        qint64 writes = 0;
        auto nextBalance = [&] { return (base + Money::fromUnits(++writes)).toString(); };
        QList<qint64> send, prepared, text, transaction;
        for (int i = -rounds / 20; i < rounds; ++i) {   // the first twentieth warms up
            const bool there = (i & 1) == 0;
            const qint64 s = timed([&] {
                WalletLedger::send(there ? a : b, {WalletLedger::Recipient::ById, QString::number(there ? b : a)}, amount);
            });
            const qint64 u = timed([&] {
                Db::ExecuteCommand(QStringLiteral("UPDATE users SET balance = ? WHERE id = ?"), {nextBalance(), c});
            });
            const qint64 t = timed([&] {
                QSqlQuery q(Db::connection());
                if (!q.exec(QStringLiteral("UPDATE users SET balance = '%1' WHERE id = %2").arg(nextBalance(), c)))
                    throw DbError(QStringLiteral("-1"), QStringLiteral("plain UPDATE failed"));
            });
            const qint64 x = timed([&] {
                Db::transaction([&] {
                    Db::ExecuteCommand(QStringLiteral("UPDATE users SET balance = ? WHERE id = ?"), {nextBalance(), c});
                });
            });
            if (i >= 0) {
                send << s;
                prepared << u;
                text << t;
                transaction << x;
            }
        }
        std::printf("single client, %d rounds, microseconds   median      p90\n", rounds);
        std::printf("send through the ledger                   %8.0f %8.0f\n", percentile(send, 0.5), percentile(send, 0.9));
        std::printf("UPDATE through the database layer         %8.0f %8.0f\n", percentile(prepared, 0.5),
                    percentile(prepared, 0.9));
        std::printf("UPDATE as one text round trip             %8.0f %8.0f\n", percentile(text, 0.5), percentile(text, 0.9));
        std::printf("the UPDATE in a transaction of its own    %8.0f %8.0f\n", percentile(transaction, 0.5),
                    percentile(transaction, 0.9));
        std::printf("send / UPDATE (database layer): %.2fx; send / UPDATE (one round trip): %.2fx; target <= 3x\n",
                    percentile(send, 0.5) / percentile(prepared, 0.5), percentile(send, 0.5) / percentile(text, 0.5));
    } catch (const Failure &e) {
        std::fprintf(stderr, "%s %s\n", qPrintable(e.number()), qPrintable(e.description()));
        return 1;
    }
    return 0;
}
