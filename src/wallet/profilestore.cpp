/*
 * Reads and writes the profile columns of a users row keyed by the numeric account id. Both saves
 * run their UPDATE inside Db::journaled under the caller's operation id. When no row counts as
 * changed, they check separately whether the row exists.
 */
#include "wallet/profilestore.h"

#include "foundation/dates.h"
#include "foundation/db.h"

namespace ravlo {

namespace {
// An UPDATE that writes the values a row holds already changes no row on
// MariaDB, so "no row changed" still needs a look.
bool exists(qint64 id)
{
    return Db::query(QStringLiteral("SELECT id FROM users WHERE id = ?"), {id}).rowCount() == 1;
}
} // namespace

std::optional<Profile> ProfileStore::load(const QString &userId)
{
    // A non-numeric id converts to 0, which normally matches no row and gives nothing.
    const ResultSet rs = Db::query(QStringLiteral("SELECT firstname, lastname, address, mobile FROM users WHERE id = ?"),
                                   {userId.toLongLong()});
    if (rs.rowCount() != 1)
        return std::nullopt;
    return Profile{rs.text(QStringLiteral("firstname")), rs.text(QStringLiteral("lastname")),
                   rs.text(QStringLiteral("address")), rs.text(QStringLiteral("mobile"))};
}

bool ProfileStore::saveDetails(const QString &userId, const Profile &p, const QString &opId)
{
    const qint64 id = userId.toLongLong();
    // Starts true, so if Db::journaled does not run the body, the save reports success.
    bool found = true;
    Db::journaled(opId, QStringLiteral("profile"), [&] {
        const qint64 changed = Db::ExecuteCommand(
            QStringLiteral("UPDATE users SET firstname = ?, lastname = ?, address = ?, mobile = ?, updated_at = ? "
                           "WHERE id = ?"),
            {p.firstname, p.lastname, p.address, p.mobile, modificationDate(), id});
        // Zero changed rows is not proof of absence: saving unchanged values, e.g. the same names
        // again, still reports the row as found.
        found = changed > 0 || exists(id);
        return userId;
    });
    return found;
}

bool ProfileStore::saveAll(const QString &userId, const Profile &p, const QString &passwordHash, const QString &opId)
{
    const qint64 id = userId.toLongLong();
    bool found = true;
    Db::journaled(opId, QStringLiteral("profile and password"), [&] {
        // Unlike saveDetails, this also clears reset_password.
        const qint64 changed = Db::ExecuteCommand(
            // A password chosen here also ends a mailed one still waiting to be used.
            QStringLiteral("UPDATE users SET firstname = ?, lastname = ?, updated_at = ?, pwd = ?, mobile = ?, "
                           "address = ?, reset_password = NULL WHERE id = ?"),
            {p.firstname, p.lastname, modificationDate(), passwordHash, p.mobile, p.address, id});
        found = changed > 0 || exists(id);
        return userId;
    });
    return found;
}

QString ProfileStore::proposedUserCode()
{
    // Padded to five digits: 42 gives "USR-00042"; longer numbers are kept whole, e.g. 123456
    // gives "USR-123456".
    return QStringLiteral("USR-%1").arg(Db::GetNextID(QStringLiteral("users")), 5, 10, QLatin1Char('0'));
}

} // namespace ravlo
