// The transaction guard, exact amount comparisons and session settings, on a
// real SQLite file and a real MariaDB server (with a TCP relay or SIGSTOP where
// the fault has to come from the network or the server).
#include "foundation/db.h"
#include "support/tcpproxy.h"
#include "support/freeze.h"
#include "support/testdb.h"
#include "wallet/loginservice.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>
#include <atomic>
#include <thread>

using namespace ravlo;
using ravlo::test::TcpProxy;
using ravlo::test::TestDb;

namespace {

// Returns true when the statement left no error on that connection. A failure is also logged with
// its SQL, because the callers run on side connections and ignore the result.
bool exec(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return !q.lastError().isValid();
}

// The value Db::insert returns is used by the tests as the new user's id.
qint64 addUser(const QString &name, const QString &balance)
{
    return Db::insert(QStringLiteral("INSERT INTO users (username, balance) VALUES (?, ?)"), {name, balance});
}

// The balance comes back as text and is compared as text, so the tests also pin down how an exact
// amount is printed, for example "0.5" and not "0.50".
QString balanceOf(qint64 id)
{
    return Db::query(QStringLiteral("SELECT balance FROM users WHERE id = ?"), {id}).text(QStringLiteral("balance"));
}

int rows(const QString &table)
{
    // The table name is spliced into the SQL, so only fixed test table names are passed.
    return Db::query(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table).text(QStringLiteral("n")).toInt();
}

// The server's id for the program's current connection. It is called only on the MySQL path.
QString connectionId() { return Db::query(QStringLiteral("SELECT CONNECTION_ID() AS n")).text(QStringLiteral("n")); }

void killConnection(const QString &id)
{
    {
        // A separate connection, so the KILL comes from outside the program's own session.
        QSqlDatabase killer = TestDb::openOther(QStringLiteral("killer"));
        exec(killer, QStringLiteral("KILL CONNECTION ") + id);
    }
    // The inner block has already destroyed the handle, so no copy of "killer" is alive when it is
    // removed.
    QSqlDatabase::removeDatabase(QStringLiteral("killer"));
}

} // namespace

class TransactionsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { RAVLO_REQUIRE_DB(); }
    // Resets the database before each test function and each data row. The counts of prices rows
    // below rely on the table starting empty.
    void init() { TestDb::reset(); }

    void amountComparisonsAreExact_data();
    void amountComparisonsAreExact();
    void highestAmountIsExact();
    void guardedDebit_data();
    void guardedDebit();
    void nestedTransactionIsRefused();
    void nothingRunsAfterTheServerRolledBack();
    void deadlockIsRetried();
    void busyIsRetried();
    void lostCommitIsOutcomeUnknown_data();
    void lostCommitIsOutcomeUnknown();
    void frozenServerGivesAnErrorInBoundedTime();
    void sessionSettingsAreChecked();
    void pragmasAreChecked();
};

void TransactionsTest::amountComparisonsAreExact_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("amount");
    // Usernames are the balances' labels, so the list reads as which balances match. For instance,
    // "< 10" must match 9.5 even though "9.5" sorts after "10" as text. "= 9.50" must match 9.5,
    // and the two 20-digit rows differ in the last place, which a double cannot hold apart.
    QTest::addColumn<QStringList>("matching");   // of the balances 10, 9.5, 123456789012.12345678
    QTest::newRow(">= 9") << ">=" << "9" << QStringList{"10", "9.5", "big"};
    QTest::newRow("> 9.5") << ">" << "9.5" << QStringList{"10", "big"};
    QTest::newRow("= 9.50") << "=" << "9.50" << QStringList{"9.5"};
    QTest::newRow("< 10") << "<" << "10" << QStringList{"9.5"};
    QTest::newRow("<= 100") << "<=" << "100" << QStringList{"10", "9.5"};
    QTest::newRow("20 digits, one unit below") << ">=" << "123456789012.12345677" << QStringList{"big"};
    QTest::newRow("20 digits, one unit above") << ">=" << "123456789012.12345679" << QStringList{};
    QTest::newRow("<> 10") << "<>" << "10" << QStringList{"9.5", "big"};
}

