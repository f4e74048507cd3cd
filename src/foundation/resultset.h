#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class QSqlQuery;

namespace ravlo {

// A complete client-side snapshot of a query's rows: exact row count, a cursor
// with end/beginning tests, reads by column name without regard to case, and a
// client-side sort. Later queries never disturb it.
class ResultSet {
public:
    ResultSet() = default;
    // Reads every row of an executed query.
    static ResultSet fromQuery(QSqlQuery &query, bool sqliteNumbers);

    int rowCount() const { return int(m_rows.size()); }
    int columnCount() const { return int(m_names.size()); }
    const QStringList &columnNames() const { return m_names; }
    bool hasColumn(const QString &name) const { return columnIndex(name) >= 0; }
    int columnIndex(const QString &name) const;

    // Cursor. A fresh or re-sorted set stands on its first row.
    bool eof() const { return m_pos >= rowCount(); }
    bool bof() const { return m_pos < 0 || rowCount() == 0; }
    int position() const { return m_pos; }
    void moveFirst() { m_pos = 0; }
    void moveNext() { if (m_pos < rowCount()) ++m_pos; }
    void moveTo(int row) { m_pos = row; }

    // Values of the current row. A missing column throws DbError; null reads as
    // an invalid QVariant, and as empty text through text().
    QVariant value(const QString &column) const;
    QString text(const QString &column) const;
    bool isNull(const QString &column) const;
    QVariant value(int row, int column) const { return m_rows.at(row).at(column); }
    QString text(int row, int column) const;

    // Client-side sort, "price desc" or "Description, id desc". Numbers compare as
    // numbers; the sort is stable. Throws DbError on an unknown column.
    void sort(const QString &spec);

    // For tests and tools: build a set by hand.
    void setColumns(const QStringList &names) { m_names = names; }
    void appendRow(const QVector<QVariant> &row) { m_rows.append(row); }

private:
    QStringList m_names;
    QVector<QVector<QVariant>> m_rows;
    int m_pos = 0;
};

// A decimal number as plain text, without grouping or trailing zeros: "97.5", "0".
QString plainDecimal(const QString &decimalText);
QString plainDecimal(double value);

} // namespace ravlo
