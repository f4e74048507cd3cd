/*
 * Reads the price list's highest price, checks a typed user name and password against the active
 * accounts, and copies an accepted account into the signed-in values. authenticate tries the
 * stored password first. If that fails, it tries a still-valid password mailed by "Get Password".
 * That mailed password is promoted to the stored one under a row lock, so it is used only once as
 * a reset.
 */
#include "wallet/loginservice.h"

#include "foundation/db.h"
#include "foundation/money.h"
#include "foundation/passwords.h"
#include "foundation/signedin.h"
#include "wallet/passwordreset.h"

namespace ravlo {

QString LoginService::highestPrice()
{
    const ResultSet rs = Db::query(QStringLiteral("SELECT MAX(%1) AS price FROM prices")
                                       .arg(Db::dialect().orderAmount(QStringLiteral("price"))));
    // A MAX with no GROUP BY still gives one row, holding null when the price list is empty, so
    // the null check is what yields the empty answer.
    if (rs.rowCount() == 0 || rs.isNull(QStringLiteral("price")))
        return {};
    const QString stored = rs.text(QStringLiteral("price"));
    const auto price = Money::fromStored(stored);
    // An unparsable stored price raises an error rather than returning empty, so empty always
    // means "no prices".
    if (!price)
        throw DbError(QStringLiteral("-1"), QStringLiteral("The price list holds \"%1\", which is not an amount.").arg(stored));
    return price->toString();
}

std::optional<Account> LoginService::authenticate(const QString &username, const QString &password,
                                                 const QDateTime &now)
{
    // User names are unique (without regard to case), so this is one row at
    // most; the server may match another letter case, so the exact comparison
    // happens here.
    const ResultSet rs = Db::query(QStringLiteral("SELECT user_details.* FROM user_details "
                                                  "WHERE username = ? AND Status = ?"),
                                   {username, QStringLiteral("1")});
    // The server may match another case, e.g. typed "alice" against stored "Alice"; the exact
    // comparison refuses that row here.
    if (rs.rowCount() != 1 || rs.text(QStringLiteral("username")) != username)
        return std::nullopt;
    Account a;
    a.id = rs.text(QStringLiteral("id"));
    a.username = rs.text(QStringLiteral("username"));
    a.pwd = rs.text(QStringLiteral("pwd"));
    a.firstname = rs.text(QStringLiteral("firstname"));
    a.lastname = rs.text(QStringLiteral("lastname"));
    a.email = rs.text(QStringLiteral("email"));
    a.balance = rs.text(QStringLiteral("balance"));
    a.bitcoin = rs.text(QStringLiteral("bitcoin"));
    a.accnum = rs.text(QStringLiteral("accnum"));
    // A match on the stored password returns at once and leaves any mailed password waiting.
    if (verifyPassword(a.pwd, password))
        return a;

    // Perhaps the password "Get Password" mailed. Only an argon2id value counts:
    // the program never stores a mailed password in any other form.
    const qint64 id = a.id.toLongLong();
    const ResultSet pending = Db::query(QStringLiteral("SELECT reset_password, reset_requested_at FROM users WHERE id = ?"),
                                        {id});
    const QString mailed = pending.text(QStringLiteral("reset_password"));
    // The mailed value must be an argon2id string, requested less than kPendingMs (24 h) before
    // `now`, and must verify against the typed password.
    if (pending.rowCount() != 1 || !isPasswordHash(mailed)
        || !PasswordReset::pendingUsable(pending.text(QStringLiteral("reset_requested_at")), now)
        || !verifyPassword(mailed, password))
        return std::nullopt;
    bool promoted = false;
    Db::transaction([&] {
        // Cleared at the start of the body, so if Db::transaction runs it again, an early return
        // does not report an earlier run's promotion.
        promoted = false;
        // Another request or login may have replaced or used it since.
        const ResultSet row = Db::query(QStringLiteral("SELECT reset_password FROM users WHERE id = ?")
                                            + Db::dialect().lockRows(),
                                        {id});
        // The value read earlier without a lock is compared again under the lock; a newer request
        // or another login's promotion (now null) ends the attempt.
        if (row.rowCount() != 1 || row.text(QStringLiteral("reset_password")) != mailed)
            return;
        // The mailed hash becomes the stored password and the pending one is cleared, so the old
        // password stops working from here on.
        Db::ExecuteCommand(QStringLiteral("UPDATE users SET pwd = ?, reset_password = NULL WHERE id = ?"), {mailed, id});
        promoted = true;
    });
    if (!promoted)
        return std::nullopt;
    // Keeps the returned account in step with the row, so signIn records the new verifier.
    a.pwd = mailed;
    return a;
}

void LoginService::signIn(const Account &a, const QString &coinPrice)
{
    SignedIn::gUserID = a.id;
    // First and last name joined by one space, e.g. "Ann" and "Lee" give "Ann Lee".
    SignedIn::gFullname = a.firstname + QLatin1Char(' ') + a.lastname;
    SignedIn::gUsername = a.username;
    // Both password values receive the stored verifier, not the typed password.
    SignedIn::gUserPwd = a.pwd;
    SignedIn::gEmail = a.email;
    SignedIn::gBalance = a.balance;
    SignedIn::gBitcoin = a.bitcoin;
    SignedIn::gLoginPwd = a.pwd;
    SignedIn::gAccNum = a.accnum;
    SignedIn::gCoinPrice = coinPrice;
    SignedIn::gBitcoinPrice = QStringLiteral("6965");
}

} // namespace ravlo
