/*
 * Lets the user pick a product from the masterfile list and save its actual stock count. The lower
 * group lists rows read from ProductStore: they are filled on load, narrowed by the quick search
 * and reread after each adjustment. Moving the list's current row copies that row's cells into the
 * read-only detail boxes and stores its code in m_selectedKey. Adjust checks the typed count, then
 * hands the write to m_write under an operation text made of the code and the count, and the write
 * calls ProductStore::adjustStock. Each activation, whether as a top-level window or through its
 * MDI sub-window, rebuilds the field combo and moves focus to the search box.
 */
#include "sales/frminventoryadjustment.h"

#include "foundation/errors.h"
#include "foundation/formhelpers.h"
#include "foundation/nsdatacombo.h"
#include "foundation/prompter.h"
#include "foundation/reportview.h"
#include "foundation/sharedresources.h"
#include "sales/productstore.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace ravlo {

namespace {
// This caption is the window title and the title of every message this screen shows.
const QString kCaption = QStringLiteral("Inventory Adjustment");
// Twips, in list column order.
const int kWidths[] = {1500, 3500, 1000, 1000, 2200, 2400, 1500, 1500, 2500};
// Columns of a list row.
enum { ProductCD, Description, UnitPrice, SellingPrice, CategoryCD, SupplierCD, Quantity, Status, Remarks };
} // namespace

