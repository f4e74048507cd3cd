// The back office's main window, its About box and dashboard child, driven offscreen.
#include "app/appnavigator.h"
#include "foundation/db.h"
#include "foundation/formhelpers.h"
#include "foundation/forms.h"
#include "foundation/settings.h"
#include "foundation/sharedresources.h"
#include "foundation/signedin.h"
#include "mainwindow/frm_dashboard.h"
#include "mainwindow/frmabout.h"
#include "mainwindow/mdimain.h"
#include "support/scriptedprompter.h"
#include "support/testdb.h"
#include "support/testnavigator.h"

#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryFile>
#include <QToolBar>
#include <QtTest>

using namespace ravlo;
using namespace ravlo::test;

namespace {
// Title expected on the close question; closeQuestion compares the recorded message title against
// it.
const QString kCaption = QStringLiteral("Point of Sales v2.0 by Quillan");
// Window title of the About box; commands and aboutBoxClosesWithOk compare the captions
// ModalCloser records against it.
const QString kAbout = QStringLiteral("About Ravlo Coin System");

// Also records the lock screen and the back-office windows asked for.
class RecordingNavigator : public TestNavigator {
public:
    // Keeps the base behaviour and then records the request, so a test can tell a navigator
    // dashboard request (the Transactions Ravlo menu) from the toolbar's dashboard button, which
    // opens the child with no call here.
    void showDashboard() override
    {
        TestNavigator::showDashboard();
        calls << QStringLiteral("dashboard");
    }
    // Records the request and reports success without showing anything, so no lock window is left
    // open for cleanup to find.
    bool showLockScreen() override
    {
        calls << QStringLiteral("lock");
        return true;
    }
    // Records the key exactly as the main window passed it, e.g. the Supplier button yields
    // "window:Supplier", and reports the window as shown without creating it.
    bool showBackOfficeWindow(const QString &key) override
    {
        calls << QStringLiteral("window:") + key;
        return true;
    }
    // Requests in the order made; tests compare the whole list, so a repeated or extra request
    // fails the comparison.
    QStringList calls;
};

// Answers every modal box that opens while it lives: records its caption and
// clicks its OK button.
class ModalCloser : public QObject {
public:
    // Polls every 10 ms rather than waiting for a signal, because a modal box runs its own event
    // loop inside trigger() and timers still fire there; the timer is a member, so polling stops
    // when the closer goes out of scope.
    ModalCloser()
    {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // With no modal box open the tick does nothing, so a closer can be created before any
            // action and simply idle.
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            // Caption, name and pointer are recorded before any button is clicked, because the
            // click may delete the box; last is a QPointer, so it turns null once that happens.
            captions << modal->windowTitle();
            names << modal->objectName();
            last = modal;
            // Tries OK first, then a Close button, and only then closes the box directly.
            if (auto *ok = modal->findChild<QPushButton *>(QStringLiteral("cmdOK")))
                ok->click();
            else if (auto *close = modal->findChild<QPushButton *>(QStringLiteral("cmdClose")))
                close->click();   // the point of sale asks first; the scripted prompter says OK
            else
                modal->close();
        });
        m_timer.start();
    }
    // One entry per box answered, in order; a box still open on a later tick would be recorded
    // again.
    QStringList captions;
    QStringList names;
    QPointer<QWidget> last;

private:
    QTimer m_timer;
};

// Collects the entries that follow the first separator, which is where the window menu lists its
// children, with access keys removed so they compare against plain titles such as "1 Dashboard";
// when checked is given it receives one check state per returned text, in the same order.
QStringList windowListTexts(QMenu *menu, QList<bool> *checked = nullptr)
{
    QStringList texts;
    // Once set the flag stays set, so later separators are skipped while the entries after them
    // are still collected.
    bool afterSeparator = false;
    for (QAction *a : menu->actions()) {
        if (a->isSeparator()) {
            afterSeparator = true;
            continue;
        }
        if (!afterSeparator)
            continue;
        texts << withoutAccessKey(a->text());
        if (checked)
            *checked << a->isChecked();
    }
    return texts;
}

// cleanup compares this list with an empty one, so any window a test leaves shown fails that test.
QList<QWidget *> visibleTopLevels()
{
    QList<QWidget *> out;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible())
            out << w;
    }
    return out;
}
} // namespace

