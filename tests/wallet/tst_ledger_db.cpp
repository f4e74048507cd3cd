// The wallet ledger on a real SQLite file and a real MariaDB server: what a
// send and an exchange write, what they refuse, and what a failure leaves.
#include "foundation/db.h"
#include "support/accounts.h"
#include "support/tcpproxy.h"
#include "support/testdb.h"
#include "wallet/accountadmin.h"
#include "wallet/walletledger.h"

#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

using namespace ravlo;
using ravlo::test::TcpProxy;
using ravlo::test::Through;
using ravlo::test::outcomeOf;
using ravlo::test::TestDb;
using ravlo::test::balanceOf;
using ravlo::test::bitcoinOf;
using ravlo::test::logRows;
using Recipient = WalletLedger::Recipient;
using Currency = WalletLedger::Currency;

namespace {

// Parses a literal amount with parseOrThrow, so a mistyped test value throws instead of becoming
// some other amount.
Money m(const char *text) { return Money::parseOrThrow(QString::fromLatin1(text)); }

// Creates an account with the given coin and bitcoin balances, named after the holder. Its account
// number is "RVL-" plus the name, which the ByAccountNumber send uses. Passing active as false
// gives a recipient the ledger must not find.
qint64 holder(const QString &name, const char *balance, const char *bitcoin = "0", bool active = true)
{
    NewAccount a;
    a.username = name;
    a.password = QStringLiteral("pw-") + name;
    a.email = name + QStringLiteral("@example.com");
    a.firstname = name;
    a.lastname = QStringLiteral("Holder");
    a.balance = QString::fromLatin1(balance);
    a.bitcoin = QString::fromLatin1(bitcoin);
    a.accnum = QStringLiteral("RVL-") + name;
    a.active = active;
    return AccountAdmin::createAccount(a);
}

Recipient byId(qint64 id) { return {Recipient::ById, QString::number(id)}; }

} // namespace

// init resets the database before every test, so each one builds its own holders and counts log
// rows from zero. id_ holds the account of roundTripsMakeNoCoins and is read by that test's held
// lambda.
class LedgerTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { RAVLO_REQUIRE_DB(); }
    void init() { TestDb::reset(); }

    void sendWritesBothSides();
    void balanceLimit_data();
    void balanceLimit();
    void refusalsWriteNothing_data();
    void refusalsWriteNothing();
    void secondSendSeesWhatTheFirstLeft();
    void failureBetweenWritesLeavesNothing();
    void exchangeCreditsTheOtherCurrency_data();
    void exchangeCreditsTheOtherCurrency();
    void exchangeRefusals();
    void roundTripsMakeNoCoins_data();
    void roundTripsMakeNoCoins();
    void exchangeThatCreditsNothingIsRefused();
    void lostCommitIsSettledByTheOperationId_data();
    void lostCommitIsSettledByTheOperationId();
    void stalledCommitIsNeverReportedUnsaved_data();
    void stalledCommitIsNeverReportedUnsaved();
    void retryOfAnUnknownSendSettlesItFirst();

private:
    qint64 id_ = 0;
};

