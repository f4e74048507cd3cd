/*
 * Implements the startup login dialog and the banner it shares with the lock screen. load opens
 * the shared database connection; if that fails and no connection is left open, it marks the
 * window with CloseMe and unloads it. The typed name and password reach checkCredentials only
 * through okClicked, which refuses blank boxes and lets the throttle decide when a try may run. A
 * successful check signs the account in with the price read just before, unloads the dialog and
 * shows the dashboard. Every answered attempt, good or bad, is reported through attemptFinished.
 */
#include "wallet/frmlogin.h"

#include "foundation/ctlliner.h"
#include "foundation/db.h"
#include "foundation/formhelpers.h"
#include "foundation/forms.h"
#include "foundation/guarded.h"
#include "foundation/navigator.h"
#include "foundation/prompter.h"
#include "foundation/twips.h"
#include "wallet/loginservice.h"
#include "wallet/passwordreset.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ravlo {

namespace {
const QString kTitle = QStringLiteral("Login");
const QString kRefused = QStringLiteral("Username and/or Password is incorrect.Try Again!");

QPushButton *button(QWidget *parent, const QString &name, const QString &caption)
{
    QPushButton *b = makeButton(parent, name, caption);
    // Converts 1335 twips for this widget's screen into the minimum width, the same one the lock
    // screen gives its Unlock button.
    b->setMinimumWidth(twipsToPixels(1335, parent));
    return b;
}
} // namespace

QLabel *frmLogin::makeBanner(QWidget *parent)
{
    auto *banner = new QLabel(parent);
    banner->setObjectName(QStringLiteral("Image1"));
    banner->setPixmap(QPixmap(QStringLiteral(":/images/banner_login.png")));
    banner->setFixedSize(420, 76);
    banner->setAccessibleName(QStringLiteral("RAVLO"));
    return banner;
}

