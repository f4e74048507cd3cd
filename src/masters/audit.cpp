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
            const QVariant &newValue, const QString &when)
{
    Db::ExecuteCommand(QStringLiteral("INSERT INTO tblaudit (table_name, record_key, field, old_value, new_value, "
                                      "changed_by, changed_at) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                       {table, key, field, asText(oldValue), asText(newValue), SignedIn::gUsername, when});
}

} // namespace

void Audit::recordInsert(const QString &table, const QString &key, const QVariantMap &values)
{
    const QString when = modificationDate();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (!blank(it.value()))
            addRow(table, key, it.key(), QVariant(), it.value(), when);
}

void Audit::recordChange(const QString &table, const QString &key, const QVariantMap &before,
                         const QVariantMap &after)
{
    const QString when = modificationDate();
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        const QVariant old = before.value(it.key());
        // Compared as the texts the database keeps: a null and an empty text are one value here.
        if (old.toString() != it.value().toString())
            addRow(table, key, it.key(), old, it.value(), when);
    }
}

void Audit::recordDelete(const QString &table, const QString &key, const QVariantMap &values)
{
    const QString when = modificationDate();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (!blank(it.value()))
            addRow(table, key, it.key(), it.value(), QVariant(), when);
}

ResultSet Audit::history(const QString &table, const QString &key)
{
    // changed_at is display text, not sortable; the id is the order of writing.
    return Db::query(QStringLiteral("SELECT field, old_value, new_value, changed_by, changed_at FROM tblaudit "
                                    "WHERE table_name = ? AND record_key = ? ORDER BY id DESC"),
                     {table, key});
}

} // namespace ravlo