void LedgerTest::sendWritesBothSides()
{
    const qint64 from = holder(QStringLiteral("dana"), "100");
    const qint64 to = holder(QStringLiteral("bob"), "7");
    // The sender goes from 100 to 100 − 2.5 = 97.5 and the recipient from 7 to 7 + 2.5 = 9.5, both
    // in the stored balances and in the result.
    const auto r = WalletLedger::send(from, byId(to), m("2.5"));
    QCOMPARE(balanceOf(from), QStringLiteral("97.5"));
    QCOMPARE(balanceOf(to), QStringLiteral("9.5"));
    QCOMPARE(r.senderBalance.toString(), QStringLiteral("97.5"));
    QCOMPARE(r.recipientId, to);

    const ResultSet rs = Db::query(QStringLiteral("SELECT id, trxid, description, user_id, toacc, amount, status, "
                                                  "balance, op_id FROM uwdlogs ORDER BY id"));
    // The sent row is written before the received row. With ids 1 and 2 the trxids would be
    // SENT-00001 and Rcvd-00002, each id padded to five digits.
    QCOMPARE(rs.rowCount(), 2);
    // Numbered by the rows' own ids, so they are unique with other clients writing.
    QCOMPARE(rs.text(0, 1), QStringLiteral("SENT-%1").arg(rs.text(0, 0).toLongLong(), 5, 10, QLatin1Char('0')));
    QCOMPARE(rs.text(1, 1), QStringLiteral("Rcvd-%1").arg(rs.text(1, 0).toLongLong(), 5, 10, QLatin1Char('0')));
    QCOMPARE(r.sentTrxId, rs.text(0, 1));
    QCOMPARE(r.receivedTrxId, rs.text(1, 1));
    // Each side records description, owner, counterparty, amount, status and its owner's balance
    // after the move. The status is 0 for the sender and 1 for the recipient. Both rows share the
    // operation id returned in the result, which isRecorded then finds.
    const QStringList sent{rs.text(0, 2), rs.text(0, 3), rs.text(0, 4), rs.text(0, 5), rs.text(0, 6), rs.text(0, 7)};
    const QStringList received{rs.text(1, 2), rs.text(1, 3), rs.text(1, 4), rs.text(1, 5), rs.text(1, 6), rs.text(1, 7)};
    QCOMPARE(sent, (QStringList{"Sent Coin", QString::number(from), QString::number(to), "2.5", "0", "97.5"}));
    QCOMPARE(received, (QStringList{"Received Coin", QString::number(to), QString::number(from), "2.5", "1", "9.5"}));
    QCOMPARE(rs.text(0, 8), r.opId);
    QCOMPARE(rs.text(1, 8), r.opId);
    QVERIFY(WalletLedger::isRecorded(r.opId));

    // By account number, as the simple send screen addresses a recipient.
    WalletLedger::send(to, {Recipient::ByAccountNumber, QStringLiteral("RVL-dana")}, m("0.5"));
    // The recipient sends 0.5 back by account number, so the first sender ends at 97.5 + 0.5 = 98.
    QCOMPARE(balanceOf(from), QStringLiteral("98"));
}

void LedgerTest::balanceLimit_data()
{
    QTest::addColumn<QString>("balance");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<bool>("accepted");
    // A send is accepted only when the amount is strictly below the balance, so sending all of it
    // is refused. "9.5" sorts after "10" as text, so the third row shows amounts are compared as
    // numbers. The 20-digit rows check the comparison at the eighth decimal place, where one unit
    // short leaves 0.00000001.
    QTest::newRow("9 of 10") << "10" << "9" << true;
    QTest::newRow("10 of 10") << "10" << "10" << false;
    QTest::newRow("9.5 of 10, as text above") << "10" << "9.5" << true;
    QTest::newRow("one unit short, 20 digits") << "123456789012.12345678" << "123456789012.12345677" << true;
    QTest::newRow("all of 20 digits") << "123456789012.12345678" << "123456789012.12345678" << false;
}

void LedgerTest::balanceLimit()
{
    QFETCH(QString, balance);
    QFETCH(QString, amount);
    QFETCH(bool, accepted);
    const qint64 from = holder(QStringLiteral("dana"), balance.toLatin1().constData());
    const qint64 to = holder(QStringLiteral("bob"), "0");
    try {
        // When accepted, the recipient, who started with 0, holds exactly the amount. When
        // refused, the reason is InsufficientBalance, the sender's balance is unchanged and no log
        // rows are written.
        WalletLedger::send(from, byId(to), Money::parseOrThrow(amount));
        QVERIFY(accepted);
        QCOMPARE(balanceOf(to), amount);
    } catch (const LedgerRefusal &e) {
        QVERIFY2(!accepted, qPrintable(e.description()));
        QCOMPARE(e.reason(), LedgerRefusal::InsufficientBalance);
        QCOMPARE(balanceOf(from), balance);
        QCOMPARE(logRows(), 0);
    }
}

void LedgerTest::refusalsWriteNothing_data()
{
    QTest::addColumn<QString>("to");   // "dana" is the sender
    QTest::addColumn<int>("reason");
    QTest::newRow("unknown id") << "9999" << int(LedgerRefusal::RecipientNotFound);
    // An id that is not a number is not found rather than run as SQL, and an inactive account is
    // not found either. Sending to oneself is refused with its own reason.
    QTest::newRow("not an id") << "1 OR 1=1" << int(LedgerRefusal::RecipientNotFound);
    QTest::newRow("inactive") << "carla" << int(LedgerRefusal::RecipientNotFound);
    QTest::newRow("oneself") << "dana" << int(LedgerRefusal::SameAccount);
}

