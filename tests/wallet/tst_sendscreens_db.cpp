// The send, exchange, receive and simple send screens driven offscreen against a
// real database: the order of their checks, what they write, and where they lead.
#include "app/appnavigator.h"
#include "foundation/db.h"
#include "foundation/forms.h"
#include "foundation/reportview.h"
#include "foundation/signedin.h"
#include "support/accounts.h"
#include "support/scriptedprompter.h"
#include "support/screens.h"
#include "support/testdb.h"
#include "support/testnavigator.h"
#include "wallet/accountadmin.h"
#include "wallet/frm_ravlo_exchange1.h"
#include "wallet/frm_ravlo_receive.h"
#include "wallet/frm_ravlo_send.h"
#include "wallet/frm_ravlo_transactions.h"
#include "wallet/frmpcategoryae.h"
#include "wallet/loginservice.h"

#include <QAccessible>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QtTest>

using namespace ravlo;
using namespace ravlo::test;

Q_DECLARE_METATYPE(ravlo::Icon)

namespace {
// The one wording for a refused amount, shared by the send, exchange and simple send rows below;
// only the send rows also check its title and icon.
const QString kAmountRule = QStringLiteral("Please enter the amount as a plain number above 0, with at most 8 decimals "
                                           "(for example 2.5).");

// Records where the screens asked to go. Support, profile and the lock screen
// answer false, as when they cannot open: the screen asking stays shown.
class RecordingNavigator : public TestNavigator {
public:
    // Each override appends one fixed word to calls and opens nothing, so tests compare the whole
    // list, order included, for example {"refresh", "dashboard"} after a save.
    void showDashboard() override { calls << QStringLiteral("dashboard"); }
    bool showSendForm() override { calls << QStringLiteral("send"); return true; }
    bool showExchange() override { calls << QStringLiteral("exchange"); return true; }
    bool showReceive() override { calls << QStringLiteral("receive"); return true; }
    bool showSimpleSend() override { calls << QStringLiteral("simplesend"); return true; }
    void refreshDashboard() override { calls << QStringLiteral("refresh"); }
    bool showSupport() override { calls << QStringLiteral("support"); return false; }
    bool showProfileForm(const QString &) override { calls << QStringLiteral("profile"); return false; }
    bool showLockScreen() override { calls << QStringLiteral("lock"); return false; }
    // The navigation requests in the order they arrived; a new navigator per test starts it empty.
    QStringList calls;
};

// Builds an account whose other fields follow from the user name. For "dana" that gives password
// "pw-dana", display name "Dana Reyes" and address "RV-DANA". The tests later type these values as
// literals, so changing the rules here breaks those expectations. It returns the id that
// AccountAdmin::createAccount gives back.
qint64 makeAccount(const QString &user, const QString &balance, const QString &bitcoin, bool active = true)
{
    NewAccount a;
    a.username = user;
    a.password = QStringLiteral("pw-") + user;
    a.email = user + QStringLiteral("@example.com");
    // Capitalises only the first letter, so user must not be empty: at(0) on an empty string is
    // invalid.
    a.firstname = user.at(0).toUpper() + user.mid(1);
    a.lastname = QStringLiteral("Reyes");
    a.balance = balance;
    a.bitcoin = bitcoin;
    // The simple send and receive screens work with this address, so "RV-BOB" is how bob is
    // reached there.
    a.accnum = QStringLiteral("RV-") + user.toUpper();
    a.active = active;
    return AccountAdmin::createAccount(a);
}

} // namespace

// Each test slot runs between init, which rebuilds the database and signs dana in, and cleanup,
// which unloads every screen. Balances written by one test never reach the next.
class SendScreensTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { RAVLO_REQUIRE_DB(); }
    void init();
    void cleanup();

    void sendRefusals_data();
    void sendRefusals();
    void amountsCompareAsNumbers();
    void successfulSend();
    void cancelWritesNothing();
    void laterSendsUseTheStoredBalance();
    void failedSendWritesNothing();
    void passwordBoxesShowAt_data();
    void passwordBoxesShowAt();
    void exchangeRefusals_data();
    void exchangeRefusals();
    void exchangeBothDirections_data();
    void exchangeBothDirections();
    void typingACurrencyRewordsThePrompt();
    void currencyBoxesAreNamedByTheirLabels();
    void simpleSendRefusals_data();
    void simpleSendRefusals();
    void simpleSendMovesCoins();
    void receiveCopiesTheAddress();
    void navigation_data();
    void navigation();
    void programNavigatorRoundTrip();

private:
    // Maps a data-table name to the screen it opens. Any name other than "send", "exchange" or
    // "receive", such as "simple send" or "simplesend", opens frm_ravlo_send.
    WalletScreen *openNamed(const QString &name);
    // Sets the three boxes in this order and clicks nothing; the caller presses the screen's own
    // button.
    void fillSend(QLineEdit *to, QLineEdit *amount, QLineEdit *pass, const QString &toText, const QString &amountText,
                  const QString &passText);
    // The placeholders of the data tables: "bob", "carol" (inactive), "me".
    QString idOf(const QString &who) const;

    // Both are created fresh in init and deleted in cleanup, so a test that calls clear() only
    // drops messages from its own test.
    ScriptedPrompter *m_prompter = nullptr;
    RecordingNavigator *m_nav = nullptr;
    // Database ids of dana (the signed-in user), bob and carol, set by init; idOf turns table
    // placeholders into these.
    qint64 m_me = 0, m_bob = 0, m_carol = 0;
};

