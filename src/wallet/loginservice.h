#pragma once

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
    // count) and whose stored password matches `password` exactly.
    static std::optional<Account> authenticate(const QString &username, const QString &password);
    // Fills the signed-in values.
    static void signIn(const Account &account, const QString &coinPrice);
};

// Slows down guessing: after three failed attempts in a row the next check waits
// 1 s, then 2 s, 4 s ... at most 30 s. A success starts over.
class LoginThrottle {
public:
    void failed() { ++m_failures; }
    void succeeded() { m_failures = 0; }
    int failures() const { return m_failures; }
    int delayMs() const { return delayForFailures(m_failures); }
    static int delayForFailures(int failures);

private:
    int m_failures = 0;
};

} // namespace ravlo
