#pragma once

#include "wallet/loginthrottle.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ravlo {

class CtlLiner;

// The startup window: opens the connection and checks a user name and password.
// A dialog, so assistive technology announces it as one; its keys stay its own
// (see keyPressEvent).
class frmLogin : public QDialog {
    Q_OBJECT
public:
    explicit frmLogin(QWidget *parent = nullptr);

    // Centres the window and opens the shared connection. False when the user
    // gave up the connection: the window has then unloaded itself.
    bool load();
    // The RAVLO banner at the top of the login and the lock screen.
    static QLabel *makeBanner(QWidget *parent);

    bool CloseMe = false;

    QLabel *Image1;
    QLabel *Label5;
    QLineEdit *txtUsername;
    QLabel *Label1;
    QLineEdit *txtPassword;
    QLabel *Label3_0;
    QLineEdit *txtServer;
    CtlLiner *CtlLiner1;
    QPushButton *lvButtons_H1;
    QPushButton *cmdLogin;
    QPushButton *cmdCancel;

    const LoginThrottle &throttle() const { return m_throttle; }

signals:
    // Emitted once a login attempt has been answered (for tests and the throttle).
    void attemptFinished(bool succeeded);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;

private:
    void okClicked();
    void checkCredentials();

    LoginThrottle m_throttle;
};

} // namespace ravlo
