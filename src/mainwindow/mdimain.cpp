/*
 * Main MDI window. Its toolbar and menus open back-office windows through Navigator, and below two
 * coloured strips sits a QMdiArea of child windows. The status bar has twelve panels. The
 * constructor builds the toolbar, menus and status bar. It then starts a one-second timer that
 * refreshes the date, time and key-state panels, and installs an application-wide event filter.
 * That filter toggles the INS flag on Insert and refreshes the key panels on each key event. load
 * must run after construction: it opens the database, and on failure it sets m_closing and unloads
 * the window. closeEvent then closes without asking.
 */
#include "mainwindow/mdimain.h"

#include "foundation/db.h"
#include "foundation/errors.h"
#include "foundation/forms.h"
#include "foundation/guarded.h"
#include "foundation/navigator.h"
#include "foundation/prompter.h"
#include "foundation/sharedresources.h"
#include "foundation/signedin.h"
#include "foundation/twips.h"
#include "mainwindow/frm_dashboard.h"
#include "mainwindow/frmabout.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDir>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace ravlo {

namespace {
// This caption is used as the window title and as the caption for errors raised by guarded menu
// actions.
const QString kCaption = QStringLiteral("Point of Sales v2.0 by Quillan");
const QString kCloseQuestion = QStringLiteral("This will close the application.Do you want to proceed?");

// Caption and key of each toolbar button, in order. Only buttons that do
// something are shown; the keys toolbarClick ignores get no button.
const QList<QPair<QString, QString>> &toolbarButtons()
{
    // The second element is the key toolbarClick switches on. The trailing space in "POS " is
    // trimmed only for the tooltip. The three About entries with different keys all open the same
    // About box.
    static const QList<QPair<QString, QString>> buttons{
        {QStringLiteral("Lock"), QStringLiteral("Lock")},
        {QStringLiteral("Supplier"), QStringLiteral("Supplier")},
        {QStringLiteral("User"), QStringLiteral("User")},
        {QStringLiteral("User Type"), QStringLiteral("UserType")},
        {QStringLiteral("Category"), QStringLiteral("Category")},
        {QStringLiteral("Product"), QStringLiteral("Product")},
        {QStringLiteral("POS "), QStringLiteral("POS")},
        {QStringLiteral("About"), QStringLiteral("About_1")},
        {QStringLiteral("Dashboard"), QStringLiteral("dashboard")},
        {QStringLiteral("About"), QStringLiteral("about")},
    };
    return buttons;
}

enum class Utility { Calculator, FileManager, TextEditor, DateTime };

// This platform's stand-ins for the desktop accessories, tried in order.
// "~" stands for the home folder.
struct UtilityCommands {
    Utility utility;
    QList<QStringList> commands;
};
// An unknown utility gets the static empty list, so the returned reference stays valid and the
// caller's loop simply does nothing.
const QList<QStringList> &utilityCandidates(Utility u)
{
    static const QList<UtilityCommands> table{
        {Utility::Calculator,
         {{"gnome-calculator"}, {"kcalc"}, {"galculator"}, {"mate-calc"}, {"xcalc"}}},
        {Utility::FileManager,
         {{"xdg-open", "~"}, {"nautilus", "~"}, {"dolphin", "~"}, {"thunar", "~"},
          {"pcmanfm", "~"}, {"caja", "~"}}},
        {Utility::TextEditor,
         {{"gedit"}, {"kate"}, {"mousepad"}, {"pluma"}, {"xed"}, {"leafpad"}, {"featherpad"}}},
        {Utility::DateTime,
         {{"gnome-control-center", "datetime"}, {"systemsettings", "kcm_clock"},
          {"systemsettings5", "clock"}, {"time-admin"}}},
    };
    static const QList<QStringList> none;
    for (const UtilityCommands &entry : table) {
        if (entry.utility == u)
            return entry.commands;
    }
    return none;
}

// Starts the first installed candidate without waiting; a failure is ignored.
void startUtility(Utility u)
{
    // Each command is copied, so takeFirst does not change the static table. For example,
    // {"xdg-open", "~"} yields the path to xdg-open, with the home folder as its only argument.
    for (QStringList command : utilityCandidates(u)) {
        const QString program = QStandardPaths::findExecutable(command.takeFirst());
        // A candidate that is not on the search path is skipped, and the next one is tried.
        if (program.isEmpty())
            continue;
        for (QString &arg : command) {
            if (arg == QLatin1String("~"))
                arg = QDir::homePath();
        }
        // The loop returns after the first installed candidate, whether or not it actually starts.
        QProcess::startDetached(program, command);
        return;
    }
}

struct LockKeys {
    bool num = false;
    bool caps = false;
    bool scroll = false;
};
// Defined at the end of the file, away from the X11 macros.
LockKeys readLockKeys();

// Builds a fixed-height strip whose height is given in twips and which spans the full width.
QFrame *strip(QWidget *parent, const QString &name, int twips, QPalette::ColorRole role)
{
    auto *f = new QFrame(parent);
    f->setObjectName(name);
    f->setFixedHeight(twipsToPixels(twips, parent));
    f->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    f->setAutoFillBackground(true);
    QPalette p = f->palette();
    // Auto-fill paints the Window role, so the requested role's colour is copied into it.
    p.setColor(QPalette::Window, f->palette().color(role));
    f->setPalette(p);
    return f;
}
} // namespace

