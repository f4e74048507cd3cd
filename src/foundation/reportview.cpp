/*
 * Wraps a ReportModel behind a ReportSortProxy in a tree view set up as a flat, read-only,
 * row-selecting list, and translates between the display rows callers use and the stored rows the
 * model keeps. Row access goes through sourceRow, which maps through the proxy and yields -1 out
 * of range; the model's range checks then make that a no-op or an empty result. Header clicks and
 * the sort indicator are driven here instead of by the view's built-in sorting. Current-row
 * changes pass through one funnel so resets also announce -1. The delegate makes rows one pixel
 * taller and drawRow paints the grid into that pixel.
 */
#include "foundation/reportview.h"

#include "foundation/reportmodel.h"
#include "foundation/twips.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>

#include <algorithm>
#include <memory>

namespace ravlo {

namespace {

// Keeps the selection off the sub-items unless full-row select is on, and
// leaves a pixel under each row for the grid line.
class ReportDelegate : public QStyledItemDelegate {
public:
    explicit ReportDelegate(ReportView *view)
        : QStyledItemDelegate(view)
        , m_view(view)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // The extra pixel is the room drawRow paints the bottom grid line into.
        if (m_view->gridLines())
            size.rheight() += 1;
        return size;
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // With these states cleared on every column but the first, the style draws those cells
        // unselected, so the highlight covers only the main text.
        if (!m_view->fullRowSelect() && index.column() != 0)
            option->state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    }

private:
    ReportView *m_view;
};

} // namespace

ReportView::ReportView(QWidget *parent)
    : QTreeView(parent)
    , m_model(new ReportModel(this))
    , m_proxy(new ReportSortProxy(m_model, this))
{
    // The view works on proxy indexes, so the rows its signals carry are display rows.
    setModel(m_proxy);
    setItemDelegate(new ReportDelegate(this));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setUniformRowHeights(true);
    setAlternatingRowColors(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIconSize(QSize(16, 16));
    setTextElideMode(Qt::ElideRight);
    setSortingEnabled(false);   // the header click rule is ours, see sortByColumnClick

    QHeaderView *head = header();
    head->setSectionsMovable(false);
    head->setStretchLastSection(false);
    head->setSectionsClickable(true);
    // The indicator appears only once sortBy applies a sort.
    head->setSortIndicatorShown(false);
    head->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(head, &QHeaderView::sectionClicked, this, &ReportView::sortByColumnClick);

    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { reportCurrentRow(current.isValid() ? current.row() : -1); });
    // A reset drops the current row without a word from the selection model.
    connect(m_proxy, &QAbstractItemModel::modelReset, this, [this] { reportCurrentRow(-1); });
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { emit rowDoubleClicked(index.row()); });
}

ReportView::~ReportView() = default;

void ReportView::clearColumns()
{
    // The sort is dropped before the columns go, so no sort column is left referring to a column
    // the reset removes.
    sortBy(-1, Qt::AscendingOrder);
    m_model->clearColumns();
}

void ReportView::addColumn(const QString &header, int widthTwips, Qt::Alignment alignment)
{
    m_model->addColumn(header, widthTwips, alignment);
    const int column = m_model->columns() - 1;
    // A width of 0 or less hides the column; its cells still exist in the model and in
    // tableSource.
    setColumnHidden(column, widthTwips <= 0);
    if (widthTwips > 0)
        setColumnWidth(column, twipsToPixels(widthTwips, this));
}

void ReportView::widenToContents(int column)
{
    const int given = columnWidth(column);
    resizeColumnToContents(column);
    // Never narrows: a column given 120 pixels whose texts need 90 stays at 120, one whose texts
    // need 150 becomes 150.
    setColumnWidth(column, qMax(given, columnWidth(column)));
}

void ReportView::reportCurrentRow(int displayRow)
{
    // Any valid row is emitted even when repeated, but -1 only when it differs from the last
    // report, so two resets in a row send one -1.
    const bool changed = displayRow != m_reportedRow;
    m_reportedRow = displayRow;
    if (changed || displayRow >= 0)
        emit currentRowChanged(displayRow);
}

