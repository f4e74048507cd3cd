#include "foundation/db.h"
#include "foundation/moneyformat.h"
#include "foundation/mysqltls.h"
#include "foundation/prompter.h"
#include "foundation/privatefiles.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlDriver>
#include <QThread>
#include <QUuid>
#include <QHash>
#include <memory>
#include <unordered_map>
#include <cstring>
#include <iterator>
#include <sqlite3.h>

namespace ravlo {

namespace {

DbError toError(const QSqlError &e)
{
    QString number = e.nativeErrorCode();
    if (number.isEmpty())
        number = QString::number(int(e.type()) == 0 ? -1 : -int(e.type()));
    QString text = e.databaseText().trimmed();
    if (text.isEmpty())
        text = e.text().trimmed();
    if (!e.driverText().isEmpty() && !text.contains(e.driverText()))
        text = e.driverText() + QStringLiteral(": ") + text;
    return DbError(number, text);
}

void bindAll(QSqlQuery &q, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
}

// The transaction guard's state. Doomed: the server rolled the transaction
// back (or may have); every statement until the guard ends fails with this error.
enum class Tx { None, Open, Doomed };
Tx g_tx = Tx::None;
DbError g_doom;
// The server dropped the connection: it is opened again before the next
// statement, never in the middle of a transaction and never by repeating the
// statement that failed (it may have been carried out).
bool g_lost = false;
// The server of the settings' list the connection is (or was last) open on; the
// next connection tries the one after it first.
int g_server = -1;
// The server session of the open MariaDB connection (connection id, server start).
ServerSession g_session;
// Operations whose COMMIT was lost and whose old session was not yet shown gone.
QHash<QString, ServerSession> g_pending;

// Galera: 1047, the node is not ready (joining, or cut off from the cluster);
// 1180, the node lost the cluster while replicating. The node is no better
// than gone: the next statement goes to another one.
bool nodeNotReady(const QString &code)
{
    return code == QLatin1String("1047") || code == QLatin1String("1180");
}

// MariaDB errors that undo only the failed statement and leave the transaction
// as it was; after any other error nothing more runs in the transaction.
bool statementOnlyMySql(const QString &code)
{
    static const QStringList codes{
        QStringLiteral("1062"), QStringLiteral("1048"), QStringLiteral("1406"), QStringLiteral("1264"),
        QStringLiteral("1366"), QStringLiteral("1292"), QStringLiteral("1265"), QStringLiteral("1452"),
        QStringLiteral("1451"), QStringLiteral("1216"), QStringLiteral("1217"), QStringLiteral("3819"),
        QStringLiteral("4025")};
    return codes.contains(code);
}

sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(h.constData());
}

// Did this failure end the open transaction on the server's side?
bool endsTransaction(const DbError &e)
{
    const Dialect d = Db::dialect();
    if (d.kind == Dialect::MySql)
        return !statementOnlyMySql(e.number());
    // SQLite says itself whether it rolled the transaction back.
    sqlite3 *h = sqliteHandle(Db::connection());
    return d.isRetryable(e.number()) || !h || sqlite3_get_autocommit(h) != 0;
}

[[noreturn]] void fail(const QSqlError &error)
{
    DbError e = toError(error);
    if (Db::dialect().isConnectionLost(e.number()) || (Db::dialect().kind == Dialect::MySql && nodeNotReady(e.number())))
        g_lost = true;
    if (g_tx == Tx::Open && endsTransaction(e)) {
        g_tx = Tx::Doomed;
        g_doom = e;
    }
    throw e;
}

void refuseIfDoomed()
{
    if (g_tx == Tx::Doomed)
        throw DbError(g_doom.number(),
                      QStringLiteral("The transaction was rolled back after an earlier failure; nothing more "
                                     "runs in it. (%1)").arg(g_doom.description()));
}

void reopenIfLost()
{
    if (!g_lost || g_tx != Tx::None)
        return;
    Db::close();
    DbError e;
    if (!Db::tryOpen(Settings::current().db, &e)) {
        g_lost = true;   // tryOpen's close() cleared it: try again before the next statement
        throw e;
    }
    g_lost = false;
}

void requireOpen()
{
    if (!Db::isOpen())
        throw DbError(QStringLiteral("3704"), QStringLiteral("Operation is not allowed when the object is closed."));
}

void checkUsable()
{
    refuseIfDoomed();
    reopenIfLost();
    requireOpen();
}

QSqlQuery run(const QString &sql, const QVariantList &values)
{
    checkUsable();
    QSqlQuery q(Db::connection());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        fail(q.lastError());
    bindAll(q, values);
    if (!q.exec())
        fail(q.lastError());
    return q;
}

// Statements stay prepared on the connection and run again with new values:
// the server parses each once, and every later run saves a round trip. They
// go with the connection (Db::close).
std::unordered_map<QString, std::unique_ptr<QSqlQuery>> g_prepared;

// Runs a kept statement and hands it to `use` before making it ready for the
// next run; `use` must not run another statement.
template <class F>
auto runKept(const QString &sql, const QVariantList &values, F &&use)
{
    checkUsable();
    auto it = g_prepared.find(sql);
    if (it == g_prepared.end()) {
        if (g_prepared.size() >= 256)
            g_prepared.clear();
        auto q = std::make_unique<QSqlQuery>(Db::connection());
        q->setForwardOnly(true);
        if (!q->prepare(sql))
            fail(q->lastError());
        it = g_prepared.emplace(sql, std::move(q)).first;
    }
    QSqlQuery &q = *it->second;
    bindAll(q, values);
    if (!q.exec()) {
        const QSqlError error = q.lastError();
        g_prepared.erase(it);
        fail(error);
    }
    auto done = qScopeGuard([&q] { q.finish(); });
    return use(q);
}

// Transaction control and session statements go as plain text: not every
// server prepares them.
QSqlQuery runPlain(const QString &sql)
{
    requireOpen();
    QSqlQuery q(Db::connection());
    q.setForwardOnly(true);
    if (!q.exec(sql))
        fail(q.lastError());
    return q;
}

// SQLite's "AMOUNT" collation: stored decimal texts in exact numeric order.
int compareAmountTexts(void *, int na, const void *pa, int nb, const void *pb)
{
    return compareStoredDecimals(QByteArrayView(static_cast<const char *>(pa), na),
                                 QByteArrayView(static_cast<const char *>(pb), nb));
}

bool isIdentifier(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

// Splits a schema file into statements; a trigger body keeps its inner ';'.
QStringList splitStatements(const QString &script)
{
    QStringList out;
    QString current;
    bool inTrigger = false;
    for (const QString &rawLine : script.split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        if (line.startsWith(QLatin1String("--")) || (line.isEmpty() && current.isEmpty()))
            continue;
        current += rawLine + QLatin1Char('\n');
        if (line.startsWith(QLatin1String("CREATE TRIGGER"), Qt::CaseInsensitive))
            inTrigger = true;
        const bool ends = inTrigger ? line.compare(QLatin1String("END;"), Qt::CaseInsensitive) == 0
                                    : line.endsWith(QLatin1Char(';'));
        if (ends) {
            QString stmt = current.trimmed();
            if (!inTrigger)
                stmt.chop(1);
            out << stmt;
            current.clear();
            inTrigger = false;
        }
    }
    if (!current.trimmed().isEmpty())
        out << current.trimmed();
    return out;
}

} // namespace

// ---- Dialect -----------------------------------------------------------------

QString Dialect::quoteIdentifier(const QString &name) const
{
    // Only ever called with fixed column names; refuse anything else outright.
    if (!isIdentifier(name))
        throw DbError(QStringLiteral("-1"), QStringLiteral("Invalid column name."));
    return kind == MySql ? QLatin1Char('`') + name + QLatin1Char('`')
                         : QLatin1Char('"') + name + QLatin1Char('"');
}

QString Dialect::beginStatement() const
{
    // A deferred BEGIN on SQLite fails at once with SQLITE_BUSY_SNAPSHOT when it
    // upgrades to a writer; IMMEDIATE waits for the other writer instead.
    return kind == MySql ? QStringLiteral("START TRANSACTION") : QStringLiteral("BEGIN IMMEDIATE");
}

bool Dialect::isDuplicateKey(const QString &code) const
{
    // SQLite: SQLITE_CONSTRAINT_UNIQUE and SQLITE_CONSTRAINT_PRIMARYKEY.
    return kind == MySql ? code == QLatin1String("1062")
                         : (code == QLatin1String("2067") || code == QLatin1String("1555"));
}

bool Dialect::isConnectionLost(const QString &code) const
{
    // 4031: the server ended an idle connection.
    return kind == MySql
        && (code == QLatin1String("2006") || code == QLatin1String("2013") || code == QLatin1String("4031"));
}

QString Dialect::compareAmount(const QString &column, const QString &op) const
{
    static const QStringList ops{QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("<"),
                                 QStringLiteral("<="), QStringLiteral(">"), QStringLiteral(">=")};
    if (!ops.contains(op))
        throw DbError(QStringLiteral("-1"), QStringLiteral("Invalid comparison."));
    return kind == MySql ? quoteIdentifier(column) + QLatin1Char(' ') + op + QStringLiteral(" CAST(? AS DECIMAL(20,8))")
                         : orderAmount(column) + QLatin1Char(' ') + op + QStringLiteral(" ?");
}

QString Dialect::orderAmount(const QString &column) const
{
    return kind == MySql ? quoteIdentifier(column) : quoteIdentifier(column) + QStringLiteral(" COLLATE AMOUNT");
}

QString Dialect::lockRows() const { return kind == MySql ? QStringLiteral(" FOR UPDATE") : QString(); }

namespace {
// The schema steps in order; a new step is one more name here and one file per dialect.
constexpr const char *kSchemaSteps[] = {"001_base",       "002_unique_usernames", "003_audit",
                                        "004_operations", "005_password_reset",   "006_code_sequences"};
} // namespace

QString Dialect::migrationResource(int step) const
{
    if (step < 1 || step > latestSchemaVersion())
        return {};
    return QStringLiteral(":/schema/%1/%2.sql")
        .arg(kind == MySql ? QStringLiteral("mysql") : QStringLiteral("sqlite"), QLatin1String(kSchemaSteps[step - 1]));
}

int Dialect::latestSchemaVersion() { return int(std::size(kSchemaSteps)); }

bool Dialect::isRetryable(const QString &code) const
{
    // 1047 and 1180: a Galera node that is not ready; the rerun goes to another node.
    static const QStringList mysql{QStringLiteral("1213"), QStringLiteral("1205"), QStringLiteral("1020"),
                                   QStringLiteral("1047"), QStringLiteral("1180")};
    static const QStringList sqlite{QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("261"),
                                    QStringLiteral("517")};
    return (kind == MySql ? mysql : sqlite).contains(code);
}

// ---- Db ----------------------------------------------------------------------

QSqlDatabase Db::connection() { return QSqlDatabase::database(QSqlDatabase::defaultConnection, false); }

bool Db::isOpen()
{
    return QSqlDatabase::contains(QSqlDatabase::defaultConnection) && connection().isOpen();
}

Dialect Db::dialect()
{
    // While the connection is closed (lost, or not yet open) the settings say
    // which server it will be.
    const QString driver = connection().driverName();
    Dialect d;
    d.kind = driver == QLatin1String("QMYSQL") || (driver.isEmpty() && Settings::current().db.isMysql())
        ? Dialect::MySql
        : Dialect::Sqlite;
    return d;
}

void Db::close()
{
    g_lost = false;
    g_session = {};
    g_prepared.clear();
    if (!QSqlDatabase::contains(QSqlDatabase::defaultConnection))
        return;
    {
        QSqlDatabase db = connection();
        db.close();
    }
    QSqlDatabase::removeDatabase(QSqlDatabase::defaultConnection);
}

namespace {

// Opens the shared connection on one server (for SQLite: the file) and sets the
// session up; on failure leaves it closed and fills *error.
bool openOne(const DbSettings &s, const DbSettings::Server &server, DbError *error)
{
    using ravlo::Db;
    Db::close();
    const bool mysql = s.isMysql();
    QSqlDatabase db = QSqlDatabase::addDatabase(mysql ? QStringLiteral("QMYSQL") : QStringLiteral("QSQLITE"));
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    bool ok = false;
    if (mysql) {
        db.setHostName(server.host);
        db.setPort(server.port);
        db.setDatabaseName(s.name);
        // No MYSQL_OPT_RECONNECT: a silently replaced session would run a retried
        // write outside its transaction. Read and write timeouts: a frozen server
        // gives error 2013 instead of a window that hangs.
        QStringList options{QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1").arg(s.connectTimeout),
                            QStringLiteral("MYSQL_OPT_READ_TIMEOUT=%1").arg(s.readTimeout),
                            QStringLiteral("MYSQL_OPT_WRITE_TIMEOUT=%1").arg(s.writeTimeout)};
        if (!s.sslCa.isEmpty())
            options << QStringLiteral("SSL_CA=") + s.sslCa;
        if (!s.sslCert.isEmpty())
            options << QStringLiteral("SSL_CERT=") + s.sslCert;
        if (!s.sslKey.isEmpty())
            options << QStringLiteral("SSL_KEY=") + s.sslKey;
        db.setConnectOptions(options.join(QLatin1Char(';')));
        // With TLS files given, a server without TLS or with a certificate that
        // does not name the host is refused before the password goes out.
        const RequiredTls tls(s.requiresTls());
        ok = db.open(s.user, s.password);
        QString refusal;
        if (tls.required() && !tls.applied())
            refusal = QStringLiteral("TLS could not be required for the connection to %1:%2; it was closed.")
                          .arg(server.host).arg(server.port);
        else if (!ok && tls.required() && db.lastError().nativeErrorCode() == QLatin1String("2026"))
            refusal = QStringLiteral("The server %1:%2 was refused: the ssl_ settings require TLS and a certificate "
                                     "from ssl_ca that names the host (%3).")
                          .arg(server.host).arg(server.port).arg(toError(db.lastError()).description());
        if (!refusal.isEmpty()) {
            if (error)
                *error = DbError(QStringLiteral("2026"), refusal);
            db = QSqlDatabase();
            Db::close();
            return false;
        }
    } else {
        try {
            if (s.path != QLatin1String(":memory:"))
                preparePrivateFile(QFileInfo(s.path).absoluteFilePath());   // 0600 in 0700 folders: a wallet is private
        } catch (const Failure &e) {
            if (error)
                *error = DbError(e.number(), e.description());
            db = QSqlDatabase();
            Db::close();
            return false;
        }
        db.setDatabaseName(s.path);
        ok = db.open();
    }
    if (!ok) {
        if (error)
            *error = toError(db.lastError());
        db = QSqlDatabase();
        Db::close();
        return false;
    }
    db = QSqlDatabase();   // no handle may outlive a close() below
    try {
        if (mysql) {
            // A frozen client must not hold row locks for long. MySQL has no idle
            // transaction timeout: its idle-connection timeout ends the same hold.
            const QString idle = QString::number(qMax(60, s.readTimeout));
            Db::applySession({{QStringLiteral("SET NAMES utf8mb4"), {}},
                              {QStringLiteral("SET SESSION innodb_lock_wait_timeout = 5"), {}},
                              {QStringLiteral("SET SESSION idle_write_transaction_timeout = ") + idle,
                               QStringLiteral("SET SESSION wait_timeout = ") + idle}});
            // Who this session is, so that a COMMIT lost on it can be settled:
            // the session is killed and shown gone from a new connection.
            QSqlQuery who = runPlain(QStringLiteral(
                "SELECT CONNECTION_ID(), UNIX_TIMESTAMP() - CAST(VARIABLE_VALUE AS SIGNED) "
                "FROM information_schema.GLOBAL_STATUS WHERE VARIABLE_NAME = 'UPTIME'"));
            if (who.next())
                g_session = {-1, who.value(0).toLongLong(), who.value(1).toLongLong()};
            // A Galera node (wsrep_on; MySQL lacks the variable, plain MariaDB has it OFF).
            QSqlQuery wsrep = runPlain(QStringLiteral("SHOW VARIABLES LIKE 'wsrep_on'"));
            if (wsrep.next() && wsrep.value(1).toString().compare(QLatin1String("ON"), Qt::CaseInsensitive) == 0) {
                // A joining or cut-off node accepts the connection but refuses the
                // first real statement: go to the next node now instead.
                QSqlQuery ready = runPlain(QStringLiteral("SHOW STATUS LIKE 'wsrep_ready'"));
                if (!ready.next() || ready.value(1).toString().compare(QLatin1String("ON"), Qt::CaseInsensitive) != 0)
                    throw DbError(QStringLiteral("1047"), QStringLiteral("The cluster node %1:%2 is not ready for use.")
                                                              .arg(server.host).arg(server.port));
                // Reads and START TRANSACTION wait until this node has applied every
                // write the cluster committed before them: a balance checked here
                // sees a send made on another node a moment ago.
                runPlain(QStringLiteral("SET SESSION wsrep_sync_wait = 1"));
            }
        } else {
            sqlite3 *h = sqliteHandle(Db::connection());
            if (!h || sqlite3_create_collation_v2(h, "AMOUNT", SQLITE_UTF8, nullptr, compareAmountTexts, nullptr)
                    != SQLITE_OK)
                throw DbError(QStringLiteral("-1"), QStringLiteral("The amount collation could not be registered."));
            auto pragma = [](const QString &sql, const QString &expected) {
                QSqlQuery q = runPlain(sql);
                const QString got = q.next() ? q.value(0).toString() : QString();
                if (got.compare(expected, Qt::CaseInsensitive) != 0)
                    throw DbError(QStringLiteral("-1"), QStringLiteral("\"%1\" gave \"%2\" instead of \"%3\".")
                                                            .arg(sql, got, expected));
            };
            pragma(QStringLiteral("PRAGMA journal_mode = WAL"), QStringLiteral("wal"));
            pragma(QStringLiteral("PRAGMA busy_timeout = %1").arg(s.busyTimeoutMs), QString::number(s.busyTimeoutMs));
            Db::migrate();
        }
    } catch (const DbError &e) {
        if (error)
            *error = e;
        Db::close();
        return false;
    }
    return true;
}

} // namespace

bool Db::tryOpen(const DbSettings &s, DbError *error)
{
    if (isOpen())
        return true;
    if (!s.isMysql())
        return openOne(s, {}, error);
    // Round robin from the server after the current one: a node that was lost
    // is tried last.
    const QList<DbSettings::Server> servers = s.servers();
    const int n = int(servers.size());
    QStringList failures;
    DbError last;
    for (int i = 1; i <= n; ++i) {
        const int k = ((g_server < 0 ? -1 : g_server % n) + i) % n;
        if (openOne(s, servers.at(k), &last)) {
            g_server = k;
            g_session.server = k;
            return true;
        }
        failures << QStringLiteral("%1:%2: %3").arg(servers.at(k).host).arg(servers.at(k).port).arg(last.description());
    }
    if (error)
        *error = n == 1 ? last
                        : DbError(last.number(), QStringLiteral("No server of the list could be reached. %1")
                                                     .arg(failures.join(QStringLiteral("; "))));
    return false;
}

void Db::applySession(const QList<SessionSetting> &settings)
{
    for (const SessionSetting &setting : settings) {
        try {
            runPlain(setting.statement);
        } catch (const DbError &e) {
            // 1193: the server has no such variable; use its equivalent.
            if (setting.fallback.isEmpty() || e.number() != QLatin1String("1193"))
                throw;
            runPlain(setting.fallback);
        }
    }
}

bool Db::OpenConnection()
{
    if (isOpen())
        return true;
    for (;;) {
        DbError error;
        if (tryOpen(Settings::current().db, &error)) {
            // The program does not change a server's schema (it may lack the
            // rights); the administrator brings it up to date.
            const int version = schemaVersion();
            if (version >= Dialect::latestSchemaVersion())
                return true;
            close();
            error = DbError(QStringLiteral("-1"),
                            QStringLiteral("The database has schema version %1; this program needs version %2. "
                                           "Run ravloctl init-db to bring it up to date.")
                                .arg(version).arg(Dialect::latestSchemaVersion()));
        }
        const Answer a = Prompter::get().message(
            QStringLiteral("COnnection Failure"),
            ErrorLabels::standard().format(error), Icon::Exclamation, Buttons::RetryCancel);
        if (a != Answer::Retry)
            return false;
    }
}

ResultSet Db::query(const QString &sql, const QVariantList &values)
{
    const bool sqlite = dialect().kind == Dialect::Sqlite;
    return runKept(sql, values, [sqlite](QSqlQuery &q) { return ResultSet::fromQuery(q, sqlite); });
}

void Db::scan(const QString &sql, const QVariantList &values, const std::function<void(RowReader &)> &consume)
{
    QSqlQuery q = run(sql, values);
    RowReader reader(q, dialect().kind == Dialect::Sqlite);
    consume(reader);
    if (q.lastError().isValid())
        fail(q.lastError());
}

QVector<QStringList> Db::textRows(const QString &sql, const QVariantList &values, int columns)
{
    QVector<QStringList> out;
    scan(sql, values, [&](RowReader &r) {
        while (r.next()) {
            QStringList row;
            row.reserve(columns);
            for (int c = 0; c < columns; ++c)
                row.append(r.text(c));
            out.append(std::move(row));
        }
    });
    return out;
}

qint64 Db::ExecuteCommand(const QString &sql, const QVariantList &values)
{
    return runKept(sql, values, [](QSqlQuery &q) { return qint64(q.numRowsAffected()); });
}

qint64 Db::insert(const QString &sql, const QVariantList &values)
{
    const QVariant id = runKept(sql, values, [](QSqlQuery &q) { return q.lastInsertId(); });
    if (!id.isValid())
        throw DbError(QStringLiteral("-1"), QStringLiteral("The new row's number could not be read."));
    return id.toLongLong();
}

qint64 Db::GetNextID(const QString &table)
{
    if (!isIdentifier(table))
        throw DbError(QStringLiteral("-1"), QStringLiteral("Invalid table name."));
    const ResultSet rs = query(QStringLiteral("SELECT MAX(id) AS maxid FROM ") + dialect().quoteIdentifier(table));
    if (rs.rowCount() == 0 || rs.isNull(QStringLiteral("maxid")))
        return 1;
    bool ok = false;
    const qint64 highest = rs.text(QStringLiteral("maxid")).toLongLong(&ok);
    if (!ok)
        throw DbError(QStringLiteral("-1"), QStringLiteral("The highest id of %1 is not a whole number.").arg(table));
    return highest + 1;
}

namespace {

int readSchemaVersion()
{
    const ResultSet rs = Db::query(QStringLiteral("SELECT MAX(version) AS v FROM schema_version"));
    return rs.rowCount() == 0 || rs.isNull(QStringLiteral("v")) ? 0 : rs.text(QStringLiteral("v")).toInt();
}

void runSchemaFile(const QString &resource)
{
    QFile f(resource);
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("-1"), QStringLiteral("The schema step %1 is missing from the program.").arg(resource));
    for (const QString &stmt : splitStatements(QString::fromUtf8(f.readAll())))
        Db::ExecuteCommand(stmt);
}

// Step 6: back-office user names that its unique key would refuse, compared as
// the key compares them.
void checkBackOfficeUserNames()
{
    const QString group = Db::dialect().kind == Dialect::MySql ? QStringLiteral("Username")
                                                               : QStringLiteral("Username COLLATE NOCASE");
    const ResultSet rs = Db::query(QStringLiteral("SELECT MIN(Username) AS name, COUNT(*) AS n FROM tbluser WHERE "
                                                  "Username IS NOT NULL GROUP BY %1 HAVING COUNT(*) > 1 "
                                                  "ORDER BY MIN(Username)").arg(group));
    QStringList names;
    for (int r = 0; r < rs.rowCount(); ++r)
        names << QStringLiteral("\"%1\" (%2 users)").arg(rs.text(r, 0), rs.text(r, 1));
    if (!names.isEmpty())
        throw DbError(QStringLiteral("1062"),
                      QStringLiteral("Back-office user names must be unique, but these are used by more than one "
                                     "user (letter case aside): %1. Rename or remove the extra users (table tbluser), "
                                     "then run ravloctl init-db again.").arg(names.join(QStringLiteral(", "))));
}

// Checks that must hold before a step can run; a failure says what to fix.
void checkBeforeStep(int step)
{
    if (step == 6)
        checkBackOfficeUserNames();
    if (step != 2)
        return;
    const Dialect d = Db::dialect();
    // The names that the unique key would refuse, compared as the key compares them.
    const QString group = d.kind == Dialect::MySql ? QStringLiteral("username")
                                                   : QStringLiteral("username COLLATE NOCASE");
    const ResultSet rs = Db::query(QStringLiteral("SELECT MIN(username) AS name, COUNT(*) AS n FROM users "
                                                  "GROUP BY %1 HAVING COUNT(*) > 1 ORDER BY MIN(username)")
                                       .arg(group));
    if (rs.rowCount() == 0)
        return;
    QStringList names;
    for (int r = 0; r < rs.rowCount(); ++r)
        names << QStringLiteral("\"%1\" (%2 accounts)").arg(rs.text(r, 0), rs.text(r, 1));
    throw DbError(QStringLiteral("1062"),
                  QStringLiteral("User names must be unique, but these are used by more than one account "
                                 "(letter case aside): %1. Rename or remove the extra accounts, then run "
                                 "ravloctl init-db again.").arg(names.join(QStringLiteral(", "))));
}

} // namespace

