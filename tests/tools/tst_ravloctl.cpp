// The administration command, run as a process on the test database.
#include "foundation/db.h"
#include "foundation/passwords.h"
#include "support/testdb.h"
#include "wallet/loginservice.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QHash>
#include <QtTest>
#include <sys/stat.h>

using namespace ravlo;
using ravlo::test::TestDb;

namespace {
// The exit code stays -1 until the process gives one; out and err are its stdout and stderr,
// decoded as UTF-8.
struct Run {
    int code = -1;
    QString out, err;
};
} // namespace

class RavloctlTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // Only the rows are cleared between tests. The schema and the connection opened in
    // initTestCase are kept.
    void init() { TestDb::clearTables(); }

    void usageErrors_data();
    void usageErrors();
    void createAccountBothPasswordForms();
    void refusesBadValues();
    void demoPrintsWorkingLogins();
    void refusesFaultySettings_data();
    void refusesFaultySettings();
    void passwordReachesServerLiterally();
    void warnsWhenPasswordFileIsReadable_data();
    void warnsWhenPasswordFileIsReadable();
    void createdFilesArePrivate();
    void escapesControlCharacters_data();
    void escapesControlCharacters();
    void promptsForThePasswordWithoutEcho_data();
    void promptsForThePasswordWithoutEcho();
    void tlsIsRequiredAndChecked_data();
    void tlsIsRequiredAndChecked();
    void cleanupTestCase();

private:
    // Runs the command under umask 022 with the settings file config (default:
    // the test database's) and, unless dbPasswordFromEnv is false, the password
    // in RAVLO_DB_PASSWORD.
    Run ravloctl(const QStringList &args, const QByteArray &input = {}, const QString &config = {},
                 bool dbPasswordFromEnv = true);
    QString writeConfig(const QString &name, const QByteArray &content);

    // A MariaDB server of the test's own (scripts/mariadb-test-server.sh), by the
    // name its certificate is for; its exports (RAVLO_TEST_MYSQL_*), empty on failure.
    QHash<QString, QString> tlsServer(const QString &name);

    // This folder holds the settings files and the XDG folders handed to each run.
    QTemporaryDir m_dir;
    QString m_config;
    QByteArray m_configText;
    QTemporaryDir m_serverDir;   // open to the mysql user the servers run as
    // The exports of each TLS server already started, keyed by certificate name. A failed start is
    // stored as an empty hash, so it is not tried again. cleanupTestCase stops each server named
    // here.
    QHash<QString, QHash<QString, QString>> m_tlsServers;
};

void RavloctlTest::initTestCase()
{
    RAVLO_REQUIRE_DB();
    // The command reads the same settings file as the program.
    m_configText = TestDb::configText();
    m_config = writeConfig(QStringLiteral("ravlo.ini"), m_configText);
}

QString RavloctlTest::writeConfig(const QString &name, const QByteArray &content)
{
    const QString file = m_dir.filePath(name);
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(file));
    // The file is made owner-only, so ravloctl does not add its readable-password warning. Tests
    // that compare all of stderr rely on this.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return file;
}

Run RavloctlTest::ravloctl(const QStringList &args, const QByteArray &input, const QString &config,
                           bool dbPasswordFromEnv)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RAVLO_CONFIG"), config.isEmpty() ? m_config : config);
    // The variable is removed rather than left empty, so a run can show the password came from the
    // settings file alone.
    if (dbPasswordFromEnv)
        env.insert(QStringLiteral("RAVLO_DB_PASSWORD"), TestDb::settings().password);
    else
        env.remove(QStringLiteral("RAVLO_DB_PASSWORD"));
    // Whatever falls back to the standard locations lands here, not in the home folder.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("xdg-config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("xdg-data")));
    p.setProcessEnvironment(env);
    // Under umask 022, a file the command creates without setting its own mode gets 0644 and a
    // folder gets 0755. createdFilesArePrivate tells these apart from 0600 and 0700.
    p.setChildProcessModifier([] { ::umask(022); });
    p.start(QStringLiteral(RAVLO_BINARY_DIR "/ravloctl"), args);
    // Closing stdin after the input lets a command that reads it see end of file instead of
    // waiting.
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

