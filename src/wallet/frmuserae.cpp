/*
 * Implements the profile screen by turning WalletScreen's send layout into a single "User Profile"
 * page. The value of State at load time sets the mode: any value but 1 prepares a new entry and
 * leaves both save actions inert, while 1 fills the boxes from ProfileStore for the signed-in
 * user. Update Profile saves the names, address, mobile number and a new password hash together,
 * while Save writes only the details. Both go through m_save with a key built from the values, and
 * both unload the screen on success, which brings back the dashboard. Enter in any entry box moves
 * on to the next one.
 */
#include "wallet/frmuserae.h"

#include "foundation/errors.h"
#include "foundation/formhelpers.h"
#include "foundation/guarded.h"
#include "foundation/navigator.h"
#include "foundation/passwords.h"
#include "foundation/prompter.h"
#include "foundation/signedin.h"
#include "wallet/profilestore.h"

#include <QCryptographicHash>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace ravlo {

namespace {
QString captionFor(int state)
{
    return state == 1 ? QStringLiteral("Modify Entry") : QStringLiteral("Create New Entry");
}

// Enter in an entry box moves on to the next field, as Tab does.
class EnterMovesOn : public QObject {
public:
    using QObject::QObject;
    // Swallows the Enter press and sends a Tab press to the same box instead. The widget's own Tab
    // handling then moves the focus to the next field in the tab order set in the constructor.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(watched, &tab);
        return true;
    }
};

// The filter is a child of the box, so it is deleted along with the box.
void enterMovesOn(QWidget *box) { box->installEventFilter(new EnterMovesOn(box)); }
} // namespace

