#include "masters/masterentrystore.h"

#include "foundation/dates.h"
#include "foundation/db.h"
#include "foundation/signedin.h"
#include "masters/audit.h"

namespace ravlo {

namespace {

QStringList split(const char *fields) { return QString::fromLatin1(fields).split(QLatin1Char(',')); }

// Only the dialog's own fields may be written; anything else is a program fault.
void checkFields(const EntryTable &t, const QVariantMap &values)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (!t.fields.contains(it.key()))
            throw DbError(QStringLiteral("-1"), QStringLiteral("%1 has no field %2.").arg(t.table, it.key()));
}

QString selectFields(const EntryTable &t)
{
    const Dialect d = Db::dialect();
    QStringList cols;
    for (const QString &f : t.fields)
        cols << d.quoteIdentifier(f);
    return QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
        .arg(cols.join(QStringLiteral(", ")), d.quoteIdentifier(t.table), d.quoteIdentifier(t.keyColumn));
}

QVariantMap readRecord(const EntryTable &t, const QString &key, bool lock)
{
    const ResultSet rs = Db::query(selectFields(t) + (lock ? Db::dialect().lockRows() : QString()), {key});
    if (rs.rowCount() == 0)
        throw DbError(QStringLiteral("0"), QStringLiteral("There is no record with the %1 %2; it may have been "
                                                          "deleted by another user.").arg(t.keyColumn, key));
    QVariantMap record;
    for (int c = 0; c < t.fields.size(); ++c)
        record.insert(t.fields.at(c), rs.value(0, c));
    return record;
}

// Locks the rows the references name, so they stay until the save ends, and
// returns the references whose value (not empty) names no row.
QList<EntryReference> missingReferences(const EntryTable &t, const QVariantMap &values)
{
    const Dialect d = Db::dialect();
    QList<EntryReference> missing;
    for (const EntryReference &r : t.references) {
        const QString value = values.value(r.field).toString();
        if (value.isEmpty())
            continue;
        QStringList match;
        QVariantList bound;
        for (const QString &c : r.columns) {
            match << d.quoteIdentifier(c) + QStringLiteral(" = ?");
            bound << value;
        }
        const QString sql = QStringLiteral("SELECT 1 FROM %1 WHERE %2")
                                .arg(d.quoteIdentifier(r.table), match.join(QStringLiteral(" OR ")));
        if (Db::query(sql + d.lockRows(), bound).rowCount() == 0)
            missing << r;
    }
    return missing;
}

[[noreturn]] void refuseMissing(const EntryReference &r, const QVariantMap &values)
{
    throw InputError(r.missing.arg(values.value(r.field).toString()));
}

} // namespace

const EntryTable &MasterEntryStore::suppliers()
{
    static const EntryTable t{QStringLiteral("tblsupplier"), QStringLiteral("SupplierCD"), QStringLiteral("SUP-"),
                              split("SupplierCD,Description,ContactPerson,BusinessNo,TelefaxNo,MobileNo,Email,"
                                    "Address,CityTown,Province,ZipCode,DateEncoded,Status,SearchTerm,Remarks"),
                              QString(), QStringLiteral("EncodedBy"), QStringLiteral("LastDateModified"),
                              QStringLiteral("ModifiedBy"), 5};
    return t;
}

const EntryTable &MasterEntryStore::userTypes()
{
    static const EntryTable t{QStringLiteral("tbldesignation"), QStringLiteral("DesignationCD"), QStringLiteral("UST-"),
                              split("DesignationCD,Description,Remarks"), QStringLiteral("DateEncoded"),
                              QStringLiteral("EncodedBy"), QStringLiteral("LastDateModified"),
                              QStringLiteral("ModifiedBy"), 5};
    return t;
}

const EntryTable &MasterEntryStore::zipCodes()
{
    static const EntryTable t{QStringLiteral("tblcitytown"), QStringLiteral("ZipCode"), QString(),
                              split("ZipCode,CityTown,Province"), QStringLiteral("DateCreated"),
                              QStringLiteral("CreatedBy"), QStringLiteral("LastDateModified"),
                              QStringLiteral("ModifiedBy")};
    return t;
}