void TransactionsTest::amountComparisonsAreExact()
{
    QFETCH(QString, op);
    QFETCH(QString, amount);
    QFETCH(QStringList, matching);
    addUser(QStringLiteral("10"), QStringLiteral("10"));
    addUser(QStringLiteral("9.5"), QStringLiteral("9.5"));
    addUser(QStringLiteral("big"), QStringLiteral("123456789012.12345678"));
    // compareAmount builds the condition for the column and operator, and the amount is always
    // bound as a parameter.
    const ResultSet rs = Db::query(QStringLiteral("SELECT username FROM users WHERE ")
                                       + Db::dialect().compareAmount(QStringLiteral("balance"), op)
                                       + QStringLiteral(" ORDER BY id"),
                                   {amount});
    QStringList got;
    for (int r = 0; r < rs.rowCount(); ++r)
        got << rs.text(r, 0);
    QCOMPARE(got, matching);
}

void TransactionsTest::highestAmountIsExact()
{
    // As text, MAX would give "9.5" and ascending order would start with "10". Only a numeric
    // order gives the 20-digit price and then 2.25, and only an exact one tells ...678 from
    // ...677.
    for (const char *p : {"9.5", "10", "123456789012.12345677", "123456789012.12345678", "2.25"})
        Db::ExecuteCommand(QStringLiteral("INSERT INTO prices (price) VALUES (?)"), {QString::fromLatin1(p)});
    const Dialect d = Db::dialect();
    QCOMPARE(Db::query(QStringLiteral("SELECT MAX(%1) AS p FROM prices").arg(d.orderAmount(QStringLiteral("price"))))
                 .text(QStringLiteral("p")),
             QStringLiteral("123456789012.12345678"));
    QCOMPARE(Db::query(QStringLiteral("SELECT price FROM prices ORDER BY %1 LIMIT 1")
                           .arg(d.orderAmount(QStringLiteral("price"))))
                 .text(QStringLiteral("price")),
             QStringLiteral("2.25"));
    // The login's coin price is the same exact highest price.
    QCOMPARE(LoginService::highestPrice(), QStringLiteral("123456789012.12345678"));
}

void TransactionsTest::guardedDebit_data()
{
    QTest::addColumn<QString>("balance");
    QTest::addColumn<QString>("debit");
    QTest::addColumn<QString>("after");   // the balance left; unchanged when refused
    // When refused, after equals balance.
    QTest::newRow("exactly the balance") << "9.5" << "9.5" << "0";
    QTest::newRow("above the balance") << "9.5" << "10" << "9.5";
    QTest::newRow("below, as text above") << "10" << "9.5" << "0.5";
    QTest::newRow("one unit above 20 digits") << "123456789012.12345678" << "123456789012.12345679"
                                              << "123456789012.12345678";
    QTest::newRow("exactly 20 digits") << "123456789012.12345678" << "123456789012.12345678" << "0";
}

void TransactionsTest::guardedDebit()
{
    QFETCH(QString, balance);
    QFETCH(QString, debit);
    QFETCH(QString, after);
    const qint64 id = addUser(QStringLiteral("payer"), balance);
    // The new balance is worked out in the program; the guard is the database's.
    const QString left = after == balance ? QStringLiteral("0") : after;
    qint64 changed = -1;
    Db::transaction([&] {
        changed = Db::ExecuteCommand(QStringLiteral("UPDATE users SET balance = ? WHERE id = ? AND ")
                                         + Db::dialect().compareAmount(QStringLiteral("balance"), QStringLiteral(">=")),
                                     {left, id, debit});
    });
    // The guard's outcome shows as the affected row count: 0 when refused, 1 when debited.
    QCOMPARE(changed, after == balance ? 0 : 1);
    QCOMPARE(balanceOf(id), after);
}

void TransactionsTest::nestedTransactionIsRefused()
{
    bool innerRan = false;
    // The inner call must throw before its body runs while the outer transaction stays open. The
    // rethrow then makes the outer transaction fail as a whole.
    QVERIFY_THROWS_EXCEPTION(DbError, Db::transaction([&] {
        Db::ExecuteCommand(QStringLiteral("INSERT INTO prices (price) VALUES (?)"), {QStringLiteral("1")});
        try {
            Db::transaction([&] { innerRan = true; });
        } catch (const DbError &) {
            QVERIFY(Db::inTransaction());   // the outer one is still open
            throw;
        }
    }));
    QVERIFY(!innerRan);
    QVERIFY(!Db::inTransaction());
    QCOMPARE(rows(QStringLiteral("prices")), 0);   // the outer work went with it
}

