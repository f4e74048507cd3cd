#pragma once

#include "foundation/errors.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

namespace ravlo {

// A list column: its header text is the table's column name, so the quick
// search can name the column by the header the user picked.
struct MasterColumn {
    QString field;
    int widthTwips;
};

// Products (or other rows) that still use a record: its delete is refused.
struct UsageGuard {
    QString table;
    QString column;        // holds the record's code or its description
    QString describedBy;   // the record's own description column
    QString message;
};

// Everything in which one master list differs from another. The screen class
// (masterlist.h) is the same for all of them.
struct MasterTable {
    enum class Window {
        Sizable,   // opened maximised; snaps back to a minimum size; its controls follow the size
        Fixed,     // its own size; moved to the top-left corner of the workspace on activation
    };
    enum class Commands { Buttons, Toolbar };
    enum class Search {
        None,
        BlankKeepsList,   // a blank search text changes nothing
        BlankListsAll,    // a blank search text lists every row whose column has a value
    };

    QString key;        // the navigator's key ("Supplier", "Zip Codes", ...)
    QString formName;   // object name of the window
    QString caption;    // window caption, and the title of its messages
    QString title;      // the heading on the grey bar

    QString table;
    QString keyColumn;
    QList<MasterColumn> columns;   // the first one is the key
    int rowImage = 1;              // of i16x16(); also the window's icon
    bool fullRowSelect = false;

    Window window = Window::Sizable;
    bool moveOnResize = false;     // a fixed window that also goes back to the corner after a resize
    int widthTwips = 9195;         // fixed windows: the client area
    int heightTwips = 4500;
    Commands commands = Commands::Buttons;
    Search search = Search::BlankKeepsList;
    bool refocusAfterNotFound = false;
    // Object names that differ between the members.
    QString searchLabelName = QStringLiteral("Label1");
    QString arrowName = QStringLiteral("m_arrow");
    QString exportButtonName = QStringLiteral("cmdExport");
    QString closeButtonName = QStringLiteral("cmdClose");

    // Messages.
    QString emptyOnOpen;
    ErrorLabels openLabels = ErrorLabels::standard();
    QString openTitle;   // empty: the caption
    QString notFound;
    QString updateNoSelection;
    QString deleteNoSelection;
    ErrorLabels commandLabels = ErrorLabels::standard();

    bool hasGuard = false;
    UsageGuard guard;

    QString openErrorTitle() const { return openTitle.isEmpty() ? caption : openTitle; }
    QStringList headers() const;
};

namespace MasterTables {
const MasterTable &supplier();
const MasterTable &category();
const MasterTable &userType();
const MasterTable &zipCode();
const MasterTable &user();
const MasterTable &product();
} // namespace MasterTables

// The statements of the master lists. Rows come back as the list shows them:
// the key, then the other columns in order; a null is an empty text.
class MasterStore {
public:
    // The whole table in key order.
    static QVector<QStringList> rows(const MasterTable &t);
    // The rows whose column (named by its header) begins with `typed`, taken
    // literally. Throws DbError for a header that is not one of the list's.
    static QVector<QStringList> search(const MasterTable &t, const QString &header, const QString &typed);
    // True when a row of the guard's table names the record by its code or
    // its description.
    static bool inUse(const MasterTable &t, const QString &key, const QString &description);
    // Deletes the record and writes its history in one transaction; a guarded
    // record still in use is refused (InputError) with nothing changed.
    static void remove(const MasterTable &t, const QString &key);
};

} // namespace ravlo
