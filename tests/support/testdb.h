#pragma once

#include "foundation/settings.h"

#include <QSqlDatabase>

#include <QString>
#include <QVariantList>

#include <sys/types.h>

namespace ravlo::test {

// The database a test runs on: RAVLO_TEST_BACKEND=sqlite (a fresh file in a
// temporary folder) or mysql (the server started by scripts/test.sh, reached
// through RAVLO_TEST_MYSQL_HOST/PORT/USER/PASSWORD/NAME).
class TestDb {
public:
    static bool isMysql();
    // False (with a reason) when the chosen backend is not available.
    static bool available(QString *why);
    static DbSettings settings();
    // Opens the shared connection on an empty database with the schema.
    static void openFresh();
    // The same with the schema up to `version` only, as an older program left it.
    static void openAtVersion(int version);
    // Empties every table of the open database (keeps the schema).
    static void clearTables();
    // Before each test: the settings point at the test database again, the
    // connection is opened again if a test closed it, and every table is empty.
    static void reset();
    // A second connection of the test's own to the same database, as another
    // client would hold (remove it with QSqlDatabase::removeDatabase(name)).
    static QSqlDatabase openOther(const QString &name);
    // The [database] section of a settings file that reaches the test database
    // (the password stays out: pass it in RAVLO_DB_PASSWORD).
    static QByteArray configText();
    // The MariaDB test server's process, from the pid file beside its socket
    // (RAVLO_TEST_MYSQL_SOCKET); 0 when unknown.
    static pid_t serverPid();
    static QString backendName() { return isMysql() ? QStringLiteral("mariadb") : QStringLiteral("sqlite"); }
};

// The first cell of a query's answer as text, or "<no row>".
QString firstCell(const QString &sql, const QVariantList &values = {});

} // namespace ravlo::test

// In a test's initTestCase(): skips the whole test when its backend is missing,
// but fails it under CI (the environment variable CI set), where a skipped
// MariaDB run would pass for a tested one.
#define RAVLO_REQUIRE_DB()                                                   \
    do {                                                                     \
        QString why_;                                                        \
        if (!ravlo::test::TestDb::available(&why_)) {                        \
            if (!qEnvironmentVariableIsEmpty("CI"))                          \
                QFAIL(qPrintable(why_ + QStringLiteral(" -- CI is set, so this counts as a failure"))); \
            QSKIP(qPrintable(why_));                                         \
        }                                                                    \
        ravlo::test::TestDb::openFresh();                                    \
    } while (0)

// Skips a test whose fault needs something of the test server's (its socket,
// its process) when that is missing, but fails it under CI, as above.
#define RAVLO_REQUIRE_SERVER_PART(present, why)                              \
    do {                                                                     \
        if (!(present)) {                                                    \
            if (!qEnvironmentVariableIsEmpty("CI"))                          \
                QFAIL(why " -- CI is set, so this counts as a failure");     \
            QSKIP(why);                                                      \
        }                                                                    \
    } while (0)