void SendScreensTest::init()
{
    // A fresh database for every test; the three accounts and the price below are the only data
    // each test starts from.
    TestDb::reset();
    SignedIn::clearForTests();
    // The prompter is created before any screen opens, so every message a screen shows in this
    // test is recorded in it.
    m_prompter = new ScriptedPrompter;
    m_nav = new RecordingNavigator;
    // Dana holds 100 coins and 1 bitcoin. Rows about an amount equal to a balance rely on these
    // two numbers.
    m_me = makeAccount(QStringLiteral("dana"), QStringLiteral("100"), QStringLiteral("1"));
    m_bob = makeAccount(QStringLiteral("bob"), QStringLiteral("7"), QStringLiteral("0"));
    // Carol exists but is inactive, so she is refused as a recipient, both by id and by address.
    m_carol = makeAccount(QStringLiteral("carol"), QStringLiteral("5"), QStringLiteral("0"), false);
    // The only coin price stored, 2.25, which the exchange rows divide by.
    AccountAdmin::addPrice(QStringLiteral("2.25"));
    const auto account = LoginService::authenticate(QStringLiteral("dana"), QStringLiteral("pw-dana"));
    // A failed check here fails the test before its slot runs.
    QVERIFY(account);
    // Signing in fills the SignedIn globals (balance, bitcoin, login password) that the screens
    // and tests read later.
    LoginService::signIn(*account, LoginService::highestPrice());
}

void SendScreensTest::cleanup()
{
    // Screens are unloaded before the prompter and navigator are deleted. Closing a screen can ask
    // the navigator for "refresh" and "dashboard", so any call made during unloading still reaches
    // a live object.
    Forms::unloadAll();
    delete m_prompter;
    delete m_nav;
}

QString SendScreensTest::idOf(const QString &who) const
{
    // Turns a placeholder into a numeric id. Any other text passes through unchanged, so rows can
    // give a raw id such as "999999" or free text.
    if (who == QLatin1String("bob"))
        return QString::number(m_bob);
    if (who == QLatin1String("carol"))
        return QString::number(m_carol);
    if (who == QLatin1String("me"))
        return QString::number(m_me);
    return who;
}

void SendScreensTest::fillSend(QLineEdit *to, QLineEdit *amount, QLineEdit *pass, const QString &toText,
                               const QString &amountText, const QString &passText)
{
    to->setText(toText);
    amount->setText(amountText);
    pass->setText(passText);
}

WalletScreen *SendScreensTest::openNamed(const QString &name)
{
    // Names are compared exactly and case-sensitively.
    if (name == QLatin1String("send"))
        return openScreen<frmPCategoryAE>();
    if (name == QLatin1String("exchange"))
        return openScreen<frm_ravlo_exchange1>();
    if (name == QLatin1String("receive"))
        return openScreen<frm_ravlo_receive>();
    return openScreen<frm_ravlo_send>();
}

void SendScreensTest::sendRefusals_data()
{
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    QTest::addColumn<Icon>("icon");
    const QString caption = QStringLiteral("Create New Entry");
    // The empty amount is refused first, even with an empty recipient and a wrong password. Only
    // this refusal uses the "RAVLO" title with no icon.
    QTest::newRow("empty amount, before anything else") << "" << "" << "wrong" << "Please enter Amount First"
                                                        << "RAVLO" << Icon::None;
    // Each of these is refused with the same rule: letters, a minus sign, zero written two ways,
    // an exponent, a leading or trailing space, a thousands comma, and nine decimals, one more
    // than the eight allowed.
    for (const char *junk : {"5abc", "-3", "0", "0.00", "1e3", " 2", "2 ", "1,000", "2.123456789", "abc"})
        QTest::addRow("amount '%s'", junk) << "bob" << junk << "pw-dana" << kAmountRule << caption << Icon::Exclamation;
    // An amount equal to the balance is refused, so the amount must be strictly below it: 100 with
    // a balance of 100 fails.
    QTest::newRow("equal to the balance") << "bob" << "100" << "pw-dana" << "Sufficient Balance!" << "RAVLO"
                                          << Icon::None;
    // 150 exceeds the balance of 100 and the password is also wrong, yet only the balance message
    // appears. The balance check comes before the password check.
    QTest::newRow("balance before password") << "bob" << "150" << "wrong" << "Sufficient Balance!" << "RAVLO"
                                             << Icon::None;
    // Differs from "pw-dana" only in case, so the password comparison is case-sensitive.
    QTest::newRow("wrong password") << "bob" << "9" << "pw-Dana" << "Password Wrong or Sufficient Balance!"
                                    << "RAVLO" << Icon::None;
    // Replaced in sendRefusals with the text SignedIn keeps from the login. Typing that text back
    // is not accepted as the password.
    QTest::newRow("the stored password text is no password") << "bob" << "9" << "<stored>"
                                                             << "Password Wrong or Sufficient Balance!" << "RAVLO"
                                                             << Icon::None;
    const QString notFound = QStringLiteral("Account not found or is incorrect.Try Again!");
    // 999999 is assumed to be no id that init created in a fresh database.
    QTest::newRow("unknown recipient") << "999999" << "9" << "pw-dana" << notFound << caption << Icon::Exclamation;
    QTest::newRow("inactive recipient") << "carol" << "9" << "pw-dana" << notFound << caption << Icon::Exclamation;
    // A recipient that is not one of the ids is reported as not found, including text made of
    // quotes and an OR clause.
    QTest::newRow("recipient as text") << "bob' OR '1'='1" << "9" << "pw-dana" << notFound << caption
                                       << Icon::Exclamation;
    // Dana's own id passes every earlier check and is refused last, with its own wording.
    QTest::newRow("own account") << "me" << "9" << "pw-dana" << "You cannot send coins to your own account."
                                 << caption << Icon::Exclamation;
}

