#pragma once

#include "foundation/tablewriter.h"

#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTreeView>
#include <QVector>

namespace ravlo {

class ReportModel;
class ReportSortProxy;

// The list of every screen: a report-mode list view with column headers, one
// text per cell, an optional icon per row, click-to-sort headers and typed
// sorting. Rows are addressed as displayed, after sorting ("display rows");
// column 0 is the main text, columns 1.. the sub-items.
class ReportView : public QTreeView {
    Q_OBJECT
public:
    explicit ReportView(QWidget *parent = nullptr);
    ~ReportView() override;

    // Columns. A column of width 0 carries data but is not shown.
    void clearColumns();   // drops the rows too
    void addColumn(const QString &header, int widthTwips, Qt::Alignment alignment = Qt::AlignLeft);
    // Widens the column to its rows' texts when its width would cut them short.
    void widenToContents(int column);
    int columnCount() const;
    QString headerText(int column) const;

    // Rows. A short row shows empty cells.
    void clearRows();
    // Returns the display row the new row landed on (its sorted place when sorted).
    int addRow(const QString &text, const QStringList &subItems = {}, const QIcon &icon = {});
    // Replaces all rows in one go; each list is the main text then the sub-items.
    void setRows(QVector<QStringList> rows, const QIcon &icon = {});
    void removeRow(int displayRow);
    int rowCount() const;
    QString text(int displayRow, int column) const;
    void setText(int displayRow, int column, const QString &text);
    QIcon icon(int displayRow) const;
    void setIcon(int displayRow, const QIcon &icon);
    bool isReportMode() const { return true; }

    // Selection. Single by default; multi-select extends with Ctrl and Shift.
    void setMultiSelect(bool on);
    bool isMultiSelect() const;
    // The focused row when it is selected, else -1.
    int currentRow() const;
    // Selects only this row, makes it current and scrolls to it; -1 clears.
    void selectRow(int displayRow);
    QList<int> selectedRows() const;   // ascending display rows

    // Off (the default), only the main column shows the selection.
    void setFullRowSelect(bool on);
    bool fullRowSelect() const { return m_fullRowSelect; }
    void setGridLines(bool on);
    bool gridLines() const { return m_gridLines; }

    // What a header click does: the sort column of a sorted list reverses,
    // any other column sorts ascending.
    void sortByColumnClick(int column);
    // column -1 returns to the order the rows were added in.
    void sortBy(int column, Qt::SortOrder order);
    bool isSorted() const;
    int sortColumn() const;   // -1 when not sorted
    Qt::SortOrder sortOrder() const;

    // The rows as displayed now, for export. The order is captured at the call;
    // the cells are read from this list while it lives.
    TableSource tableSource() const;

    ReportModel *reportModel() const { return m_model; }

signals:
    // The new current row as displayed then; -1 when there is none (also after
    // the rows were cleared or replaced).
    void currentRowChanged(int displayRow);
    void rowDoubleClicked(int displayRow);
    void enterPressed(int displayRow);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                 const QModelIndex &index) const override;

private:
    int sourceRow(int displayRow) const;
    void reportCurrentRow(int displayRow);

    ReportModel *m_model;
    ReportSortProxy *m_proxy;
    bool m_fullRowSelect = false;
    bool m_gridLines = false;
    int m_reportedRow = -1;
};

// Walks the rows top to bottom looking for a main text (useMainColumn) or
// sub-item (subItemIndex = its column) equal to text, case included. Found: that
// row is selected and true returned. Not found: the last row is left selected
// and false returned. An empty list returns false and selects nothing.
bool FindInListview(ReportView *list, const QString &text, bool useMainColumn, int subItemIndex);

} // namespace ravlo
