/*
 * Shows a titled window listing the products whose stock on hand has dropped to a threshold.
 * StockWatchList builds a grey title bar and a ReportView from a Setup, whose read function
 * supplies the rows. load runs that read once, then either fills the list or says nothing is low.
 * Layout is worked in twips and redone on every resize. frmCSList and frmOSList differ only in
 * their Setup.
 */
#include "sales/stocklists.h"

#include "foundation/errors.h"
#include "foundation/formhelpers.h"
#include "foundation/prompter.h"
#include "foundation/reportview.h"
#include "foundation/sharedresources.h"
#include "foundation/twips.h"
#include "sales/productstore.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMdiSubWindow>

namespace ravlo {

namespace {
// The critical list holds 10 or fewer, the out-of-stock list fewer than 6.
constexpr qint64 kCritical = 10;
constexpr qint64 kOutOfStock = 6;
} // namespace

StockWatchList::StockWatchList(const Setup &setup, QWidget *parent) : QWidget(parent), m_setup(setup)
{
    setObjectName(QString::fromLatin1(setup.objectName));
    setWindowTitle(setup.caption);
    setWindowIcon(i16x16().icon(9));
    setAttribute(Qt::WA_DeleteOnClose);

    shpBar = new QFrame(this);
    shpBar->setObjectName(QStringLiteral("shpBar"));
    shpBar->setStyleSheet(QStringLiteral("QFrame#shpBar { background: #6b7785; border: none; }"));
    lblTitle = new QLabel(setup.title, shpBar);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setStyleSheet(QStringLiteral("color: white; font-weight: bold; padding-left: 6px;"));

    lvList = new ReportView(this);
    lvList->setObjectName(QStringLiteral("lvList"));
    lvList->setAccessibleName(setup.title);
    resize(twipsToPixels(kListMinWidthTwips, this), twipsToPixels(kListMinHeightTwips, this));
    layoutControls();
}

void StockWatchList::load()
{
    // An error from the read is shown under "Error Loading"; since the assignment never happens,
    // m_rows keeps what it held before.
    reportErrors(ErrorLabels::standard(), QStringLiteral("Error Loading"), [this] {
        m_rows = m_setup.read();
        // An empty result shows only the message and leaves the list without columns.
        if (!m_rows.isEmpty())
            FillListview();
        else
            say(m_setup.caption, QStringLiteral("All product(s) and/or item(s) is/are sufficient!"), Icon::Exclamation);
    });
}

void StockWatchList::FillListview()
{
    // Columns are cleared first, so filling again does not add a second set.
    lvList->clearColumns();
    lvList->addColumn(QStringLiteral("ProductCD"), 1400);
    lvList->addColumn(QStringLiteral("Description"), 4000);
    lvList->addColumn(QStringLiteral("UnitPrice"), 1800, Qt::AlignRight);
    lvList->addColumn(m_setup.stockHeader, 1700, Qt::AlignRight);
    lvList->addColumn(QStringLiteral("Remarks"), 3100);
    lvList->addColumn(QStringLiteral("Status"), 1500);
    lvList->setRows(m_rows, i16x16().icon(9));
    // The codes name the rows: their column is never too narrow to read them.
    lvList->widenToContents(0);
}

bool StockWatchList::event(QEvent *e)
{
    // Once the widget is placed in an MDI sub-window, that frame's resizes reach eventFilter and
    // the frame takes the widget's icon.
    if (e->type() == QEvent::ParentChange)
        if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget())) {
            sub->installEventFilter(this);
            sub->setWindowIcon(windowIcon());
        }
    return QWidget::event(e);
}

bool StockWatchList::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == parentWidget() && e->type() == QEvent::Resize)
        keepListMinimum(this, false);
    return QWidget::eventFilter(watched, e);
}

void StockWatchList::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // Only a top-level widget checks its own minimum here; inside a sub-window the frame's resize
    // does it through eventFilter.
    if (isWindow())
        keepListMinimum(this, false);
    layoutControls();
}

void StockWatchList::layoutControls()
{
    if (frameOf(this)->isMinimized())
        return;
    auto px = [this](int twips) { return twipsToPixels(twips, this); };
    // Sizes are worked in twips and converted at the end: at a width of 9000 twips the bar is 8920
    // wide and the list 8900, both 50 in from the left, and the list starts at 450, below the
    // 360-high bar placed at 50.
    const int inner = pixelsToTwips(width(), this);
    const int innerHeight = pixelsToTwips(height(), this);
    shpBar->setGeometry(px(50), px(50), px(inner - 80), px(360));
    lblTitle->setGeometry(0, 0, shpBar->width(), shpBar->height());
    lvList->setGeometry(px(50), px(450), px(inner - 100), px(innerHeight - 500));
}

// The capture-less lambda converts to the plain function pointer Setup::read needs;
// stockAtMost(10) keeps a product with exactly 10.
frmCSList::frmCSList(QWidget *parent)
    : StockWatchList({"frmCSList", QStringLiteral("Critical Stock Checker"), QStringLiteral("Critical Stock Items"),
                      QStringLiteral("StocknHand"), [] { return ProductStore::stockAtMost(kCritical); }},
                     parent)
{
}

// stockBelow(6) keeps 0 to 5 in stock, so a product with exactly 6 shows in the critical list
// only.
frmOSList::frmOSList(QWidget *parent)
    : StockWatchList({"frmOSList", QStringLiteral("Out of Stock List"), QStringLiteral("Out of Stock Items"),
                      QStringLiteral("StockonHand"), [] { return ProductStore::stockBelow(kOutOfStock); }},
                     parent)
{
}

} // namespace ravlo
