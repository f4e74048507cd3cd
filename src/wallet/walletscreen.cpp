/*
 * Base dialog of the wallet screens. It draws the shared navigation column and title band, places
 * the Send and Receive tabs, and offers helpers that put cards, captioned fields and buttons at
 * 96-dpi positions. Money operations run through commit(), which takes an operation id from
 * m_write, turns ledger refusals and database failures into messages, and then refreshes the
 * signed-in balances. Navigation hides this window only once the next screen is shown. Closing
 * runs unload() once before Qt deletes the window.
 */
#include "wallet/walletscreen.h"

#include "foundation/errors.h"
#include "foundation/formhelpers.h"
#include "foundation/forms.h"
#include "foundation/guarded.h"
#include "foundation/navigator.h"
#include "foundation/passwords.h"
#include "foundation/prompter.h"
#include "foundation/sharedresources.h"
#include "foundation/signedin.h"
#include "foundation/twips.h"
#include "wallet/autolock.h"
#include "wallet/walletcolumn.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace ravlo {

namespace {
// The dashboard's window is 1208 x 623 at 96 dpi; these screens are smaller
// and take the navigation column from the same picture.
constexpr int kWidth = 784;
// Like kWidth, kColumn and kBand, this is in 96-dpi pixels; px() and at() scale these values to
// the screen.
constexpr int kHeight = 600;
constexpr int kColumn = 200;
constexpr int kBand = 88;

const char *kTabStyle =
    "QPushButton { color: #5b6b7c; background: transparent; border: none; border-bottom: 3px solid transparent;"
    "  font-size: 11pt; padding: 2px 14px; }"
    "QPushButton:hover { color: #0b2545; }"
    "QPushButton:focus { color: #0b2545; border-bottom-color: #9fb3c8; }"
    "QPushButton[current=\"true\"] { color: #0b2545; font-weight: bold; border-bottom-color: #f4b942; }";

const char *kCardStyle =
    "QFrame#%1 { background: white; border: 1px solid #d5dde6; border-radius: 6px; }";

// Combo boxes keep the platform's look: a styled frame loses their arrow.
const char *kFieldStyle =
    "QLineEdit { border: 1px solid #b9c6d3; border-radius: 4px; padding: 3px 6px; background: white;"
    "  color: #0b2545; }"
    "QLineEdit:focus { border: 2px solid #13607c; }";

const char *kActionStyle =
    "QPushButton { background: #0b2545; color: white; border: none; border-radius: 4px; font-weight: bold;"
    "  padding: 4px 18px; }"
    "QPushButton:hover { background: #13607c; }"
    "QPushButton:focus { border: 2px solid #f4b942; }"
    "QPushButton:pressed { background: #061a33; }";

const char *kCaptionStyle = "color: #5b6b7c; font-weight: bold;";
} // namespace

// Shared by every screen that reads an amount, so all of them state the same rule.
QString amountRule()
{
    return QStringLiteral("Please enter the amount as a plain number above 0, with at most 8 decimals "
                          "(for example 2.5).");
}