int ReportView::columnCount() const
{
    return m_model->columns();
}

QString ReportView::headerText(int column) const
{
    return m_model->headerText(column);
}

void ReportView::clearRows()
{
    m_model->clearRows();
}

int ReportView::addRow(const QString &text, const QStringList &subItems, const QIcon &icon)
{
    const int row = m_model->appendRow(text, subItems, icon);
    // The proxy has placed the row by the time appendRow returns, so mapping the stored row gives
    // its display row.
    return m_proxy->mapFromSource(m_model->index(row, 0)).row();
}

void ReportView::setRows(QVector<QStringList> rows, const QIcon &icon)
{
    m_model->setRows(std::move(rows), icon);
}

void ReportView::removeRow(int displayRow)
{
    // An out-of-range display row maps to -1, which removeRowAt ignores.
    m_model->removeRowAt(sourceRow(displayRow));
}

int ReportView::rowCount() const
{
    return m_proxy->rowCount();
}

int ReportView::sourceRow(int displayRow) const
{
    if (displayRow < 0 || displayRow >= m_proxy->rowCount())
        return -1;
    return m_proxy->mapToSource(m_proxy->index(displayRow, 0)).row();
}

QString ReportView::text(int displayRow, int column) const
{
    return m_model->cell(sourceRow(displayRow), column);
}

void ReportView::setText(int displayRow, int column, const QString &text)
{
    m_model->setCell(sourceRow(displayRow), column, text);
}

QIcon ReportView::icon(int displayRow) const
{
    return m_model->rowIcon(sourceRow(displayRow));
}

void ReportView::setIcon(int displayRow, const QIcon &icon)
{
    m_model->setRowIcon(sourceRow(displayRow), icon);
}

void ReportView::setMultiSelect(bool on)
{
    if (on == isMultiSelect())
        return;
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    // currentRow is -1 when the focused row is not selected, and selectRow(-1) then clears the
    // selection entirely.
    if (!on) {
        // Keep one row at most, the current one if it was selected.
        selectRow(currentRow());
    }
}

bool ReportView::isMultiSelect() const
{
    return selectionMode() != QAbstractItemView::SingleSelection;
}

int ReportView::currentRow() const
{
    const QModelIndex current = currentIndex();
    // A focused row that is not selected counts as no current row.
    if (!current.isValid() || !selectionModel()->isRowSelected(current.row(), {}))
        return -1;
    return current.row();
}

void ReportView::selectRow(int displayRow)
{
    // Also clears when there are no columns, since index(row, 0) would then be invalid.
    if (displayRow < 0 || displayRow >= rowCount() || columnCount() == 0) {
        selectionModel()->clear();
        return;
    }
    const QModelIndex index = m_proxy->index(displayRow, 0);
    // ClearAndSelect with Rows replaces any earlier selection with the whole row and moves the
    // current index, which reaches currentRowChanged through the constructor's connection.
    selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}

QList<int> ReportView::selectedRows() const
{
    QList<int> rows;
    const QModelIndexList selected = selectionModel()->selectedRows();
    rows.reserve(selected.size());
    for (const QModelIndex &index : selected)
        rows.append(index.row());
    // The selection model lists rows in no guaranteed order, hence the sort.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void ReportView::setFullRowSelect(bool on)
{
    m_fullRowSelect = on;
    // allColumnsShowFocus draws the focus frame across the whole row to match.
    setAllColumnsShowFocus(on);
    viewport()->update();
}

void ReportView::setGridLines(bool on)
{
    if (on == m_gridLines)
        return;
    // With uniform row heights the view caches one row's height, so it must lay out again to pick
    // up the delegate's changed size hint.
    m_gridLines = on;
    scheduleDelayedItemsLayout();   // row height changes by the line
    viewport()->update();
}

void ReportView::sortByColumnClick(int column)
{
    if (column < 0 || column >= columnCount())
        return;
    // Sorted ascending by column 2: a click on 2 gives descending, another click ascending again,
    // and a click on 3 ascending by 3.
    const Qt::SortOrder order = isSorted() && column == sortColumn() && sortOrder() == Qt::AscendingOrder
                                    ? Qt::DescendingOrder
                                    : Qt::AscendingOrder;
    sortBy(column, order);
}

void ReportView::sortBy(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= columnCount()) {
        // The proxy's sort(-1) returns to the order of adding and frees its keys.
        m_proxy->sort(-1, Qt::AscendingOrder);
        header()->setSortIndicatorShown(false);
        return;
    }
    m_proxy->sort(column, order);
    header()->setSortIndicator(column, order);
    header()->setSortIndicatorShown(true);
    // The current row may have moved in the new order, so it is scrolled back into sight.
    if (currentIndex().isValid())
        scrollTo(currentIndex());
}

