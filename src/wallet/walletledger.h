#pragma once

#include "foundation/errors.h"
#include "foundation/money.h"

#include <QString>

namespace ravlo {

// A money operation the ledger refused before writing anything, with the
// reason a window turns into its own message.
class LedgerRefusal : public InputError {
public:
    enum Reason {
        InsufficientBalance,   // the amount is not below what the account holds
        RecipientNotFound,     // no active account with that id / address
        SameAccount,           // sending to oneself
        SenderNotFound,        // the signed-in account is gone or inactive
        SameCurrency,          // an exchange between one currency and itself, or an unknown one
        NoPrice,               // an exchange without both prices
        NothingToCredit,       // an exchange too small to credit the least unit
    };
    LedgerRefusal(Reason reason, QString description) : InputError(std::move(description)), m_reason(reason) {}
    Reason reason() const { return m_reason; }

private:
    Reason m_reason;
};

// Coins change hands only here. Each operation is one database transaction
// through Db::transaction: the rows involved are locked in id order, the
// balances are read as stored (never the signed-in values), checked, the log
// rows written and the balances updated, all or nothing. Deadlocks, lock
// timeouts and busy errors rerun the whole transaction a few times.
//
// Every operation carries a unique operation id written on its log rows, and
// runs through Db::once: a lost COMMIT is settled by that id once the session
// that sent it is shown gone (done, or a DbError saying nothing was written),
// else OutcomeUnknown; the same id given again settles first and never moves
// coins twice. Refusals throw LedgerRefusal, database failures DbError.
class WalletLedger {
public:
    struct Account {
        qint64 id = 0;
        QString fullname;    // first and last name
        QString accnum;
        Money balance;       // coins, as stored
        Money bitcoin;
        bool active = false;
    };

    // Who receives a send: an account id as typed on the send form, or an
    // account number (the address the receive screen shows).
    struct Recipient {
        enum Kind { ById, ByAccountNumber } kind = ById;
        QString text;
    };

    struct SendResult {
        QString opId;
        QString sentTrxId;       // "SENT-00042"
        QString receivedTrxId;   // "Rcvd-00043"
        qint64 recipientId = 0;
        Money senderBalance;     // what the sender holds now
    };

    enum class Currency { Ravlo, Bitcoin, Kestro, None };
    static Currency currency(const QString &name);   // "Ravlo", "Bitcoin", "Kestro"; anything else None

    struct ExchangeResult {
        QString opId;
        QString trxId;           // "EXH-00044"
        Money debited;           // in the from-currency
        Money credited;          // in the to-currency
        Money balance;           // coins now
        Money bitcoin;           // bitcoin now
    };

    // The account as stored; nullopt when there is no such row.
    static std::optional<Account> account(qint64 id);
    // The recipient an operation would credit: active, and not `senderId`.
    // Throws LedgerRefusal (RecipientNotFound, SameAccount).
    static Account recipient(const Recipient &who, qint64 senderId);

    // Moves `amount` coins from `senderId` to the recipient: a "Sent Coin" row
    // for the sender and a "Received Coin" row for the recipient.
    static SendResult send(qint64 senderId, const Recipient &to, Money amount, const QString &opId = newOpId());

    // Converts `amount` of one currency into the other at coinPrice and
    // bitcoinPrice (both per unit, in one reference currency): Ravlo to Bitcoin
    // debits the coin balance and credits amount × coinPrice ÷ bitcoinPrice;
    // Bitcoin to Ravlo the reverse. Writes one "EXH-" row.
    static ExchangeResult exchange(qint64 accountId, Currency from, Currency to, Money amount, Money coinPrice,
                                   Money bitcoinPrice, const QString &opId = newOpId());
    // Ravlo to Bitcoin or Bitcoin to Ravlo; nothing else is exchanged.
    static bool canExchange(Currency from, Currency to);
    // The amount an exchange credits, rounded once, down (never in the holder's favour).
    static Money converted(Money amount, Currency from, Money coinPrice, Money bitcoinPrice);

    // A history row's number: the prefix ("SENT-", "Rcvd-", "EXH-") and the row's id in five digits or more.
    static QString trxId(const QString &prefix, qint64 rowId);
    // True when rows of the operation are in the database.
    static bool isRecorded(const QString &opId);
    static QString newOpId();
};

} // namespace ravlo
