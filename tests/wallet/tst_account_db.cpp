// The support screen, the profile editor, the lock screen and the automatic
// lock, driven offscreen against a real database and a real TLS mail server.
#include "app/appnavigator.h"
#include "foundation/db.h"
#include "foundation/dates.h"
#include "foundation/forms.h"
#include "foundation/passwords.h"
#include "foundation/settings.h"
#include "foundation/signedin.h"
#include "mainwindow/mdimain.h"
#include "support/scriptedprompter.h"
#include "support/screens.h"
#include "support/smtptestserver.h"
#include "support/testdb.h"
#include "support/testnavigator.h"
#include "wallet/accountadmin.h"
#include "wallet/autolock.h"
#include "wallet/frm_ravlo_support.h"
#include "wallet/frm_ravlo_transactions.h"
#include "wallet/frmlock.h"
#include "wallet/frmpcategoryae.h"
#include "wallet/frmuserae.h"
#include "wallet/loginservice.h"

#include <QAction>
#include <QComboBox>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include <functional>
#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace ravlo;
using namespace ravlo::test;
using namespace std::chrono_literals;

namespace {
// Start of every support mail subject: supportMailArrives expects this, one blank, then the name
// from the form, so an empty name leaves a subject ending in a blank.
const QString kSubject = QStringLiteral("New from Ravlo Wallet Support");
const QString kSent = QStringLiteral("Your email has been sent!");
// Only the start of the failure message is fixed. supportFailureShowsTheReason requires text after
// it, which is the reason the send failed.
const QString kFailed = QStringLiteral("failed to send email for Desktop Wallet with the following error:");
const QString kSaved = QStringLiteral("Information saved successfully!");
const QString kNoMatch = QStringLiteral("Password Not Match!");
// Refusal for Update Profile when both password boxes are empty or hold only blanks. Nothing is
// saved and the form stays as typed.
const QString kTypeTwice = QStringLiteral("Please type your password in Password and again in Repeat Password: Update "
                                          "Profile saves it with your names, address and mobile number. Type your "
                                          "current password to keep it, or use Save to change only your names, "
                                          "address and mobile number.");
// Refusal the lock screen shows for any non-empty wrong password. Empty or blank input gets no
// message at all.
const QString kWrongUnlock = QStringLiteral("Password did not match to the current user's password!");

// Records where the screens asked to go; every target is there.
class RecordingNavigator : public TestNavigator {
public:
    // Each override adds a short name to calls and reports success. Tests compare calls, in order,
    // with the targets a click should reach, and no screen is actually opened.
    void showDashboard() override { calls << QStringLiteral("dashboard"); }
    bool showSendForm() override { calls << QStringLiteral("send"); return true; }
    bool showProfileForm(const QString &) override { calls << QStringLiteral("profile"); return true; }
    bool showExchange() override { calls << QStringLiteral("exchange"); return true; }
    bool showSupport() override { calls << QStringLiteral("support"); return true; }
    bool showLockScreen() override { calls << QStringLiteral("lock"); return true; }
    void refreshDashboard() override { calls << QStringLiteral("refresh"); }
    // Starts empty in every test, because init makes a new navigator and cleanup deletes it.
    QStringList calls;
};

// Creates a user with a 100 balance and returns its id. init creates dana before bob, so their ids
// follow that order, which stateOutlivesTheForm relies on.
qint64 makeAccount(const QString &user, const QString &password)
{
    NewAccount a;
    a.username = user;
    a.password = password;
    a.email = user + QStringLiteral("@example.com");
    // Capitalises only the first letter, so "dana" becomes "Dana" and the full name is "Dana
    // Reyes". The user name must not be empty because at(0) is read.
    a.firstname = user.at(0).toUpper() + user.mid(1);
    a.lastname = QStringLiteral("Reyes");
    a.balance = QStringLiteral("100");
    return AccountAdmin::createAccount(a);
}


// Runs `step` on the lock screen once it is up, inside its modal loop. A step
// that leaves it locked ends it as an unlock would, so a fault cannot hang the
// test; `stillLocked` tells.
struct WhenLocked {
    // Runs once with the visible lock screen, on a timer tick inside the lock screen's modal loop.
    std::function<void(frmLock *)> step;
    // Set before step runs, so a tick delivered while step processes events (key clicks, messages)
    // does not run it a second time.
    bool ran = false;
    // True when step left the screen locked and the poll closed it by accept() instead.
    bool stillLocked = false;
    // A member of the struct, so it stops with the struct. The struct must be built before the
    // call that locks, because that call blocks until the unlock.
    QTimer poll;

    explicit WhenLocked(std::function<void(frmLock *)> s) : step(std::move(s))
    {
        // Checks every 5 ms for a visible frmLock. Until the lock screen is shown, each tick
        // returns without doing anything.
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [this] {
            frmLock *lock = Forms::find<frmLock>();
            if (!lock || !lock->isVisible() || ran)
                return;
            ran = true;
            poll.stop();
            step(lock);
            // A step that failed to unlock would otherwise leave the modal loop waiting forever.
            // accept() ends that loop, and the test then checks stillLocked.
            if (!lock->unlocked()) {
                stillLocked = true;
                lock->accept();
            }
        });
        poll.start();
    }
};

// A port of 127.0.0.1 that nothing listens on: a mail sent there fails at once.
int closedPort()
{
    // Binding port 0 makes the kernel pick a free loopback port, and getsockname reads which one.
    // The socket never listens and is closed at once, so a connection to that port is refused.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    // If socket, bind or getsockname fails, the port stays 0.
    if (::bind(fd, reinterpret_cast<sockaddr *>(&a), len) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}
} // namespace

// QtTest runs each private slot as a test, with init before it and cleanup after it. Rows of a
// _data slot run the test once each.
class AccountTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { RAVLO_REQUIRE_DB(); }
    void init();
    void cleanup();

    void supportRefusals_data();
    void supportRefusals();
    void supportMailArrives_data();
    void supportMailArrives();
    void supportFailureShowsTheReason();
    void supportWindowGrowsWithItsBoxes();

    void profileSaves_data();
    void profileSaves();
    void newPasswordReachesTheSendScreen();
    void stateOutlivesTheForm();

    void navigation_data();
    void navigation();

    void unlockRules_data();
    void unlockRules();
    void logoutLocksAndUnlocks();
    void profilePasswordDoesNotUnlock();
    void ctrlLLocksAndKeepsWhatWasTyped();
    void unlockAfterTheMainWindowsLockShowsTheDashboard();
    void idleTimeLocks();
    void noLockWhileBusy_data();
    void noLockWhileBusy();
    void lockSetting_data();
    void lockSetting();

