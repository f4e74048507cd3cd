#pragma once

#include "foundation/db.h"
#include "wallet/walletledger.h"

#include <QString>

namespace ravlo::test {

// A wallet account's holdings as the ledger reads them back.
inline QString balanceOf(qint64 id) { return WalletLedger::account(id)->balance.toString(); }
inline QString bitcoinOf(qint64 id) { return WalletLedger::account(id)->bitcoin.toString(); }

// Rows in the wallet log, over all accounts.
inline int logRows()
{
    return Db::query(QStringLiteral("SELECT COUNT(*) AS n FROM uwdlogs")).text(QStringLiteral("n")).toInt();
}

} // namespace ravlo::test
