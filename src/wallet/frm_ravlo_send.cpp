/*
 * The send screen moves coins to another account named by its account number. The constructor
 * wires Command1 to send() under connectGuarded, and Command2 to a message showing the stored
 * balance. send() checks the amount, the stored account, the balance and the password, then
 * resolves the recipient, asks for confirmation and commits the ledger send. One refusal handler
 * serves both the recipient lookup and the commit. m_sent records a completed send, so unloaded()
 * refreshes the dashboard only when coins moved.
 */
#include "wallet/frm_ravlo_send.h"

#include "foundation/errors.h"
#include "foundation/formhelpers.h"
#include "foundation/guarded.h"
#include "foundation/navigator.h"
#include "foundation/prompter.h"
#include "foundation/signedin.h"

#include <QLineEdit>
#include <QPushButton>

namespace ravlo {

frm_ravlo_send::frm_ravlo_send()
    : WalletScreen(QStringLiteral("frm_ravlo_send"), QStringLiteral("Dashboard"), QStringLiteral("Send RAVLO COIN"),
                   Tab::Send, Target::SendReceive)
{
    addCard("fraSend", {224, 150, 536, 360});
    txttoacc = addField("txttoacc", "lbl_txttoacc", QStringLiteral("RAVLO COIN Address"), 248, 166, 488);
    txtamount = addField("txtamount", "lbl_txtamount", QStringLiteral("RAVLO COIN Amount"), 248, 228, 488);
    txttotal = addField("txttotal", "lbl_txttotal", QStringLiteral("Total RAVLO COIN"), 248, 290, 488);
    txtpass = addField("txtpass", "lbl_txtpass", QStringLiteral("Password"), 248, 352, 488);
    txtpass->setEchoMode(QLineEdit::Password);
    usePasswordAt(txtpass);
    Command1 = addAction("Command1", QStringLiteral("Send RAVLO"), {248, 430, 160, 38});
    // Command2 is built with makeButton and placed by hand rather than through addAction; its
    // caption is its own object name.
    Command2 = makeButton(this, QStringLiteral("Command2"), QStringLiteral("Command2"));
    Command2->setGeometry(at(418, 430, 120, 38));

    txttoacc->setFocus();
    setTabOrder(txttoacc, txtamount);
    setTabOrder(txtamount, txttotal);
    setTabOrder(txttotal, txtpass);
    setTabOrder(txtpass, Command1);
    setTabOrder(Command1, Command2);
    connectGuarded(Command1, &QPushButton::clicked, this, ErrorLabels::spaced(), windowTitle(), [this] { send(); });
    // The balance as the dashboard shows it.
    connect(Command2, &QPushButton::clicked, this, [] { say(QString(), SignedIn::gBalance, Icon::None); });
}

void frm_ravlo_send::load() { CenterForm(this); }

void frm_ravlo_send::send()
{
    // The amount is read before the account, so a bad amount stops the send without reading the
    // stored account.
    const std::optional<Money> amount = typedAmount(txtamount);
    if (!amount)
        return;
    const auto refusedMessage = [this] {
        say(windowTitle(), QStringLiteral("You have insufficient Balance or Password Wrong!"), Icon::Information);
    };
    const std::optional<WalletLedger::Account> me = storedAccount();
    if (!me)
        return;
    // The comparison is strict, so the whole balance cannot be sent. A low balance and a wrong
    // password give the same message, and the password is not checked when the balance already
    // fails.
    if (!(*amount < me->balance) || !passwordMatches(txtpass)) {
        refusedMessage();
        return;
    }

    // This handler is shared by the recipient lookup and the commit; RecipientNotFound quotes the
    // address exactly as it was typed.
    const auto refused = [this, refusedMessage](const LedgerRefusal &r) {
        if (r.reason() == LedgerRefusal::InsufficientBalance)
            refusedMessage();
        else if (r.reason() == LedgerRefusal::RecipientNotFound)
            say(windowTitle(),
                QStringLiteral("No active account has the RAVLO COIN Address \"%1\". Please check the address and "
                               "try again.")
                    .arg(txttoacc->text()),
                Icon::Exclamation);
        else
            sayRefusal(r);
    };
    // The typed text is used as the account number without trimming.
    const WalletLedger::Recipient to{WalletLedger::Recipient::ByAccountNumber, txttoacc->text()};
    // The lookup gets the sender's id; a refusal is shown through refused, and nothing is
    // returned.
    const std::optional<WalletLedger::Account> recipient = WalletScreen::recipient(to, me->id, refused);
    if (!recipient)
        return;
    if (!confirmed(QStringLiteral("Send %1 RAVLO COIN to address %2 (%3)?")
                       .arg(amount->toString(), recipient->accnum, recipient->fullname)))
        return;
    // A false result from commit means the refusal has already been shown through refused.
    if (!commit(QStringLiteral("send to address %1 %2").arg(to.text, amount->toString()),
                [&](const QString &opId) { WalletLedger::send(me->id, to, *amount, opId); }, refused))
        return;
    // m_sent is read by unloaded() to decide whether the history must be reloaded.
    m_sent = true;
    say(windowTitle(), QStringLiteral("Ravlo Coins successfully Sent!"), Icon::Information);
    unload();
}

void frm_ravlo_send::navigate(Target target)
{
    // Dashboard shows the dashboard but keeps this screen open, unlike the receive screen, which
    // unloads.
    if (target == Target::Dashboard)
        Navigator::get().showDashboard();   // this screen stays where it is
    else if (target != Target::SendReceive && target != Target::SendTab)
        navigateCommon(target);
}

void frm_ravlo_send::unloaded()
{
    Navigator &nav = Navigator::get();
    // Coins moved: the history has new rows.
    if (m_sent)
        nav.refreshDashboard();
    nav.showDashboard();
}

} // namespace ravlo
