#pragma once

#include <QStringList>
#include <QVector>

namespace ravlo {

// The dashboard's statements: the signed-in account's transaction log.
class WalletHistory {
public:
    // Header texts of the history list, in column order.
    static const QStringList &headers();
    // Column widths in twips, matching headers().
    static const QList<int> &widthsTwips();

    // The list's rows for every log row of the account: id, trxid, amount, toacc,
    // charge, desc (else description), and the date part of created_at in the
    // system's short date form.
    static QVector<QStringList> forAccount(const QString &userId);
    // The same for the account's rows whose column, chosen by its header text,
    // starts with `typed` (taken literally, % and _ included). Throws DbError for
    // a header that names no searchable column.
    static QVector<QStringList> search(const QString &userId, const QString &header, const QString &typed);

    // True when the user name is an active back-office user (tbluser).
    static bool isBackOfficeUser(const QString &username);
};

} // namespace ravlo
