#pragma once

class QWidget;

namespace ravlo {

// Windows of different subsystems reach each other only through here; the
// application implements it and alone knows every window class.
class Navigator {
public:
    virtual ~Navigator() = default;

    // The login succeeded: show the wallet's home window.
    virtual void showDashboard() = 0;
    // The back office's main window, maximised.
    virtual void showBackOffice() = 0;
    // The hidden main window that owns the shared resources, loading it if needed.
    virtual QWidget *mainWindow() = 0;
    // The password reset by e-mail, from the login window.
    virtual void showPasswordReset() {}
    // Ends the process at once (dashboard unload, Esc on the login window).
    virtual void endProgram() = 0;

    static Navigator &get();
    static void install(Navigator *n);
};

} // namespace ravlo
