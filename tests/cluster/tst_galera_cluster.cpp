// RAVLO on a three-node Galera cluster of its own (scripts/galera-test-cluster.sh):
// a send made on one node is seen on another, and when the client's node is
// killed or cut off from the cluster, the next send goes to another node.
#include "foundation/db.h"
#include "wallet/walletledger.h"

#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

using namespace ravlo;

namespace {

const QString kScript = QStringLiteral(RAVLO_SOURCE_DIR "/scripts/galera-test-cluster.sh");
const QString kProvider = QStringLiteral("/usr/lib/galera/libgalera_smm.so");

struct Run {
    int code = -1;
    QString out;
};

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
    try {
        *opId = WalletLedger::send(from, {WalletLedger::Recipient::ById, QString::number(to)},
                                   Money::parseOrThrow(amount)).opId;
        return {};
    } catch (const Failure &e) {
        return QStringLiteral("the send failed: %1 %2").arg(e.number(), e.description());
    }
}

} // namespace

class GaleraClusterTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void sendSeenOnAnotherNode();
    void continuesOnAnotherNode_data();
    void continuesOnAnotherNode();

private:
    // As root over the node's socket (works on a node that is not ready, too).
    QString rootQuery(int node, const QString &sql) const;
    int currentNode() const;
    QString balanceOn(int node, qint64 id) const;
    bool waitFor(int node, const QString &statusVariable, const QString &value) const;

    QTemporaryDir m_dir;
    QString m_clusterDir;
    QStringList m_ports;
    DbSettings m_db;
    qint64 m_alice = 0, m_bob = 0;
};

void GaleraClusterTest::initTestCase()
{
    if (!QFile::exists(kProvider)) {
        if (!qEnvironmentVariableIsEmpty("CI"))
            QFAIL("galera-4 is not installed (scripts/install-deps.sh installs it) -- CI is set, so this counts as a failure");
        QSKIP("galera-4 is not installed (scripts/install-deps.sh installs it)");
    }
    QVERIFY(m_dir.isValid());
    // The servers run as the mysql user, who must reach their folders.
    QFile::setPermissions(m_dir.path(), QFile::permissions(m_dir.path()) | QFileDevice::ExeOther | QFileDevice::ExeGroup);
    m_clusterDir = m_dir.filePath(QStringLiteral("cluster"));
    const Run started = run(kScript, {QStringLiteral("start"), m_clusterDir});
    QVERIFY2(started.code == 0, qPrintable(QStringLiteral("the cluster did not start:\n") + started.out));
    QMap<QString, QString> env;
    static const QRegularExpression pair(QStringLiteral("(RAVLO_TEST_GALERA_[A-Z]+)=(\\S+)"));
    for (auto it = pair.globalMatch(started.out); it.hasNext();) {
        const auto m = it.next();
        env.insert(m.captured(1), m.captured(2));
    }
    m_db.driver = QStringLiteral("mysql");
    for (const QString &hostPort : env.value(QStringLiteral("RAVLO_TEST_GALERA_HOSTS")).split(QLatin1Char(','))) {
        m_db.hosts.append({hostPort.section(QLatin1Char(':'), 0, 0), hostPort.section(QLatin1Char(':'), 1).toInt()});
        m_ports << hostPort.section(QLatin1Char(':'), 1);
    }
    QCOMPARE(m_db.hosts.size(), 3);
    m_db.user = env.value(QStringLiteral("RAVLO_TEST_GALERA_USER"));
    m_db.password = env.value(QStringLiteral("RAVLO_TEST_GALERA_PASSWORD"));
    m_db.name = env.value(QStringLiteral("RAVLO_TEST_GALERA_NAME"));
    Settings all;
    all.db = m_db;
    Settings::setCurrent(all);
    DbError why;
    QVERIFY2(Db::tryOpen(m_db, &why), qPrintable(why.description()));
    QCOMPARE(currentNode(), 1);   // the first of the list
    Db::migrate();
    m_alice = Db::insert(QStringLiteral("INSERT INTO users (username, balance, bitcoin, status, accnum) "
                                        "VALUES ('alice', '1000', '0', '1', 'ALICE')"));
    m_bob = Db::insert(QStringLiteral("INSERT INTO users (username, balance, bitcoin, status, accnum) "
                                      "VALUES ('bob', '0', '0', '1', 'BOB')"));
}

