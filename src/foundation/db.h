#pragma once

#include "foundation/errors.h"
#include "foundation/resultset.h"
#include "foundation/settings.h"

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <optional>

namespace ravlo {

// Everything that differs between MariaDB/MySQL and SQLite.
struct Dialect {
    enum Kind { MySql, Sqlite };
    Kind kind = Sqlite;

    QString quoteIdentifier(const QString &name) const;   // name must already be a known column
    QString beginStatement() const;                       // "START TRANSACTION" or "BEGIN IMMEDIATE"
    bool isRetryable(const QString &nativeCode) const;    // deadlock, lock timeout, busy, Galera node not ready
    bool isDuplicateKey(const QString &nativeCode) const;
    bool isConnectionLost(const QString &nativeCode) const;

    // Amounts compare exactly in SQL only through these. MariaDB compares a
    // DECIMAL with a text parameter as doubles, so the parameter is cast;
    // SQLite keeps amounts as text, so the column is compared with the exact
    // decimal collation "AMOUNT" every connection registers.
    // compareAmount("balance", ">=") -> "balance >= <one bound amount>"
    QString compareAmount(const QString &column, const QString &op) const;
    // An amount as the argument of MAX, MIN or ORDER BY.
    QString orderAmount(const QString &column) const;

    // Appended to a SELECT that reads rows the transaction will change: they stay
    // locked until it ends. SQLite's BEGIN IMMEDIATE holds the whole file already.
    QString lockRows() const;

    // Numbered schema steps, 1 = the first schema.
    QString migrationResource(int step) const;
    static int latestSchemaVersion();
};

// The one shared connection. Every value goes into a statement as a bound
// parameter; failures throw DbError.
class Db {
public:
    // Opens the shared connection from Settings::current(), offering Retry and
    // Cancel on failure. True when open (already open: no-op), false when the
    // user gave up.
    static bool OpenConnection();
    // One attempt without asking; fills *error on failure. With several servers
    // ([database] hosts) it tries each once, starting after the one last used; a
    // Galera node that is not ready counts as unreachable. A lost connection, or
    // a node that stops being ready (1047, 1180), is replaced before the next
    // statement, outside a transaction only.
    static bool tryOpen(const DbSettings &settings, DbError *error);
    static bool isOpen();
    static void close();
    static QSqlDatabase connection();
    static Dialect dialect();

    // A complete snapshot of a query's rows.
    static ResultSet query(const QString &sql, const QVariantList &values = {});
    // Hands the query's rows to `consume` as they arrive, without a snapshot
    // (long lists read straight into their own form).
    static void scan(const QString &sql, const QVariantList &values, const std::function<void(RowReader &)> &consume);
    // The first `columns` columns of every row as texts, for the lists.
    static QVector<QStringList> textRows(const QString &sql, const QVariantList &values, int columns);
    // A statement that returns no rows; returns the number of rows it changed.
    static qint64 ExecuteCommand(const QString &sql, const QVariantList &values = {});
    // Like ExecuteCommand, returning the auto-number of the inserted row.
    static qint64 insert(const QString &sql, const QVariantList &values = {});
    // The highest id of the table plus one, 1 for an empty table.
    static qint64 GetNextID(const QString &table);

    // Brings the schema up to the latest version, one numbered step at a time;
    // a database that is up to date is left alone. Refuses a database made by a
    // newer program. upTo stops at an earlier version (0: the latest).
    static void migrate(int upTo = 0);
    // The version the database is at (0: no schema yet).
    static int schemaVersion();

    // Runs f inside one transaction (BEGIN IMMEDIATE on SQLite), committing at the
    // end; rolls back on any failure. Deadlocks (also a Galera conflict reported
    // by COMMIT), lock timeouts, busy errors and a Galera node that is not ready
    // rerun f from the start, on a new connection when the node was dropped, at
    // most `attempts` times.
    // - Transactions do not nest: a call inside f throws at once.
    // - Once the server has rolled the transaction back (deadlock, lost
    //   connection, ...), every further statement in f throws, even when f
    //   caught the first error; nothing runs in autocommit.
    // - A connection lost during COMMIT, or a Galera node cut off from its
    //   cluster during COMMIT (1180), throws CommitUnknownError.
    static void transaction(const std::function<void()> &f, int attempts = 4);
    static bool inTransaction();

    // ---- Exactly once --------------------------------------------------------
    // Every write a user can try again carries an operation id (newOperationId),
    // kept by the window until the outcome is certain.
    //
    // once() runs f as one transaction for the operation. `recorded` says
    // whether the operation's rows are in the database. When the connection is
    // lost during COMMIT, "not saved" is said only once the session that sent
    // the COMMIT can no longer commit: it is killed and awaited from a new
    // connection (on a cluster, a node that cannot be reached must have left
    // the cluster) and only then is the operation looked up. Found: Saved.
    // Not found: DbError, nothing was written. The old session not shown gone:
    // OutcomeUnknown, and the next call with the same id settles it first.
    enum class Outcome { Saved, SavedBefore };
    static Outcome once(const QString &opId, const std::function<void()> &f, const std::function<bool()> &recorded);
    // once() for a write without rows of its own to look the id up by: the id
    // goes into the operations table in f's transaction, with a kind and the
    // reference f returns (a sale's invoice number, a record's code).
    static Outcome journaled(const QString &opId, const QString &kind, const std::function<QString()> &f);
    // The reference a journaled operation was saved with; nullopt when it was not saved.
    static std::optional<QString> journalReference(const QString &opId);
    static QString newOperationId();
    // How long a lost COMMIT's session may take to be shown gone.
    static constexpr int kSettleSeconds = 15;

    // A session setting run after connecting, and for servers that lack it the
    // equivalent that exists there (empty: none).
    struct SessionSetting {
        QString statement;
        QString fallback;
    };
    // Runs each setting on the open connection; one that fails (and whose
    // fallback fails too) throws its error.
    static void applySession(const QList<SessionSetting> &settings);
};

// "abc" -> "abc%" with %, _ and the escape character escaped; use with likeClause().
QString likePrefixPattern(const QString &typed);
// "<quoted column> LIKE ? ESCAPE '!'"
QString likeClause(const QString &quotedColumn);

// Maps a column key coming from the screen (a header text) to a real column of
// a known list, or refuses it.
class ColumnMap {
public:
    ColumnMap() = default;
    ColumnMap(std::initializer_list<QPair<QString, QString>> keyToColumn) : m_map(keyToColumn) {}
    void add(const QString &key, const QString &column) { m_map.append({key, column}); }
    std::optional<QString> column(const QString &key) const;
    // The quoted column for the key; throws DbError for an unknown key.
    QString quoted(const QString &key) const;

private:
    QList<QPair<QString, QString>> m_map;
};

} // namespace ravlo
