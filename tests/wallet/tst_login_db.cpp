// The login window driven offscreen against a real database.
#include "foundation/db.h"
#include "foundation/forms.h"
#include "foundation/passwords.h"
#include "foundation/signedin.h"
#include "support/scriptedprompter.h"
#include "support/testdb.h"
#include "support/testnavigator.h"
#include "wallet/accountadmin.h"
#include "wallet/frmlogin.h"
#include "wallet/loginservice.h"
#include "wallet/passwordreset.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace ravlo;
using namespace ravlo::test;

namespace {
// The one refusal text for blank fields, wrong credentials and inactive or unknown accounts alike,
// so a refusal never says which part was wrong.
const QString kRefused = QStringLiteral("Username and/or Password is incorrect.Try Again!");

qint64 account(const QString &user, const QString &pwd, bool plain = false, bool active = true,
               const QString &last = QStringLiteral("Reyes"))
{
    NewAccount a;
    a.username = user;
    a.password = pwd;
    a.email = user + QStringLiteral("@example.com");
    a.firstname = QStringLiteral("Dana");
    a.lastname = last;
    a.balance = QStringLiteral("97.5");
    a.bitcoin = QStringLiteral("0.25");
    a.accnum = QStringLiteral("RVL-") + user;
    a.plainPassword = plain;
    a.active = active;
    return AccountAdmin::createAccount(a);
}
} // namespace

// Every slot starts from a reset database, a cleared session and a fresh prompter and navigator;
// the whole class depends on RAVLO_REQUIRE_DB in initTestCase.
class LoginTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { RAVLO_REQUIRE_DB(); }
    void init();
    void cleanup();

    void blankFieldsRefusedBeforeAnyQuery_data();
    void blankFieldsRefusedBeforeAnyQuery();
    void credentials_data();
    void credentials();
    void signedInValues();
    void highestPriceAndEmptyPriceList();
    void enterKeys();
    void escapeOnlyOnTheWindowItself();
    void mailedPasswordWaitsBesideTheStoredOne_data();
    void mailedPasswordWaitsBesideTheStoredOne();
    void throttleDelays();
    void throttleWaitsAfterThreeFailures();
    void accessibleNames();
    void cancelEndsTheProgram();

private:
    frmLogin *openLogin();
    void attempt(const QString &user, const QString &pwd);

    frmLogin *m_login = nullptr;
    ScriptedPrompter *m_prompter = nullptr;
    TestNavigator *m_nav = nullptr;
};

// Resetting the database and the session keeps one row's accounts and sign-in values from reaching
// the next; credentials relies on gUserID staying empty unless a login succeeds.
void LoginTest::init()
{
    TestDb::reset();
    SignedIn::clearForTests();
    m_prompter = new ScriptedPrompter;
    m_nav = new TestNavigator;
}

void LoginTest::cleanup()
{
    Forms::unloadAll();
    m_login = nullptr;
    delete m_prompter;
    delete m_nav;
}

// Returns null when load fails, so callers can wrap it in QVERIFY; processEvents lets the shown
// window settle before focus and keys are tested.
frmLogin *LoginTest::openLogin()
{
    m_login = Forms::get<frmLogin>();
    if (!m_login->load())
        return nullptr;
    m_login->show();
    QCoreApplication::processEvents();
    return m_login;
}

// The spy is made before the click because an unthrottled attempt can finish inside click(); the
// wait runs only if the signal has not come yet, and its 40 s limit is above the largest throttle
// delay of 30000 ms.
void LoginTest::attempt(const QString &user, const QString &pwd)
{
    m_login->txtUsername->setText(user);
    m_login->txtPassword->setText(pwd);
    QSignalSpy done(m_login, &frmLogin::attemptFinished);
    m_login->cmdLogin->click();
    if (done.isEmpty())
        QVERIFY(done.wait(40000));
}

