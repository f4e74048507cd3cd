#pragma once

#include "wallet/loginthrottle.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ravlo {

class CtlLiner;
class Navigator;

// "System Locked!": covers the wallet until the password of the login is typed.
// No close box, no system menu, no Esc; only a successful unlock ends it.
class frmLock : public QDialog {
    Q_OBJECT
public:
    frmLock();

    // Hides every window of the program and shows a fresh lock screen modally
    // until it is unlocked; then what it hid comes back as it was (nothing is
    // unloaded, so typed texts stay), and the dashboard in front, unless a
    // wallet screen was. Returns true (it was shown), also when already locked.
    static bool lockWallet(Navigator &nav);

    // Centres the window and shows who is signed in.
    void load();
    // Unlocks with the password typed exactly as at login; a blank box does
    // nothing. Wrong passwords slow further tries down as on the login.
    void unlock();
    bool unlocked() const { return m_unlocked; }
    const LoginThrottle &throttle() const { return m_throttle; }

    QLabel *Image1;
    QLabel *Label2;
    QLineEdit *txtFullname;
    QLabel *Label5;
    QLineEdit *txtUsername;
    QLabel *Label1;
    QLineEdit *txtPassword;
    CtlLiner *CtlLiner1;
    QPushButton *cmdUnlock;

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void checkPassword();

    bool m_unlocked = false;
    LoginThrottle m_throttle;
};

} // namespace ravlo
