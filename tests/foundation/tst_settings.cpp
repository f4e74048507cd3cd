// The settings file: strict about its form, literal about its values.
#include "foundation/errors.h"
#include "foundation/settings.h"

#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

using namespace ravlo;

// init gives each test a new temporary folder, and cleanup unsets RAVLO_CONFIG, so no case reads a
// file written by another.
class SettingsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void refusesFaults_data();
    void refusesFaults();
    void refusesFileItCannotRead_data();
    void refusesFileItCannotRead();
    void readsValuesLiterally_data();
    void readsValuesLiterally();
    void readsEveryKey();
    void defaultFileMayBeAbsent();
    void readsHostList();

private:
    // Writes the settings file and names it in RAVLO_CONFIG.
    QString write(const QByteArray &content);
    QString loadError();

    std::unique_ptr<QTemporaryDir> m_dir;
};

void SettingsTest::init()
{
    // Replacing the pointer deletes the previous QTemporaryDir, which removes its folder.
    m_dir = std::make_unique<QTemporaryDir>();
    // Without this, a password from the environment could replace the file's password that
    // readsValuesLiterally and readsEveryKey check.
    qunsetenv("RAVLO_DB_PASSWORD");
}

void SettingsTest::cleanup() { qunsetenv("RAVLO_CONFIG"); }

QString SettingsTest::write(const QByteArray &content)
{
    // The name is always ravlo.ini in this folder, so a second write in one test replaces the
    // first file.
    const QString file = m_dir->filePath(QStringLiteral("ravlo.ini"));
    QFile f(file);
    // A failed or short write stops the whole run, so no test runs against a truncated file.
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(file));
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // QFile::encodeName turns the path into the local file-name encoding that the environment
    // variable needs.
    qputenv("RAVLO_CONFIG", QFile::encodeName(file));
    return file;
}

// The message of the FileError that load() throws; empty when it loads.
QString SettingsTest::loadError()
{
    // Only FileError is caught. Any other exception escapes to QtTest and fails the test.
    try {
        Settings::load();
    } catch (const FileError &e) {
        return e.description();
    }
    // A successful load returns an empty string, so the QCOMPARE in the caller shows an empty
    // message.
    return {};
}

void SettingsTest::refusesFaults_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");   // after "<file> "
    // The key uses a zero in place of an 'o'. An unknown key is refused, not ignored.
    QTest::newRow("unknown key") << QByteArray("[database]\ndriver=sqlite\npassw0rd=x\n")
                                 << "line 3: \"passw0rd\" is not a known key of [database]";
    // Keys are checked against their own section, and driver belongs only to [database].
    QTest::newRow("key of another section") << QByteArray("[mail.support]\ndriver=mysql\n")
                                            << "line 2: \"driver\" is not a known key of [mail.support]";
    QTest::newRow("unknown section") << QByteArray("; mine\n[datbase]\n")
                                     << "line 2: [datbase] is not a known section (known: [database], "
                                        "[mail.reset], [mail.support], [security], [sales])";
    QTest::newRow("key before a section") << QByteArray("driver=mysql\n")
                                          << "line 1: \"driver\" comes before any [section]";
    QTest::newRow("key given twice") << QByteArray("[database]\nuser=a\n\n[database]\nuser=b\n")
                                     << "line 5: \"user\" of [database] is given twice (first on line 2)";
    // The line is not quoted: it may be a password that lost its "=".
    QTest::newRow("line without =") << QByteArray("[database]\npassword s3cret\n")
                                    << "line 2: expected [section], key=value, a comment (; or #) or a blank line";
    QTest::newRow("section not closed") << QByteArray("[database\n")
                                        << "line 1: expected [section], key=value, a comment (; or #) or a blank line";
    QTest::newRow("no key") << QByteArray("[database]\n=s3cret\n") << "line 2: a key is missing before \"=\"";
    QTest::newRow("unknown driver") << QByteArray("[database]\ndriver=postgres\n")
                                    << "line 2: driver \"postgres\" is not known: use sqlite or mysql";
    QTest::newRow("port not a number") << QByteArray("[database]\nport=33o6\n")
                                       << "line 2: port \"33o6\" is not a port number (1 to 65535)";
    // Blanks after a comma are dropped, so the faulty entry is reported as "b".
    QTest::newRow("hosts entry without port") << QByteArray("[database]\nhosts=a:3306, b\n")
                                              << "line 2: hosts entry \"b\" is not host:port (a port number 1 to "
                                                 "65535); separate the servers with commas";
    // Two commas in a row leave an empty entry, which is reported as "".
    QTest::newRow("hosts empty entry") << QByteArray("[database]\nhosts=a:3306,,b:3306\n")
                                       << "line 2: hosts entry \"\" is not host:port (a port number 1 to 65535); "
                                          "separate the servers with commas";
    QTest::newRow("hosts port out of range") << QByteArray("[database]\nhosts=a:0\n")
                                             << "line 2: hosts entry \"a:0\" is not host:port (a port number 1 to "
                                                "65535); separate the servers with commas";
    // Entries are compared after trimming, so "a:1" and " a:1" count as the same server.
    QTest::newRow("hosts twice the same") << QByteArray("[database]\nhosts=a:1, a:1\n") << "line 2: hosts lists a:1 twice";
    // The fault is reported on the later line, the one with hosts.
    QTest::newRow("hosts with host") << QByteArray("[database]\nhost=a\nhosts=a:1, b:1\n")
                                     << "line 3: hosts replaces host and port: give one or the other";
    QTest::newRow("mail port out of range") << QByteArray("[mail.reset]\nport=70000\n")
                                            << "line 2: port \"70000\" is not a port number (1 to 65535)";
    QTest::newRow("timeout of no seconds") << QByteArray("[database]\nread_timeout=0\n")
                                           << "line 2: read_timeout \"0\" is not a number of seconds (1 to 3600)";
    // A lone \xe9 byte is not valid UTF-8, so the whole line is refused.
    QTest::newRow("Latin-1 at the end") << QByteArray("[database]\nuser=caf\xe9\n") << "line 2: the line is not UTF-8 text";
    // The literal is split so that \xff stays one byte. Written as "\xffb", the hex escape would
    // take in the 'b'.
    QTest::newRow("stray byte") << QByteArray("[database]\n\n[mail.reset]\nhost=a\xff" "b\n")
                                << "line 4: the line is not UTF-8 text";
}