const EntryTable &MasterEntryStore::users()
{
    // tbluser keeps no creation or modification stamps; its history is the record of changes.
    static const EntryTable t{QStringLiteral("tbluser"), QStringLiteral("UserCD"), QStringLiteral("USR-"),
                              split("UserCD,Fullname,Username,Designation,Status,Remarks"), QString(), QString(),
                              QString(), QString(), 5};
    return t;
}

QString MasterEntryStore::proposedCode(const EntryTable &t)
{
    return t.codePrefix + QStringLiteral("%1").arg(Db::GetNextID(t.table), t.codeDigits, 10, QLatin1Char('0'));
}

QVariantMap MasterEntryStore::find(const EntryTable &t, const QString &key) { return readRecord(t, key, false); }

void MasterEntryStore::insert(const EntryTable &t, const QVariantMap &values)
{
    checkFields(t, values);
    const QString key = values.value(t.keyColumn).toString();
    const Dialect d = Db::dialect();
    QStringList cols, marks;
    QVariantList bound;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        cols << d.quoteIdentifier(it.key());
        bound << it.value().toString();
    }
    if (!t.createdOn.isEmpty()) {
        cols << d.quoteIdentifier(t.createdOn);
        bound << creationDate();
    }
    if (!t.createdBy.isEmpty()) {
        cols << d.quoteIdentifier(t.createdBy);
        bound << SignedIn::gUsername;
    }
    for (int i = 0; i < cols.size(); ++i)
        marks << QStringLiteral("?");
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(d.quoteIdentifier(t.table), cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    try {
        Db::transaction([&] {
            if (const QList<EntryReference> missing = missingReferences(t, values); !missing.isEmpty())
                refuseMissing(missing.first(), values);
            Db::ExecuteCommand(sql, bound);
            Audit::recordInsert(t.table, key, values);
        });
    } catch (const CommitUnknownError &) {
        throw;
    } catch (const DbError &e) {
        if (d.isDuplicateKey(e.number()))
            throw DbError(e.number(), QStringLiteral("The %1 %2 is already used by another record. Change it and "
                                                     "save again; nothing was saved.").arg(t.keyColumn, key));
        throw;
    }
}

void MasterEntryStore::update(const EntryTable &t, const QString &key, const QVariantMap &values)
{
    checkFields(t, values);
    QVariantMap changed = values;
    changed.remove(t.keyColumn);
    const Dialect d = Db::dialect();
    QStringList sets;
    QVariantList bound;
    for (auto it = changed.cbegin(); it != changed.cend(); ++it) {
        sets << d.quoteIdentifier(it.key()) + QStringLiteral(" = ?");
        bound << it.value().toString();
    }
    if (!t.modifiedOn.isEmpty()) {
        sets << d.quoteIdentifier(t.modifiedOn) + QStringLiteral(" = ?");
        bound << modificationDate();
    }
    if (!t.modifiedBy.isEmpty()) {
        sets << d.quoteIdentifier(t.modifiedBy) + QStringLiteral(" = ?");
        bound << SignedIn::gUsername;
    }
    if (sets.isEmpty())
        return;
    bound << key;
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                            .arg(d.quoteIdentifier(t.table), sets.join(QStringLiteral(", ")), d.quoteIdentifier(t.keyColumn));
    Db::transaction([&] {
        // The referenced rows first, in the order a delete of one of them locks.
        const QList<EntryReference> missing = missingReferences(t, values);
        // Read under the lock, so the history names exactly what this update changed.
        const QVariantMap before = readRecord(t, key, true);
        // A value the record had already stays: only a new one must name a row.
        for (const EntryReference &r : missing)
            if (values.value(r.field).toString() != before.value(r.field).toString())
                refuseMissing(r, values);
        Db::ExecuteCommand(sql, bound);
        Audit::recordChange(t.table, key, before, changed);
    });
}

} // namespace ravlo