void LoginTest::blankFieldsRefusedBeforeAnyQuery_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("pwd");
    QTest::addColumn<QString>("focus");
    // Blanks alone count as empty, and the focus goes to whichever field is at fault.
    QTest::newRow("blank name") << "  " << "secret" << "txtUsername";
    QTest::newRow("empty name") << "" << "secret" << "txtUsername";
    QTest::newRow("blank password") << "demo" << "   " << "txtPassword";
}

void LoginTest::blankFieldsRefusedBeforeAnyQuery()
{
    QFETCH(QString, user);
    QFETCH(QString, pwd);
    QFETCH(QString, focus);
    QVERIFY(openLogin());
    m_login->activateWindow();
    Db::close();   // any query would now fail with a different message
    m_login->txtUsername->setText(user);
    m_login->txtPassword->setText(pwd);
    m_login->cmdLogin->click();
    // Exactly one message, the refusal, shows the check ran before any query, since the closed
    // database would have produced a different one.
    QCOMPARE(m_prompter->texts(), QStringList{kRefused});
    QCOMPARE(m_prompter->messages.constFirst().title, QStringLiteral("Login"));
    QCOMPARE(m_prompter->messages.constFirst().icon, Icon::Exclamation);
    QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), focus);
    QCOMPARE(m_login->txtUsername->text(), user);   // the typed texts stay
    // The database is reopened so later tests find a working connection.
    TestDb::openFresh();
}

void LoginTest::credentials_data()
{
    QTest::addColumn<QString>("storedUser");
    QTest::addColumn<QString>("storedPwd");
    QTest::addColumn<bool>("plain");
    QTest::addColumn<bool>("active");
    QTest::addColumn<QString>("typedUser");
    QTest::addColumn<QString>("typedPwd");
    QTest::addColumn<bool>("accepted");
    // The user name must match exactly, letter case and trailing blank included; the password is
    // never trimmed, for plain or hashed storage; quotes are matched as text, so a quoted
    // condition typed as the password is refused.
    QTest::newRow("argon2id") << "dana" << "S3cret!" << false << true << "dana" << "S3cret!" << true;
    QTest::newRow("legacy plain") << "dana" << "S3cret!" << true << true << "dana" << "S3cret!" << true;
    QTest::newRow("wrong password") << "dana" << "S3cret!" << false << true << "dana" << "S3cret?" << false;
    QTest::newRow("password case") << "dana" << "S3cret!" << true << true << "dana" << "s3cret!" << false;
    QTest::newRow("user name case") << "dana" << "S3cret!" << false << true << "Dana" << "S3cret!" << false;
    QTest::newRow("user name trailing blank") << "dana" << "S3cret!" << true << true << "dana " << "S3cret!" << false;
    QTest::newRow("password trailing blank kept") << "dana" << "pass " << true << true << "dana" << "pass " << true;
    QTest::newRow("password trailing blank required") << "dana" << "pass " << true << true << "dana" << "pass" << false;
    QTest::newRow("hashed trailing blank") << "dana" << "pass " << false << true << "dana" << "pass" << false;
    QTest::newRow("inactive") << "dana" << "S3cret!" << false << false << "dana" << "S3cret!" << false;
    QTest::newRow("unknown user") << "dana" << "S3cret!" << false << true << "nobody" << "S3cret!" << false;
    QTest::newRow("quote in name") << "o'hara" << "x' OR '1'='1" << true << true << "o'hara" << "x' OR '1'='1" << true;
    QTest::newRow("injection refused") << "dana" << "S3cret!" << true << true << "dana" << "' OR '1'='1" << false;
}

