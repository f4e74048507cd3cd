#pragma once

// The bank workload: random sends between a set of accounts, some of them
// larger than any balance so that refusals happen, and exchanges both ways.
// A seed and a client number always give the same operations, so the ledger's
// clients (tests/wallet/bank_client.cpp) and the unsafe statement sequence
// (bench/bank_unsafe.cpp) run the very same work.

#include "foundation/money.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QList>
#include <QRandomGenerator>
#include <QStringList>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <optional>

namespace ravlo::bank {

struct Op {
    enum Kind { Send, Exchange } kind = Send;
    qint64 from = 0;
    qint64 to = 0;            // the recipient of a send; the account itself for an exchange
    Money amount;
    bool toBitcoin = true;    // exchange direction: coins to bitcoin, else bitcoin to coins
};

struct Mix {
    int exchangePercent = 15;
    int largePercent = 10;    // amounts far above a starting balance
};

class Workload {
public:
    Workload(quint64 seed, int client, QList<qint64> accounts, Mix mix)
        : m_random(seed * 1000003u + quint64(client) * 7919u + 1u), m_accounts(std::move(accounts)), m_mix(mix)
    {
    }

    Op next()
    {
        Op op;
        op.from = pick();
        const bool large = percent(m_mix.largePercent);
        if (percent(m_mix.exchangePercent)) {
            op.kind = Op::Exchange;
            op.to = op.from;
            op.toBitcoin = percent(50);
            // Balances start near 1,000 coins and 2 bitcoin.
            op.amount = op.toBitcoin ? amount(large ? 5000 * kWhole : 20 * kWhole)
                                     : amount(large ? 50 * kWhole : kWhole / 5);
            return op;
        }
        do
            op.to = pick();
        while (op.to == op.from);
        op.amount = large ? amount(5000 * kWhole, 1500 * kWhole) : amount(50 * kWhole);
        return op;
    }

private:
    bool percent(int p) { return int(m_random.bounded(100)) < p; }
    qint64 pick() { return m_accounts.at(int(m_random.bounded(quint32(m_accounts.size())))); }
    static constexpr qint64 kWhole = 100000000;   // units of 0.00000001 in one coin
    // A random amount with all 8 places in use, in (low, high] units.
    Money amount(qint64 high, qint64 low = 0)
    {
        return Money::fromUnits(low + 1 + qint64(m_random.bounded(quint64(high - low))));
    }

    QRandomGenerator m_random;
    QList<qint64> m_accounts;
    Mix m_mix;
};

// The command line every workload client takes.
struct ClientArgs {
    quint64 seed = 0;
    int client = 0;
    int ops = 0;
    QList<qint64> accounts;
    Money coinPrice;
    Money bitcoinPrice;
    Mix mix;
    QString journal;          // empty: none
    int deadlineSeconds = 120;

    // Nothing (after printing why on stderr) when the line is unusable.
    static std::optional<ClientArgs> parse(const QStringList &arguments, const QString &description)
    {
        QCommandLineParser p;
        p.setApplicationDescription(description);
        p.addHelpOption();
        p.addOptions({{QStringLiteral("seed"), QStringLiteral("workload seed"), QStringLiteral("n")},
                      {QStringLiteral("client"), QStringLiteral("client number"), QStringLiteral("n")},
                      {QStringLiteral("ops"), QStringLiteral("operations to run"), QStringLiteral("n")},
                      {QStringLiteral("accounts"), QStringLiteral("account ids, comma separated"), QStringLiteral("ids")},
                      {QStringLiteral("coin-price"), QStringLiteral("coin price"), QStringLiteral("p"), QStringLiteral("2.25")},
                      {QStringLiteral("bitcoin-price"), QStringLiteral("bitcoin price"), QStringLiteral("p"),
                       QStringLiteral("310.5")},
                      {QStringLiteral("exchange-percent"), QStringLiteral("share of exchanges"), QStringLiteral("n"),
                       QStringLiteral("15")},
                      {QStringLiteral("large-percent"), QStringLiteral("share of oversized amounts"),
                       QStringLiteral("n"), QStringLiteral("10")},
                      {QStringLiteral("journal"), QStringLiteral("file the outcomes are appended to"),
                       QStringLiteral("file")},
                      {QStringLiteral("deadline"), QStringLiteral("seconds before giving up"), QStringLiteral("s"),
                       QStringLiteral("120")}});
        p.process(arguments);
        ClientArgs a;
        bool ok[7] = {};
        a.seed = p.value(QStringLiteral("seed")).toULongLong(&ok[0]);
        a.client = p.value(QStringLiteral("client")).toInt(&ok[1]);
        a.ops = p.value(QStringLiteral("ops")).toInt(&ok[2]);
        a.mix.exchangePercent = p.value(QStringLiteral("exchange-percent")).toInt(&ok[3]);
        a.mix.largePercent = p.value(QStringLiteral("large-percent")).toInt(&ok[4]);
        a.deadlineSeconds = p.value(QStringLiteral("deadline")).toInt(&ok[5]);
        ok[6] = true;
        for (const QString &id : p.value(QStringLiteral("accounts")).split(QLatin1Char(','), Qt::SkipEmptyParts))
            a.accounts << id.toLongLong(&ok[6]);
        const auto coin = Money::parse(p.value(QStringLiteral("coin-price")));
        const auto bitcoin = Money::parse(p.value(QStringLiteral("bitcoin-price")));
        a.journal = p.value(QStringLiteral("journal"));
        if (std::find(std::begin(ok), std::end(ok), false) != std::end(ok) || a.accounts.size() < 2 || !coin
            || !bitcoin || coin->isZero() || bitcoin->isZero()) {
            std::fprintf(stderr, "usage: --seed N --client N --ops N --accounts ID,ID[,...] [--coin-price P] "
                                 "[--bitcoin-price P] [--exchange-percent N] [--large-percent N] [--journal FILE] "
                                 "[--deadline S]\n");
            return std::nullopt;
        }
        a.coinPrice = *coin;
        a.bitcoinPrice = *bitcoin;
        return a;
    }
};

// What a client did, printed as one line the benchmark script reads.
struct Tally {
    int done = 0, refused = 0, failed = 0, unknown = 0;
    qint64 startMs = QDateTime::currentMSecsSinceEpoch();

    void print(int client) const
    {
        QTextStream(stdout) << "summary client=" << client << " done=" << done << " refused=" << refused
                            << " failed=" << failed << " unknown=" << unknown << " start_ms=" << startMs
                            << " end_ms=" << QDateTime::currentMSecsSinceEpoch() << '\n';
    }
};

} // namespace ravlo::bank