WalletScreen::WalletScreen(const QString &objectName, const QString &caption, const QString &title, Tab tab,
                           Target current)
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint
                           | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    setAttribute(Qt::WA_DeleteOnClose);
    // Non-modal and deleted on close, so each screen lives only until it is closed and the others
    // stay usable.
    setModal(false);
    setSizeGripEnabled(false);
    setWindowIcon(i16x16().icon(8));
    setFixedSize(px(kWidth), px(kHeight));
    // Applied at the dialog so that every QLineEdit placed on it later takes the field look.
    setStyleSheet(QString::fromLatin1(kFieldStyle));
    m_background = QPixmap(QStringLiteral(":/images/dashboard_bg.png"));

    // User ID panel and navigation column, placed as on the dashboard.
    buildNavColumnInto(this, kHeight - 63);
    const std::pair<QPushButton *, Target> items[] = {
        {navDashboard, Target::Dashboard}, {navSendReceive, Target::SendReceive}, {navExchange, Target::Exchange},
        {navSupport, Target::Support},     {navProfile, Target::Profile},         {navLogout, Target::Logout}};
    for (const auto &[item, target] : items) {
        // Every item is set, the current one to true, so that only the screen's own item is
        // marked.
        item->setProperty("current", target == current);
        // The screens behind these items read the database as they load.
        connectGuarded(item, &QPushButton::clicked, this, ErrorLabels::spaced(), caption,
                       [this, target = target] { navigate(target); });
    }

    // Title with "(RAVLO)" right beside it, whatever the title's width.
    auto *heading = new QWidget(this);
    heading->setObjectName(QStringLiteral("fraTitle"));
    heading->setGeometry(at(224, 22, kWidth - 248, 44));
    auto *row = new QHBoxLayout(heading);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(px(10));
    lblTitle = new QLabel(title, heading);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setStyleSheet(QStringLiteral("color: #0b2545; font-size: 17pt; font-weight: bold;"));
    lblRavlo = new QLabel(QStringLiteral("(RAVLO)"), heading);
    lblRavlo->setObjectName(QStringLiteral("lblRavlo"));
    lblRavlo->setStyleSheet(QStringLiteral("color: #13607c; font-size: 11pt; font-weight: bold;"));
    // Baseline alignment lines up the 17pt title and the 11pt tag, and the stretch keeps both at
    // the left.
    row->addWidget(lblTitle, 0, Qt::AlignBaseline);
    row->addWidget(lblRavlo, 0, Qt::AlignBaseline);
    row->addStretch(1);

    // "Send" and "Receive" tabs over a thin line.
    linTabs = new QFrame(this);
    linTabs->setObjectName(QStringLiteral("linTabs"));
    linTabs->setStyleSheet(QStringLiteral("background: #c5d0dc; border: none;"));
    // This thin line lies at y 135 inside the tabs' span of 104 to 136, so a tab's 3px bottom
    // border sits over it.
    linTabs->setGeometry(at(224, 135, kWidth - 248, 1));
    auto tabButton = [this, tab, caption](const char *name, const QString &text, int x, Tab which, Target target) {
        QPushButton *b = makeButton(this, QString::fromLatin1(name), text);
        b->setGeometry(at(x, 104, 96, 32));
        b->setFlat(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(QString::fromLatin1(kTabStyle));
        // Each tab compares against the screen's own tab, so exactly the matching one is drawn as
        // current.
        b->setProperty("current", which == tab);
        connectGuarded(b, &QPushButton::clicked, this, ErrorLabels::spaced(), caption,
                       [this, target] { navigate(target); });
        return b;
    };
    lblSend = tabButton("lblSend", QStringLiteral("Send"), 224, Tab::Send, Target::SendTab);
    lblReceive = tabButton("lblReceive", QStringLiteral("Receive"), 322, Tab::Receive, Target::ReceiveTab);
    // The line is raised first and the buttons after it, so the buttons end up above the line.
    linTabs->raise();
    lblSend->raise();
    lblReceive->raise();
}

int WalletScreen::px(int pixelsAt96) const { return px96(pixelsAt96, this); }

QRect WalletScreen::at(int x, int y, int w, int h) const { return at96(QRect(x, y, w, h), this); }

QFrame *WalletScreen::addCard(const char *name, const QRect &g)
{
    auto *f = new QFrame(this);
    f->setObjectName(QString::fromLatin1(name));
    // The rule is scoped to the frame's own object name, so widgets inside the card do not take on
    // its border.
    f->setStyleSheet(QString::fromLatin1(kCardStyle).arg(QString::fromLatin1(name)));
    f->setGeometry(at(g.x(), g.y(), g.width(), g.height()));
    // Lowered so that the card stays behind fields and labels already placed over its area.
    f->lower();
    return f;
}

QLabel *WalletScreen::addLabel(const char *name, const QString &text, const QRect &g, const char *style)
{
    return placedLabel(this, name, text, g, style);
}

QLineEdit *WalletScreen::addField(const char *boxName, const char *labelName, const QString &caption, int x, int y,
                                  int width)
{
    // The caption sits at y and the box 22 pixels below it with a height of 30, so a field takes
    // 52 pixels of height.
    QLabel *l = addLabel(labelName, caption, {x, y, width, 20}, kCaptionStyle);
    auto *box = new QLineEdit(this);
    box->setObjectName(QString::fromLatin1(boxName));
    box->setGeometry(at(x, y + 22, width, 30));
    bindLabel(l, box);
    selectAllOnFocus(box);
    return box;
}