private:
    void useSupportSettings(const MailSettings &mail);
    void updateProfile(const QString &password);

    // Created in init and deleted in cleanup, so each test starts with no recorded messages or
    // navigation calls.
    ScriptedPrompter *m_prompter = nullptr;
    RecordingNavigator *m_nav = nullptr;
    // Set only by tests that need the real navigator, which they install themselves. cleanup
    // uninstalls it before reset() destroys it.
    std::unique_ptr<AppNavigator> m_app;
    // Started on the first supportMailArrives row and kept for every later row, since it is never
    // reset between tests.
    std::unique_ptr<SmtpTestServer> m_smtp;
    // The settings as they were before the test. Tests that change the mail settings or other
    // settings get them restored in cleanup.
    Settings m_settings;
    qint64 m_me = 0, m_bob = 0;
};

// Builds the same world for every test: an empty database, fresh static state, two accounts, a
// price, and dana signed in.
void AccountTest::init()
{
    TestDb::reset();
    SignedIn::clearForTests();
    m_settings = Settings::current();
    // State and PK are static, so a value left by one test would decide the mode of the next
    // test's profile form. They are reset here.
    frmUserAE::State = 0;
    frmUserAE::PK.clear();
    m_prompter = new ScriptedPrompter;
    m_nav = new RecordingNavigator;
    m_me = makeAccount(QStringLiteral("dana"), QStringLiteral("pw-dana"));
    m_bob = makeAccount(QStringLiteral("bob"), QStringLiteral("pw-bob"));
    AccountAdmin::addPrice(QStringLiteral("2.25"));
    const auto account = LoginService::authenticate(QStringLiteral("dana"), QStringLiteral("pw-dana"));
    QVERIFY(account);
    LoginService::signIn(*account, LoginService::highestPrice());
    // An idle limit of 0 disarms the automatic lock (idleTimeLocks checks armed() goes false), so
    // no lock can fire in the middle of a test.
    if (AutoLock *a = AutoLock::instance())
        a->setIdleLimit(0ms);
}

void AccountTest::cleanup()
{
    if (AutoLock *a = AutoLock::instance())
        a->setIdleLimit(0ms);
    // Forms are unloaded first, then the navigator is uninstalled, and only then are the
    // navigators deleted, so no installed pointer ever refers to a deleted object.
    Forms::unloadAll();
    Navigator::install(nullptr);
    delete m_nav;
    m_app.reset();
    delete m_prompter;
    Settings::setCurrent(m_settings);
}

// Replaces only the support mail part of the current settings. cleanup restores the whole saved
// set.
void AccountTest::useSupportSettings(const MailSettings &mail)
{
    Settings s = Settings::current();
    s.mailSupport = mail;
    Settings::setCurrent(s);
}

// ---- Support ---------------------------------------------------------------

void AccountTest::supportRefusals_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("configured");
    QTest::addColumn<QString>("refusal");
    // Object name of the widget expected to hold focus after the refusal.
    QTest::addColumn<QString>("focus");
    const QString noAddress = QStringLiteral("Please type your e-mail address in Email, so that support can write back "
                                             "to you.");
    // The expected text quotes the trimmed address, so " dana" would be shown as "dana".
    const auto notAddress = [](const QString &a) {
        return QStringLiteral("\"%1\" is not an e-mail address support can write back to. Please type it as "
                              "name@example.com.").arg(a);
    };
    const QString noMessage = QStringLiteral("Please type your message in Message.");
    QTest::newRow("no address") << "" << "help" << true << noAddress << "txtemail";
    QTest::newRow("blanks for an address") << "   " << "help" << true << noAddress << "txtemail";
    // Each of these must be refused, including addresses that hide an extra header after a line
    // break or carry a display name.
    for (const char *bad : {"dana", "dana@", "@example.com", "dana@example", "dana example@x.com", "dana@exa mple.com",
                            "Dana <dana@example.com>", "dana@example.com\nBcc: all@example.com",
                            "dana@example.com\nx", "dana@@example.com", "dana@example.com."})
        QTest::addRow("address '%s'", qPrintable(QString::fromLatin1(bad).replace('\r', "\\r").replace('\n', "\\n")))
            << bad << "help" << true << notAddress(QString::fromLatin1(bad).trimmed())
                                           << "txtemail";
    QTest::newRow("empty message") << "dana@example.com" << "" << true << noMessage << "txtmessage";
    QTest::newRow("blank message") << "dana@example.com" << " \n\t " << true << noMessage << "txtmessage";
    // Both fields are wrong here, and the address is the one reported, so the address is checked
    // first.
    QTest::newRow("address before message") << "dana@" << "" << true << notAddress("dana@") << "txtemail";
    // A default MailSettings has no host, from or to. The refusal names the settings file and
    // leaves focus on Command1.
    QTest::newRow("no support mailbox set up")
        << "dana@example.com" << "help" << false
        << QStringLiteral("The support mail is not set up: host, from and to of [mail.support] are missing in the "
                          "settings file %1. Please tell your administrator.")
               .arg(Settings::current().fileName)
        << "Command1";
}

