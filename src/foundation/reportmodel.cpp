/*
 * Holds report rows as one string list per row and serves them to Qt views as a flat table. Row
 * icons are stored once in a shared list, and each row refers to its icon by slot number. Every
 * change goes through the matching begin/end notification so the attached proxy and views stay in
 * step. Changes that rewrite or move existing cells bump a generation counter. The sort proxy
 * reads that counter and the row count to decide whether its cached per-cell keys can be extended
 * for appended rows or must be rebuilt, and it compares rows by those keys.
 */
#include "foundation/reportmodel.h"

namespace ravlo {

// ---------------------------------------------------------------- the model

ReportModel::ReportModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void ReportModel::clearColumns()
{
    // Columns and rows go in one reset, since rows laid out for the old columns would no longer
    // match them; the icon list is emptied because no row refers to it any more.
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
    // Only the horizontal part of the alignment is kept; data() and headerData() add vertical
    // centring themselves.
    m_columns.append({header, widthTwips, alignment & Qt::AlignHorizontal_Mask});
    endInsertColumns();
}

QString ReportModel::headerText(int column) const
{
    // A column out of range gives a null string rather than failing.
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
    // An already empty list sends no reset, so nothing reaches the view's modelReset handler.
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
    // Appending does not bump the generation: the proxy then sees more rows than keys and computes
    // keys for the new rows only.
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
    // The old rows and icons are dropped before the icon slot is taken, so the shared icon list
    // ends up holding only the one icon all new rows use.
    m_rows = {};
    m_rowIcon = {};
    m_icons.clear();
    m_rows = std::move(rows);
    // Every row gets the same slot; a null icon gives slot 0, no icon, for all of them.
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
    // Later rows shift up by one, so keys cached by stored row no longer line up and must be
    // rebuilt.
    ++m_generation;
    endRemoveRows();
}

const QString &ReportModel::cell(int row, int column) const
{
    // The static empty string lets every path return a reference; missing cells read as a null
    // QString.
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
    // A short row is padded with null strings, so setting column 3 of a row with one cell leaves
    // cells 1 and 2 null.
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
    // Slot 0 means no icon; slot k is m_icons[k - 1].
    return slot > 0 ? m_icons.at(slot - 1) : QIcon();
}

void ReportModel::setRowIcon(int row, const QIcon &icon)
{
    if (row < 0 || row >= rows())
        return;
    // The icon is not part of any sort key, so the generation stays as it is.
    m_rowIcon[row] = iconSlot(icon);
    // index(row, 0) exists only when there is at least one column.
    if (columns() > 0) {
        const QModelIndex changed = index(row, 0);
        emit dataChanged(changed, changed, {Qt::DecorationRole});
    }
}

int ReportModel::iconSlot(const QIcon &icon)
{
    if (icon.isNull())
        return 0;
    // Icons are matched by cacheKey, so copies of one QIcon share a slot while a separately built
    // icon gets a new one; the list is only emptied when rows are cleared or replaced.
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
    // Accepts only a valid index of this model with no parent.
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
    // Keys are indexed by stored row; from is the first row still lacking a key.
    size_t from = m_keys.size();
    // With 100 keys for column 2 and 105 rows at the same generation, only keys 100 to 104 are
    // computed; a different column, a new generation, or more keys than rows restart from 0.
    if (column != m_keyColumn || m_model->cellsGeneration() != m_keyGeneration
        || from > size_t(rows)) {
        from = 0;
        m_keyColumn = column;
        m_keyGeneration = m_model->cellsGeneration();
    }
    // Start from nothing: a list that shrank should not keep the old capacity.
    // Rows added to a sorted list only extend the keys.
    if (from == 0) {
        m_keys.clear();
        m_keys.reserve(size_t(rows));
    }
    const CellKeyMaker maker;
    for (size_t r = from; r < size_t(rows); ++r)
        m_keys.append(maker, m_model->cell(int(r), column));
    if (from == 0)
        m_keys.shrinkToFit();
}

void ReportSortProxy::sort(int column, Qt::SortOrder order)
{
    QSortFilterProxyModel::sort(column, order);
    if (column < 0) {
        // After the base class has gone back to source order the keys are freed; key column -1
        // forces a rebuild on the next sort.
        m_keys.clear();
        m_keyColumn = -1;
    }
}

bool ReportSortProxy::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    // The base class compares source indices, so these rows are stored rows and index the keys
    // directly.
    const int column = left.column();
    const int l = left.row();
    const int r = right.row();
    // Keys are built or extended lazily, in the first comparison that finds the cache stale or too
    // short.
    if (column != m_keyColumn || m_model->cellsGeneration() != m_keyGeneration
        || size_t(qMax(l, r)) >= m_keys.size())
        refreshKeys(column);
    const int c = m_keys.compare(size_t(l), size_t(r));
    if (c != 0)
        return c < 0;
    // The base class swaps the arguments for a descending sort; undo that for
    // ties so equal rows stay in the order they were added either way.
    return sortOrder() == Qt::AscendingOrder ? l < r : l > r;
}

} // namespace ravlo
