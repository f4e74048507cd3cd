#include "wallet/passwordreset.h"

#include "foundation/db.h"
#include "foundation/passwords.h"
#include "foundation/prompter.h"
#include "wallet/accountadmin.h"

#include <QLineEdit>
#include <QWidget>

namespace ravlo {

namespace {
const QString kRefused = QStringLiteral("Username and/or Password is incorrect.Try Again!");
} // namespace

std::optional<ResetAccount> PasswordReset::find(const QString &typed)
{
    // The server may match another letter case or trailing blanks; only the
    // exact name counts.
    const ResultSet rs = Db::query(QStringLiteral("SELECT id, username, email FROM users WHERE username = ? AND status = ?"),
                                   {typed, QStringLiteral("1")});
    for (int r = 0; r < rs.rowCount(); ++r) {
        if (rs.text(r, 1) == typed)
            return ResetAccount{rs.text(r, 0), rs.text(r, 1), rs.text(r, 2)};
    }
    return std::nullopt;
}

Mailer PasswordReset::mail(const MailSettings &settings, const ResetAccount &account, const QString &newPassword)
{
    Mailer m(settings);
    m.setSender(settings.from);
    m.addRecipient(account.email, 0);
    m.setSubject(QStringLiteral("New Password Generated for Ravlo Desktop Application"));
    m.setBody(QStringLiteral("Kindly update your Ravlo Desktop Wallet Password as soon as possible. "
                             "Your Ravlo Desktop Wallet Password is")
              + QLatin1Char(' ') + newPassword);
    m.useTls();
    return m;
}

void PasswordReset::store(const QString &accountId, const QString &newPassword)
{
    Db::ExecuteCommand(QStringLiteral("UPDATE users SET pwd = ? WHERE id = ?"),
                       {hashPassword(newPassword), accountId.toLongLong()});
}

void PasswordReset::run(QWidget *loginWindow, QLineEdit *nameBox)
{
    const QString title = loginWindow->windowTitle();
    const QString typed = nameBox->text();
    if (typed.trimmed().isEmpty()) {
        say(title, kRefused, Icon::Exclamation);
        nameBox->setFocus();
        return;
    }
    // An unknown name, an inactive account and another letter case look alike.
    const std::optional<ResetAccount> account = find(typed);
    if (!account) {
        say(title, kRefused, Icon::Exclamation);
        return;
    }
    const QString newPassword = AccountAdmin::generatePassword();
    Mailer mailer = mail(Settings::current().mailReset, *account, newPassword);
    say(QString(), QStringLiteral("Click OK To Generate Password..."), Icon::None);
    if (mailer.sendShowingProgress(loginWindow) != 0) {
        say(QString(), QStringLiteral("failed to Password for Desktop Wallet with the following error:") + mailer.lastError(),
            Icon::None);
        return;
    }
    say(QString(), QStringLiteral("New Password sent in your email!"), Icon::None);
    store(account->id, newPassword);
}

} // namespace ravlo