void GaleraClusterTest::cleanupTestCase()
{
    Db::close();
    if (!m_clusterDir.isEmpty())
        run(kScript, {QStringLiteral("stop"), m_clusterDir});
}

QString GaleraClusterTest::rootQuery(int node, const QString &sql) const
{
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

void GaleraClusterTest::sendSeenOnAnotherNode()
{
    const int node = currentNode();
    // Reads wait for the cluster's earlier writes on RAVLO's own sessions.
    QCOMPARE(Db::query(QStringLiteral("SELECT @@session.wsrep_sync_wait AS w")).text(QStringLiteral("w")),
             QStringLiteral("1"));
    QString opId;
    const QString failed = send(m_alice, m_bob, u"10.5", &opId);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    const int other = node % 3 + 1;
    QCOMPARE(balanceOn(other, m_bob), QStringLiteral("10.50000000"));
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

void GaleraClusterTest::continuesOnAnotherNode()
{
    QFETCH(bool, killed);
    const int node = currentNode();
    QVERIFY(node >= 1);
    const QString before = balanceOn(node, m_bob);
    if (killed) {
        bool ok = false;
        QFile pidFile(QStringLiteral("%1/node%2/mysqld.pid").arg(m_clusterDir).arg(node));
        QVERIFY(pidFile.open(QIODevice::ReadOnly));
        const int serverPid = pidFile.readAll().trimmed().toInt(&ok);
        QVERIFY(ok && serverPid > 0);
        QCOMPARE(::kill(serverPid, SIGKILL), 0);
    } else {
        rootQuery(node, QStringLiteral("SET GLOBAL wsrep_provider_options = 'gmcast.isolate=1'"));
        // Until it knows it is alone, the node still takes writes that then hang.
        QVERIFY2(waitFor(node, QStringLiteral("wsrep_ready"), QStringLiteral("OFF")), "the node stayed ready");
    }

    QString opId;
    const QString failed = send(m_alice, m_bob, u"1.25", &opId);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    const int now = currentNode();
    QVERIFY2(now != node, qPrintable(QStringLiteral("still on node %1").arg(node)));
    const QString after = (Money::parseOrThrow(before) + Money::parseOrThrow(u"1.25")).toString();
    for (int other = 1; other <= 3; ++other)
        if (other != node)
            QCOMPARE(Money::parseOrThrow(balanceOn(other, m_bob)).toString(), after);

    if (killed) {
        const Run back = run(kScript, {QStringLiteral("startnode"), m_clusterDir, QString::number(node)});
        QVERIFY2(back.code == 0, qPrintable(back.out));
        // Rejoined with what it missed, by IST (the donor sent only the missing writes).
        QFile log(QStringLiteral("%1/node%2/error.log").arg(m_clusterDir).arg(node));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains("IST received"));
    } else {
        rootQuery(node, QStringLiteral("SET GLOBAL wsrep_provider_options = 'gmcast.isolate=0'"));
        QVERIFY2(waitFor(node, QStringLiteral("wsrep_local_state_comment"), QStringLiteral("Synced")),
                 "the node did not rejoin");
    }
    QCOMPARE(rootQuery(node, QStringLiteral("SHOW STATUS LIKE 'wsrep_cluster_size'")).section(QLatin1Char('\t'), 1),
             QStringLiteral("3"));
    QCOMPARE(Money::parseOrThrow(balanceOn(node, m_bob)).toString(), after);
    QCOMPARE(rootQuery(node, QStringLiteral("SELECT COUNT(*) FROM %1.uwdlogs WHERE op_id = '%2'").arg(m_db.name, opId)),
             QStringLiteral("2"));
}

QTEST_GUILESS_MAIN(GaleraClusterTest)
#include "tst_galera_cluster.moc"