int Db::schemaVersion()
{
    try {
        return readSchemaVersion();
    } catch (const DbError &) {
        return 0;   // no version table yet
    }
}

void Db::migrate(int upTo)
{
    const Dialect d = dialect();
    const int latest = Dialect::latestSchemaVersion();
    const int target = upTo > 0 ? qMin(upTo, latest) : latest;
    ExecuteCommand(d.kind == Dialect::MySql
                       ? QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version (version INT NOT NULL PRIMARY KEY, "
                                        "applied_at VARCHAR(40) NULL) ENGINE=InnoDB")
                       : QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL PRIMARY KEY, "
                                        "applied_at TEXT NULL)"));
    if (const int v = readSchemaVersion(); v >= target && v <= latest)
        return;   // the usual case: nothing to do, no lock taken
    // MariaDB cannot undo DDL: one migrating client at a time, each step recorded
    // right after it ran. SQLite runs each step in one transaction.
    bool locked = false;
    if (d.kind == Dialect::MySql) {
        const ResultSet lock = query(QStringLiteral("SELECT GET_LOCK('ravlo.schema', 60) AS ok"));
        if (lock.text(QStringLiteral("ok")) != QLatin1String("1"))
            throw DbError(QStringLiteral("-1"), QStringLiteral("Another program is changing the schema; try again later."));
        locked = true;
    }
    auto unlock = qScopeGuard([&] {
        if (locked)
            ignoreErrors([] { query(QStringLiteral("SELECT RELEASE_LOCK('ravlo.schema')")); });
    });
    // Each step reads the version again inside its own lock, so clients that
    // start together run every step once.
    for (;;) {
        bool done = false;
        auto step = [&] {
            const int current = readSchemaVersion();
            if (current > latest)
                throw DbError(QStringLiteral("-1"),
                              QStringLiteral("The database has schema version %1, made by a newer RAVLO; this "
                                             "program knows versions up to %2.").arg(current).arg(latest));
            if (current >= target) {
                done = true;
                return;
            }
            checkBeforeStep(current + 1);
            runSchemaFile(d.migrationResource(current + 1));
            ExecuteCommand(QStringLiteral("INSERT INTO schema_version (version, applied_at) VALUES (?, ?)"),
                           {current + 1, QDateTime::currentDateTimeUtc().toString(Qt::ISODate)});
        };
        if (d.kind == Dialect::Sqlite)
            transaction(step);
        else
            step();
        if (done)
            return;
    }
}

