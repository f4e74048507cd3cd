// "Get Password" on the login window against a real database and a real SMTP
// server over TLS.
#include "foundation/db.h"
#include "foundation/forms.h"
#include "foundation/passwords.h"
#include "foundation/settings.h"
#include "support/scriptedprompter.h"
#include "support/smtptestserver.h"
#include "support/testdb.h"
#include "support/testnavigator.h"
#include "wallet/accountadmin.h"
#include "wallet/frmlogin.h"
#include "wallet/loginservice.h"
#include "wallet/passwordreset.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace ravlo;
using namespace ravlo::test;

namespace {
// Shown when "Get Password" is used with a blank name, the same text as in the login test.
const QString kRefused = QStringLiteral("Username and/or Password is incorrect.Try Again!");
const QString kConfirm = QStringLiteral("Click OK To Generate Password...");
// Only a prefix: the rest of the message carries the error, which names the [mail.reset] settings
// section when no host is set.
const QString kFailed = QStringLiteral("failed to Password for Desktop Wallet with the following error:");
const QString kAnswer = QStringLiteral(
    "If this login name belongs to an account, a new password has been sent to its e-mail address (at most one "
    "mail a minute). Your current password keeps working until you log in with the new one; the new one is good "
    "for 24 hours.");
// A reset mail's body is exactly this prefix, the new password and one line break.
const QString kBodyStart = QStringLiteral("Kindly update your Ravlo Desktop Wallet Password as soon as possible. "
                                          "Your Ravlo Desktop Wallet Password is ");
// The user's own password, kept hashed in pwd by makeAccount.
const QString kOldPassword = QStringLiteral("Old-Desktop-1");
// What other software keeps in users.password: never read, never mailed.
const QString kLegacySecret = QStringLiteral("legacy-secret-42");

// The column name is put into the SQL text, so only fixed names are passed; the id is bound as an
// integer, and an empty cell reads as an empty string.
QString column(const QString &name, const QString &id)
{
    return firstCell(QStringLiteral("SELECT %1 FROM users WHERE id = ?").arg(name), {id.toLongLong()});
}

// What the test saw at each message: the stored passwords and the mails received so far.
struct Moment {
    QString text;
    QString pwd;
    // The waiting mailed password's hash, empty while none waits.
    QString pending;
    // The server's total mail count at that message, compared against mailsBefore.
    qsizetype mails;
};

// The password a reset mail hands over.
QString mailedPassword(const SmtpTestServer::Mail &mail)
{
    const QString body = SmtpTestServer::parse(mail.data).value(QStringLiteral("body")).toString();
    if (!body.startsWith(kBodyStart) || !body.endsWith(QLatin1Char('\n')))
        return {};
    return body.mid(kBodyStart.size()).chopped(1);   // the final line break
}
} // namespace

// One SMTP server is started in initTestCase and kept for every test, so its mail list only grows
// and each test compares counts with a mailsBefore value taken first.
class ResetTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void getPassword_data();
    void getPassword();
    void failedMailStoresNothing();
    void oneMailAMinute();
    void requestSchedule_data();
    void requestSchedule();
    void upgradeKeepsAccounts();

private:
    QString makeAccount(bool active = true);
    void useMailServer(bool rightPassword);
    void getPasswordFor(const QString &typed);

    std::unique_ptr<SmtpTestServer> m_server;
    ScriptedPrompter *m_prompter = nullptr;
    TestNavigator *m_nav = nullptr;
    NewAccount m_account;
};

void ResetTest::initTestCase()
{
    RAVLO_REQUIRE_DB();
    RAVLO_REQUIRE_SERVER_PART(SmtpTestServer::available(), "python3-aiosmtpd (for /usr/bin/python3) or openssl is missing");
    m_server = std::make_unique<SmtpTestServer>();
    QString why;
    // start puts its reason for failing into why, which QVERIFY2 then prints.
    QVERIFY2(m_server->start(&why), qPrintable(why));
}

void ResetTest::init()
{
    TestDb::reset();
    m_prompter = new ScriptedPrompter;
    m_nav = new TestNavigator;
}

void ResetTest::cleanup()
{
    Forms::unloadAll();
    delete m_prompter;
    delete m_nav;
}

// The account's password is hashed into pwd; kLegacySecret is then written straight into the
// separate password column, so the tests can show it is never read or mailed. The id is returned
// as text for column and claim.
QString ResetTest::makeAccount(bool active)
{
    m_account = NewAccount();
    m_account.username = QStringLiteral("dana");
    m_account.password = kOldPassword;
    m_account.email = QStringLiteral("dana.reyes@example.test");
    m_account.firstname = QStringLiteral("Dana");
    m_account.lastname = QStringLiteral("Reyes");
    m_account.active = active;
    const QString id = QString::number(AccountAdmin::createAccount(m_account));
    Db::ExecuteCommand(QStringLiteral("UPDATE users SET password = ? WHERE id = ?"), {kLegacySecret, id.toLongLong()});
    return id;
}