void LedgerTest::refusalsWriteNothing()
{
    QFETCH(QString, to);
    QFETCH(int, reason);
    QHash<QString, qint64> ids{{QStringLiteral("dana"), holder(QStringLiteral("dana"), "100")},
                               {QStringLiteral("carla"), holder(QStringLiteral("carla"), "5", "0", false)}};
    // Names created here map to their ids; any other text is passed as the raw id.
    const Recipient who = ids.contains(to) ? byId(ids.value(to)) : Recipient{Recipient::ById, to};
    try {
        WalletLedger::send(ids.value(QStringLiteral("dana")), who, m("1"));
        QFAIL("the send should be refused");
    } catch (const LedgerRefusal &e) {
        QCOMPARE(int(e.reason()), reason);
    }
    QCOMPARE(balanceOf(ids.value(QStringLiteral("dana"))), QStringLiteral("100"));
    QCOMPARE(balanceOf(ids.value(QStringLiteral("carla"))), QStringLiteral("5"));
    QCOMPARE(logRows(), 0);
    // A default Money amount throws InputError, not a LedgerRefusal.
    QVERIFY_THROWS_EXCEPTION(InputError, WalletLedger::send(ids.value(QStringLiteral("dana")), byId(1), Money()));
}

void LedgerTest::secondSendSeesWhatTheFirstLeft()
{
    const qint64 from = holder(QStringLiteral("dana"), "10");
    const qint64 to = holder(QStringLiteral("bob"), "0");
    WalletLedger::send(from, byId(to), m("6"));
    // 6 is below the 10 held at login, but not below the 4 left.
    QVERIFY_THROWS_EXCEPTION(LedgerRefusal, WalletLedger::send(from, byId(to), m("6")));
    // 10 − 6 − 3.5 leaves 0.5 for the sender, and 6 + 3.5 gives 9.5 for the recipient.
    WalletLedger::send(from, byId(to), m("3.5"));
    QCOMPARE(balanceOf(from), QStringLiteral("0.5"));
    QCOMPARE(balanceOf(to), QStringLiteral("9.5"));
}

void LedgerTest::failureBetweenWritesLeavesNothing()
{
    const qint64 from = holder(QStringLiteral("dana"), "100");
    const qint64 to = holder(QStringLiteral("bob"), "7");
    {
        // The received-side row is refused by the database itself, after the
        // sent-side row and before any balance changed.
        QSqlDatabase admin = TestDb::openOther(QStringLiteral("admin"));
        // The trigger is created on a second connection named admin, inside a block, so its query
        // and database handles are gone before removeDatabase drops the connection. The trigger
        // syntax differs between MySQL and SQLite.
        QSqlQuery q(admin);
        const bool made = TestDb::isMysql()
            ? q.exec(QStringLiteral("CREATE TRIGGER refuse_received BEFORE INSERT ON uwdlogs FOR EACH ROW BEGIN "
                                    "IF NEW.description = 'Received Coin' THEN SIGNAL SQLSTATE '45000' "
                                    "SET MESSAGE_TEXT = 'injected'; END IF; END"))
            : q.exec(QStringLiteral("CREATE TRIGGER refuse_received BEFORE INSERT ON uwdlogs "
                                    "WHEN NEW.description = 'Received Coin' BEGIN SELECT RAISE(ABORT, 'injected'); END"));
        QVERIFY2(made, qPrintable(q.lastError().text()));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("admin"));
    // The guard drops the trigger on every exit, including a failed comparison that returns early,
    // so later tests insert normally.
    auto drop = qScopeGuard([] { Db::ExecuteCommand(QStringLiteral("DROP TRIGGER refuse_received")); });
    try {
        WalletLedger::send(from, byId(to), m("2.5"));
        QFAIL("the send should fail");
    } catch (const DbError &e) {
        // The send's DbError carries the trigger's message. Afterwards no log row and no balance
        // change remain, so the sent-side row written before the trigger fired was undone too.
        QVERIFY2(e.description().contains(QLatin1String("injected")), qPrintable(e.description()));
    }
    QCOMPARE(logRows(), 0);
    QCOMPARE(balanceOf(from), QStringLiteral("100"));
    QCOMPARE(balanceOf(to), QStringLiteral("7"));
}

void LedgerTest::exchangeCreditsTheOtherCurrency_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("coins");     // after
    QTest::addColumn<QString>("bitcoin");   // after
    // Coin 2.25, bitcoin 6965: 100 coins are 0.03230438... bitcoin.
    // Rounded down: 0.032304379... and 1547.7777...
    QTest::newRow("Ravlo to Bitcoin") << "Ravlo" << "100" << "900" << "1.03230437";
    QTest::newRow("Bitcoin to Ravlo") << "Bitcoin" << "0.5" << "2547.77777777" << "0.5";
}

