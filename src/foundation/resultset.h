#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class QSqlQuery;

namespace ravlo {

// Reads the rows of an executed query as the texts the program works with: a
// null text for a database null, decimals without trailing zeros.
class RowReader {
public:
    RowReader(QSqlQuery &query, bool sqliteNumbers);
    const QStringList &columnNames() const { return m_names; }
    bool next();
    QString text(int column) const { return toText(value(column), column); }
    // The raw value, for readers that turn it into text later (toText is
    // safe to call from another thread).
    QVariant value(int column) const;
    QString toText(QVariant value, int column) const;

private:
    QSqlQuery &m_query;
    bool m_sqliteNumbers;
    QStringList m_names;
    QVector<bool> m_decimal;
};

// A complete client-side snapshot of a query's rows: exact row count, a cursor
// with end/beginning tests, reads by column name without regard to case, and a
// client-side sort. Later queries never disturb it.
class ResultSet {
public:
    ResultSet() = default;
    // Reads every row of an executed query.
    static ResultSet fromQuery(QSqlQuery &query, bool sqliteNumbers);

    int rowCount() const { return int(m_order.size()); }
    int columnCount() const { return int(m_names.size()); }
    const QStringList &columnNames() const { return m_names; }
    int columnIndex(const QString &name) const;

    // Cursor. A fresh or re-sorted set stands on its first row.
    bool eof() const { return m_pos >= rowCount(); }
    bool bof() const { return m_pos < 0 || rowCount() == 0; }
    int position() const { return m_pos; }
    void moveFirst() { m_pos = 0; }
    void moveNext() { if (m_pos < rowCount()) ++m_pos; }

    // Values of the current row, as text. A missing column throws DbError; null
    // reads as an invalid QVariant, and as empty text through text().
    QVariant value(const QString &column) const;
    QString text(const QString &column) const;
    bool isNull(const QString &column) const;
    QVariant value(int row, int column) const;
    QString text(int row, int column) const;

    // Client-side sort, "price desc" or "Description, id desc", in the order of
    // list cells (cellorder.h): numbers exact, dates as dates, nulls first. The
    // sort is stable. Throws DbError on an unknown column.
    void sort(const QString &order);


private:
    QStringList m_names;
    const QString &cell(int row, int column) const { return m_cells.at(qsizetype(m_order.at(row)) * m_names.size() + column); }

    // Values are kept as the texts the program works with, a null text for a
    // database null, in one flat block; sorting permutes m_order only.
    QVector<QString> m_cells;
    QVector<int> m_order;
    int m_pos = 0;
};

} // namespace ravlo
