/*
 * Sets up the database the tests run on, chosen by RAVLO_TEST_BACKEND: a SQLite file in a
 * temporary folder kept for the whole process, or a MariaDB server reached through the
 * RAVLO_TEST_MYSQL_* variables. settings() builds the DbSettings that openFresh, reset, openOther
 * and configText all start from. openFresh writes them into the current Settings and reopens the
 * shared Db connection; on MariaDB it also drops the known tables and migrates. reset and
 * clearTables only empty the tables listed in kTables between tests. openAtVersion drops every
 * view and table the catalogue names and migrates only up to a given version.
 */
#include "support/testdb.h"

#include "foundation/db.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <QTemporaryDir>
#include <stdexcept>

namespace ravlo::test {

namespace {
// clearTables empties only these tables, and openFresh drops only these on MariaDB, so a table
// left off this list keeps its rows between tests.
const char *kTables[] = {"users", "prices", "uwdlogs", "tblsupplier", "tblproduct", "tblpcategory",
                         "tbluser", "tbldesignation", "tblcitytown", "tblsales", "tblstatus", "tblaudit",
                         "operations", "tblcodesequence"};

QString env(const char *name, const char *fallback)
{
    // An unset variable and one set to an empty string both give the fallback, since
    // qEnvironmentVariable returns an empty string for either.
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? QString::fromLatin1(fallback) : v;
}

QTemporaryDir &tempDir()
{
    // One folder for the whole process, made on the first call, so every openFresh in a run reuses
    // the same file path.
    static QTemporaryDir dir;
    return dir;
}
} // namespace

bool TestDb::isMysql() { return qEnvironmentVariable("RAVLO_TEST_BACKEND") == QLatin1String("mysql"); }

bool TestDb::available(QString *why)
{
    // Only MariaDB needs a port from the environment; SQLite always counts as available. why must
    // point to a string when this returns false.
    if (isMysql() && qEnvironmentVariable("RAVLO_TEST_MYSQL_PORT").isEmpty()) {
        *why = QStringLiteral("no MariaDB server for this run (RAVLO_TEST_MYSQL_PORT is not set; "
                              "scripts/test.sh starts one)");
        return false;
    }
    return true;
}

DbSettings TestDb::settings()
{
    DbSettings s;
    if (isMysql()) {
        s.driver = QStringLiteral("mysql");
        s.host = env("RAVLO_TEST_MYSQL_HOST", "127.0.0.1");
        // Text that is not a number gives port 0.
        s.port = env("RAVLO_TEST_MYSQL_PORT", "3306").toInt();
        s.user = env("RAVLO_TEST_MYSQL_USER", "ravlo_test");
        s.password = qEnvironmentVariable("RAVLO_TEST_MYSQL_PASSWORD");
        s.name = env("RAVLO_TEST_MYSQL_NAME", "ravlo_test");
    } else {
        s.driver = QStringLiteral("sqlite");
        s.path = tempDir().filePath(QStringLiteral("ravlo-test.sqlite"));
    }
    return s;
}

void TestDb::openFresh()
{
    // Closing comes first, before the SQLite files are removed and the connection is opened on the
    // new settings.
    Db::close();
    Settings all = Settings::current();
    all.db = settings();
    Settings::setCurrent(all);
    if (!isMysql()) {
        // The -wal and -shm companions are removed with the main file, so nothing of an earlier
        // run's database is left beside it.
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(all.db.path + suffix);
    }
    DbError e;
    // A failure throws, so a test stops in initTestCase instead of running without a connection.
    if (!Db::tryOpen(all.db, &e))
        throw std::runtime_error(qPrintable(QStringLiteral("cannot open the test database: %1 %2")
                                                .arg(e.number(), e.description())));
    if (isMysql()) {
        // The view goes before the tables it reads. With schema_version dropped as well, nothing
        // of the earlier schema is left for migrate().
        Db::ExecuteCommand(QStringLiteral("DROP VIEW IF EXISTS user_details"));
        for (const char *t : kTables)
            Db::ExecuteCommand(QStringLiteral("DROP TABLE IF EXISTS ") + QString::fromLatin1(t));
        Db::ExecuteCommand(QStringLiteral("DROP TABLE IF EXISTS schema_version"));
        Db::migrate();
    }
}

void TestDb::openAtVersion(int version)
{
    openFresh();
    const bool mysql = isMysql();
    const auto names = [](const QString &sql) {
        QStringList out;
        for (const QStringList &row : Db::textRows(sql, {}, 1))
            out << row.first();
        return out;
    };
    // Views are dropped before tables. Their names are read from the catalogue, so tables from
    // later migrations go too, not only those in kTables.
    for (const QString &view : names(mysql ? QStringLiteral("SELECT TABLE_NAME FROM information_schema.VIEWS "
                                                            "WHERE TABLE_SCHEMA = DATABASE()")
                                           : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'view'")))
        Db::ExecuteCommand(QStringLiteral("DROP VIEW ") + Db::dialect().quoteIdentifier(view));
    // sqlite_ names belong to SQLite's own tables; ESCAPE '!' makes the underscore literal, since
    // a bare _ in LIKE matches any one character.
    for (const QString &table : names(mysql ? QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE "
                                                             "TABLE_SCHEMA = DATABASE() AND TABLE_TYPE = 'BASE TABLE'")
                                            : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                                             "AND name NOT LIKE 'sqlite!_%' ESCAPE '!'")))
        Db::ExecuteCommand(QStringLiteral("DROP TABLE ") + Db::dialect().quoteIdentifier(table));
    if (!mysql)
        Db::ExecuteCommand(QStringLiteral("DELETE FROM sqlite_sequence"));
    // The schema is built only up to version, so a test can then migrate the rest as an upgrade
    // would.
    Db::migrate(version);
}

QSqlDatabase TestDb::openOther(const QString &name)
{
    const DbSettings s = settings();
    // The connection is registered under the caller's name, beside the shared one. The caller
    // checks db.isOpen() to see whether it opened.
    QSqlDatabase db = QSqlDatabase::addDatabase(s.isMysql() ? QStringLiteral("QMYSQL") : QStringLiteral("QSQLITE"), name);
    if (s.isMysql()) {
        db.setHostName(s.host);
        db.setPort(s.port);
        db.setDatabaseName(s.name);
        db.open(s.user, s.password);
    } else {
        db.setDatabaseName(s.path);
        db.open();
    }
    return db;
}

QByteArray TestDb::configText()
{
    const DbSettings db = settings();
    QByteArray text;
    QTextStream ini(&text);
    ini << "[database]\n";
    // The password is not written; the child process gets it from RAVLO_DB_PASSWORD.
    if (db.isMysql())
        ini << "driver=mysql\nhost=" << db.host << "\nport=" << db.port << "\nname=" << db.name << "\nuser=" << db.user
            << "\n";
    else
        ini << "driver=sqlite\npath=" << db.path << "\n";
    ini.flush();
    return text;
}

pid_t TestDb::serverPid()
{
    const QString socket = qEnvironmentVariable("RAVLO_TEST_MYSQL_SOCKET");
    if (socket.isEmpty())
        return 0;
    QFile pidFile(QFileInfo(socket).absolutePath() + QStringLiteral("/mysqld.pid"));
    if (!pidFile.open(QIODevice::ReadOnly))
        return 0;
    // Text that is not a number reads as 0, and any value that is not positive also becomes 0, so
    // 0 always means unknown.
    const pid_t pid = pid_t(pidFile.readAll().trimmed().toInt());
    return pid > 0 ? pid : 0;
}

QString firstCell(const QString &sql, const QVariantList &values)
{
    const ResultSet rs = Db::query(sql, values);
    return rs.rowCount() ? rs.text(0, 0) : QStringLiteral("<no row>");
}

void TestDb::reset()
{
    Settings all = Settings::current();
    all.db = settings();
    Settings::setCurrent(all);
    if (!Db::isOpen())
        openFresh();
    clearTables();
}

void TestDb::clearTables()
{
    // The rows go first; then the id counters restart at 1 (AUTO_INCREMENT on MariaDB,
    // sqlite_sequence on SQLite), so ids are the same in every test.
    for (const char *t : kTables)
        Db::ExecuteCommand(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
    if (isMysql()) {
        for (const char *t : kTables)
            Db::ExecuteCommand(QStringLiteral("ALTER TABLE ") + QString::fromLatin1(t) + QStringLiteral(" AUTO_INCREMENT = 1"));
    } else {
        Db::ExecuteCommand(QStringLiteral("DELETE FROM sqlite_sequence"));
    }
}

} // namespace ravlo::test
