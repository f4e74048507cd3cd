/*
 * Moves coins between accounts and between the two exchangeable currencies, and reads accounts and
 * recipients for the windows. send() and exchange() check their input first, then run their work
 * inside Db::once keyed by the operation id. The work locks the users rows through lockAccounts(),
 * re-reads and checks the balances, inserts uwdlogs rows, numbers them with trxId() and updates
 * the balances. When that work did not fill the result in this call, the result is read back from
 * the rows carrying the id.
 */
#include "wallet/walletledger.h"

#include "foundation/dates.h"
#include "foundation/db.h"

#include <QRegularExpression>

namespace ravlo {

namespace {

// A users status equal to this text counts as active; any other text, empty included, is inactive.
const QString kActive = QStringLiteral("1");

// An empty stored amount reads as 0. Text that Money cannot parse throws DbError with code "-1"
// rather than being taken as zero.
Money stored(const ResultSet &rs, int row, int column)
{
    const QString text = rs.text(row, column);
    const auto m = Money::fromStored(text.isEmpty() ? QStringLiteral("0") : text);
    if (!m)
        throw DbError(QStringLiteral("-1"), QStringLiteral("The stored amount \"%1\" is not an amount.").arg(text));
    return *m;
}

// The rows of the given accounts, locked until the transaction ends, by id.
struct Locked {
    qint64 id;
    Money balance, bitcoin;
    bool active;
};

QList<Locked> lockAccounts(QList<qint64> ids)
{
    // The ids are sorted so that every operation takes its row locks in ascending id order. Two
    // sends going opposite ways between the same two accounts therefore lock in the same order.
    std::sort(ids.begin(), ids.end());
    QString marks;
    QVariantList values;
    for (qint64 id : ids) {
        // One placeholder per id. For ids {3, 7} this gives "?, ?" and the values 3 and 7.
        marks += marks.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
        values << id;
    }
    const ResultSet rs = Db::query(QStringLiteral("SELECT id, balance, bitcoin, status FROM users WHERE id IN (%1) "
                                                  "ORDER BY id")
                                       .arg(marks)
                                       + Db::dialect().lockRows(),
                                   values);
    QList<Locked> out;
    // An id with no users row is simply absent from the result, so callers detect it through
    // find() returning null.
    for (int r = 0; r < rs.rowCount(); ++r)
        out.append({rs.text(r, 0).toLongLong(), stored(rs, r, 1), stored(rs, r, 2), rs.text(r, 3) == kActive});
    return out;
}

// The pointer points into `rows` and is valid only while that list lives unchanged.
const Locked *find(const QList<Locked> &rows, qint64 id)
{
    for (const Locked &l : rows)
        if (l.id == id)
            return &l;
    return nullptr;
}

qint64 logRow(const QVariantList &values)
{
    return Db::insert(QStringLiteral("INSERT INTO uwdlogs (description, flag, status, user_id, amount, created_at, "
                                     "toacc, balance, op_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      values);
}

// Two rows of one table get a value each in one statement (a round trip less).
void setPair(const QString &table, const QString &column, qint64 firstId, const QString &first, qint64 secondId,
             const QString &second)
{
    // The row whose id is firstId gets `first` and the other row of the pair gets `second`. For
    // example, with firstId 10 and secondId 11, row 10 gets `first` and row 11 gets `second`. Rows
    // outside the pair are untouched by the WHERE clause.
    Db::ExecuteCommand(QStringLiteral("UPDATE %1 SET %2 = CASE id WHEN ? THEN ? ELSE ? END WHERE id IN (?, ?)")
                           .arg(table, column),
                       {firstId, first, second, firstId, secondId});
}

} // namespace

QString WalletLedger::newOpId() { return Db::newOperationId(); }

bool WalletLedger::isRecorded(const QString &opId)
{
    // Any count above zero means recorded; a send writes two rows and an exchange one.
    return Db::query(QStringLiteral("SELECT COUNT(*) AS n FROM uwdlogs WHERE op_id = ?"), {opId})
               .text(QStringLiteral("n"))
               .toLongLong()
        > 0;
}

WalletLedger::Currency WalletLedger::currency(const QString &name)
{
    // The match is exact and case-sensitive, so "ravlo" gives None.
    if (name == QLatin1String("Ravlo"))
        return Currency::Ravlo;
    if (name == QLatin1String("Bitcoin"))
        return Currency::Bitcoin;
    if (name == QLatin1String("Kestro"))
        return Currency::Kestro;
    return Currency::None;
}

std::optional<WalletLedger::Account> WalletLedger::account(qint64 id)
{
    const ResultSet rs = Db::query(QStringLiteral("SELECT id, firstname, lastname, accnum, balance, bitcoin, status "
                                                  "FROM users WHERE id = ?"),
                                   {id});
    if (rs.rowCount() == 0)
        return std::nullopt;
    Account a;
    a.id = rs.text(0, 0).toLongLong();
    // Trimmed so that a missing name part leaves no stray space: "Ann" and "" give "Ann".
    a.fullname = (rs.text(0, 1) + QLatin1Char(' ') + rs.text(0, 2)).trimmed();
    a.accnum = rs.text(0, 3);
    a.balance = stored(rs, 0, 4);
    a.bitcoin = stored(rs, 0, 5);
    a.active = rs.text(0, 6) == kActive;
    return a;
}

namespace {

LedgerRefusal notFound(const WalletLedger::Recipient &who)
{
    return LedgerRefusal(LedgerRefusal::RecipientNotFound, QStringLiteral("There is no active account \"%1\".").arg(who.text));
}

// The id the recipient names, not yet checked for being active.
qint64 recipientIdOf(const WalletLedger::Recipient &who, qint64 senderId)
{
    // At most 18 digits always fits a qint64, so toLongLong cannot overflow. Signs, spaces and
    // empty text fail the match and are refused as not found.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,18}$"));
    qint64 id = 0;
    if (who.kind == WalletLedger::Recipient::ById) {
        if (!digits.match(who.text).hasMatch())
            throw notFound(who);
        id = who.text.toLongLong();
    } else {
        // The number has to name exactly one row. A zero count or a shared number is refused
        // alike.
        const ResultSet rs = Db::query(QStringLiteral("SELECT id FROM users WHERE accnum = ?"), {who.text});
        // An account number that several accounts share names none of them.
        if (rs.rowCount() != 1 || who.text.isEmpty())
            throw notFound(who);
        id = rs.text(0, 0).toLongLong();
    }
    // Checked on the resolved id, so the sender's own account number is refused as well as its id.
    if (id == senderId)
        throw LedgerRefusal(LedgerRefusal::SameAccount, QStringLiteral("Coins cannot be sent to the same account."));
    return id;
}

} // namespace

WalletLedger::Account WalletLedger::recipient(const Recipient &who, qint64 senderId)
{
    // Activity is checked only after the id is resolved, so an inactive account gives the same
    // RecipientNotFound as a missing one.
    const auto found = account(recipientIdOf(who, senderId));
    if (!found || !found->active)
        throw notFound(who);
    return *found;
}

WalletLedger::SendResult WalletLedger::send(qint64 senderId, const Recipient &to, Money amount, const QString &opId)
{
    // Zero or less is refused before any database work, so no operation id is used up.
    if (amount <= Money())
        throw InputError(QStringLiteral("The amount must be above 0."));
    SendResult result;
    result.opId = opId;
    Db::once(opId, [&] {
        // The recipient is resolved inside the transaction, so a rerun of the work resolves it
        // again.
        const qint64 recipientId = recipientIdOf(to, senderId);
        const QList<Locked> rows = lockAccounts({senderId, recipientId});
        const Locked *sender = find(rows, senderId);
        const Locked *receiver = find(rows, recipientId);
        if (!sender || !sender->active)
            throw LedgerRefusal(LedgerRefusal::SenderNotFound, QStringLiteral("The sending account is not active."));
        if (!receiver || !receiver->active)
            throw LedgerRefusal(LedgerRefusal::RecipientNotFound,
                                QStringLiteral("There is no active account \"%1\".").arg(to.text));
        // The amount must stay below what the account holds, as the send screen says.
        if (amount >= sender->balance)
            throw LedgerRefusal(LedgerRefusal::InsufficientBalance,
                                QStringLiteral("The amount %1 is not below the balance %2.")
                                    .arg(amount.toString(), sender->balance.toString()));
        const Money senderLeft = sender->balance - amount;
        const Money receiverNow = receiver->balance + amount;
        const QString date = creationDate();
        // Both rows share the date and the opId. The sent row keeps the recipient as typed, while
        // the received row stores the sender's id as its toacc.
        const qint64 sentRow = logRow({QStringLiteral("Sent Coin"), QStringLiteral("1"), QStringLiteral("0"), senderId,
                                       amount.toString(), date, to.text, senderLeft.toString(), opId});
        const qint64 receivedRow = logRow({QStringLiteral("Received Coin"), QStringLiteral("1"), QStringLiteral("1"),
                                           receiver->id, amount.toString(), date, QString::number(senderId),
                                           receiverNow.toString(), opId});
        // Numbered by the rows' own ids, so they are unique with other clients writing.
        const QString sentId = trxId(QStringLiteral("SENT-"), sentRow);
        const QString receivedId = trxId(QStringLiteral("Rcvd-"), receivedRow);
        setPair(QStringLiteral("uwdlogs"), QStringLiteral("trxid"), sentRow, sentId, receivedRow, receivedId);
        // Both balances change in one statement, computed from the values read under lock.
        setPair(QStringLiteral("users"), QStringLiteral("balance"), senderId, senderLeft.toString(), receiver->id,
                receiverNow.toString());
        result.sentTrxId = sentId;
        result.receivedTrxId = receivedId;
        result.recipientId = receiver->id;
        result.senderBalance = senderLeft;
    }, [&] { return isRecorded(opId); });
    // The fields stay empty when the work did not finish in this call, for example when the id was
    // already recorded. They are then read back from the rows.
    if (result.sentTrxId.isEmpty()) {
        // Saved by this attempt or an earlier one, as the look-up after a lost
        // commit showed: read back what it wrote.
        const ResultSet rs = Db::query(QStringLiteral("SELECT trxid, user_id FROM uwdlogs WHERE op_id = ? ORDER BY id"),
                                       {opId});
        // ORDER BY id puts the sent row first, since it was inserted before the received row. Any
        // other count leaves the ids empty.
        if (rs.rowCount() == 2) {
            result.sentTrxId = rs.text(0, 0);
            result.receivedTrxId = rs.text(1, 0);
            result.recipientId = rs.text(1, 1).toLongLong();
        }
        if (const auto a = account(senderId))
            result.senderBalance = a->balance;
    }
    return result;
}

QString WalletLedger::trxId(const QString &prefix, qint64 rowId)
{
    // The width is a minimum, not a limit: 42 gives "SENT-00042" and 123456 gives "SENT-123456".
    return prefix + QStringLiteral("%1").arg(rowId, 5, 10, QLatin1Char('0'));
}

bool WalletLedger::canExchange(Currency from, Currency to)
{
    return (from == Currency::Ravlo && to == Currency::Bitcoin) || (from == Currency::Bitcoin && to == Currency::Ravlo);
}

Money WalletLedger::converted(Money amount, Currency from, Money coinPrice, Money bitcoinPrice)
{
    // From Ravlo the amount is multiplied by coinPrice and divided by bitcoinPrice; from Bitcoin
    // the two prices swap. For example, 2 Ravlo at coinPrice 0.5 and bitcoinPrice 40000 credits
    // 0.000025 Bitcoin.
    const Money numerator = from == Currency::Ravlo ? coinPrice : bitcoinPrice;
    const Money denominator = from == Currency::Ravlo ? bitcoinPrice : coinPrice;
    if (denominator <= Money() || numerator <= Money())
        throw LedgerRefusal(LedgerRefusal::NoPrice, QStringLiteral("Both prices must be above 0 to exchange."));
    // Rounded once, down: a conversion never credits more than it is worth,
    // so round trips make no coins.
    return amount.scaledBy(numerator, denominator, Rounding::TowardZero);
}

WalletLedger::ExchangeResult WalletLedger::exchange(qint64 accountId, Currency from, Currency to, Money amount,
                                                    Money coinPrice, Money bitcoinPrice, const QString &opId)
{
    if (!canExchange(from, to))
        throw LedgerRefusal(LedgerRefusal::SameCurrency,
                            QStringLiteral("Coins can be exchanged from Ravlo to Bitcoin or from Bitcoin to Ravlo."));
    if (amount <= Money())
        throw InputError(QStringLiteral("The amount must be above 0."));
    // The conversion runs before the transaction, so a missing price or a too-small amount is
    // refused without touching the database.
    const Money credit = converted(amount, from, coinPrice, bitcoinPrice);
    if (credit.isZero())
        throw LedgerRefusal(LedgerRefusal::NothingToCredit,
                            QStringLiteral("The amount %1 is too small: it converts to less than 0.00000001.")
                                .arg(amount.toString()));
    ExchangeResult result;
    result.opId = opId;
    result.debited = amount;
    result.credited = credit;
    Db::once(opId, [&] {
        // Only the one account is locked, and its row holds both balances.
        const QList<Locked> rows = lockAccounts({accountId});
        const Locked *a = find(rows, accountId);
        if (!a || !a->active)
            throw LedgerRefusal(LedgerRefusal::SenderNotFound, QStringLiteral("The account is not active."));
        // The balance checked is the one the amount is taken from, and it must stay strictly above
        // the amount, as in send().
        const Money held = from == Currency::Ravlo ? a->balance : a->bitcoin;
        if (amount >= held)
            throw LedgerRefusal(LedgerRefusal::InsufficientBalance,
                                QStringLiteral("The amount %1 is not below the balance %2.")
                                    .arg(amount.toString(), held.toString()));
        // Both currencies are computed from the locked values and written together in one update.
        Money coins = a->balance, bitcoin = a->bitcoin;
        if (from == Currency::Ravlo) {
            coins -= amount;
            bitcoin += credit;
        } else {
            bitcoin -= amount;
            coins += credit;
        }
        // No description: the history shows exchange rows without one.
        const qint64 row = Db::insert(QStringLiteral("INSERT INTO uwdlogs (description, flag, status, user_id, amount, "
                                                     "created_at, toacc, balance, op_id, credited) "
                                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                                      {QVariant(), QStringLiteral("1"), QStringLiteral("0"), accountId,
                                       amount.toString(), creationDate(), QString(QLatin1String("")),
                                       coins.toString(), opId, credit.toString()});
        const QString id = trxId(QStringLiteral("EXH-"), row);
        Db::ExecuteCommand(QStringLiteral("UPDATE uwdlogs SET trxid = ? WHERE id = ?"), {id, row});
        Db::ExecuteCommand(QStringLiteral("UPDATE users SET balance = ?, bitcoin = ? WHERE id = ?"),
                           {coins.toString(), bitcoin.toString(), accountId});
        result.trxId = id;
        result.balance = coins;
        result.bitcoin = bitcoin;
    }, [&] { return isRecorded(opId); });
    // Filled from the row carrying the id, and the balances are re-read, when the work did not
    // fill them in this call.
    if (result.trxId.isEmpty()) {
        const ResultSet rs = Db::query(QStringLiteral("SELECT trxid FROM uwdlogs WHERE op_id = ?"), {opId});
        if (rs.rowCount() == 1)
            result.trxId = rs.text(0, 0);
        if (const auto a = account(accountId)) {
            result.balance = a->balance;
            result.bitcoin = a->bitcoin;
        }
    }
    return result;
}

} // namespace ravlo