// Each test slot runs between init and cleanup, so it gets a newly loaded, maximised main window
// and a fresh prompter and navigator.
class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { RAVLO_REQUIRE_DB(); }
    void init();
    void cleanup();

    void commands_data();
    void commands();
    void toolbarButtons();
    void menusShownWithTheirEntries_data();
    void menusShownWithTheirEntries();
    void accessKeysOpenTheMenus_data();
    void accessKeysOpenTheMenus();
    void menuEntriesOpenTheirWindows_data();
    void menuEntriesOpenTheirWindows();
    void dashboardChildTakesNoInput();
    void aboutBoxClosesWithOk();
    void hideShowToolbar_data();
    void hideShowToolbar();
    void activationSyncsToolbarCheck();
    void closeQuestion_data();
    void closeQuestion();
    void loadGivesUpConnection();
    void statusPanels();
    void windowMenuListsChildren();
    void tiling_data();
    void tiling();
    void arrangeIcons();

private:
    // Puts a plain titled widget into the MDI area through the main window and returns its
    // subwindow.
    QMdiSubWindow *addChild(const QString &title);

    // Owned by Forms, not by the test; it is cleared in cleanup after Forms unloads it.
    MDIMain *m_main = nullptr;
    // Created in init and deleted in cleanup; tests queue answers on it and read back the messages
    // it was shown.
    ScriptedPrompter *m_prompter = nullptr;
    // Created in init and deleted in cleanup; the calls it records are what most checks compare.
    RecordingNavigator *m_nav = nullptr;
};

// The database is opened only when closed, so a test that closed it, such as
// loadGivesUpConnection, gets a new one here; the signed-in name is set before load because status
// panel 3 shows it.
void MainWindowTest::init()
{
    if (!Db::isOpen())
        TestDb::openFresh();
    SignedIn::clearForTests();
    SignedIn::gFullname = QStringLiteral("Dana Reyes");
    // Created before load, so even prompts raised while loading reach it (loadGivesUpConnection
    // depends on this).
    m_prompter = new ScriptedPrompter;
    m_nav = new RecordingNavigator;
    m_main = Forms::get<MDIMain>();
    // A failed load ends the test here, before any of its checks run.
    QVERIFY(m_main->load());
    // Shown maximised and activated, with pending events handled, so activation and show handling
    // are done before the test body starts.
    m_main->showMaximized();
    m_main->activateWindow();
    QCoreApplication::processEvents();
}

// Forms are unloaded and their deferred deletions flushed before the prompter and navigator are
// deleted, so no window is still alive to reach either during teardown.
void MainWindowTest::cleanup()
{
    Forms::unloadAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_main = nullptr;
    delete m_prompter;
    delete m_nav;
    QCOMPARE(visibleTopLevels(), QList<QWidget *>());   // nothing left open
}

// The 300 by 200 size gives each child a non-empty geometry for the tiling and arrange checks.
QMdiSubWindow *MainWindowTest::addChild(const QString &title)
{
    auto *w = new QWidget;
    w->setWindowTitle(title);
    w->resize(300, 200);
    return m_main->showChild(w);
}