frmInventoryAdjustment::frmInventoryAdjustment(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmInventoryAdjustment"));
    setWindowTitle(kCaption);
    // Image 9 is also the row icon that FillListview gives every list row.
    setWindowIcon(i16x16().icon(9));
    // Closing the window deletes the widget.
    setAttribute(Qt::WA_DeleteOnClose);

    auto *details = new QGroupBox(QStringLiteral("Product/Item Details"), this);
    details->setObjectName(QStringLiteral("fraDetails"));
    auto *g = new QGridLayout(details);
    auto label = [&](const QString &text, QWidget *box, int row, int column) {
        auto *l = new QLabel(text, details);
        g->addWidget(l, row, column);
        bindLabel(l, box);
    };
    auto readOnlyBox = [&](const char *name) {
        auto *box = new QLineEdit(details);
        box->setObjectName(QString::fromLatin1(name));
        box->setReadOnly(true);
        selectAllOnFocus(box);
        return box;
    };
    auto codeBox = [&](const char *name) {
        // Shows a code only: no table behind it, nothing to type.
        auto *box = new NSDataCombo(details);
        box->setObjectName(QString::fromLatin1(name));
        // lineEdit() returns null for a combo that is not editable, so the read-only flag is set
        // only when one exists.
        if (box->lineEdit())
            box->lineEdit()->setReadOnly(true);
        selectAllOnFocus(box);
        return box;
    };
    // The product code box is the only bold box. It also serves as the record of which product is
    // selected.
    txtProductCD = readOnlyBox("txtProductCD");
    QFont bold = txtProductCD->font();
    bold.setBold(true);
    txtProductCD->setFont(bold);
    txtDescription = readOnlyBox("txtDescription");
    txtUnitPrice = readOnlyBox("txtUnitPrice");
    txtSellingPrice = readOnlyBox("txtSellingPrice");
    txtCategoryCD = codeBox("txtCategoryCD");
    txtSupplierCD = codeBox("txtSupplierCD");
    txtStatusCD = codeBox("txtStatusCD");
    txtQTY = new QLineEdit(details);
    txtQTY->setObjectName(QStringLiteral("txtQTY"));
    txtQTY->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    selectAllOnFocus(txtQTY);
    txtRemarks = new QPlainTextEdit(details);
    txtRemarks->setObjectName(QStringLiteral("txtRemarks"));
    // Tab moves the focus on instead of inserting a tab character into the remarks.
    txtRemarks->setTabChangesFocus(true);
    txtRemarks->setFixedHeight(56);
    selectAllOnFocus(txtRemarks);
    cmdAdjust = makeButton(details, QStringLiteral("cmdAdjust"), QStringLiteral("&Adjust"));
    cmdAdjust->setToolTip(QStringLiteral("Adjust Quantity"));

    label(QStringLiteral("ProductCD"), txtProductCD, 0, 0);
    g->addWidget(txtProductCD, 0, 1);
    label(QStringLiteral("Description"), txtDescription, 1, 0);
    g->addWidget(txtDescription, 1, 1, 1, 3);
    label(QStringLiteral("Unit Price"), txtUnitPrice, 2, 0);
    g->addWidget(txtUnitPrice, 2, 1);
    label(QStringLiteral("Selling Price"), txtSellingPrice, 2, 2);
    g->addWidget(txtSellingPrice, 2, 3);
    label(QStringLiteral("CategoryCD"), txtCategoryCD, 3, 0);
    g->addWidget(txtCategoryCD, 3, 1);
    label(QStringLiteral("SupplierCD"), txtSupplierCD, 3, 2);
    g->addWidget(txtSupplierCD, 3, 3);
    label(QStringLiteral("StatusCD"), txtStatusCD, 4, 0);
    g->addWidget(txtStatusCD, 4, 1);
    label(QStringLiteral("Actual Count"), txtQTY, 4, 2);
    auto *count = new QHBoxLayout;
    count->addWidget(txtQTY, 1);
    count->addWidget(cmdAdjust);
    g->addLayout(count, 4, 3);
    label(QStringLiteral("Remarks"), txtRemarks, 5, 0);
    g->addWidget(txtRemarks, 5, 1, 1, 3);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);

    auto *products = new QGroupBox(QStringLiteral("Products Masterfile"), this);
    products->setObjectName(QStringLiteral("fraProducts"));
    auto *searchLabel = new QLabel(QStringLiteral("Quick Search:"), products);
    cboFields = new QComboBox(products);
    cboFields->setObjectName(QStringLiteral("cboFields"));
    bindLabel(searchLabel, cboFields);
    picArrow = new QLabel(products);
    picArrow->setObjectName(QStringLiteral("picArrow"));
    txtSearch = new QLineEdit(products);
    txtSearch->setObjectName(QStringLiteral("txtSearch"));
    txtSearch->setAccessibleName(QStringLiteral("Search text"));
    txtSearch->setPlaceholderText(QStringLiteral("Starts with..."));
    selectAllOnFocus(txtSearch);
    cmdSearch = makeButton(products, QStringLiteral("cmdSearch"), QStringLiteral("&Search"));
    lvList = new ReportView(products);
    lvList->setObjectName(QStringLiteral("lvList"));
    lvList->setAccessibleName(QStringLiteral("Products Masterfile"));
    lvList->setToolTip(QStringLiteral("Double click here to update selected item..."));
    auto *note = new QLabel(QStringLiteral("Note: Double click on the list to update/edit quantity or                  "
                                           "actual count of  the selected SKU/item."),
                            products);
    note->setObjectName(QStringLiteral("lblNote"));
    note->setTextFormat(Qt::PlainText);   // keeps its runs of blanks
    note->setStyleSheet(QStringLiteral("color: red;"));

    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(searchLabel);
    searchRow->addWidget(cboFields);
    searchRow->addWidget(picArrow);
    searchRow->addWidget(txtSearch);
    searchRow->addWidget(cmdSearch);
    searchRow->addStretch(1);
    auto *lower = new QVBoxLayout(products);
    lower->addLayout(searchRow);
    lower->addWidget(lvList, 1);
    lower->addWidget(note);

    auto *root = new QVBoxLayout(this);
    root->addWidget(details);
    root->addWidget(products, 1);

    // From the count box, Tab goes straight to Adjust.
    setTabOrder(txtQTY, cmdAdjust);
    connect(cmdSearch, &QPushButton::clicked, this, &frmInventoryAdjustment::search);
    connect(txtSearch, &QLineEdit::returnPressed, this, &frmInventoryAdjustment::search);
    connect(cmdAdjust, &QPushButton::clicked, this, &frmInventoryAdjustment::adjust);
    connect(txtQTY, &QLineEdit::returnPressed, this, &frmInventoryAdjustment::adjust);
    connect(lvList, &ReportView::currentRowChanged, this, &frmInventoryAdjustment::showRow);
    // Double-clicking a row only moves focus to the count box with its text selected. Filling the
    // boxes is left to showRow.
    connect(lvList, &ReportView::rowDoubleClicked, this, [this] {
        txtQTY->setFocus();
        txtQTY->selectAll();
    });
    resize(900, 600);
}

// The arrow and the rows are loaded inside reportErrors, so a failed read shows an error with the
// standard labels. An empty result only warns, and the list is not refilled.
void frmInventoryAdjustment::load()
{
    reportErrors(ErrorLabels::standard(), kCaption, [this] {
        picArrow->setPixmap(i16x16().pixmap(6));
        m_rows = ProductStore::adjustmentRows();
        if (!m_rows.isEmpty()) {
            FillListview();
            m_selectedKey.clear();
        } else {
            say(kCaption, QStringLiteral("No records found!"), Icon::Exclamation);
        }
    });
}

// Rebuilds the field combo on every activation and preselects index 1, the Description column in
// the list's column order.
void frmInventoryAdjustment::activate()
{
    cboFields->clear();
    for (const QString &header : ProductStore::adjustmentHeaders())
        cboFields->addItem(header);
    cboFields->setCurrentIndex(1);
    // The focus change waits until the current event has been handled, so the activation itself
    // cannot move the focus elsewhere afterwards.
    QTimer::singleShot(0, txtSearch, [box = txtSearch] { box->setFocus(); });
}

