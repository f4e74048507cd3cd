/*
 * Shows a product look-up dialog that first lists a page of every product, then narrows the list
 * as the cashier types. Each key restarts a 200 ms single-shot timer whose timeout runs search,
 * which remembers the column and text and replaces the rows. Scrolling to the bottom calls
 * fetchMore, which asks for the page after the last code shown for as long as the previous page
 * came back full. A click, double-click, Select or Enter records a code, and select writes it into
 * the sale screen's code box and accepts the dialog.
 */
#include "sales/frmlookup.h"

#include "foundation/errors.h"
#include "foundation/formhelpers.h"
#include "foundation/prompter.h"
#include "foundation/reportview.h"
#include "foundation/sharedresources.h"
#include "sales/frmpos.h"
#include "sales/salesbook.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace ravlo {

const QString frmLookUp::kCaption = QStringLiteral("Lookup Item");

frmLookUp::frmLookUp(frmPOS *pos) : QDialog(pos), m_pos(pos)
{
    setObjectName(QStringLiteral("frmLookUp"));
    setWindowTitle(kCaption);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Please select SKU/Item in the list for sales entry module."), this));

    auto *searchRow = new QHBoxLayout;
    auto *fieldsLabel = new QLabel(QStringLiteral("Quick Search"), this);
    cboFields = new QComboBox(this);
    cboFields->setObjectName(QStringLiteral("cboFields"));
    bindLabel(fieldsLabel, cboFields);
    auto *arrow = new QLabel(this);
    arrow->setPixmap(i16x16().pixmap(6));
    txtSearch = new QLineEdit(this);
    txtSearch->setObjectName(QStringLiteral("txtSearch"));
    txtSearch->setAccessibleName(QStringLiteral("Search"));
    searchRow->addWidget(fieldsLabel);
    searchRow->addWidget(cboFields);
    searchRow->addWidget(arrow);
    searchRow->addWidget(txtSearch, 1);
    layout->addLayout(searchRow);

    lvList = new ReportView(this);
    lvList->setObjectName(QStringLiteral("lvList"));
    lvList->setFullRowSelect(true);
    // Column widths are in the list's own units, one per look-up column, in order.
    static const int widths[] = {1500, 3500, 1300, 1500, 2000};
    const QStringList &columns = SalesBook::lookUpColumns();
    for (int i = 0; i < columns.size(); ++i)
        lvList->addColumn(columns.at(i), widths[i]);
    lvList->setMinimumSize(720, 360);
    layout->addWidget(lvList, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cmdSelect = makeButton(this, QStringLiteral("cmdSelect"), QStringLiteral("&Select"));
    cmdCancel = makeButton(this, QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"));
    buttons->addWidget(cmdSelect);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);

    cboFields->addItems(columns);
    // Index 1 makes the second look-up column the one searched by default.
    cboFields->setCurrentIndex(1);

    // One query per pause in typing, not per key.
    searchTimer = new QTimer(this);
    searchTimer->setSingleShot(true);
    searchTimer->setInterval(200);
    connect(searchTimer, &QTimer::timeout, &m_alive, [this] { search(); });
    connect(txtSearch, &QLineEdit::textChanged, searchTimer, qOverload<>(&QTimer::start));
    // Changing the column re-runs the search only when there is text to match.
    connect(cboFields, &QComboBox::currentIndexChanged, &m_alive, [this] {
        if (!txtSearch->text().isEmpty())
            searchTimer->start();
    });
    // Only a row the cashier chose counts, not the one the list makes current on focus.
    connect(lvList, &QAbstractItemView::clicked, &m_alive, [this] {
        if (const int row = lvList->currentRow(); row >= 0)
            m_recordedCode = lvList->text(row, 0);
    });
    connect(lvList, &ReportView::rowDoubleClicked, &m_alive, [this](int row) { handOver(row); });
    // Enter in the list and in the search box are the window's own (see eventFilter).
    lvList->installEventFilter(this);
    txtSearch->installEventFilter(this);
    connect(cmdSelect, &QPushButton::clicked, &m_alive, [this] { select(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Only reaching the very bottom of the scroll range loads more, and m_more stays false after a
    // short page, so the end of the data stops further queries.
    connect(lvList->verticalScrollBar(), &QScrollBar::valueChanged, &m_alive, [this](int value) {
        if (m_more && value == lvList->verticalScrollBar()->maximum())
            fetchMore();
    });

    // The first fill browses all products with no column or text, which leaves m_column and
    // m_typed empty, the form fetchMore then pages with. An empty result still goes through
    // FillListview so that the paging state is reset.
    reportErrors(ErrorLabels::standard(), kCaption, [&] {
        const QVector<QStringList> rows = SalesBook::lookUp();
        if (rows.isEmpty())
            say(kCaption, QStringLiteral("The record is empty!"), Icon::Exclamation);
        FillListview(rows);
    });
}

void frmLookUp::FillListview(const QVector<QStringList> &rows)
{
    // A full page may have more behind it, and a short one is the last. If the page size were 50,
    // then 50 rows would set m_more and 37 rows would clear it.
    m_more = rows.size() == SalesBook::kLookUpPage;
    m_lastCode = rows.isEmpty() ? QString() : rows.last().first();
    lvList->setRows(rows, i16x16().icon(9));
}

void frmLookUp::fetchMore()
{
    if (!m_more)
        return;
    QVector<QStringList> rows;
    // A failed page counts as an empty one, which clears m_more and stops paging for this search.
    if (!ignoreErrors([&] { rows = SalesBook::lookUp(m_column, m_typed, m_lastCode); }))
        rows.clear();
    m_more = rows.size() == SalesBook::kLookUpPage;
    if (!rows.isEmpty())
        m_lastCode = rows.last().first();
    for (const QStringList &r : std::as_const(rows))
        lvList->addRow(r.first(), r.mid(1), i16x16().icon(9));
}

void frmLookUp::search()
{
    // Stopping the timer keeps a search already run by Enter from running a second time when the
    // pending timeout fires.
    searchTimer->stop();
    // The column and text are kept so that fetchMore asks for later pages of this same search, not
    // of whatever is in the boxes later.
    m_column = cboFields->currentText();
    m_typed = txtSearch->text();
    // A failed search leaves the list empty; the cashier can type again.
    QVector<QStringList> rows;
    ignoreErrors([&] { rows = SalesBook::lookUp(m_column, m_typed); });
    FillListview(rows);
}

void frmLookUp::select()
{
    // With no row chosen, the recorded code is empty, and the code box is left empty too.
    m_pos->txtProductCD->setText(m_recordedCode);
    accept();
}

void frmLookUp::handOver(int row)
{
    // A row outside the list, such as -1 for no row, hands over nothing.
    if (row < 0 || row >= lvList->rowCount())
        return;
    m_recordedCode = lvList->text(row, 0);
    select();
}

void frmLookUp::goToFirstMatch()
{
    // A running timer means the latest keys have not been searched yet, so the search runs now
    // instead of after the pause.
    if (searchTimer->isActive())
        search();
    if (lvList->rowCount() == 0)
        return;
    lvList->setFocus();
    lvList->selectRow(0);
}

void frmLookUp::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    CenterForm(this);
    // Typing starts a search at once; a scanner's code lands here too.
    txtSearch->setFocus();
}

bool frmLookUp::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == txtSearch) {
                goToFirstMatch();
                // Returning true consumes the key, so it goes no further to the box or the dialog.
                return true;
            }
            // The row with the focus counts, selected or not.
            if (watched == lvList && lvList->currentIndex().isValid()) {
                handOver(lvList->currentIndex().row());
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace ravlo
