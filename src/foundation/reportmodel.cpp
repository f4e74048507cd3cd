#include "foundation/reportmodel.h"

#include "foundation/dates.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

#include <array>

namespace ravlo {

// ---------------------------------------------------------------- the model

ReportModel::ReportModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void ReportModel::clearColumns()
{
    beginResetModel();
    m_columns.clear();
    m_rows = {};
    m_rowIcon = {};
    m_icons.clear();
    ++m_generation;
    endResetModel();
}

void ReportModel::addColumn(const QString &header, int widthTwips, Qt::Alignment alignment)
{
    const int column = columns();
    beginInsertColumns({}, column, column);
    m_columns.append({header, widthTwips, alignment & Qt::AlignHorizontal_Mask});
    endInsertColumns();
}

QString ReportModel::headerText(int column) const
{
    return column >= 0 && column < columns() ? m_columns.at(column).header : QString();
}

int ReportModel::widthTwips(int column) const
{
    return column >= 0 && column < columns() ? m_columns.at(column).widthTwips : 0;
}

Qt::Alignment ReportModel::alignment(int column) const
{
    return column >= 0 && column < columns() ? m_columns.at(column).alignment : Qt::AlignLeft;
}

void ReportModel::clearRows()
{
    if (m_rows.isEmpty())
        return;
    beginResetModel();
    // clear() would keep the capacity of a large list.
    m_rows = {};
    m_rowIcon = {};
    m_icons.clear();
    ++m_generation;
    endResetModel();
}

int ReportModel::appendRow(const QString &text, const QStringList &subItems, const QIcon &icon)
{
    const int row = rows();
    beginInsertRows({}, row, row);
    QStringList cells;
    cells.reserve(1 + subItems.size());
    cells.append(text);
    cells.append(subItems);
    m_rows.append(std::move(cells));
    m_rowIcon.append(iconSlot(icon));
    endInsertRows();
    return row;
}

void ReportModel::setRows(QVector<QStringList> rows, const QIcon &icon)
{
    beginResetModel();
    m_rows = {};
    m_rowIcon = {};
    m_icons.clear();
    m_rows = std::move(rows);
    m_rowIcon = QVector<int>(m_rows.size(), iconSlot(icon));
    ++m_generation;
    endResetModel();
}

void ReportModel::removeRowAt(int row)
{
    if (row < 0 || row >= rows())
        return;
    beginRemoveRows({}, row, row);
    m_rows.remove(row);
    m_rowIcon.remove(row);
    ++m_generation;
    endRemoveRows();
}

const QString &ReportModel::cell(int row, int column) const
{
    static const QString none;
    if (row < 0 || row >= rows() || column < 0 || column >= columns())
        return none;
    const QStringList &cells = m_rows.at(row);
    return column < cells.size() ? cells.at(column) : none;
}

void ReportModel::setCell(int row, int column, const QString &text)
{
    if (row < 0 || row >= rows() || column < 0 || column >= columns())
        return;
    QStringList &cells = m_rows[row];
    if (column >= cells.size())
        cells.resize(column + 1);
    cells[column] = text;
    ++m_generation;
    const QModelIndex changed = index(row, column);
    emit dataChanged(changed, changed, {Qt::DisplayRole});
}

QIcon ReportModel::rowIcon(int row) const
{
    if (row < 0 || row >= rows())
        return {};
    const int slot = m_rowIcon.at(row);
    return slot > 0 ? m_icons.at(slot - 1) : QIcon();
}

void ReportModel::setRowIcon(int row, const QIcon &icon)
{
    if (row < 0 || row >= rows())
        return;
    m_rowIcon[row] = iconSlot(icon);
    if (columns() > 0) {
        const QModelIndex changed = index(row, 0);
        emit dataChanged(changed, changed, {Qt::DecorationRole});
    }
}

int ReportModel::iconSlot(const QIcon &icon)
{
    if (icon.isNull())
        return 0;
    for (int i = 0; i < m_icons.size(); ++i)
        if (m_icons.at(i).cacheKey() == icon.cacheKey())
            return i + 1;
    m_icons.append(icon);
    return int(m_icons.size());
}

int ReportModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rows();
}

int ReportModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columns();
}

