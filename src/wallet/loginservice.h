#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace ravlo {

struct Account {
    QString id, username, pwd, firstname, lastname, email, balance, bitcoin, accnum;
};

// The login's statements and rules; no window code.
class LoginService {
public:
    // The highest price in the price list, empty when the list has no row.
    static QString highestPrice();
    // The active account whose user name is exactly `username` (case and blanks
    // count) and whose stored password matches `password` exactly. A password
    // mailed by "Get Password" and not yet expired (PasswordReset) matches too:
    // its first use makes it the stored password and drops the old one, in one
    // transaction; using the stored one leaves the mailed one waiting.
    static std::optional<Account> authenticate(const QString &username, const QString &password,
                                               const QDateTime &now = QDateTime::currentDateTimeUtc());
    // Fills the signed-in values.
    static void signIn(const Account &account, const QString &coinPrice);
};

} // namespace ravlo
