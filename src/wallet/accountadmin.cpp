/*
 * Writes accounts, prices and back-office users into the database, and seeds a demo data set.
 * createAccount checks the required fields, normalises both amounts through Money and hashes the
 * password unless the plain form is asked for. The users table's unique key then turns a second
 * account of the same name into DbError 1062. seedDemo either gives new passwords to the demo
 * log-ins it finds, or, when the demo account is absent, inserts accounts, prices, statuses,
 * designations, towns, suppliers, categories, products and wallet history in one Db::transaction
 * body. It returns the log-ins with their plain passwords.
 */
#include "wallet/accountadmin.h"

#include "foundation/dates.h"
#include "foundation/db.h"
#include "foundation/money.h"
#include "foundation/passwords.h"
#include "wallet/walletledger.h"

#include <QDate>
#include <sodium.h>

namespace ravlo {

namespace {
// Each digit comes from randombytes_uniform(10), so 0 to 9 are equally likely; leading zeros are
// kept because the result is text.
QString randomDigits(int n)
{
    QString s;
    for (int i = 0; i < n; ++i)
        s += QChar(u'0' + int(randombytes_uniform(10)));
    return s;
}

// Returns 0 when no row matches. The loop takes only a row whose name equals the argument in
// letter case too, so should the database match "Demo" for "demo", that row is not taken.
qint64 accountId(const QString &username)
{
    const ResultSet rs = Db::query(QStringLiteral("SELECT id, username FROM users WHERE username = ?"), {username});
    for (int r = 0; r < rs.rowCount(); ++r)
        if (rs.text(r, 1) == username)
            return rs.text(r, 0).toLongLong();
    return 0;
}

void addHistory(qint64 userId, const QString &prefix, const QString &amount, const QString &toacc,
                const QString &charge, const QString &desc, const QString &description,
                const QString &status, const QString &date)
{
    // desc is quoted through the dialect because it is an SQL keyword; a null desc is bound as SQL
    // NULL rather than as an empty string. The flag is always "1".
    const qint64 id = Db::insert(
        QStringLiteral("INSERT INTO uwdlogs (user_id, amount, toacc, charge, %1, description, flag, "
                       "status, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .arg(Db::dialect().quoteIdentifier(QStringLiteral("desc"))),
        {userId, amount, toacc, charge, desc.isNull() ? QVariant() : QVariant(desc), description,
         QStringLiteral("1"), status, date});
    // The trxid is built from the row's own id, which exists only after the insert, hence the
    // second statement.
    Db::ExecuteCommand(QStringLiteral("UPDATE uwdlogs SET trxid = ? WHERE id = ?"),
                       {WalletLedger::trxId(prefix, id), id});
}
} // namespace

QString AccountAdmin::generatePassword(int length)
{
    // 56 characters, with no l, o, I, O, 0 or 1. sizeof counts the terminating zero, hence the
    // minus one, and randombytes_uniform draws 0 to 55 without bias. A length of zero or less
    // gives an empty string.
    static const char alphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString s;
    for (int i = 0; i < length; ++i)
        s += QLatin1Char(alphabet[randombytes_uniform(sizeof(alphabet) - 1)]);
    return s;
}

qint64 AccountAdmin::createAccount(const NewAccount &a)
{
    if (a.username.trimmed().isEmpty())
        throw InputError(QStringLiteral("A user name is required."));
    if (a.password.isEmpty())
        throw InputError(QStringLiteral("A password is required."));
    // Both amounts are parsed before anything is written, and are stored in the text form
    // Money::toString gives them.
    const Money balance = Money::parseOrThrow(a.balance);
    const Money bitcoin = Money::parseOrThrow(a.bitcoin);
    // With plainPassword the password is stored as typed; otherwise only hashPassword's verifier
    // is kept.
    const QString stored = a.plainPassword ? a.password : hashPassword(a.password);
    // A generated account number is "RVL" plus 12 random digits, 15 characters in all.
    const QString accnum = a.accnum.isEmpty() ? QStringLiteral("RVL") + randomDigits(12) : a.accnum;
    // The unique key decides: a look-up first would let two clients both pass it.
    try {
        return Db::insert(QStringLiteral("INSERT INTO users (username, pwd, firstname, lastname, email, "
                                         "balance, bitcoin, status, accnum, updated_at) "
                                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                          {a.username, stored, a.firstname, a.lastname, a.email, balance.toString(),
                           bitcoin.toString(), a.active ? QStringLiteral("1") : QStringLiteral("0"), accnum,
                           creationDate()});
    } catch (const DbError &e) {
        // Other database errors pass on unchanged; only a duplicate key, as the dialect reports
        // it, becomes the 1062 message naming the user.
        if (!Db::dialect().isDuplicateKey(e.number()))
            throw;
        throw DbError(QStringLiteral("1062"), QStringLiteral("An account named \"%1\" exists already (user names are "
                                                             "unique without regard to letter case).").arg(a.username));
    }
}

void AccountAdmin::addPrice(const QString &price)
{
    // The price goes through Money first, so text that is not a plain decimal throws before the
    // insert.
    Db::ExecuteCommand(QStringLiteral("INSERT INTO prices (price, created_at) VALUES (?, ?)"),
                       {Money::parseOrThrow(price).toString(), creationDate()});
}

void AccountAdmin::addBackOfficeUser(const BackOfficeUser &u)
{
    // Only code and user name must be non-blank; full name, designation and status are written as
    // given, and Remarks is always an empty string.
    if (u.code.trimmed().isEmpty() || u.username.trimmed().isEmpty())
        throw InputError(QStringLiteral("A user code and a user name are required."));
    Db::ExecuteCommand(QStringLiteral("INSERT INTO tbluser (UserCD, Fullname, Username, Designation, Status, "
                                      "Remarks) VALUES (?, ?, ?, ?, ?, ?)"),
                       {u.code, u.fullname, u.username, u.designation, u.status, QString()});
}

QList<DemoCredentials> AccountAdmin::seedDemo()
{
    QList<DemoCredentials> out;
    // The demo account alone decides whether the database was seeded; alice and bob are not looked
    // up here.
    if (accountId(QStringLiteral("demo")) != 0) {
        // Seeded before: every demo log-in still there gets a new password, so all can be printed.
        QList<std::pair<DemoCredentials, QString>> fresh;   // with the verifier to store
        // Passwords and their hashes are made before the transaction opens, so the transaction
        // body does only the updates.
        for (const char *user : {"demo", "alice", "bob"}) {
            const QString pw = generatePassword();
            fresh.append({{QString::fromLatin1(user), pw}, hashPassword(pw)});
        }
        Db::transaction([&] {
            // out is emptied at the start of the body, so it holds only the log-ins this run of
            // the body updated.
            out.clear();
            for (const auto &[login, hash] : fresh) {
                // An account deleted since seeding is skipped and not reported, so the result may
                // hold fewer than three log-ins.
                if (const qint64 id = accountId(login.username); id != 0) {
                    Db::ExecuteCommand(QStringLiteral("UPDATE users SET pwd = ? WHERE id = ?"), {hash, id});
                    out.append(login);
                }
            }
        });
        return out;
    }

    // First seed: every insert below is in this one transaction body, and a throw anywhere, such
    // as a duplicate name from createAccount, ends the body at that point.
    Db::transaction([&] {
        out.clear();
        struct Person { const char *user, *first, *last, *balance, *bitcoin; };
        const Person people[] = {{"demo", "Dana", "Reyes", "1250.75", "0.0425"},
                                 {"alice", "Alice", "Santos", "500", "0.01"},
                                 {"bob", "Bob", "Lim", "75.5", "0"}};
        QList<qint64> ids;
        for (const Person &p : people) {
            NewAccount a;
            a.username = QString::fromLatin1(p.user);
            a.password = generatePassword();
            a.firstname = QString::fromLatin1(p.first);
            a.lastname = QString::fromLatin1(p.last);
            a.email = a.username + QStringLiteral("@example.com");
            a.balance = QString::fromLatin1(p.balance);
            a.bitcoin = QString::fromLatin1(p.bitcoin);
            // ids keep the order of people, demo, alice, bob, which the history below reads back
            // as ids.at(0), at(1) and at(2).
            ids << createAccount(a);
            // The plain password is returned here, because only its hash is stored.
            out.append({a.username, a.password});
        }

        for (const char *price : {"0.5", "1.25", "2.25"})
            addPrice(QString::fromLatin1(price));

        const QString by = QStringLiteral("demo");
        for (const auto &[code, desc] : {std::pair{"ACTIVE", "Active"}, std::pair{"INACTIVE", "Inactive"}})
            Db::ExecuteCommand(QStringLiteral("INSERT INTO tblstatus (StatusCD, Description, Remarks) VALUES (?, ?, ?)"),
                               {QString::fromLatin1(code), QString::fromLatin1(desc), QString()});

        // The back-office users name the ACTIVE and INACTIVE statuses inserted just above and the
        // two designations inserted next.
        addBackOfficeUser({QStringLiteral("USR-00001"), QStringLiteral("demo"), QStringLiteral("Dana Reyes"),
                           QStringLiteral("Administrator"), QStringLiteral("ACTIVE")});
        addBackOfficeUser({QStringLiteral("USR-00002"), QStringLiteral("clerk"), QStringLiteral("Carlo Cruz"),
                           QStringLiteral("Cashier"), QStringLiteral("INACTIVE")});

        Db::ExecuteCommand(QStringLiteral("INSERT INTO tbldesignation (DesignationCD, Description, Remarks, "
                                          "DateEncoded, EncodedBy) VALUES (?, ?, ?, ?, ?)"),
                           {QStringLiteral("UST-00001"), QStringLiteral("Administrator"), QString(), creationDate(), by});
        Db::ExecuteCommand(QStringLiteral("INSERT INTO tbldesignation (DesignationCD, Description, Remarks, "
                                          "DateEncoded, EncodedBy) VALUES (?, ?, ?, ?, ?)"),
                           {QStringLiteral("UST-00002"), QStringLiteral("Cashier"), QString(), creationDate(), by});

        const char *zips[][3] = {{"Quezon City", "Metro Manila", "1100"},
                                 {"Makati", "Metro Manila", "1200"},
                                 {"Cebu City", "Cebu", "6000"},
                                 {"Davao City", "Davao del Sur", "8000"}};
        for (const auto &z : zips)
            Db::ExecuteCommand(QStringLiteral("INSERT INTO tblcitytown (CityTown, Province, ZipCode, DateCreated, "
                                              "CreatedBy) VALUES (?, ?, ?, ?, ?)"),
                               {QString::fromLatin1(z[0]), QString::fromLatin1(z[1]), QString::fromLatin1(z[2]),
                                creationDate(), by});

        const char *suppliers[][3] = {{"SUP-00001", "Northwind Traders", "Maria Lopez"},
                                      {"SUP-00002", "Island Fresh Foods", "Jose Tan"}};
        for (const auto &s : suppliers)
            Db::ExecuteCommand(QStringLiteral("INSERT INTO tblsupplier (SupplierCD, Description, ContactPerson, "
                                              "CityTown, Province, ZipCode, DateEncoded, EncodedBy, Status) "
                                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                               {QString::fromLatin1(s[0]), QString::fromLatin1(s[1]), QString::fromLatin1(s[2]),
                                QStringLiteral("Makati"), QStringLiteral("Metro Manila"), QStringLiteral("1200"),
                                creationDate(), by, QStringLiteral("ACTIVE")});

        const char *categories[][2] = {{"CAT-001", "Beverages"}, {"CAT-002", "Snacks"}, {"CAT-003", "Household"}};
        for (const auto &c : categories)
            Db::ExecuteCommand(QStringLiteral("INSERT INTO tblpcategory (CategoryCD, Description, Remarks) VALUES (?, ?, ?)"),
                               {QString::fromLatin1(c[0]), QString::fromLatin1(c[1]), QString()});

        struct Product { const char *desc, *unit, *sell, *cat, *sup, *stock; };
        // Stock counts 0, 4, 6, 8 and 10 put five products in the critical list (10 or fewer), and
        // 0 and 4 in the out-of-stock list (fewer than 6); 24 and 150 appear in neither. Each
        // product names a category and a supplier inserted above.
        const Product products[] = {
            {"Bottled Water 500ml", "8.50", "12", "CAT-001", "SUP-00002", "0"},
            {"Orange Juice 1L", "45", "62.5", "CAT-001", "SUP-00002", "4"},
            {"Potato Chips", "18", "25", "CAT-002", "SUP-00001", "6"},
            {"Chocolate Bar", "22", "30", "CAT-002", "SUP-00001", "8"},
            {"Dish Soap", "35", "49.75", "CAT-003", "SUP-00001", "10"},
            {"Paper Towels", "40", "55", "CAT-003", "SUP-00001", "24"},
            {"Instant Coffee", "5", "7", "CAT-001", "SUP-00002", "150"},
        };
        // Product codes are n padded with zeros to ten digits: the first is 0000000001, the
        // seventh 0000000007.
        int n = 1;
        for (const Product &p : products) {
            Db::ExecuteCommand(QStringLiteral("INSERT INTO tblproduct (ProductCD, Description, UnitPrice, SellingPrice, "
                                              "CategoryCD, SupplierCD, Status, DateEncoded, EncodedBy, Remarks, "
                                              "StockonHand) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                               {QStringLiteral("%1").arg(n++, 10, 10, QLatin1Char('0')), QString::fromLatin1(p.desc),
                                QString::fromLatin1(p.unit), QString::fromLatin1(p.sell), QString::fromLatin1(p.cat),
                                QString::fromLatin1(p.sup), QStringLiteral("ACTIVE"), creationDate(), by, QString(),
                                QString::fromLatin1(p.stock)});
        }

        const qint64 demo = ids.at(0), alice = ids.at(1), bob = ids.at(2);
        // History starts 40 days before today: day(k) is that date plus k, so the last entry,
        // day(38), is two days ago.
        const QDate d0 = QDate::currentDate().addDays(-40);
        auto day = [&](int k) { return creationDate(d0.addDays(k)); };
        // Transfers are written from both sides: demo receiving 1000 from alice, with status 1,
        // pairs with alice sending 1000 to demo, with status 0. Each toacc holds the other
        // account's id as text.
        addHistory(demo, QStringLiteral("Rcvd-"), QStringLiteral("1000"), QString::number(alice), QStringLiteral("0"),
                   QString(), QStringLiteral("Received Coin"), QStringLiteral("1"), day(0));
        addHistory(alice, QStringLiteral("SENT-"), QStringLiteral("1000"), QString::number(demo), QStringLiteral("0"),
                   QString(), QStringLiteral("Sent Coin"), QStringLiteral("0"), day(0));
        addHistory(demo, QStringLiteral("SENT-"), QStringLiteral("20"), QString::number(bob), QStringLiteral("0.5"),
                   QStringLiteral("Sent Coin"), QStringLiteral("Sent Coin"), QStringLiteral("0"), day(3));
        addHistory(bob, QStringLiteral("Rcvd-"), QStringLiteral("20"), QString::number(demo), QStringLiteral("0"),
                   QString(), QStringLiteral("Received Coin"), QStringLiteral("1"), day(3));
        addHistory(demo, QStringLiteral("EXH-"), QStringLiteral("100"), QStringLiteral("CAT-001"), QStringLiteral("1"),
                   QStringLiteral("Exchange"), QStringLiteral("Exchange"), QStringLiteral("0"), day(9));
        addHistory(demo, QStringLiteral("Rcvd-"), QStringLiteral("350.75"), QString::number(alice), QStringLiteral("0"),
                   QString(), QStringLiteral("Received Coin"), QStringLiteral("1"), day(15));
        addHistory(demo, QStringLiteral("SENT-"), QStringLiteral("5.25"), QString::number(alice), QStringLiteral("0.1"),
                   QStringLiteral("Sent Coin"), QStringLiteral("Sent Coin"), QStringLiteral("0"), day(22));
        addHistory(demo, QStringLiteral("SENT-"), QStringLiteral("100"), QString::number(bob), QStringLiteral("1"),
                   QStringLiteral("Sent Coin"), QStringLiteral("Sent Coin"), QStringLiteral("0"), day(31));
        addHistory(demo, QStringLiteral("Rcvd-"), QStringLiteral("25"), QString::number(bob), QStringLiteral("0"),
                   QString(), QStringLiteral("Received Coin"), QStringLiteral("1"), day(38));
    });
    return out;
}

} // namespace ravlo