frmUserAE::frmUserAE()
    : WalletScreen(QStringLiteral("frmUserAE"), captionFor(State), QStringLiteral("Update your"), Tab::Send,
                   Target::Profile)
{
    lblRavlo->setText(QStringLiteral("Profile"));
    // One tab-like title instead of the send screens' two tabs.
    lblSend->setObjectName(QStringLiteral("lblUserProfile"));
    lblSend->setText(QStringLiteral("User Profile"));
    lblSend->setAccessibleName(lblSend->text());
    lblSend->setGeometry(at(224, 104, 160, 32));
    lblReceive->hide();

    addCard("fraProfile", {224, 150, 536, 392});
    txt_fname = addField("txt_fname", "lbl_fname", QStringLiteral("First Name"), 248, 166, 236);
    txt_lname = addField("txt_lname", "lbl_lname", QStringLiteral("Last Name"), 500, 166, 236);
    txt_address = addField("txt_address", "lbl_address", QStringLiteral("Address"), 248, 228, 488);
    txt_mobile = addField("txt_mobile", "lbl_mobile", QStringLiteral("Mobile Number"), 248, 290, 236);
    txt_password = addField("txt_password", "lbl_password", QStringLiteral("Password"), 248, 352, 236);
    txtpass = addField("txtpass", "lbl_txtpass", QStringLiteral("Repeat Password"), 500, 352, 236);
    for (QLineEdit *box : {txt_password, txtpass}) {
        box->setEchoMode(QLineEdit::Password);
        usePasswordAt(box);
    }
    // The column sizes of MariaDB's users table.
    txt_fname->setMaxLength(100);
    txt_lname->setMaxLength(100);
    txt_address->setMaxLength(255);
    txt_mobile->setMaxLength(50);

    Command1 = addAction("Command1", QStringLiteral("Update Profile"), {248, 432, 150, 38});
    cmdSave = addAction("cmdSave", QStringLiteral("&Save"), {410, 432, 100, 38});
    cmdCancel = addAction("cmdCancel", QStringLiteral("&Cancel"), {522, 432, 100, 38});
    // The back-office form's button; the wallet's profile has no history to show.
    cmdHistory = addAction("cmdHistory", QStringLiteral("&Modification History"), {248, 486, 210, 34});

    txtUserCD = addHidden("txtUserCD");
    txtFirstName = addHidden("txtFirstName");
    txtLastName = addHidden("txtLastName");
    txtFullname = addHidden("txtFullname");
    txtUsername = addHidden("txtUsername");
    txtPassword = addHidden("txtPassword");
    auto hiddenCombo = [this](const char *name) {
        auto *c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        // Editable so that setEditText in load can put "ACTIVE" into the status box; a combo that
        // is not editable ignores setEditText.
        c->setEditable(true);
        c->setVisible(false);
        return c;
    };
    cboDesignation = hiddenCombo("cboDesignation");
    cboStatus = hiddenCombo("cboStatus");

    for (QLineEdit *box : {txt_fname, txt_lname, txt_address, txt_mobile, txt_password, txtpass})
        enterMovesOn(box);

    txt_fname->setFocus();
    setTabOrder(txt_fname, txt_lname);
    setTabOrder(txt_lname, txt_address);
    setTabOrder(txt_address, txt_mobile);
    setTabOrder(txt_mobile, txt_password);
    setTabOrder(txt_password, txtpass);
    setTabOrder(txtpass, Command1);
    setTabOrder(Command1, cmdSave);
    setTabOrder(cmdSave, cmdCancel);
    setTabOrder(cmdCancel, cmdHistory);

    connectGuarded(Command1, &QPushButton::clicked, this, ErrorLabels::spaced(), windowTitle(),
                   [this] { updateProfile(); });
    connectGuarded(cmdSave, &QPushButton::clicked, this, ErrorLabels::spaced(), windowTitle(), [this] { save(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QWidget::close);
}

void frmUserAE::load()
{
    // A copy of State taken at load time. updateProfile and save test this copy, so a later change
    // to State does not change what this screen does.
    m_loadedState = State;
    setWindowTitle(captionFor(State));
    reportErrors(ErrorLabels::spaced(), windowTitle(), [this] {
        CenterForm(this);
        // Any state but 1 is a new entry: it proposes a user code and returns before any profile
        // is loaded.
        if (m_loadedState != 1) {
            txtUserCD->setText(ProfileStore::proposedUserCode());
            cboStatus->setEditText(QStringLiteral("ACTIVE"));
            cmdHistory->setEnabled(false);
            return;
        }
        cmdHistory->setEnabled(true);
        txtUsername->setReadOnly(true);
        txtPassword->setReadOnly(true);
        // When no profile is found, the boxes stay empty and no message is shown.
        if (const auto p = ProfileStore::load(SignedIn::gUserID)) {
            txt_fname->setText(p->firstname);
            txt_lname->setText(p->lastname);
            txt_address->setText(p->address);
            txt_mobile->setText(p->mobile);
        }
        // The stored password is a verifier, not something to show or type back:
        // both boxes start empty and Update Profile sets what is typed in them.
        txt_password->setPlaceholderText(QStringLiteral("new or current password"));
        txtpass->setPlaceholderText(QStringLiteral("the same again"));
    });
}

void frmUserAE::updateProfile()
{
    if (m_loadedState != 1)
        return;
    // The match test comes before the blank test, so two empty boxes pass here and are stopped by
    // the next check, while "abc" against "abd" stops here.
    if (txtpass->text() != txt_password->text()) {
        say(windowTitle(), QStringLiteral("Password Not Match!"), Icon::Information);
        return;
    }
    // The login refuses a blank password, so storing one would lock the holder out.
    if (txt_password->text().trimmed().isEmpty()) {
        say(windowTitle(),
            QStringLiteral("Please type your password in Password and again in Repeat Password: Update Profile saves "
                           "it with your names, address and mobile number. Type your current password to keep it, "
                           "or use Save to change only your names, address and mobile number."),
            Icon::Exclamation);
        txt_password->setFocus();
        return;
    }
    // The result of hashPassword is what gets stored. The SHA-256 digest in the key below is used
    // only to identify the operation.
    const QString hash = hashPassword(txt_password->text());
    const Profile p{txt_fname->text(), txt_lname->text(), txt_address->text(), txt_mobile->text()};
    // The same values saved again after an unclear failure keep their operation id.
    const QString what = QStringList{QStringLiteral("all"), p.firstname, p.lastname, p.address, p.mobile,
                                     QString::fromLatin1(QCryptographicHash::hash(txt_password->text().toUtf8(),
                                                                                  QCryptographicHash::Sha256)
                                                             .toHex())}
                             .join(QLatin1Char('\x1f'));
    bool found = false;
    // The key's fields are joined with the 0x1F separator so they stay apart: "Ann" with "Lee"
    // gives a different key from "AnnL" with "ee". A plain SHA-256 digest keeps the typed password
    // out of the key, yet the same password still gives the same key.
    m_save.run(what, [&](const QString &opId) { found = ProfileStore::saveAll(SignedIn::gUserID, p, hash, opId); });
    // found is false when ProfileStore finds no account for gUserID. Nothing else changes then,
    // gLoginPwd included.
    if (!found) {
        say(windowTitle(), QStringLiteral("Your account could not be found, so nothing was saved."), Icon::Exclamation);
        return;
    }
    say(windowTitle(), QStringLiteral("Information saved successfully!"), Icon::Information);
    // What the send and exchange screens test from now on; the lock screen
    // keeps the password of the login (gUserPwd).
    SignedIn::gLoginPwd = hash;
    unload();
}

void frmUserAE::save()
{
    // Does nothing for a new entry, as Update Profile does.
    if (m_loadedState != 1)
        return;
    const Profile p{txt_fname->text(), txt_lname->text(), txt_address->text(), txt_mobile->text()};
    bool found = false;
    // The key starts with "details" rather than "all", so it never matches Update Profile's key
    // for the same values.
    m_save.run(QStringList{QStringLiteral("details"), p.firstname, p.lastname, p.address, p.mobile}.join(QLatin1Char('\x1f')),
               [&](const QString &opId) { found = ProfileStore::saveDetails(SignedIn::gUserID, p, opId); });
    if (!found) {
        say(windowTitle(), QStringLiteral("Your account could not be found, so nothing was saved."), Icon::Exclamation);
        return;
    }
    say(windowTitle(), QStringLiteral("Information saved successfully!"), Icon::Information);
    unload();
}

void frmUserAE::navigate(Target target)
{
    // Profile is this screen. The Send and Receive tab targets are ignored because this screen
    // uses those titles as its own heading.
    if (target != Target::Profile && target != Target::SendTab && target != Target::ReceiveTab)
        navigateCommon(target);
}

void frmUserAE::unloaded() { Navigator::get().showDashboard(); }

} // namespace ravlo