bool Db::inTransaction() { return g_tx != Tx::None; }

void Db::transaction(const std::function<void()> &f, int attempts)
{
    if (g_tx != Tx::None)
        throw DbError(QStringLiteral("-1"), QStringLiteral("A transaction is already open; transactions do not nest."));
    for (int attempt = 1;; ++attempt) {
        reopenIfLost();
        const Dialect d = dialect();
        bool begun = false;
        auto end = qScopeGuard([] { g_tx = Tx::None; });
        try {
            runPlain(d.beginStatement());
            begun = true;
            const ServerSession session = g_session;
            g_tx = Tx::Open;
            f();
            refuseIfDoomed();
            try {
                runPlain(QStringLiteral("COMMIT"));
            } catch (const DbError &e) {
                // A Galera node that lost the cluster during COMMIT (1180) may have
                // sent the changes before it was cut off: as unknown as a lost
                // connection. A conflict (1213) is certain and reruns below.
                if (d.isConnectionLost(e.number()) || (d.kind == Dialect::MySql && e.number() == QLatin1String("1180")))
                    throw CommitUnknownError(e.number(),
                                             QStringLiteral("The connection was lost while the changes were being "
                                                            "saved; they may or may not have been saved. (%1)")
                                                 .arg(e.description()),
                                             session);
                throw;
            }
            return;
        } catch (const CommitUnknownError &) {
            throw;
        } catch (const DbError &e) {
            if (begun && !g_lost) {
                // A lock wait timeout undoes only the statement: roll back the rest.
                g_tx = Tx::Open;
                ignoreErrors([] { runPlain(QStringLiteral("ROLLBACK")); });
            }
            // A connection found lost by START TRANSACTION did nothing yet: begin
            // again on a new one.
            const bool lostBeforeBegin = !begun && g_lost;
            if (attempt >= attempts || !(d.isRetryable(e.number()) || lostBeforeBegin))
                throw;
        } catch (...) {
            if (begun && !g_lost) {
                g_tx = Tx::Open;
                ignoreErrors([] { runPlain(QStringLiteral("ROLLBACK")); });
            }
            throw;
        }
        QThread::msleep(20 * attempt + QRandomGenerator::global()->bounded(30));
    }
}

