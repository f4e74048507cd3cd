#include "masters/audit.h"

#include "foundation/dates.h"
#include "foundation/db.h"
#include "foundation/signedin.h"

namespace ravlo {

namespace {

// A null value stays null in the history, so "emptied" and "never set" differ.
QVariant asText(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QVariant(QMetaType::fromType<QString>());
    return v.toString();
}

bool blank(const QVariant &v) { return !v.isValid() || v.isNull() || v.toString().isEmpty(); }

void addRow(const QString &table, const QString &key, const QString &field, const QVariant &oldValue,
            const QVariant &newValue, const QString &when, const char *kind)
{
    Db::ExecuteCommand(QStringLiteral("INSERT INTO tblaudit (table_name, record_key, field, old_value, new_value, "
                                      "changed_by, changed_at, change_kind) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                       {table, key, field, asText(oldValue), asText(newValue), SignedIn::gUsername, when,
                        QString::fromLatin1(kind)});
}

} // namespace

void Audit::recordInsert(const QString &table, const QString &key, const QVariantMap &values)
{
    const QString when = modificationDate();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (!blank(it.value()))
            addRow(table, key, it.key(), QVariant(), it.value(), when, "insert");
}

void Audit::recordChange(const QString &table, const QString &key, const QVariantMap &before,
                         const QVariantMap &after)
{
    const QString when = modificationDate();
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        const QVariant old = before.value(it.key());
        // Compared as the texts the database keeps: a null and an empty text are one value here.
        if (old.toString() != it.value().toString())
            addRow(table, key, it.key(), old, it.value(), when, "update");
    }
}

void Audit::recordDelete(const QString &table, const QString &key, const QVariantMap &values)
{
    const QString when = modificationDate();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (!blank(it.value()))
            addRow(table, key, it.key(), it.value(), QVariant(), when, "delete");
}

ResultSet Audit::history(const QString &table, const QString &key)
{
    // changed_at is display text, not sortable; the id is the order of writing.
    // A record made with the code of a deleted one starts a history of its own.
    return Db::query(QStringLiteral("SELECT field, old_value, new_value, changed_by, changed_at FROM tblaudit "
                                    "WHERE table_name = ? AND record_key = ? AND id > COALESCE("
                                    "(SELECT MAX(d.id) FROM tblaudit d WHERE d.table_name = ? AND d.record_key = ? "
                                    "AND d.change_kind = 'delete'), 0) ORDER BY id DESC"),
                     {table, key, table, key});
}

} // namespace ravlo