void RavloctlTest::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    // Usage errors exit with 2, help with 0. Refused values, as in the tests further down, exit
    // with 1.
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
    // "--password -" reads the password from the input line "Pass word 1"; the stored value must
    // then be a hash.
    const Run hashed = ravloctl({"create-account", "--username", "dana", "--password", "-", "--email", "d@x.org",
                                 "--first", "Dana", "--last", "Reyes", "--balance", "12.5"},
                                "Pass word 1\n");
    QCOMPARE(hashed.code, 0);
    // On success stdout holds only the new account's id.
    QVERIFY(QRegularExpression(QStringLiteral("^\\d+\\s*$")).match(hashed.out).hasMatch());
    // --plain-password stores "legacy" as given, and --inactive stores status 0, as the checks
    // below read back.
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
    // A duplicate user name is a refused value, exit 1, not a usage error.
    QCOMPARE(again.code, 1);
    QVERIFY(again.err.contains(QStringLiteral("exists already")));
}

void RavloctlTest::refusesBadValues()
{
    QCOMPARE(ravloctl({"set-price", "2.25"}).code, 0);
    // Letters, an exponent, a decimal comma and a missing leading digit are each refused. The row
    // count after the loop shows none of them was stored.
    for (const char *bad : {"abc", "1e5", "2,5", ".5"}) {
        const Run r = ravloctl({"set-price", QString::fromLatin1(bad)});
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains(QStringLiteral("plain decimal")));
    }
    QCOMPARE(Db::query(QStringLiteral("SELECT price FROM prices")).rowCount(), 1);
    QCOMPARE(ravloctl({"add-backoffice-user", "--code", "USR-1", "--username", "dana", "--fullname", "Dana"}).code, 0);
    // A back-office user added without a status gets ACTIVE.
    QCOMPARE(Db::query(QStringLiteral("SELECT Status FROM tbluser")).text(0, 0), QStringLiteral("ACTIVE"));
}

void RavloctlTest::demoPrintsWorkingLogins()
{
    // The spacing inside the pattern must match the command's output exactly, or no password is
    // captured.
    const QRegularExpression line(QStringLiteral("Demo account  user name: demo   password: (\\S+)"));
    const Run first = ravloctl({"demo"});
    QCOMPARE(first.code, 0);
    const QString pw = line.match(first.out).captured(1);
    QVERIFY2(!pw.isEmpty(), qPrintable(first.out));
    QVERIFY(LoginService::authenticate(QStringLiteral("demo"), pw));
    // demo also fills uwdlogs, not just the accounts.
    QVERIFY(Db::query(QStringLiteral("SELECT id FROM uwdlogs")).rowCount() > 0);

    // Again on the same database: no second copy of the data, a fresh password.
    const int products = Db::query(QStringLiteral("SELECT id FROM tblproduct")).rowCount();
    const Run second = ravloctl({"demo"});
    QCOMPARE(second.code, 0);
    const QString pw2 = line.match(second.out).captured(1);
    QVERIFY(!pw2.isEmpty() && pw2 != pw);
    QVERIFY(LoginService::authenticate(QStringLiteral("demo"), pw2));
    QVERIFY(!LoginService::authenticate(QStringLiteral("demo"), pw));
    // Every demo log-in is printed each time, and works.
    for (const char *user : {"alice", "bob"}) {
        // Each other account is matched the same way; its password must differ from the first
        // run's and must log in.
        const QRegularExpression other(QStringLiteral("Other account  user name: %1   password: (\\S+)")
                                           .arg(QLatin1String(user)));
        const QString before = other.match(first.out).captured(1), now = other.match(second.out).captured(1);
        QVERIFY2(!now.isEmpty() && now != before, qPrintable(second.out));
        QVERIFY(LoginService::authenticate(QString::fromLatin1(user), now));
    }
    // A second demo run adds no products.
    QCOMPARE(Db::query(QStringLiteral("SELECT id FROM tblproduct")).rowCount(), products);
}