// kWidths is indexed by header position and holds nine entries, one for each list column. Price
// and quantity columns are right-aligned.
void frmInventoryAdjustment::FillListview()
{
    lvList->clearColumns();
    const QStringList headers = ProductStore::adjustmentHeaders();
    for (int c = 0; c < headers.size(); ++c) {
        const bool number = c == UnitPrice || c == SellingPrice || c == Quantity;
        lvList->addColumn(headers.at(c), kWidths[c], number ? Qt::AlignRight : Qt::AlignLeft);
    }
    lvList->setFullRowSelect(true);
    lvList->setRows(m_rows, i16x16().icon(9));
    // Codes and prices are never cut short; the other columns keep their widths.
    for (int c : {int(ProductCD), int(UnitPrice), int(SellingPrice)})
        lvList->widenToContents(c);
}

void frmInventoryAdjustment::ReloadListview()
{
    // A failed read leaves the list as it was.
    ignoreErrors([this] {
        m_rows = ProductStore::adjustmentRows();
        FillListview();
    });
    // The selection is cleared even when the reread fails and the old rows stay.
    m_selectedKey.clear();
}

void frmInventoryAdjustment::search()
{
    QVector<QStringList> found;
    // A query that fails (no field chosen) finds nothing.
    ignoreErrors([&] { found = ProductStore::searchAdjustmentRows(cboFields->currentText(), txtSearch->text()); });
    // When nothing is found, the previous rows and selection stay as they were.
    if (found.isEmpty()) {
        say(kCaption, QStringLiteral("Record not found!"), Icon::Exclamation);
        return;
    }
    m_rows = std::move(found);
    FillListview();
    m_selectedKey.clear();
}

void frmInventoryAdjustment::showRow(int displayRow)
{
    // A negative row means the list has no current row. The boxes then keep the last record shown.
    if (displayRow < 0)
        return;
    auto cell = [&](int column) { return lvList->text(displayRow, column); };
    m_selectedKey = cell(ProductCD);
    txtProductCD->setText(cell(ProductCD));
    txtDescription->setText(cell(Description));
    txtUnitPrice->setText(cell(UnitPrice));
    txtSellingPrice->setText(cell(SellingPrice));
    txtCategoryCD->setValue(cell(CategoryCD));
    txtSupplierCD->setValue(cell(SupplierCD));
    txtStatusCD->setValue(cell(Status));
    txtQTY->setText(cell(Quantity));
    txtRemarks->setPlainText(cell(Remarks));
}

void frmInventoryAdjustment::adjust()
{
    // The code box is empty until showRow has shown a row, so an empty code means no product is
    // chosen.
    const QString code = txtProductCD->text();
    if (code.trimmed().isEmpty()) {
        say(kCaption, QStringLiteral("Choose the product first: click its row in the list, then type its actual count."),
            Icon::Exclamation);
        lvList->setFocus();
        return;
    }
    const QString typed = txtQTY->text().trimmed();
    const std::optional<qint64> count = ProductStore::parseCount(typed);
    if (!count) {
        // A blank entry or one starting with a minus sign gets the below-zero message. Any other
        // rejected entry gets the whole-number hint.
        say(kCaption,
            typed.isEmpty() || typed.startsWith(QLatin1Char('-'))
                ? QStringLiteral("Quantity should not be less than zero!")
                : QStringLiteral("The actual count must be a whole number of 0 or more, for example 12."),
            Icon::Exclamation);
        txtQTY->setFocus();
        txtQTY->selectAll();
        return;
    }
    // The operation text is the code, a space and the count, for example "P001 12". If
    // reportErrors reports a failure, the method stops before the success message and the reload.
    if (!reportErrors(ErrorLabels::standard(), kCaption, [&] {
            m_write.run(code + QLatin1Char(' ') + QString::number(*count),
                        [&](const QString &opId) { ProductStore::adjustStock(code, *count, opId); });
        }))
        return;
    say(kCaption, QStringLiteral("Information successfully saved!"), Icon::Information);
    // Rereads the list so it shows the saved count. The detail boxes keep the values just saved.
    ReloadListview();
}

// When the widget is placed in an MDI sub-window, the sub-window takes its icon and calls activate
// on each activation. As a top-level window, WindowActivate calls activate instead.
bool frmInventoryAdjustment::event(QEvent *e)
{
    if (e->type() == QEvent::ParentChange) {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget())) {
            sub->setWindowIcon(windowIcon());
            whenSubWindowActivated(sub, this, [this] { activate(); });
        }
    } else if (e->type() == QEvent::WindowActivate && isWindow()) {
        activate();
    }
    // Every event, handled or not, is still passed on to QWidget.
    return QWidget::event(e);
}

} // namespace ravlo