void AccountTest::supportRefusals()
{
    QFETCH(QString, email);
    QFETCH(QString, message);
    QFETCH(bool, configured);
    QFETCH(QString, refusal);
    QFETCH(QString, focus);
    MailSettings mail;
    // The mail server is a closed port, so a send that validation wrongly let through would fail
    // at once instead of hanging. The test then sees two messages, not one.
    if (configured) {
        // A server that would answer at once, were anything sent.
        mail.host = QStringLiteral("127.0.0.1");
        mail.port = closedPort();
        mail.from = QStringLiteral("desk@example.test");
        mail.to = QStringLiteral("help@example.test");
    }
    useSupportSettings(mail);
    auto *form = openScreen<frm_ravlo_support>();
    form->txtname->setText(QStringLiteral("Dana"));
    form->txtemail->setPlainText(email);
    form->txtmessage->setPlainText(message);
    form->Command1->click();

    // One refusal and no question: nothing was offered for sending.
    QCOMPARE(m_prompter->texts(), QStringList{refusal});
    QCOMPARE(m_prompter->messages.constFirst().title, QStringLiteral("Support"));
    QCOMPARE(m_prompter->messages.constFirst().icon, Icon::Exclamation);
    // An empty string stands for "no focused widget", which no row expects.
    QCOMPARE(form->focusWidget() ? form->focusWidget()->objectName() : QString(), focus);
    QCOMPARE(form->txtemail->toPlainText(), email);   // nothing typed is lost
    QCOMPARE(form->txtmessage->toPlainText(), message);
}

void AccountTest::supportMailArrives_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("confirm");
    QTest::newRow("sent") << "Dana Reyes" << " dana.reyes@example.com " << "My send is missing.\nLine two" << true;
    // With an empty name the subject is kSubject followed by a single blank.
    QTest::newRow("empty name: one blank ends the subject") << "" << "d@example.org" << "Hello" << true;
    QTest::newRow("Enter after the address") << "Dana" << "d@example.org\n" << "Hello" << true;
    // The expected subject has each CR and LF replaced by a blank, and the parsed mail must carry
    // no Bcc header.
    QTest::newRow("a line break in the name stays out of the headers")
        << "Dana\r\nBcc: all@example.com" << "d@example.org" << "Hello" << true;
    QTest::newRow("cancelled at the confirmation") << "Dana" << "d@example.org" << "Hello" << false;
}

void AccountTest::supportMailArrives()
{
    QFETCH(QString, name);
    QFETCH(QString, email);
    QFETCH(QString, message);
    QFETCH(bool, confirm);
    RAVLO_REQUIRE_SERVER_PART(SmtpTestServer::available(), "python3-aiosmtpd (for /usr/bin/python3) or openssl is missing");
    // Started once, then reused. `before` counts the mails already received, so each row checks
    // only the mail it sent.
    if (!m_smtp) {
        m_smtp = std::make_unique<SmtpTestServer>();
        QString why;
        QVERIFY2(m_smtp->start(&why), qPrintable(why));
    }
    MailSettings mail = m_smtp->settings();
    mail.from = QStringLiteral("support-desk@example.test");
    mail.to = QStringLiteral("help@example.test");
    useSupportSettings(mail);
    const qsizetype before = m_smtp->mails().size();

    auto *form = openScreen<frm_ravlo_support>();
    form->txtname->setText(name);
    form->txtemail->setPlainText(email);
    form->txtmessage->setPlainText(message);
    // A queued Cancel answers the confirmation question, and nothing may reach the server.
    if (!confirm)
        m_prompter->answers << Answer::Cancel;
    form->Command1->click();

    // The confirmation shows the mail as it goes out.
    const QString replyTo = email.trimmed();
    // As it goes out: a line break of the name becomes a blank.
    const QString subject = kSubject + QLatin1Char(' ') + QString(name).replace(QLatin1Char('\r'), QLatin1Char(' '))
                                                             .replace(QLatin1Char('\n'), QLatin1Char(' '));
    QVERIFY(!m_prompter->messages.isEmpty());
    const RecordedMessage &ask = m_prompter->messages.constFirst();
    QCOMPARE(ask.text, QStringLiteral("Click OK To Send Email...\n\nTo: help@example.test\nReply-To: %1\nSubject: %2\n\n%3")
                           .arg(replyTo, subject, message));
    QCOMPARE(ask.title, QStringLiteral("Support"));
    QCOMPARE(ask.icon, Icon::Question);
    QCOMPARE(ask.buttons, Buttons::OkCancelSafe);
    QVERIFY(form->isVisible());
    QCOMPARE(form->txtmessage->toPlainText(), message);   // kept for another try

    // After Cancel, the question is the only message and the server count is unchanged.
    if (!confirm) {
        QCOMPARE(m_prompter->messages.size(), 1);
        QCOMPARE(m_smtp->mails().size(), before);
        return;
    }
    QCOMPARE(m_prompter->texts().constLast(), kSent);
    QCOMPARE(m_prompter->messages.constLast().title, QStringLiteral("RAVLO"));
    QCOMPARE(m_prompter->messages.constLast().icon, Icon::None);
    const QList<SmtpTestServer::Mail> mails = m_smtp->mails();
    QCOMPARE(mails.size(), before + 1);
    const SmtpTestServer::Mail &got = mails.constLast();
    QCOMPARE(got.mailFrom, QStringLiteral("support-desk@example.test"));
    QCOMPARE(got.rcptTos, QStringList{"help@example.test"});
    QCOMPARE(got.authUser, SmtpTestServer::user());
    // Reads the received mail into a JSON object with from, to, reply_to, subject, body and
    // header_names, which the checks below compare.
    const QJsonObject read = SmtpTestServer::parse(got.data);
    QCOMPARE(read.value("from").toString(), QStringLiteral("support-desk@example.test"));
    QCOMPARE(read.value("to").toString(), QStringLiteral("help@example.test"));
    QCOMPARE(read.value("reply_to").toString(), replyTo);
    QCOMPARE(read.value("subject").toString(), subject);
    // The body as received ends with one newline more than the message typed.
    QCOMPARE(read.value("body").toString(), message + QLatin1Char('\n'));
    QVERIFY(!read.value("header_names").toVariant().toStringList().contains(QStringLiteral("Bcc")));
}

