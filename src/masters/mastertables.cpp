/*
 * Holds the descriptions of six master lists and the SQL that reads, searches and deletes their
 * rows. Each accessor in MasterTables builds its MasterTable once, in a function-local static set
 * up by a lambda, and returns a reference that stays valid for the rest of the program.
 * MasterStore takes one of these descriptions and builds its statements from it. The column list
 * and the key order come from columns and keyColumn, identifiers are quoted by the current Db
 * dialect, and typed values are passed as bound parameters. remove runs the guard check, the audit
 * record and the delete inside one Db::transaction.
 */
#include "masters/mastertables.h"

#include "foundation/db.h"
#include "masters/audit.h"

namespace ravlo {

// The header texts are the field names in list order. A header picked in the quick-search combo
// therefore names a field that MasterStore::search can map back to a column.
QStringList MasterTable::headers() const
{
    QStringList out;
    for (const MasterColumn &c : columns)
        out << c.field;
    return out;
}

namespace MasterTables {

namespace {
// Used for both the update and the delete prompt of the supplier and user lists. The other lists
// set their own texts.
const QString kInvalidSelection = QStringLiteral("Invalid selection.Can't proceed to this operation!");
}

const MasterTable &supplier()
{
    // The lambda runs on the first call only, because C++ initialises a function-local static
    // once. Later calls return the same object.
    static const MasterTable t = [] {
        MasterTable t;
        t.key = QStringLiteral("Supplier");
        t.formName = QStringLiteral("frmSupplier");
        t.caption = QStringLiteral("Supplier");
        t.title = QStringLiteral("List of Suppliers");
        t.table = QStringLiteral("tblsupplier");
        t.keyColumn = QStringLiteral("SupplierCD");
        // Widths are in twips. The key column comes first, as the header requires.
        t.columns = {{QStringLiteral("SupplierCD"), 1400}, {QStringLiteral("Description"), 2200},
                     {QStringLiteral("ContactPerson"), 2500}, {QStringLiteral("BusinessNo"), 1600},
                     {QStringLiteral("MobileNo"), 1700}, {QStringLiteral("Email"), 2500},
                     {QStringLiteral("Address"), 3500}, {QStringLiteral("Status"), 1000}};
        // Fields not set here keep the header defaults: a sizable window, command buttons, and a
        // quick search that ignores blank text.
        t.rowImage = 1;
        t.emptyOnOpen = QStringLiteral("There's no record(s) yet in the database!");
        t.openTitle = QStringLiteral("Error Loading");
        t.notFound = QStringLiteral("No record(s) found in the list.");
        t.updateNoSelection = kInvalidSelection;
        t.deleteNoSelection = kInvalidSelection;
        return t;
    }();
    return t;
}

const MasterTable &category()
{
    static const MasterTable t = [] {
        MasterTable t;
        t.key = QStringLiteral("Category");
        t.formName = QStringLiteral("frmPCategory");
        t.caption = QStringLiteral("Product Categories");
        t.title = QStringLiteral("Product Categories");
        t.table = QStringLiteral("tblpcategory");
        t.keyColumn = QStringLiteral("CategoryCD");
        t.columns = {{QStringLiteral("CategoryCD"), 1500}, {QStringLiteral("Description"), 2800},
                     {QStringLiteral("Remarks"), 2300}};
        t.rowImage = 8;
        t.fullRowSelect = true;
        t.window = MasterTable::Window::Fixed;
        // Category is the only one of these lists that also returns to the workspace corner after
        // a resize.
        t.moveOnResize = true;
        t.widthTwips = 8400;
        t.heightTwips = 5600;
        t.search = MasterTable::Search::BlankListsAll;
        t.refocusAfterNotFound = true;
        // These four object names replace the header defaults of Label1, m_arrow, cmdExport and
        // cmdClose for this window.
        t.searchLabelName = QStringLiteral("Label5");
        t.arrowName = QStringLiteral("picArrow");
        t.exportButtonName = QStringLiteral("lvButtons_H1");
        t.closeButtonName = QStringLiteral("lvButtons_H2");
        t.emptyOnOpen = QStringLiteral("No Records on the database!");
        t.openLabels = ErrorLabels::spaced();
        t.openTitle = QStringLiteral("Connection Failure");
        t.notFound = QStringLiteral("Record not found!");
        t.updateNoSelection = QStringLiteral("No selected item for update!Can't proceed to this operation.");
        t.deleteNoSelection = QStringLiteral("No select item to delete!Can't proceed to this operation.");
        t.commandLabels = ErrorLabels::brief();
        // Category is the only list here with a usage guard. For every other list, inUse returns
        // false without querying.
        t.hasGuard = true;
        // The guard counts tblproduct rows whose CategoryCD equals either the category's code or
        // the Description read from the row being deleted.
        t.guard = {QStringLiteral("tblproduct"), QStringLiteral("CategoryCD"), QStringLiteral("Description"),
                   QStringLiteral("Invalid selection!Can't proceed to this operation.\n"
                                  "It is being used by another program.Please check it.")};
        return t;
    }();
    return t;
}

const MasterTable &userType()
{
    static const MasterTable t = [] {
        MasterTable t;
        t.key = QStringLiteral("UserType");
        t.formName = QStringLiteral("frmUserType");
        t.caption = QStringLiteral("User Types");
        t.title = QStringLiteral("List of User Types");
        // The User Types list reads and deletes rows of tbldesignation, keyed by DesignationCD.
        t.table = QStringLiteral("tbldesignation");
        t.keyColumn = QStringLiteral("DesignationCD");
        t.columns = {{QStringLiteral("DesignationCD"), 1500}, {QStringLiteral("Description"), 2000},
                     {QStringLiteral("Remarks"), 2500}};
        t.rowImage = 1;
        t.fullRowSelect = true;
        t.window = MasterTable::Window::Fixed;
        t.widthTwips = 7700;
        t.heightTwips = 5400;
        t.commands = MasterTable::Commands::Toolbar;
        t.search = MasterTable::Search::BlankListsAll;
        t.refocusAfterNotFound = true;
        t.searchLabelName = QStringLiteral("Label5");
        t.arrowName = QStringLiteral("picArrow");
        t.emptyOnOpen = QStringLiteral("No Records on the database!");
        t.openLabels = ErrorLabels::spaced();
        t.openTitle = QStringLiteral("Connection Failure");
        t.notFound = QStringLiteral("Record not found!");
        t.updateNoSelection = QStringLiteral("Please select title/designation to modify!");
        t.deleteNoSelection = QStringLiteral("No selected record for deletion!Please check it!");
        t.commandLabels = ErrorLabels::brief();
        return t;
    }();
    return t;
}

const MasterTable &zipCode()
{
    static const MasterTable t = [] {
        MasterTable t;
        // Unlike the other navigator keys, this one contains a space and is plural.
        t.key = QStringLiteral("Zip Codes");
        t.formName = QStringLiteral("frmZipCode");
        t.caption = QStringLiteral("Zip Codes");
        t.title = QStringLiteral("List of Zip Codes");
        t.table = QStringLiteral("tblcitytown");
        t.keyColumn = QStringLiteral("ZipCode");
        t.columns = {{QStringLiteral("ZipCode"), 900}, {QStringLiteral("CityTown"), 1500},
                     {QStringLiteral("Province"), 1800}};
        t.rowImage = 1;
        t.fullRowSelect = true;
        t.window = MasterTable::Window::Fixed;
        t.widthTwips = 5400;
        t.heightTwips = 5000;
        t.commands = MasterTable::Commands::Toolbar;
        // This list has no quick search, and no notFound text is set. openTitle is also left
        // empty, so openErrorTitle falls back to the caption "Zip Codes".
        t.search = MasterTable::Search::None;
        t.emptyOnOpen = QStringLiteral("Empty record(s)!");
        t.openLabels = ErrorLabels::spaced();
        t.updateNoSelection = QStringLiteral("Invalid selection.Can't proceed to the operation!");
        // Copies the update text so both prompts show the same message.
        t.deleteNoSelection = t.updateNoSelection;
        t.commandLabels = ErrorLabels::brief();
        return t;
    }();
    return t;
}

const MasterTable &user()
{
    static const MasterTable t = [] {
        MasterTable t;
        t.key = QStringLiteral("User");
        t.formName = QStringLiteral("frmUser");
        t.caption = QStringLiteral("User Masterlist");
        t.title = QStringLiteral("Manage User Masterlist");
        t.table = QStringLiteral("tbluser");
        t.keyColumn = QStringLiteral("UserCD");
        t.columns = {{QStringLiteral("UserCD"), 1400}, {QStringLiteral("Fullname"), 2200},
                     {QStringLiteral("Username"), 2500}, {QStringLiteral("Designation"), 1600},
                     {QStringLiteral("Status"), 1700}, {QStringLiteral("Remarks"), 2500}};
        t.rowImage = 7;
        t.fullRowSelect = true;
        t.emptyOnOpen = QStringLiteral("Database is empty!Please check it.");
        t.openTitle = QStringLiteral("Error Loading");
        t.notFound = QStringLiteral("No record(s) found in the list!");
        t.updateNoSelection = kInvalidSelection;
        t.deleteNoSelection = kInvalidSelection;
        return t;
    }();
    return t;
}

const MasterTable &product()
{
    static const MasterTable t = [] {
        MasterTable t;
        t.key = QStringLiteral("Product");
        t.formName = QStringLiteral("frmProduct");
        t.caption = QStringLiteral("Product Masterlist");
        t.title = QStringLiteral("Product/Item Masterlist");
        t.table = QStringLiteral("tblproduct");
        t.keyColumn = QStringLiteral("ProductCD");
        t.columns = {{QStringLiteral("ProductCD"), 1500},   {QStringLiteral("Description"), 3500},
                     {QStringLiteral("CategoryCD"), 2000},  {QStringLiteral("SupplierCD"), 2000},
                     {QStringLiteral("UnitPrice"), 1300},   {QStringLiteral("SellingPrice"), 1300},
                     {QStringLiteral("Status"), 1300},      {QStringLiteral("Remarks"), 2800}};
        t.rowImage = 9;
        // Product keeps the sizable window and the command buttons, but a blank search lists every
        // row.
        t.search = MasterTable::Search::BlankListsAll;
        t.emptyOnOpen = QStringLiteral("No items found on the list.");
        t.openLabels = ErrorLabels::unbroken();
        t.notFound = QStringLiteral("Record not found!");
        t.updateNoSelection = QStringLiteral("Please select product/sku to update!");
        t.deleteNoSelection = QStringLiteral("Please specify record to delete!");
        t.commandLabels = ErrorLabels::err();
        return t;
    }();
    return t;
}

} // namespace MasterTables

namespace {
// Produces "SELECT f1, f2, ... FROM table " with every identifier quoted by the dialect. The
// trailing space lets a caller append "WHERE" directly. For category this selects CategoryCD,
// Description and Remarks from tblpcategory.
QString selectList(const MasterTable &t)
{
    const Dialect d = Db::dialect();
    QStringList fields;
    for (const MasterColumn &c : t.columns)
        fields << d.quoteIdentifier(c.field);
    return QStringLiteral("SELECT ") + fields.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
           + d.quoteIdentifier(t.table) + QLatin1Char(' ');
}

// The leading space separates the clause from whatever precedes it. Rows come back sorted
// ascending on the key column.
QString orderByKey(const MasterTable &t)
{
    return QStringLiteral(" ORDER BY ") + Db::dialect().quoteIdentifier(t.keyColumn) + QStringLiteral(" ASC");
}

// Asks Db::textRows for exactly as many columns as selectList selected, so every row has one text
// per list column.
QVector<QStringList> readRows(const MasterTable &t, const QString &sql, const QVariantList &values)
{
    return Db::textRows(sql, values, int(t.columns.size()));
}
} // namespace

QVector<QStringList> MasterStore::rows(const MasterTable &t)
{
    // There is no WHERE clause and no bound value, so the whole table comes back in key order.
    return readRows(t, selectList(t) + orderByKey(t), {});
}

QVector<QStringList> MasterStore::search(const MasterTable &t, const QString &header, const QString &typed)
{
    // Every field is registered under its own name. Only a header that is one of the list's fields
    // can therefore be quoted into the WHERE clause.
    ColumnMap columns;
    for (const MasterColumn &c : t.columns)
        columns.add(c.field, c.field);
    // The typed text is bound as a prefix pattern and never spliced into the SQL. For example,
    // "AB" on Description matches the rows whose Description starts with AB.
    return readRows(t, selectList(t) + QStringLiteral("WHERE ") + likeClause(columns.quoted(header)) + orderByKey(t),
                    {likePrefixPattern(typed)});
}

bool MasterStore::inUse(const MasterTable &t, const QString &key, const QString &description)
{
    // A list without a guard is never considered in use, so remove goes straight on to the audit
    // and the delete.
    if (!t.hasGuard)
        return false;
    const Dialect d = Db::dialect();
    const QString column = d.quoteIdentifier(t.guard.column);
    // Products name their category by code or, as the product entry stores it, by description.
    // Inside the delete's transaction the count reads under locks: it sees a product saved a
    // moment ago (a snapshot might not) and keeps new ones out until the delete ends.
    const ResultSet rs = Db::query(QStringLiteral("SELECT COUNT(*) FROM ") + d.quoteIdentifier(t.guard.table)
                                       + QStringLiteral(" WHERE ") + column + QStringLiteral(" = ? OR ") + column
                                       + QStringLiteral(" = ?") + (Db::inTransaction() ? d.lockRows() : QString()),
                                   {key, description});
    // COUNT(*) is read as text from row 0, column 0. Any count above zero means the record is
    // still referenced.
    return rs.text(0, 0).toLongLong() > 0;
}

void MasterStore::remove(const MasterTable &t, const QString &key)
{
    const Dialect d = Db::dialect();
    // The same WHERE clause serves the locking read and the delete, so both address the same key.
    const QString where = QStringLiteral(" WHERE ") + d.quoteIdentifier(t.keyColumn) + QStringLiteral(" = ?");
    Db::transaction([&] {
        // Reads the whole row with the dialect's row lock inside the transaction. The values
        // written to the audit are then the ones being deleted.
        const ResultSet row = Db::query(QStringLiteral("SELECT * FROM ") + d.quoteIdentifier(t.table) + where
                                            + d.lockRows(),
                                        {key});
        // Someone else deleted it already: there is nothing to record.
        if (row.rowCount() == 0)
            return;
        // Copies every column except one named id (in any case) into the audit values. For a
        // guarded list these values also supply the description for the guard.
        QVariantMap values;
        for (int c = 0; c < row.columnCount(); ++c) {
            const QString name = row.columnNames().at(c);
            if (name.compare(QLatin1String("id"), Qt::CaseInsensitive) != 0)
                values.insert(name, row.value(0, c));
        }
        // For example, deleting category C01 with Description "Drinks" counts the products whose
        // CategoryCD is "C01" or "Drinks". Any match throws InputError before the audit and the
        // delete run.
        if (inUse(t, key, values.value(t.guard.describedBy).toString()))
            throw InputError(t.guard.message);
        // The history is written before the delete, inside the same transaction.
        Audit::recordDelete(t.table, key, values);
        Db::ExecuteCommand(QStringLiteral("DELETE FROM ") + d.quoteIdentifier(t.table) + where, {key});
    });
}

} // namespace ravlo
