#pragma once

#include "foundation/mailer.h"
#include "foundation/settings.h"

#include <QString>
#include <optional>

class QLineEdit;
class QWidget;

namespace ravlo {

struct ResetAccount {
    QString id, username, email;
};

// "Get Password" on the login window. The stored password is never mailed (it
// is a hash, or another program's secret): a new random password goes to the
// account's e-mail address and becomes the desktop password only once the mail
// server has accepted that mail.
class PasswordReset {
public:
    // The whole handler: the name box's text is the account; messages go through
    // the prompter, refusals titled with the window's caption.
    static void run(QWidget *loginWindow, QLineEdit *nameBox);

    // The active account whose user name is exactly `typed` (letter case and
    // blanks count), else nothing.
    static std::optional<ResetAccount> find(const QString &typed);
    // The mail that hands `newPassword` to the account's owner, sent through the
    // given settings section.
    static Mailer mail(const MailSettings &settings, const ResetAccount &account, const QString &newPassword);
    // Makes `newPassword` the account's desktop password (stored as argon2id).
    static void store(const QString &accountId, const QString &newPassword);
};

} // namespace ravlo