void AccountTest::supportFailureShowsTheReason()
{
    MailSettings mail;
    mail.host = QStringLiteral("127.0.0.1");
    // Same closed port as in supportRefusals. Here the input is valid, so the send is attempted
    // and fails.
    mail.port = closedPort();
    mail.from = QStringLiteral("desk@example.test");
    mail.to = QStringLiteral("help@example.test");
    useSupportSettings(mail);
    auto *form = openScreen<frm_ravlo_support>();
    form->txtemail->setPlainText(QStringLiteral("dana@example.com"));
    form->txtmessage->setPlainText(QStringLiteral("Hello"));
    form->Command1->click();

    QCOMPARE(m_prompter->messages.size(), 2);   // the question, then the failure
    const RecordedMessage &m = m_prompter->messages.at(1);
    // The failure text must be longer than the fixed prefix, so the reason follows it.
    QVERIFY2(m.text.startsWith(kFailed) && m.text.size() > kFailed.size(), qPrintable(m.text));
    QCOMPARE(m.title, QStringLiteral("RAVLO"));
    QCOMPARE(m.icon, Icon::None);
    QVERIFY(form->isVisible());
    QCOMPARE(form->txtemail->toPlainText(), QStringLiteral("dana@example.com"));
}

void AccountTest::supportWindowGrowsWithItsBoxes()
{
    auto *form = openScreen<frm_ravlo_support>();
    // The address box takes lines like the message box.
    QTest::keyClicks(form->txtemail, QStringLiteral("dana@example.com"));
    // Return adds a line break to the address box instead of leaving it.
    QTest::keyClick(form->txtemail, Qt::Key_Return);
    QCOMPARE(form->txtemail->toPlainText(), QStringLiteral("dana@example.com\n"));
    QCOMPARE(form->txtemail->accessibleName(), QStringLiteral("Email"));

    // The size at opening is also the minimum size.
    const QSize smallest = form->size();
    QCOMPARE(form->minimumSize(), smallest);
    QVERIFY(form->maximumWidth() > smallest.width() && form->maximumHeight() > smallest.height());
    QVERIFY(form->isSizeGripEnabled());
    const QRect message = form->txtmessage->geometry(), button = form->Command1->geometry(),
                name = form->txtname->geometry();
    // Growing by 200×120: the message box takes both the extra width and height, the button moves
    // down by 120, and the name box only widens.
    form->resize(smallest + QSize(200, 120));
    QTRY_COMPARE(form->size(), smallest + QSize(200, 120));
    QCOMPARE(form->txtmessage->geometry(), message.adjusted(0, 0, 200, 120));
    QCOMPARE(form->Command1->geometry(), button.translated(0, 120));
    QCOMPARE(form->txtname->geometry(), name.adjusted(0, 0, 200, 0));
    // Shrinking below the opening size is clamped to it, and the message box returns to its first
    // geometry.
    form->resize(smallest - QSize(50, 50));   // never smaller than drawn
    QTRY_COMPARE(form->size(), smallest);
    QCOMPARE(form->txtmessage->geometry(), message);
}

// ---- Profile ---------------------------------------------------------------

void AccountTest::profileSaves_data()
{
    // 1 opens the form in modify mode for the signed-in user, 0 in create mode.
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("repeat");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("newPassword");   // what logs in afterwards; empty: nothing saved
    QTest::newRow("save: names, address and mobile") << 1 << "cmdSave" << "" << "" << kSaved << "pw-dana";
    // Save keeps the stored password even when the two boxes differ.
    QTest::newRow("save ignores the password boxes") << 1 << "cmdSave" << "x" << "y" << kSaved << "pw-dana";
    // The trailing blank is part of the new password. newPassword keeps it, so logging in needs it
    // too.
    QTest::newRow("update: everything") << 1 << "Command1" << "n3w Pass " << "n3w Pass " << kSaved << "n3w Pass ";
    QTest::newRow("update: current password kept") << 1 << "Command1" << "pw-dana" << "pw-dana" << kSaved << "pw-dana";
    QTest::newRow("update: repeat not typed") << 1 << "Command1" << "n3w" << "" << kNoMatch << "";
    // The two boxes are compared with case counting, so "n3w" and "N3W" do not match.
    QTest::newRow("update: repeat differs in case") << 1 << "Command1" << "n3w" << "N3W" << kNoMatch << "";
    QTest::newRow("update: nothing typed") << 1 << "Command1" << "" << "" << kTypeTwice << "";
    QTest::newRow("update: blanks only") << 1 << "Command1" << "   " << "   " << kTypeTwice << "";
    // In create mode neither button shows a message or changes the row.
    QTest::newRow("create mode: save does nothing") << 0 << "cmdSave" << "" << "" << "" << "";
    QTest::newRow("create mode: update does nothing") << 0 << "Command1" << "n3w" << "n3w" << "" << "";
}

