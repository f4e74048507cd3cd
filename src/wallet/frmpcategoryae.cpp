/*
 * Implements the send screen on top of WalletScreen, which supplies the card, the fields, the
 * action buttons and the navigation. send runs a fixed chain of checks: amount present and
 * readable, stored account found, balance, password, recipient lookup and user confirmation. Only
 * then does it commit WalletLedger::send under an operation key. The ledger's two transaction ids
 * go into the hidden boxes, and unloading the screen refreshes the dashboard and shows it.
 */
#include "wallet/frmpcategoryae.h"

#include "foundation/db.h"
#include "foundation/errors.h"
#include "foundation/formhelpers.h"
#include "foundation/guarded.h"
#include "foundation/navigator.h"
#include "foundation/prompter.h"
#include "foundation/signedin.h"

#include <QLineEdit>
#include <QPushButton>

namespace ravlo {

frmPCategoryAE::frmPCategoryAE()
    : WalletScreen(QStringLiteral("frmPCategoryAE"), QStringLiteral("Create New Entry"),
                   QStringLiteral("Send RAVLO COIN"), Tab::Send, Target::SendReceive)
{
    addCard("fraSend", {224, 150, 536, 360});
    txttoacc = addField("txttoacc", "lbl_txttoacc", QStringLiteral("RAVLO COIN User ID"), 248, 166, 488);
    txtamount = addField("txtamount", "lbl_txtamount", QStringLiteral("RAVLO COIN Amount"), 248, 228, 488);
    txttotal = addField("txttotal", "lbl_txttotal", QStringLiteral("Total RAVLO COIN"), 248, 290, 488);
    txtpass = addField("txtpass", "lbl_txtpass", QStringLiteral("Password"), 248, 352, 488);
    txtpass->setEchoMode(QLineEdit::Password);
    usePasswordAt(txtpass);
    cmdSave = addAction("cmdSave", QStringLiteral("Send RAVLO"), {248, 430, 160, 38});

    txtCategoryCD = addHidden("txtCategoryCD");
    Text1 = addHidden("Text1");

    txttoacc->setFocus();
    setTabOrder(txttoacc, txtamount);
    setTabOrder(txtamount, txttotal);
    setTabOrder(txttotal, txtpass);
    setTabOrder(txtpass, cmdSave);
    connectGuarded(cmdSave, &QPushButton::clicked, this, ErrorLabels::spaced(), windowTitle(), [this] { send(); });
}

void frmPCategoryAE::load()
{
    reportErrors(ErrorLabels::spaced(), windowTitle(), [this] {
        CenterForm(this);
        // Only a preview: the ledger numbers the rows it writes.
        txtCategoryCD->setText(WalletLedger::trxId(QStringLiteral("SENT-"), Db::GetNextID(QStringLiteral("uwdlogs"))));
    });
}

void frmPCategoryAE::send()
{
    if (txtamount->text().isEmpty()) {
        say(QString(), QStringLiteral("Please enter Amount First"), Icon::None);
        return;
    }
    const std::optional<Money> amount = typedAmount(txtamount);
    if (!amount)
        return;
    const auto insufficient = [] { say(QString(), QStringLiteral("Sufficient Balance!"), Icon::None); };
    const std::optional<WalletLedger::Account> me = storedAccount();
    if (!me)
        return;
    // The amount must be strictly below the stored balance: with a balance of 50, sending 50 is
    // refused and sending 49 goes on.
    if (!(*amount < me->balance)) {
        insufficient();
        return;
    }
    // Checked after the balance, so a wrong password together with too little balance shows the
    // balance message.
    if (!passwordMatches(txtpass)) {
        say(QString(), QStringLiteral("Password Wrong or Sufficient Balance!"), Icon::None);
        return;
    }

    // Turns the ledger's refusals, from the recipient lookup and from commit alike, into messages.
    // An insufficient balance found by the ledger gets the same message as the local check.
    const auto refused = [this, insufficient](const LedgerRefusal &r) {
        if (r.reason() == LedgerRefusal::InsufficientBalance)
            insufficient();
        else if (r.reason() == LedgerRefusal::RecipientNotFound)
            say(windowTitle(), QStringLiteral("Account not found or is incorrect.Try Again!"), Icon::Exclamation);
        else
            sayRefusal(r);
    };
    const WalletLedger::Recipient to{WalletLedger::Recipient::ById, txttoacc->text()};
    const std::optional<WalletLedger::Account> recipient = WalletScreen::recipient(to, me->id, refused);
    if (!recipient)
        return;
    if (!confirmed(QStringLiteral("Send %1 RAVLO COIN to account %2 (%3)?")
                       .arg(amount->toString(), QString::number(recipient->id), recipient->fullname)))
        return;

    WalletLedger::SendResult sent;
    // The key is built from the typed recipient text and the amount. When commit returns false,
    // the screen stays open with its boxes unchanged.
    if (!commit(QStringLiteral("send %1 %2").arg(to.text, amount->toString()),
                [&](const QString &opId) { sent = WalletLedger::send(me->id, to, *amount, opId); }, refused))
        return;
    // Replaces the previewed id with the one the ledger actually wrote.
    txtCategoryCD->setText(sent.sentTrxId);
    Text1->setText(sent.receivedTrxId);
    say(windowTitle(), QStringLiteral("Transaction has been successfully saved!"), Icon::Information);
    unload();
}

void frmPCategoryAE::navigate(Target target)
{
    // "Send / Receive" and the Send tab are this screen.
    if (target != Target::SendReceive && target != Target::SendTab)
        navigateCommon(target);
}

void frmPCategoryAE::unloaded()
{
    Navigator &nav = Navigator::get();
    // Refreshed before it is shown, so the dashboard's balances include a send that has just gone
    // through.
    nav.refreshDashboard();
    nav.showDashboard();
}

} // namespace ravlo
