// RAVLO on a three-node Galera cluster of its own (scripts/galera-test-cluster.sh):
// a send made on one node is seen on another, and when the client's node is
// killed or cut off from the cluster, the next send goes to another node. Then
// the bank workload: 8 client processes spread over the nodes while one node is
// killed and rejoins; every node must hold exactly what the clients report.
#include "foundation/db.h"
#include "support/bankchecks.h"
#include "support/testdb.h"
#include "wallet/walletledger.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

using namespace ravlo;
using namespace ravlo::test::bank;

namespace {

const QString kScript = QStringLiteral(RAVLO_SOURCE_DIR "/scripts/galera-test-cluster.sh");
const QString kProvider = QStringLiteral("/usr/lib/galera/libgalera_smm.so");

struct Run {
    int code = -1;
    QString out;
};

// Runs a program and waits up to `timeoutMs` (two minutes by default), with stdout and stderr
// merged into `out`. `code` stays -1 when the process did not finish in time or did not exit
// normally, but whatever it printed is still read.
Run run(const QString &program, const QStringList &args, int timeoutMs = 120000)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    Run r;
    if (p.waitForFinished(timeoutMs) && p.exitStatus() == QProcess::NormalExit)
        r.code = p.exitCode();
    r.out = QString::fromUtf8(p.readAll());
    return r;
}

// A send of `amount` from one account to another; a failure is the test's message.
QString send(qint64 from, qint64 to, const char16_t *amount, QString *opId)
{
    // Sends to the recipient by id, with the account number as text. The amount goes through
    // Money::parseOrThrow, so a bad literal fails here like a refused send. An empty result means
    // success, with `*opId` set. On failure `*opId` is left as it was.
    try {
        *opId = WalletLedger::send(from, {WalletLedger::Recipient::ById, QString::number(to)},
                                   Money::parseOrThrow(amount)).opId;
        return {};
    } catch (const Failure &e) {
        return QStringLiteral("the send failed: %1 %2").arg(e.number(), e.description());
    }
}

} // namespace

// The slots share one cluster and the same two accounts. continuesOnAnotherNode starts on
// whichever node the connection ended on before. bankWorkload empties the tables and seeds its own
// accounts.
class GaleraClusterTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void sendSeenOnAnotherNode();
    void continuesOnAnotherNode_data();
    void continuesOnAnotherNode();
    void bankWorkload();

private:
    // As root over the node's socket (works on a node that is not ready, too).
    QString rootQuery(int node, const QString &sql) const;
    // The 1-based node number of the server the ledger's connection is on, found from its @@port
    // in `m_ports`. A port missing from the list gives indexOf's -1 + 1 = 0.
    int currentNode() const;
    // Passes the database name and id straight into the SQL text; both come from the test itself.
    QString balanceOn(int node, qint64 id) const;
    // Polls every 200 ms for up to 60 s. It compares the second tab-separated column of the SHOW
    // STATUS row, since batch output prints "name<TAB>value".
    bool waitFor(int node, const QString &statusVariable, const QString &value) const;
    // Conflicts the node has met since it started (each one a rerun transaction).
    qint64 conflicts(int node) const;

    // Holds the cluster folder, the client .ini files and the journals; it is kept after a bank
    // workload that found problems.
    QTemporaryDir m_dir;
    QString m_clusterDir;
    // Port texts in the order of RAVLO_TEST_GALERA_HOSTS; index + 1 is the node number used in the
    // "node%1" folder names.
    QStringList m_ports;
    DbSettings m_db;
    qint64 m_alice = 0, m_bob = 0;
};