MDIMain::MDIMain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MDIMain"));
    setWindowTitle(kCaption);
    setWindowIcon(QIcon(QStringLiteral(":/images/logo.png")));

    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("mdiArea"));
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    // The thin strips between the toolbar and the workspace.
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("mdiContainer"));
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(strip(central, QStringLiteral("picLine(5)"), 15, QPalette::Dark));
    column->addWidget(strip(central, QStringLiteral("picLine(2)"), 45, QPalette::Button));
    column->addWidget(m_mdi, 1);
    setCentralWidget(central);

    buildToolbar();
    buildMenus();
    buildStatusBar();

    // Every second the date, time and key panels are refreshed.
    m_clock = new QTimer(this);
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, [this] {
        refreshClock();
        refreshKeyPanels();
    });
    m_clock->start();
    // The panels are filled once immediately, so they are not blank during the first second.
    refreshClock();
    refreshKeyPanels();

    // Installed on the application, the filter sees key events for every window, not just this
    // one. The destructor removes it so the application never calls into a destroyed window.
    qApp->installEventFilter(this);
}

MDIMain::~MDIMain()
{
    qApp->removeEventFilter(this);
}

void MDIMain::buildToolbar()
{
    m_toolbar = new QToolBar(QStringLiteral("Toolbar"), this);
    m_toolbar->setObjectName(QStringLiteral("tbMenu"));
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->setIconSize(QSize(24, 24));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Hiding goes through View > Hide/Show Toolbar only, which keeps its check mark.
    setContextMenuPolicy(Qt::NoContextMenu);
    for (const auto &[caption, key] : toolbarButtons()) {
        QAction *a = m_toolbar->addAction(toolbarIcon(key), caption);
        // The object name and data both carry the key, so the action can be found or identified by
        // it.
        a->setObjectName(QStringLiteral("tb_") + key);
        a->setData(key);
        a->setToolTip(caption.trimmed());
        // The init-capture copies the key string into the closure, because a structured binding
        // cannot be captured directly and the loop variable does not outlive the loop.
        connect(a, &QAction::triggered, this, [this, key = key] { toolbarClick(key); });
    }
    addToolBar(Qt::TopToolBarArea, m_toolbar);
}