// ---- exactly once -------------------------------------------------------------

namespace {

bool waitUntil(const std::function<bool()> &done, int seconds)
{
    QDeadlineTimer deadline(qint64(seconds) * 1000);
    for (;;) {
        if (done())
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(100);
    }
}

QString statusValue(const QString &name)
{
    QSqlQuery q = runPlain(QStringLiteral("SHOW STATUS LIKE '%1'").arg(name));
    return q.next() ? q.value(1).toString() : QString();
}

// Ends the session a COMMIT was lost on and waits until it is gone: then it
// can no longer commit, and what the database holds is final. False, with the
// reason, when that cannot be shown. Leaves the shared connection open on
// whichever server answered (or closed).
bool endSession(const ServerSession &old, QString *why)
{
    const DbSettings s = Settings::current().db;
    const QList<DbSettings::Server> servers = s.servers();
    Db::close();
    DbError e;
    if (old.server >= 0 && old.server < servers.size() && openOne(s, servers.at(old.server), &e)) {
        g_server = old.server;
        g_session.server = old.server;
        // Started again since (a new start time, or ids counted from the
        // beginning): every session of before ended with it.
        if (qAbs(g_session.bootTime - old.bootTime) > 1 || g_session.connectionId <= old.connectionId)
            return true;
        try {
            runPlain(QStringLiteral("KILL CONNECTION %1").arg(old.connectionId));
        } catch (const DbError &k) {
            if (k.number() != QLatin1String("1094"))   // 1094: no such session any more
                throw;
        }
        // A killed session stays in the list until its statement has ended,
        // also a COMMIT that is writing: gone from the list, it is done for good.
        const bool gone = waitUntil(
            [&] {
                return Db::query(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = ?"),
                                 {old.connectionId})
                           .text(0, 0)
                    == QLatin1String("0");
            },
            Db::kSettleSeconds);
        if (!gone)
            *why = QStringLiteral("the session that was saving (%1) did not end in %2 s")
                       .arg(old.connectionId).arg(Db::kSettleSeconds);
        return gone;
    }
    *why = e.description();
    if (servers.size() < 2 || old.server < 0 || old.server >= servers.size())
        return false;
    // A cluster node that cannot be reached can still commit while the others
    // count it in; once the cluster has left it out, it cannot.
    const DbSettings::Server lost = servers.at(old.server);
    const QString address = lost.host.contains(QLatin1Char(':')) ? QStringLiteral("[%1]:%2").arg(lost.host).arg(lost.port)
                                                                  : QStringLiteral("%1:%2").arg(lost.host).arg(lost.port);
    const bool evicted = waitUntil(
        [&] {
            Db::close();
            DbError other;
            if (!Db::tryOpen(s, &other) || g_server == old.server)
                return false;
            const QStringList members = statusValue(QStringLiteral("wsrep_incoming_addresses")).split(QLatin1Char(','));
            return statusValue(QStringLiteral("wsrep_cluster_status")) == QLatin1String("Primary")
                && !members.contains(address);
        },
        Db::kSettleSeconds);
    if (!evicted)
        *why = QStringLiteral("%1 cannot be reached and the cluster still counts it in").arg(address);
    return evicted;
}

// The earlier attempt of an operation whose COMMIT was lost: true when it was
// saved, false when it provably was not; OutcomeUnknown when that cannot be shown.
bool settle(const QString &opId, const CommitUnknownError &lost, const std::function<bool()> &recorded)
{
    QString why;
    bool gone = false;
    try {
        gone = endSession(lost.session(), &why);
        if (gone) {
            const bool saved = recorded();
            g_pending.remove(opId);
            return saved;
        }
    } catch (const DbError &e) {
        why = e.description();
    }
    if (!gone)
        g_pending.insert(opId, lost.session());
    throw OutcomeUnknown(lost.number(),
                         QStringLiteral("The connection was lost while the changes were being saved, and it cannot "
                                        "be told yet whether they were saved (%1). Check before trying again; "
                                        "trying again checks first and never saves twice. Operation %2.")
                             .arg(why, opId),
                         opId);
}

} // namespace