void RavloctlTest::refusesFaultySettings_data()
{
    QTest::addColumn<QByteArray>("content");   // null: the named file does not exist
    QTest::addColumn<QString>("message");      // %1: the file
    QTest::newRow("missing file") << QByteArray() << "RAVLO_CONFIG names %1, which does not exist";
    QTest::newRow("unknown driver") << QByteArray("[database]\ndriver=sqlit\n")
                                    << "%1 line 2: driver \"sqlit\" is not known: use sqlite or mysql";
    QTest::newRow("malformed line") << QByteArray("[database]\ndriver=sqlite\nhost\n")
                                    << "%1 line 3: expected [section], key=value, a comment (; or #) or a blank line";
    QTest::newRow("misspelt key") << QByteArray("[database]\npassw0rd=x\n")
                                  << "%1 line 2: \"passw0rd\" is not a known key of [database]";
    QTest::newRow("port") << QByteArray("[database]\nport=three\n")
                          << "%1 line 2: port \"three\" is not a port number (1 to 65535)";
    QTest::newRow("client certificate without ssl_ca") << QByteArray("[database]\ndriver=mysql\nssl_key=k.pem\n")
        << "%1 line 3: ssl_key needs ssl_ca, the CA the server's certificate is checked against";
}

void RavloctlTest::refusesFaultySettings()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    // A null QByteArray marks the row whose file is never written, so the command is pointed at a
    // path that does not exist.
    const QString file = content.isNull() ? m_dir.filePath(QStringLiteral("none.ini"))
                                          : writeConfig(QStringLiteral("faulty.ini"), content);
    const Run r = ravloctl({"init-db"}, {}, file);
    QCOMPARE(r.code, 1);
    // All of stderr is compared, so any extra line or warning fails the row.
    QCOMPARE(r.err, QStringLiteral("ravloctl: ") + message.arg(file) + QLatin1Char('\n'));
    // No silent fallback to a database in the standard location.
    QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("xdg-data"))));
}

void RavloctlTest::passwordReachesServerLiterally()
{
    if (!TestDb::isMysql())
        QSKIP("a server login is a MariaDB matter");
    // The test user may not create users: root may, through the test server's socket.
    const QString socket = qEnvironmentVariable("RAVLO_TEST_MYSQL_SOCKET");
    RAVLO_REQUIRE_SERVER_PART(!socket.isEmpty(), "RAVLO_TEST_MYSQL_SOCKET is not set (scripts/test.sh sets it)");
    // The password holds characters that mean something in a settings line (comma, semicolon, #,
    // =, quotes, backslash) and in SQL quoting.
    const QString password = QStringLiteral("a,b;c\"d\\e#f=g  h'i");
    // The guard drops the user even when a QVERIFY returns early. The inner block destroys the
    // QSqlQuery before removeDatabase, which needs the connection's handles gone.
    auto dropUser = qScopeGuard([] {
        {
            QSqlQuery(QSqlDatabase::database(QStringLiteral("root"))).exec(QStringLiteral("DROP USER IF EXISTS 'ravlo_pw'@'127.0.0.1'"));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("root"));
    });
    const DbSettings db = TestDb::settings();
    {
        QSqlDatabase root = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("root"));
        root.setConnectOptions(QStringLiteral("UNIX_SOCKET=") + socket);
        QVERIFY2(root.open(QStringLiteral("root"), QString()), qPrintable(root.lastError().text()));
        // formatValue quotes and escapes the password as a SQL literal for this driver, since
        // CREATE USER takes it inline.
        QSqlField literal(QStringLiteral("pw"), QMetaType(QMetaType::QString));
        literal.setValue(password);
        QSqlQuery q(root);
        for (const QString &sql : {QStringLiteral("DROP USER IF EXISTS 'ravlo_pw'@'127.0.0.1'"),
                                   QStringLiteral("CREATE USER 'ravlo_pw'@'127.0.0.1' IDENTIFIED BY ")
                                       + root.driver()->formatValue(literal),
                                   QStringLiteral("GRANT ALL ON `%1`.* TO 'ravlo_pw'@'127.0.0.1'").arg(db.name)})
            QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
    }
    // The value is written as " password ". Login succeeds only if the command trims the outer
    // spaces yet keeps the two spaces inside "g  h".
    const QString file = writeConfig(QStringLiteral("pw.ini"),
                                     QStringLiteral("[database]\ndriver=mysql\nhost=%1\nport=%2\nname=%3\n"
                                                    "user=ravlo_pw\npassword= %4 \n")
                                         .arg(db.host).arg(db.port).arg(db.name, password).toUtf8());
    // No RAVLO_DB_PASSWORD, so the password can only come from pw.ini.
    const Run r = ravloctl({"set-price", "2.25"}, {}, file, false);
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(Db::query(QStringLiteral("SELECT price FROM prices")).rowCount(), 1);
}

