#pragma once

#include "foundation/db.h"
#include "foundation/money.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace ravlo {

struct SaleLine {
    QString code;
    QString description;
    Money unitPrice;
    Money quantity;
    Money subTotal;   // quantity x unit price, in whole cents
};

struct Sale {
    QString invoiceNo;
    QList<SaleLine> lines;
    Money cash;
    Money change;
    QDateTime when;
    QString cashier;
};

struct ProductForSale {
    QString code;
    QString description;
    Money unitPrice;
};

// The SQL of the sale screen and the item look-up.
class SalesBook {
public:
    // The product with exactly this code, if any.
    static std::optional<ProductForSale> findProduct(const QString &code);

    // "INV-" + 0..9999999999 without leading zeros + 'A'..'Z', from libsodium's
    // generator; drawn again while tblsales holds it.
    static QString newInvoiceNo();
    static bool invoiceTaken(const QString &invoiceNo);

    // The sum of the lines' sub-totals.
    static Money total(const Sale &sale);
    // Throws InputError, saying by how much, when the cash tendered is below the total.
    static void checkPaid(const Sale &sale);

    // Refuses an underpaid sale (checkPaid). Writes every line of the sale, or
    // none, in one transaction, as the operation opId (Db::journaled): saving
    // the same operation again never saves it twice, and SavedBefore says an
    // earlier attempt had saved it. Should another till have saved the same
    // invoice number meanwhile, a fresh one is drawn inside the transaction;
    // sale.invoiceNo is the number the sale is saved under. With
    // decrementStock each product's StockonHand goes down by its quantity.
    static Db::Outcome save(Sale &sale, bool decrementStock, const QString &opId);
    // How many lines the invoice has in the database.
    static int savedLines(const QString &invoiceNo);

    // The look-up's columns: header texts of the list, in order.
    static const QStringList &lookUpColumns();
    // Products by code, every one or those whose column (a header text of
    // lookUpColumns) starts with the typed text; at most `limit` of them, from
    // the first code after `afterCode` on (the next page). Rows hold the five columns.
    static QVector<QStringList> lookUp(const QString &columnKey = {}, const QString &typed = {},
                                       const QString &afterCode = {}, int limit = kLookUpPage);
    // Rows a look-up reads at a time: a keystroke never waits for 100,000 rows.
    static constexpr int kLookUpPage = 500;
};

} // namespace ravlo