QPushButton *WalletScreen::addAction(const char *name, const QString &caption, const QRect &g)
{
    QPushButton *b = makeButton(this, QString::fromLatin1(name), caption);
    b->setGeometry(at(g.x(), g.y(), g.width(), g.height()));
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QString::fromLatin1(kActionStyle));
    return b;
}

QLineEdit *WalletScreen::addHidden(const char *name)
{
    auto *box = new QLineEdit(this);
    box->setObjectName(QString::fromLatin1(name));
    // Only hidden, never placed: it holds a value without showing it.
    box->setVisible(false);
    return box;
}

void WalletScreen::activate()
{
    // Run on each activation, so a change made on another screen shows when this one comes to the
    // front.
    lbl_id->setText(SignedIn::gUserID);
    lbl_name->setText(SignedIn::gFullname);
    lbl_email->setText(SignedIn::gEmail);
}

std::optional<Money> WalletScreen::typedAmount(const QLineEdit *box)
{
    const std::optional<Money> amount = Money::parse(box->text());
    // Text that does not parse, or that parses to zero, shows the amount rule and gives nullopt.
    if (amount && !amount->isZero())
        return amount;
    say(windowTitle(), amountRule(), Icon::Exclamation);
    return std::nullopt;
}

std::optional<WalletLedger::Account> WalletScreen::storedAccount()
{
    // Read from the database rather than from the signed-in values, so a deactivated account is
    // caught.
    std::optional<WalletLedger::Account> me = WalletLedger::account(SignedIn::gUserID.toLongLong());
    if (me && me->active)
        return me;
    // The description is left empty because sayRefusal() shows its own text for SenderNotFound.
    sayRefusal(LedgerRefusal(LedgerRefusal::SenderNotFound, QString()));
    return std::nullopt;
}

bool WalletScreen::passwordMatches(const QLineEdit *box) const
{
    return verifyPassword(SignedIn::gLoginPwd, box->text());
}

bool WalletScreen::confirmed(const QString &question)
{
    AutoLock::Busy busy;   // a money move: no automatic lock while it is asked
    // Only an Ok answer counts, so closing the question box means no.
    return say(windowTitle(), question, Icon::Question, Buttons::OkCancelSafe) == Answer::Ok;
}

void WalletScreen::sayOutcomeUnknown(const Failure &e)
{
    say(windowTitle(),
        QStringLiteral("The connection to the database was lost while this was being saved, so it is not known "
                       "whether it was saved. Please check your transaction history on the Dashboard before "
                       "sending again. Pressing the button again with the same values checks first and never "
                       "moves the coins twice.\n\n")
            + ErrorLabels::spaced().format(e),
        Icon::Exclamation);
}

std::optional<WalletLedger::Account> WalletScreen::recipient(const WalletLedger::Recipient &to, qint64 sender,
                                                            const std::function<void(const LedgerRefusal &)> &refused)
{
    // Only refusals are caught here; a DbError passes on to the caller.
    try {
        return WalletLedger::recipient(to, sender);
    } catch (const LedgerRefusal &r) {
        refused(r);
        return std::nullopt;
    }
}

bool WalletScreen::commit(const QString &what, const std::function<void(const QString &)> &operation,
                          const std::function<void(const LedgerRefusal &)> &refused)
{
    AutoLock::Busy busy;
    try {
        // The id for `what` is given to the operation and passed on to the ledger call the
        // operation makes.
        operation(m_write.idFor(what));
    } catch (const LedgerRefusal &r) {
        // Every outcome except OutcomeUnknown calls settled(), so only an unknown outcome keeps
        // the id for the next try.
        m_write.settled();
        refused(r);
        return false;
    } catch (const OutcomeUnknown &e) {
        // The id stays: the same send tried again is checked first.
        sayOutcomeUnknown(e);
        return false;
    } catch (const DbError &e) {
        m_write.settled();
        // The ledger rolls the whole operation back.
        say(windowTitle(),
            ErrorLabels::spaced().format(e) + QStringLiteral("\n\nNothing was written: no coins were moved."),
            Icon::Exclamation);
        return false;
    }
    // The operation succeeded, so the id is settled before the balances are refreshed.
    m_write.settled();
    // What the account holds now, for the dashboard and "Command2". Saved is
    // saved: a failing read keeps the old values until the next login.
    ignoreErrors([] {
        if (const auto me = WalletLedger::account(SignedIn::gUserID.toLongLong())) {
            SignedIn::gBalance = me->balance.toString();
            SignedIn::gBitcoin = me->bitcoin.toString();
        }
    });
    return true;
}

