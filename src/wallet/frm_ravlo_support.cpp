/*
 * The support screen builds a support mail from a name, a reply address and a message, and sends
 * it. The constructor relabels the inherited tab labels and builds the fields. It also makes the
 * window resizable and records which widgets follow its growth, and resizeEvent applies that
 * growth to them. send() holds an AutoLock::Busy and asks composedMail() for a checked Mailer. It
 * then shows a preview of the mail, sends it on OK and reports the result. Nothing typed here is
 * stored.
 */
#include "wallet/frm_ravlo_support.h"

#include "foundation/errors.h"
#include "foundation/formhelpers.h"
#include "foundation/guarded.h"
#include "foundation/navigator.h"
#include "foundation/prompter.h"
#include "foundation/settings.h"
#include "foundation/signedin.h"
#include "wallet/autolock.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace ravlo {

namespace {
// A long message is shortened in the confirmation only; the mail carries all of it.
constexpr int kPreviewCharacters = 1500;

// A line break typed into the name goes out as a blank, and the confirmation shows it so.
QString subjectFor(const QString &name)
{
    // The subject is the fixed text, a blank and the name; an empty name leaves a trailing blank.
    return QStringLiteral("New from Ravlo Wallet Support") + QLatin1Char(' ') + Mailer::oneLine(name);
}

QString preview(const MailSettings &settings, const QString &replyTo, const QString &subject, const QString &body)
{
    // A 2000-character body shows its first 1500 characters, followed by "… and 500 more
    // characters".
    QString shown = body.left(kPreviewCharacters);
    if (body.size() > kPreviewCharacters)
        shown += QStringLiteral("\n… and %1 more characters").arg(body.size() - kPreviewCharacters);
    return QStringLiteral("Click OK To Send Email...\n\nTo: %1\nReply-To: %2\nSubject: %3\n\n%4")
        .arg(settings.to, replyTo, subject, shown);
}
} // namespace

bool isPlainAddress(const QString &address)
{
    static const QRegularExpression re(QStringLiteral(
        "^[A-Za-z0-9.!#$%&'*+/=?^_`{|}~-]+@[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?"
        "(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?)+$"));
    return re.match(address).hasMatch();
}