void SettingsTest::refusesFaults()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    const QString file = write(content);
    QCOMPARE(loadError(), file + QLatin1Char(' ') + message);
}

void SettingsTest::refusesFileItCannotRead_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");   // %1: the file
    // A missing file named by RAVLO_CONFIG is an error, unlike a missing default file in
    // defaultFileMayBeAbsent.
    QTest::newRow("missing") << "none.ini" << "RAVLO_CONFIG names %1, which does not exist";
    QTest::newRow("a folder") << "folder.ini" << "the settings file %1 is not a file";
    QTest::newRow("unreadable") << "secret.ini" << "cannot read the settings file %1: Permission denied";
}

void SettingsTest::refusesFileItCannotRead()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    const QString file = m_dir->filePath(name);
    if (name == QLatin1String("folder.ini")) {
        QVERIFY(QDir().mkdir(file));
    } else if (name == QLatin1String("secret.ini")) {
        // The superuser can read any file, so the unreadable case cannot be built when running as
        // root.
        if (::geteuid() == 0)
            QSKIP("root reads any file");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // An empty permission set removes every permission, owner read included.
        QVERIFY(f.setPermissions({}));
    }
    qputenv("RAVLO_CONFIG", QFile::encodeName(file));
    QCOMPARE(loadError(), message.arg(file));
}

// Each line becomes the password exactly as given: no comment stripping, no quote or escape
// handling, and no splitting on '='. Only the blanks around it are dropped.
void SettingsTest::readsValuesLiterally_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("password");
    QTest::newRow("comma") << QByteArray("ab,cd") << "ab,cd";
    QTest::newRow("semicolon") << QByteArray("ab;cd") << "ab;cd";
    QTest::newRow("hash") << QByteArray("ab #cd") << "ab #cd";
    QTest::newRow("double quotes") << QByteArray("\"abcd\"") << "\"abcd\"";
    QTest::newRow("single quotes") << QByteArray("'ab'cd") << "'ab'cd";
    QTest::newRow("backslashes") << QByteArray("a\\b\\\\c\\n") << "a\\b\\\\c\\n";
    QTest::newRow("equals signs") << QByteArray("=a=b=") << "=a=b=";
    QTest::newRow("inner blanks") << QByteArray("a  b\tc") << "a  b\tc";
    // Spaces, tabs and a trailing carriage return around the value are removed.
    QTest::newRow("surrounding blanks dropped") << QByteArray(" \t ab cd \t\r") << "ab cd";
    QTest::newRow("percent and at") << QByteArray("%40@x%") << "%40@x%";
    QTest::newRow("non-ASCII") << QByteArray("p\xc3\xa4ss\xe2\x82\xac") << QStringLiteral("p\u00e4ss\u20ac");
    QTest::newRow("empty") << QByteArray("") << "";
}

void SettingsTest::readsValuesLiterally()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, password);
    // The same line goes into both sections to check that each one reads it the same way.
    write("[database]\npassword=" + line + "\n[mail.reset]\npassword=" + line + "\n");
    const Settings s = Settings::load();
    QCOMPARE(s.db.password, password);
    QCOMPARE(s.mailReset.password, password);
}