void SendScreensTest::sendRefusals()
{
    QFETCH(QString, to);
    QFETCH(QString, amount);
    QFETCH(QString, password);
    QFETCH(QString, message);
    QFETCH(QString, title);
    QFETCH(Icon, icon);
    // The swap happens at run time because the stored login text exists only after init has signed
    // in.
    if (password == QLatin1String("<stored>"))
        password = SignedIn::gLoginPwd;
    // Each refusal must leave the screen exactly as it was. Nothing is logged, both balances are
    // unchanged, the form stays up with its text, and the navigator is never called.
    auto *form = openScreen<frmPCategoryAE>();
    fillSend(form->txttoacc, form->txtamount, form->txtpass, idOf(to), amount, password);
    form->cmdSave->click();

    // Exactly one message, so a refusal stops at the first failed check without asking the confirm
    // question.
    QCOMPARE(m_prompter->texts(), QStringList{message});
    QCOMPARE(m_prompter->messages.constFirst().title, title);
    QCOMPARE(m_prompter->messages.constFirst().icon, icon);
    QCOMPARE(logRows(), 0);
    QCOMPARE(balanceOf(m_me), QStringLiteral("100"));
    QCOMPARE(balanceOf(m_bob), QStringLiteral("7"));
    QVERIFY(form->isVisible());
    QCOMPARE(form->txtamount->text(), amount);   // everything typed stays
    QVERIFY(m_nav->calls.isEmpty());
}

void SendScreensTest::amountsCompareAsNumbers()
{
    // The balance is set to "10" so that text order and number order disagree. "10" against "10"
    // tests equality, then 9 against 10 tests less-than.
    Db::ExecuteCommand(QStringLiteral("UPDATE users SET balance = '10' WHERE id = ?"), {m_me});
    auto *form = openScreen<frmPCategoryAE>();
    fillSend(form->txttoacc, form->txtamount, form->txtpass, QString::number(m_bob), QStringLiteral("10"),
             QStringLiteral("pw-dana"));
    form->cmdSave->click();
    // Equal amounts are refused here too, matching the "equal to the balance" row.
    QCOMPARE(m_prompter->texts(), QStringList{"Sufficient Balance!"});

    m_prompter->clear();
    form->txtamount->setText(QStringLiteral("9"));   // "9" > "10" as text
    form->cmdSave->click();
    QCOMPARE(m_prompter->texts().last(), QStringLiteral("Transaction has been successfully saved!"));
    // 10 − 9 = 1; comparing as text would have refused the 9.
    QCOMPARE(balanceOf(m_me), QStringLiteral("1"));
}

void SendScreensTest::successfulSend()
{
    // A QPointer is used because the form is deleted later in this test; the pointer then reads
    // null instead of dangling.
    QPointer<frmPCategoryAE> form = openScreen<frmPCategoryAE>();
    QCOMPARE(form->windowTitle(), QStringLiteral("Create New Entry"));
    QCOMPARE(form->lblTitle->text(), QStringLiteral("Send RAVLO COIN"));
    // The header shows the signed-in user's id and display name, built by makeAccount from "dana".
    QCOMPARE(form->lbl_id->text(), QString::number(m_me));
    QCOMPARE(form->lbl_name->text(), QStringLiteral("Dana Reyes"));
    QCOMPARE(form->txtCategoryCD->text(), QStringLiteral("SENT-00001"));   // the proposal on load
    // The confirming Ok comes from the prompter's default answer, since no answer is queued in
    // this test.
    QCOMPARE(form->txtpass->echoMode(), QLineEdit::Password);

    fillSend(form->txttoacc, form->txtamount, form->txtpass, QString::number(m_bob), QStringLiteral("2.50"),
             QStringLiteral("pw-dana"));
    form->cmdSave->click();

    // The question shows the amount as a number, so "2.50" becomes "2.5". It also shows the
    // recipient's id and display name, looked up before anything is written.
    QCOMPARE(m_prompter->texts(),
             (QStringList{QStringLiteral("Send 2.5 RAVLO COIN to account %1 (Bob Reyes)?").arg(m_bob),
                          QStringLiteral("Transaction has been successfully saved!")}));
    const RecordedMessage &ask = m_prompter->messages.at(0);
    QCOMPARE(ask.icon, Icon::Question);
    // Ok/Cancel, with the button set named as safe. The cancel test queues Answer::Cancel against
    // this question.
    QCOMPARE(ask.buttons, Buttons::OkCancelSafe);
    const RecordedMessage &done = m_prompter->messages.at(1);
    QCOMPARE(done.title, QStringLiteral("Create New Entry"));
    QCOMPARE(done.icon, Icon::Information);

    // 100 − 2.5 = 97.5 for dana and 7 + 2.5 = 9.5 for bob. The signed-in copy of the balance is
    // updated to match the database.
    QCOMPARE(balanceOf(m_me), QStringLiteral("97.5"));
    QCOMPARE(balanceOf(m_bob), QStringLiteral("9.5"));
    QCOMPARE(SignedIn::gBalance, QStringLiteral("97.5"));
    // A send writes two log rows, the sender's first. Each row's toacc holds the other party's id.
    const ResultSet rows = Db::query(QStringLiteral("SELECT description, user_id, trxid, amount, toacc FROM uwdlogs "
                                                    "ORDER BY id"));
    QCOMPARE(rows.rowCount(), 2);
    QCOMPARE(rows.text(0, 0), QStringLiteral("Sent Coin"));
    QCOMPARE(rows.text(0, 1), QString::number(m_me));
    QCOMPARE(rows.text(0, 4), QString::number(m_bob));
    QCOMPARE(rows.text(1, 0), QStringLiteral("Received Coin"));
    QCOMPARE(rows.text(1, 1), QString::number(m_bob));
    QCOMPARE(rows.text(1, 4), QString::number(m_me));
    QVERIFY(rows.text(0, 2).startsWith(QStringLiteral("SENT-")));
    QVERIFY(rows.text(1, 2).startsWith(QStringLiteral("Rcvd-")));
    // The two transaction ids differ after their five-character prefix, so sent and received rows
    // do not share a number.
    QVERIFY(rows.text(0, 2).mid(5) != rows.text(1, 2).mid(5));
    // After saving, the boxes hold the ids that were actually stored, not the "SENT-00001" shown
    // on load.
    QCOMPARE(form->txtCategoryCD->text(), rows.text(0, 2));
    QCOMPARE(form->Text1->text(), rows.text(1, 2));

    // Unloaded: the dashboard comes back refreshed, the next showing starts fresh.
    QCOMPARE(m_nav->calls, (QStringList{"refresh", "dashboard"}));
    QVERIFY(!Forms::isLoaded<frmPCategoryAE>());
    QVERIFY(!form->isVisible());
    // The form is removed with a deferred delete, so the pending delete events must be run before
    // the QPointer reads null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(form.isNull());
}