void WalletScreen::sayRefusal(const LedgerRefusal &r)
{
    QString text;
    switch (r.reason()) {
    case LedgerRefusal::SameAccount:
        text = QStringLiteral("You cannot send coins to your own account.");
        break;
    case LedgerRefusal::SenderNotFound:
        text = QStringLiteral("Your account could not be found or is no longer active, so nothing can be moved "
                              "from it.");
        break;
    case LedgerRefusal::NoPrice:
        text = QStringLiteral("The RAVLO COIN or Bitcoin price is not available, so no exchange can be made now.");
        break;
    // Other reasons show the ledger's own text, for example "The amount 5 is not below the balance
    // 5."
    default:
        text = r.description();
        break;
    }
    say(windowTitle(), text, Icon::Exclamation);
}

void WalletScreen::unload()
{
    // Guards against a second call, so closing while unloading does not unload twice.
    if (m_unloading)
        return;
    m_unloading = true;
    Forms::unloadWidget(this);
    // The unloaded() hook runs after the widget unload, with its errors reported under the window
    // title.
    reportErrors(ErrorLabels::spaced(), windowTitle(), [this] { unloaded(); });
}

void WalletScreen::navigateCommon(Target target)
{
    Navigator &nav = Navigator::get();
    switch (target) {
    case Target::Dashboard:
        // The dashboard is always shown, so this window hides without checking.
        nav.showDashboard();
        hide();
        break;
    case Target::SendReceive:
        // The other cases keep this window visible when the next screen could not be shown.
        hideIf(nav.showSendForm());
        break;
    case Target::Exchange:
        hideIf(nav.showExchange());
        break;
    case Target::Support:
        hideIf(nav.showSupport());
        break;
    case Target::Profile:
        hideIf(nav.showProfileForm(SignedIn::gUserID));
        break;
    case Target::Logout:
        logout();
        break;
    case Target::SendTab:
        hideIf(nav.showSimpleSend());
        break;
    case Target::ReceiveTab:
        hideIf(nav.showReceive());
        break;
    }
}

void WalletScreen::hideIf(bool otherShown)
{
    if (otherShown)
        hide();
}

void WalletScreen::logout()
{
    hide();
    // If the lock screen cannot be shown, the window comes back so the user is not left without
    // one.
    if (!Navigator::get().showLockScreen())
        show();
}

bool WalletScreen::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate)
        activate();
    return QDialog::event(e);
}

void WalletScreen::paintEvent(QPaintEvent *)
{
    // The dashboard's look: its navigation column, a white title band, a light work area.
    QPainter p(this);
    p.fillRect(rect(), QColor(0xee, 0xf2, 0xf6));
    // The source rectangle is in the picture's own 96-dpi pixels and the target is scaled, so the
    // column keeps its proportions at any dpi.
    p.drawPixmap(QRect(0, 0, px(kColumn), height()), m_background, QRect(0, 0, kColumn, kHeight));
    p.fillRect(QRect(px(kColumn), 0, width() - px(kColumn), px(kBand)), Qt::white);
    // A one-pixel separator at the foot of the title band.
    p.fillRect(QRect(px(kColumn), px(kBand), width() - px(kColumn), 1), QColor(0xdd, 0xe5, 0xee));
}

void WalletScreen::closeEvent(QCloseEvent *e)
{
    // The close is accepted before unloading, so WA_DeleteOnClose still deletes the window.
    e->accept();
    unload();
}

// Esc and reject() go through close(), so they also run closeEvent() and unload() rather than only
// hiding the dialog.
void WalletScreen::reject() { close(); }

} // namespace ravlo