bool ReportView::isSorted() const
{
    return m_proxy->sortColumn() >= 0;
}

int ReportView::sortColumn() const
{
    return m_proxy->sortColumn();
}

Qt::SortOrder ReportView::sortOrder() const
{
    return m_proxy->sortOrder();
}

TableSource ReportView::tableSource() const
{
    TableSource table;
    for (int c = 0; c < columnCount(); ++c)
        table.header.append(headerText(c));
    table.rowCount = rowCount();
    // The shared pointer lets every copy of the cell function use one order table, captured now.
    auto order = std::make_shared<QVector<int>>(table.rowCount);
    for (int r = 0; r < table.rowCount; ++r)
        (*order)[r] = sourceRow(r);
    // The list may be refilled or closed while a long export runs; then the
    // cells read as empty instead of dangling.
    QPointer<ReportModel> model = m_model;
    // row is a display row as of the call; order maps it to the stored row it had then.
    table.cell = [model, order](int row, int column) -> QString {
        if (!model || row < 0 || row >= order->size())
            return {};
        return model->cell(order->at(row), column);
    };
    return table;
}

void ReportView::keyPressEvent(QKeyEvent *event)
{
    // Return and Enter are consumed only when a selected current row exists; otherwise the base
    // class handles the key.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentRow() >= 0) {
        emit enterPressed(currentRow());
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void ReportView::drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index) const
{
    QTreeView::drawRow(painter, option, index);
    if (!m_gridLines)
        return;
    // The grid colour comes from the style as a QRgb packed into the hint's int.
    const int hint = style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this);
    painter->save();
    painter->setPen(QColor::fromRgba(static_cast<QRgb>(hint)));
    const QHeaderView *head = header();
    const int top = option.rect.top();
    const int bottom = option.rect.bottom();
    int right = option.rect.left();
    for (int c = 0; c < head->count(); ++c) {
        if (head->isSectionHidden(c))
            continue;
        // sectionViewportPosition already accounts for horizontal scrolling; the -1 puts the line
        // on the section's last pixel.
        const int x = head->sectionViewportPosition(c) + head->sectionSize(c) - 1;
        painter->drawLine(x, top, x, bottom);
        right = qMax(right, x);
    }
    // The bottom line stops at the right edge of the last visible column instead of crossing the
    // empty area beyond it.
    painter->drawLine(option.rect.left(), bottom, right, bottom);
    painter->restore();
}

bool FindInListview(ReportView *list, const QString &text, bool useMainColumn, int subItemIndex)
{
    if (!list)
        return false;
    const int rows = list->rowCount();
    if (rows == 0)
        return false;
    // subItemIndex is used directly as a column, so the first sub-item is 1.
    const int column = useMainColumn ? 0 : subItemIndex;
    // Selecting each row on the way would end in the same state; only the
    // row where the walk stops is selected.
    for (int r = 0; r < rows; ++r) {
        // An out-of-range column reads as empty, so searching it for an empty text stops at row 0.
        if (list->text(r, column) == text) {
            list->selectRow(r);
            return true;
        }
    }
    list->selectRow(rows - 1);
    return false;
}

} // namespace ravlo