void AccountTest::profileSaves()
{
    QFETCH(int, state);
    QFETCH(QString, button);
    QFETCH(QString, password);
    QFETCH(QString, repeat);
    QFETCH(QString, message);
    QFETCH(QString, newPassword);
    Db::ExecuteCommand(QStringLiteral("UPDATE users SET address = ?, mobile = ?, updated_at = NULL WHERE id = ?"),
                       {QStringLiteral("1 Old Road"), QStringLiteral("555-0100"), m_me});
    frmUserAE::State = state;
    // QPointer because a successful save unloads the form.
    QPointer<frmUserAE> form = openScreen<frmUserAE>();
    QCOMPARE(form->windowTitle(), state == 1 ? QStringLiteral("Modify Entry") : QStringLiteral("Create New Entry"));
    if (state == 1) {
        QCOMPARE(form->txt_fname->text(), QStringLiteral("Dana"));
        QCOMPARE(form->txt_address->text(), QStringLiteral("1 Old Road"));
        QCOMPARE(form->txt_mobile->text(), QStringLiteral("555-0100"));
        QCOMPARE(form->txt_password->text(), QString());   // the stored verifier is never shown
    }
    form->txt_fname->setText(QStringLiteral("Danielle"));
    form->txt_lname->setText(QStringLiteral("O'Brien"));
    // An apostrophe and SQL-looking text must be stored exactly as typed.
    form->txt_address->setText(QStringLiteral("2 New St'; DROP TABLE users; --"));
    form->txt_mobile->setText(QStringLiteral("555-0199"));
    form->txt_password->setText(password);
    form->txtpass->setText(repeat);
    // Snapshots taken before the click, to show which globals the save changes.
    const QString loginPwd = SignedIn::gLoginPwd;
    const QString userPwd = SignedIn::gUserPwd;
    form->findChild<QPushButton *>(button)->click();

    QCOMPARE(m_prompter->texts(), message.isEmpty() ? QStringList() : QStringList{message});
    const ResultSet row = Db::query(QStringLiteral("SELECT firstname, lastname, address, mobile, pwd, updated_at "
                                                   "FROM users WHERE id = ?"), {m_me});
    const QString stored = row.text(QStringLiteral("pwd"));
    const bool saved = message == kSaved;
    if (!message.isEmpty())
        QCOMPARE(m_prompter->messages.constFirst().title, QStringLiteral("Modify Entry"));
    QCOMPARE(row.text(QStringLiteral("firstname")), saved ? QStringLiteral("Danielle") : QStringLiteral("Dana"));
    QCOMPARE(row.text(QStringLiteral("lastname")), saved ? QStringLiteral("O'Brien") : QStringLiteral("Reyes"));
    QCOMPARE(row.text(QStringLiteral("address")),
             saved ? QStringLiteral("2 New St'; DROP TABLE users; --") : QStringLiteral("1 Old Road"));
    // Only Update Profile with a saved result changes the password.
    const bool everything = saved && button == QLatin1String("Command1");
    // Both saves store the mobile number; only Update Profile the password.
    QCOMPARE(row.text(QStringLiteral("mobile")), saved ? QStringLiteral("555-0199") : QStringLiteral("555-0100"));
    QCOMPARE(parseStoredDate(row.text(QStringLiteral("updated_at"))).isValid(), saved);
    QVERIFY(isPasswordHash(stored));
    // When nothing was saved, the old password "pw-dana" must still verify.
    QVERIFY(verifyPassword(stored, newPassword.isEmpty() ? QStringLiteral("pw-dana") : newPassword));
    if (everything) {
        QVERIFY(stored.startsWith(QStringLiteral("$argon2id$")));
        // After Update Profile the signed-in password global holds the new stored hash.
        QCOMPARE(SignedIn::gLoginPwd, stored);   // the verifier, not the typed text
        if (newPassword != QLatin1String("pw-dana"))
            QVERIFY(!verifyPassword(stored, QStringLiteral("pw-dana")));
    } else {
        QCOMPARE(SignedIn::gLoginPwd, loginPwd);
    }
    // gUserPwd never changes on a profile save. profilePasswordDoesNotUnlock relies on this.
    QCOMPARE(SignedIn::gUserPwd, userPwd);
    // The signed-in full name stays "Dana Reyes" even after the row is renamed to Danielle
    // O'Brien.
    QCOMPARE(SignedIn::gFullname, QStringLiteral("Dana Reyes"));
    // Saved: unloaded, the dashboard back. Otherwise the form stays as typed.
    QCOMPARE(Forms::isLoaded<frmUserAE>(), !saved);
    QCOMPARE(m_nav->calls, saved ? QStringList{"dashboard"} : QStringList());
    if (!saved) {
        QVERIFY(form->isVisible());
        QCOMPARE(form->txt_password->text(), password);
    }
}

// Opens the profile in modify mode, types the password into both boxes and clicks Update Profile.
// It asserts the save, then clears the prompter so the caller's checks start empty.
void AccountTest::updateProfile(const QString &password)
{
    frmUserAE::State = 1;
    auto *form = openScreen<frmUserAE>();
    form->txt_password->setText(password);
    form->txtpass->setText(password);
    form->Command1->click();
    QCOMPARE(m_prompter->texts().constLast(), kSaved);
    m_prompter->clear();
}

void AccountTest::newPasswordReachesTheSendScreen()
{
    updateProfile(QStringLiteral("n3w-Pass"));
    auto *send = openScreen<frmPCategoryAE>();
    send->txttoacc->setText(QString::number(m_bob));
    send->txtamount->setText(QStringLiteral("1"));
    // The old password is refused with the send screen's own message after the profile change.
    send->txtpass->setText(QStringLiteral("pw-dana"));
    send->cmdSave->click();
    QCOMPARE(m_prompter->texts(), QStringList{"Password Wrong or Sufficient Balance!"});

    m_prompter->clear();
    send->txtpass->setText(QStringLiteral("n3w-Pass"));
    send->cmdSave->click();
    QCOMPARE(m_prompter->texts().constLast(), QStringLiteral("Transaction has been successfully saved!"));
    // The login takes the new password too.
    QVERIFY(LoginService::authenticate(QStringLiteral("dana"), QStringLiteral("n3w-Pass")));
}

void AccountTest::stateOutlivesTheForm()
{
    m_app = std::make_unique<AppNavigator>();
    Navigator::install(m_app.get());
    // Create mode, as the back-office list's "New" opens it.
    frmUserAE::State = 0;
    auto *form = openScreen<frmUserAE>();
    // The user code comes from the next id, zero-padded to five digits: if m_bob is 2, the
    // expected code is "USR-00003".
    QCOMPARE(form->txtUserCD->text(), QStringLiteral("USR-%1").arg(m_bob + 1, 5, 10, QLatin1Char('0')));
    QCOMPARE(form->cboStatus->currentText(), QStringLiteral("ACTIVE"));
    QVERIFY(!form->cmdHistory->isEnabled());
    QVERIFY(form->txt_fname->text().isEmpty());
    QTest::keyClick(form->txt_fname, Qt::Key_Escape);   // Esc anywhere closes it
    QVERIFY(!Forms::isLoaded<frmUserAE>());
    // Closing with Esc leaves the static mode as it was.
    QCOMPARE(frmUserAE::State, 0);

    // Hidden in create mode by a navigation item, it cannot be taken for the
    // modify form: its buttons stay inert, and the dashboard's Profile loads anew.
    QPointer<frmUserAE> stale = openScreen<frmUserAE>();
    stale->navDashboard->click();
    QVERIFY(!stale->isVisible());
    // State now says modify, but this instance was loaded in create mode, so its Update button
    // must neither save nor show kSaved.
    frmUserAE::State = 1;
    stale->txt_password->setText(QStringLiteral("x"));
    stale->txtpass->setText(QStringLiteral("x"));
    stale->Command1->click();
    QVERIFY(!m_prompter->texts().contains(kSaved));
    QCOMPARE(Db::query(QStringLiteral("SELECT firstname FROM users WHERE id = ?"), {m_me}).text(0, 0),
             QStringLiteral("Dana"));

    // The dashboard's Profile: modify mode with the signed-in account, whatever PK says.
    QVERIFY(m_app->showProfileForm(QString::number(m_bob)));
    QCOMPARE(frmUserAE::State, 1);
    QCOMPARE(frmUserAE::PK, QString::number(m_bob));
    form = Forms::find<frmUserAE>();
    // A fresh instance is loaded, not the hidden stale one.
    QVERIFY(form != stale);
    QVERIFY(form && form->isVisible());
    QCOMPARE(form->windowTitle(), QStringLiteral("Modify Entry"));
    QCOMPARE(form->txt_fname->text(), QStringLiteral("Dana"));
    QVERIFY(form->cmdHistory->isEnabled());
    QVERIFY(form->txtUsername->isReadOnly() && form->txtPassword->isReadOnly());
    form->txt_fname->setFocus();
    // Return moves focus to the next box, as Tab does.
    QTest::keyClick(form->txt_fname, Qt::Key_Return);   // Enter moves on, as Tab does
    QCOMPARE(form->focusWidget(), form->txt_lname);
    form->cmdCancel->click();
    QVERIFY(!Forms::isLoaded<frmUserAE>());

    // The next instance starts in the mode the last caller set.
    form = openScreen<frmUserAE>();
    QCOMPARE(form->windowTitle(), QStringLiteral("Modify Entry"));
    QCOMPARE(form->txt_lname->text(), QStringLiteral("Reyes"));
}

