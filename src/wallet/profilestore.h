#pragma once

#include <QString>
#include <optional>

namespace ravlo {

// What the profile editor shows and saves of a wallet account.
struct Profile {
    QString firstname, lastname, address, mobile;
};

// The profile editor's statements; no window code. Each save also stamps
// updated_at with the general date and time, and runs as the operation opId
// (Db::journaled: never twice). A save returns false when the account's row is
// not there (any more).
class ProfileStore {
public:
    static std::optional<Profile> load(const QString &userId);
    // "Save": names, address and mobile number; the password stays.
    static bool saveDetails(const QString &userId, const Profile &profile, const QString &opId);
    // "Update Profile": names, address, mobile number and the password, given
    // as the verifier to store (an argon2id string).
    static bool saveAll(const QString &userId, const Profile &profile, const QString &passwordHash,
                        const QString &opId);
    // The code a new back-office user entry would get: "USR-" + the next number of users.
    static QString proposedUserCode();
};

} // namespace ravlo