void SendScreensTest::cancelWritesNothing()
{
    auto *form = openScreen<frmPCategoryAE>();
    fillSend(form->txttoacc, form->txtamount, form->txtpass, QString::number(m_bob), QStringLiteral("5"),
             QStringLiteral("pw-dana"));
    // The queued Cancel answers the confirm question. The form stays shown with nothing written,
    // and no success message follows.
    m_prompter->answers << Answer::Cancel;
    form->cmdSave->click();
    QCOMPARE(m_prompter->messages.size(), 1);   // the question only
    QCOMPARE(logRows(), 0);
    QCOMPARE(balanceOf(m_me), QStringLiteral("100"));
    QVERIFY(form->isVisible());
}

void SendScreensTest::laterSendsUseTheStoredBalance()
{
    auto *form = openScreen<frmPCategoryAE>();
    // 100 − 60 leaves 40 in the account; bob goes to 67.
    fillSend(form->txttoacc, form->txtamount, form->txtpass, QString::number(m_bob), QStringLiteral("60"),
             QStringLiteral("pw-dana"));
    form->cmdSave->click();
    QCOMPARE(balanceOf(m_me), QStringLiteral("40"));

    // The login's value says 100; the account holds 40.
    SignedIn::gBalance = QStringLiteral("100");
    m_prompter->clear();
    // Reopening the screen gives the same form if it is still loaded or a new one if the save
    // unloaded it; both work here.
    form = openScreen<frmPCategoryAE>();
    fillSend(form->txttoacc, form->txtamount, form->txtpass, QString::number(m_bob), QStringLiteral("50"),
             QStringLiteral("pw-dana"));
    form->cmdSave->click();
    // 50 is below the forced 100 but above the stored 40, and it is refused.
    QCOMPARE(m_prompter->texts(), QStringList{"Sufficient Balance!"});
    form->txtamount->setText(QStringLiteral("30"));
    form->cmdSave->click();
    // 40 − 30 = 10 for dana. Bob: 7 + 60 + 30 = 97.
    QCOMPARE(balanceOf(m_me), QStringLiteral("10"));
    QCOMPARE(balanceOf(m_bob), QStringLiteral("97"));
}

void SendScreensTest::failedSendWritesNothing()
{
    auto *form = openScreen<frmPCategoryAE>();
    fillSend(form->txttoacc, form->txtamount, form->txtpass, QString::number(m_bob), QStringLiteral("5"),
             QStringLiteral("pw-dana"));
    // Dropping the log table makes the first write of the send fail after the confirm question was
    // answered.
    Db::ExecuteCommand(QStringLiteral("DROP TABLE uwdlogs"));   // the send's first insert now fails
    form->cmdSave->click();
    // Balances are read before openFresh, since rebuilding the schema would replace the data being
    // checked.
    const QString me = balanceOf(m_me), bob = balanceOf(m_bob);
    TestDb::openFresh();   // the schema back for the next tests

    // Exactly the question and the error: no success message, and no navigation is checked.
    QCOMPARE(m_prompter->messages.size(), 2);   // the question, then the failure
    const RecordedMessage &m = m_prompter->messages.at(1);
    QCOMPARE(m.title, QStringLiteral("Create New Entry"));
    QCOMPARE(m.icon, Icon::Exclamation);
    // The error text gives a number, a description and a statement that nothing was written;
    // m.text is printed if this check fails.
    QVERIFY2(m.text.startsWith(QStringLiteral("Error Number: ")) && m.text.contains(QStringLiteral("\nDescription: "))
                 && m.text.contains(QStringLiteral("Nothing was written")),
             qPrintable(m.text));
    // Both balances unchanged, so the balance updates did not go through on their own when the log
    // insert failed.
    QCOMPARE(me, QStringLiteral("100"));
    QCOMPARE(bob, QStringLiteral("7"));
    QVERIFY(form->isVisible());
}

