/*
 * A look-up combo built from configuration calls. They store the table, fields, order, bound field
 * and columns; requery builds a SELECT from them and reads every row into m_rows as text. fill
 * then rebuilds the shared item model from m_rows, with the listed columns plus the display field.
 * The drop-down and the completer both show that model. m_chosen indexes the picked row in m_rows:
 * a user's pick or setValue sets it, and typing or setText clears it. value and column read that
 * row by field name.
 */
#include "foundation/nsdatacombo.h"

#include "foundation/db.h"
#include "foundation/errors.h"
#include "foundation/twips.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>

namespace ravlo {

namespace {

// Builds the read-only, single-row-selecting table used both as the box's drop-down and as the
// completer's popup; with the horizontal scroll bar always off, the listed columns must fit the
// width sizeColumns sets.
QTableView *makeTable(QWidget *parent)
{
    auto *view = new QTableView(parent);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    // One line of text per row, as a list shows it.
    view->verticalHeader()->setMinimumSectionSize(view->fontMetrics().height() + 4);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 4);
    view->setShowGrid(false);
    view->setWordWrap(false);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return view;
}

} // namespace

NSDataCombo::NSDataCombo(QWidget *parent) : QComboBox(parent), m_model(new QStandardItemModel(this))
{
    setEditable(true);
    // Typed text never becomes a row of the box; only the table's rows are offered.
    setInsertPolicy(QComboBox::NoInsert);
    setModel(m_model);
    setView(makeTable(this));

    // The completer filters the same model the drop-down shows, matching typed text anywhere in an
    // item and ignoring case.
    auto *completer = new QCompleter(m_model, this);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    auto *popup = makeTable(nullptr);
    popup->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    popup->horizontalHeader()->setStretchLastSection(true);
    completer->setPopup(popup);
    setCompleter(completer);

    // activated is emitted only for a user's pick, so setValue and requery, which set the index
    // themselves, never emit chosen.
    connect(this, &QComboBox::activated, this, [this](int row) {
        m_chosen = row;
        emit chosen();
    });
    // Typing over a chosen row leaves nothing chosen until a row is picked again.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { m_chosen = -1; });
}

void NSDataCombo::clearColumns()
{
    m_columns.clear();
    fill();
}

void NSDataCombo::addColumn(int widthTwips, const QString &field)
{
    m_columns.append({widthTwips, field});
    fill();
}

// Names are trimmed and empty entries dropped, so " CityTown, ,ZipCode" gives CityTown and
// ZipCode; this order is the SELECT's column order.
void NSDataCombo::setFields(const QString &fields)
{
    m_fields.clear();
    for (const QString &f : fields.split(QLatin1Char(','), Qt::SkipEmptyParts))
        m_fields << f.trimmed();
}

void NSDataCombo::setTable(const QString &table) { m_table = table; }

void NSDataCombo::setOrder(const QString &order) { m_order = order; }

void NSDataCombo::setBoundField(const QString &field) { m_bound = field; }

void NSDataCombo::setPrompt(const QString &text) { lineEdit()->setPlaceholderText(text); }