// Each row names what to trigger, the exact navigator calls expected, whether the About box must
// appear once, and whether exactly one dashboard child must be open afterwards.
void MainWindowTest::commands_data()
{
    // source: a toolbar or menu action by object name, or "key:" + a key for toolbarClick.
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<bool>("about");
    QTest::addColumn<bool>("dashboard");

    const QStringList none;
    // Builds a one-entry expected list, e.g. window("POS") gives {"window:POS"}.
    auto window = [](const char *key) { return QStringList{QStringLiteral("window:") + QLatin1String(key)}; };
    QTest::newRow("tb Lock") << "tb_Lock" << QStringList{"lock"} << false << false;
    // Six toolbar buttons share one pattern: key "Supplier" becomes source "tb_Supplier" and
    // expects {"window:Supplier"}.
    for (const char *key : {"Supplier", "User", "UserType", "Category", "Product", "POS"})
        QTest::newRow(qPrintable(QStringLiteral("tb %1").arg(QLatin1String(key))))
            << QStringLiteral("tb_") + QLatin1String(key) << window(key) << false << false;
    // Three routes reach the About box: two toolbar buttons and the key passed straight to
    // toolbarClick.
    QTest::newRow("tb About_1") << "tb_About_1" << none << true << false;
    QTest::newRow("tb about") << "tb_about" << none << true << false;
    QTest::newRow("key About") << "key:About" << none << true << false;
    // The toolbar's dashboard button opens the child itself, so no navigator call is expected but
    // one subwindow is.
    QTest::newRow("tb dashboard") << "tb_dashboard" << none << false << true;
    // Keys without an action: they have no button, and a click on one would do nothing.
    for (const char *key : {"transaction", "t_ravlo", "t_bitcoin", "buy_ravlo", "sell_ravlo", "deposit_ravlo",
                            "convert", "profile", "password", "security", "pandt", "signout"})
        QTest::newRow(qPrintable(QStringLiteral("key %1 does nothing").arg(QLatin1String(key))))
            << QStringLiteral("key:") + QLatin1String(key) << none << false << false;
    // Key matching is exact: a case difference, a trailing space or a capitalised "Dashboard" all
    // do nothing.
    QTest::newRow("key is exact: 'pos'") << "key:pos" << none << false << false;
    QTest::newRow("key is exact: 'POS '") << "key:POS " << none << false << false;
    QTest::newRow("key is exact: 'Dashboard'") << "key:Dashboard" << none << false << false;

    QTest::newRow("File Lock") << "mnuFileLock" << QStringList{"lock"} << false << false;
    // Logout and Close are expected to do nothing visible here: no call, no prompt, no end of
    // program, and the main window stays shown.
    QTest::newRow("File Logout") << "mnuFileLogout" << none << false << false;
    QTest::newRow("File Close") << "mnuFileClose" << none << false << false;
    QTest::newRow("Suppliers") << "mnuMastersSuppliers" << window("Supplier") << false << false;
    QTest::newRow("Users") << "mnuMastersUsers" << window("User") << false << false;
    QTest::newRow("User Types") << "mnuMastersUserTypes" << window("UserType") << false << false;
    QTest::newRow("Item Category") << "mnuMastersCategory" << window("Category") << false << false;
    QTest::newRow("Product Masterfile") << "mnuMastersProduct" << window("Product") << false << false;
    QTest::newRow("Zip Codes") << "mnuMastersZipCodes" << window("Zip Codes") << false << false;
    QTest::newRow("Point of Sales") << "mnuTransactionPOS" << window("POS") << false << false;
    QTest::newRow("Inventory Adjustment") << "mnuTransactionInventoryAdjustment"
                                          << window("Inventory Adjustment") << false << false;
    QTest::newRow("Product Masterlist") << "mnuReportsProductMasterlist" << none << false << false;
    QTest::newRow("Critical Stock") << "mnuViewCriticalStock" << window("Critical Stock Checker") << false << false;
    QTest::newRow("Out of Stock") << "mnuViewOutOfStock" << window("Out of Stock List") << false << false;
    // This menu entry goes through the navigator's dashboard request, so a call is recorded but no
    // subwindow is expected in the MDI area.
    QTest::newRow("Transactions Ravlo") << "mnuTransactionsRavlo" << QStringList{"dashboard"} << false << false;
    QTest::newRow("Transactions Bitcoin") << "mnuTransactionsBitcoin" << none << false << false;
    QTest::newRow("Help Contents") << "mnuHelpContents" << none << false << false;
    QTest::newRow("Help Index") << "mnuHelpIndex" << none << false << false;
    QTest::newRow("Help About") << "mnuHelpAbout" << none << true << false;
}

// Triggers the row's source, then checks every side effect at once, so a command that also
// prompts, ends the program or hides the main window fails even when its own effect is right.
void MainWindowTest::commands()
{
    QFETCH(QString, source);
    QFETCH(QStringList, calls);
    QFETCH(bool, about);
    QFETCH(bool, dashboard);

    // The closer must exist before triggering, because an About box blocks inside trigger() until
    // it is answered.
    ModalCloser closer;
    if (source.startsWith(QLatin1String("key:"))) {
        // Strips the four-character "key:" prefix, e.g. "key:About" becomes "About".
        m_main->toolbarClick(source.mid(4));
    } else {
        auto *action = m_main->findChild<QAction *>(source);
        QVERIFY2(action, qPrintable(source));
        action->trigger();
    }
    // Handles queued work the command posted before the checks read its effects.
    QCoreApplication::processEvents();

    QCOMPARE(m_nav->calls, calls);
    // The About box must appear exactly once when expected and no modal box may appear otherwise.
    QCOMPARE(closer.captions, about ? QStringList{kAbout} : QStringList());
    QVERIFY(m_prompter->messages.isEmpty());
    QCOMPARE(m_nav->endProgramCalls, 0);
    QVERIFY(m_main->isVisible());
    const auto children = m_main->mdiArea()->subWindowList();
    // Only the dashboard rows may leave a subwindow, and then exactly one, holding the instance
    // Forms knows and titled Dashboard.
    QCOMPARE(children.size(), dashboard ? 1 : 0);
    if (dashboard) {
        QCOMPARE(children.constFirst()->widget(), Forms::find<frm_dashboard>());
        QCOMPARE(children.constFirst()->widget()->windowTitle(), QStringLiteral("Dashboard"));
    }
}