void SendScreensTest::passwordBoxesShowAt_data()
{
    QTest::addColumn<QString>("screen");
    // Each name goes through openNamed; "simple send" opens frm_ravlo_send by the fallback.
    for (const char *screen : {"send", "exchange", "simple send"})
        QTest::newRow(screen) << screen;
}

void SendScreensTest::passwordBoxesShowAt()
{
    QFETCH(QString, screen);
    WalletScreen *w = openNamed(screen);
    // Found by object name, so every screen must name its password box "txtpass".
    auto *box = w->findChild<QLineEdit *>(QStringLiteral("txtpass"));
    QVERIFY(box);
    QCOMPARE(box->echoMode(), QLineEdit::Password);
    // The box's style hint gives '@' as the masking character, not the platform default.
    QCOMPARE(box->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, box), int(u'@'));
}

void SendScreensTest::exchangeRefusals_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    // The same wording covers every pair other than one Ravlo box and one Bitcoin box, with either
    // order allowed.
    const QString pair = QStringLiteral("Please choose Ravlo in one currency box and Bitcoin in the other: RAVLO COIN "
                                        "can be exchanged for Bitcoin, and Bitcoin for RAVLO COIN.");
    const QString insufficient = QStringLiteral("Insufficient Balance or Password Wrong!");
    QTest::newRow("nothing chosen") << "Select" << "Select" << "5" << "pw-dana" << pair;
    QTest::newRow("same currency") << "Ravlo" << "Ravlo" << "5" << "pw-dana" << pair;
    QTest::newRow("to Kestro") << "Ravlo" << "Kestro" << "5" << "pw-dana" << pair;
    QTest::newRow("from Kestro") << "Kestro" << "Bitcoin" << "5" << "pw-dana" << pair;
    // Names are matched exactly, so typed "ravlo" in lower case is not Ravlo.
    QTest::newRow("typed name") << "ravlo" << "Bitcoin" << "5" << "pw-dana" << pair;
    // Currency pairs are checked before the amount, since the rows with a bad pair all carry a
    // valid amount.
    QTest::newRow("empty amount") << "Ravlo" << "Bitcoin" << "" << "pw-dana" << kAmountRule;
    QTest::newRow("junk amount") << "Ravlo" << "Bitcoin" << "5abc" << "pw-dana" << kAmountRule;
    // Dana's 100 coins: an amount equal to the balance is refused before the password is looked
    // at.
    QTest::newRow("coins: equal, before password") << "Ravlo" << "Bitcoin" << "100" << "wrong" << insufficient;
    // 1 coin is far below the coin balance, but it is bitcoin that is spent.
    QTest::newRow("bitcoin: equal") << "Bitcoin" << "Ravlo" << "1" << "pw-dana" << insufficient;
    // The only exchange refusal with its own wording and the "RAVLO" title.
    QTest::newRow("wrong password") << "Ravlo" << "Bitcoin" << "5" << "wrong" << "Password Wrong";
    // 0.00000001 × 2.25 / 6965 is about 3.2e-12. That truncates to 0 at eight decimals, so nothing
    // could be credited and the exchange is refused.
    QTest::newRow("too small to credit") << "Ravlo" << "Bitcoin" << "0.00000001" << "pw-dana"
                                         << "0.00000001 Ravlo is worth less than 0.00000001 Bitcoin: please exchange "
                                            "a larger amount.";
}

void SendScreensTest::exchangeRefusals()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, amount);
    QFETCH(QString, password);
    QFETCH(QString, message);
    auto *form = openScreen<frm_ravlo_exchange1>();
    // setEditText puts the text in the editable boxes as if typed, so names not in the list, or in
    // the wrong case, reach the checks.
    form->Combo1->setEditText(from);
    form->Combo2->setEditText(to);
    form->txtamount->setText(amount);
    form->txtpass->setText(password);
    form->cmdSave->click();
    QCOMPARE(m_prompter->texts(), QStringList{message});
    const RecordedMessage &m = m_prompter->messages.constFirst();
    // Only the password refusal uses the "RAVLO" title with no icon; every other refusal is titled
    // "Create New Entry".
    if (message == QLatin1String("Password Wrong")) {
        QCOMPARE(m.title, QStringLiteral("RAVLO"));
        QCOMPARE(m.icon, Icon::None);
    } else {
        QCOMPARE(m.title, QStringLiteral("Create New Entry"));
    }
    // Both balances are checked untouched, since an exchange moves value between them.
    QCOMPARE(logRows(), 0);
    QCOMPARE(balanceOf(m_me), QStringLiteral("100"));
    QCOMPARE(bitcoinOf(m_me), QStringLiteral("1"));
}