frmLogin::frmLogin(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(kTitle);
    // Closing, whether by the close box or by Cancel, deletes the dialog, so no raw pointer to it
    // may be used after a close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(QIcon(QStringLiteral(":/images/logo.png")));

    Image1 = frmLogin::makeBanner(this);

    QFont bold = font();
    bold.setBold(true);

    Label5 = new QLabel(QStringLiteral("&Login Name"), this);
    Label5->setObjectName(QStringLiteral("Label5"));
    txtUsername = new QLineEdit(this);
    txtUsername->setObjectName(QStringLiteral("txtUsername"));
    txtUsername->setFont(bold);
    bindLabel(Label5, txtUsername);

    Label1 = new QLabel(QStringLiteral("&Password"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setFont(bold);
    txtPassword->setEchoMode(QLineEdit::Password);
    usePasswordStars(txtPassword);
    bindLabel(Label1, txtPassword);

    // Kept for the layout of older deployments; takes no part in the login.
    Label3_0 = new QLabel(QStringLiteral("&Server"), this);
    Label3_0->setObjectName(QStringLiteral("Label3(0)"));
    txtServer = new QLineEdit(QStringLiteral("127.0.0.1"), this);
    txtServer->setObjectName(QStringLiteral("txtServer"));
    bindLabel(Label3_0, txtServer);
    // Hidden and disabled, so the pair is never shown and can never take the focus.
    for (QWidget *w : {static_cast<QWidget *>(Label3_0), static_cast<QWidget *>(txtServer)}) {
        w->setVisible(false);
        w->setEnabled(false);
    }

    CtlLiner1 = new CtlLiner(this);
    lvButtons_H1 = button(this, QStringLiteral("lvButtons_H1"), QStringLiteral("Get Password"));
    lvButtons_H1->setToolTip(QStringLiteral("Mail a new password to my e-mail address"));
    cmdLogin = button(this, QStringLiteral("cmdLogin"), QStringLiteral("&OK"));
    cmdCancel = button(this, QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"));

    auto *grid = new QGridLayout;
    grid->setContentsMargins(24, 18, 24, 6);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    grid->addWidget(Label5, 0, 0);
    grid->addWidget(txtUsername, 0, 1);
    grid->addWidget(Label1, 1, 0);
    grid->addWidget(txtPassword, 1, 1);
    grid->setColumnStretch(1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(12, 4, 12, 12);
    buttons->addWidget(lvButtons_H1);
    buttons->addStretch(1);
    buttons->addWidget(cmdLogin);
    buttons->addWidget(cmdCancel);

    auto *liner = new QHBoxLayout;
    liner->setContentsMargins(8, 6, 8, 0);
    liner->addWidget(CtlLiner1);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(Image1);
    root->addLayout(grid);
    root->addLayout(liner);
    root->addLayout(buttons);
    // SetFixedSize makes the dialog exactly the size its layout asks for, which matches the
    // fixed-size window hint.
    root->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(txtUsername, txtPassword);
    setTabOrder(txtPassword, lvButtons_H1);
    setTabOrder(lvButtons_H1, cmdLogin);
    setTabOrder(cmdLogin, cmdCancel);

    selectAllOnFocus(txtUsername);
    selectAllOnFocus(txtPassword);

    const ErrorLabels labels = ErrorLabels::spaced();
    connectGuarded(txtPassword, &QLineEdit::returnPressed, this, labels, kTitle, [this] { okClicked(); });
    connectGuarded(cmdLogin, &QPushButton::clicked, this, labels, kTitle, [this] { okClicked(); });
    // As the close box: the last window closes and the program ends.
    connect(cmdCancel, &QPushButton::clicked, this, &QWidget::close);
    connectGuarded(lvButtons_H1, &QPushButton::clicked, this, labels, kTitle,
                   [this] { PasswordReset::run(this, txtUsername); });
}

bool frmLogin::load()
{
    adjustSize();
    CenterForm(this);
    bool opened = false;
    // An error thrown while opening is reported and leaves opened false.
    reportErrors(ErrorLabels::spaced(), kTitle, [&] { opened = Db::OpenConnection(); });
    // The window gives up only when both tests fail. If OpenConnection reports failure but a
    // connection is already open, the login carries on with that connection.
    if (!opened && !Db::isOpen()) {
        // Set before unloading, so a later activation of this window, handled in event, unloads it
        // again.
        CloseMe = true;
        Forms::unloadWidget(this);
        return false;
    }
    return true;
}

bool frmLogin::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate) {
        if (CloseMe)
            Forms::unloadWidget(this);
        else if (!txtUsername->hasFocus() && !txtPassword->hasFocus())
            txtUsername->setFocus();
    }
    return QDialog::event(e);
}

void frmLogin::keyPressEvent(QKeyEvent *event)
{
    // Only while the window itself, not one of its controls, has the focus.
    QWidget *focus = QApplication::focusWidget();
    if (event->key() == Qt::Key_Escape && (focus == nullptr || focus == this)) {
        Navigator::get().endProgram();
        return;
    }
    // Not QDialog's: its Esc (reject) and Enter (default button) are not this window's keys.
    QWidget::keyPressEvent(event);
}

void frmLogin::okClicked()
{
    if (m_throttle.waiting())
        return;
    // A whitespace-only box counts as blank. These refusals never reach the throttle, so they
    // neither wait nor count as a failed try, but they still emit attemptFinished(false).
    if (txtUsername->text().trimmed().isEmpty()) {
        say(kTitle, kRefused, Icon::Exclamation);
        txtUsername->setFocus();
        emit attemptFinished(false);
        return;
    }
    if (txtPassword->text().trimmed().isEmpty()) {
        say(kTitle, kRefused, Icon::Exclamation);
        txtPassword->setFocus();
        emit attemptFinished(false);
        return;
    }
    m_throttle.attempt(cmdLogin, [this] { checkCredentials(); });
}

void frmLogin::checkCredentials()
{
    bool succeeded = false;
    reportErrors(ErrorLabels::spaced(), kTitle, [&] {
        // The price is read before the account is checked. If reading it fails, the error is
        // reported and the attempt stops before any password check.
        const QString price = LoginService::highestPrice();
        // User name and password go in untrimmed and are compared exactly.
        const auto account = LoginService::authenticate(txtUsername->text(), txtPassword->text());
        if (!account) {
            // Only a refused account counts against the throttle. An error thrown in this block is
            // reported by reportErrors, leaves succeeded false and calls neither failed nor
            // succeeded.
            m_throttle.failed();
            say(kTitle, kRefused, Icon::Exclamation);
            return;
        }
        m_throttle.succeeded();
        LoginService::signIn(*account, price);
        succeeded = true;
    });
    // Emitted for every answered attempt, and before the window unloads on success.
    emit attemptFinished(succeeded);
    if (succeeded) {
        Forms::unloadWidget(this);
        Navigator::get().showDashboard();
    }
}

} // namespace ravlo