void GaleraClusterTest::initTestCase()
{
    RAVLO_REQUIRE_SERVER_PART(QFile::exists(kProvider), "galera-4 is not installed (scripts/install-deps.sh installs it)");
    QVERIFY(m_dir.isValid());
    // The servers run as the mysql user, who must reach their folders.
    QFile::setPermissions(m_dir.path(), QFile::permissions(m_dir.path()) | QFileDevice::ExeOther | QFileDevice::ExeGroup);
    // Also the marker for cleanupTestCase: the cluster is stopped only once this path is set.
    m_clusterDir = m_dir.filePath(QStringLiteral("cluster"));
    const Run started = run(kScript, {QStringLiteral("start"), m_clusterDir});
    QVERIFY2(started.code == 0, qPrintable(QStringLiteral("the cluster did not start:\n") + started.out));
    QMap<QString, QString> env;
    // Picks NAME=value pairs from anywhere in the script's merged output; values end at the first
    // whitespace.
    static const QRegularExpression pair(QStringLiteral("(RAVLO_TEST_GALERA_[A-Z]+)=(\\S+)"));
    for (auto it = pair.globalMatch(started.out); it.hasNext();) {
        const auto m = it.next();
        env.insert(m.captured(1), m.captured(2));
    }
    m_db.driver = QStringLiteral("mysql");
    // Each comma-separated entry is host:port, split at the first colon, e.g. "h:3307" gives host
    // "h" and port 3307.
    for (const QString &hostPort : env.value(QStringLiteral("RAVLO_TEST_GALERA_HOSTS")).split(QLatin1Char(','))) {
        m_db.hosts.append({hostPort.section(QLatin1Char(':'), 0, 0), hostPort.section(QLatin1Char(':'), 1).toInt()});
        m_ports << hostPort.section(QLatin1Char(':'), 1);
    }
    QCOMPARE(m_db.hosts.size(), 3);
    m_db.user = env.value(QStringLiteral("RAVLO_TEST_GALERA_USER"));
    m_db.password = env.value(QStringLiteral("RAVLO_TEST_GALERA_PASSWORD"));
    m_db.name = env.value(QStringLiteral("RAVLO_TEST_GALERA_NAME"));
    // Made the current settings so that WalletLedger, which takes no settings argument here, works
    // on this cluster.
    Settings all;
    all.db = m_db;
    Settings::setCurrent(all);
    DbError why;
    QVERIFY2(Db::tryOpen(m_db, &why), qPrintable(why.description()));
    QCOMPARE(currentNode(), 1);   // the first of the list
    // The schema must exist before the two accounts are inserted.
    Db::migrate();
    // Alice starts with 1000 and Bob with 0, so every send from Alice shows up as Bob's balance.
    m_alice = Db::insert(QStringLiteral("INSERT INTO users (username, balance, bitcoin, status, accnum) "
                                        "VALUES ('alice', '1000', '0', '1', 'ALICE')"));
    m_bob = Db::insert(QStringLiteral("INSERT INTO users (username, balance, bitcoin, status, accnum) "
                                      "VALUES ('bob', '0', '0', '1', 'BOB')"));
}

void GaleraClusterTest::cleanupTestCase()
{
    // Closes the test's own connection before the servers are stopped.
    Db::close();
    if (!m_clusterDir.isEmpty())
        run(kScript, {QStringLiteral("stop"), m_clusterDir});
}

QString GaleraClusterTest::rootQuery(int node, const QString &sql) const
{
    // --no-defaults ignores option files, -N drops column names and -B prints tab-separated rows.
    // Error text is merged into the output, so a failing query returns its message rather than an
    // empty string.
    return run(QStringLiteral("mariadb"),
               {QStringLiteral("--no-defaults"), QStringLiteral("-uroot"), QStringLiteral("-N"), QStringLiteral("-B"),
                QStringLiteral("-S"), QStringLiteral("%1/node%2/mysqld.sock").arg(m_clusterDir).arg(node),
                QStringLiteral("-e"), sql},
               30000)
        .out.trimmed();
}

int GaleraClusterTest::currentNode() const
{
    return int(m_ports.indexOf(Db::query(QStringLiteral("SELECT @@port AS p")).text(QStringLiteral("p")))) + 1;
}