void SendScreensTest::exchangeBothDirections_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("balance");
    QTest::addColumn<QString>("bitcoin");
    // Prices: 2.25 a coin, 6965 a bitcoin.
    QTest::newRow("coins to bitcoin")
        << "Ravlo" << "Bitcoin" << "10"
        << "Exchange 10 Ravlo for 0.00323043 Bitcoin?\n\n10 will be taken from your RAVLO COIN balance and "
           "0.00323043 added to your BITCOIN balance."
        << "90" << "1.00323043";
    // 0.5 × 6965 / 2.25 = 1547.7777…, again cut to eight decimals. Coins become 100 +
    // 1547.77777777 and bitcoin 1 − 0.5.
    QTest::newRow("bitcoin to coins")
        << "Bitcoin" << "Ravlo" << "0.5"
        << "Exchange 0.5 Bitcoin for 1547.77777777 Ravlo?\n\n0.5 will be taken from your BITCOIN balance and "
           "1547.77777777 added to your RAVLO COIN balance."
        << "1647.77777777" << "0.5";
}

void SendScreensTest::exchangeBothDirections()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, amount);
    QFETCH(QString, question);
    QFETCH(QString, balance);
    QFETCH(QString, bitcoin);
    auto *form = openScreen<frm_ravlo_exchange1>();
    // The proposed id on load, like "SENT-00001" on the send screen.
    QCOMPARE(form->txtCategoryCD->text(), QStringLiteral("EXH-00001"));
    // setCurrentText picks the matching list entry, unlike the typed text used in
    // exchangeRefusals.
    form->Combo1->setCurrentText(from);
    form->Combo2->setCurrentText(to);
    form->txtamount->setText(amount);
    form->txtpass->setText(QStringLiteral("pw-dana"));
    form->cmdSave->click();
    QCOMPARE(m_prompter->texts(), (QStringList{question, "Transaction has been successfully saved!"}));
    QCOMPARE(m_prompter->messages.at(0).buttons, Buttons::OkCancelSafe);
    QCOMPARE(balanceOf(m_me), balance);
    QCOMPARE(bitcoinOf(m_me), bitcoin);
    // Both signed-in copies follow the new stored values.
    QCOMPARE(SignedIn::gBalance, balance);
    QCOMPARE(SignedIn::gBitcoin, bitcoin);
    // An exchange writes one log row, owned by dana, holding the amount exactly as typed.
    const ResultSet rows = Db::query(QStringLiteral("SELECT trxid, user_id, amount FROM uwdlogs"));
    QCOMPARE(rows.rowCount(), 1);
    QVERIFY(rows.text(0, 0).startsWith(QStringLiteral("EXH-")));
    QCOMPARE(rows.text(0, 1), QString::number(m_me));
    QCOMPARE(rows.text(0, 2), amount);
    QCOMPARE(m_nav->calls, (QStringList{"refresh", "dashboard"}));
}

void SendScreensTest::typingACurrencyRewordsThePrompt()
{
    auto *form = openScreen<frm_ravlo_exchange1>();
    // The combo starts at "Select", which exchangeRefusals shows is not a currency.
    QCOMPARE(form->Combo1->currentText(), QStringLiteral("Select"));
    QCOMPARE(form->Label13->text(), QStringLiteral("Enter Amount"));
    // Index 1 is assumed to be a currency entry. Choosing from the list leaves the label as it
    // was.
    form->Combo1->setCurrentIndex(1);   // picked from the list: no rewording
    QCOMPARE(form->Label13->text(), QStringLiteral("Enter Amount"));
    form->Combo1->lineEdit()->clear();
    // Typing key by key emits edit signals, and the label takes the typed currency's name.
    QTest::keyClicks(form->Combo1->lineEdit(), QStringLiteral("Bitcoin"));
    QCOMPARE(form->Label13->text(), QStringLiteral("Enter Bitcoin Amount"));
}

void SendScreensTest::currencyBoxesAreNamedByTheirLabels()
{
    auto *form = openScreen<frm_ravlo_exchange1>();
    // Reads what assistive tools would announce: the name from the box's label, then its shown
    // value.
    const auto spoken = [](QComboBox *box) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(box);
        return QStringList{iface->text(QAccessible::Name), iface->text(QAccessible::Value)};
    };
    // Both show "Select": only their names tell them apart.
    QCOMPARE(spoken(form->Combo1), (QStringList{"Select Currency From", "Select"}));
    QCOMPARE(spoken(form->Combo2), (QStringList{"Select Currency To", "Select"}));
    // The role stays combo box even though the boxes are editable.
    QCOMPARE(QAccessible::queryAccessibleInterface(form->Combo1)->role(), QAccessible::ComboBox);
    form->Combo2->setCurrentIndex(1);
    QCOMPARE(spoken(form->Combo2), (QStringList{"Select Currency To", "Bitcoin"}));
    form->Combo1->lineEdit()->clear();
    // The spoken value follows free text too, whether or not it matches an entry.
    QTest::keyClicks(form->Combo1->lineEdit(), QStringLiteral("Euro"));
    QCOMPARE(spoken(form->Combo1), (QStringList{"Select Currency From", "Euro"}));
}

