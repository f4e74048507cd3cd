#include "wallet/wallethistory.h"

#include "foundation/dates.h"
#include "foundation/db.h"

#include <QHash>

namespace ravlo {

namespace {
const QString kSelect = QStringLiteral("SELECT uwdlogs.* FROM uwdlogs ");

// The SQL text a search header stands for. The "desc" column shows the
// description when desc is empty, so its search looks where the user looks.
QString searchExpression(const QString &header)
{
    const Dialect d = Db::dialect();
    static const ColumnMap columns{{QStringLiteral("Transaction ID"), QStringLiteral("id")},
                                   {QStringLiteral("trxid"), QStringLiteral("trxid")},
                                   {QStringLiteral("Amount"), QStringLiteral("amount")},
                                   {QStringLiteral("To Account"), QStringLiteral("toacc")},
                                   {QStringLiteral("Fee"), QStringLiteral("charge")},
                                   {QStringLiteral("created_at"), QStringLiteral("created_at")}};
    if (header == QLatin1String("desc"))
        return QStringLiteral("COALESCE(NULLIF(uwdlogs.%1, ''), uwdlogs.description)")
            .arg(d.quoteIdentifier(QStringLiteral("desc")));
    return QStringLiteral("uwdlogs.") + columns.quoted(header);
}
} // namespace

const QStringList &WalletHistory::headers()
{
    static const QStringList h{QStringLiteral("Transaction ID"), QStringLiteral("trxid"), QStringLiteral("Amount"),
                               QStringLiteral("To Account"), QStringLiteral("Fee"), QStringLiteral("desc"),
                               QStringLiteral("created_at")};
    return h;
}

const QList<int> &WalletHistory::widthsTwips()
{
    static const QList<int> w{1500, 2300, 2300, 2300, 2300, 2300, 2300};
    return w;
}

ResultSet WalletHistory::forAccount(const QString &userId)
{
    return Db::query(kSelect + QStringLiteral("WHERE uwdlogs.user_id = ?"), {userId});
}

ResultSet WalletHistory::search(const QString &userId, const QString &header, const QString &typed)
{
    return Db::query(kSelect + QStringLiteral("WHERE ") + likeClause(searchExpression(header))
                         + QStringLiteral(" AND uwdlogs.user_id = ?"),
                     {likePrefixPattern(typed), userId});
}

QVector<QStringList> WalletHistory::listRows(const ResultSet &rs)
{
    const int cId = rs.columnIndex(QStringLiteral("id"));
    const int cTrx = rs.columnIndex(QStringLiteral("trxid"));
    const int cAmount = rs.columnIndex(QStringLiteral("amount"));
    const int cTo = rs.columnIndex(QStringLiteral("toacc"));
    const int cFee = rs.columnIndex(QStringLiteral("charge"));
    const int cDesc = rs.columnIndex(QStringLiteral("desc"));
    const int cDescription = rs.columnIndex(QStringLiteral("description"));
    const int cCreated = rs.columnIndex(QStringLiteral("created_at"));
    auto cell = [&rs](int row, int column) { return column < 0 ? QString() : rs.text(row, column); };

    // Histories repeat their dates a lot; format each distinct one once.
    QHash<QString, QString> dates;
    QVector<QStringList> out;
    out.reserve(rs.rowCount());
    for (int r = 0; r < rs.rowCount(); ++r) {
        QString desc = cell(r, cDesc);
        if (desc.isEmpty())
            desc = cell(r, cDescription);
        const QString created = cell(r, cCreated);
        auto it = dates.constFind(created);
        if (it == dates.constEnd()) {
            const QDateTime when = parseStoredDate(created);
            it = dates.insert(created, when.isValid() ? shortDate(when.date()) : created);
        }
        out.append(QStringList{cell(r, cId), cell(r, cTrx), cell(r, cAmount), cell(r, cTo), cell(r, cFee),
                               desc, *it});
    }
    return out;
}

bool WalletHistory::isBackOfficeUser(const QString &username)
{
    if (username.isEmpty())
        return false;
    const ResultSet rs = Db::query(QStringLiteral("SELECT Username, Status FROM tbluser WHERE Username = ?"),
                                   {username});
    for (int r = 0; r < rs.rowCount(); ++r)
        if (rs.text(r, 0) == username && rs.text(r, 1) == QLatin1String("ACTIVE"))
            return true;
    return false;
}

} // namespace ravlo