// ---- Navigation of the support and profile screens -------------------------

void AccountTest::navigation_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("item");   // an object name, "close" or "esc"
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("after");  // "shown", "hidden", "unloaded"
    // In each row, the screen's own navigation item (support's Label4, profile's Label1) and the
    // title labels do nothing. Other items call the navigator and hide the screen. close, Cancel
    // and Esc unload it and go back to the dashboard.
    const struct {
        const char *screen, *item;
        QStringList calls;
        const char *after;
    } rows[] = {
        {"support", "Label11", {"dashboard"}, "hidden"},
        {"support", "Label2", {"send"}, "hidden"},
        {"support", "Label16", {"exchange"}, "hidden"},
        {"support", "Label4", {}, "shown"},
        {"support", "Label1", {"profile"}, "hidden"},
        {"support", "Label6", {"lock"}, "hidden"},
        {"support", "lblExchangeCurrency", {}, "shown"},
        {"support", "close", {"dashboard"}, "unloaded"},
        {"profile", "Label11", {"dashboard"}, "hidden"},
        {"profile", "Label2", {"send"}, "hidden"},
        {"profile", "Label16", {"exchange"}, "hidden"},
        {"profile", "Label4", {"support"}, "hidden"},
        {"profile", "Label1", {}, "shown"},
        {"profile", "Label6", {"lock"}, "hidden"},
        {"profile", "lblUserProfile", {}, "shown"},
        {"profile", "cmdHistory", {}, "shown"},
        {"profile", "cmdCancel", {"dashboard"}, "unloaded"},
        {"profile", "esc", {"dashboard"}, "unloaded"},
    };
    for (const auto &r : rows)
        QTest::addRow("%s %s", r.screen, r.item) << r.screen << r.item << r.calls << r.after;
}

void AccountTest::navigation()
{
    QFETCH(QString, screen);
    QFETCH(QString, item);
    QFETCH(QStringList, calls);
    QFETCH(QString, after);
    // Makes the profile screen open in modify mode with the signed-in user's name.
    frmUserAE::State = 1;
    // static_cast gives the two branches of the conditional one common type.
    WalletScreen *w = screen == QLatin1String("support") ? static_cast<WalletScreen *>(openScreen<frm_ravlo_support>())
                                                         : openScreen<frmUserAE>();
    QCOMPARE(w->lbl_name->text(), QStringLiteral("Dana Reyes"));
    if (item == QLatin1String("close")) {
        w->close();
    } else if (item == QLatin1String("esc")) {
        QTest::keyClick(w, Qt::Key_Escape);
    } else {
        // The item must exist and be visible; clicking a hidden button would prove nothing.
        auto *b = w->findChild<QPushButton *>(item);
        QVERIFY(b && b->isVisible());
        b->click();
    }
    QCOMPARE(m_nav->calls, calls);
    QVERIFY(m_prompter->messages.isEmpty());
    // Only one of the two screens is open in a row, so this checks whether that one is still
    // loaded.
    QCOMPARE(Forms::isLoaded<frm_ravlo_support>() || Forms::isLoaded<frmUserAE>(), after != QLatin1String("unloaded"));
    QCOMPARE(w->isVisible(), after == QLatin1String("shown"));
}

// ---- Lock ------------------------------------------------------------------

void AccountTest::unlockRules_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("byEnter");
    QTest::addColumn<bool>("unlocks");
    QTest::addColumn<bool>("refused");   // told so; else nothing happens
    // Every case runs twice: once through the Unlock button and once through Enter in the password
    // box.
    for (bool enter : {false, true}) {
        const char *how = enter ? "Enter" : "Unlock";
        QTest::addRow("%s: right password", how) << "pw-dana" << enter << true << false;
        QTest::addRow("%s: trailing blank", how) << "pw-dana " << enter << false << true;
        QTest::addRow("%s: leading blank", how) << " pw-dana" << enter << false << true;
        QTest::addRow("%s: other case", how) << "PW-DANA" << enter << false << true;
        // "<stored>" is replaced when the test runs by gUserPwd, so typing the stored value itself
        // must not unlock.
        QTest::addRow("%s: the stored text", how) << "<stored>" << enter << false << true;
        // Empty or blank input leaves the screen locked without any message.
        QTest::addRow("%s: empty", how) << "" << enter << false << false;
        QTest::addRow("%s: blanks", how) << "  " << enter << false << false;
    }
}

