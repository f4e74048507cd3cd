#pragma once

#include "foundation/cellorder.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QList>
#include <QSortFilterProxyModel>
#include <QString>
#include <QStringList>
#include <QVector>

namespace ravlo {

// The rows of a report list as plain texts: a QStringList per row (main text,
// then the sub-items), one QString per cell, no QVariant or item object. A bulk
// fill adopts the caller's lists as they are, so it costs no copy and no
// per-cell work. Rows are addressed here in the order they were added; the view
// sorts through ReportSortProxy.
class ReportModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ReportModel(QObject *parent = nullptr);

    // Dropping the columns drops the rows shown under them.
    void clearColumns();
    void addColumn(const QString &header, int widthTwips, Qt::Alignment alignment = Qt::AlignLeft);
    int columns() const { return int(m_columns.size()); }
    QString headerText(int column) const;
    int widthTwips(int column) const;
    Qt::Alignment alignment(int column) const;

    int rows() const { return int(m_rows.size()); }
    void clearRows();
    // Returns the new model row.
    int appendRow(const QString &text, const QStringList &subItems, const QIcon &icon = {});
    // Replaces every row with one reset; each list is the main text then the sub-items.
    void setRows(QVector<QStringList> rows, const QIcon &icon = {});
    void removeRowAt(int row);

    // Empty for a row or column out of range, and for a short row.
    const QString &cell(int row, int column) const;
    void setCell(int row, int column, const QString &text);
    QIcon rowIcon(int row) const;
    void setRowIcon(int row, const QIcon &icon);

    // Changes whenever existing cells change or move (not when rows are only
    // appended), so cached sort keys know when to start over.
    quint64 cellsGeneration() const { return m_generation; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    struct Column {
        QString header;
        int widthTwips = 0;
        Qt::Alignment alignment;
    };
    int iconSlot(const QIcon &icon);

    QVector<Column> m_columns;
    QVector<QStringList> m_rows;
    QVector<int> m_rowIcon;       // per row: 0 none, else 1 + index into m_icons
    QList<QIcon> m_icons;         // the distinct icons in use
    quint64 m_generation = 0;
};

// Sorts a ReportModel by one column in the order of list cells (cellorder.h):
// empty < number < date < text, numbers exact, dates as dates.
//
// A key per cell of the sorted column is computed once and kept until the cells
// change; rows that compare equal keep the order in which they were added, in
// both directions.
class ReportSortProxy : public QSortFilterProxyModel {
public:
    explicit ReportSortProxy(ReportModel *model, QObject *parent = nullptr);
    ~ReportSortProxy() override;

    // Column -1 returns to the order of adding and frees the keys.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
    bool filterAcceptsRow(int, const QModelIndex &) const override { return true; }

private:
    void refreshKeys(int column) const;

    ReportModel *m_model;
    mutable CellKeys m_keys;
    mutable int m_keyColumn = -1;
    mutable quint64 m_keyGeneration = 0;
};

} // namespace ravlo
