/*
 * Reads a SQL query's rows into texts and serves them as a read-only result set with a current
 * position, lookup by column name and multi-key sorting. RowReader turns each value into a
 * QString, keeping database nulls as null strings and every other value as non-null text, with
 * fast paths for strings and integers. fromQuery stores the cells row-major in one flat list
 * beside a separate row order, so sort() only permutes that order and the cells stay where they
 * were read.
 */
#include "foundation/resultset.h"
#include "foundation/cellorder.h"
#include "foundation/errors.h"
#include "foundation/moneyformat.h"

#include <QLocale>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <charconv>

namespace ravlo {

RowReader::RowReader(QSqlQuery &query, bool sqliteNumbers) : m_query(query), m_sqliteNumbers(sqliteNumbers)
{
    const QSqlRecord rec = query.record();
    for (int i = 0; i < rec.count(); ++i) {
        m_names << rec.fieldName(i);
        const auto type = rec.field(i).metaType().id();
        // Floating-point columns are flagged so that, when their values arrive as strings, toText
        // passes them through plainDecimal.
        m_decimal << (type == QMetaType::Double || type == QMetaType::Float);
    }
}

bool RowReader::next() { return m_query.next(); }

QVariant RowReader::value(int column) const { return m_query.value(column); }

QString RowReader::toText(QVariant v, int column) const
{
    QString text;
    // v is taken by value so its string can be moved out instead of copied.
    switch (v.typeId()) {
    case QMetaType::QString:
        // Taken out of the variant rather than copied: long lists read millions.
        // A database null arrives as a null string.
        text = std::move(*static_cast<QString *>(v.data()));
        if (text.isNull())
            return text;
        if (m_decimal.at(column))
            text = plainDecimal(std::move(text));   // exact DECIMAL text loses its trailing zeros
        break;
    case QMetaType::Double:
        if (v.isNull())
            return {};
        // With sqliteNumbers set, doubles are formatted by plainDecimal instead of QVariant's own
        // conversion.
        text = m_sqliteNumbers ? plainDecimal(v.toDouble()) : v.toString();
        break;
    case QMetaType::LongLong:
    case QMetaType::Int: {
        if (v.isNull())
            return {};
        // Ids fill long lists: the digits go straight into the string.
        const qlonglong n = v.typeId() == QMetaType::LongLong ? *static_cast<const qlonglong *>(v.constData())
                                                               : v.toLongLong();
        char buf[24];
        // 24 bytes hold any 64-bit value, the longest being 20 characters including the sign.
        const auto r = std::to_chars(buf, buf + sizeof buf, n);
        // The string is sized to the digit count and filled directly, so 4711 yields a 4-character
        // string with no conversion pass.
        QString digits(r.ptr - buf, Qt::Uninitialized);
        std::copy(buf, r.ptr, digits.data());
        return digits;
    }
    default:
        if (v.isNull())
            return {};
        text = v.toString();
    }
    // Non-null values never come out null, so later only database nulls read as null.
    if (text.isNull())
        text = QLatin1String("");
    return text;
}

ResultSet ResultSet::fromQuery(QSqlQuery &query, bool sqliteNumbers)
{
    ResultSet rs;
    RowReader reader(query, sqliteNumbers);
    rs.m_names = reader.columnNames();
    const int n = int(rs.m_names.size());
    int rows = 0;
    while (reader.next()) {
        // Cell (r, c) sits at r * n + c; with 3 columns, row 2 column 1 is entry 7.
        for (int i = 0; i < n; ++i)
            rs.m_cells.append(reader.text(i));
        // m_order starts as the identity, the rows in read order.
        rs.m_order.append(rows++);
    }
    rs.m_pos = 0;
    return rs;
}

int ResultSet::columnIndex(const QString &name) const
{
    // An exact case-insensitive match wins; only then is the part after the last dot tried.
    for (int i = 0; i < m_names.size(); ++i)
        if (m_names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    // "uwdlogs.id" style names address the bare column.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        return columnIndex(name.mid(dot + 1));
    return -1;
}

QVariant ResultSet::value(int row, int column) const
{
    const QString &t = cell(row, column);
    // A null cell becomes an invalid QVariant, keeping a database null apart from empty text.
    return t.isNull() ? QVariant() : QVariant(t);
}

QVariant ResultSet::value(const QString &column) const
{
    const int c = columnIndex(column);
    // An unknown name is reported before a bad position.
    if (c < 0)
        throw DbError(QStringLiteral("3265"),
                      QStringLiteral("Item cannot be found in the collection corresponding to the "
                                     "requested name or ordinal: %1").arg(column));
    if (eof() || m_pos < 0)
        throw DbError(QStringLiteral("3021"),
                      QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."));
    return value(m_pos, c);
}

QString ResultSet::text(const QString &column) const
{
    const QVariant v = value(column);
    return v.isNull() ? QString() : v.toString();
}


bool ResultSet::isNull(const QString &column) const { return value(column).isNull(); }

QString ResultSet::text(int row, int column) const
{
    return cell(row, column);
}

void ResultSet::sort(const QString &order)
{
    struct Key { int column; bool descending; };
    QVector<Key> keys;
    for (const QString &term : order.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // A term is a column name optionally followed by a direction; only "desc" in any case
        // sorts descending, anything else or nothing ascending.
        const QStringList words = term.simplified().split(QLatin1Char(' '));
        const int c = columnIndex(words.value(0));
        if (c < 0)
            throw DbError(QStringLiteral("3265"), QStringLiteral("Unknown sort column: %1").arg(words.value(0)));
        keys.append({c, words.value(1).compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0});
    }
    // Keys are addressed by stored row, as m_order is.
    const qsizetype n = m_names.size();
    const CellKeyMaker maker;
    // One key array per term is built over all stored rows before sorting, so each cell is
    // converted once.
    std::vector<CellKeys> cellKeys(size_t(keys.size()));
    for (qsizetype k = 0; k < keys.size(); ++k) {
        cellKeys[size_t(k)].reserve(size_t(rowCount()));
        for (qsizetype row = 0; row < rowCount(); ++row)
            cellKeys[size_t(k)].append(maker, m_cells.at(row * n + keys.at(k).column));
    }
    // Stable sort over the present m_order: rows equal on every key keep their current order,
    // including that of an earlier sort, and an empty order string leaves the order unchanged.
    std::stable_sort(m_order.begin(), m_order.end(), [&](int l, int r) {
        for (qsizetype k = 0; k < keys.size(); ++k) {
            const int c = cellKeys[size_t(k)].compare(size_t(l), size_t(r));
            if (c != 0)
                return keys.at(k).descending ? c > 0 : c < 0;
        }
        return false;
    });
    // The position goes back to the first row of the new order.
    m_pos = 0;
}

} // namespace ravlo