// Checks the toolbar's fixed layout, then that each of its buttons does something when triggered.
void MainWindowTest::toolbarButtons()
{
    QToolBar *tb = m_main->findChild<QToolBar *>(QStringLiteral("tbMenu"));
    QVERIFY(tb);
    QCOMPARE(tb, m_main->toolbar());
    QVERIFY(!tb->isMovable());
    QCOMPARE(tb->iconSize(), QSize(24, 24));
    QStringList captions, keys;
    for (QAction *a : tb->actions()) {
        captions << a->text();
        keys << a->data().toString();
        QVERIFY2(!a->icon().isNull(), qPrintable(a->objectName()));
        // Object names follow the data key, e.g. data "About_1" gives "tb_About_1".
        QCOMPARE(a->objectName(), QStringLiteral("tb_") + a->data().toString());
    }
    // Only the buttons that do something, in their order.
    QCOMPARE(captions, (QStringList{"Lock", "Supplier", "User", "User Type", "Category", "Product", "POS ",
                                    "About", "Dashboard", "About"}));
    QCOMPARE(keys, (QStringList{"Lock", "Supplier", "User", "UserType", "Category", "Product", "POS", "About_1",
                                "dashboard", "about"}));

    // Every button shown has an effect: a window asked for, the About box or the dashboard child.
    for (QAction *a : tb->actions()) {
        QVERIFY(a->isVisible() && a->isEnabled());
        m_nav->calls.clear();
        Forms::unload<frm_dashboard>();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A fresh closer for each button; it is destroyed at the end of the iteration, which stops
        // its polling.
        ModalCloser closer;
        a->trigger();
        const bool acted = !m_nav->calls.isEmpty() || !closer.captions.isEmpty() || Forms::isLoaded<frm_dashboard>();
        QVERIFY2(acted, qPrintable(a->objectName()));
    }
}

// Entries are written as "-" for a separator and "Name >" for a sub-menu; Reports and Utilities
// are expected hidden and disabled.
void MainWindowTest::menusShownWithTheirEntries_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QStringList>("entries");   // "-" a separator, "Inventory >" a sub-menu
    QTest::newRow("Masters") << "mnuMasters" << "&Masters" << true
                             << QStringList{"Suppliers", "Users", "User Types", "-", "Item Category",
                                            "Product Masterfile", "-", "Zip Codes"};
    QTest::newRow("Transaction") << "mnuTransaction" << "&Transaction" << true
                                 << QStringList{"Point of Sales", "-", "Inventory >"};
    QTest::newRow("Inventory") << "mnuTransactionInventory" << "Inventory" << true
                               << QStringList{"Inventory Adjustment"};
    QTest::newRow("View") << "mnuView" << "&View" << true
                          << QStringList{"Hide/Show Toolbar", "-", "Critical Stock Checker", "Out of Stock List"};
    QTest::newRow("Reports: hidden, no report behind it") << "mnuReports" << "&Reports" << false
                                                          << QStringList{"Masterfile >"};
    QTest::newRow("Utilities: hidden, no such programs here")
        << "mnuUtilities" << "&Utilities" << false
        << QStringList{"Calculator", "WinExplorer", "Notepad", "-", "Date/Time Setting"};
}

// The menu's own action and the menu must both match the shown flag; entries are checked as
// visible and enabled only in shown menus, while their texts are compared in every case.
void MainWindowTest::menusShownWithTheirEntries()
{
    QFETCH(QString, menu);
    QFETCH(QString, title);
    QFETCH(bool, shown);
    QFETCH(QStringList, entries);
    auto *m = m_main->findChild<QMenu *>(menu);
    QVERIFY(m);
    QCOMPARE(m->title(), title);
    QCOMPARE(m->menuAction()->isVisible(), shown);
    QCOMPARE(m->menuAction()->isEnabled(), shown);
    QCOMPARE(m->isEnabled(), shown);
    QStringList texts;
    for (QAction *a : m->actions()) {
        // A separator becomes "-", an entry with a sub-menu gets " >" appended, and any other
        // entry keeps its text.
        texts << (a->isSeparator() ? QStringLiteral("-") : a->menu() ? a->text() + QStringLiteral(" >") : a->text());
        if (shown)
            QVERIFY(a->isVisible() && a->isEnabled());
    }
    QCOMPARE(texts, entries);
}

// Alt+T is shared by two menus; the row expects the Transaction menu on the first press.
void MainWindowTest::accessKeysOpenTheMenus_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("menu");
    QTest::newRow("Alt+M") << int(Qt::Key_M) << "mnuMasters";
    QTest::newRow("Alt+V") << int(Qt::Key_V) << "mnuView";
    QTest::newRow("Alt+F") << int(Qt::Key_F) << "mnuFile";
    QTest::newRow("Alt+T: Transaction first") << int(Qt::Key_T) << "mnuTransaction";
}

