// The bank workload: client processes (bank_client) move coins between ten
// accounts through the wallet ledger while their connections, a client process
// or the whole server are killed. Afterwards every coin and every log row must
// be accounted for by the clients' journals. The workload comes from one seed,
// printed at the start and in every failure; RAVLO_BANK_SEED runs another.
#include "foundation/db.h"
#include "support/bankchecks.h"
#include "support/testdb.h"
#include "wallet/walletledger.h"

#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <memory>

using namespace ravlo;
using ravlo::test::TestDb;
using namespace ravlo::test::bank;

// Chosen per data row; workload() branches on it twice, once for how the fault is applied while
// the clients run and again in the checks afterwards, where ClientKilled excuses one client's
// unfinished operations and drops the connection-failure check, and ServerKilled adds the
// stuck-client check.
enum class Fault { ClientKilled, ConnectionsKilled, ServerKilled, CommitsStalled };
Q_DECLARE_METATYPE(Fault)

namespace {

// How many accounts seedAccounts creates; their ids go to every client.
constexpr int kAccounts = 10;
// The parent waits this plus 30 seconds (150 s here) before declaring the clients stuck.
constexpr int kDeadlineSeconds = 120;   // each client's; a healthy run takes a few seconds

// The test server's folder (socket, pid file, my.cnf), from RAVLO_TEST_MYSQL_SOCKET.
QString serverDir()
{
    // Empty when the variable is unset, so paths built from the result then start with "/".
    const QString socket = qEnvironmentVariable("RAVLO_TEST_MYSQL_SOCKET");
    return socket.isEmpty() ? QString() : QFileInfo(socket).absolutePath();
}

// Discards output and returns the exit code, or -1 when the program crashes or has not finished
// within 30 s, so callers treat anything but 0 as failure.
int runQuietly(const QString &program, const QStringList &args)
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(program, args);
    if (!p.waitForFinished(30000))
        return -1;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

bool serverAnswers()
{
    // True only when mariadb-admin can ping the test socket as root.
    return runQuietly(QStringLiteral("mariadb-admin"),
                      {QStringLiteral("--socket=") + qEnvironmentVariable("RAVLO_TEST_MYSQL_SOCKET"),
                       QStringLiteral("-uroot"), QStringLiteral("ping")})
        == 0;
}

// Started the way scripts/mariadb-test-server.sh starts it, detached from this test.
bool startServer()
{
    // Falls back to /usr/sbin, where the daemon is often installed outside PATH.
    QString mariadbd = QStandardPaths::findExecutable(QStringLiteral("mariadbd"));
    if (mariadbd.isEmpty())
        mariadbd = QStandardPaths::findExecutable(QStringLiteral("mariadbd"), {QStringLiteral("/usr/sbin")});
    QProcess server;
    server.setProgram(mariadbd);
    server.setArguments({QStringLiteral("--defaults-file=") + serverDir() + QStringLiteral("/my.cnf"),
                         QStringLiteral("--user=mysql")});
    server.setStandardOutputFile(QProcess::nullDevice());
    server.setStandardErrorFile(QProcess::nullDevice());
    // Detached, so the server keeps running after this QProcess object goes out of scope.
    if (mariadbd.isEmpty() || !server.startDetached())
        return false;
    // Polls every 200 ms for up to 60 s; qWait keeps the event loop running between pings.
    QDeadlineTimer ready(60000);
    while (!ready.hasExpired()) {
        if (serverAnswers())
            return true;
        QTest::qWait(200);
    }
    return false;
}

bool killServer(pid_t pid)
{
    // Signal 0 only probes whether the pid still exists; the loop waits up to 10 s for it to
    // vanish and reports whether it did.
    if (::kill(pid, SIGKILL) != 0)
        return false;
    QDeadlineTimer gone(10000);
    while (::kill(pid, 0) == 0 && !gone.hasExpired())
        QTest::qWait(20);
    return ::kill(pid, 0) != 0;
}

// One random connection of the test account other than this process's own.
bool killSomeConnection(QRandomGenerator &random)
{
    // This process's own connection is excluded, so the KILL statement below always runs on a live
    // session.
    const ResultSet ids = Db::query(QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST WHERE USER = ? "
                                                   "AND ID <> CONNECTION_ID()"),
                                    {TestDb::settings().user});
    // Nothing to kill this round; the caller counts only successful kills.
    if (ids.rowCount() == 0)
        return false;
    QSqlQuery kill(Db::connection());
    // 1094: it ended by itself in the meantime.
    return kill.exec(QStringLiteral("KILL CONNECTION ") + ids.text(int(random.bounded(ids.rowCount())), 0));
}

} // namespace