void RavloctlTest::warnsWhenPasswordFileIsReadable_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("warns");
    // Modes in octal: 0640 lets the group read the file, 0604 lets others read it. Either gives
    // the warning.
    QTest::newRow("owner only") << 0600 << false;
    QTest::newRow("group") << 0640 << true;
    QTest::newRow("others") << 0604 << true;
}

void RavloctlTest::warnsWhenPasswordFileIsReadable()
{
    QFETCH(int, mode);
    QFETCH(bool, warns);
    // A comma once made this password a list, and the list no password.
    const QString file = writeConfig(QStringLiteral("mail.ini"), m_configText + "[mail.reset]\npassword=ab,cd\n");
    // writeConfig left the file at 0600; the row's mode replaces that.
    QCOMPARE(::chmod(QFile::encodeName(file).constData(), mode), 0);
    const Run r = ravloctl({"init-db"}, {}, file);
    QCOMPARE(r.code, 0);
    const QString warning = QStringLiteral("ravlo: warning: %1 holds a password and can be read by other users; "
                                           "run: chmod 600 %1\n").arg(file);
    // The warning names the file and is the whole of stderr; without it stderr must be empty.
    QCOMPARE(r.err, warns ? warning : QString());
}

void RavloctlTest::createdFilesArePrivate()
{
    // Neither wallets nor wallets/shop exists yet, so init-db has to create both folders.
    const QString top = m_dir.filePath(QStringLiteral("wallets"));
    const QString database = top + QStringLiteral("/shop/ravlo.sqlite");
    const QString file = writeConfig(QStringLiteral("private.ini"), "[database]\npath=" + database.toUtf8() + "\n");
    const Run r = ravloctl({"init-db"}, {}, file);
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // The low 12 bits keep the permission, setuid/setgid and sticky bits; -1 stands for a path
    // that cannot be read.
    const auto mode = [](const QString &path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    // 0700 here, where umask 022 alone would give 0755, shows the command sets the mode itself.
    QCOMPARE(mode(top), 0700);
    QCOMPARE(mode(top + QStringLiteral("/shop")), 0700);
    QCOMPARE(mode(database), 0600);
    // The -wal and -shm files are checked only when SQLite left them behind.
    for (const char *suffix : {"-wal", "-shm"})
        if (QFileInfo::exists(database + QLatin1String(suffix)))
            QCOMPARE(mode(database + QLatin1String(suffix)), 0600);
    QCOMPARE(mode(m_dir.path()), 0700);   // a folder that was there keeps its mode
}

void RavloctlTest::escapesControlCharacters_data()
{
    QTest::addColumn<QStringList>("args");
    // A row with twice set runs the same command first to create the account, so the second run
    // fails on the name and must echo it.
    QTest::addColumn<bool>("twice");        // the second run is the one that fails
    QTest::addColumn<QString>("message");   // as it must appear on stderr
    const auto account = [](const QString &name) {
        return QStringList{"create-account", "--username", name, "--password", "x", "--email", "e",
                           "--first", "f", "--last", "l"};
    };
    QTest::newRow("escape sequence") << account(QStringLiteral("\x1b[31mX\x1b]0;owned\x07"))
                                     << true << R"(An account named "\x1b[31mX\x1b]0;owned\x07" exists already)";
    QTest::newRow("line breaks and tab") << account(QStringLiteral("a\nb\tc\rd")) << true
                                         << R"(An account named "a\nb\tc\rd" exists already)";
    // The backslash in the name is doubled in the message, so a literal \x1b typed in a name reads
    // differently from an escaped control character.
    QTest::newRow("DEL, C1 and backslash") << account(QStringLiteral("x\x7f\u009b2J\\x1b")) << true
                                           << R"(An account named "x\x7f\x9b2J\\x1b" exists already)";
    // An unknown command or option fails at once, so one run is enough.
    QTest::newRow("unknown command") << QStringList{QStringLiteral("drop\x1b[2J")} << false
                                     << R"(unknown command "drop\x1b[2J")";
    QTest::newRow("unknown option") << QStringList{"init-db", QStringLiteral("--\x1b[8m")} << false
                                    << R"(Unknown option '\x1b[8m'.)";
}

void RavloctlTest::escapesControlCharacters()
{
    QFETCH(QStringList, args);
    QFETCH(bool, twice);
    QFETCH(QString, message);
    if (twice)
        QCOMPARE(ravloctl(args).code, 0);
    const Run r = ravloctl(args);
    QVERIFY(r.code != 0);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    // Any character below 0x20 or from 0x7f to 0x9f other than the line end fails the test. Its
    // hex code is printed.
    for (const QChar c : r.err) {
        const bool control = c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() <= 0x9f);
        QVERIFY2(!control || c == QLatin1Char('\n'), qPrintable(QString::number(c.unicode(), 16)));
    }
}

QTEST_MAIN(RavloctlTest)
#include "tst_ravloctl.moc"

void RavloctlTest::cleanupTestCase()
{
    // Each TLS server started by tlsServer is stopped, including one whose start failed.
    for (const QString &name : m_tlsServers.keys())
        QProcess::execute(QStringLiteral("bash"), {QStringLiteral(RAVLO_SOURCE_DIR "/scripts/mariadb-test-server.sh"),
                                                    QStringLiteral("stop"), m_serverDir.filePath(name)});
}

void RavloctlTest::promptsForThePasswordWithoutEcho_data()
{
    QTest::addColumn<QString>("again");   // typed at the second prompt
    QTest::addColumn<int>("code");
    QTest::newRow("typed twice alike") << "S3cret pass" << 0;
    QTest::newRow("typed twice unlike") << "S3cret pas" << 1;
}

void RavloctlTest::promptsForThePasswordWithoutEcho()
{
    QFETCH(QString, again);
    QFETCH(int, code);
    const QString password = QStringLiteral("S3cret pass");
    // The help text must warn that a password given on the command line can be seen by other
    // users.
    QVERIFY(ravloctl({"create-account", "--help"}).out.contains(QStringLiteral("can be seen by other users")));

    // The command on a terminal of its own (a pseudo-terminal): each answer is
    // typed once its prompt shows; everything the terminal showed comes back.
    const char *onTerminal = R"(
import os, pty, sys
answers = sys.argv[1:3]
pid, fd = pty.fork()
if pid == 0:
    os.execv(sys.argv[3], sys.argv[3:])
shown = b''
def more():
    global shown
    try:
        chunk = os.read(fd, 4096)
    except OSError:
        return False
    shown += chunk
    return bool(chunk)
for n, answer in enumerate(answers, 1):
    while shown.count(b'Password') < n and more():
        pass
    os.write(fd, answer.encode() + b'\r')
while more():
    pass
sys.stdout.buffer.write(shown)
sys.exit(os.waitstatus_to_exitcode(os.waitpid(pid, 0)[1]))
)";
    // The Python script runs the command on a pseudo-terminal. Before answer n it reads until
    // "Password" has shown n times, then types the answer with \r, the Enter key of a terminal. A
    // read error, as when the child has closed the terminal, ends reading. Its stdout is
    // everything the terminal showed, and its exit code is the command's.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RAVLO_CONFIG"), m_config);
    env.insert(QStringLiteral("RAVLO_DB_PASSWORD"), TestDb::settings().password);
    p.setProcessEnvironment(env);
    // After -c, the two answers become sys.argv[1:3], and sys.argv[3:] is the command line the
    // child executes.
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"), QString::fromLatin1(onTerminal), password, again,
             QStringLiteral(RAVLO_BINARY_DIR "/ravloctl"), QStringLiteral("create-account"), QStringLiteral("--username"),
             QStringLiteral("dana"), QStringLiteral("--email"), QStringLiteral("d@x.org"), QStringLiteral("--first"),
             QStringLiteral("Dana"), QStringLiteral("--last"), QStringLiteral("Reyes")});
    QVERIFY(p.waitForFinished(60000));
    const QString shown = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY2(p.exitCode() == code, qPrintable(shown + QString::fromUtf8(p.readAllStandardError())));
    QVERIFY2(shown.contains(QStringLiteral("Password: ")) && shown.contains(QStringLiteral("Password again: ")),
             qPrintable(shown));
    // "S3cret" begins both answers, so any echo of either one would show here.
    QVERIFY2(!shown.contains(QStringLiteral("S3cret")), qPrintable(shown));   // never echoed
    if (code == 0) {
        QVERIFY(LoginService::authenticate(QStringLiteral("dana"), password));
    } else {
        QVERIFY2(shown.contains(QStringLiteral("the two passwords differ; nothing was created")), qPrintable(shown));
        // A mismatch leaves no account behind.
        QCOMPARE(Db::query(QStringLiteral("SELECT id FROM users")).rowCount(), 0);
    }
}

