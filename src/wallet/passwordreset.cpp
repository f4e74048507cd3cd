#include "wallet/passwordreset.h"

#include "foundation/db.h"
#include "foundation/passwords.h"
#include "foundation/prompter.h"
#include "foundation/terminaltext.h"
#include "wallet/accountadmin.h"

#include <QDebug>
#include <QLineEdit>
#include <QWidget>

namespace ravlo {

namespace {
const QString kRefused = QStringLiteral("Username and/or Password is incorrect.Try Again!");
const QString kFailed = QStringLiteral("failed to Password for Desktop Wallet with the following error:");
// Said for every name, known or not, mailed or held back by the limit.
const QString kAnswer = QStringLiteral(
    "If this login name belongs to an account, a new password has been sent to its e-mail address (at most one "
    "mail a minute). Your current password keeps working until you log in with the new one; the new one is good "
    "for 24 hours.");

QString stamp(const QDateTime &t) { return t.toUTC().toString(Qt::ISODateWithMs); }
QDateTime parseStamp(const QString &text) { return QDateTime::fromString(text, Qt::ISODateWithMs); }

// Logged, never shown: what happens to a known name must look like what happens
// to an unknown one.
void logUnsent(const QString &accountId, const QString &why)
{
    qWarning().noquote() << "Password reset for account" << accountId << "sent no mail:" << escapeControls(why);
}

// Claims the account's mail of the minute, sends it and keeps the new password.
void mailNewPassword(QWidget *loginWindow, const MailSettings &settings, const ResetAccount &account)
{
    const std::optional<ResetClaim> claim = PasswordReset::claim(account.id, QDateTime::currentDateTimeUtc());
    if (!claim)
        return;
    const QString newPassword = AccountAdmin::generatePassword();
    Mailer mailer = PasswordReset::mail(settings, account, newPassword);
    if (mailer.sendShowingProgress(loginWindow) != 0) {
        logUnsent(account.id, mailer.lastError());
        // Nothing went out: the next request may try again at once.
        PasswordReset::release(*claim);
        return;
    }
    if (!PasswordReset::store(*claim, newPassword))
        logUnsent(account.id, QStringLiteral("a later request replaced this one"));
}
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

std::optional<ResetClaim> PasswordReset::claim(const QString &accountId, const QDateTime &now)
{
    std::optional<ResetClaim> out;
    const qint64 id = accountId.toLongLong();
    Db::transaction([&] {
        out.reset();
        const ResultSet rs = Db::query(QStringLiteral("SELECT reset_requested_at FROM users WHERE id = ?")
                                           + Db::dialect().lockRows(),
                                       {id});
        if (rs.rowCount() != 1)
            return;
        ResetClaim c{id, stamp(now), std::nullopt};
        if (!rs.isNull(QStringLiteral("reset_requested_at"))) {
            c.previous = rs.text(QStringLiteral("reset_requested_at"));
            const QDateTime last = parseStamp(*c.previous);
            if (last.isValid() && qAbs(last.msecsTo(now)) < kMailIntervalMs)
                return;
        }
        Db::ExecuteCommand(QStringLiteral("UPDATE users SET reset_requested_at = ? WHERE id = ?"), {c.at, id});
        out = c;
    });
    return out;
}

void PasswordReset::release(const ResetClaim &c)
{
    Db::ExecuteCommand(QStringLiteral("UPDATE users SET reset_requested_at = ? WHERE id = ? AND reset_requested_at = ?"),
                       {c.previous ? QVariant(*c.previous) : QVariant(), c.accountId, c.at});
}

bool PasswordReset::store(const ResetClaim &c, const QString &newPassword)
{
    return Db::ExecuteCommand(
               QStringLiteral("UPDATE users SET reset_password = ? WHERE id = ? AND reset_requested_at = ?"),
               {hashPassword(newPassword), c.accountId, c.at})
        > 0;
}

bool PasswordReset::pendingUsable(const QString &requestedAt, const QDateTime &now)
{
    const QDateTime at = parseStamp(requestedAt);
    return at.isValid() && at.msecsTo(now) < kPendingMs;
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
    const MailSettings settings = Settings::current().mailReset;
    // Told to everyone alike: it does not depend on the name.
    if (settings.host.trimmed().isEmpty() || settings.from.trimmed().isEmpty()) {
        say(QString(), kFailed + QStringLiteral("No mail server is set up for password resets ([mail.reset] host and from)."),
            Icon::None);
        return;
    }
    say(QString(), QStringLiteral("Click OK To Generate Password..."), Icon::None);
    // An unknown name, an inactive account and another letter case send nothing.
    if (const std::optional<ResetAccount> account = find(typed)) {
        // A failure past this point would tell the name exists: it is logged instead.
        try {
            mailNewPassword(loginWindow, settings, *account);
        } catch (const Failure &e) {
            logUnsent(account->id, e.number() + QLatin1Char(' ') + e.description());
        }
    }
    say(QString(), kAnswer, Icon::None);
}

} // namespace ravlo
