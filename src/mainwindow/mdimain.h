#pragma once

#include <QMainWindow>

class QAction;
class QFrame;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTimer;
class QToolBar;

namespace ravlo {

// The back office's main window: toolbar, menus, status bar and the MDI area
// that holds the child windows. It stays loaded until the process ends.
class MDIMain : public QMainWindow {
    Q_OBJECT
public:
    explicit MDIMain(QWidget *parent = nullptr);
    ~MDIMain() override;

    // Opens the shared connection and fills the status bar. False when the user
    // gave up the connection: the window has then unloaded itself.
    bool load();

    // A toolbar button by its key ("Lock", "Supplier", ..., "dashboard").
    void toolbarClick(const QString &key);
    // View > Hide/Show Toolbar.
    void toggleToolbar();

    // Shows the window inside the MDI area (wrapping it in a subwindow once) and
    // brings it to the front.
    QMdiSubWindow *showChild(QWidget *window);
    // The dashboard child, one instance.
    void showDashboardChild();

    // Window menu.
    void cascade();
    void tileVertically();     // side by side, in columns
    void tileHorizontally();   // stacked, in rows
    void arrangeIcons();       // minimised children along the bottom
    // Rebuilds the list of open children below the Window menu's separator.
    void updateWindowMenu();

    // Set when the load gave up the connection; closing then asks nothing.
    bool isClosing() const { return m_closing; }
    void setClosing(bool closing) { m_closing = closing; }
    bool insertMode() const { return m_insert; }

    QToolBar *toolbar() const { return m_toolbar; }
    QAction *hideShowToolbarAction() const { return m_hideShowToolbar; }
    QMdiArea *mdiArea() const { return m_mdi; }
    QMenu *windowMenu() const { return m_windowMenu; }
    // Status bar panels, 1 to 12.
    QLabel *statusPanel(int index) const;

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildToolbar();
    void buildMenus();
    void buildStatusBar();
    void tile(Qt::Orientation orientation);
    void refreshClock();
    void refreshKeyPanels();
    void syncToolbarCheck();

    QMdiArea *m_mdi = nullptr;
    QToolBar *m_toolbar = nullptr;
    QAction *m_hideShowToolbar = nullptr;
    QMenu *m_windowMenu = nullptr;
    QList<QAction *> m_windowListActions;
    QList<QLabel *> m_panels;
    QTimer *m_clock = nullptr;
    bool m_closing = false;
    bool m_insert = true;
};

} // namespace ravlo
