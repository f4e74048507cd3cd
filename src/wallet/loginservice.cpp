#include "wallet/loginservice.h"

#include "foundation/db.h"
#include "foundation/money.h"
#include "foundation/passwords.h"
#include "foundation/signedin.h"

namespace ravlo {

QString LoginService::highestPrice()
{
    const ResultSet rs = Db::query(QStringLiteral("SELECT MAX(%1) AS price FROM prices")
                                       .arg(Db::dialect().orderAmount(QStringLiteral("price"))));
    if (rs.rowCount() == 0 || rs.isNull(QStringLiteral("price")))
        return {};
    const QString stored = rs.text(QStringLiteral("price"));
    const auto price = Money::fromStored(stored);
    if (!price)
        throw DbError(QStringLiteral("-1"), QStringLiteral("The price list holds \"%1\", which is not an amount.").arg(stored));
    return price->toString();
}

std::optional<Account> LoginService::authenticate(const QString &username, const QString &password)
{
    // User names are unique (without regard to case), so this is one row at
    // most; the server may match another letter case, so the exact comparison
    // happens here.
    const ResultSet rs = Db::query(QStringLiteral("SELECT user_details.* FROM user_details "
                                                  "WHERE username = ? AND Status = ?"),
                                   {username, QStringLiteral("1")});
    if (rs.rowCount() != 1 || rs.text(QStringLiteral("username")) != username)
        return std::nullopt;
    if (!verifyPassword(rs.text(QStringLiteral("pwd")), password))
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
    return a;
}

void LoginService::signIn(const Account &a, const QString &coinPrice)
{
    SignedIn::gUserID = a.id;
    SignedIn::gFullname = a.firstname + QLatin1Char(' ') + a.lastname;
    SignedIn::gUsername = a.username;
    SignedIn::gUserPwd = a.pwd;
    SignedIn::gEmail = a.email;
    SignedIn::gBalance = a.balance;
    SignedIn::gBitcoin = a.bitcoin;
    SignedIn::gLoginPwd = a.pwd;
    SignedIn::gAccNum = a.accnum;
    SignedIn::gCoinPrice = coinPrice;
    SignedIn::gBitcoinPrice = QStringLiteral("6965");
}

int LoginThrottle::delayForFailures(int failures)
{
    if (failures < 3)
        return 0;
    const int shift = qMin(failures - 3, 5);   // 2^5 s already passes the cap
    return qMin(1000 << shift, 30000);
}

} // namespace ravlo