void SendScreensTest::simpleSendRefusals_data()
{
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    const QString refused = QStringLiteral("You have insufficient Balance or Password Wrong!");
    // Addresses such as "RV-BOB" replace ids on this screen, and the amount is still checked
    // first.
    QTest::newRow("empty amount") << "RV-BOB" << "" << "pw-dana" << kAmountRule;
    QTest::newRow("negative amount") << "RV-BOB" << "-3" << "pw-dana" << kAmountRule;
    QTest::newRow("equal to the balance") << "RV-BOB" << "100" << "pw-dana" << refused;
    // An empty password is refused with the same wording as a short balance, so the two cases
    // cannot be told apart from the message.
    QTest::newRow("wrong password") << "RV-BOB" << "5" << "" << refused;
    QTest::newRow("unknown address") << "RV-NOBODY" << "5" << "pw-dana"
                                     << "No active account has the RAVLO COIN Address \"RV-NOBODY\". Please check "
                                        "the address and try again.";
    // An inactive account's address counts as not found, as carol's id does on the send screen.
    QTest::newRow("inactive account") << "RV-CAROL" << "5" << "pw-dana"
                                      << "No active account has the RAVLO COIN Address \"RV-CAROL\". Please check "
                                         "the address and try again.";
    // Dana's own address is refused with the same wording the send screen uses.
    QTest::newRow("own address") << "RV-DANA" << "5" << "pw-dana" << "You cannot send coins to your own account.";
}

void SendScreensTest::simpleSendRefusals()
{
    QFETCH(QString, to);
    QFETCH(QString, amount);
    QFETCH(QString, password);
    QFETCH(QString, message);
    auto *form = openScreen<frm_ravlo_send>();
    fillSend(form->txttoacc, form->txtamount, form->txtpass, to, amount, password);
    // Command1 is this screen's send button; every refusal here is titled "Dashboard".
    form->Command1->click();
    QCOMPARE(m_prompter->texts(), QStringList{message});
    QCOMPARE(m_prompter->messages.constFirst().title, QStringLiteral("Dashboard"));
    QCOMPARE(logRows(), 0);
    QCOMPARE(balanceOf(m_me), QStringLiteral("100"));
}

void SendScreensTest::simpleSendMovesCoins()
{
    auto *form = openScreen<frm_ravlo_send>();
    QCOMPARE(form->windowTitle(), QStringLiteral("Dashboard"));
    // Command2 reports the balance as a message, "100" here, titled "RAVLO"; it writes nothing.
    form->Command2->click();
    fillSend(form->txttoacc, form->txtamount, form->txtpass, QStringLiteral("RV-BOB"), QStringLiteral("2.5"),
             QStringLiteral("pw-dana"));
    form->Command1->click();
    // One message for the balance, then the question naming the address and display name, then the
    // success message.
    QCOMPARE(m_prompter->texts(), (QStringList{"100", "Send 2.5 RAVLO COIN to address RV-BOB (Bob Reyes)?",
                                               "Ravlo Coins successfully Sent!"}));
    QCOMPARE(m_prompter->messages.at(0).title, QStringLiteral("RAVLO"));
    QCOMPARE(m_prompter->messages.at(2).icon, Icon::Information);
    QCOMPARE(balanceOf(m_me), QStringLiteral("97.5"));
    QCOMPARE(balanceOf(m_bob), QStringLiteral("9.5"));
    // Two log rows, as with the send screen: one sent row and one received row.
    QCOMPARE(logRows(), 2);
    QCOMPARE(m_nav->calls, (QStringList{"refresh", "dashboard"}));
    QVERIFY(!Forms::isLoaded<frm_ravlo_send>());

    m_prompter->clear();
    // A newly opened screen reports 97.5, read after the send rather than the 100 seen at the
    // start.
    openScreen<frm_ravlo_send>()->Command2->click();   // what the account holds now
    QCOMPARE(m_prompter->texts(), QStringList{"97.5"});
}

void SendScreensTest::receiveCopiesTheAddress()
{
    auto *form = openScreen<frm_ravlo_receive>();
    QCOMPARE(form->windowTitle(), QStringLiteral("Dashboard"));
    QCOMPARE(form->Text1->text(), QStringLiteral("RV-DANA"));
    // A QR image is drawn for the address when the screen opens.
    QVERIFY(!form->picQR->pixmap().isNull());
    QGuiApplication::clipboard()->clear();
    form->Text1->setText(QStringLiteral("edited"));   // the box is only shown; the address is the account's
    form->Command1->click();
    // The copy uses the signed-in account's address, so the edit is ignored. It shows no message
    // and asks for no navigation.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("RV-DANA"));
    QVERIFY(m_prompter->messages.isEmpty());
    QVERIFY(m_nav->calls.isEmpty());
}