void LedgerTest::exchangeCreditsTheOtherCurrency()
{
    QFETCH(QString, from);
    QFETCH(QString, amount);
    QFETCH(QString, coins);
    QFETCH(QString, bitcoin);
    const qint64 id = holder(QStringLiteral("dana"), "1000", "1");
    const Currency f = WalletLedger::currency(from);
    // The target is whichever of the two currencies the source is not.
    const Currency t = f == Currency::Ravlo ? Currency::Bitcoin : Currency::Ravlo;
    const auto r = WalletLedger::exchange(id, f, t, Money::parseOrThrow(amount), m("2.25"), m("6965"));
    QCOMPARE(balanceOf(id), coins);
    QCOMPARE(bitcoinOf(id), bitcoin);
    QCOMPARE(r.balance.toString(), coins);
    const ResultSet rs = Db::query(QStringLiteral("SELECT id, trxid, amount, toacc, user_id, credited FROM uwdlogs"));
    // An exchange writes one log row. Its trxid is "EXH-" plus the padded row id, amount is what
    // was taken from the source currency, and toacc is empty.
    QCOMPARE(rs.rowCount(), 1);
    QCOMPARE(rs.text(0, 1), QStringLiteral("EXH-%1").arg(rs.text(0, 0).toLongLong(), 5, 10, QLatin1Char('0')));
    QCOMPARE(rs.text(0, 2), amount);
    QCOMPARE(rs.text(0, 3), QString(QLatin1String("")));
    // What was credited is stored with the row.
    QCOMPARE(rs.text(0, 5), r.credited.toString());
}

void LedgerTest::roundTripsMakeNoCoins_data()
{
    QTest::addColumn<QString>("coinPrice");
    QTest::addColumn<QString>("bitcoinPrice");
    QTest::addColumn<bool>("bitcoinFirst");
    QTest::addColumn<QString>("amount");   // sent round each time
    QTest::addColumn<int>("trips");
    QTest::newRow("coarse bitcoin") << "0.05" << "60000" << false << "100" << 3;
    QTest::newRow("demo prices, tiny amounts") << "2.25" << "6965" << true << "0.00001548" << 5;
}

// One currency to the other and back again: the account never ends with more
// than it began with.
void LedgerTest::roundTripsMakeNoCoins()
{
    QFETCH(QString, coinPrice);
    QFETCH(QString, bitcoinPrice);
    QFETCH(bool, bitcoinFirst);
    QFETCH(QString, amount);
    QFETCH(int, trips);
    const Money coin = Money::parseOrThrow(coinPrice), btc = Money::parseOrThrow(bitcoinPrice);
    const Currency first = bitcoinFirst ? Currency::Bitcoin : Currency::Ravlo;
    const Currency other = bitcoinFirst ? Currency::Ravlo : Currency::Bitcoin;
    // held reads id_ when called, which is after the assignment below, and parses the stored
    // balance of the chosen currency.
    const auto held = [&](Currency c) { return Money::parseOrThrow(c == Currency::Ravlo ? balanceOf(id_) : bitcoinOf(id_)); };
    id_ = holder(QStringLiteral("dana"), "1000", "1");
    // Each trip exchanges amount one way, then exchanges back exactly what that leg credited. The
    // other currency thus ends each trip where it began, and the first can only lose by rounding
    // down. With coin 0.05 and bitcoin 60000, 100 coins credit 0.00008333 bitcoin, which bring
    // back 99.996 coins.
    for (int i = 0; i < trips; ++i) {
        const Money before = held(other);
        WalletLedger::exchange(id_, first, other, Money::parseOrThrow(amount), coin, btc);
        WalletLedger::exchange(id_, other, first, held(other) - before, coin, btc);
    }
    QVERIFY2(held(first) <= (bitcoinFirst ? m("1") : m("1000")), qPrintable(held(first).toString()));
    QCOMPARE(held(other), bitcoinFirst ? m("1000") : m("1"));
}

// An amount worth less than the least unit of the other currency is refused by
// the ledger itself, not only by the screen: nothing is taken for nothing.
void LedgerTest::exchangeThatCreditsNothingIsRefused()
{
    const qint64 id = holder(QStringLiteral("dana"), "1000", "1");
    // 0.00000001 coin × 2.25 / 6965 is far below 0.00000001 bitcoin, so the credit would round
    // down to zero.
    try {
        WalletLedger::exchange(id, Currency::Ravlo, Currency::Bitcoin, m("0.00000001"), m("2.25"), m("6965"));
        QFAIL("an exchange that credits 0 was saved");
    } catch (const LedgerRefusal &e) {
        QCOMPARE(int(e.reason()), int(LedgerRefusal::NothingToCredit));
    }
    QCOMPARE(logRows(), 0);
    QCOMPARE(balanceOf(id), QStringLiteral("1000"));
}

