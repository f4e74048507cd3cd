#pragma once

#include <QString>
#include <QStringList>

namespace ravlo {

struct NewAccount {
    QString username, password, email, firstname, lastname;
    QString balance = QStringLiteral("0");
    QString bitcoin = QStringLiteral("0");
    QString accnum;              // generated when empty
    bool active = true;
    bool plainPassword = false;  // store the legacy plain value instead of argon2id
};

struct BackOfficeUser {
    QString code, username, fullname;
    QString designation = QStringLiteral("Administrator");
    QString status = QStringLiteral("ACTIVE");
};

struct DemoCredentials {
    QString username, password;
};

// What the administration command does to the database. Accounts are created
// outside the wallet screens; this is the operator's (and the tests') way in.
class AccountAdmin {
public:
    // Returns the new account's id. Amounts must be plain decimals (InputError
    // otherwise); a user name that exists already, in any letter case, throws
    // DbError 1062.
    static qint64 createAccount(const NewAccount &account);
    static void addPrice(const QString &price);
    static void addBackOfficeUser(const BackOfficeUser &user);
    // A readable random password (letters and digits, no look-alikes).
    static QString generatePassword(int length = 12);
    // Demo data: three accounts, prices, statuses, master files, products and
    // history. On a database that has them already, gives each demo account
    // still there a fresh password instead. Returns every account's name and new password.
    static QList<DemoCredentials> seedDemo();
};

} // namespace ravlo