void MainWindowTest::accessKeysOpenTheMenus()
{
    QFETCH(int, key);
    QFETCH(QString, menu);
    // Menu bar shortcuts need the window to be active, so the test waits for activation before
    // pressing the key.
    QApplication::setActiveWindow(m_main);
    QVERIFY(QTest::qWaitForWindowActive(m_main));
    QTest::keyClick(m_main, Qt::Key(key), Qt::AltModifier);
    // QTRY_COMPARE polls because the popup opens after the key is handled, not during keyClick.
    QTRY_COMPARE(QApplication::activePopupWidget(), m_main->findChild<QMenu *>(menu));
    // The popup is closed so the next key press reaches the menu bar instead of the open menu.
    QApplication::activePopupWidget()->close();
    if (key == Qt::Key_T) {
        // Shared with Transactions: the next press opens that one.
        QTest::keyClick(m_main, Qt::Key_T, Qt::AltModifier);
        QTRY_COMPARE(QApplication::activePopupWidget(), m_main->findChild<QMenu *>(QStringLiteral("mnuTransactions")));
        QApplication::activePopupWidget()->close();
    }
}

// Expected object name of the form each entry opens; only the point of sale opens as a modal box.
void MainWindowTest::menuEntriesOpenTheirWindows_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("modal");
    QTest::newRow("Suppliers") << "mnuMastersSuppliers" << "frmSupplier" << false;
    QTest::newRow("Users") << "mnuMastersUsers" << "frmUser" << false;
    QTest::newRow("User Types") << "mnuMastersUserTypes" << "frmUserType" << false;
    QTest::newRow("Item Category") << "mnuMastersCategory" << "frmPCategory" << false;
    QTest::newRow("Product Masterfile") << "mnuMastersProduct" << "frmProduct" << false;
    QTest::newRow("Zip Codes") << "mnuMastersZipCodes" << "frmZipCode" << false;
    QTest::newRow("Point of Sales") << "mnuTransactionPOS" << "frmPOS" << true;
    QTest::newRow("Inventory Adjustment") << "mnuTransactionInventoryAdjustment" << "frmInventoryAdjustment" << false;
    QTest::newRow("Critical Stock Checker") << "mnuViewCriticalStock" << "frmCSList" << false;
    QTest::newRow("Out of Stock List") << "mnuViewOutOfStock" << "frmOSList" << false;
}

// Installs the program's real navigator so the entries open real windows, then reinstalls the
// recording one before any check, so nothing is left pointing at the local navigator once it is
// destroyed at the end of this function.
void MainWindowTest::menuEntriesOpenTheirWindows()
{
    QFETCH(QString, entry);
    QFETCH(QString, window);
    QFETCH(bool, modal);
    AppNavigator app;   // the program's own windows
    Navigator::install(&app);
    ModalCloser closer;
    m_main->findChild<QAction *>(entry)->trigger();
    QCoreApplication::processEvents();
    Navigator::install(m_nav);

    // The point of sale is answered through its Close button, which asks before exiting; the only
    // prompt expected is that question, and no subwindow is checked.
    if (modal) {
        QCOMPARE(closer.names, QStringList{window});
        QCOMPARE(m_prompter->texts(), QStringList{"Are you sure you want to exit POS?"});
        return;
    }
    // A non-modal window must become the single, active, visible subwindow whose widget carries
    // the expected object name.
    QVERIFY(closer.names.isEmpty());
    QMdiSubWindow *sub = m_main->mdiArea()->activeSubWindow();
    QVERIFY(sub && sub->isVisible());
    QCOMPARE(sub->widget()->objectName(), window);
    QCOMPARE(m_main->mdiArea()->subWindowList().size(), 1);
    // Empty tables only say so.
    for (const RecordedMessage &m : m_prompter->messages)
        QCOMPARE(m.icon, Icon::Exclamation);
}

// Opens the dashboard from the toolbar and checks that no input is accepted: Send is disabled, and
// each line edit is read-only, so typing "12" leaves it empty.
void MainWindowTest::dashboardChildTakesNoInput()
{
    m_main->toolbarClick(QStringLiteral("dashboard"));
    frm_dashboard *d = Forms::find<frm_dashboard>();
    QVERIFY(d && d->isVisible());
    QCOMPARE(d->lblTitle->text(), QStringLiteral("Send RAVLO COIN"));
    QCOMPARE(d->cmdSend->text(), QStringLiteral("Send RAVLO"));
    QVERIFY(!d->cmdSend->isEnabled());
    for (QLineEdit *box : {d->txtAddress, d->txtAmount, d->txtTotal, d->txtPassword}) {
        QVERIFY2(box->isReadOnly(), qPrintable(box->objectName()));
        box->setFocus();
        QTest::keyClicks(box, QStringLiteral("12"));
        QCOMPARE(box->text(), QString());
    }
}