void MDIMain::buildMenus()
{
    // A hidden menu is also disabled, together with its action, so its mnemonic cannot open it
    // from the keyboard.
    auto menu = [this](const QString &name, const QString &title, bool shown = true) {
        QMenu *m = menuBar()->addMenu(title);
        m->setObjectName(name);
        m->menuAction()->setObjectName(name + QStringLiteral("Action"));
        if (!shown) {
            m->menuAction()->setVisible(false);
            m->menuAction()->setEnabled(false);
            m->setEnabled(false);
        }
        return m;
    };
    auto item = [this](QMenu *m, const QString &name, const QString &text,
                       std::function<void()> run = {}) {
        QAction *a = m->addAction(text);
        a->setObjectName(name);
        // The windows these open read the database.
        if (run)
            connectGuarded(a, &QAction::triggered, this, ErrorLabels::standard(), kCaption, run);
        return a;
    };
    auto backOffice = [](const QString &key) {
        // The key is captured by value, so each returned closure opens its own window.
        return [key] { Navigator::get().showBackOfficeWindow(key); };
    };
    auto submenu = [](QMenu *parent, const QString &name, const QString &title) {
        QMenu *m = parent->addMenu(title);
        m->setObjectName(name);
        m->menuAction()->setObjectName(name + QStringLiteral("Action"));
        return m;
    };

    QMenu *file = menu(QStringLiteral("mnuFile"), QStringLiteral("&File"));
    item(file, QStringLiteral("mnuFileLock"), QStringLiteral("Lock"), [] { Navigator::get().showLockScreen(); });
    item(file, QStringLiteral("mnuFileLogout"), QStringLiteral("Logout"));
    file->addSeparator();
    item(file, QStringLiteral("mnuFileClose"), QStringLiteral("Close"));

    QMenu *masters = menu(QStringLiteral("mnuMasters"), QStringLiteral("&Masters"));
    item(masters, QStringLiteral("mnuMastersSuppliers"), QStringLiteral("Suppliers"), backOffice(QStringLiteral("Supplier")));
    item(masters, QStringLiteral("mnuMastersUsers"), QStringLiteral("Users"), backOffice(QStringLiteral("User")));
    item(masters, QStringLiteral("mnuMastersUserTypes"), QStringLiteral("User Types"), backOffice(QStringLiteral("UserType")));
    masters->addSeparator();
    item(masters, QStringLiteral("mnuMastersCategory"), QStringLiteral("Item Category"), backOffice(QStringLiteral("Category")));
    item(masters, QStringLiteral("mnuMastersProduct"), QStringLiteral("Product Masterfile"), backOffice(QStringLiteral("Product")));
    masters->addSeparator();
    item(masters, QStringLiteral("mnuMastersZipCodes"), QStringLiteral("Zip Codes"), backOffice(QStringLiteral("Zip Codes")));

    QMenu *transaction = menu(QStringLiteral("mnuTransaction"), QStringLiteral("&Transaction"));
    item(transaction, QStringLiteral("mnuTransactionPOS"), QStringLiteral("Point of Sales"), backOffice(QStringLiteral("POS")));
    transaction->addSeparator();
    QMenu *inventory = submenu(transaction, QStringLiteral("mnuTransactionInventory"), QStringLiteral("Inventory"));
    item(inventory, QStringLiteral("mnuTransactionInventoryAdjustment"), QStringLiteral("Inventory Adjustment"),
         backOffice(QStringLiteral("Inventory Adjustment")));

    // Hidden: its one entry has no report behind it.
    QMenu *reports = menu(QStringLiteral("mnuReports"), QStringLiteral("&Reports"), false);
    QMenu *masterfile = submenu(reports, QStringLiteral("mnuReportsMasterfile"), QStringLiteral("Masterfile"));
    item(masterfile, QStringLiteral("mnuReportsProductMasterlist"), QStringLiteral("Product Masterlist"));

    QMenu *view = menu(QStringLiteral("mnuView"), QStringLiteral("&View"));
    m_hideShowToolbar = item(view, QStringLiteral("mnuHideShowToolbar"), QStringLiteral("Hide/Show Toolbar"),
                             [this] { toggleToolbar(); });
    m_hideShowToolbar->setCheckable(true);
    m_hideShowToolbar->setChecked(true);
    view->addSeparator();
    item(view, QStringLiteral("mnuViewCriticalStock"), QStringLiteral("Critical Stock Checker"),
         backOffice(QStringLiteral("Critical Stock Checker")));
    item(view, QStringLiteral("mnuViewOutOfStock"), QStringLiteral("Out of Stock List"),
         backOffice(QStringLiteral("Out of Stock List")));

    // Hidden: the desktop accessories it names are not part of this platform.
    QMenu *utilities = menu(QStringLiteral("mnuUtilities"), QStringLiteral("&Utilities"), false);
    item(utilities, QStringLiteral("mnuUtilitiesCalculator"), QStringLiteral("Calculator"),
         [] { startUtility(Utility::Calculator); });
    item(utilities, QStringLiteral("mnuUtilitiesExplorer"), QStringLiteral("WinExplorer"),
         [] { startUtility(Utility::FileManager); });
    item(utilities, QStringLiteral("mnuUtilitiesNotepad"), QStringLiteral("Notepad"),
         [] { startUtility(Utility::TextEditor); });
    utilities->addSeparator();
    item(utilities, QStringLiteral("mnuUtilitiesDateTime"), QStringLiteral("Date/Time Setting"),
         [] { startUtility(Utility::DateTime); });

    m_windowMenu = menu(QStringLiteral("mnuWindow"), QStringLiteral("&Window"));
    item(m_windowMenu, QStringLiteral("mnuWindowCascade"), QStringLiteral("Cascade"), [this] { cascade(); });
    item(m_windowMenu, QStringLiteral("mnuWindowTileVertical"), QStringLiteral("Tile Vertically"),
         [this] { tileVertically(); });
    item(m_windowMenu, QStringLiteral("mnuWindowTileHorizontal"), QStringLiteral("Tile Horizontally"),
         [this] { tileHorizontally(); });
    item(m_windowMenu, QStringLiteral("mnuWindowArrangeIcons"), QStringLiteral("Arrange Icons"),
         [this] { arrangeIcons(); });
    // The separator marks where updateWindowMenu starts appending the list of open subwindows.
    m_windowMenu->addSeparator()->setObjectName(QStringLiteral("mnuWindowSeparator"));
    connect(m_windowMenu, &QMenu::aboutToShow, this, &MDIMain::updateWindowMenu);

    QMenu *transactions = menu(QStringLiteral("mnuTransactions"), QStringLiteral("&Transactions"));
    item(transactions, QStringLiteral("mnuTransactionsRavlo"), QStringLiteral("Ravlo"),
         [] { Navigator::get().showDashboard(); });
    item(transactions, QStringLiteral("mnuTransactionsBitcoin"), QStringLiteral("&Bitcoin"));

    QMenu *help = menu(QStringLiteral("mnuHelp"), QStringLiteral("&Help"));
    item(help, QStringLiteral("mnuHelpContents"), QStringLiteral("Contents..."));
    item(help, QStringLiteral("mnuHelpIndex"), QStringLiteral("Index..."));
    help->addSeparator();
    item(help, QStringLiteral("mnuHelpAbout"), QStringLiteral("About"), [this] { frmAbout::showModal(this); });
}

