// One client of the bank workload (tst_bank_db, bench/bank_bench.sh): random
// sends and exchanges through the wallet ledger, each one journaled. The
// database layer has one connection per process, so every client is a process.
//
// Journal lines, tab separated, appended and flushed one by one:
//   begin <op id> send|exchange <from> <to> <amount> R2B|B2R|-   (before the call)
//   end   <op id> done|refused|failed:<number>|unknown|error <detail>   (what the ledger reported)
// A begin without its end is an operation the process did not live to see through.
#include "bank_workload.h"
#include "foundation/db.h"
#include "wallet/walletledger.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

using namespace ravlo;

namespace {

QByteArray field(QString text)
{
    text.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.toUtf8();
}

class Journal {
public:
    explicit Journal(const QString &path) : m_file(path) {}
    bool open() { return m_file.fileName().isEmpty() || m_file.open(QIODevice::Append | QIODevice::WriteOnly); }
    void line(const QStringList &fields)
    {
        if (!m_file.isOpen())
            return;
        QByteArray text;
        for (const QString &f : fields)
            text += (text.isEmpty() ? QByteArray() : QByteArrayLiteral("\t")) + field(f);
        m_file.write(text + '\n');
        m_file.flush();   // in the kernel before the next call: a killed client loses no line
    }

private:
    QFile m_file;
};

// A server that is down refuses connections at once: wait a little between tries.
void waitBeforeRetry() { QThread::msleep(100 + QRandomGenerator::global()->bounded(100)); }

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const auto args = bank::ClientArgs::parse(app.arguments(), QStringLiteral("A bank workload client on the ledger."));
    if (!args)
        return 2;
    Journal journal(args->journal);
    if (!journal.open()) {
        std::fprintf(stderr, "cannot write the journal %s\n", qPrintable(args->journal));
        return 2;
    }
    DbSettings settings;
    try {
        settings = Settings::current().db;
    } catch (const Failure &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.description()));
        return 2;
    }

    QElapsedTimer clock;
    clock.start();
    const qint64 deadline = qint64(args->deadlineSeconds) * 1000;
    DbError why;
    while (!Db::tryOpen(settings, &why)) {
        if (clock.elapsed() > deadline) {
            std::fprintf(stderr, "no connection: %s %s\n", qPrintable(why.number()), qPrintable(why.description()));
            return 3;
        }
        waitBeforeRetry();
    }

    bank::Workload workload(args->seed, args->client, args->accounts, args->mix);
    bank::Tally tally;
    for (int i = 0; i < args->ops; ++i) {
        if (clock.elapsed() > deadline) {
            std::fprintf(stderr, "client %d: deadline reached after %d of %d operations\n", args->client, i, args->ops);
            tally.print(args->client);
            return 3;
        }
        const bank::Op op = workload.next();
        const QString opId = WalletLedger::newOpId();
        const bool send = op.kind == bank::Op::Send;
        journal.line({QStringLiteral("begin"), opId, send ? QStringLiteral("send") : QStringLiteral("exchange"),
                      QString::number(op.from), QString::number(op.to), op.amount.toString(),
                      send ? QStringLiteral("-") : op.toBitcoin ? QStringLiteral("R2B") : QStringLiteral("B2R")});
        QString outcome, detail;
        try {
            if (send) {
                WalletLedger::send(op.from, {WalletLedger::Recipient::ById, QString::number(op.to)}, op.amount, opId);
            } else {
                const auto coin = WalletLedger::Currency::Ravlo, bitcoin = WalletLedger::Currency::Bitcoin;
                WalletLedger::exchange(op.from, op.toBitcoin ? coin : bitcoin, op.toBitcoin ? bitcoin : coin, op.amount,
                                       args->coinPrice, args->bitcoinPrice, opId);
            }
            outcome = QStringLiteral("done");
            ++tally.done;
        } catch (const LedgerRefusal &e) {
            outcome = QStringLiteral("refused");
            detail = e.description();
            ++tally.refused;
        } catch (const OutcomeUnknown &e) {
            outcome = QStringLiteral("unknown");
            detail = e.description();
            ++tally.unknown;
        } catch (const CommitUnknownError &e) {
            // The ledger should have looked this up; the truth is unknown either way.
            outcome = QStringLiteral("unknown");
            detail = QStringLiteral("CommitUnknownError escaped the ledger: ") + e.description();
            ++tally.unknown;
        } catch (const DbError &e) {
            outcome = QStringLiteral("failed:") + e.number();
            detail = e.description();
            ++tally.failed;
        } catch (const Failure &e) {
            // Not a kind the ledger promises; the test reports it.
            outcome = QStringLiteral("error");
            detail = e.number() + QLatin1Char(' ') + e.description();
            ++tally.failed;
        }
        journal.line({QStringLiteral("end"), opId, outcome, detail});
        if (outcome.startsWith(QLatin1String("failed")))
            waitBeforeRetry();
    }
    tally.print(args->client);
    return 0;
}
