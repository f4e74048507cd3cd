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

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace ravlo;
using namespace ravlo::test;

namespace {
const QString kRefused = QStringLiteral("Username and/or Password is incorrect.Try Again!");
const QString kConfirm = QStringLiteral("Click OK To Generate Password...");
const QString kFailed = QStringLiteral("failed to Password for Desktop Wallet with the following error:");
const QString kSent = QStringLiteral("New Password sent in your email!");
const QString kBodyStart = QStringLiteral("Kindly update your Ravlo Desktop Wallet Password as soon as possible. "
                                          "Your Ravlo Desktop Wallet Password is ");
const QString kOldPassword = QStringLiteral("Old-Desktop-1");
// What other software keeps in users.password: never read, never mailed.
const QString kLegacySecret = QStringLiteral("legacy-secret-42");

QString storedPwd(const QString &id)
{
    return Db::query(QStringLiteral("SELECT pwd FROM users WHERE id = ?"), {id.toLongLong()}).text(QStringLiteral("pwd"));
}

// What the test saw at each message: the stored pwd and the mails received so far.
struct Moment {
    QString text;
    QString pwd;
    qsizetype mails;
};
} // namespace

class ResetTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void getPassword_data();
    void getPassword();

private:
    std::unique_ptr<SmtpTestServer> m_server;
    ScriptedPrompter *m_prompter = nullptr;
    TestNavigator *m_nav = nullptr;
};

void ResetTest::initTestCase()
{
    RAVLO_REQUIRE_DB();
    RAVLO_REQUIRE_SERVER_PART(SmtpTestServer::available(), "python3-aiosmtpd (for /usr/bin/python3) or openssl is missing");
    m_server = std::make_unique<SmtpTestServer>();
    QString why;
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

void ResetTest::getPassword_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("smtpPasswordRight");
    QTest::addColumn<QStringList>("messages");   // each text starts with these, in order
    QTest::addColumn<QString>("focus");          // where the focus ends ("" : not checked)

    QTest::newRow("sent") << "dana" << true << true << QStringList{kConfirm, kSent} << QString();
    QTest::newRow("mail server refuses the login")
        << "dana" << true << false << QStringList{kConfirm, kFailed} << QString();
    QTest::newRow("other letter case") << "Dana" << true << true << QStringList{kRefused} << "txtPassword";
    QTest::newRow("trailing blank") << "dana " << true << true << QStringList{kRefused} << "txtPassword";
    QTest::newRow("inactive account") << "dana" << false << true << QStringList{kRefused} << "txtPassword";
    QTest::newRow("unknown name") << "nobody" << true << true << QStringList{kRefused} << "txtPassword";
    QTest::newRow("blank name") << "   " << true << true << QStringList{kRefused} << "txtUsername";
}

void ResetTest::getPassword()
{
    QFETCH(QString, typed);
    QFETCH(bool, active);
    QFETCH(bool, smtpPasswordRight);
    QFETCH(QStringList, messages);
    QFETCH(QString, focus);

    NewAccount a;
    a.username = QStringLiteral("dana");
    a.password = kOldPassword;
    a.email = QStringLiteral("dana.reyes@example.test");
    a.firstname = QStringLiteral("Dana");
    a.lastname = QStringLiteral("Reyes");
    a.active = active;
    const QString id = QString::number(AccountAdmin::createAccount(a));
    Db::ExecuteCommand(QStringLiteral("UPDATE users SET password = ? WHERE id = ?"), {kLegacySecret, id.toLongLong()});
    const QString oldPwd = storedPwd(id);

    Settings settings = Settings::current();
    settings.mailReset = m_server->settings();
    if (!smtpPasswordRight)
        settings.mailReset.password = QStringLiteral("not the password");
    Settings::setCurrent(settings);

    QList<Moment> moments;
    m_prompter->onMessage = [&](const RecordedMessage &m) {
        moments.append({m.text, storedPwd(id), m_server->mails().size()});
    };
    const qsizetype mailsBefore = m_server->mails().size();

    frmLogin *login = Forms::get<frmLogin>();
    QVERIFY(login->load());
    login->show();
    login->activateWindow();
    QCoreApplication::processEvents();
    login->txtUsername->setText(typed);
    login->txtPassword->setFocus();
    login->lvButtons_H1->click();

    QCOMPARE(moments.size(), messages.size());
    for (int i = 0; i < messages.size(); ++i) {
        const RecordedMessage &m = m_prompter->messages.at(i);
        QVERIFY2(m.text.startsWith(messages.at(i)), qPrintable(m.text));
        const bool refusal = messages.at(i) == kRefused;
        QCOMPARE(m.title, refusal ? QStringLiteral("Login") : QStringLiteral("RAVLO"));
        QCOMPARE(m.icon, refusal ? Icon::Exclamation : Icon::None);
        QCOMPARE(m.buttons, Buttons::Ok);
        // Nothing is written before the server has the mail, nor while its news is shown.
        QCOMPARE(moments.at(i).pwd, oldPwd);
        QCOMPARE(moments.at(i).mails, mailsBefore + (messages.at(i) == kSent ? 1 : 0));
    }
    if (!focus.isEmpty())
        QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), focus);

    const QList<SmtpTestServer::Mail> mails = m_server->mails();
    if (!messages.contains(kSent)) {
        QCOMPARE(mails.size(), mailsBefore);
        QCOMPARE(storedPwd(id), oldPwd);
        if (messages.contains(kFailed))
            QVERIFY(m_prompter->messages.constLast().text.size() > kFailed.size());
        return;
    }

    QCOMPARE(mails.size(), mailsBefore + 1);
    const SmtpTestServer::Mail &got = mails.constLast();
    QCOMPARE(got.mailFrom, settings.mailReset.from);
    QCOMPARE(got.rcptTos, QStringList{a.email});
    QCOMPARE(got.authUser, SmtpTestServer::user());
    const QJsonObject read = SmtpTestServer::parse(got.data);
    QCOMPARE(read.value(QStringLiteral("subject")).toString(),
             QStringLiteral("New Password Generated for Ravlo Desktop Application"));
    QCOMPARE(read.value(QStringLiteral("to")).toString(), a.email);
    const QString body = read.value(QStringLiteral("body")).toString();
    QVERIFY2(body.startsWith(kBodyStart), qPrintable(body));
    const QString mailed = body.mid(kBodyStart.size()).chopped(1);   // the final line break
    QVERIFY(body.endsWith(QLatin1Char('\n')));
    QVERIFY2(mailed.size() >= 12 && !mailed.contains(QLatin1Char(' ')), qPrintable(mailed));
    QVERIFY(mailed != kOldPassword && mailed != kLegacySecret);
    QVERIFY(!got.data.contains(kLegacySecret.toUtf8()));

    const QString pwd = storedPwd(id);
    QVERIFY(isPasswordHash(pwd));
    QVERIFY(verifyPassword(pwd, mailed));
    QVERIFY(!LoginService::authenticate(a.username, kOldPassword));
    QVERIFY(LoginService::authenticate(a.username, mailed));
}

QTEST_MAIN(ResetTest)
#include "tst_reset_db.moc"
