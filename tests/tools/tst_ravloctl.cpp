// The administration command, run as a process on the test database.
#include "foundation/db.h"
#include "foundation/passwords.h"
#include "support/testdb.h"
#include "wallet/loginservice.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace ravlo;
using ravlo::test::TestDb;

namespace {
struct Run {
    int code = -1;
    QString out, err;
};
} // namespace

class RavloctlTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init() { TestDb::clearTables(); }

    void usageErrors_data();
    void usageErrors();
    void createAccountBothPasswordForms();
    void refusesBadValues();
    void demoPrintsWorkingLogins();

private:
    Run ravloctl(const QStringList &args, const QByteArray &input = {});

    QTemporaryDir m_dir;
    QString m_config;
};

void RavloctlTest::initTestCase()
{
    RAVLO_REQUIRE_DB();
    // The command reads the same settings file as the program.
    const DbSettings db = TestDb::settings();
    m_config = m_dir.filePath(QStringLiteral("ravlo.ini"));
    QFile f(m_config);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QTextStream ini(&f);
    ini << "[database]\n";
    if (db.isMysql())
        ini << "driver=mysql\nhost=" << db.host << "\nport=" << db.port << "\nname=" << db.name
            << "\nuser=" << db.user << "\n";
    else
        ini << "driver=sqlite\npath=" << db.path << "\n";
}

Run RavloctlTest::ravloctl(const QStringList &args, const QByteArray &input)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RAVLO_CONFIG"), m_config);
    env.insert(QStringLiteral("RAVLO_DB_PASSWORD"), TestDb::settings().password);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(RAVLO_BINARY_DIR "/ravloctl"), args);
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

void RavloctlTest::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::newRow("no command") << QStringList{} << 2;
    QTest::newRow("unknown command") << QStringList{"drop-everything"} << 2;
    QTest::newRow("help") << QStringList{"--help"} << 0;
    QTest::newRow("command help") << QStringList{"create-account", "--help"} << 0;
    QTest::newRow("missing option") << QStringList{"create-account", "--username", "x"} << 2;
    QTest::newRow("unknown option") << QStringList{"init-db", "--force"} << 2;
    QTest::newRow("price missing") << QStringList{"set-price"} << 2;
}

void RavloctlTest::usageErrors()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    const Run r = ravloctl(args);
    QCOMPARE(r.code, code);
    if (code != 0)
        QVERIFY(!r.err.isEmpty());
}

void RavloctlTest::createAccountBothPasswordForms()
{
    QCOMPARE(ravloctl({"init-db"}).code, 0);   // repeating it changes nothing
    const Run hashed = ravloctl({"create-account", "--username", "dana", "--password", "-", "--email", "d@x.org",
                                 "--first", "Dana", "--last", "Reyes", "--balance", "12.5"},
                                "Pass word 1\n");
    QCOMPARE(hashed.code, 0);
    QVERIFY(QRegularExpression(QStringLiteral("^\\d+\\s*$")).match(hashed.out).hasMatch());
    const Run plain = ravloctl({"create-account", "--username", "lee", "--password", "legacy", "--email", "l@x.org",
                                "--first", "Lee", "--last", "", "--plain-password", "--inactive"});
    QCOMPARE(plain.code, 0);

    const ResultSet rs = Db::query(QStringLiteral("SELECT username, pwd, status, balance FROM users ORDER BY id"));
    QVERIFY(isPasswordHash(rs.text(0, 1)));
    QCOMPARE(rs.text(0, 3), QStringLiteral("12.5"));
    QCOMPARE(rs.text(1, 1), QStringLiteral("legacy"));
    QCOMPARE(rs.text(1, 2), QStringLiteral("0"));
    QVERIFY(LoginService::authenticate(QStringLiteral("dana"), QStringLiteral("Pass word 1")));
    QVERIFY(!LoginService::authenticate(QStringLiteral("lee"), QStringLiteral("legacy")));   // inactive

    const Run again = ravloctl({"create-account", "--username", "dana", "--password", "x", "--email", "e",
                                "--first", "f", "--last", "l"});
    QCOMPARE(again.code, 1);
    QVERIFY(again.err.contains(QStringLiteral("exists already")));
}

void RavloctlTest::refusesBadValues()
{
    QCOMPARE(ravloctl({"set-price", "2.25"}).code, 0);
    for (const char *bad : {"abc", "1e5", "2,5", ".5"}) {
        const Run r = ravloctl({"set-price", QString::fromLatin1(bad)});
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains(QStringLiteral("plain decimal")));
    }
    QCOMPARE(Db::query(QStringLiteral("SELECT price FROM prices")).rowCount(), 1);
    QCOMPARE(ravloctl({"add-backoffice-user", "--code", "USR-1", "--username", "dana", "--fullname", "Dana"}).code, 0);
    QCOMPARE(Db::query(QStringLiteral("SELECT Status FROM tbluser")).text(0, 0), QStringLiteral("ACTIVE"));
}

void RavloctlTest::demoPrintsWorkingLogins()
{
    const QRegularExpression line(QStringLiteral("Demo account  user name: demo   password: (\\S+)"));
    const Run first = ravloctl({"demo"});
    QCOMPARE(first.code, 0);
    const QString pw = line.match(first.out).captured(1);
    QVERIFY2(!pw.isEmpty(), qPrintable(first.out));
    QVERIFY(LoginService::authenticate(QStringLiteral("demo"), pw));
    QVERIFY(Db::query(QStringLiteral("SELECT id FROM uwdlogs")).rowCount() > 0);

    // Again on the same database: no second copy of the data, a fresh password.
    const int products = Db::query(QStringLiteral("SELECT id FROM tblproduct")).rowCount();
    const Run second = ravloctl({"demo"});
    QCOMPARE(second.code, 0);
    const QString pw2 = line.match(second.out).captured(1);
    QVERIFY(!pw2.isEmpty() && pw2 != pw);
    QVERIFY(LoginService::authenticate(QStringLiteral("demo"), pw2));
    QVERIFY(!LoginService::authenticate(QStringLiteral("demo"), pw));
    QCOMPARE(Db::query(QStringLiteral("SELECT id FROM tblproduct")).rowCount(), products);
}

QTEST_MAIN(RavloctlTest)
#include "tst_ravloctl.moc"
