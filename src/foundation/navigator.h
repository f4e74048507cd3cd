#pragma once

#include <QString>

class QWidget;

namespace ravlo {

// Windows of different subsystems reach each other only through here; the
// application implements it and alone knows every window class. A target that
// is not built yet answers false (or does nothing), so the caller stays put.
class Navigator {
public:
    virtual ~Navigator() = default;

    // The login succeeded: show the wallet's home window.
    virtual void showDashboard() = 0;
    // The back office's main window, maximised; only for active back-office users.
    virtual void showBackOffice() = 0;
    // The main window if it is loaded, else nullptr.
    virtual QWidget *mainWindow() = 0;
    // Ends the process at once (dashboard unload, Esc on the login window).
    virtual void endProgram() = 0;

    // Wallet screens opened from the dashboard; true when the screen is now in front.
    virtual bool showSendForm() { return false; }        // the send form
    virtual bool showProfileForm(const QString &pk) { Q_UNUSED(pk); return false; }   // State 1, PK
    virtual bool showExchange() { return false; }
    // The receive screen (the account's address) and the simple send screen.
    virtual bool showReceive() { return false; }
    virtual bool showSimpleSend() { return false; }
    // Runs the dashboard's "Refresh" when it is loaded (after coins moved).
    virtual void refreshDashboard() {}
    virtual bool showSupport() { return false; }
    // The lock screen, modal; returns once it is unlocked. False when there is none.
    virtual bool showLockScreen() { return false; }
    // A back-office window by the toolbar key that opens it ("Supplier", "User",
    // "UserType", "Category", "Product", "POS", or a menu entry's name such as
    // "Zip Codes", "Inventory Adjustment", "Critical Stock Checker", "Out of Stock List").
    virtual bool showBackOfficeWindow(const QString &key) { Q_UNUSED(key); return false; }
    // A master file's entry dialog, modal over the main window: the list's key
    // ("Supplier", "Category", "UserType", "Zip Codes", "User", "Product"),
    // state 0 = new, 1 = modify the record `pk`. False when there is none.
    virtual bool showMasterEntry(const QString &key, int state, const QString &pk)
    {
        Q_UNUSED(key); Q_UNUSED(state); Q_UNUSED(pk);
        return false;
    }
    // Runs "Refresh" on a master list, opening it first when it is not loaded.
    virtual void refreshMasterList(const QString &key) { Q_UNUSED(key); }

    static Navigator &get();
    static void install(Navigator *n);
};

} // namespace ravlo
