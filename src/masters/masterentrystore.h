#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace ravlo {

// A master table as its entry dialog writes it.
struct EntryTable {
    QString table;        // "tblsupplier"
    QString keyColumn;    // "SupplierCD": names the record, never changed by an update
    QString codePrefix;   // "SUP-"; empty when the user types the key
    QStringList fields;   // the columns the dialog reads and writes, the key first
    // Written by the program, not typed (empty: the table has no such column).
    QString createdOn, createdBy;
    QString modifiedOn, modifiedBy;
};

// The statements of the supplier, user-type, zip-code and back-office user entry
// dialogs. Values are bound; every write and its modification history go in one
// transaction.
class MasterEntryStore {
public:
    static const EntryTable &suppliers();
    static const EntryTable &userTypes();
    static const EntryTable &zipCodes();
    static const EntryTable &users();

    // The prefix and the next number of the table, at least five digits: "SUP-00042".
    static QString proposedCode(const EntryTable &t);
    // The record's fields as stored (a null field is an invalid QVariant).
    // Throws DbError when no record has that key.
    static QVariantMap find(const EntryTable &t, const QString &key);
    // values: field -> typed text, the key included. A key that is taken
    // already throws DbError saying so; nothing is written then.
    static void insert(const EntryTable &t, const QVariantMap &values);
    // Writes the fields of the record named by key (the key itself stays) and
    // the history of the fields that changed.
    static void update(const EntryTable &t, const QString &key, const QVariantMap &values);
};

} // namespace ravlo
