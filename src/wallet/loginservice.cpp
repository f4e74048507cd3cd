#include "wallet/loginservice.h"

#include "foundation/db.h"
#include "foundation/passwords.h"
#include "foundation/signedin.h"

namespace ravlo {

QString LoginService::highestPrice()
{
    ResultSet prices = Db::query(QStringLiteral("SELECT prices.* FROM prices"));
    if (prices.rowCount() == 0)
        return {};
    prices.sort(QStringLiteral("price desc"));
    return prices.text(QStringLiteral("price"));
}

std::optional<Account> LoginService::authenticate(const QString &username, const QString &password)
{
    // The server may match user names without regard to case or trailing blanks;
    // the exact comparison happens here.
    ResultSet rs = Db::query(QStringLiteral("SELECT user_details.* FROM user_details "
                                            "WHERE username = ? AND Status = ?"),
                             {username, QStringLiteral("1")});
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        if (rs.text(QStringLiteral("username")) != username)
            continue;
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
    return std::nullopt;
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