QString Db::newOperationId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

Db::Outcome Db::once(const QString &opId, const std::function<void()> &f, const std::function<bool()> &recorded)
{
    if (const auto pending = g_pending.constFind(opId); pending != g_pending.cend()) {
        const CommitUnknownError earlier(QStringLiteral("2013"), QString(), pending.value());
        if (settle(opId, earlier, recorded))
            return Outcome::SavedBefore;
    }
    try {
        transaction(f);
        return Outcome::Saved;
    } catch (const CommitUnknownError &lost) {
        if (settle(opId, lost, recorded))
            return Outcome::Saved;
        throw DbError(lost.number(), QStringLiteral("The connection was lost while the changes were being saved; "
                                                    "they were not saved and nothing was written."));
    }
}

std::optional<QString> Db::journalReference(const QString &opId)
{
    const ResultSet rs = query(QStringLiteral("SELECT reference FROM operations WHERE op_id = ?"), {opId});
    if (rs.rowCount() == 0)
        return std::nullopt;
    return rs.text(0, 0);
}

Db::Outcome Db::journaled(const QString &opId, const QString &kind, const std::function<QString()> &f)
{
    bool before = false;
    const Outcome outcome = once(
        opId,
        [&] {
            // First, so that an attempt that was saved before stops here: the
            // key refuses the id a second time (and waits for a session still saving it).
            try {
                ExecuteCommand(QStringLiteral("INSERT INTO operations (op_id, kind, created_at) VALUES (?, ?, ?)"),
                               {opId, kind, QDateTime::currentDateTimeUtc().toString(Qt::ISODate)});
            } catch (const DbError &e) {
                if (!dialect().isDuplicateKey(e.number()))
                    throw;
                before = true;
                return;
            }
            const QString reference = f();
            ExecuteCommand(QStringLiteral("UPDATE operations SET reference = ? WHERE op_id = ?"), {reference, opId});
        },
        [&] { return journalReference(opId).has_value(); });
    return before ? Outcome::SavedBefore : outcome;
}

// ---- search helpers ------------------------------------------------------------

QString likePrefixPattern(const QString &typed)
{
    QString out;
    out.reserve(typed.size() + 2);
    for (const QChar c : typed) {
        if (c == QLatin1Char('!') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('!');
        out += c;
    }
    out += QLatin1Char('%');
    return out;
}

QString likeClause(const QString &quotedColumn)
{
    return quotedColumn + QStringLiteral(" LIKE ? ESCAPE '!'");
}

std::optional<QString> ColumnMap::column(const QString &key) const
{
    for (const auto &p : m_map)
        if (p.first == key)
            return p.second;
    return std::nullopt;
}

QString ColumnMap::quoted(const QString &key) const
{
    const auto c = column(key);
    if (!c)
        throw DbError(QStringLiteral("-1"), QStringLiteral("Unknown search column: %1").arg(key));
    return Db::dialect().quoteIdentifier(*c);
}

} // namespace ravlo
