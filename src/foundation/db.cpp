#include "foundation/db.h"
#include "foundation/prompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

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

bool g_inTransaction = false;
// The server dropped the connection: it is opened again before the next
// statement, never in the middle of a transaction and never by repeating the
// statement that failed (it may have been carried out).
bool g_lost = false;

bool connectionLost(const DbError &e)
{
    return e.number() == QLatin1String("2006") || e.number() == QLatin1String("2013");
}

[[noreturn]] void fail(const QSqlError &error)
{
    DbError e = toError(error);
    if (connectionLost(e))
        g_lost = true;
    throw e;
}

void reopenIfLost()
{
    if (!g_lost || g_inTransaction)
        return;
    Db::close();
    g_lost = true;   // until it opens again
    DbError e;
    if (!Db::tryOpen(Settings::current().db, &e))
        throw e;
    g_lost = false;
}

QSqlQuery run(const QString &sql, const QVariantList &values)
{
    reopenIfLost();
    if (!Db::isOpen())
        throw DbError(QStringLiteral("3704"), QStringLiteral("Operation is not allowed when the object is closed."));
    QSqlQuery q(Db::connection());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        fail(q.lastError());
    bindAll(q, values);
    if (!q.exec())
        fail(q.lastError());
    return q;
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
    return kind == MySql ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE");
}

bool Dialect::isRetryable(const QString &code) const
{
    static const QStringList mysql{QStringLiteral("1213"), QStringLiteral("1205"), QStringLiteral("1020")};
    static const QStringList sqlite{QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("261"),
                                    QStringLiteral("517")};
    return (kind == MySql ? mysql : sqlite).contains(code);
}

QString Dialect::schemaResource() const
{
    return kind == MySql ? QStringLiteral(":/schema/mysql.sql") : QStringLiteral(":/schema/sqlite.sql");
}

// ---- Db ----------------------------------------------------------------------

QSqlDatabase Db::connection() { return QSqlDatabase::database(QSqlDatabase::defaultConnection, false); }

bool Db::isOpen()
{
    return QSqlDatabase::contains(QSqlDatabase::defaultConnection) && connection().isOpen();
}

Dialect Db::dialect()
{
    Dialect d;
    d.kind = connection().driverName() == QLatin1String("QMYSQL") ? Dialect::MySql : Dialect::Sqlite;
    return d;
}

void Db::close()
{
    g_lost = false;
    if (!QSqlDatabase::contains(QSqlDatabase::defaultConnection))
        return;
    {
        QSqlDatabase db = connection();
        db.close();
    }
    QSqlDatabase::removeDatabase(QSqlDatabase::defaultConnection);
}