void LedgerTest::exchangeRefusals()
{
    const qint64 id = holder(QStringLiteral("dana"), "1000", "0.1");
    const Money coin = m("2.25"), btc = m("6965");
    struct Case {
        Currency from, to;
        const char *amount;
        int reason;
    };
    // A pair that is not one of the two currencies to the other is refused as SameCurrency,
    // including Kestro and None as sources. The balance cases refuse spending all that is held, as
    // the send does: 0.1 of 0.1 bitcoin and 1000 of 1000 coins.
    const Case cases[] = {{Currency::Ravlo, Currency::Ravlo, "1", LedgerRefusal::SameCurrency},
                          {Currency::Kestro, Currency::Ravlo, "1", LedgerRefusal::SameCurrency},
                          {Currency::None, Currency::Bitcoin, "1", LedgerRefusal::SameCurrency},
                          // Checked against the bitcoin held, not the coins.
                          {Currency::Bitcoin, Currency::Ravlo, "0.1", LedgerRefusal::InsufficientBalance},
                          {Currency::Ravlo, Currency::Bitcoin, "1000", LedgerRefusal::InsufficientBalance}};
    for (const Case &c : cases) {
        try {
            WalletLedger::exchange(id, c.from, c.to, m(c.amount), coin, btc);
            // The amount text names which case was wrongly accepted.
            QFAIL(c.amount);
        } catch (const LedgerRefusal &e) {
            QCOMPARE(int(e.reason()), c.reason);
        }
    }
    // A default Money bitcoin price is refused as well. None of the refused exchanges wrote a row
    // or changed either balance.
    QVERIFY_THROWS_EXCEPTION(LedgerRefusal, WalletLedger::exchange(id, Currency::Ravlo, Currency::Bitcoin, m("1"), coin, Money()));
    QCOMPARE(logRows(), 0);
    QCOMPARE(balanceOf(id), QStringLiteral("1000"));
    QCOMPARE(bitcoinOf(id), QStringLiteral("0.1"));
}

void LedgerTest::lostCommitIsSettledByTheOperationId_data()
{
    QTest::addColumn<bool>("reachesServer");
    QTest::addColumn<bool>("serverGone");   // the look-up cannot connect either
    // The cut drops the connection just after or just before the COMMIT reaches the server. With
    // serverGone the proxy also refuses the follow-up connection, so the operation id cannot be
    // looked up.
    QTest::newRow("saved") << true << false;
    QTest::newRow("not saved") << false << false;
    QTest::newRow("cannot tell") << true << true;
}

void LedgerTest::lostCommitIsSettledByTheOperationId()
{
    if (!TestDb::isMysql())
        QSKIP("a network connection is needed to lose one");
    QFETCH(bool, reachesServer);
    QFETCH(bool, serverGone);
    const qint64 from = holder(QStringLiteral("dana"), "100");
    const qint64 to = holder(QStringLiteral("bob"), "7");
    const DbSettings direct = TestDb::settings();
    // The proxy sits between the client and the server. The send runs while relay is in scope, so
    // its traffic passes through the proxy.
    TcpProxy proxy(direct.host.toLatin1(), direct.port);
    QString outcome;
    {
        Through relay(proxy.port());
        QVERIFY(relay.ok);
        proxy.cutOn(QByteArray("\x03" "COMMIT"), reachesServer ? TcpProxy::Cut::AfterMessage : TcpProxy::Cut::BeforeMessage);
        proxy.setRefusing(serverGone);
        outcome = outcomeOf([&] { WalletLedger::send(from, byId(to), m("2.5")); });
        QVERIFY(proxy.cutDone());
    }
    // The stored data follows what the server did, not what the client saw. A COMMIT that arrived
    // moved the money and wrote both rows even when the outcome was reported unknown.
    QCOMPARE(outcome, serverGone ? QStringLiteral("unknown") : (reachesServer ? QStringLiteral("saved") : QStringLiteral("not saved")));
    QCOMPARE(balanceOf(from), reachesServer ? QStringLiteral("97.5") : QStringLiteral("100"));
    QCOMPARE(logRows(), reachesServer ? 2 : 0);
}

