#pragma once

#include "foundation/resultset.h"

#include <QString>
#include <QVariantMap>

namespace ravlo {

// The modification history of master records (table tblaudit): one row per
// changed field with the old and the new value, the signed-in user and the
// date and time, and whether it was an insert, an update or a delete. Call
// inside the transaction that makes the change, so the history and the record
// cannot disagree.
struct Audit {
    static void recordInsert(const QString &table, const QString &key, const QVariantMap &values);
    // Only the fields whose values differ get a row.
    static void recordChange(const QString &table, const QString &key, const QVariantMap &before,
                             const QVariantMap &after);
    static void recordDelete(const QString &table, const QString &key, const QVariantMap &values);
    // The record's history since its code was last deleted, newest first
    // (columns: field, old value, new value, user, date and time).
    static ResultSet history(const QString &table, const QString &key);
};

} // namespace ravlo