QVariant ReportModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return cell(index.row(), index.column());
    case Qt::DecorationRole:
        if (index.column() == 0) {
            const int slot = m_rowIcon.at(index.row());
            if (slot > 0)
                return m_icons.at(slot - 1);
        }
        return {};
    case Qt::TextAlignmentRole:
        return int(alignment(index.column()) | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant ReportModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columns())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_columns.at(section).header;
    if (role == Qt::TextAlignmentRole)
        return int(m_columns.at(section).alignment | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags ReportModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

// ---------------------------------------------------------------- sort keys

struct ReportSortProxy::Key {
    enum Kind : quint8 { Empty, Number, Date, Text };
    // Number: sign, then the position of the first significant digit and up to
    // 38 significant digits left-aligned, so decimal texts compare exactly.
    // Text: the first 8 characters folded, 16 bits each, first one highest.
    unsigned __int128 mantissa = 0;
    union {
        qint64 when = 0;      // Date: milliseconds from the start of the Julian day count
        qint64 offset;        // Text: where its characters start in the text pool
    };
    union {
        qint32 exponent = 0;
        qint32 length;        // of the text
    };
    qint8 sign = 0;
    quint8 decisive = 0;  // Text: leading slots of mantissa that order the whole text
    Kind kind = Empty;
};

namespace {

using Key = ReportSortProxy::Key;
constexpr int kDigits = 38;   // 10^38 still fits an unsigned 128-bit integer

const std::array<unsigned __int128, kDigits + 1> &powersOfTen()
{
    static const auto table = [] {
        std::array<unsigned __int128, kDigits + 1> t{};
        t[0] = 1;
        for (int i = 1; i <= kDigits; ++i)
            t[i] = t[i - 1] * 10;
        return t;
    }();
    return table;
}

inline bool isDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

// A plain decimal: optional sign, digits with optional thousands grouping in
// threes, optional fraction ("20", "-3.5", "1,234.50", ".50" as "###.00" writes it).
bool parseNumber(QStringView s, QChar group, QChar point, Key &key)
{
    const qsizetype n = s.size();
    qsizetype i = 0;
    bool negative = false;
    if (i < n && (s[i] == u'-' || s[i] == u'+')) {
        negative = s[i] == u'-';
        ++i;
    }
    unsigned __int128 mantissa = 0;
    int digits = 0;
    int exponent = 0;
    bool significant = false;
    auto take = [&](int d, bool integerPart) {
        if (!significant) {
            if (d == 0) {
                if (!integerPart)
                    --exponent;
                return;
            }
            significant = true;
        }
        if (integerPart)
            ++exponent;
        if (digits < kDigits) {
            mantissa = mantissa * 10 + unsigned(d);
            ++digits;
        }
    };

    const qsizetype integerStart = i;
    int groupLength = 0;
    bool grouped = false;
    while (i < n) {
        const QChar c = s[i];
        if (isDigit(c)) {
            take(c.unicode() - u'0', true);
            ++groupLength;
        } else if (c == group) {
            if (grouped ? groupLength != 3 : (groupLength < 1 || groupLength > 3))
                return false;
            grouped = true;
            groupLength = 0;
        } else {
            break;
        }
        ++i;
    }
    if (grouped && groupLength != 3)
        return false;
    const bool integerDigits = i > integerStart;
    if (i < n && s[i] == point) {
        const qsizetype fractionStart = ++i;
        while (i < n && isDigit(s[i]))
            take(s[i++].unicode() - u'0', false);
        if (i == fractionStart)
            return false;
    } else if (!integerDigits) {
        return false;
    }
    if (i != n)
        return false;

    key.kind = Key::Number;
    key.sign = significant ? (negative ? -1 : 1) : 0;
    key.exponent = significant ? exponent : 0;
    key.mantissa = mantissa * powersOfTen()[kDigits - digits];
    return true;
}

// The system locale's short date and date-time forms ("d MMM yyyy" in C,
// "M/d/yy" in US English). QLocale's parser is slow, so only texts that could
// have the shape of the form get that far.
class LocaleDates {
public:
    LocaleDates()
        : m_locale(QLocale::system())
        , m_date(m_locale.dateFormat(QLocale::ShortFormat))
        , m_dateTime(m_locale.dateTimeFormat(QLocale::ShortFormat))
    {
        const QChar first = m_date.isEmpty() ? QChar() : m_date.at(0);
        m_digitFirst = first == u'd' || first == u'y'
                       || (first == u'M' && !m_date.startsWith(u"MMM"));
        m_maxLength = int(m_dateTime.size()) + 24;   // month and day names run longer than their codes
        m_twoDigitYear = !m_date.contains(u"yyyy") && m_date.contains(u"yy");
        for (QChar c : m_date)
            if (!c.isLetterOrNumber()) {
                m_separator = c;
                break;
            }
    }

    bool parse(QStringView s, qint64 &when) const
    {
        if (s.size() < 6 || s.size() > m_maxLength || isDigit(s[0]) != m_digitFirst
            || (!m_separator.isNull() && !s.contains(m_separator)))
            return false;
        const QString text = s.toString();
        const QDateTime dateTime = m_locale.toDateTime(text, m_dateTime);
        if (dateTime.isValid()) {
            when = dateStamp(century(dateTime.date()), dateTime.time().msecsSinceStartOfDay());
            return true;
        }
        const QDate date = m_locale.toDate(text, m_date);
        if (date.isValid()) {
            when = dateStamp(century(date), 0);
            return true;
        }
        return false;
    }

private:
    // "yy" reads as 1900-1999; take the century that puts the year no more
    // than 20 years ahead, so "3/5/19" sorts with "3/5/2019".
    QDate century(const QDate &date) const
    {
        if (m_twoDigitYear && date.year() + 100 <= QDate::currentDate().year() + 20)
            return date.addYears(100);
        return date;
    }

    QLocale m_locale;
    QString m_date;
    QString m_dateTime;
    QChar m_separator;
    bool m_digitFirst = true;
    bool m_twoDigitYear = false;
    int m_maxLength = 0;
};

struct KeyMaker {
    KeyMaker()
    {
        const QLocale locale = QLocale::system();
        const QString point = locale.decimalPoint();
        const QString group = locale.groupSeparator();
        if (point.size() == 1 && group.size() <= 1 && (point != u"." || group != u",")) {
            localePoint = point.at(0);
            localeGroup = group.isEmpty() ? QChar() : group.at(0);
            localeNumbers = localePoint != localeGroup;
        }
    }

    // Texts are copied into pool: compared side by side there, they stay in
    // the cache, where reading each cell's own storage would miss it every time.
    Key make(const QString &text, std::vector<char16_t> &pool) const
    {
        Key key;
        const QStringView s = QStringView(text).trimmed();
        if (s.isEmpty())
            return key;
        const QChar first = s[0];
        if (isDigit(first) || first == u'-' || first == u'+' || first == u'.' || first == localePoint) {
            if (parseNumber(s, u',', u'.', key))
                return key;
            if (localeNumbers && parseNumber(s, localeGroup, localePoint, key))
                return key;
        }
        if (isDigit(first) && parseStoredDateStamp(s, key.when)) {
            key.kind = Key::Date;
            return key;
        }
        if (dates.parse(s, key.when)) {
            key.kind = Key::Date;
            return key;
        }
        key.kind = Key::Text;
        key.offset = qint64(pool.size());
        key.length = qint32(text.size());
        // Most comparisons end within the first characters; having them in the
        // key spares a trip to the pool.
        int packed = 0;
        for (; packed < 8 && packed < text.size(); ++packed) {
            char16_t c = text.at(packed).unicode();
            if (c >= 0x80)
                break;
            if (c >= u'A' && c <= u'Z')
                c += 32;
            key.mantissa |= (unsigned __int128)c << (16 * (7 - packed));
        }
        // Past the end of a short ASCII text the zero padding orders too.
        key.decisive = quint8(packed == text.size() ? 8 : packed);
        pool.insert(pool.end(), text.utf16(), text.utf16() + text.size());
        return key;
    }

    LocaleDates dates;
    QChar localeGroup;
    QChar localePoint = u'.';
    bool localeNumbers = false;
};

// Without regard to case, then with it. ASCII is folded here, which is most of
// what lists hold and several times faster than the general folding; from the
// first other character on, Qt compares the rest.
int compareText(QStringView a, QStringView b)
{
    const char16_t *pa = a.utf16();
    const char16_t *pb = b.utf16();
    const qsizetype n = qMin(a.size(), b.size());
    int caseOrder = 0;   // the first difference in case decides a tie
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ca = pa[i];
        const char16_t cb = pb[i];
        if (ca == cb)
            continue;
        if (ca >= 0x80 || cb >= 0x80) {
            const qsizetype j = i > 0 && QChar::isHighSurrogate(pa[i - 1]) ? i - 1 : i;
            const QStringView restA = a.mid(j);
            const QStringView restB = b.mid(j);
            const int c = restA.compare(restB, Qt::CaseInsensitive);
            if (c != 0 || caseOrder != 0)
                return c != 0 ? c : caseOrder;
            return restA.compare(restB, Qt::CaseSensitive);
        }
        const char16_t fa = ca >= u'A' && ca <= u'Z' ? char16_t(ca + 32) : ca;
        const char16_t fb = cb >= u'A' && cb <= u'Z' ? char16_t(cb + 32) : cb;
        if (fa != fb)
            return fa < fb ? -1 : 1;
        if (caseOrder == 0)
            caseOrder = ca < cb ? -1 : 1;
    }
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return caseOrder;
}

int compareKeys(const Key &a, const Key &b, const char16_t *pool)
{
    if (a.kind != b.kind)
        return a.kind < b.kind ? -1 : 1;
    switch (a.kind) {
    case Key::Empty:
        return 0;
    case Key::Number: {
        if (a.sign != b.sign)
            return a.sign < b.sign ? -1 : 1;
        int c = 0;
        if (a.exponent != b.exponent)
            c = a.exponent < b.exponent ? -1 : 1;
        else if (a.mantissa != b.mantissa)
            c = a.mantissa < b.mantissa ? -1 : 1;
        return a.sign < 0 ? -c : c;
    }
    case Key::Date:
        return a.when < b.when ? -1 : (a.when > b.when ? 1 : 0);
    case Key::Text:
        if (a.mantissa != b.mantissa) {
            const unsigned __int128 diff = a.mantissa ^ b.mantissa;
            const auto high = quint64(diff >> 64);
            const int slot = (high ? __builtin_clzll(high) : 64 + __builtin_clzll(quint64(diff))) / 16;
            if (slot < a.decisive && slot < b.decisive)
                return a.mantissa < b.mantissa ? -1 : 1;
        }
        return compareText(QStringView(pool + a.offset, a.length), QStringView(pool + b.offset, b.length));
    }
    return 0;
}

} // namespace

