#pragma once

#include "masters/masterentrystore.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace ravlo {

// The statements of the product entry, the inventory adjustment and the stock
// watch lists (tblproduct). Values are bound; counts compare as numbers.
class ProductStore {
public:
    // The product entry's table for MasterEntryStore (find, insert, update with history).
    static const EntryTable &entryTable();

    // The adjustment list's columns, in order; "Quantity" is StockonHand.
    static QStringList adjustmentHeaders();
    // All products in code order, as the adjustment list shows them.
    static QVector<QStringList> adjustmentRows();
    // The products whose column (named by its header) begins with typed.
    // Throws DbError for a header that is not one of the list's.
    static QVector<QStringList> searchAdjustmentRows(const QString &header, const QString &typed);

    // A count as typed: a whole number of 0 or more, blanks around it allowed.
    static std::optional<qint64> parseCount(const QString &typed);
    // Replaces the product's stock count and writes its history, in one
    // transaction, as the operation opId (never twice). Throws DbError when no
    // product has that code.
    static void adjustStock(const QString &productCD, qint64 count, const QString &opId);

    // The watch lists: ProductCD, Description, UnitPrice, StockonHand, Remarks, Status.
    static QVector<QStringList> stockAtMost(qint64 limit);   // critical: 10 or less
    static QVector<QStringList> stockBelow(qint64 limit);    // out of stock: below 6
};

} // namespace ravlo