QHash<QString, QString> RavloctlTest::tlsServer(const QString &name)
{
    // A cached result is returned even if it is empty, so a failed server is not started again for
    // each row.
    if (m_tlsServers.contains(name))
        return m_tlsServers.value(name);
    // The folder is opened to 0755 so the mysql user the servers run as can enter it;
    // QTemporaryDir makes it owner-only.
    QFile::setPermissions(m_serverDir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                  | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                                  | QFileDevice::ReadOther | QFileDevice::ExeOther);
    QProcess p;
    p.start(QStringLiteral("bash"), {QStringLiteral(RAVLO_SOURCE_DIR "/scripts/mariadb-test-server.sh"),
                                     QStringLiteral("start"), m_serverDir.filePath(name),
                                     QStringLiteral("--tls"), name});
    QHash<QString, QString> exports;
    // Starting a server can take up to five minutes; on failure its stderr is logged and the empty
    // hash is returned.
    if (!p.waitForFinished(300000) || p.exitCode() != 0) {
        qWarning().noquote() << p.readAllStandardError();
    } else {
        // "export A=1 B=2 ..."
        for (const QString &pair : QString::fromUtf8(p.readAllStandardOutput()).simplified().split(u' ').mid(1))
            exports.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    }
    m_tlsServers.insert(name, exports);
    return exports;
}