void LedgerTest::stalledCommitIsNeverReportedUnsaved_data()
{
    QTest::addColumn<bool>("readLock");
    QTest::newRow("COMMIT held in the network") << false;
    QTest::newRow("COMMIT held by a backup's commit lock") << true;
}

// A COMMIT that takes longer than the read timeout (a backup's read lock, a
// slow disk, a stalled network) must not be reported "not saved" and then
// commit: the old session is ended before the look-up.
void LedgerTest::stalledCommitIsNeverReportedUnsaved()
{
    if (!TestDb::isMysql())
        QSKIP("a server session is needed to stall");
    QFETCH(bool, readLock);
    const qint64 from = holder(QStringLiteral("dana"), "100");
    const qint64 to = holder(QStringLiteral("bob"), "7");
    const DbSettings direct = TestDb::settings();
    TcpProxy proxy(direct.host.toLatin1(), direct.port);
    QProcess saboteur;
    QString outcome;
    {
        // Either a second client blocks commits on the server for 7 s, or the proxy holds the
        // COMMIT for 6000 ms; both outlast the read timeout.
        Through relay(proxy.port(), 2);
        QVERIFY(relay.ok);
        if (readLock) {
            const QString socket = qEnvironmentVariable("RAVLO_TEST_MYSQL_SOCKET");
            RAVLO_REQUIRE_SERVER_PART(!socket.isEmpty(), "the test server's socket is needed to block commits");
            saboteur.start(QStringLiteral("mariadb"), {QStringLiteral("--socket=") + socket, QStringLiteral("-uroot"),
                                                       QStringLiteral("-e"),
                                                       QStringLiteral("BACKUP STAGE START; BACKUP STAGE BLOCK_COMMIT; "
                                                                      "SELECT SLEEP(7); BACKUP STAGE END;")});
            QVERIFY(saboteur.waitForStarted());
            // The wait gives the blocking client time to reach BLOCK_COMMIT before the send
            // starts.
            QTest::qWait(700);
        } else {
            proxy.cutOn(QByteArray("\x03" "COMMIT"), TcpProxy::Cut::DelayMessage, 6000);
        }
        outcome = outcomeOf([&] { WalletLedger::send(from, byId(to), m("2.5")); });
    }
    // The stall is over: what the database holds now is what stays.
    if (readLock)
        QVERIFY(saboteur.waitForFinished(20000));
    else
        QTest::qWait(6000);
    // Waiting out the stall first gives a late COMMIT its chance to land. So "not saved", no rows
    // and an unchanged balance are final.
    QCOMPARE(outcome, QStringLiteral("not saved"));
    QCOMPARE(logRows(), 0);
    QCOMPARE(balanceOf(from), QStringLiteral("100"));
}

// The send's outcome was unknown; pressing Send again (same operation id) finds
// that it was saved and moves nothing a second time.
void LedgerTest::retryOfAnUnknownSendSettlesItFirst()
{
    if (!TestDb::isMysql())
        QSKIP("a network connection is needed to lose one");
    const qint64 from = holder(QStringLiteral("dana"), "100");
    const qint64 to = holder(QStringLiteral("bob"), "7");
    const DbSettings direct = TestDb::settings();
    TcpProxy proxy(direct.host.toLatin1(), direct.port);
    // The operation id is made before the first attempt so the retry can pass the same one.
    const QString opId = WalletLedger::newOpId();
    Through relay(proxy.port());
    QVERIFY(relay.ok);
    proxy.cutOn(QByteArray("\x03" "COMMIT"), TcpProxy::Cut::AfterMessage);
    proxy.setRefusing(true);
    // The COMMIT reaches the server but the follow-up look-up is refused, so the outcome is
    // unknown.
    QCOMPARE(outcomeOf([&] { WalletLedger::send(from, byId(to), m("2.5"), opId); }), QStringLiteral("unknown"));
    proxy.setRefusing(false);
    // With the same id, the second send finds the first one saved and returns its result. The
    // sender is at 97.5 with two rows, not 95 with four.
    const auto again = WalletLedger::send(from, byId(to), m("2.5"), opId);
    QVERIFY(again.sentTrxId.startsWith(QLatin1String("SENT-")));
    QCOMPARE(again.senderBalance.toString(), QStringLiteral("97.5"));
    QCOMPARE(balanceOf(from), QStringLiteral("97.5"));
    QCOMPARE(logRows(), 2);
}

// No widgets are used, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(LedgerTest)
#include "tst_ledger_db.moc"
