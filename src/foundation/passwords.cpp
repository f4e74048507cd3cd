/*
 * Hashes and checks passwords in libsodium's argon2id string format. verifyPassword uses argon2id
 * verification when the stored value has the argon2id prefix; otherwise it compares the plain
 * stored value byte for byte.
 */
#include "foundation/passwords.h"

#include <sodium.h>
#include <stdexcept>

namespace ravlo {

namespace {
void ensureSodium()
{
    // A function-local static, so sodium_init runs once; if it failed, every later call throws.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}
} // namespace

bool isPasswordHash(const QString &stored)
{
    return stored.startsWith(QLatin1String("$argon2id$"));
}

QString hashPassword(const QString &password)
{
    ensureSodium();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), quint64(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString &stored, const QString &typed)
{
    ensureSodium();
    const QByteArray t = typed.toUtf8();
    if (isPasswordHash(stored)) {
        const QByteArray s = stored.toLatin1();
        return crypto_pwhash_str_verify(s.constData(), t.constData(), quint64(t.size())) == 0;
    }
    const QByteArray s = stored.toUtf8();
    // sodium_memcmp needs equal sizes; two empty values match without calling it.
    if (s.size() != t.size())
        return false;
    return s.isEmpty() || sodium_memcmp(s.constData(), t.constData(), size_t(s.size())) == 0;
}

} // namespace ravlo
