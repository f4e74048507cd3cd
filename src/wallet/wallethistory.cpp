/*
 * Reads an account's rows of the uwdlogs log and turns each into the seven display strings the
 * history list shows, either for all of the account's rows or only for those whose chosen column
 * starts with typed text. Both queries share select()'s column list and go through readRows(),
 * which depends on that exact column order. searchExpression() turns a search header into the SQL
 * that the LIKE test runs on.
 */
#include "wallet/wallethistory.h"

#include "foundation/dates.h"
#include "foundation/db.h"

#include <QHash>

namespace ravlo {

namespace {
// Only the columns the list shows, in the order readRows() takes them.
QString select()
{
    // The desc column is quoted through the dialect because DESC is an SQL keyword, so left bare
    // it would not parse as a column name.
    return QStringLiteral("SELECT uwdlogs.id, uwdlogs.trxid, uwdlogs.amount, uwdlogs.toacc, uwdlogs.charge, uwdlogs.%1, "
                          "uwdlogs.description, uwdlogs.created_at FROM uwdlogs ")
        .arg(Db::dialect().quoteIdentifier(QStringLiteral("desc")));
}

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
    // Every other header goes through the column map, which gives the quoted name of the column
    // behind it.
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
    // There are seven widths for the seven headers. At 1440 twips per inch and 96 dpi, 1500 twips
    // is 100 pixels and 2300 twips is about 153 pixels.
    static const QList<int> w{1500, 2300, 2300, 2300, 2300, 2300, 2300};
    return w;
}

namespace {
QVector<QStringList> readRows(const QString &sql, const QVariantList &values)
{
    QVector<QStringList> out;
    Db::scan(sql, values, [&out](RowReader &r) {
        // Histories repeat their dates a lot; format each distinct day once.
        QHash<qint64, QString> days;
        while (r.next()) {
            // Built in place: a long list pays for every needless string copy.
            QStringList row;
            row.reserve(7);
            // Columns 0 to 5 fill id through desc. Column 6 (description) stands in only when desc
            // is empty, and column 7 becomes the seventh entry, so every row has as many entries
            // as headers().
            for (int c = 0; c < 6; ++c)
                row.append(r.text(c));
            if (row.constLast().isEmpty())
                row.last() = r.text(6);   // desc, else description
            QString created = r.text(7);
            qint64 stamp;
            if (parseStoredDateStamp(created, stamp)) {
                // Rows of one day share a Julian day number. For example, 500 rows spread over 20
                // days call shortDate() 20 times.
                const qint64 julian = stampJulianDay(stamp);
                auto it = days.constFind(julian);
                if (it == days.constEnd())
                    it = days.insert(julian, shortDate(QDate::fromJulianDay(julian)));
                row.append(*it);
            } else {
                row.append(std::move(created));   // shown as stored
            }
            out.append(std::move(row));
        }
    });
    return out;
}

} // namespace

QVector<QStringList> WalletHistory::forAccount(const QString &userId)
{
    return readRows(select() + QStringLiteral("WHERE uwdlogs.user_id = ?"), {userId});
}

QVector<QStringList> WalletHistory::search(const QString &userId, const QString &header, const QString &typed)
{
    // The values follow the placeholders in order: the LIKE pattern first, then the user id.
    return readRows(select() + QStringLiteral("WHERE ") + likeClause(searchExpression(header))
                        + QStringLiteral(" AND uwdlogs.user_id = ?"),
                    {likePrefixPattern(typed), userId});
}

bool WalletHistory::isBackOfficeUser(const QString &username)
{
    // An empty name gives false without a query.
    if (username.isEmpty())
        return false;
    const ResultSet rs = Db::query(QStringLiteral("SELECT Username, Status FROM tbluser WHERE Username = ?"),
                                   {username});
    // The name is compared again in code, so only an exact text match whose Status is ACTIVE
    // counts, whatever the database's own comparison lets through.
    for (int r = 0; r < rs.rowCount(); ++r)
        if (rs.text(r, 0) == username && rs.text(r, 1) == QLatin1String("ACTIVE"))
            return true;
    return false;
}

} // namespace ravlo