void MDIMain::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("MDIStatus"));
    bar->setSizeGripEnabled(true);
    struct Panel {
        int twips;
        const char *text;
    };
    // Widths are in twips. Each panel's position is its 1-based index for statusPanel. Panel 1
    // gets the icon and panel 3 the user name. Panels 7 and 8 hold the date and time, and panels 9
    // to 12 show INS, NUM, CAPS and SCRL.
    static const Panel panels[] = {
        {442, ""}, {1764, "ONLINE:"}, {4410, ""}, {2540, ""}, {529, ""}, {1058, "Today:"},
        {2117, ""}, {1764, ""}, {882, ""}, {882, ""}, {970, ""}, {935, ""},
    };
    int n = 0;
    for (const Panel &p : panels) {
        auto *label = new QLabel(QString::fromLatin1(p.text), bar);
        label->setObjectName(QStringLiteral("MDIStatus_Panel%1").arg(++n));
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setMinimumWidth(twipsToPixels(p.twips, this));
        label->setContentsMargins(2, 0, 2, 0);
        // Panel 1 and the four key panels 9 to 12 have their text centred.
        if (n == 1 || n >= 9)
            label->setAlignment(Qt::AlignCenter);
        // The empty fourth panel takes up what is left, keeping the key states at the right.
        bar->addPermanentWidget(label, n == 4 ? 1 : 0);
        m_panels << label;
    }
}