void TransactionsTest::nothingRunsAfterTheServerRolledBack()
{
    if (!TestDb::isMysql())
        QSKIP("the server ends the connection here; SQLite has no server");
    const QString before = connectionId();
    QStringList failures;
    // The first insert goes in, then the program's own connection is killed. Every later statement
    // inside this guard must throw, and the guard must still throw even though the body swallowed
    // those errors.
    QVERIFY_THROWS_EXCEPTION(DbError, Db::transaction([&] {
        Db::ExecuteCommand(QStringLiteral("INSERT INTO prices (price) VALUES (?)"), {QStringLiteral("1")});
        killConnection(before);
        // The body catches every failure and goes on: nothing may run on a new
        // connection in autocommit.
        for (int i = 0; i < 3; ++i) {
            try {
                Db::ExecuteCommand(QStringLiteral("INSERT INTO prices (price) VALUES (?)"), {QStringLiteral("2")});
            } catch (const DbError &e) {
                failures << e.number();
            }
        }
    }));
    // Each of the three tries failed, rather than any of them reconnecting in autocommit.
    QCOMPARE(failures.size(), 3);
    QVERIFY(!Db::inTransaction());
    // Outside the guard the next statement opens a new connection.
    QVERIFY(connectionId() != before);
    // Neither the first insert nor any retried one was kept.
    QCOMPARE(rows(QStringLiteral("prices")), 0);
}

void TransactionsTest::deadlockIsRetried()
{
    if (!TestDb::isMysql())
        QSKIP("SQLite has no row locks to deadlock on");
    // a and b are made first and the five x rows after them, so "id > b" in the other client
    // covers the five x rows.
    const qint64 a = addUser(QStringLiteral("a"), QStringLiteral("100"));
    const qint64 b = addUser(QStringLiteral("b"), QStringLiteral("100"));
    for (int i = 0; i < 5; ++i)
        addUser(QStringLiteral("x%1").arg(i), QStringLiteral("1"));

    std::atomic<bool> firstLockHeld{false};
    std::thread other;
    int attempts = 0;
    // The body runs twice. Only the first attempt starts the other client, and the thread is
    // joined after the transaction returns.
    Db::transaction([&] {
        ++attempts;
        Db::ExecuteCommand(QStringLiteral("UPDATE users SET balance = ? WHERE id = ?"), {QStringLiteral("90"), a});
        if (attempts == 1) {
            // The other client locks b and more rows (so the server picks us as
            // the victim), then waits for a, which we hold, while we wait for b.
            other = std::thread([&] {
                {
                    QSqlDatabase db = TestDb::openOther(QStringLiteral("other"));
                    exec(db, QStringLiteral("START TRANSACTION"));
                    exec(db, QStringLiteral("UPDATE users SET balance = balance + 1 WHERE id > %1").arg(b));
                    exec(db, QStringLiteral("UPDATE users SET balance = 50 WHERE id = %1").arg(b));
                    firstLockHeld = true;
                    QThread::msleep(300);
                    exec(db, QStringLiteral("UPDATE users SET balance = 50 WHERE id = %1").arg(a));
                    exec(db, QStringLiteral("COMMIT"));
                }
                QSqlDatabase::removeDatabase(QStringLiteral("other"));
            });
            // Waits until the other client holds b, so that our update of b blocks. The other
            // client's later update of a then closes the cycle.
            while (!firstLockHeld)
                QThread::msleep(5);
        }
        Db::ExecuteCommand(QStringLiteral("UPDATE users SET balance = ? WHERE id = ?"), {QStringLiteral("110"), b});
    });
    other.join();
    // One deadlock and one full rerun. Our rerun commits after the other client's values of 50, so
    // ours are the ones left.
    QCOMPARE(attempts, 2);
    // The other client's transaction went first, then ours ran again in full.
    QCOMPARE(balanceOf(a), QStringLiteral("90"));
    QCOMPARE(balanceOf(b), QStringLiteral("110"));
}