// ---------------------------------------------------------------- the proxy

ReportSortProxy::ReportSortProxy(ReportModel *model, QObject *parent)
    : QSortFilterProxyModel(parent)
    , m_model(model)
{
    setSourceModel(model);
}

ReportSortProxy::~ReportSortProxy() = default;

void ReportSortProxy::refreshKeys(int column) const
{
    const int rows = m_model->rows();
    size_t from = m_keys.size();
    if (column != m_keyColumn || m_model->cellsGeneration() != m_keyGeneration
        || from > size_t(rows)) {
        from = 0;
        m_keyColumn = column;
        m_keyGeneration = m_model->cellsGeneration();
    }
    if (from == 0) {
        // Fresh vectors: a list that shrank should not keep the old capacity.
        m_keys = std::vector<Key>(size_t(rows));
        m_textPool = {};
    } else {
        m_keys.resize(size_t(rows));
    }
    const KeyMaker maker;
    for (size_t r = from; r < size_t(rows); ++r)
        m_keys[r] = maker.make(m_model->cell(int(r), column), m_textPool);
    if (from == 0)
        m_textPool.shrink_to_fit();
}

void ReportSortProxy::sort(int column, Qt::SortOrder order)
{
    QSortFilterProxyModel::sort(column, order);
    if (column < 0) {
        m_keys = {};
        m_textPool = {};
        m_keyColumn = -1;
    }
}

bool ReportSortProxy::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const int column = left.column();
    const int l = left.row();
    const int r = right.row();
    if (column != m_keyColumn || m_model->cellsGeneration() != m_keyGeneration
        || size_t(qMax(l, r)) >= m_keys.size())
        refreshKeys(column);
    const int c = compareKeys(m_keys[size_t(l)], m_keys[size_t(r)], m_textPool.data());
    if (c != 0)
        return c < 0;
    // The base class swaps the arguments for a descending sort; undo that for
    // ties so equal rows stay in the order they were added either way.
    return sortOrder() == Qt::AscendingOrder ? l < r : l > r;
}

} // namespace ravlo