void RavloctlTest::tlsIsRequiredAndChecked_data()
{
    QTest::addColumn<QString>("server");      // the name the server's certificate is for; empty: the test server, without TLS
    QTest::addColumn<QString>("caOf");        // the server whose CA ssl_ca names
    QTest::addColumn<bool>("rightPassword");
    QTest::addColumn<QString>("refusal");     // in the message; empty: it works
    const QString ip = QStringLiteral("127.0.0.1"), other = QStringLiteral("db.example.com");
    QTest::newRow("TLS, certificate for the host") << ip << ip << true << QString();
    QTest::newRow("server without TLS") << QString() << ip << true << "the server does not support it";
    // Refused before the password was checked, so before it was sent: a wrong one makes no difference.
    QTest::newRow("server without TLS, wrong password") << QString() << ip << false << "the server does not support it";
    QTest::newRow("certificate for another host") << other << other << true << "Validation of SSL server certificate failed";
    // The certificate check refuses first, so the wrong password does not change the outcome; the
    // message need only contain "certificate".
    QTest::newRow("certificate from another CA") << ip << other << false << "certificate";
}

void RavloctlTest::tlsIsRequiredAndChecked()
{
    if (!TestDb::isMysql())
        QSKIP("TLS is a MariaDB matter");
    QFETCH(QString, server);
    QFETCH(QString, caOf);
    QFETCH(bool, rightPassword);
    QFETCH(QString, refusal);
    const QString have = Db::query(QStringLiteral("SHOW VARIABLES LIKE 'have_ssl'")).text(0, 1);
    // The rows without a server use the plain test server as the one without TLS. A test server
    // that has have_ssl YES cannot play that part, so the test is skipped, or fails under CI.
    RAVLO_REQUIRE_SERVER_PART(have != QLatin1String("YES"), "the test server takes TLS: it cannot stand for one without");

    // ssl_ca always comes from the caOf server. In the last row that server is not the one
    // connected to.
    const QHash<QString, QString> ca = tlsServer(caOf);
    QVERIFY(!ca.isEmpty());
    const DbSettings test = TestDb::settings();
    DbSettings s = test;
    if (!server.isEmpty()) {
        const QHash<QString, QString> e = tlsServer(server);
        QVERIFY(!e.isEmpty());
        s.host = e.value(QStringLiteral("RAVLO_TEST_MYSQL_HOST"));
        s.port = e.value(QStringLiteral("RAVLO_TEST_MYSQL_PORT")).toInt();
        s.user = e.value(QStringLiteral("RAVLO_TEST_MYSQL_USER"));
        s.password = e.value(QStringLiteral("RAVLO_TEST_MYSQL_PASSWORD"));
        s.name = e.value(QStringLiteral("RAVLO_TEST_MYSQL_NAME"));
    }
    // A wrong password must make no difference in the rows refused for missing TLS, since the
    // refusal comes first.
    if (!rightPassword)
        s.password += QStringLiteral("-wrong");
    s.sslCa = ca.value(QStringLiteral("RAVLO_TEST_MYSQL_SSL_CA"));
    const QString file = writeConfig(QStringLiteral("tls.ini"),
                                     QStringLiteral("[database]\ndriver=mysql\nhost=%1\nport=%2\nname=%3\nuser=%4\n"
                                                    "password=%5\nssl_ca=%6\n")
                                         .arg(s.host).arg(s.port).arg(s.name, s.user, s.password, s.sslCa)
                                         .toUtf8());
    // With RAVLO_DB_PASSWORD removed, tls.ini alone supplies the password.
    const Run r = ravloctl({"init-db"}, {}, file, false);
    if (refusal.isEmpty()) {
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // The session the program opens is encrypted.
        DbError error;
        // The shared connection is opened on the TLS settings to read Ssl_cipher. It is switched
        // back to the test database before the check, so later tests keep their connection even
        // when this check fails.
        Db::close();
        QVERIFY2(Db::tryOpen(s, &error), qPrintable(error.description()));
        const QString cipher = Db::query(QStringLiteral("SELECT VARIABLE_VALUE FROM information_schema.SESSION_STATUS "
                                                        "WHERE VARIABLE_NAME = 'Ssl_cipher'")).text(0, 0);
        DbError back;
        Db::close();
        QVERIFY(Db::tryOpen(test, &back));
        QVERIFY2(!cipher.isEmpty(), "no TLS on the session");
        return;
    }
    QCOMPARE(r.code, 1);
    // The exact start of the message is compared with host and port filled in; the row's refusal
    // text must appear somewhere in it.
    const QString expected = QStringLiteral("ravloctl: cannot open the database (2026): The server %1:%2 was refused: "
                                            "the ssl_ settings require TLS and a certificate from ssl_ca that names "
                                            "the host (")
                                 .arg(s.host).arg(s.port);
    QVERIFY2(r.err.startsWith(expected) && r.err.contains(refusal), qPrintable(r.err));
}
