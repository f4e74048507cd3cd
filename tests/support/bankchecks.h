#pragma once

// The bank workload's record: the clients' journals (tests/wallet/bank_client)
// and the checks that the database holds exactly what they report.
#include "foundation/money.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace ravlo::test::bank {

struct Holding {
    Money coins;
    Money bitcoin;
};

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
// On the open connection: every coin and log row accounted for by the journals
// (each done operation present, no failed one, two rows per send, unique
// trxids, balances as the rows say, none negative, totals conserved); the
// problems found, empty when none.
QStringList checkDatabase(const QMap<qint64, Holding> &start, const QList<JournalOp> &ops, Money coinPrice,
                          Money bitcoinPrice);

} // namespace ravlo::test::bank