// Copies the current settings, points the reset mail part at the test server and, when asked,
// spoils its password so the server refuses the login.
void ResetTest::useMailServer(bool rightPassword)
{
    Settings settings = Settings::current();
    settings.mailReset = m_server->settings();
    if (!rightPassword)
        settings.mailReset.password = QStringLiteral("not the password");
    Settings::setCurrent(settings);
}

// A login window already loaded is reused, so repeated requests go through the same window; focus
// is put in the password field first so any move caused by a message can be seen.
void ResetTest::getPasswordFor(const QString &typed)
{
    frmLogin *login = Forms::find<frmLogin>();
    if (!login) {
        login = Forms::get<frmLogin>();
        QVERIFY(login->load());
        login->show();
        login->activateWindow();
        QCoreApplication::processEvents();
    }
    login->txtUsername->setText(typed);
    login->txtPassword->setFocus();
    login->lvButtons_H1->click();
}

void ResetTest::getPassword_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("active");
    QTest::addColumn<QString>("server");         // "right", "wrong password" or "not set up"
    QTest::addColumn<bool>("mailed");
    QTest::addColumn<QString>("focus");          // where the focus ends ("": the sending note had it)

    // Every name gets the same messages: the button tells nobody which names have accounts.
    QTest::newRow("known name") << "dana" << true << "right" << true << "";
    QTest::newRow("mail server refuses the login") << "dana" << true << "wrong password" << false << "";
    QTest::newRow("other letter case") << "Dana" << true << "right" << false << "txtPassword";
    QTest::newRow("trailing blank") << "dana " << true << "right" << false << "txtPassword";
    QTest::newRow("inactive account") << "dana" << false << "right" << false << "txtPassword";
    QTest::newRow("unknown name") << "nobody" << true << "right" << false << "txtPassword";
    QTest::newRow("no mail server, known name") << "dana" << true << "not set up" << false << "txtPassword";
    QTest::newRow("no mail server, unknown name") << "nobody" << true << "not set up" << false << "txtPassword";
    QTest::newRow("blank name") << "   " << true << "right" << false << "txtUsername";
}

