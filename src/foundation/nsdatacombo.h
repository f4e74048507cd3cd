#pragma once

#include <QComboBox>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QVector>

class QStandardItemModel;
class QTableView;

namespace ravlo {

// The look-up box of the entry forms: a drop-down that reads some fields of a
// table through the shared connection, shows chosen columns in a table under
// the box and holds the chosen row. Its value is the chosen row's bound field
// (the code), its text the display field (the first field read). Typing
// filters the rows shown; the table is read again whenever the box is opened
// or entered, so rows added meanwhile (a new zip code) are there at once. A box
// given no table only shows the value set into it: it reads and drops down nothing.
// Table, field and order names come from the program, never from the user.
class NSDataCombo : public QComboBox {
    Q_OBJECT
public:
    explicit NSDataCombo(QWidget *parent = nullptr);

    // Configuration, once when the form loads.
    void clearColumns();
    // A column of the drop-down table: its width and the field it shows, whose
    // name (as written here) is also its heading; fields match without regard to case.
    void addColumn(int widthTwips, const QString &field);
    // The fields to read, comma-separated ("CityTown,ZipCode"); the first is the display text.
    void setFields(const QString &fields);
    void setTable(const QString &table);
    // "ZipCode ASC" or "Province, CityTown DESC".
    void setOrder(const QString &order);
    // The field whose value is the box's value (the code); the display field when not set.
    void setBoundField(const QString &field);
    // Shown while the box is empty.
    void setPrompt(const QString &text);
    // Reads the table again, keeping the text and the chosen row. Throws DbError.
    void requery();

    // The bound field of the chosen row; empty when no row is chosen.
    QString value() const;
    // Chooses the row with that code; an unknown code is shown as it is.
    void setValue(const QString &code);
    QString text() const { return currentText(); }
    void setText(const QString &text);
    // A field of the chosen row (empty when none is chosen).
    QString column(const QString &field) const;

    int rowCount() const { return int(m_rows.size()); }

signals:
    // The user picked a row (from the drop-down, the filtered list or by typing its text and Enter).
    void chosen();
    // Every key pressed in the box, before the box handles it.
    void keyPressed(int key);

public:
    void showPopup() override;

protected:
    void focusInEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    int fieldIndex(const QString &field) const;
    // The field whose value the box holds: the bound field, else the first.
    QString boundField() const;
    // The row holding `code` in the bound field, or -1.
    int rowOf(const QString &code) const;
    void fill();
    void sizeColumns(QTableView *view) const;
    QString selectStatement() const;

    QStandardItemModel *m_model;
    QList<QPair<int, QString>> m_columns;   // width in twips, field
    QStringList m_fields;
    QString m_table;
    QString m_order;
    QString m_bound;
    QVector<QStringList> m_rows;            // the values of m_fields per row
    int m_chosen = -1;
};

} // namespace ravlo
