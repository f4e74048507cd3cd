#pragma once

#include "foundation/mailer.h"
#include "foundation/settings.h"

#include <QDateTime>
#include <QString>
#include <optional>

class QLineEdit;
class QWidget;

namespace ravlo {

struct ResetAccount {
    QString id, username, email;
};

// A request that may send a mail, recorded as the account's last request.
struct ResetClaim {
    qint64 accountId = 0;
    QString at;                        // reset_requested_at as written
    std::optional<QString> previous;   // what it held before (nothing: null)
};

// "Get Password" on the login window. The stored password is never mailed (it
// is a hash, or another program's secret): a new random password goes to the
// account's e-mail address and, once the mail server has accepted that mail,
// waits beside the current password (as argon2id). The current one keeps
// working until the mailed one is first used to log in (LoginService), so
// nobody can lock another out by typing a name. Every name typed gets the same
// answer, so the button tells nobody which names have accounts.
class PasswordReset {
public:
    // One mail per account a minute at most; a mailed password is good for a day.
    static constexpr qint64 kMailIntervalMs = 60 * 1000;
    static constexpr qint64 kPendingMs = 24 * 60 * 60 * 1000;

    // The whole handler: the name box's text is the account; messages go through
    // the prompter, refusals titled with the window's caption.
    static void run(QWidget *loginWindow, QLineEdit *nameBox);

    // The active account whose user name is exactly `typed` (letter case and
    // blanks count), else nothing.
    static std::optional<ResetAccount> find(const QString &typed);
    // The mail that hands `newPassword` to the account's owner, sent through the
    // given settings section.
    static Mailer mail(const MailSettings &settings, const ResetAccount &account, const QString &newPassword);

    // Records `now` as the account's last request, in one locked transaction, so
    // that of requests a minute apart or less (either way: desktop clocks
    // differ) only the first sends a mail. Nothing when refused.
    static std::optional<ResetClaim> claim(const QString &accountId, const QDateTime &now);
    // Undoes a claim whose mail did not go out, unless a later request replaced it.
    static void release(const ResetClaim &claim);
    // Keeps `newPassword` (as argon2id) as the account's mailed password, beside
    // the current one. False when a later request replaced the claim: its mail
    // is the one that counts.
    static bool store(const ResetClaim &claim, const QString &newPassword);
    // A mailed password recorded under `requestedAt` still logs in at `now`.
    static bool pendingUsable(const QString &requestedAt, const QDateTime &now);
};

} // namespace ravlo