void AccountTest::unlockRules()
{
    QFETCH(QString, typed);
    QFETCH(bool, byEnter);
    QFETCH(bool, unlocks);
    QFETCH(bool, refused);
    if (typed == QLatin1String("<stored>"))
        typed = SignedIn::gUserPwd;
    // Shown directly with show(), with no modal loop, so the test can click and check at once.
    auto *lock = Forms::get<frmLock>();
    lock->load();
    lock->show();
    QCOMPARE(lock->windowTitle(), QStringLiteral("System Locked!"));
    QCOMPARE(lock->txtFullname->text(), QStringLiteral("Dana Reyes"));
    QCOMPARE(lock->txtUsername->text(), QStringLiteral("dana"));
    QVERIFY(lock->txtFullname->isReadOnly() && lock->txtUsername->isReadOnly());
    // The lock screen's window has no close button and no system menu.
    QVERIFY(!(lock->windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint)));
    lock->txtPassword->setText(typed);
    if (byEnter)
        QTest::keyClick(lock->txtPassword, Qt::Key_Return);
    else
        lock->cmdUnlock->click();
    QCOMPARE(lock->unlocked(), unlocks);
    QCOMPARE(lock->isVisible(), !unlocks);
    QCOMPARE(m_prompter->texts(), refused ? QStringList{kWrongUnlock} : QStringList());
    if (refused) {
        QCOMPARE(m_prompter->messages.constFirst().title, QStringLiteral("System Locked!"));
        QCOMPARE(m_prompter->messages.constFirst().icon, Icon::Exclamation);
        QCOMPARE(lock->txtPassword->text(), typed);
    }
    // A screen that is still locked refuses both Esc and close(): close() returns false.
    if (!unlocks) {
        // Neither Esc nor the window manager's close takes it away.
        QTest::keyClick(lock->txtPassword, Qt::Key_Escape);
        QVERIFY(!lock->close());
        QVERIFY(lock->isVisible());
    }
}

void AccountTest::logoutLocksAndUnlocks()
{
    // The real navigator is used here, so the logout really locks and blocks until the unlock.
    m_app = std::make_unique<AppNavigator>();
    Navigator::install(m_app.get());
    m_app->showDashboard();
    // Disarmed again after the dashboard is up, so only the logout locks during this test.
    if (AutoLock *a = AutoLock::instance())
        a->setIdleLimit(0ms);
    auto *dashboard = Forms::find<frm_ravlo_transactions>();
    m_prompter->clear();
    dashboard->navSendReceive->click();
    auto *send = Forms::find<frmPCategoryAE>();
    QVERIFY(send && send->isVisible());
    send->txtamount->setText(QStringLiteral("2.5"));

    // Filled in inside the step, because the screens can only be checked while the lock is up.
    bool sendHidden = false, dashboardHidden = false;
    QStringList said;
    WhenLocked unlocker([&](frmLock *lock) {
        sendHidden = !send->isVisible();
        dashboardHidden = !dashboard->isVisible();
        lock->txtPassword->setText(QStringLiteral("wrong"));
        QTest::keyClick(lock->txtPassword, Qt::Key_Return);
        said = m_prompter->texts();
        lock->txtPassword->setText(QStringLiteral("pw-dana"));
        QTest::keyClick(lock->txtPassword, Qt::Key_Return);
    });
    // Blocks in the lock screen's modal loop, where unlocker runs.
    send->navLogout->click();   // returns once unlocked

    QVERIFY(unlocker.ran);
    QVERIFY(!unlocker.stillLocked);
    QVERIFY(sendHidden && dashboardHidden);
    QCOMPARE(said, QStringList{kWrongUnlock});
    // The lock screen is unloaded after the unlock, so the next lock starts with an empty password
    // box.
    QVERIFY(!Forms::isLoaded<frmLock>());   // the next lock starts empty
    QVERIFY(dashboard->isVisible());
    QVERIFY(!send->isVisible());
    // The send screen is the same instance, still holding the 2.5 typed before the lock.
    QCOMPARE(Forms::find<frmPCategoryAE>(), send);   // hidden, not unloaded
    QCOMPARE(send->txtamount->text(), QStringLiteral("2.5"));
}

void AccountTest::profilePasswordDoesNotUnlock()
{
    updateProfile(QStringLiteral("n3w-Pass"));
    // The profile update changed the login password global to the new hash.
    QVERIFY(verifyPassword(SignedIn::gLoginPwd, QStringLiteral("n3w-Pass")));
    m_app = std::make_unique<AppNavigator>();
    Navigator::install(m_app.get());

    QStringList said;
    // The new profile password is refused and "pw-dana" unlocks, matching gUserPwd staying
    // unchanged in profileSaves.
    WhenLocked unlocker([&](frmLock *lock) {
        lock->txtPassword->setText(QStringLiteral("n3w-Pass"));
        lock->cmdUnlock->click();
        said = m_prompter->texts();
        lock->txtPassword->setText(QStringLiteral("pw-dana"));
        lock->cmdUnlock->click();
    });
    QVERIFY(m_app->showLockScreen());
    QVERIFY(unlocker.ran);
    QVERIFY(!unlocker.stillLocked);
    QCOMPARE(said, QStringList{kWrongUnlock});
    QVERIFY(Forms::find<frm_ravlo_transactions>()->isVisible());   // nothing else was on screen
}

void AccountTest::ctrlLLocksAndKeepsWhatWasTyped()
{
    m_app = std::make_unique<AppNavigator>();
    Navigator::install(m_app.get());
    AutoLock::install(0ms);   // Ctrl+L only
    auto *support = openScreen<frm_ravlo_support>();
    support->txtmessage->setPlainText(QStringLiteral("half a message"));

    bool hidden = false;
    WhenLocked unlocker([&](frmLock *lock) {
        hidden = !support->isVisible();
        lock->txtPassword->setText(QStringLiteral("pw-dana"));
        QTest::keyClick(lock->txtPassword, Qt::Key_Return);
    });
    // Returns only after the unlock, because the lock is modal.
    QTest::keyClick(support->txtmessage, Qt::Key_L, Qt::ControlModifier);
    QVERIFY(unlocker.ran);
    QVERIFY(!unlocker.stillLocked);
    QVERIFY(hidden);
    // Back as it was, with the dashboard the unlock shows.
    QVERIFY(support->isVisible());
    QCOMPARE(support->txtmessage->toPlainText(), QStringLiteral("half a message"));
    QVERIFY(Forms::find<frm_ravlo_transactions>()->isVisible());
}