QString GaleraClusterTest::balanceOn(int node, qint64 id) const
{
    // What a client of that node reads, waiting for the writes the cluster committed before.
    return rootQuery(node, QStringLiteral("SET SESSION wsrep_sync_wait = 1; SELECT balance FROM %1.users WHERE id = %2")
                               .arg(m_db.name).arg(id));
}

bool GaleraClusterTest::waitFor(int node, const QString &statusVariable, const QString &value) const
{
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        if (rootQuery(node, QStringLiteral("SHOW STATUS LIKE '%1'").arg(statusVariable)).section(QLatin1Char('\t'), 1)
            == value)
            return true;
        QTest::qWait(200);
    }
    return false;
}

// The send must be readable on a node other than the one that wrote it.
void GaleraClusterTest::sendSeenOnAnotherNode()
{
    const int node = currentNode();
    // Reads wait for the cluster's earlier writes on RAVLO's own sessions.
    QCOMPARE(Db::query(QStringLiteral("SELECT @@session.wsrep_sync_wait AS w")).text(QStringLiteral("w")),
             QStringLiteral("1"));
    QString opId;
    const QString failed = send(m_alice, m_bob, u"10.5", &opId);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    // The next node around the ring: 1→2, 2→3, 3→1.
    const int other = node % 3 + 1;
    // Bob started at 0, so after one send of 10.5 the column's text is 10.5 with eight decimals.
    QCOMPARE(balanceOn(other, m_bob), QStringLiteral("10.50000000"));
    // The send's operation id must be on two uwdlogs rows on the other node too.
    QCOMPARE(rootQuery(other, QStringLiteral("SELECT COUNT(*) FROM %1.uwdlogs WHERE op_id = '%2'")
                                  .arg(m_db.name, opId)),
             QStringLiteral("2"));
}

void GaleraClusterTest::continuesOnAnotherNode_data()
{
    QTest::addColumn<bool>("killed");   // else cut off from the other two
    QTest::newRow("node killed") << true;
    QTest::newRow("node cut off") << false;
}