void TransactionsTest::busyIsRetried()
{
    if (TestDb::isMysql())
        QSKIP("busy is SQLite's way of saying another writer holds the file");
    // A 100 ms busy timeout keeps the waits short. The connection is reopened so that the new
    // setting is used.
    Settings all = Settings::current();
    all.db.busyTimeoutMs = 100;
    Settings::setCurrent(all);
    Db::close();
    DbError e;
    QVERIFY(Db::tryOpen(all.db, &e));

    // Another connection holds the write lock for a while.
    auto holdWriteLock = [](int ms) {
        // The flag is shared, so it stays alive for both the returned thread and the waiting loop.
        auto held = std::make_shared<std::atomic<bool>>(false);
        std::thread t([held, ms] {
            {
                QSqlDatabase db = TestDb::openOther(QStringLiteral("other"));
                exec(db, QStringLiteral("BEGIN IMMEDIATE"));
                exec(db, QStringLiteral("INSERT INTO prices (price) VALUES ('1')"));
                *held = true;
                QThread::msleep(ms);
                exec(db, QStringLiteral("COMMIT"));
            }
            QSqlDatabase::removeDatabase(QStringLiteral("other"));
        });
        // Returns only once the other connection has taken the write lock, so the next transaction
        // is certain to meet it.
        while (!*held)
            QThread::msleep(5);
        return t;
    };
    auto insert = [] {
        Db::ExecuteCommand(QStringLiteral("INSERT INTO prices (price) VALUES (?)"), {QStringLiteral("2")});
    };

    // One attempt: the lock outlasts the busy timeout.
    std::thread other = holdWriteLock(400);
    try {
        // A single attempt is allowed. The 400 ms lock outlasts the 100 ms timeout, so the attempt
        // must fail.
        Db::transaction(insert, 1);
        QFAIL("the write lock should have been busy");
    } catch (const DbError &err) {
        QCOMPARE(err.number(), QStringLiteral("5"));
    }
    other.join();
    // Only the other writer's row is there; our insert was not kept.
    QCOMPARE(rows(QStringLiteral("prices")), 1);

    // Retried, the transaction gets through once the other writer is done.
    other = holdWriteLock(400);
    // With up to 20 attempts, the other writer's 400 ms can run out between tries.
    Db::transaction(insert, 20);
    other.join();
    // There are 3 rows: the first writer's, the second writer's and ours.
    QCOMPARE(rows(QStringLiteral("prices")), 3);
    Db::close();
}

void TransactionsTest::lostCommitIsOutcomeUnknown_data()
{
    QTest::addColumn<bool>("reachesServer");
    QTest::newRow("cut just before COMMIT") << false;
    QTest::newRow("cut just after COMMIT") << true;
}

void TransactionsTest::lostCommitIsOutcomeUnknown()
{
    if (!TestDb::isMysql())
        QSKIP("a network connection is needed to lose one");
    QFETCH(bool, reachesServer);
    DbSettings direct = TestDb::settings();
    // The relay forwards to the real server, and the program is pointed at the relay's port and
    // reopened through it.
    TcpProxy proxy(direct.host.toLatin1(), direct.port);
    Settings all = Settings::current();
    all.db.port = proxy.port();
    Settings::setCurrent(all);
    Db::close();
    DbError e;
    QVERIFY2(Db::tryOpen(all.db, &e), qPrintable(e.description()));

    const qint64 id = addUser(QStringLiteral("payer"), QStringLiteral("100"));
    // The cut falls on the client's COMMIT message: before it is forwarded, or after the server
    // gets it. Either way the program loses the reply.
    proxy.cutOn(QByteArray("\x03" "COMMIT"), reachesServer ? TcpProxy::Cut::AfterMessage : TcpProxy::Cut::BeforeMessage);
    int attempts = 0;
    QVERIFY_THROWS_EXCEPTION(CommitUnknownError, Db::transaction([&] {
        ++attempts;
        Db::ExecuteCommand(QStringLiteral("UPDATE users SET balance = ? WHERE id = ?"), {QStringLiteral("70"), id});
    }));
    QVERIFY(proxy.cutDone());
    // The body ran once, so a commit whose outcome is unknown is not retried.
    QCOMPARE(attempts, 1);   // never sent again
    // Only a look on a new connection tells what happened.
    QCOMPARE(balanceOf(id), reachesServer ? QStringLiteral("70") : QStringLiteral("100"));
    Db::close();
}