QLabel *MDIMain::statusPanel(int index) const
{
    // Indices are 1-based and match the order of the panels table; any index outside 1 to 12 gives
    // null.
    return index >= 1 && index <= m_panels.size() ? m_panels.at(index - 1) : nullptr;
}

bool MDIMain::load()
{
    reportErrors(ErrorLabels::standard(), QStringLiteral("Error Loading"), [this] {
        statusPanel(1)->setPixmap(i16x16().pixmap(7));
        if (Db::OpenConnection()) {
            statusPanel(3)->setText(SignedIn::gFullname);
        } else {
            // m_closing is set before unloading, so closeEvent accepts the close without the
            // confirmation question.
            m_closing = true;
            Forms::unloadWidget(this);
        }
    });
    // A false result tells the caller that the window is closing because the database could not be
    // opened.
    return !m_closing;
}

void MDIMain::refreshClock()
{
    const QLocale locale = QLocale::system();
    // The date and time use the system locale's short formats.
    statusPanel(7)->setText(locale.toString(QDate::currentDate(), QLocale::ShortFormat));
    statusPanel(8)->setText(locale.toString(QTime::currentTime(), QLocale::ShortFormat));
}

void MDIMain::refreshKeyPanels()
{
    statusPanel(9)->setText(m_insert ? QStringLiteral("INS") : QString());
    const LockKeys keys = readLockKeys();
    statusPanel(10)->setText(keys.num ? QStringLiteral("NUM") : QString());
    statusPanel(11)->setText(keys.caps ? QStringLiteral("CAPS") : QString());
    statusPanel(12)->setText(keys.scroll ? QStringLiteral("SCRL") : QString());
}

bool MDIMain::eventFilter(QObject *watched, QEvent *event)
{
    // Every key reaches exactly one native window first; counting it there sees
    // each press once, whichever widget ends up handling it.
    const auto type = event->type();
    // Only events sent to QWindow objects are counted, not the copies later passed on to widgets.
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && watched->isWindowType()) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (type == QEvent::KeyPress && key->key() == Qt::Key_Insert && !key->isAutoRepeat())
            m_insert = !m_insert;
        // Refreshing on every press and release shows a lock-key change at once instead of at the
        // next timer tick.
        refreshKeyPanels();
    }
    return QMainWindow::eventFilter(watched, event);
}

void MDIMain::syncToolbarCheck()
{
    // isHidden, not isVisible: right before the first show nothing is visible yet.
    m_hideShowToolbar->setChecked(!m_toolbar->isHidden());
}

bool MDIMain::event(QEvent *event)
{
    // The check mark is resynced each time the window becomes active, so it always matches the
    // toolbar's actual state.
    if (event->type() == QEvent::WindowActivate)
        syncToolbarCheck();
    return QMainWindow::event(event);
}

void MDIMain::toggleToolbar()
{
    // A hidden toolbar is shown and a shown one is hidden; the menu check then follows it.
    m_toolbar->setVisible(m_toolbar->isHidden());
    syncToolbarCheck();
}