// QtTest calls initTestCase once, then init before each data row of workload_data, then workload
// for that row.
class BankTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void workload_data();
    void workload();

private:
    QString header() const;

    // Used unless RAVLO_BANK_SEED parses as an unsigned number.
    quint64 m_seed = 20261213;
    QString m_row;
};

void BankTest::initTestCase()
{
    RAVLO_REQUIRE_DB();
    bool ok = false;
    // ok stays false for an unset, empty or non-numeric variable, which keeps the default seed.
    const quint64 seed = qEnvironmentVariable("RAVLO_BANK_SEED").toULongLong(&ok);
    if (ok)
        m_seed = seed;
    qInfo("bank workload seed %llu (RAVLO_BANK_SEED=%llu reruns it)", m_seed, m_seed);
}

void BankTest::init()
{
    // Each row starts from a reset database, so balances and log rows never carry over between
    // rows.
    TestDb::reset();
}

QString BankTest::header() const
{
    // For example "seed 20261213 (RAVLO_BANK_SEED), <backend>, connections killed: ".
    return QStringLiteral("seed %1 (RAVLO_BANK_SEED), %2, %3: ").arg(m_seed).arg(TestDb::backendName(), m_row);
}

void BankTest::workload_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<int>("clients");
    QTest::addColumn<int>("opsPerClient");
    // The connection, server and commit faults act on the MariaDB test server itself; other
    // backends only get the client kill.
    if (TestDb::isMysql()) {
        QTest::newRow("connections killed") << Fault::ConnectionsKilled << 8 << 250;
        QTest::newRow("server killed and restarted") << Fault::ServerKilled << 8 << 250;
        // A backup blocks every COMMIT for longer than the clients' read timeout.
        QTest::newRow("commits stalled past the read timeout") << Fault::CommitsStalled << 8 << 150;
    } else {
        // Fewer clients and operations than the server rows.
        QTest::newRow("a client process killed") << Fault::ClientKilled << 3 << 100;
    }
}