void SendScreensTest::navigation_data()
{
    QTest::addColumn<QString>("screen");
    // Buttons are found by object name, so renaming one breaks its row.
    QTest::addColumn<QString>("item");   // an object name, or "close"
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("after");  // "shown", "hidden", "unloaded"
    // In each row, after is where the opened screen ends: shown, hidden but still loaded, or
    // unloaded. Support, profile and lock leave it shown because the navigator answers false. The
    // button for a screen's own page asks for nothing.
    const struct {
        const char *screen, *item;
        QStringList calls;
        const char *after;
    } rows[] = {
        {"send", "Label11", {"dashboard"}, "hidden"},
        {"send", "Label2", {}, "shown"},
        {"send", "Label16", {"exchange"}, "hidden"},
        {"send", "lblSend", {}, "shown"},
        {"send", "lblReceive", {"receive"}, "hidden"},
        {"send", "Label4", {"support"}, "shown"},
        {"send", "Label1", {"profile"}, "shown"},
        {"send", "Label6", {"lock"}, "shown"},
        {"send", "close", {"refresh", "dashboard"}, "unloaded"},
        {"exchange", "Label11", {"dashboard"}, "hidden"},
        {"exchange", "Label16", {}, "shown"},
        {"exchange", "lblReceive", {"receive"}, "hidden"},
        {"exchange", "close", {"refresh", "dashboard"}, "unloaded"},
        {"receive", "Label11", {"dashboard"}, "unloaded"},
        {"receive", "lblSend", {"simplesend"}, "hidden"},
        {"receive", "lblReceive", {}, "shown"},
        {"receive", "Label16", {"exchange"}, "hidden"},
        {"receive", "close", {"dashboard"}, "unloaded"},
        {"simplesend", "Label11", {"dashboard"}, "shown"},
        {"simplesend", "lblSend", {}, "shown"},
        {"simplesend", "lblReceive", {"receive"}, "hidden"},
        {"simplesend", "Label16", {"exchange"}, "hidden"},
        {"simplesend", "close", {"dashboard"}, "unloaded"},
    };
    // Rows are named "<screen> <item>", for example "send Label11".
    for (const auto &r : rows)
        QTest::addRow("%s %s", r.screen, r.item) << r.screen << r.item << r.calls << r.after;
}

void SendScreensTest::navigation()
{
    QFETCH(QString, screen);
    QFETCH(QString, item);
    QFETCH(QStringList, calls);
    QFETCH(QString, after);
    WalletScreen *w = openNamed(screen);
    // "close" goes through the window close, not a button.
    if (item == QLatin1String("close")) {
        w->close();
    } else {
        auto *b = w->findChild<QPushButton *>(item);
        QVERIFY(b);
        b->click();
    }
    QCOMPARE(m_nav->calls, calls);
    QVERIFY(m_prompter->messages.isEmpty());
    // The recording navigator opens nothing, so the screen this row opened is the only one that
    // can still be loaded.
    const bool loaded = Forms::isLoaded<frmPCategoryAE>() || Forms::isLoaded<frm_ravlo_exchange1>() || Forms::isLoaded<frm_ravlo_receive>()
                        || Forms::isLoaded<frm_ravlo_send>();
    QCOMPARE(loaded, after != QLatin1String("unloaded"));
    // A hidden screen is loaded but not visible; "unloaded" also means not visible.
    QCOMPARE(w->isVisible(), after == QLatin1String("shown"));
}

void SendScreensTest::programNavigatorRoundTrip()
{
    // The program's own navigator creates and switches real windows, instead of recording
    // requests.
    AppNavigator app;   // the program's navigator and windows
    // Screens now ask `app` for navigation until m_nav is reinstalled below.
    Navigator::install(&app);
    app.showDashboard();
    auto *dashboard = Forms::find<frm_ravlo_transactions>();
    QVERIFY(dashboard);
    QCOMPARE(dashboard->lvList->rowCount(), 0);
    // A fresh database has no log rows, so the dashboard shows its empty-list message first.
    m_prompter->clear();   // "No Records on the database!"

    dashboard->navSendReceive->click();
    auto *form = Forms::find<frmPCategoryAE>();
    QVERIFY(form && form->isVisible());
    QVERIFY(!dashboard->isVisible());
    // Going to exchange hides the send form instead of unloading it.
    form->navExchange->click();   // a hidden screen keeps what was typed
    QVERIFY(Forms::find<frm_ravlo_exchange1>()->isVisible());
    QVERIFY(!form->isVisible());
    form->txtamount->setText(QStringLiteral("2.5"));
    // Showing the send screen again returns the same hidden form, with the 2.5 typed while it was
    // hidden.
    QVERIFY(app.showSendForm());
    QCOMPARE(Forms::find<frmPCategoryAE>(), form);
    QCOMPARE(form->txtamount->text(), QStringLiteral("2.5"));

    form->txttoacc->setText(QString::number(m_bob));
    form->txtpass->setText(QStringLiteral("pw-dana"));
    form->cmdSave->click();
    // The recording navigator is reinstalled before `app` goes out of scope at the end of this
    // function, so no screen is left pointing at it.
    Navigator::install(m_nav);
    QCOMPARE(m_prompter->texts().last(), QStringLiteral("Transaction has been successfully saved!"));
    QVERIFY(dashboard->isVisible());
    // The refreshed dashboard lists a single row, only the "Sent Coin" row for dana.
    QCOMPARE(dashboard->lvList->rowCount(), 1);   // refreshed: the new "Sent Coin" row
    // The balance label is checked only after activate(); it then shows 100 − 2.5 = 97.5.
    dashboard->activate();
    QCOMPARE(dashboard->lbl_balance->text(), QStringLiteral("97.5"));

    // These calls go to `app` directly, not through the installed navigator, and both return true
    // when the screen opens.
    QVERIFY(app.showReceive());
    QCOMPARE(Forms::find<frm_ravlo_receive>()->Text1->text(), QStringLiteral("RV-DANA"));
    QVERIFY(app.showSimpleSend());
    QVERIFY(Forms::find<frm_ravlo_send>()->isVisible());
}

QTEST_MAIN(SendScreensTest)
#include "tst_sendscreens_db.moc"