// Both rows run against the same live cluster. The node taken down is whichever one the connection
// is on at the start of the row.
void GaleraClusterTest::continuesOnAnotherNode()
{
    QFETCH(bool, killed);
    const int node = currentNode();
    QVERIFY(node >= 1);
    // Read before the failure, on the node that is about to go away.
    const QString before = balanceOn(node, m_bob);
    if (killed) {
        bool ok = false;
        QFile pidFile(QStringLiteral("%1/node%2/mysqld.pid").arg(m_clusterDir).arg(node));
        QVERIFY(pidFile.open(QIODevice::ReadOnly));
        // The pid file may hold a trailing newline, hence trimmed() before parsing.
        const int serverPid = pidFile.readAll().trimmed().toInt(&ok);
        QVERIFY(ok && serverPid > 0);
        // SIGKILL gives the server no chance to shut down or leave the cluster cleanly.
        QCOMPARE(::kill(serverPid, SIGKILL), 0);
    } else {
        // gmcast.isolate=1 cuts the node's group communication while the server process keeps
        // running.
        rootQuery(node, QStringLiteral("SET GLOBAL wsrep_provider_options = 'gmcast.isolate=1'"));
        // Until it knows it is alone, the node still takes writes that then hang.
        QVERIFY2(waitFor(node, QStringLiteral("wsrep_ready"), QStringLiteral("OFF")), "the node stayed ready");
    }

    QString opId;
    // This send must succeed with the node down, so the ledger's connection has to move to another
    // host on its own.
    const QString failed = send(m_alice, m_bob, u"1.25", &opId);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    const int now = currentNode();
    QVERIFY2(now != node, qPrintable(QStringLiteral("still on node %1").arg(node)));
    // Both sides go through Money so the comparison does not depend on how the column prints
    // decimals. For example, before "10.50000000" plus 1.25 gives Money's text for 11.75.
    const QString after = (Money::parseOrThrow(before) + Money::parseOrThrow(u"1.25")).toString();
    // Only the two nodes that stayed in the cluster can be asked now.
    for (int other = 1; other <= 3; ++other)
        if (other != node)
            QCOMPARE(Money::parseOrThrow(balanceOn(other, m_bob)).toString(), after);

    if (killed) {
        // Restarts the killed node's server from its folder so it rejoins the cluster.
        const Run back = run(kScript, {QStringLiteral("startnode"), m_clusterDir, QString::number(node)});
        QVERIFY2(back.code == 0, qPrintable(back.out));
        // Rejoined with what it missed, by IST (the donor sent only the missing writes).
        QFile log(QStringLiteral("%1/node%2/error.log").arg(m_clusterDir).arg(node));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains("IST received"));
    } else {
        // Ends the isolation; the node must then report Synced within waitFor's 60 s.
        rootQuery(node, QStringLiteral("SET GLOBAL wsrep_provider_options = 'gmcast.isolate=0'"));
        QVERIFY2(waitFor(node, QStringLiteral("wsrep_local_state_comment"), QStringLiteral("Synced")),
                 "the node did not rejoin");
    }
    // The recovered node must see the full three-node cluster again.
    QCOMPARE(rootQuery(node, QStringLiteral("SHOW STATUS LIKE 'wsrep_cluster_size'")).section(QLatin1Char('\t'), 1),
             QStringLiteral("3"));
    QCOMPARE(Money::parseOrThrow(balanceOn(node, m_bob)).toString(), after);
    // The send made while it was away must have reached the recovered node with both log rows.
    QCOMPARE(rootQuery(node, QStringLiteral("SELECT COUNT(*) FROM %1.uwdlogs WHERE op_id = '%2'").arg(m_db.name, opId)),
             QStringLiteral("2"));
}

// Sums the three counters over the "name<TAB>value" rows. A row that is missing adds nothing, and
// a value that is not a number adds 0.
qint64 GaleraClusterTest::conflicts(int node) const
{
    qint64 n = 0;
    const QStringList rows = rootQuery(node, QStringLiteral("SHOW GLOBAL STATUS WHERE Variable_name IN "
                                                            "('wsrep_local_cert_failures', 'wsrep_local_bf_aborts', "
                                                            "'Innodb_deadlocks')"))
                                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &row : rows)
        n += row.section(QLatin1Char('\t'), 1).toLongLong();
    return n;
}

