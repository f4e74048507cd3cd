/*
 * Implements the lock screen that keeps the wallet covered until the signed-in user's login
 * password is typed again. lockWallet is the entry point: it hides every visible top-level window,
 * gets a fresh frmLock through Forms, runs it modally, then unloads it and shows the hidden
 * windows again. Inside the dialog, Enter in the password box and the Unlock button both lead to
 * unlock, which hands the try to the throttle before checkPassword compares it with
 * SignedIn::gUserPwd. The dialog can end only through accept in checkPassword, because closeEvent
 * refuses while m_unlocked is false and reject does nothing.
 */
#include "wallet/frmlock.h"
#include "wallet/frmlogin.h"

#include "foundation/ctlliner.h"
#include "foundation/errors.h"
#include "foundation/formhelpers.h"
#include "foundation/forms.h"
#include "foundation/guarded.h"
#include "foundation/navigator.h"
#include "foundation/passwords.h"
#include "foundation/prompter.h"
#include "foundation/signedin.h"
#include "foundation/twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace ravlo {

namespace {
const QString kTitle = QStringLiteral("System Locked!");

// Windows the lock covers: everything on screen but menus, tooltips and the like.
bool isCoverable(const QWidget *w)
{
    const Qt::WindowType type = w->windowType();
    return w->isVisible() && (type == Qt::Window || type == Qt::Dialog);
}
} // namespace

frmLock::frmLock()
    // No close box and no system menu: the title bar only.
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmLock"));
    setWindowTitle(kTitle);
    setWindowIcon(QIcon(QStringLiteral(":/images/logo.png")));
    setModal(true);

    Image1 = frmLogin::makeBanner(this);

    QFont bold = font();
    bold.setBold(true);
    // Builds one caption and entry pair: bindLabel ties the caption's & mnemonic to the box, and
    // every box selects all its text when it gets the focus.
    auto box = [this](const char *labelName, const QString &caption, const char *boxName, QLabel **label) {
        *label = new QLabel(caption, this);
        (*label)->setObjectName(QString::fromLatin1(labelName));
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(boxName));
        bindLabel(*label, edit);
        selectAllOnFocus(edit);
        return edit;
    };
    txtFullname = box("Label2", QStringLiteral("&Fullname"), "txtFullname", &Label2);
    txtFullname->setReadOnly(true);
    txtUsername = box("Label5", QStringLiteral("&Login Name"), "txtUsername", &Label5);
    txtUsername->setReadOnly(true);
    txtUsername->setFont(bold);
    txtPassword = box("Label1", QStringLiteral("&Password"), "txtPassword", &Label1);
    txtPassword->setFont(bold);
    txtPassword->setEchoMode(QLineEdit::Password);
    usePasswordStars(txtPassword);

    CtlLiner1 = new CtlLiner(this);
    cmdUnlock = makeButton(this, QStringLiteral("cmdUnlock"), QStringLiteral("&Unlock"));
    cmdUnlock->setMinimumWidth(twipsToPixels(1335, this));

    auto *grid = new QGridLayout;
    grid->setContentsMargins(24, 18, 24, 6);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    grid->addWidget(Label2, 0, 0);
    grid->addWidget(txtFullname, 0, 1);
    grid->addWidget(Label5, 1, 0);
    grid->addWidget(txtUsername, 1, 1);
    grid->addWidget(Label1, 2, 0);
    grid->addWidget(txtPassword, 2, 1);
    grid->setColumnStretch(1, 1);

    auto *liner = new QHBoxLayout;
    liner->setContentsMargins(8, 6, 8, 0);
    liner->addWidget(CtlLiner1);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(12, 4, 12, 12);
    buttons->addStretch(1);
    buttons->addWidget(cmdUnlock);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(Image1);
    root->addLayout(grid);
    root->addLayout(liner);
    root->addLayout(buttons);
    root->setSizeConstraint(QLayout::SetFixedSize);

    // The password box comes first in the tab order, and the two read-only identity boxes come
    // after the button.
    setTabOrder(txtPassword, cmdUnlock);
    setTabOrder(cmdUnlock, txtFullname);
    setTabOrder(txtFullname, txtUsername);

    const ErrorLabels labels = ErrorLabels::standard();
    connectGuarded(txtPassword, &QLineEdit::returnPressed, this, labels, kTitle, [this] { unlock(); });
    connectGuarded(cmdUnlock, &QPushButton::clicked, this, labels, kTitle, [this] { unlock(); });
}

void frmLock::load()
{
    reportErrors(ErrorLabels::standard(), kTitle, [this] {
        adjustSize();
        CenterForm(this);
        txtFullname->setText(SignedIn::gFullname);
        txtUsername->setText(SignedIn::gUsername);
    });
}

void frmLock::unlock()
{
    // A whitespace-only box counts as blank and does nothing. checkPassword still compares the
    // untrimmed text, so spaces typed around the password make it fail.
    if (m_throttle.waiting() || txtPassword->text().trimmed().isEmpty())
        return;
    m_throttle.attempt(cmdUnlock, [this] { checkPassword(); });
}

void frmLock::checkPassword()
{
    const QString typed = txtPassword->text();
    // gUserPwd is the password read at login; a profile change moves only gLoginPwd.
    if (!verifyPassword(SignedIn::gUserPwd, typed)) {
        m_throttle.failed();
        say(kTitle, QStringLiteral("Password did not match to the current user's password!"), Icon::Exclamation);
        txtPassword->setFocus();
        return;
    }
    m_throttle.succeeded();
    // Set before accept, so closeEvent lets the close through.
    m_unlocked = true;
    accept();
}

bool frmLock::lockWallet(Navigator &nav)
{
    // A visible lock means the wallet is already locked, so a second call returns at once without
    // stacking another lock.
    if (frmLock *open = Forms::find<frmLock>()) {
        if (open->isVisible())
            return true;
        Forms::unloadWidget(open);   // left over: a lock must start empty
    }
    QPointer<QWidget> front = QApplication::activeWindow();
    // A QPointer entry becomes null if a covered window is deleted while the lock is up. The
    // restore loop checks for this before calling show.
    QList<QPointer<QWidget>> covered;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (isCoverable(w))
            covered << w;
    for (const QPointer<QWidget> &w : covered)
        w->hide();

    // The lock is created only after the covered list is built, so it never hides itself.
    frmLock *lock = Forms::get<frmLock>();
    lock->load();
    lock->exec();
    // The next lock starts with an empty password box.
    Forms::unloadWidget(lock);

    for (const QPointer<QWidget> &w : covered)
        if (w)
            w->show();
    // Unlocking shows the dashboard, whoever locked; only a wallet screen that
    // was in front (Ctrl+L, idle time) comes back over it.
    nav.showDashboard();
    // front must have been one of the hidden windows and not the main window, which showDashboard
    // has already dealt with.
    if (front && front != nav.mainWindow() && covered.contains(front)) {
        front->raise();
        front->activateWindow();
    }
    return true;
}

bool frmLock::event(QEvent *e)
{
    // Each time the lock becomes the active window, the password box takes the focus so the user
    // can start typing at once.
    if (e->type() == QEvent::WindowActivate)
        txtPassword->setFocus();
    return QDialog::event(e);
}

void frmLock::closeEvent(QCloseEvent *e)
{
    if (m_unlocked)
        e->accept();
    else
        e->ignore();
}

// Esc calls reject. Leaving it empty keeps the dialog open.
void frmLock::reject() {}

} // namespace ravlo