void BankTest::workload()
{
    QFETCH(Fault, fault);
    QFETCH(int, clients);
    QFETCH(int, opsPerClient);
    // Kept in a member so header() can name the current row in every failure message.
    m_row = QString::fromLatin1(QTest::currentDataTag());
    pid_t server = 0;
    if (fault == Fault::ServerKilled) {
        server = TestDb::serverPid();
        // kill(pid, 0) succeeding shows the pid exists and may be signalled by this process,
        // checked before any client starts.
        RAVLO_REQUIRE_SERVER_PART(server > 0 && ::kill(server, 0) == 0,
                                  "the test server's process is not known or not ours to kill (RAVLO_TEST_MYSQL_SOCKET)");
    }

    // accounts.start keeps the opening balances for checkDatabase at the end.
    const Accounts accounts = seedAccounts(kAccounts);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    {
        // The inner scope closes the file, so the config is flushed before any client reads it.
        QFile config(dir.filePath(QStringLiteral("ravlo.ini")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(TestDb::configText());
        // A 2 s read timeout, shorter than every stall held below, so clients hit it.
        if (fault == Fault::CommitsStalled)
            config.write("read_timeout=2\n");
    }
    // Clients inherit this process's environment plus the config path and password.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RAVLO_CONFIG"), dir.filePath(QStringLiteral("ravlo.ini")));
    env.insert(QStringLiteral("RAVLO_DB_PASSWORD"), TestDb::settings().password);

    Clients procs({dir.path(), m_seed, opsPerClient, accounts.ids, kCoinPrice, kBitcoinPrice, kDeadlineSeconds});
    for (int c = 0; c < clients; ++c) {
        const QString why = procs.start(env);
        QVERIFY2(why.isEmpty(), qPrintable(header() + why));
    }
    // One journal per client; journals.first() is read below as client 0's journal.
    const QStringList &journals = procs.journals();
    auto running = [&] { return procs.running(); };
    // For example 8 × 250 = 2000; the server kill waits for a third of that, 666 ended operations.
    const int total = clients * opsPerClient;
    QDeadlineTimer deadline((kDeadlineSeconds + 30) * 1000);
    // Seeded like the clients, so a rerun repeats the same choices of waits and targets.
    QRandomGenerator random(m_seed);
    int kills = 0;
    int killedClient = -1;

    switch (fault) {
    case Fault::ConnectionsKilled:
        while (running() && !deadline.hasExpired()) {
            // Sleeps 20–50 ms between kills.
            QTest::qWait(20 + int(random.bounded(31)));
            kills += killSomeConnection(random) ? 1 : 0;
        }
        break;
    case Fault::ServerKilled:
        Db::close();   // this process has nothing to say to the server until the checks
        // Waiting for a third of the work makes the kill land mid-run rather than before or after
        // it.
        while (running() && endedOps(journals) < total / 3 && !deadline.hasExpired())
            QTest::qWait(20);
        // Had the clients already finished, the kill would test nothing.
        QVERIFY2(running(), qPrintable(header() + QStringLiteral("the clients ended before the server was killed")));
        QVERIFY2(killServer(server), qPrintable(header() + QStringLiteral("mariadbd %1 did not die").arg(server)));
        ++kills;
        QTest::qWait(1000);   // down for a while: clients find nothing to connect to
        QVERIFY2(startServer(), qPrintable(header() + QStringLiteral("the server did not come back; see %1/mysqld.err")
                                                          .arg(serverDir())));
        break;
    case Fault::CommitsStalled: {
        const QString socket = qEnvironmentVariable("RAVLO_TEST_MYSQL_SOCKET");
        RAVLO_REQUIRE_SERVER_PART(!socket.isEmpty(), "the test server's socket is needed to block commits");
        while (running() && !deadline.hasExpired()) {
            // Pauses 300–999 ms, then holds commits for 2500–3999 ms, passed to SLEEP as seconds,
            // e.g. 3.2.
            QTest::qWait(300 + int(random.bounded(700)));
            const int held = 2500 + int(random.bounded(1500));   // past the 2 s read timeout
            // runQuietly blocks until the mariadb command ends, so stalls never overlap; only
            // stalls that ran count as kills.
            if (runQuietly(QStringLiteral("mariadb"),
                           {QStringLiteral("--socket=") + socket, QStringLiteral("-uroot"), QStringLiteral("-e"),
                            QStringLiteral("BACKUP STAGE START; BACKUP STAGE BLOCK_COMMIT; SELECT SLEEP(%1); "
                                           "BACKUP STAGE END;").arg(held / 1000.0)})
                == 0)
                ++kills;
        }
        break;
    }
    case Fault::ClientKilled:
        // Waits until client 0's own journal shows a third of its operations ended, e.g. 33 of
        // 100.
        while (running() && endedOps({journals.first()}) < opsPerClient / 3 && !deadline.hasExpired())
            QTest::qWait(5);
        QVERIFY2(procs.at(0).state() == QProcess::Running,
                 qPrintable(header() + QStringLiteral("client 0 ended before it could be killed")));
        procs.at(0).kill();   // SIGKILL, in the middle of whatever it was doing
        killedClient = 0;
        ++kills;
        break;
    }
    // Every fault branch ends here, waiting for the remaining clients under the same deadline.
    while (running() && !deadline.hasExpired())
        QTest::qWait(50);
    QVERIFY2(!running(), qPrintable(header() + QStringLiteral("clients still running after %1 s").arg(kDeadlineSeconds + 30)));
    // Only the client killed on purpose may end abnormally.
    for (int c = 0; c < clients; ++c) {
        if (c == killedClient)
            continue;
        const QProcess &p = procs.at(c);
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0,
                 qPrintable(header() + QStringLiteral("client %1 ended with %2: %3")
                                           .arg(c).arg(p.exitCode()).arg(procs.output(c))));
    }

    // The checks run on a fresh connection: the old one may have died with the server.
    Db::close();
    DbError why;
    QVERIFY2(Db::tryOpen(TestDb::settings(), &why), qPrintable(header() + why.description()));
    QStringList problems;
    // Journal parse problems and database mismatches are gathered into one list.
    const QList<JournalOp> ops = readJournals(journals, &problems);
    problems += checkDatabase(accounts.start, ops, kCoinPrice, kBitcoinPrice);

    const QMap<QString, int> outcomes = countOutcomes(ops);
    int connectionFailures = 0, errors = 0;
    for (const JournalOp &op : ops) {
        connectionFailures += isConnectionFailure(op) ? 1 : 0;
        // An operation with no outcome never ended; only the killed client may leave such rows.
        if (op.outcome == QLatin1String("error") || (op.outcome.isEmpty() && op.client != killedClient))
            ++errors;
    }
    const QString tally = tallyText(outcomes);
    qInfo("%s%lld operations:%s; %d kills", qPrintable(header()), qlonglong(ops.size()), qPrintable(tally), kills);
    // On failure the temporary folder is kept so its journals can be inspected.
    if (!problems.isEmpty() || errors > 0)
        dir.setAutoRemove(false);
    QVERIFY2(problems.isEmpty(), qPrintable(header() + QStringLiteral("%1 problems (journals kept in %2):\n")
                                                           .arg(problems.size()).arg(dir.path())
                                            + problems.mid(0, 30).join(QLatin1Char('\n'))));
    QVERIFY2(errors == 0, qPrintable(header() + QStringLiteral("%1 operations failed in a way the ledger does not "
                                                               "promise (outcome \"error\" or no end); journals in %2")
                                                    .arg(errors).arg(dir.path())));
    // The workload really ran and really met its fault.
    QVERIFY2(outcomes.value(QStringLiteral("done")) >= total / 5, qPrintable(header() + tally));
    // Some operations must also have been refused, so the refusal path was exercised.
    QVERIFY2(outcomes.value(QStringLiteral("refused")) > 0, qPrintable(header() + tally));
    // A killed client leaves the other clients' connections intact, so only the other faults must
    // show connection failures.
    if (fault != Fault::ClientKilled)
        QVERIFY2(connectionFailures > 0, qPrintable(header() + QStringLiteral("no operation met the fault:") + tally));
    if (fault == Fault::ServerKilled) {
        // Once the server is back, every client works again.
        QStringList stuck;
        // For each client, failed turns true at its first connection failure in the order
        // readJournals returned them, and doneAfter only at a later "done"; a failure with no
        // later success marks the client as stuck.
        for (int c = 0; c < clients; ++c) {
            bool failed = false, doneAfter = false;
            for (const JournalOp &op : ops) {
                if (op.client != c)
                    continue;
                failed = failed || isConnectionFailure(op);
                doneAfter = doneAfter || (failed && op.outcome == QLatin1String("done"));
            }
            if (failed && !doneAfter)
                stuck << QString::number(c);
        }
        QVERIFY2(stuck.isEmpty(), qPrintable(header() + QStringLiteral("clients %1 never completed an operation after "
                                                                        "the server was killed:")
                                                              .arg(stuck.join(QLatin1Char(',')))
                                             + tally));
    }
}

QTEST_GUILESS_MAIN(BankTest)
#include "tst_bank_db.moc"