void AccountTest::unlockAfterTheMainWindowsLockShowsTheDashboard()
{
    m_app = std::make_unique<AppNavigator>();
    Navigator::install(m_app.get());
    m_app->showDashboard();
    if (AutoLock *a = AutoLock::instance())
        a->setIdleLimit(0ms);
    auto *dashboard = Forms::find<frm_ravlo_transactions>();
    auto *main = Forms::get<MDIMain>();
    QVERIFY(main->load());
    main->showMaximized();
    // The main window must be active before the menu's lock, so the test can see which window
    // comes to the front afterwards.
    QApplication::setActiveWindow(main);
    QVERIFY(QTest::qWaitForWindowActive(main));

    WhenLocked unlocker([&](frmLock *lock) {
        lock->txtPassword->setText(QStringLiteral("pw-dana"));
        lock->cmdUnlock->click();
    });
    main->findChild<QAction *>(QStringLiteral("mnuFileLock"))->trigger();
    QVERIFY(unlocker.ran);
    QVERIFY(!unlocker.stillLocked);
    QVERIFY(main->isVisible());
    QVERIFY(dashboard->isVisible());
    // QTRY because window activation arrives through events after the unlock.
    QTRY_COMPARE(QApplication::activeWindow(), dashboard);   // in front of the main window
}

void AccountTest::idleTimeLocks()
{
    // With the recording navigator, a lock only records "lock" and opens no lock screen, so
    // nothing blocks.
    Navigator::install(m_nav);
    AutoLock *autoLock = AutoLock::install(0ms);
    QVERIFY(!autoLock->armed());
    // A non-zero limit arms the idle timer. The QTRY below waits for it to fire after 20 ms.
    autoLock->setIdleLimit(20ms);
    QVERIFY(autoLock->armed());
    QTRY_VERIFY(m_nav->calls.contains(QStringLiteral("lock")));
    autoLock->setIdleLimit(0ms);
    QVERIFY(!autoLock->armed());
}

void AccountTest::noLockWhileBusy_data()
{
    QTest::addColumn<QString>("underway");
    QTest::addColumn<bool>("locks");
    QTest::newRow("nothing") << "nothing" << true;
    QTest::newRow("a money move") << "busy" << false;
    QTest::newRow("a modal window") << "modal" << false;
    QTest::newRow("the send's confirmation") << "confirmation" << false;
}

void AccountTest::noLockWhileBusy()
{
    QFETCH(QString, underway);
    QFETCH(bool, locks);
    Navigator::install(m_nav);
    AutoLock *autoLock = AutoLock::install(0ms);
    auto *send = openScreen<frmPCategoryAE>();
    bool byTimer = false;
    // The end of an idle period, then Ctrl+L.
    const auto attempt = [&] {
        byTimer = autoLock->lockIfIdle();
        QTest::keyClick(send->txtamount, Qt::Key_L, Qt::ControlModifier);
    };
    // Kept alive until the end of the test, so both attempts happen while it exists.
    std::optional<AutoLock::Busy> busy;
    QDialog modal;
    if (underway == QLatin1String("busy"))
        busy.emplace();
    if (underway == QLatin1String("modal")) {
        modal.setModal(true);
        modal.show();
    }
    if (underway == QLatin1String("confirmation")) {
        send->txttoacc->setText(QString::number(m_bob));
        send->txtamount->setText(QStringLiteral("1"));
        send->txtpass->setText(QStringLiteral("pw-dana"));
        // The attempts run while the send's confirmation question is open. The queued Cancel then
        // answers it, so nothing is sent.
        m_prompter->onMessage = [&](const RecordedMessage &) { attempt(); };
        m_prompter->answers << Answer::Cancel;
        send->cmdSave->click();
        QCOMPARE(m_prompter->messages.size(), 1);
        QCOMPARE(m_prompter->messages.constFirst().icon, Icon::Question);
    } else {
        attempt();
    }
    QCOMPARE(byTimer, locks);
    QCOMPARE(m_nav->calls.count(QStringLiteral("lock")), locks ? 2 : 0);
}

void AccountTest::lockSetting_data()
{
    QTest::addColumn<QByteArray>("section");
    // -1 marks a value the settings loader must refuse.
    QTest::addColumn<int>("minutes");   // -1: refused
    QTest::newRow("absent: 5") << QByteArray() << 5;
    QTest::newRow("0: never") << QByteArray("[security]\nlock_after_minutes=0\n") << 0;
    // Blanks around "=" are accepted.
    QTest::newRow("a day") << QByteArray("[security]\nlock_after_minutes = 1440\n") << 1440;
    QTest::newRow("negative") << QByteArray("[security]\nlock_after_minutes=-1\n") << -1;
    QTest::newRow("not a number") << QByteArray("[security]\nlock_after_minutes=5m\n") << -1;
    QTest::newRow("unknown key") << QByteArray("[security]\nlock_after=5\n") << -1;
}

void AccountTest::lockSetting()
{
    QFETCH(QByteArray, section);
    QFETCH(int, minutes);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("ravlo.ini"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(section);
    f.close();
    // The variable is restored before any check, because a failing QVERIFY returns early and would
    // leave it pointing at the temporary file.
    const QByteArray before = qgetenv("RAVLO_CONFIG");
    qputenv("RAVLO_CONFIG", file.toLocal8Bit());
    std::optional<Settings> read;
    QString error;
    try {
        read = Settings::load();
    } catch (const Failure &e) {
        error = e.description();
    }
    // isNull tells an unset variable from one set to an empty value, so each is put back as it
    // was.
    if (before.isNull())
        qunsetenv("RAVLO_CONFIG");
    else
        qputenv("RAVLO_CONFIG", before);
    if (minutes < 0) {
        QVERIFY2(error.startsWith(file + QStringLiteral(" line 2: ")), qPrintable(error));
    } else {
        QVERIFY2(read, qPrintable(error));
        QCOMPARE(read->security.lockAfterMinutes, minutes);
    }
}

QTEST_MAIN(AccountTest)
#include "tst_account_db.moc"