bool Db::tryOpen(const DbSettings &s, DbError *error)
{
    if (isOpen())
        return true;
    close();
    const bool mysql = s.isMysql();
    QSqlDatabase db = QSqlDatabase::addDatabase(mysql ? QStringLiteral("QMYSQL") : QStringLiteral("QSQLITE"));
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    bool ok = false;
    if (mysql) {
        db.setHostName(s.host);
        db.setPort(s.port);
        db.setDatabaseName(s.name);
        // No MYSQL_OPT_RECONNECT: a silently replaced session would run a retried
        // write outside its transaction.
        QStringList options{QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=5")};
        if (!s.sslCa.isEmpty())
            options << QStringLiteral("SSL_CA=") + s.sslCa;
        if (!s.sslCert.isEmpty())
            options << QStringLiteral("SSL_CERT=") + s.sslCert;
        if (!s.sslKey.isEmpty())
            options << QStringLiteral("SSL_KEY=") + s.sslKey;
        db.setConnectOptions(options.join(QLatin1Char(';')));
        ok = db.open(s.user, s.password);
    } else {
        const QFileInfo fi(s.path);
        QDir().mkpath(fi.absolutePath());
        db.setDatabaseName(s.path);
        ok = db.open();
    }
    if (!ok) {
        if (error)
            *error = toError(db.lastError());
        db = QSqlDatabase();
        close();
        return false;
    }
    db = QSqlDatabase();   // no handle may outlive a close() below
    try {
        QSqlQuery q(connection());
        if (mysql) {
            q.exec(QStringLiteral("SET NAMES utf8mb4"));
            // A frozen client must not hold row locks for long.
            q.exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 5"));
            q.exec(QStringLiteral("SET SESSION idle_write_transaction_timeout = 60"));
        } else {
            q.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
            q.exec(QStringLiteral("PRAGMA busy_timeout = 5000"));
        }
        q.finish();
        if (!mysql)
            createSchema();
    } catch (const DbError &e) {
        if (error)
            *error = e;
        close();
        return false;
    }
    return true;
}

bool Db::OpenConnection()
{
    if (isOpen())
        return true;
    for (;;) {
        DbError error;
        if (tryOpen(Settings::current().db, &error))
            return true;
        const Answer a = Prompter::get().message(
            QStringLiteral("COnnection Failure"),
            ErrorLabels::standard().format(error), Icon::Exclamation, Buttons::RetryCancel);
        if (a != Answer::Retry)
            return false;
    }
}

ResultSet Db::query(const QString &sql, const QVariantList &values)
{
    QSqlQuery q = run(sql, values);
    return ResultSet::fromQuery(q, dialect().kind == Dialect::Sqlite);
}

void Db::scan(const QString &sql, const QVariantList &values, const std::function<void(RowReader &)> &consume)
{
    QSqlQuery q = run(sql, values);
    RowReader reader(q, dialect().kind == Dialect::Sqlite);
    consume(reader);
    if (q.lastError().isValid())
        fail(q.lastError());
}

qint64 Db::ExecuteCommand(const QString &sql, const QVariantList &values)
{
    QSqlQuery q = run(sql, values);
    return q.numRowsAffected();
}

qint64 Db::insert(const QString &sql, const QVariantList &values)
{
    QSqlQuery q = run(sql, values);
    const QVariant id = q.lastInsertId();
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

void Db::createSchema()
{
    QFile f(dialect().schemaResource());
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("-1"), QStringLiteral("The schema file is missing from the program."));
    for (const QString &stmt : splitStatements(QString::fromUtf8(f.readAll())))
        ExecuteCommand(stmt);
}

void Db::transaction(const std::function<void()> &f, int attempts)
{
    const Dialect d = dialect();
    for (int attempt = 1;; ++attempt) {
        reopenIfLost();
        QSqlDatabase db = connection();
        bool begun = false;
        struct Flag {
            Flag() { g_inTransaction = true; }
            ~Flag() { g_inTransaction = false; }
        } inTransaction;
        try {
            if (d.kind == Dialect::MySql) {
                if (!db.transaction())
                    fail(db.lastError());
            } else {
                ExecuteCommand(d.beginStatement());
            }
            begun = true;
            f();
            if (d.kind == Dialect::MySql) {
                if (!db.commit())
                    fail(db.lastError());
            } else {
                ExecuteCommand(QStringLiteral("COMMIT"));
            }
            return;
        } catch (const DbError &e) {
            if (begun) {
                // A lock wait timeout undoes only the statement: roll back the rest.
                if (d.kind == Dialect::MySql)
                    db.rollback();
                else
                    ignoreErrors([] { ExecuteCommand(QStringLiteral("ROLLBACK")); });
            }
            if (attempt >= attempts || !d.isRetryable(e.number()))
                throw;
            QThread::msleep(20 * attempt + QRandomGenerator::global()->bounded(30));
        } catch (...) {
            if (begun) {
                if (d.kind == Dialect::MySql)
                    db.rollback();
                else
                    ignoreErrors([] { ExecuteCommand(QStringLiteral("ROLLBACK")); });
            }
            throw;
        }
    }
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
