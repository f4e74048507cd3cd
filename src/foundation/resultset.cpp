#include "foundation/resultset.h"
#include "foundation/errors.h"

#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace ravlo {

QString plainDecimal(const QString &decimalText)
{
    QString t = decimalText.trimmed();
    if (!t.contains(QLatin1Char('.')) || t.contains(QLatin1Char('e'), Qt::CaseInsensitive))
        return t;
    while (t.endsWith(QLatin1Char('0')))
        t.chop(1);
    if (t.endsWith(QLatin1Char('.')))
        t.chop(1);
    if (t == QLatin1String("-0") || t.isEmpty())
        t = QStringLiteral("0");
    return t;
}

QString plainDecimal(double value)
{
    // SQLite keeps decimals as doubles: 15 significant digits is what it preserves.
    QString t = QString::number(value, 'g', 15);
    if (t.contains(QLatin1Char('e'), Qt::CaseInsensitive))
        t = QString::number(value, 'f', 8);
    return plainDecimal(t);
}

ResultSet ResultSet::fromQuery(QSqlQuery &query, bool sqliteNumbers)
{
    ResultSet rs;
    const QSqlRecord rec = query.record();
    const int n = rec.count();
    QVector<bool> decimal(n, false);
    for (int i = 0; i < n; ++i) {
        rs.m_names << rec.fieldName(i);
        const auto type = rec.field(i).metaType().id();
        decimal[i] = type == QMetaType::Double || type == QMetaType::Float;
    }
    while (query.next()) {
        QVector<QVariant> row(n);
        for (int i = 0; i < n; ++i) {
            QVariant v = query.value(i);
            if (!v.isNull()) {
                if (v.typeId() == QMetaType::Double && sqliteNumbers)
                    v = plainDecimal(v.toDouble());
                else if (decimal[i] && v.typeId() == QMetaType::QString)
                    v = plainDecimal(v.toString());   // exact DECIMAL text from MariaDB
            }
            row[i] = std::move(v);
        }
        rs.m_rows.append(std::move(row));
    }
    rs.m_pos = 0;
    return rs;
}

int ResultSet::columnIndex(const QString &name) const
{
    for (int i = 0; i < m_names.size(); ++i)
        if (m_names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    // "uwdlogs.id" style names address the bare column.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        return columnIndex(name.mid(dot + 1));
    return -1;
}

QVariant ResultSet::value(const QString &column) const
{
    const int c = columnIndex(column);
    if (c < 0)
        throw DbError(QStringLiteral("3265"),
                      QStringLiteral("Item cannot be found in the collection corresponding to the "
                                     "requested name or ordinal: %1").arg(column));
    if (eof() || m_pos < 0)
        throw DbError(QStringLiteral("3021"),
                      QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
    return m_rows.at(m_pos).at(c);
}

QString ResultSet::text(const QString &column) const
{
    const QVariant v = value(column);
    return v.isNull() ? QString() : v.toString();
}

bool ResultSet::isNull(const QString &column) const { return value(column).isNull(); }

QString ResultSet::text(int row, int column) const
{
    const QVariant &v = m_rows.at(row).at(column);
    return v.isNull() ? QString() : v.toString();
}

namespace {
int compareValues(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    bool okA = false, okB = false;
    const double da = a.toString().toDouble(&okA);
    const double db = b.toString().toDouble(&okB);
    if (okA && okB)
        return da < db ? -1 : (db < da ? 1 : 0);
    return a.toString().compare(b.toString(), Qt::CaseInsensitive);
}
} // namespace

void ResultSet::sort(const QString &spec)
{
    struct Key { int column; bool descending; };
    QVector<Key> keys;
    for (const QString &part : spec.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList words = part.simplified().split(QLatin1Char(' '));
        const int c = columnIndex(words.value(0));
        if (c < 0)
            throw DbError(QStringLiteral("3265"), QStringLiteral("Unknown sort column: %1").arg(words.value(0)));
        keys.append({c, words.value(1).compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0});
    }
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const auto &l, const auto &r) {
        for (const Key &k : keys) {
            const int c = compareValues(l.at(k.column), r.at(k.column));
            if (c != 0)
                return k.descending ? c > 0 : c < 0;
        }
        return false;
    });
    m_pos = 0;
}

} // namespace ravlo