void MDIMain::toolbarClick(const QString &key)
{
    // The screen's rule: a failure of the window a button opens is ignored.
    ignoreErrors([&] {
        // These keys are passed unchanged to Navigator as window names.
        static const QStringList backOffice{QStringLiteral("Supplier"), QStringLiteral("User"),
                                            QStringLiteral("UserType"), QStringLiteral("Category"),
                                            QStringLiteral("Product"), QStringLiteral("POS")};
        if (key == QLatin1String("Lock"))
            Navigator::get().showLockScreen();
        else if (backOffice.contains(key))
            Navigator::get().showBackOfficeWindow(key);
        else if (key == QLatin1String("About") || key == QLatin1String("About_1") || key == QLatin1String("about"))
            frmAbout::showModal(this);
        else if (key == QLatin1String("dashboard"))
            showDashboardChild();
    });
}

QMdiSubWindow *MDIMain::showChild(QWidget *window)
{
    // A window already inside a subwindow of this area is reused; any other window is wrapped in a
    // new subwindow.
    auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget());
    if (!sub || sub->mdiArea() != m_mdi) {
        sub = m_mdi->addSubWindow(window);
        // Closing the subwindow deletes the child, so its registry entry goes too.
        sub->setAttribute(Qt::WA_DeleteOnClose);
    }
    window->show();
    sub->show();
    // A minimized subwindow is restored so that activating it actually brings it into view.
    if (sub->isMinimized())
        sub->showNormal();
    m_mdi->setActiveSubWindow(sub);
    return sub;
}

void MDIMain::showDashboardChild()
{
    showChild(Forms::get<frm_dashboard>());
}

void MDIMain::cascade()
{
    m_mdi->cascadeSubWindows();
}

void MDIMain::tileVertically()
{
    // Horizontal orientation divides the width, so the windows stand side by side in full-height
    // columns.
    tile(Qt::Horizontal);
}

void MDIMain::tileHorizontally()
{
    // Vertical orientation divides the height, so the windows are stacked in full-width rows.
    tile(Qt::Vertical);
}

void MDIMain::tile(Qt::Orientation orientation)
{
    QList<QMdiSubWindow *> windows;
    for (QMdiSubWindow *sub : m_mdi->subWindowList()) {
        // Hidden and minimized subwindows keep their place and are left out of the division.
        if (!sub->isHidden() && !sub->isMinimized())
            windows << sub;
    }
    if (windows.isEmpty())
        return;
    const QRect area = m_mdi->viewport()->rect();
    const int n = int(windows.size());
    const int total = orientation == Qt::Horizontal ? area.width() : area.height();
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow *sub = windows.at(i);
        // A maximized window is restored first; otherwise setGeometry would not take effect on it.
        if (sub->isMaximized())
            sub->showNormal();
        // The last one takes what the division leaves over.
        const int start = total * i / n;
        const int extent = total * (i + 1) / n - start;
        if (orientation == Qt::Horizontal)
            sub->setGeometry(area.x() + start, area.y(), extent, area.height());
        else
            sub->setGeometry(area.x(), area.y() + start, area.width(), extent);
    }
}

void MDIMain::arrangeIcons()
{
    const QRect area = m_mdi->viewport()->rect();
    int x = area.left();
    // QRect's bottom is inclusive, so one is added to get the first row below the area.
    int bottom = area.bottom() + 1;
    int rowHeight = 0;
    for (QMdiSubWindow *sub : m_mdi->subWindowList()) {
        if (sub->isHidden() || !sub->isMinimized())
            continue;
        const QSize size = sub->size();
        // A row wraps when the next icon would cross the right edge. The first icon in a row is
        // always placed, however wide it is. Example: in a 300-pixel area with 160-pixel icons,
        // the second icon starts a new row above the first.
        if (x > area.left() && x + size.width() > area.right() + 1) {
            x = area.left();
            bottom -= rowHeight;
            rowHeight = 0;
        }
        // Icons line up along the bottom edge, and each new row is placed above the tallest icon
        // of the row below.
        sub->move(x, bottom - size.height());
        x += size.width();
        rowHeight = qMax(rowHeight, size.height());
    }
}