frm_ravlo_support::frm_ravlo_support()
    : WalletScreen(QStringLiteral("frm_ravlo_support"), QStringLiteral("Support"), QStringLiteral("Contact Support"),
                   Tab::Send, Target::Support)
{
    // lblRavlo, lblSend and lblReceive come from WalletScreen and are reworded here.
    lblRavlo->setText(QStringLiteral("Send Email"));
    // One tab-like label, without an action, instead of the send screens' two tabs.
    lblSend->setObjectName(QStringLiteral("lblExchangeCurrency"));
    lblSend->setText(QStringLiteral("Exchange Currency"));
    // The accessible name follows the new text, so assistive technology reads the new wording.
    lblSend->setAccessibleName(lblSend->text());
    lblSend->setGeometry(at(224, 104, 210, 32));
    lblReceive->hide();

    QFrame *card = addCard("fraSupport", {224, 150, 536, 392});
    txtname = addField("txtname", "lbl_txtname", QStringLiteral("Name"), 248, 166, 488);
    const char *captionStyle = "color: #5b6b7c; font-weight: bold;";
    // setTabChangesFocus makes Tab move to the next control instead of typing a tab character, so
    // the tab order set below still works.
    auto multiLine = [this](const char *name, QLabel *caption, const QRect &at96) {
        auto *box = new QPlainTextEdit(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setGeometry(at(at96.x(), at96.y(), at96.width(), at96.height()));
        box->setTabChangesFocus(true);
        box->setStyleSheet(QStringLiteral(
            "QPlainTextEdit { border: 1px solid #b9c6d3; border-radius: 4px; padding: 2px 4px; background: white;"
            "  color: #0b2545; }"
            "QPlainTextEdit:focus { border: 2px solid #13607c; }"));
        bindLabel(caption, box);
        return box;
    };
    QLabel *emailCaption = addLabel("lbl_txtemail", QStringLiteral("Email"), {248, 228, 488, 20}, captionStyle);
    // The email box is a QPlainTextEdit one line high, so a line break can be typed into it.
    // trimmed() drops breaks at the ends, and the pattern refuses any break inside.
    txtemail = multiLine("txtemail", emailCaption, {248, 250, 488, 30});
    QLabel *caption = addLabel("lbl_txtmessage", QStringLiteral("Message"), {248, 290, 488, 20}, captionStyle);
    txtmessage = multiLine("txtmessage", caption, {248, 312, 488, 150});
    Command1 = addAction("Command1", QStringLiteral("Send Email"), {248, 480, 160, 38});

    // The one wallet screen that can be resized: the card and the boxes grow
    // with the window, the message box downwards too.
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    // The constructed size becomes the minimum, which resizeEvent takes as the point of zero
    // growth.
    setMinimumSize(size());
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setSizeGripEnabled(true);
    // Each widget's geometry is recorded at the constructed size, so every anchor must be set
    // after all placing is done.
    const auto anchor = [this](QWidget *w, bool wider, bool taller, bool lower) {
        m_anchored.append({w, w->geometry(), wider, taller, lower});
    };
    anchor(card, true, true, false);
    anchor(findChild<QWidget *>(QStringLiteral("fraTitle")), true, false, false);
    anchor(linTabs, true, false, false);
    for (QWidget *w : {static_cast<QWidget *>(txtname), static_cast<QWidget *>(txtemail)})
        anchor(w, true, false, false);
    for (const char *label : {"lbl_txtname", "lbl_txtemail", "lbl_txtmessage"})
        anchor(findChild<QWidget *>(QString::fromLatin1(label)), true, false, false);
    anchor(txtmessage, true, true, false);
    // Command1 only moves down; its size never changes.
    anchor(Command1, false, false, true);

    txtname->setFocus();
    setTabOrder(txtname, txtemail);
    setTabOrder(txtemail, txtmessage);
    setTabOrder(txtmessage, Command1);
    connectGuarded(Command1, &QPushButton::clicked, this, ErrorLabels::spaced(), windowTitle(), [this] { send(); });
}

void frm_ravlo_support::load() { CenterForm(this); }

void frm_ravlo_support::resizeEvent(QResizeEvent *event)
{
    WalletScreen::resizeEvent(event);
    // In a window 100 wider and 50 taller than its minimum, dx is 100 and dy is 50. The card and
    // the message box grow by 100 by 50, the name box widens by 100, and Command1 moves down by
    // 50.
    const int dx = width() - minimumWidth();
    const int dy = height() - minimumHeight();
    for (const Anchored &a : m_anchored)
        a.widget->setGeometry(a.base.adjusted(0, a.lower ? dy : 0, a.wider ? dx : 0, (a.taller || a.lower) ? dy : 0));
}

std::optional<Mailer> frm_ravlo_support::composedMail()
{
    // The helper warns, puts the focus on the box to fix and returns nothing; its nullopt converts
    // to the empty optional.
    const auto refuse = [this](QWidget *box, const QString &text) {
        say(windowTitle(), text, Icon::Exclamation);
        box->setFocus();
        return std::nullopt;
    };
    // Blanks around an address are a slip of the fingers, not part of it.
    const QString replyTo = txtemail->toPlainText().trimmed();
    // The checks run in order: empty address, then address form, then message, then mail settings.
    if (replyTo.isEmpty())
        return refuse(txtemail, QStringLiteral("Please type your e-mail address in Email, so that support can write "
                                               "back to you."));
    if (!isPlainAddress(replyTo))
        return refuse(txtemail, QStringLiteral("\"%1\" is not an e-mail address support can write back to. Please "
                                               "type it as name@example.com.")
                                    .arg(replyTo));
    // The body is sent untrimmed; only a message made entirely of blanks is refused.
    const QString body = txtmessage->toPlainText();
    if (body.trimmed().isEmpty())
        return refuse(txtmessage, QStringLiteral("Please type your message in Message."));

    const MailSettings &settings = Settings::current().mailSupport;
    // The settings are checked last, so typing mistakes are reported before a setup problem; the
    // focus goes to the button, since no box can fix it.
    if (settings.host.isEmpty() || settings.from.isEmpty() || settings.to.isEmpty())
        return refuse(Command1, QStringLiteral("The support mail is not set up: host, from and to of [mail.support] "
                                               "are missing in the settings file %1. Please tell your administrator.")
                                    .arg(Settings::current().fileName));
    Mailer mail(settings);
    mail.setSender(settings.from);
    mail.addRecipient(settings.to, 0);
    mail.setReplyTo(replyTo);
    mail.setSubject(subjectFor(txtname->text()));
    mail.setBody(body);
    return mail;
}

void frm_ravlo_support::send()
{
    // No automatic lock between the question and the answer of the server.
    AutoLock::Busy busy;
    std::optional<Mailer> mail = composedMail();
    if (!mail)
        return;
    if (say(windowTitle(),
            preview(Settings::current().mailSupport, txtemail->toPlainText().trimmed(), subjectFor(txtname->text()),
                    txtmessage->toPlainText()),
            Icon::Question, Buttons::OkCancelSafe)
        != Answer::Ok)
        return;
    // A result of 0 reports success; any other result shows the mailer's lastError after the fixed
    // text.
    if (mail->sendShowingProgress(this) == 0)
        say(QString(), QStringLiteral("Your email has been sent!"), Icon::None);
    else
        say(QString(),
            QStringLiteral("failed to send email for Desktop Wallet with the following error:") + mail->lastError(),
            Icon::None);
}

void frm_ravlo_support::navigate(Target target)
{
    // Support, SendTab and ReceiveTab are ignored on this screen; every other target goes to
    // navigateCommon.
    if (target != Target::Support && target != Target::SendTab && target != Target::ReceiveTab)
        navigateCommon(target);
}

void frm_ravlo_support::unloaded() { Navigator::get().showDashboard(); }

} // namespace ravlo