// trigger() returns only after the closer has answered the box; a null last shows the box was
// deleted once closed.
void MainWindowTest::aboutBoxClosesWithOk()
{
    ModalCloser closer;
    m_main->findChild<QAction *>(QStringLiteral("mnuHelpAbout"))->trigger();
    QCOMPARE(closer.captions, QStringList{kAbout});
    QVERIFY(closer.last.isNull());   // created for the showing, deleted afterwards
    QVERIFY(m_main->isVisible());
    QVERIFY(m_prompter->messages.isEmpty());

    // Built on its own, it shows the expected controls.
    frmAbout about;
    QCOMPARE(about.windowTitle(), kAbout);
    QCOMPARE(about.cmdOK->text(), QStringLiteral("&OK"));
    QCOMPARE(about.lblTitle->text(), QStringLiteral("Ravlo Blockchain"));
    QVERIFY(about.lblTitle->font().bold());
    QCOMPARE(about.lblVersion->text(), QStringLiteral("Version 1.0"));
    QVERIFY(!(about.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(about.findChild<QWidget *>(QStringLiteral("CtlLiner1")));
}

// The action starts checked with the toolbar shown, so an odd number of toggles hides it, e.g. 3
// gives hidden.
void MainWindowTest::hideShowToolbar_data()
{
    QTest::addColumn<int>("times");
    QTest::addColumn<bool>("shown");
    QTest::newRow("once") << 1 << false;
    QTest::newRow("twice") << 2 << true;
    QTest::newRow("three times") << 3 << false;
}

// Visibility and the check must agree after each count of toggles.
void MainWindowTest::hideShowToolbar()
{
    QFETCH(int, times);
    QFETCH(bool, shown);
    QAction *action = m_main->findChild<QAction *>(QStringLiteral("mnuHideShowToolbar"));
    QCOMPARE(action, m_main->hideShowToolbarAction());
    QVERIFY(action->isCheckable() && action->isChecked());
    for (int i = 0; i < times; ++i)
        action->trigger();
    QCOMPARE(m_main->toolbar()->isVisible(), shown);
    QCOMPARE(action->isChecked(), shown);
}

// Hiding the toolbar directly leaves the check untouched until a window activation syncs it, which
// clears it here.
void MainWindowTest::activationSyncsToolbarCheck()
{
    QAction *action = m_main->hideShowToolbarAction();
    m_main->toolbar()->hide();   // hidden some other way
    QVERIFY(action->isChecked());
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(m_main, &activate);
    QVERIFY(!action->isChecked());

    // Before the first show nothing is visible, yet the toolbar counts as shown.
    Forms::unloadAll();
    // Reassigned because unloadAll dropped the window init loaded; cleanup unloads this new one.
    m_main = Forms::get<MDIMain>();
    m_main->hideShowToolbarAction()->setChecked(false);
    QCoreApplication::sendEvent(m_main, &activate);
    QVERIFY(m_main->hideShowToolbarAction()->isChecked());
}

// The answer column is an int and is turned back into an Answer in the test; it goes unused when
// the closing flag skips the question.
void MainWindowTest::closeQuestion_data()
{
    QTest::addColumn<bool>("closingFlag");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<int>("ended");
    QTest::newRow("No keeps it open") << false << int(Answer::No) << false << 0;
    QTest::newRow("Yes ends the program") << false << int(Answer::Yes) << true << 1;
    QTest::newRow("closing flag: no question") << true << int(Answer::No) << true << 0;
}

// Closing with the flag set closes without asking; otherwise No keeps the window open and Yes
// closes it and ends the program once; in every case the form stays loaded.
void MainWindowTest::closeQuestion()
{
    QFETCH(bool, closingFlag);
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(int, ended);
    m_main->setClosing(closingFlag);
    m_prompter->answers.enqueue(Answer(answer));
    QCOMPARE(m_main->close(), closed);
    QCOMPARE(m_main->isVisible(), !closed);
    QCOMPARE(m_nav->endProgramCalls, ended);
    QVERIFY(Forms::isLoaded<MDIMain>());   // closing never unloads it
    if (closingFlag) {
        QVERIFY(m_prompter->messages.isEmpty());
        return;
    }
    // Exactly one Yes/No exclamation question, carrying the expected caption and text.
    QCOMPARE(m_prompter->messages.size(), 1);
    const RecordedMessage &m = m_prompter->messages.constFirst();
    QCOMPARE(m.title, kCaption);
    QCOMPARE(m.text, QStringLiteral("This will close the application.Do you want to proceed?"));
    QCOMPARE(m.icon, Icon::Exclamation);
    QCOMPARE(m.buttons, Buttons::YesNo);
}

// Loads the main window against a database it cannot open and cancels the retry prompt: load must
// fail, mark the window closing, unload and delete it, show only the connection failure and never
// end the program.
void MainWindowTest::loadGivesUpConnection()
{
    // Forms are unloaded and the database closed first, so load has to connect anew.
    Forms::unloadAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Db::close();
    const Settings saved = Settings::current();
    // Opening the temporary file creates it on disk, so a database path beneath it names a
    // directory that cannot exist; the file is removed when it goes out of scope.
    QTemporaryFile notADirectory;
    QVERIFY(notADirectory.open());
    Settings broken = saved;
    broken.db.driver = QStringLiteral("sqlite");
    broken.db.path = notADirectory.fileName() + QStringLiteral("/ravlo.sqlite");
    Settings::setCurrent(broken);

    m_prompter->answers.enqueue(Answer::Cancel);
    QPointer<MDIMain> main = Forms::get<MDIMain>();
    const bool loaded = main->load();
    // Settings are restored right after load, before any check, so a failed check cannot leave the
    // broken settings for later tests.
    Settings::setCurrent(saved);
    QVERIFY(!loaded);
    QVERIFY(main->isClosing());
    QVERIFY(!Forms::isLoaded<MDIMain>());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(main.isNull());
    QCOMPARE(m_prompter->messages.size(), 1);   // the connection failure, no close question
    QCOMPARE(m_prompter->messages.constFirst().buttons, Buttons::RetryCancel);
    QCOMPARE(m_nav->endProgramCalls, 0);
    // Reopens the database for the tests that follow; if a check above fails first, init reopens
    // it because it is closed.
    TestDb::openFresh();
}

// Panels are numbered 1 to 12 in their names and in statusPanel(), while texts is zero-based, so
// texts.at(1) is panel 2.
void MainWindowTest::statusPanels()
{
    QStatusBar *bar = m_main->findChild<QStatusBar *>(QStringLiteral("MDIStatus"));
    QVERIFY(bar);
    QStringList texts;
    for (int i = 1; i <= 12; ++i) {
        auto *panel = bar->findChild<QLabel *>(QStringLiteral("MDIStatus_Panel%1").arg(i));
        QVERIFY2(panel, qPrintable(QString::number(i)));
        QCOMPARE(panel, m_main->statusPanel(i));
        texts << panel->text();
    }
    // Panel 1 shows an image from the shared 16 by 16 list instead of text.
    QCOMPARE(m_main->statusPanel(1)->pixmap().toImage(), i16x16().pixmap(7).toImage());
    QCOMPARE(texts.at(1), QStringLiteral("ONLINE:"));
    QCOMPARE(texts.at(2), QStringLiteral("Dana Reyes"));
    QCOMPARE(texts.at(5), QStringLiteral("Today:"));
    QCOMPARE(texts.at(6), QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat));
    QVERIFY(!texts.at(7).isEmpty());   // the time
    QCOMPARE(texts.at(8), QStringLiteral("INS"));
    // Offscreen there is no keyboard indicator to read.
    QCOMPARE(texts.mid(9), (QStringList{QString(), QString(), QString()}));

    // Insert toggles the insert state, whichever window has the key.
    QTest::keyClick(m_main->windowHandle(), Qt::Key_Insert);
    QCOMPARE(m_main->statusPanel(9)->text(), QString());
    QTest::keyClick(m_main->windowHandle(), Qt::Key_A);
    QCOMPARE(m_main->statusPanel(9)->text(), QString());
    QTest::keyClick(m_main->windowHandle(), Qt::Key_Insert);
    QCOMPARE(m_main->statusPanel(9)->text(), QStringLiteral("INS"));
}

// aboutToShow is emitted by hand so the window list is rebuilt without opening a popup; entries
// are numbered in the order the children were added, and only the active one is checked.
void MainWindowTest::windowMenuListsChildren()
{
    QMenu *menu = m_main->findChild<QMenu *>(QStringLiteral("mnuWindow"));
    QVERIFY(menu && menu == m_main->windowMenu());
    QVERIFY(menu->menuAction()->isVisible());

    m_main->toolbarClick(QStringLiteral("dashboard"));
    QPointer<frm_dashboard> dashboard = Forms::find<frm_dashboard>();
    QVERIFY(dashboard);
    // The ampersand in this title must come through as literal text in the list.
    QMdiSubWindow *other = addChild(QStringLiteral("Stock & Watch"));
    emit menu->aboutToShow();
    QList<bool> checked;
    QCOMPARE(windowListTexts(menu, &checked), (QStringList{"1 Dashboard", "2 Stock & Watch"}));
    QCOMPARE(checked, (QList<bool>{false, true}));

    // Choosing an entry activates that child.
    m_main->findChild<QAction *>(QStringLiteral("mnuWindowList_1"))->trigger();
    QCOMPARE(m_main->mdiArea()->activeSubWindow()->widget(), dashboard.data());

    // One dashboard only: asking again brings the same one to the front.
    m_main->mdiArea()->setActiveSubWindow(other);
    m_main->toolbarClick(QStringLiteral("dashboard"));
    QCOMPARE(m_main->mdiArea()->subWindowList().size(), 2);
    QCOMPARE(m_main->mdiArea()->activeSubWindow()->widget(), dashboard.data());

    // Closing its subwindow forgets it; the next one starts fresh.
    dashboard->txtAddress->setText(QStringLiteral("typed"));
    // Closing the subwindow deletes the dashboard once deferred deletions are flushed; Forms then
    // forgets it, the list renumbers, and the next dashboard starts with empty fields.
    m_main->mdiArea()->activeSubWindow()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(dashboard.isNull());
    QVERIFY(!Forms::isLoaded<frm_dashboard>());
    emit menu->aboutToShow();
    QCOMPARE(windowListTexts(menu), QStringList{"1 Stock & Watch"});
    m_main->toolbarClick(QStringLiteral("dashboard"));
    QCOMPARE(Forms::find<frm_dashboard>()->txtAddress->text(), QString());
}

void MainWindowTest::tiling_data()
{
    QTest::addColumn<bool>("vertically");
    QTest::newRow("Tile Vertically: columns") << true;
    QTest::newRow("Tile Horizontally: rows") << false;
}

// Three children, the middle one maximised, are tiled; sorted along the tiling axis they must each
// span the viewport's full other dimension and abut with no gap or overlap, e.g. in a viewport 900
// wide, columns of widths w1, w2 and w3 start at 0, w1 and w1+w2 and add up to 900.
void MainWindowTest::tiling()
{
    QFETCH(bool, vertically);
    QList<QMdiSubWindow *> subs{addChild(QStringLiteral("A")), addChild(QStringLiteral("B")),
                                addChild(QStringLiteral("C"))};
    subs.at(1)->showMaximized();
    m_main->findChild<QAction *>(vertically ? QStringLiteral("mnuWindowTileVertical")
                                            : QStringLiteral("mnuWindowTileHorizontal"))
        ->trigger();
    const QRect area = m_main->mdiArea()->viewport()->rect();
    int covered = 0;
    QList<QRect> rects;
    // Geometries are sorted by position because the list order need not match the order on screen.
    for (QMdiSubWindow *s : subs)
        rects << s->geometry();
    std::sort(rects.begin(), rects.end(), [vertically](const QRect &a, const QRect &b) {
        return vertically ? a.x() < b.x() : a.y() < b.y();
    });
    for (const QRect &r : rects) {
        QVERIFY(!r.isEmpty());
        if (vertically) {
            QCOMPARE(r.top(), area.top());
            QCOMPARE(r.height(), area.height());
            QCOMPARE(r.left(), area.left() + covered);   // side by side, no overlap
            covered += r.width();
        } else {
            QCOMPARE(r.left(), area.left());
            QCOMPARE(r.width(), area.width());
            QCOMPARE(r.top(), area.top() + covered);
            covered += r.height();
        }
    }
    QCOMPARE(covered, vertically ? area.width() : area.height());
    // Tiling must also clear the maximised state.
    QVERIFY(!subs.at(1)->isMaximized());
}

// Two minimised children are scattered, then Arrange Icons must line them up along the bottom
// edge, starting at the left edge and not overlapping, while the child that is not minimised stays
// exactly where it was.
void MainWindowTest::arrangeIcons()
{
    QMdiSubWindow *a = addChild(QStringLiteral("A"));
    QMdiSubWindow *b = addChild(QStringLiteral("B"));
    QMdiSubWindow *open = addChild(QStringLiteral("Open"));
    a->showMinimized();
    b->showMinimized();
    a->move(200, 10);
    b->move(10, 50);
    const QRect before = open->geometry();
    m_main->findChild<QAction *>(QStringLiteral("mnuWindowArrangeIcons"))->trigger();
    const QRect area = m_main->mdiArea()->viewport()->rect();
    QCOMPARE(a->geometry().bottom(), area.bottom());
    QCOMPARE(b->geometry().bottom(), area.bottom());
    QCOMPARE(qMin(a->x(), b->x()), area.left());
    QVERIFY(!a->geometry().intersects(b->geometry()));
    QCOMPARE(open->geometry(), before);   // only minimised children move
}

QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