void ResetTest::getPassword()
{
    QFETCH(QString, typed);
    QFETCH(bool, active);
    QFETCH(QString, server);
    QFETCH(bool, mailed);
    QFETCH(QString, focus);

    const QString id = makeAccount(active);
    const QString oldPwd = column(QStringLiteral("pwd"), id);
    useMailServer(server != QLatin1String("wrong password"));
    // With no host the mail settings cannot be used, so known and unknown names alike get kFailed
    // and nothing else.
    if (server == QLatin1String("not set up")) {
        Settings settings = Settings::current();
        settings.mailReset.host.clear();
        Settings::setCurrent(settings);
    }

    QList<Moment> moments;
    // The callback reads the database and the mail count each time a message is shown.
    m_prompter->onMessage = [&](const RecordedMessage &m) {
        moments.append({m.text, column(QStringLiteral("pwd"), id), column(QStringLiteral("reset_password"), id),
                        m_server->mails().size()});
    };
    const qsizetype mailsBefore = m_server->mails().size();
    getPasswordFor(typed);

    QStringList expected{kConfirm, kAnswer};
    // Blank name: refusal alone; no mail host: failure alone; otherwise the confirmation, then the
    // answer.
    if (typed.trimmed().isEmpty())
        expected = {kRefused};
    else if (server == QLatin1String("not set up"))
        expected = {kFailed};
    QCOMPARE(moments.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        const RecordedMessage &m = m_prompter->messages.at(i);
        if (expected.at(i) == kFailed)
            QVERIFY2(m.text.startsWith(kFailed) && m.text.contains(QLatin1String("[mail.reset]")), qPrintable(m.text));
        else
            QCOMPARE(m.text, expected.at(i));
        const bool refusal = expected.at(i) == kRefused;
        QCOMPARE(m.title, refusal ? QStringLiteral("Login") : QStringLiteral("RAVLO"));
        QCOMPARE(m.icon, refusal ? Icon::Exclamation : Icon::None);
        QCOMPARE(m.buttons, Buttons::Ok);
        // The password in force never changes here; the mailed one is kept only
        // once the server has the mail, and before the answer.
        QCOMPARE(moments.at(i).pwd, oldPwd);
        // Only the answer after a sent mail may find a waiting password and one more mail; at the
        // confirmation neither exists yet.
        const bool afterMail = mailed && expected.at(i) == kAnswer;
        QCOMPARE(!moments.at(i).pending.isEmpty(), afterMail);
        QCOMPARE(moments.at(i).mails, mailsBefore + (afterMail ? 1 : 0));
    }
    if (!focus.isEmpty())
        QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), focus);

    const QList<SmtpTestServer::Mail> mails = m_server->mails();
    if (!mailed) {
        QCOMPARE(mails.size(), mailsBefore);
        QCOMPARE(column(QStringLiteral("reset_password"), id), QString());
        // An inactive account cannot log in, so the old password is only tried on an active one.
        if (active)
            QVERIFY(LoginService::authenticate(m_account.username, kOldPassword));
        return;
    }

    QCOMPARE(mails.size(), mailsBefore + 1);
    const SmtpTestServer::Mail &got = mails.constLast();
    QCOMPARE(got.mailFrom, Settings::current().mailReset.from);
    QCOMPARE(got.rcptTos, QStringList{m_account.email});
    QCOMPARE(got.authUser, SmtpTestServer::user());
    const QJsonObject read = SmtpTestServer::parse(got.data);
    QCOMPARE(read.value(QStringLiteral("subject")).toString(),
             QStringLiteral("New Password Generated for Ravlo Desktop Application"));
    QCOMPARE(read.value(QStringLiteral("to")).toString(), m_account.email);
    const QString mailedPwd = mailedPassword(got);
    // At least 12 characters with no blank, unlike both earlier passwords; the legacy secret
    // appears nowhere in the raw mail.
    QVERIFY2(mailedPwd.size() >= 12 && !mailedPwd.contains(QLatin1Char(' ')), qPrintable(mailedPwd));
    QVERIFY(mailedPwd != kOldPassword && mailedPwd != kLegacySecret);
    QVERIFY(!got.data.contains(kLegacySecret.toUtf8()));
    const QString pending = column(QStringLiteral("reset_password"), id);
    // The waiting password is stored only as a hash, and that hash matches the mailed text.
    QVERIFY(isPasswordHash(pending));
    QVERIFY(verifyPassword(pending, mailedPwd));

    // Whoever asked, the old password still logs in, and leaves the mailed one waiting.
    QVERIFY(LoginService::authenticate(m_account.username, kOldPassword));
    QCOMPARE(column(QStringLiteral("reset_password"), id), pending);
    // The mailed one logs in and takes the old one's place.
    QVERIFY(LoginService::authenticate(m_account.username, mailedPwd));
    QCOMPARE(column(QStringLiteral("pwd"), id), pending);
    QCOMPARE(column(QStringLiteral("reset_password"), id), QString());
    QVERIFY(!LoginService::authenticate(m_account.username, kOldPassword));
    QVERIFY(LoginService::authenticate(m_account.username, mailedPwd));
}

// The server refuses the mail login, yet the user sees the usual two messages; neither the waiting
// password nor the request time is stored, so the one-a-minute limit is not used up.
void ResetTest::failedMailStoresNothing()
{
    const QString id = makeAccount();
    useMailServer(false);
    const qsizetype mailsBefore = m_server->mails().size();
    getPasswordFor(QStringLiteral("dana"));
    QCOMPARE(m_prompter->texts(), (QStringList{kConfirm, kAnswer}));
    QCOMPARE(m_server->mails().size(), mailsBefore);
    QCOMPARE(column(QStringLiteral("reset_password"), id), QString());
    QCOMPARE(column(QStringLiteral("reset_requested_at"), id), QString());

    // Nothing went out, so the limit does not hold back the next try.
    useMailServer(true);
    getPasswordFor(QStringLiteral("dana"));
    QCOMPARE(m_server->mails().size(), mailsBefore + 1);
    QVERIFY(LoginService::authenticate(m_account.username, mailedPassword(m_server->mails().constLast())));
}

// A request two minutes ago is outside the minute, so the next request mails and replaces the
// earlier waiting password; an immediate repeat and an unknown name send nothing but get the same
// two messages.
void ResetTest::oneMailAMinute()
{
    const QString id = makeAccount();
    // A request two minutes ago left a mailed password waiting.
    const auto earlier = PasswordReset::claim(id, QDateTime::currentDateTimeUtc().addSecs(-120));
    QVERIFY(earlier);
    QVERIFY(PasswordReset::store(*earlier, QStringLiteral("Earlier-Mailed-1")));
    useMailServer(true);
    const qsizetype mailsBefore = m_server->mails().size();

    getPasswordFor(QStringLiteral("dana"));
    QCOMPARE(m_server->mails().size(), mailsBefore + 1);
    const QString first = mailedPassword(m_server->mails().constLast());
    getPasswordFor(QStringLiteral("dana"));   // at once: no second mail, the same answer
    getPasswordFor(QStringLiteral("nobody"));
    QCOMPARE(m_server->mails().size(), mailsBefore + 1);
    QCOMPARE(m_prompter->texts(), (QStringList{kConfirm, kAnswer, kConfirm, kAnswer, kConfirm, kAnswer}));

    // The latest mail's password is the one waiting; the one it replaced is gone.
    QVERIFY(!LoginService::authenticate(m_account.username, QStringLiteral("Earlier-Mailed-1")));
    QVERIFY(LoginService::authenticate(m_account.username, first));
    // Logging in with the mailed password used it up, so nothing waits any more.
    QCOMPARE(column(QStringLiteral("reset_password"), id), QString());
}