void SettingsTest::readsHostList()
{
    // Blanks around '=' and around each entry are dropped. Brackets around an IPv6 address are
    // removed, leaving "::1".
    write("[database]\ndriver=mysql\nhosts = db1:3306,10.0.0.2:3307 , [::1]:3308\n");
    const QList<DbSettings::Server> want{{QStringLiteral("db1"), 3306}, {QStringLiteral("10.0.0.2"), 3307},
                                         {QStringLiteral("::1"), 3308}};
    QCOMPARE(Settings::load().db.servers(), want);
    // Without hosts, servers() gives one entry built from host and port.
    write("[database]\ndriver=mysql\nhost=db9\nport=3309\n");
    QCOMPARE(Settings::load().db.servers(), (QList<DbSettings::Server>{{QStringLiteral("db9"), 3309}}));
}

void SettingsTest::readsEveryKey()
{
    // The file starts with a UTF-8 byte order mark and ends its lines with CRLF. It also has
    // blanks around keys, a driver in mixed case, a section name with inner blanks, and both
    // comment marks, and all of these must load.
    const QString file = write(
        "\xef\xbb\xbf# RAVLO settings\r\n"
        "[database]\r\n"
        "driver = MySQL\r\n"
        "  host=db.example \r\n"
        "port=3307\r\n"
        "name=shop\r\n"
        "user=clerk\r\n"
        "ssl_ca=/etc/ravlo/ca.pem\r\n"
        "ssl_cert=/etc/ravlo/cert.pem\r\n"
        "ssl_key=/etc/ravlo/key.pem\r\n"
        "connect_timeout=4\r\n"
        "read_timeout=12\r\n"
        "write_timeout=13\r\n"
        "busy_timeout=250\r\n"
        "\r\n"
        "; mail\r\n"
        "[ mail.support ]\r\n"
        "host=smtp.example\r\n"
        "port=2465\r\n"
        "user=help\r\n"
        "password=p;w\r\n"
        "from=\"Shop, Help\" <help@example.com>\r\n"
        "to=desk@example.com\r\n"
        "ca_file=/etc/ravlo/smtp.pem\r\n");
    const Settings s = Settings::load();
    QCOMPARE(s.fileName, file);
    QVERIFY(s.db.isMysql());
    QCOMPARE(s.db.host, QStringLiteral("db.example"));
    QCOMPARE(s.db.port, 3307);
    QCOMPARE(s.db.name, QStringLiteral("shop"));
    QCOMPARE(s.db.user, QStringLiteral("clerk"));
    // The file has no password key, and init unset the environment value, so the password is
    // empty.
    QCOMPARE(s.db.password, QString());
    QCOMPARE(s.db.sslCa, QStringLiteral("/etc/ravlo/ca.pem"));
    QCOMPARE(s.db.sslCert, QStringLiteral("/etc/ravlo/cert.pem"));
    QCOMPARE(s.db.sslKey, QStringLiteral("/etc/ravlo/key.pem"));
    QCOMPARE(s.db.connectTimeout, 4);
    QCOMPARE(s.db.readTimeout, 12);
    QCOMPARE(s.db.writeTimeout, 13);
    QCOMPARE(s.db.busyTimeoutMs, 250);
    QCOMPARE(s.mailSupport.host, QStringLiteral("smtp.example"));
    QCOMPARE(s.mailSupport.port, 2465);
    QCOMPARE(s.mailSupport.user, QStringLiteral("help"));
    // A ';' inside a value is kept, not taken as a comment.
    QCOMPARE(s.mailSupport.password, QStringLiteral("p;w"));
    QCOMPARE(s.mailSupport.from, QStringLiteral("\"Shop, Help\" <help@example.com>"));
    QCOMPARE(s.mailSupport.to, QStringLiteral("desk@example.com"));
    QCOMPARE(s.mailSupport.caFile, QStringLiteral("/etc/ravlo/smtp.pem"));
    QCOMPARE(s.mailReset.host, QString());
    // [mail.reset] is absent, so its port keeps the default of 465.
    QCOMPARE(s.mailReset.port, 465);
}

void SettingsTest::defaultFileMayBeAbsent()
{
    // The first start: no file in the standard location.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir->filePath(QStringLiteral("data"))));
    const Settings s = Settings::load();
    // They are unset right after the load so they do not leak into later tests.
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DATA_HOME");
    QCOMPARE(s.fileName, m_dir->filePath(QStringLiteral("config/ravlo/ravlo.ini")));
    // With no file, the driver is not MySQL, and the database path lies under the data location.
    QVERIFY(!s.db.isMysql());
    QVERIFY2(s.db.path.startsWith(m_dir->filePath(QStringLiteral("data/"))), qPrintable(s.db.path));
}

QTEST_MAIN(SettingsTest)
#include "tst_settings.moc"