void MDIMain::updateWindowMenu()
{
    // The previous list entries are deleted, which also removes them from the menu; the fixed
    // entries above the separator stay.
    qDeleteAll(m_windowListActions);
    m_windowListActions.clear();
    const QList<QMdiSubWindow *> windows = m_mdi->subWindowList();
    QMdiSubWindow *active = m_mdi->activeSubWindow();
    int n = 0;
    for (QMdiSubWindow *sub : windows) {
        ++n;
        QString title = sub->windowTitle();
        if (sub->widget() && !sub->widget()->windowTitle().isEmpty())
            title = sub->widget()->windowTitle();
        // Doubling & makes a title show it literally instead of as a mnemonic marker.
        title.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // Only the first nine entries get a mnemonic, &1 to &9, because a mnemonic is a single
        // key.
        const QString text = n < 10 ? QStringLiteral("&%1 %2").arg(n).arg(title) : QStringLiteral("%1 %2").arg(n).arg(title);
        QAction *a = m_windowMenu->addAction(text);
        a->setObjectName(QStringLiteral("mnuWindowList_%1").arg(n));
        a->setCheckable(true);
        a->setChecked(sub == active);
        // The guard turns null if the subwindow closes while the menu action still exists, and the
        // click is then ignored.
        QPointer<QMdiSubWindow> target = sub;
        connect(a, &QAction::triggered, this, [this, target] {
            if (!target)
                return;
            if (target->isMinimized())
                target->showNormal();
            m_mdi->setActiveSubWindow(target);
        });
        m_windowListActions << a;
    }
}

void MDIMain::closeEvent(QCloseEvent *event)
{
    if (m_closing) {
        event->accept();
        return;
    }
    // Any answer other than Yes keeps the window open.
    if (say(windowTitle(), kCloseQuestion, Icon::Exclamation, Buttons::YesNo) != Answer::Yes) {
        event->ignore();
        return;
    }
    Navigator::get().endProgram();
    event->accept();
}

} // namespace ravlo

// ---- Lock key indicators ------------------------------------------------------
// Kept last: the X11 headers define macros (None, KeyPress, Bool, ...) that would
// clash with names used above.
#include <QGuiApplication>
#if QT_CONFIG(xcb) && __has_include(<X11/XKBlib.h>)
#include <QtGui/qguiapplication_platform.h>
#include <X11/XKBlib.h>
// When this is defined, readLockKeys below queries X11 for the lock states; otherwise all three
// stay false.
#define RAVLO_HAVE_XKB 1
#endif

namespace ravlo {
namespace {

LockKeys readLockKeys()
{
    LockKeys keys;
#ifdef RAVLO_HAVE_XKB
    // Without an X11 connection, for example under another windowing system, the function returns
    // all keys off.
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display *display = x11 ? x11->display() : nullptr;
    if (!display)
        return keys;
    // Indicator bits differ between keyboard maps: look them up by name once.
    static int numBit = -1, capsBit = -1, scrollBit = -1;
    static bool resolved = false;
    if (!resolved) {
        resolved = true;
        auto lookup = [display](const char *name, int fallback) {
            // Passing True for only_if_exists returns 0 for an unknown name instead of creating a
            // new atom.
            const Atom atom = XInternAtom(display, name, True);
            int index = -1;
            // If a name is not found, the fallback bit 0, 1 or 2 is used.
            if (atom != 0 && XkbGetNamedIndicator(display, atom, &index, nullptr, nullptr, nullptr) && index >= 0)
                return index;
            return fallback;
        };
        capsBit = lookup("Caps Lock", 0);
        numBit = lookup("Num Lock", 1);
        scrollBit = lookup("Scroll Lock", 2);
    }
    unsigned int state = 0;
    if (XkbGetIndicatorState(display, XkbUseCoreKbd, &state) != Success)
        return keys;
    // Each flag is true when its indicator bit is set in the keyboard's indicator state.
    keys.num = state & (1u << numBit);
    keys.caps = state & (1u << capsBit);
    keys.scroll = state & (1u << scrollBit);
#endif
    return keys;
}

} // namespace
} // namespace ravlo