void GaleraClusterTest::bankWorkload()
{
    // 8 clients with 150 operations each, a client deadline of 150 s, and node 2 is the one
    // killed.
    constexpr int kClients = 8, kOps = 150, kDeadline = 150, kKilled = 2;
    // A fresh connection is opened before the tables are emptied, since the previous slot may have
    // left it on any node.
    Db::close();
    DbError why;
    QVERIFY2(Db::tryOpen(m_db, &why), qPrintable(why.description()));
    // The log rows go first, then the accounts; seedAccounts then creates 10 new accounts.
    Db::ExecuteCommand(QStringLiteral("DELETE FROM uwdlogs"));
    Db::ExecuteCommand(QStringLiteral("DELETE FROM users"));
    const Accounts accounts = seedAccounts(10);
    // The test holds no connection while the client processes run.
    Db::close();
    // The counters count from each node's start, so only the growth during the workload is
    // reported.
    qint64 conflictsBefore = 0;
    for (int n = 1; n <= 3; ++n)
        conflictsBefore += conflicts(n);

    // Client c starts on node c % 3 + 1 and fails over along the ring.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The password reaches the clients only through the environment; the .ini files written below
    // do not hold it.
    env.insert(QStringLiteral("RAVLO_DB_PASSWORD"), m_db.password);
    // Every client gets the same folder, seed, operation count, account ids, prices and deadline.
    Clients procs({m_dir.path(), 20261213, kOps, accounts.ids, kCoinPrice, kBitcoinPrice, kDeadline});
    for (int c = 0; c < kClients; ++c) {
        QStringList hosts;
        for (int k = 0; k < 3; ++k)
            hosts << QStringLiteral("127.0.0.1:") + m_ports.at((c + k) % 3);
        const QString ini = m_dir.filePath(QStringLiteral("client-%1.ini").arg(c));
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[database]\ndriver=mysql\nhosts=%1\nname=%2\nuser=%3\n")
                    .arg(hosts.join(QStringLiteral(", ")), m_db.name, m_db.user).toUtf8());
        f.close();
        // The same environment object is reused, and this overwrites the previous client's config
        // path before each start.
        env.insert(QStringLiteral("RAVLO_CONFIG"), ini);
        const QString why = procs.start(env);
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }
    const QStringList &journals = procs.journals();
    auto running = [&] { return procs.running(); };
    // Operations a client carried through to the database's answer (done, or
    // refused under the lock): each shows it is working again.
    auto doneBy = [&](int c) {
        const QString text = QLatin1Char('\n') + fileText(journals.at(c));
        return int(text.count(QLatin1String("\tdone")) + text.count(QLatin1String("\trefused")));
    };
    QElapsedTimer clock;
    clock.start();
    QDeadlineTimer deadline((kDeadline + 30) * 1000);
    // Waits until a third of all operations (8 × 150 / 3 = 400) have ended, so the kill lands
    // mid-run.
    while (running() && endedOps(journals) < kClients * kOps / 3 && !deadline.hasExpired())
        QTest::qWait(10);
    // If every client had already exited, the failover part would prove nothing.
    QVERIFY2(running(), "the clients ended before the node was killed");

    QFile pidFile(QStringLiteral("%1/node%2/mysqld.pid").arg(m_clusterDir).arg(kKilled));
    QVERIFY(pidFile.open(QIODevice::ReadOnly));
    // Node 2's server is killed no matter which clients are on it; clients 1, 4 and 7 start there.
    QCOMPARE(::kill(pid_t(pidFile.readAll().trimmed().toInt()), SIGKILL), 0);
    QElapsedTimer sinceKill;
    sinceKill.start();
    // How long each client takes to complete a send after the kill.
    QList<int> doneAtKill;
    for (int c = 0; c < kClients; ++c)
        doneAtKill << doneBy(c);
    // A client that had ended its operations before the kill has nothing to go on with.
    QList<int> alive;
    for (int c = 0; c < kClients; ++c)
        if (procs.at(c).state() != QProcess::NotRunning)
            alive << c;
    QMap<int, qint64> continued;
    // Stops once every client alive at the kill has ended one more operation than it had then,
    // recording the milliseconds since the kill. It also stops if the clients end or the deadline
    // passes.
    while (running() && continued.size() < alive.size() && !deadline.hasExpired()) {
        for (int c : alive)
            if (!continued.contains(c) && doneBy(c) > doneAtKill.at(c))
                continued.insert(c, sinceKill.elapsed());
        QTest::qWait(10);
    }
    // The log may already hold "IST received" from continuesOnAnotherNode, so the count before the
    // restart is kept to see a new one.
    const QByteArray istBefore = fileText(QStringLiteral("%1/node%2/error.log").arg(m_clusterDir).arg(kKilled)).toUtf8();
    const Run back = run(kScript, {QStringLiteral("startnode"), m_clusterDir, QString::number(kKilled)});
    QVERIFY2(back.code == 0, qPrintable(back.out));
    // Taken when the startnode script returns.
    const qint64 rejoinedMs = sinceKill.elapsed();
    while (running() && !deadline.hasExpired())
        QTest::qWait(50);
    const qint64 runMs = clock.elapsed();
    QVERIFY2(!running(), "clients still running at the deadline");
    // Any client that crashed or exited nonzero fails the test with its output.
    for (int c = 0; c < kClients; ++c)
        QVERIFY2(procs.at(c).exitStatus() == QProcess::NormalExit && procs.at(c).exitCode() == 0,
                 qPrintable(QStringLiteral("client %1: %2").arg(c).arg(procs.output(c))));
    const QString log = fileText(QStringLiteral("%1/node%2/error.log").arg(m_clusterDir).arg(kKilled));
    QVERIFY2(log.count(QLatin1String("IST received")) > QString::fromUtf8(istBefore).count(QLatin1String("IST received")),
             "the killed node did not rejoin by IST");

    QStringList problems;
    const QList<JournalOp> ops = readJournals(journals, &problems);
    // Each node is checked on its own: the settings list only that host, so the connection cannot
    // move to another one.
    for (int n = 1; n <= 3; ++n) {
        DbSettings one = m_db;
        one.hosts = {m_db.hosts.at(n - 1)};
        Db::close();
        QVERIFY2(Db::tryOpen(one, &why), qPrintable(why.description()));
        for (const QString &p : checkDatabase(accounts.start, ops, kCoinPrice, kBitcoinPrice))
            problems << QStringLiteral("node %1: %2").arg(n).arg(p);
    }
    qint64 conflictsAfter = 0;
    for (int n = 1; n <= 3; ++n)
        conflictsAfter += conflicts(n);
    const QMap<QString, int> outcomes = countOutcomes(ops);
    const QString tally = tallyText(outcomes);
    int errors = 0;
    for (const JournalOp &op : ops)
        errors += op.outcome == QLatin1String("error") || op.outcome.isEmpty() ? 1 : 0;
    QStringList waits;
    for (auto it = continued.cbegin(); it != continued.cend(); ++it)
        waits << QStringLiteral("%1%2:%3").arg(it.key()).arg(it.key() % 3 + 1 == kKilled ? QStringLiteral("*") : QString())
                     .arg(it.value());
    // Conflicts counted by the two nodes that stayed up and by the rejoined one since its restart.
    qInfo("cluster bank workload: %d clients x %d ops in %lld ms (%.0f ops/s):%s; conflicts >= %lld (%.1f per "
          "1000 ops); ms until each client (* = on the killed node) completed a send after the kill: %s; node "
          "Synced again after %lld ms",
          kClients, kOps, qlonglong(runMs), ops.size() * 1000.0 / double(runMs), qPrintable(tally),
          qlonglong(qMax<qint64>(0, conflictsAfter - conflictsBefore)),
          qMax<qint64>(0, conflictsAfter - conflictsBefore) * 1000.0 / double(qMax<qsizetype>(1, ops.size())),
          qPrintable(waits.join(QLatin1Char(' '))), qlonglong(rejoinedMs));
    // Keeps the temporary folder with journals and logs for inspection when anything failed.
    if (!problems.isEmpty() || errors > 0)
        m_dir.setAutoRemove(false);
    // Lists at most the first 30 problems.
    QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("%1 problems (journals in %2):\n").arg(problems.size()).arg(m_dir.path())
                                            + problems.mid(0, 30).join(QLatin1Char('\n'))));
    QVERIFY2(errors == 0, qPrintable(QStringLiteral("%1 operations with outcome \"error\" or no end:").arg(errors) + tally));
    QVERIFY2(continued.size() == alive.size(), qPrintable(QStringLiteral("not every client went on after the kill: ") + waits.join(QLatin1Char(' '))));
    // At least a fifth of all operations (8 × 150 / 5 = 240) must have been done.
    QVERIFY2(outcomes.value(QStringLiteral("done")) >= kClients * kOps / 5, qPrintable(tally));
    // The workload must also have met at least one refusal.
    QVERIFY2(outcomes.value(QStringLiteral("refused")) > 0, qPrintable(tally));
}

QTEST_GUILESS_MAIN(GaleraClusterTest)
#include "tst_galera_cluster.moc"