void TransactionsTest::frozenServerGivesAnErrorInBoundedTime()
{
    if (!TestDb::isMysql())
        QSKIP("a server process is needed to freeze");
    const pid_t server = TestDb::serverPid();
    RAVLO_REQUIRE_SERVER_PART(server > 0, "the server's pid file is not known (RAVLO_TEST_MYSQL_SOCKET)");
    QVERIFY(server > 0);

    Settings all = Settings::current();
    // Two-second timeouts bound each wait on the stopped server. The connection is reopened so
    // that they apply.
    all.db.readTimeout = 2;
    all.db.writeTimeout = 2;
    all.db.connectTimeout = 2;
    Settings::setCurrent(all);
    Db::close();
    DbError e;
    QVERIFY(Db::tryOpen(all.db, &e));

    test::FrozenProcess frozen(server);
    QVERIFY(frozen.frozen());
    QElapsedTimer clock;
    clock.start();
    QString number;
    try {
        Db::query(QStringLiteral("SELECT 1"));
    } catch (const DbError &err) {
        number = err.number();
    }
    const qint64 waited = clock.elapsed();
    // The server is resumed before any check, so a failing QCOMPARE, which returns from the test,
    // does not leave the server stopped.
    frozen.resume();
    QCOMPARE(number, QStringLiteral("2013"));
    // A generous 20-second ceiling against the 2-second timeouts; the measured wait is printed on
    // failure.
    QVERIFY2(waited < 20000, qPrintable(QString::number(waited)));
    // Once the server answers again, so does the program.
    QCOMPARE(Db::query(QStringLiteral("SELECT 1 AS one")).text(QStringLiteral("one")), QStringLiteral("1"));
    Db::close();
}

void TransactionsTest::sessionSettingsAreChecked()
{
    if (!TestDb::isMysql())
        QSKIP("session variables are the server's");
    // A variable this server lacks fails the connection's set-up ...
    try {
        // Each entry pairs a statement with a fallback. An empty fallback means the failure is
        // raised.
        Db::applySession({{QStringLiteral("SET SESSION ravlo_no_such_timeout = 60"), {}}});
        QFAIL("an unknown session variable should fail");
    } catch (const DbError &e) {
        // The server's error number for the unknown variable is passed through.
        QCOMPARE(e.number(), QStringLiteral("1193"));
    }
    // ... unless it has an equivalent, which then takes its place.
    Db::applySession({{QStringLiteral("SET SESSION ravlo_no_such_timeout = 60"),
                       QStringLiteral("SET SESSION wait_timeout = 77")}});
    QCOMPARE(Db::query(QStringLiteral("SELECT @@SESSION.wait_timeout AS t")).text(QStringLiteral("t")),
             QStringLiteral("77"));
    // What a normal connection gets.
    Db::close();
    DbError e;
    // A plain reopen applies the program's normal session statements, which are checked next: a 5
    // s lock wait, an idle write-transaction timeout of at least 30 and utf8mb4 on the client
    // side.
    QVERIFY(Db::tryOpen(Settings::current().db, &e));
    const ResultSet rs = Db::query(QStringLiteral("SELECT @@SESSION.innodb_lock_wait_timeout AS l, "
                                                  "@@SESSION.idle_write_transaction_timeout AS i, "
                                                  "@@SESSION.character_set_client AS c"));
    QCOMPARE(rs.text(QStringLiteral("l")), QStringLiteral("5"));
    QVERIFY(rs.text(QStringLiteral("i")).toInt() >= 30);
    QCOMPARE(rs.text(QStringLiteral("c")), QStringLiteral("utf8mb4"));
}

void TransactionsTest::pragmasAreChecked()
{
    if (TestDb::isMysql())
        QSKIP("pragmas are SQLite's");
    // An in-memory database cannot keep a write-ahead log: the mode the program
    // relies on for a reader beside a writer is refused, not silently dropped.
    DbSettings memory = TestDb::settings();
    memory.path = QStringLiteral(":memory:");
    Db::close();
    DbError e;
    // Opening must fail as a whole, naming journal_mode, and leave no half-open database behind.
    QVERIFY(!Db::tryOpen(memory, &e));
    QVERIFY2(e.description().contains(QLatin1String("journal_mode")), qPrintable(e.description()));
    QVERIFY(!Db::isOpen());
}

QTEST_GUILESS_MAIN(TransactionsTest)
#include "tst_transactions_db.moc"
