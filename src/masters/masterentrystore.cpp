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

// Codes are numbered from tblcodesequence, which only grows: the code of a
// deleted record is not proposed again.
const QString kReadSequence = QStringLiteral("SELECT last_number FROM tblcodesequence WHERE table_name = ?");

qint64 number(const ResultSet &rs)
{
    bool ok = false;
    const qint64 n = rs.text(0, 0).toLongLong(&ok);
    if (!ok)
        throw DbError(QStringLiteral("-1"), QStringLiteral("The code counter holds \"%1\", not a whole number.")
                                                .arg(rs.text(0, 0)));
    return n;
}

// Where a table without a counter row yet starts.
qint64 highestId(const EntryTable &t)
{
    const ResultSet rs = Db::query(QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM ")
                                   + Db::dialect().quoteIdentifier(t.table));
    return number(rs);
}

QString codeOf(const EntryTable &t, qint64 n)
{
    return t.codePrefix + QStringLiteral("%1").arg(n, t.codeDigits, 10, QLatin1Char('0'));
}

// The first number after `last` whose code no record holds: a code typed by
// hand, or written by other software, is stepped over.
qint64 firstFreeAfter(const EntryTable &t, qint64 last)
{
    const Dialect d = Db::dialect();
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                            .arg(d.quoteIdentifier(t.table), d.quoteIdentifier(t.keyColumn));
    qint64 n = last + 1;
    while (Db::query(sql, {codeOf(t, n)}).text(0, 0) != QLatin1String("0"))
        ++n;
    return n;
}

// Takes the next free number of the table inside the open transaction and
// moves the counter to it; the counter row stays locked until the
// transaction ends, so two clients never take the same number.
QString takeCode(const EntryTable &t)
{
    const QString lockedRead = kReadSequence + Db::dialect().lockRows();
    ResultSet rs = Db::query(lockedRead, {t.table});
    if (rs.rowCount() == 0) {
        try {
            Db::ExecuteCommand(QStringLiteral("INSERT INTO tblcodesequence (table_name, last_number) VALUES (?, ?)"),
                               {t.table, highestId(t)});
        } catch (const DbError &e) {
            if (!Db::dialect().isDuplicateKey(e.number()))   // another client made it meanwhile
                throw;
        }
        rs = Db::query(lockedRead, {t.table});
    }
    const qint64 n = firstFreeAfter(t, number(rs));
    Db::ExecuteCommand(QStringLiteral("UPDATE tblcodesequence SET last_number = ? WHERE table_name = ?"),
                       {QVariant::fromValue(n), t.table});
    return codeOf(t, n);
}

// What a refused duplicate says: the code, or the other unique value when the
// code is free (an update never changes its code).
DbError duplicateError(const EntryTable &t, const DbError &e, const QString &key, const QVariantMap &values,
                       bool inserting)
{
    const Dialect d = Db::dialect();
    const bool codeTaken = inserting
                           && Db::query(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                                            .arg(d.quoteIdentifier(t.table), d.quoteIdentifier(t.keyColumn)),
                                        {key})
                                      .text(0, 0) != QLatin1String("0");
    if (!codeTaken && !t.uniqueName.isEmpty())
        return DbError(e.number(), QStringLiteral("The %1 \"%2\" is already used by another record (letter case "
                                                  "does not count). Change it and save again; nothing was saved.")
                                       .arg(t.uniqueName, values.value(t.uniqueName).toString()));
    return DbError(e.number(), QStringLiteral("The %1 %2 is already used by another record. Change it and save "
                                              "again; nothing was saved.").arg(t.keyColumn, key));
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
                              QString(), QString(), 5, QStringLiteral("Username")};
    return t;
}

QString MasterEntryStore::proposedCode(const EntryTable &t)
{
    const ResultSet rs = Db::query(kReadSequence, {t.table});
    return codeOf(t, firstFreeAfter(t, rs.rowCount() ? number(rs) : highestId(t)));
}

QVariantMap MasterEntryStore::find(const EntryTable &t, const QString &key) { return readRecord(t, key, false); }

QString MasterEntryStore::insert(const EntryTable &t, const QVariantMap &values, const QString &proposed,
                                 const QString &opId)
{
    checkFields(t, values);
    const QString typedKey = values.value(t.keyColumn).toString();
    // The proposed code left as it was is taken afresh when saving: another
    // client may have saved a record under it since it was proposed.
    const bool numbered = t.codeDigits > 0 && !proposed.isEmpty() && typedKey == proposed;
    const Dialect d = Db::dialect();
    QStringList cols, marks;
    QVariantList bound;
    int keyIndex = -1;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (it.key() == t.keyColumn)
            keyIndex = int(cols.size());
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
    QString key = typedKey;
    try {
        const Db::Outcome outcome = Db::journaled(opId, QStringLiteral("insert ") + t.table, [&] {
            if (const QList<EntryReference> missing = missingReferences(t, values); !missing.isEmpty())
                refuseMissing(missing.first(), values);
            QVariantList row = bound;
            QVariantMap written = values;
            key = typedKey;
            if (numbered && keyIndex >= 0) {
                key = takeCode(t);
                row[keyIndex] = key;
                written[t.keyColumn] = key;
            }
            Db::ExecuteCommand(sql, row);
            Audit::recordInsert(t.table, key, written);
            return key;
        });
        // Saved by an earlier attempt: under the code it took then.
        if (outcome == Db::Outcome::SavedBefore)
            key = Db::journalReference(opId).value_or(key);
    } catch (const OutcomeUnknown &) {
        throw;
    } catch (const DbError &e) {
        if (d.isDuplicateKey(e.number()))
            throw duplicateError(t, e, key, values, true);
        throw;
    }
    return key;
}

void MasterEntryStore::update(const EntryTable &t, const QString &key, const QVariantMap &values, const QString &opId)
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
    try {
        Db::journaled(opId, QStringLiteral("update ") + t.table, [&] {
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
            return key;
        });
    } catch (const OutcomeUnknown &) {
        throw;
    } catch (const DbError &e) {
        if (d.isDuplicateKey(e.number()))
            throw duplicateError(t, e, key, values, false);
        throw;
    }
}

} // namespace ravlo
