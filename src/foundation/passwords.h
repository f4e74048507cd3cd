#pragma once

#include <QString>

namespace ravlo {

// An argon2id string ("$argon2id$...") for a password this program stores.
QString hashPassword(const QString &password);
// True when typed matches stored, exactly and case-sensitively. stored is an
// argon2id string or, for accounts made by other software, the plain value
// (compared in constant time).
bool verifyPassword(const QString &stored, const QString &typed);
bool isPasswordHash(const QString &stored);

} // namespace ravlo