void LoginTest::credentials()
{
    QFETCH(QString, storedUser);
    QFETCH(QString, storedPwd);
    QFETCH(bool, plain);
    QFETCH(bool, active);
    QFETCH(QString, typedUser);
    QFETCH(QString, typedPwd);
    QFETCH(bool, accepted);
    account(storedUser, storedPwd, plain, active);
    // A price row is there for the accepted path; highestPriceAndEmptyPriceList shows a login also
    // succeeds without one.
    AccountAdmin::addPrice(QStringLiteral("1.5"));
    QVERIFY(openLogin());
    // An accepted login unloads the form; the QPointer turns null once the deferred deletion is
    // delivered by sendPostedEvents.
    QPointer<frmLogin> login = m_login;
    attempt(typedUser, typedPwd);
    if (accepted) {
        QVERIFY(m_prompter->messages.isEmpty());
        QCOMPARE(m_nav->dashboardShown, 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(login.isNull());                       // unloaded
        QVERIFY(!Forms::isLoaded<frmLogin>());
        QCOMPARE(SignedIn::gUsername, storedUser);
    } else {
        QCOMPARE(m_prompter->texts(), QStringList{kRefused});
        QCOMPARE(m_nav->dashboardShown, 0);
        QVERIFY(!login.isNull());
        // A refused attempt leaves the typed password in its field.
        QCOMPARE(login->txtPassword->text(), typedPwd);
        QVERIFY(SignedIn::gUserID.isEmpty());
    }
}

// Logs in with a plain password and an empty last name, then checks every signed-in value the
// login fills from the account row.
void LoginTest::signedInValues()
{
    const qint64 id = account(QStringLiteral("ann"), QStringLiteral("pw"), true, true, QString());
    QVERIFY(openLogin());
    attempt(QStringLiteral("ann"), QStringLiteral("pw"));
    QVERIFY(m_prompter->messages.isEmpty());
    QCOMPARE(SignedIn::gUserID, QString::number(id));
    QCOMPARE(SignedIn::gFullname, QStringLiteral("Dana "));   // empty last name: ends in the blank
    QCOMPARE(SignedIn::gEmail, QStringLiteral("ann@example.com"));
    QCOMPARE(SignedIn::gBalance, QStringLiteral("97.5"));
    QCOMPARE(SignedIn::gBitcoin, QStringLiteral("0.25"));
    QCOMPARE(SignedIn::gAccNum, QStringLiteral("RVL-ann"));
    QCOMPARE(SignedIn::gUserPwd, QStringLiteral("pw"));
    QCOMPARE(SignedIn::gLoginPwd, QStringLiteral("pw"));
    QCOMPARE(SignedIn::gBitcoinPrice, QStringLiteral("6965"));
}

// With no price rows gCoinPrice stays empty; with rows 0.5, 2.25 and 1.0 it becomes 2.25, the
// highest, not the first or last added.
void LoginTest::highestPriceAndEmptyPriceList()
{
    account(QStringLiteral("ann"), QStringLiteral("pw"), true);
    QVERIFY(openLogin());
    attempt(QStringLiteral("ann"), QStringLiteral("pw"));   // no price row: still logs in
    QVERIFY(m_prompter->messages.isEmpty());
    QCOMPARE(SignedIn::gCoinPrice, QString());

    for (const char *p : {"0.5", "2.25", "1.0"})
        AccountAdmin::addPrice(QString::fromLatin1(p));
    // The form is opened again because the first successful login unloaded it.
    QVERIFY(openLogin());
    attempt(QStringLiteral("ann"), QStringLiteral("pw"));
    QCOMPARE(SignedIn::gCoinPrice, QStringLiteral("2.25"));
}

// Enter in the name field neither submits nor shows a message; Enter in the password field
// submits, and this unthrottled plain-password login finishes before keyClick returns.
void LoginTest::enterKeys()
{
    account(QStringLiteral("ann"), QStringLiteral("pw"), true);
    QVERIFY(openLogin());
    m_login->txtUsername->setText(QStringLiteral("ann"));
    m_login->txtPassword->setText(QStringLiteral("pw"));
    QTest::keyClick(m_login->txtUsername, Qt::Key_Return);
    QCOMPARE(m_nav->dashboardShown, 0);
    QVERIFY(m_prompter->messages.isEmpty());
    QTest::keyClick(m_login->txtPassword, Qt::Key_Return);
    QCOMPARE(m_nav->dashboardShown, 1);
}

// Escape typed into a line edit is ignored; only Escape sent to the window itself, with neither
// field focused, ends the program through the navigator.
void LoginTest::escapeOnlyOnTheWindowItself()
{
    QVERIFY(openLogin());
    m_login->activateWindow();
    m_login->txtUsername->setFocus();
    QTest::keyClick(m_login->txtUsername, Qt::Key_Escape);
    QCOMPARE(m_nav->endProgramCalls, 0);
    m_login->setFocus();
    m_login->txtUsername->clearFocus();
    m_login->txtPassword->clearFocus();
    QTest::keyClick(m_login, Qt::Key_Escape);
    QCOMPARE(m_nav->endProgramCalls, 1);
}

void LoginTest::mailedPasswordWaitsBesideTheStoredOne_data()
{
    // A mailed password counts for a day after its request: 24 * 60 - 2 minutes leaves two minutes
    // for the test to run, 24 * 60 + 1 is just past the day.
    QTest::addColumn<QString>("typed");             // "stored", "mailed" or a wrong text
    QTest::addColumn<int>("mailedMinutesAgo");
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("passwordAfter");     // which one the account has afterwards
    QTest::addColumn<bool>("mailedStillWaits");
    QTest::newRow("stored password; the mailed one waits on") << "stored" << 60 << true << true << "stored" << true;
    QTest::newRow("mailed password replaces the stored one") << "mailed" << 60 << true << true << "mailed" << false;
    QTest::newRow("mailed password near the end of its day") << "mailed" << 24 * 60 - 2 << true << true << "mailed" << false;
    QTest::newRow("mailed password after a day") << "mailed" << 24 * 60 + 1 << true << false << "stored" << true;
    QTest::newRow("wrong password") << "S3cret?" << 60 << true << false << "stored" << true;
    QTest::newRow("inactive account") << "mailed" << 60 << false << false << "stored" << true;
}

void LoginTest::mailedPasswordWaitsBesideTheStoredOne()
{
    QFETCH(QString, typed);
    QFETCH(int, mailedMinutesAgo);
    QFETCH(bool, active);
    QFETCH(bool, accepted);
    QFETCH(QString, passwordAfter);
    QFETCH(bool, mailedStillWaits);
    const QString stored = QStringLiteral("S3cret!");
    const QString mailed = QStringLiteral("Mailed-7hK2mQ9r");
    const qint64 id = account(QStringLiteral("dana"), stored, true, active);
    // Backdating the claim by mailedMinutesAgo minutes stands for an earlier request; store then
    // keeps the mailed text as the waiting password beside the stored one.
    const auto claim = PasswordReset::claim(QString::number(id),
                                            QDateTime::currentDateTimeUtc().addSecs(-60 * mailedMinutesAgo));
    QVERIFY(claim);
    QVERIFY(PasswordReset::store(*claim, mailed));
    // Maps the tokens "stored" and "mailed" to their passwords; any other token is typed as it is.
    const QString text = typed == QLatin1String("stored") ? stored : typed == QLatin1String("mailed") ? mailed : typed;

    QVERIFY(openLogin());
    attempt(QStringLiteral("dana"), text);
    QCOMPARE(m_nav->dashboardShown, accepted ? 1 : 0);
    QCOMPARE(m_prompter->texts(), accepted ? QStringList() : QStringList{kRefused});

    const QString now = passwordAfter == QLatin1String("stored") ? stored : mailed;
    const QString other = passwordAfter == QLatin1String("stored") ? mailed : stored;
    if (accepted) {
        // The lock screen checks what the login read: the password now in force.
        QVERIFY(verifyPassword(SignedIn::gUserPwd, now));
        QCOMPARE(SignedIn::gLoginPwd, SignedIn::gUserPwd);
    }
    // Whichever password is in force ends up in pwd, and reset_password is empty exactly when the
    // mailed one was used up.
    QVERIFY(verifyPassword(firstCell(QStringLiteral("SELECT pwd FROM users WHERE id = ?"), {id}), now));
    QCOMPARE(firstCell(QStringLiteral("SELECT reset_password FROM users WHERE id = ?"), {id}).isEmpty(),
             !mailedStillWaits);
    // Inactive accounts never authenticate, so the remaining checks would say nothing.
    if (!active)
        return;
    QVERIFY(LoginService::authenticate(QStringLiteral("dana"), now));
    // The replaced password is gone for good; a waiting one still works (and is then used up).
    QCOMPARE(bool(LoginService::authenticate(QStringLiteral("dana"), other)), mailedStillWaits && mailedMinutesAgo < 24 * 60);
}

void LoginTest::throttleDelays()
{
    // No wait for up to two failures, 1000 ms at the third, then doubling per failure up to a cap:
    // 16000 doubled would be 32000, so it stops at 30000.
    const QList<int> expected{0, 0, 0, 1000, 2000, 4000, 8000, 16000, 30000, 30000, 30000};
    for (int failures = 0; failures < expected.size(); ++failures)
        QCOMPARE(LoginThrottle::delayForFailures(failures), expected.at(failures));
    // A very large failure count must still give the cap.
    QCOMPARE(LoginThrottle::delayForFailures(1000), 30000);
}

// The same throttle in the login window: after three refusals the fourth attempt is delayed, even
// with the right password, and then succeeds.
void LoginTest::throttleWaitsAfterThreeFailures()
{
    account(QStringLiteral("ann"), QStringLiteral("pw"), true);
    QVERIFY(openLogin());
    for (int i = 0; i < 3; ++i)
        attempt(QStringLiteral("ann"), QStringLiteral("bad"));
    QCOMPARE(m_login->throttle().failures(), 3);
    QCOMPARE(m_prompter->messages.size(), 3);

    // The fourth attempt is answered only after the wait, with the same message.
    m_login->txtPassword->setText(QStringLiteral("pw"));
    QSignalSpy done(m_login, &frmLogin::attemptFinished);
    QElapsedTimer t;
    t.start();
    m_login->cmdLogin->click();
    // attemptFinished has not come when click returns, and the button stays disabled during the
    // wait.
    QVERIFY(done.isEmpty());
    QVERIFY(!m_login->cmdLogin->isEnabled());
    QVERIFY(done.wait(5000));
    QVERIFY(t.elapsed() >= 900);
    QCOMPARE(m_nav->dashboardShown, 1);
}

// txtServer is hidden and disabled yet still holds its address text; CtlLiner1 only has to exist
// as a child of that name.
void LoginTest::accessibleNames()
{
    QVERIFY(openLogin());
    QCOMPARE(m_login->windowTitle(), QStringLiteral("Login"));
    QCOMPARE(m_login->txtUsername->accessibleName(), QStringLiteral("Login Name"));
    QCOMPARE(m_login->txtPassword->accessibleName(), QStringLiteral("Password"));
    QCOMPARE(m_login->cmdLogin->accessibleName(), QStringLiteral("OK"));
    QCOMPARE(m_login->cmdCancel->accessibleName(), QStringLiteral("Cancel"));
    QCOMPARE(m_login->lvButtons_H1->text(), QStringLiteral("Get Password"));
    QCOMPARE(m_login->txtPassword->echoMode(), QLineEdit::Password);
    QVERIFY(!m_login->txtServer->isVisible() && !m_login->txtServer->isEnabled());
    QCOMPARE(m_login->txtServer->text(), QStringLiteral("127.0.0.1"));
    QVERIFY(m_login->findChild<QWidget *>(QStringLiteral("CtlLiner1")));
}

// exec returns 0 only if the loop ends by itself once the window is closed; the guard ends it with
// 1 after 20 s, and a still-active guard shows it never fired.
void LoginTest::cancelEndsTheProgram()
{
    QVERIFY(openLogin());
    QPointer<frmLogin> login = m_login;
    // Clicked from inside the event loop, as a user would; the loop must end by
    // itself, as the program's does when its last window closes.
    QTimer::singleShot(0, login, [login] { login->cmdCancel->click(); });
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(20000);
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(guard.isActive());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(login.isNull());
    QVERIFY(!Forms::isLoaded<frmLogin>());
    QCOMPARE(m_nav->endProgramCalls, 0);   // closed like the close box, not ended at once
}

QTEST_MAIN(LoginTest)
#include "tst_login_db.moc"