void ResetTest::requestSchedule_data()
{
    // 59 s after the first request is still too soon and 60 s is enough; a stamp 59 s before the
    // first request is refused as well.
    QTest::addColumn<int>("secondsLater");   // the second request, after the first
    QTest::addColumn<bool>("mails");
    QTest::newRow("at once") << 0 << false;
    QTest::newRow("59 s later") << 59 << false;
    QTest::newRow("a minute later") << 60 << true;
    QTest::newRow("an hour later") << 3600 << true;
    // Desktop clocks differ: a request stamped just "after" this one is as recent.
    QTest::newRow("59 s earlier by another clock") << -59 << false;
}

void ResetTest::requestSchedule()
{
    QFETCH(int, secondsLater);
    QFETCH(bool, mails);
    const QString id = makeAccount();
    const QDateTime first = QDateTime::currentDateTimeUtc();
    const auto claim = PasswordReset::claim(id, first);
    QVERIFY(claim);
    QVERIFY(PasswordReset::store(*claim, QStringLiteral("First-Mailed-1")));
    // The second claim is stamped secondsLater from the first one's time and succeeds only outside
    // the minute.
    const auto second = PasswordReset::claim(id, first.addSecs(secondsLater));
    QCOMPARE(bool(second), mails);
    if (!mails)
        return;
    // A mail that then fails gives the first request its time back, and a late
    // store of the first cannot overwrite what the second keeps.
    PasswordReset::release(*second);
    // Releasing the second claim puts back the first claim's request time.
    QCOMPARE(column(QStringLiteral("reset_requested_at"), id), claim->at);
    const auto third = PasswordReset::claim(id, first.addSecs(secondsLater));
    QVERIFY(third);
    // The first claim cannot store now that a later claim holds the request, while the third one
    // can.
    QVERIFY(!PasswordReset::store(*claim, QStringLiteral("Stale-Mailed-1")));
    QVERIFY(PasswordReset::store(*third, QStringLiteral("Third-Mailed-1")));
    QVERIFY(verifyPassword(column(QStringLiteral("reset_password"), id), QStringLiteral("Third-Mailed-1")));
}

// Puts the database back at step 4 by dropping the two reset columns and the version rows from 5
// on, then has migrate(5) add them again.
void ResetTest::upgradeKeepsAccounts()
{
    // A database at step 4, with an account in it.
    const QString id = makeAccount();
    const int latest = Dialect::latestSchemaVersion();
    for (const char *c : {"reset_requested_at", "reset_password"})
        Db::ExecuteCommand(QStringLiteral("ALTER TABLE users DROP COLUMN %1").arg(QLatin1String(c)));
    Db::ExecuteCommand(QStringLiteral("DELETE FROM schema_version WHERE version >= 5"));
    Db::migrate(5);
    QCOMPARE(Db::schemaVersion(), 5);
    // Versions 6 and on are written back by hand, since their objects were never removed and must
    // not be created again.
    for (int v = 6; v <= latest; ++v)   // the later steps' objects are still there
        Db::ExecuteCommand(QStringLiteral("INSERT INTO schema_version (version) VALUES (?)"), {v});

    // The account is as it was, and so is what other software writes.
    QCOMPARE(column(QStringLiteral("reset_password"), id), QString());
    QCOMPARE(column(QStringLiteral("reset_requested_at"), id), QString());
    QVERIFY(LoginService::authenticate(m_account.username, kOldPassword));
    // A row as other software writes it, with a plain-text password and no reset columns set, must
    // log in too.
    Db::ExecuteCommand(QStringLiteral("INSERT INTO users (username, pwd, status) VALUES (?, ?, ?)"),
                       {QStringLiteral("carla"), QStringLiteral("plain-pw"), QStringLiteral("1")});
    QVERIFY(LoginService::authenticate(QStringLiteral("carla"), QStringLiteral("plain-pw")));
    // A claim works on the columns the upgrade added.
    QVERIFY(PasswordReset::claim(id, QDateTime::currentDateTimeUtc()));
}

QTEST_MAIN(ResetTest)
#include "tst_reset_db.moc"