int NSDataCombo::fieldIndex(const QString &field) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Every name goes through the dialect's quoteIdentifier; with no fields, DbError is thrown before
// anything is sent.
QString NSDataCombo::selectStatement() const
{
    const Dialect d = Db::dialect();
    if (m_fields.isEmpty())
        throw DbError(QStringLiteral("-1"), QStringLiteral("The look-up box has no fields to read."));
    QStringList fields;
    for (const QString &f : m_fields)
        fields << d.quoteIdentifier(f);
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(fields.join(QStringLiteral(", ")), d.quoteIdentifier(m_table));
    QStringList order;
    // Each comma part is a field, optionally followed by ASC or DESC. "Province, CityTown desc"
    // gives quoted Province, then quoted CityTown plus " DESC". A second word that is no
    // direction, or a third word, throws DbError.
    for (const QString &part : m_order.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList words = part.simplified().split(QLatin1Char(' '));
        QString direction;
        if (words.size() == 2 && (words[1].compare(QLatin1String("ASC"), Qt::CaseInsensitive) == 0
                                  || words[1].compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0))
            direction = QLatin1Char(' ') + words[1].toUpper();
        else if (words.size() != 1)
            throw DbError(QStringLiteral("-1"), QStringLiteral("Invalid sort order."));
        order << d.quoteIdentifier(words[0]) + direction;
    }
    if (!order.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    return sql;
}

void NSDataCombo::requery()
{
    const ResultSet rs = Db::query(selectStatement());
    QVector<QStringList> rows;
    rows.reserve(rs.rowCount());
    for (int r = 0; r < rs.rowCount(); ++r) {
        QStringList row;
        // Result column c is m_fields[c], because selectStatement lists the fields in that order.
        for (int c = 0; c < m_fields.size(); ++c)
            row << rs.text(r, c);
        rows << row;
    }
    // Taken before m_rows is replaced, since value reads the chosen row out of the old rows.
    const QString chosenValue = value();
    const bool wasChosen = m_chosen >= 0;
    const QString typed = currentText();
    m_rows = std::move(rows);
    {
        // Signals are blocked while the model is rebuilt and the index set again, so listeners see
        // no change from a re-read.
        const QSignalBlocker block(this);
        fill();
        // The chosen row is found again by its code in the new rows; if that code is gone, nothing
        // stays chosen.
        m_chosen = wasChosen ? rowOf(chosenValue) : -1;
        setCurrentIndex(m_chosen);
        // setCurrentIndex replaces the edit text, so the text the user had is put back.
        setEditText(typed);
    }
}

void NSDataCombo::fill()
{
    // Model columns: the listed columns, then the display field when it is not among them.
    QList<int> sources;
    QStringList headings;
    for (const auto &[width, field] : std::as_const(m_columns)) {
        Q_UNUSED(width);
        sources << fieldIndex(field);
        headings << field;
    }
    // Worked case: fields CityTown,ZipCode and one column ZipCode give sources [1]. Field 0 is not
    // listed, so it is appended, giving model columns ZipCode, CityTown and display 1.
    int display = sources.indexOf(0);
    if (display < 0 && !m_fields.isEmpty()) {
        display = int(sources.size());
        sources << 0;
        headings << m_fields.value(0);
    }
    m_model->clear();
    m_model->setColumnCount(int(sources.size()));
    m_model->setHorizontalHeaderLabels(headings);
    for (const QStringList &row : std::as_const(m_rows)) {
        QList<QStandardItem *> items;
        for (int source : std::as_const(sources))
            items << new QStandardItem(source >= 0 ? row.value(source) : QString());
        m_model->appendRow(items);
    }
    // The box's text comes from the display column; with no fields, display is -1 and column 0 is
    // used.
    setModelColumn(qMax(display, 0));
    if (auto *table = qobject_cast<QTableView *>(view()))
        sizeColumns(table);
}

void NSDataCombo::sizeColumns(QTableView *table) const
{
    int total = 0;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        // Only the listed columns show, at their twips widths; a display column appended by fill
        // stays hidden in the drop-down.
        const bool listed = c < m_columns.size();
        table->setColumnHidden(c, !listed);
        if (listed) {
            const int w = twipsToPixels(m_columns.at(c).first, this);
            table->setColumnWidth(c, w);
            total += w;
        }
    }
    table->setMinimumWidth(total + table->verticalScrollBar()->sizeHint().width() + 2 * table->frameWidth());
}

QString NSDataCombo::value() const
{
    if (m_chosen < 0 || m_chosen >= m_rows.size())
        return {};
    return column(boundField());
}

void NSDataCombo::setValue(const QString &code)
{
    // Codes compare exactly. With no matching row, setCurrentIndex(-1) empties the text, so the
    // code is written back as plain text.
    m_chosen = rowOf(code);
    setCurrentIndex(m_chosen);
    if (m_chosen < 0)
        setEditText(code);
}

QString NSDataCombo::boundField() const { return m_bound.isEmpty() ? m_fields.value(0) : m_bound; }

int NSDataCombo::rowOf(const QString &code) const
{
    const int bound = fieldIndex(boundField());
    if (bound < 0)
        return -1;
    for (int r = 0; r < m_rows.size(); ++r)
        if (m_rows[r].value(bound) == code)
            return r;
    return -1;
}

void NSDataCombo::setText(const QString &text)
{
    // Even text equal to a row's display text leaves nothing chosen, so value stays empty until a
    // row is picked.
    m_chosen = -1;
    setCurrentIndex(-1);
    setEditText(text);
}

QString NSDataCombo::column(const QString &field) const
{
    const int i = fieldIndex(field);
    if (m_chosen < 0 || m_chosen >= m_rows.size() || i < 0)
        return {};
    return m_rows[m_chosen].value(i);
}

void NSDataCombo::showPopup()
{
    // A box that only shows codes (no table behind it) has nothing to drop down.
    if (m_table.isEmpty())
        return;
    // Rows added since the form loaded show at once; on failure the rows read before stay.
    QString title = window() ? window()->windowTitle() : QString();
    reportErrors(ErrorLabels::standard(), title, [this] { requery(); });
    QComboBox::showPopup();
}

// Focus coming back from a popup, or from the window becoming active, does not read the rows
// again.
void NSDataCombo::focusInEvent(QFocusEvent *event)
{
    // Entered to type a filter: read the rows first. Failures wait for the drop-down to report them.
    if (!m_table.isEmpty() && event->reason() != Qt::PopupFocusReason
        && event->reason() != Qt::ActiveWindowFocusReason)
        ignoreErrors([this] { requery(); });
    QComboBox::focusInEvent(event);
}

void NSDataCombo::keyPressEvent(QKeyEvent *event)
{
    // Emitted for every key, including keys the combo then consumes, such as Enter.
    emit keyPressed(event->key());
    QComboBox::keyPressEvent(event);
}

} // namespace ravlo
