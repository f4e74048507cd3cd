#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace ravlo {

// A field that names a row of another table (a product's category). The save
// locks that row in its transaction, so the row cannot be deleted meanwhile,
// and a value that names no row (any more) is refused.
struct EntryReference {
    QString field;         // "CategoryCD"
    QString table;         // "tblpcategory"
    QStringList columns;   // the row whose column, any of them, equals the value
    QString missing;       // the refusal; %1: the value
};

// A master table as its entry dialog writes it.
struct EntryTable {
    QString table;        // "tblsupplier"
    QString keyColumn;    // "SupplierCD": names the record, never changed by an update
    QString codePrefix;   // "SUP-", before the proposed code's number
    QStringList fields;   // the columns the dialog reads and writes, the key first
    // Written by the program, not typed (empty: the table has no such column).
    QString createdOn, createdBy;
    QString modifiedOn, modifiedBy;
    int codeDigits = 0;   // the proposed code's number, at least this many digits; 0: the user types the key
    QString uniqueName;   // another column no two records share, letter case aside ("Username"); empty: none
    QList<EntryReference> references;
};

// The statements of the entry dialogs (supplier, user type, zip code,
// back-office user, product). Values are bound; every write and its modification history go in one
// transaction.
class MasterEntryStore {
public:
    static const EntryTable &suppliers();
    static const EntryTable &userTypes();
    static const EntryTable &zipCodes();
    static const EntryTable &users();

    // The prefix and the next number of the table in codeDigits digits or more:
    // "SUP-00042". Numbers come from the table's counter (tblcodesequence), which
    // never goes back, so a deleted record's code is not proposed again; a code
    // some record holds is stepped over.
    static QString proposedCode(const EntryTable &t);
    // The record's fields as stored (a null field is an invalid QVariant).
    // Throws DbError when no record has that key.
    static QVariantMap find(const EntryTable &t, const QString &key);
    // values: field -> typed text, the key included. When the key is still
    // `proposed`, the code is taken from the counter inside the save's
    // transaction, so it is the next free one even if another client saved the
    // proposed code meanwhile. A key (or uniqueName) that is taken already
    // throws DbError saying so, a reference to a missing row InputError;
    // nothing is written then. Returns the key saved. Saved as the operation
    // opId (Db::journaled): the same operation is never saved twice, and
    // saving it again returns the code it was saved under.
    static QString insert(const EntryTable &t, const QVariantMap &values, const QString &proposed, const QString &opId);
    // Writes the fields of the record named by key (the key itself stays) and
    // the history of the fields that changed. A reference changed to a missing
    // row throws InputError with nothing written.
    static void update(const EntryTable &t, const QString &key, const QVariantMap &values, const QString &opId);
};

} // namespace ravlo
