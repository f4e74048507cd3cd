#pragma once

// The bank workload's record: the clients' journals (tests/wallet/bank_client)
// and the checks that the database holds exactly what they report.
#include "foundation/money.h"

#include <QList>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace ravlo::test::bank {

struct Holding {
    Money coins;
    Money bitcoin;
};

// The prices every run of the workload uses (bank_client's defaults too).
inline const Money kCoinPrice = Money::parseOrThrow(u"2.25");
inline const Money kBitcoinPrice = Money::parseOrThrow(u"310.5");

// The workload's accounts bank0, bank1, ... on the open connection, with
// holdings that differ in every decimal place: what each started with, by id,
// and the ids as the clients take them.
struct Accounts {
    QMap<qint64, Holding> start;
    QStringList ids;
};
Accounts seedAccounts(int count);

struct JournalOp {
    QString opId, kind, direction, outcome, detail;
    qint64 from = 0, to = 0;
    Money amount;
    int client = 0;
};

QString fileText(const QString &path);
// The operations the journals say have ended.
int endedOps(const QStringList &journals);
// Every operation the clients began, in journal order; what cannot be read goes to *problems.
QList<JournalOp> readJournals(const QStringList &journals, QStringList *problems);
// An outcome a lost connection or server explains.
bool isConnectionFailure(const JournalOp &op);
// How many operations ended each way ("unfinished": no end in the journal).
QMap<QString, int> countOutcomes(const QList<JournalOp> &ops);
// Those counts as " done 120 refused 9 ...", for messages.
QString tallyText(const QMap<QString, int> &outcomes);
// On the open connection: every coin and log row accounted for by the journals
// (each done operation present, no failed one, two rows per send, unique
// trxids, balances as the rows say, none negative, totals conserved); the
// problems found, empty when none.
QStringList checkDatabase(const QMap<qint64, Holding> &start, const QList<JournalOp> &ops, Money coinPrice,
                          Money bitcoinPrice);

// The workload's client processes (tests/wallet/bank_client), all on one
// seed and account list, each with its journal and output in one folder.
// Those still running when it goes are killed.
class Clients {
public:
    struct Workload {
        QString folder;
        quint64 seed = 0;
        int ops = 0;
        QStringList accounts;
        Money coinPrice, bitcoinPrice;
        int deadlineSeconds = 0;
    };
    explicit Clients(Workload w) : m_w(std::move(w)) {}
    ~Clients();
    Clients(const Clients &) = delete;
    Clients &operator=(const Clients &) = delete;

    // Starts the next client (numbered from 0) with env; empty, or why it did not start.
    QString start(const QProcessEnvironment &env);
    bool running() const;
    int size() const { return int(m_procs.size()); }
    QProcess &at(int c) { return *m_procs.at(size_t(c)); }
    const QStringList &journals() const { return m_journals; }
    // What client c printed.
    QString output(int c) const;

private:
    Workload m_w;
    QStringList m_journals;
    std::vector<std::unique_ptr<QProcess>> m_procs;
};

} // namespace ravlo::test::bank
