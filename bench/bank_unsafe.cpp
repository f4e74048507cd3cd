// The send as the wallet first wrote it, for bench/bank_bench.sh to compare
// with the ledger on the same workload: separate statements in autocommit,
// balances written back from the values read, trxids numbered from the
// table's highest id. It loses and creates coins under contending clients;
// never use it for anything but this measurement. Exchanges of the workload
// are skipped (run it with --exchange-percent 0).
#include "bank_workload.h"
#include "foundation/db.h"

#include <QCoreApplication>

using namespace ravlo;

namespace {

Money balanceOf(qint64 id)
{
    const ResultSet r = Db::query(QStringLiteral("SELECT balance FROM users WHERE id = ?"), {id});
    return Money::fromStored(r.text(QStringLiteral("balance"))).value_or(Money());
}

QString nextTrxId(const QString &prefix)
{
    return prefix + QStringLiteral("%1").arg(Db::GetNextID(QStringLiteral("uwdlogs")), 5, 10, QLatin1Char('0'));
}

void logRow(const QString &description, const QString &status, qint64 user, const QString &trxid, Money amount,
            qint64 toacc)
{
    Db::ExecuteCommand(QStringLiteral("INSERT INTO uwdlogs (description, flag, status, user_id, trxid, amount, "
                                      "created_at, toacc) VALUES (?, '1', ?, ?, ?, ?, ?, ?)"),
                       {description, status, user, trxid, amount.toString(),
                        QDate::currentDate().toString(QStringLiteral("M/d/yyyy")), QString::number(toacc)});
}

// false: refused (the amount is not below the balance read).
bool unsafeSend(qint64 from, qint64 to, Money amount)
{
    const Money senderBalance = balanceOf(from);
    if (!(amount < senderBalance))
        return false;
    logRow(QStringLiteral("Sent Coin"), QStringLiteral("0"), from, nextTrxId(QStringLiteral("SENT-")), amount, to);
    Db::ExecuteCommand(QStringLiteral("UPDATE users SET balance = ? WHERE id = ?"), {(senderBalance - amount).toString(), from});
    const Money recipientBalance = balanceOf(to);
    logRow(QStringLiteral("Received Coin"), QStringLiteral("1"), to, nextTrxId(QStringLiteral("Rcvd-")), amount, from);
    Db::ExecuteCommand(QStringLiteral("UPDATE users SET balance = ? WHERE id = ?"),
                       {(recipientBalance + amount).toString(), to});
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const auto args = bank::ClientArgs::parse(app.arguments(), QStringLiteral("The unsafe send sequence on the bank workload."));
    if (!args)
        return 2;
    DbError why;
    try {
        if (!Db::tryOpen(Settings::current().db, &why)) {
            std::fprintf(stderr, "no connection: %s %s\n", qPrintable(why.number()), qPrintable(why.description()));
            return 3;
        }
    } catch (const Failure &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.description()));
        return 2;
    }
    bank::Workload workload(args->seed, args->client, args->accounts, args->mix);
    bank::Tally tally;
    for (int i = 0; i < args->ops; ++i) {
        const bank::Op op = workload.next();
        if (op.kind != bank::Op::Send)
            continue;
        try {
            ++(unsafeSend(op.from, op.to, op.amount) ? tally.done : tally.refused);
        } catch (const DbError &) {
            ++tally.failed;   // the original stops part-way, keeping what it wrote
        }
    }
    tally.print(args->client);
    return 0;
}
