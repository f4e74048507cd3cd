/*
 * Declares the Navigator implementation that knows every window class: it opens and raises wallet
 * screens, the back-office main window, its lists and entry dialogs, refreshes them, and ends the
 * program; main installs one instance before the login opens.
 */
#pragma once

#include "foundation/navigator.h"

namespace ravlo {

// Knows every window class; the windows reach each other through it.
class AppNavigator : public Navigator {
public:
    void showDashboard() override;
    void showBackOffice() override;
    QWidget *mainWindow() override;
    void endProgram() override;
    bool showSendForm() override;
    bool showProfileForm(const QString &pk) override;
    bool showExchange() override;
    bool showReceive() override;
    bool showSimpleSend() override;
    void refreshDashboard() override;
    bool showBackOfficeWindow(const QString &key) override;
    void refreshMasterList(const QString &key) override;
    bool showMasterEntry(const QString &key, int state, const QString &pk) override;
    bool showSupport() override;
    bool showLockScreen() override;
};

} // namespace ravlo
