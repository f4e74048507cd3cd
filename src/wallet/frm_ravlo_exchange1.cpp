/*
 * The exchange screen trades RAVLO COIN for Bitcoin or Bitcoin for RAVLO COIN. The constructor
 * lays out two currency boxes, the amount, total and password fields and the save button, and
 * wires the button to exchange() through connectGuarded. load() fills the hidden id field with a
 * preview id. exchange() runs its checks in a fixed order: currency pair, sign-in prices, typed
 * amount, stored account, balance, password, a non-zero conversion and a confirmation. Only then
 * does it commit the ledger exchange, and each failed check returns before anything is written.
 * After a successful save the screen unloads, and unloaded() refreshes and shows the dashboard.
 */
#include "wallet/frm_ravlo_exchange1.h"

#include "foundation/db.h"
#include "foundation/errors.h"
#include "foundation/formhelpers.h"
#include "foundation/guarded.h"
#include "foundation/navigator.h"
#include "foundation/prompter.h"
#include "foundation/signedin.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace ravlo {

namespace {
using Currency = WalletLedger::Currency;

// Anything that is not Ravlo reads as Bitcoin; exchange() calls these only after canExchange has
// accepted the pair.
QString nameOf(Currency c) { return c == Currency::Ravlo ? QStringLiteral("Ravlo") : QStringLiteral("Bitcoin"); }
// These are the balance names used in the confirmation, as in "taken from your RAVLO COIN
// balance".
QString balanceOf(Currency c) { return c == Currency::Ravlo ? QStringLiteral("RAVLO COIN") : QStringLiteral("BITCOIN"); }

// A price as the login read it; nothing when it is missing or not above 0.
std::optional<Money> price(const QString &stored)
{
    // Text that cannot be read gives nothing, and so do prices of zero or below, so exchange()
    // refuses with NoPrice before it converts anything.
    const std::optional<Money> p = Money::fromStored(stored);
    return p && !p->isZero() && !p->isNegative() ? p : std::nullopt;
}
} // namespace

frm_ravlo_exchange1::frm_ravlo_exchange1()
    : WalletScreen(QStringLiteral("frm_ravlo_exchange1"), QStringLiteral("Create New Entry"),
                   QStringLiteral("Send RAVLO COIN"), Tab::Send, Target::Exchange)
{
    addCard("fraExchange", {224, 150, 536, 360});
    // Builds one currency box with its caption; it is called twice, at x 248 and x 500. The box is
    // editable with NoInsert, so typed text is never added as an item, and exchange() reads
    // whatever currentText() holds.
    auto combo = [this](const char *name, const char *labelName, int x) {
        QLabel *l = addLabel(labelName, QStringLiteral("Select Currency From"), {x, 166, 236, 20},
                             "color: #5b6b7c; font-weight: bold;");
        auto *c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->addItems({QStringLiteral("Ravlo"), QStringLiteral("Bitcoin"), QStringLiteral("Kestro")});
        // Index -1 with the edit text "Select" shows a prompt instead of a preselected currency;
        // left untouched, "Select" is the text passed to WalletLedger::currency and then judged by
        // canExchange.
        c->setCurrentIndex(-1);
        c->setEditText(QStringLiteral("Select"));
        c->setGeometry(at(x, 188, 236, 30));
        bindLabel(l, c);
        selectAllOnFocus(c);
        return c;
    };
    // Combo1 is the "from" side and Combo2 the "to" side, as exchange() reads them.
    Combo1 = combo("Combo1", "Label7", 248);
    Combo2 = combo("Combo2", "Label8", 500);
    // Both captions read the same on screen; assistive technology hears which is which.
    Combo2->setAccessibleName(QStringLiteral("Select Currency To"));

    txtamount = addField("txtamount", "Label13", QStringLiteral("Enter Amount"), 248, 228, 488);
    // Label13 is created inside addField and can only be reached by its object name, so this
    // lookup must come after that call.
    Label13 = findChild<QLabel *>(QStringLiteral("Label13"));
    txttotal = addField("txttotal", "lbl_txttotal", QStringLiteral("Total Conversion Amount"), 248, 290, 488);
    txtpass = addField("txtpass", "lbl_txtpass", QStringLiteral("Password"), 248, 352, 488);
    txtpass->setEchoMode(QLineEdit::Password);
    usePasswordAt(txtpass);
    cmdSave = addAction("cmdSave", QStringLiteral("Send RAVLO"), {248, 430, 160, 38});
    txtCategoryCD = addHidden("txtCategoryCD");
    txttoacc = addHidden("txttoacc");

    // The tab order runs down the card from the first currency box to the save button.
    Combo1->setFocus();
    setTabOrder(Combo1, Combo2);
    setTabOrder(Combo2, txtamount);
    setTabOrder(txtamount, txttotal);
    setTabOrder(txttotal, txtpass);
    setTabOrder(txtpass, cmdSave);

    // Typing only: picking an entry from the list leaves the prompt as it is.
    connect(Combo1->lineEdit(), &QLineEdit::textEdited, this, [this](const QString &text) {
        // Typing "Bitcoin" makes the caption "Enter Bitcoin Amount"; the caption is then bound to
        // the amount box again.
        Label13->setText(QStringLiteral("Enter ") + text + QStringLiteral(" Amount"));
        bindLabel(Label13, txtamount);
    });
    // exchange() runs through connectGuarded, which is given the spaced error labels and the
    // window title.
    connectGuarded(cmdSave, &QPushButton::clicked, this, ErrorLabels::spaced(), windowTitle(), [this] { exchange(); });
}

void frm_ravlo_exchange1::load()
{
    // Centring and the id lookup share one reportErrors call, so a database failure in GetNextID
    // is reported under the window title.
    reportErrors(ErrorLabels::spaced(), windowTitle(), [this] {
        CenterForm(this);
        // Only a preview: the ledger numbers the row it writes.
        txtCategoryCD->setText(WalletLedger::trxId(QStringLiteral("EXH-"), Db::GetNextID(QStringLiteral("uwdlogs"))));
    });
}

void frm_ravlo_exchange1::exchange()
{
    // The box text, whether typed or picked, becomes a Currency; canExchange alone decides whether
    // the pair is allowed.
    const Currency from = WalletLedger::currency(Combo1->currentText());
    const Currency to = WalletLedger::currency(Combo2->currentText());
    if (!WalletLedger::canExchange(from, to)) {
        say(windowTitle(),
            QStringLiteral("Please choose Ravlo in one currency box and Bitcoin in the other: RAVLO COIN can be "
                           "exchanged for Bitcoin, and Bitcoin for RAVLO COIN."),
            Icon::Exclamation);
        return;
    }
    // Both prices are the values stored at sign-in and are not read again here; if either is
    // missing or not above 0, the exchange is refused before the amount is read.
    const std::optional<Money> coinPrice = price(SignedIn::gCoinPrice);
    const std::optional<Money> bitcoinPrice = price(SignedIn::gBitcoinPrice);
    if (!coinPrice || !bitcoinPrice) {
        sayRefusal(LedgerRefusal(LedgerRefusal::NoPrice, QString()));
        return;
    }
    // An empty result ends the exchange with no message from this method.
    const std::optional<Money> amount = typedAmount(txtamount);
    if (!amount)
        return;
    // The same wording serves the local balance check below and the ledger's InsufficientBalance
    // refusal.
    const auto insufficient = [this] {
        say(windowTitle(), QStringLiteral("Insufficient Balance or Password Wrong!"), Icon::Information);
    };
    const std::optional<WalletLedger::Account> me = storedAccount();
    if (!me)
        return;
    // The comparison is strict, so the whole balance cannot be exchanged: with a balance of 10 and
    // an amount of 10, the insufficient message appears. The balance checked is the "from"
    // currency's: balance for Ravlo, bitcoin otherwise.
    if (!(*amount < (from == Currency::Ravlo ? me->balance : me->bitcoin))) {
        insufficient();
        return;
    }
    // The password is checked only after the balance passes, and it has its own message.
    if (!passwordMatches(txtpass)) {
        say(QString(), QStringLiteral("Password Wrong"), Icon::None);
        return;
    }
    // The credited amount is computed before confirmation so the dialog can show both sides; zero
    // means the amount is too small to register at eight decimals.
    const Money credited = WalletLedger::converted(*amount, from, *coinPrice, *bitcoinPrice);
    if (credited.isZero()) {
        say(windowTitle(),
            QStringLiteral("%1 %2 is worth less than 0.00000001 %3: please exchange a larger amount.")
                .arg(amount->toString(), nameOf(from), nameOf(to)),
            Icon::Exclamation);
        return;
    }
    if (!confirmed(QStringLiteral("Exchange %1 %2 for %3 %4?\n\n%1 will be taken from your %5 balance and %3 "
                                  "added to your %6 balance.")
                       .arg(amount->toString(), nameOf(from), credited.toString(), nameOf(to), balanceOf(from),
                            balanceOf(to))))
        return;

    WalletLedger::ExchangeResult done;
    // The ledger's own check can still refuse after the local one passed; InsufficientBalance then
    // shows the same message, and any other refusal goes to sayRefusal.
    const bool saved = commit(
        QStringLiteral("exchange %1 %2 %3").arg(nameOf(from), nameOf(to), amount->toString()),
        [&](const QString &opId) {
            // done is filled only here and read only when saved is true. The ledger gets the same
            // two prices that produced the amount shown in the confirmation.
            done = WalletLedger::exchange(me->id, from, to, *amount, *coinPrice, *bitcoinPrice, opId);
        },
        [this, insufficient](const LedgerRefusal &r) {
            if (r.reason() == LedgerRefusal::InsufficientBalance)
                insufficient();
            else
                sayRefusal(r);
        });
    if (!saved)
        return;
    // The hidden field now holds the ledger's transaction id, replacing the preview set in load().
    txtCategoryCD->setText(done.trxId);
    say(windowTitle(), QStringLiteral("Transaction has been successfully saved!"), Icon::Information);
    unload();
}

// Exchange, SendReceive and SendTab are ignored on this screen; every other target goes to
// navigateCommon.
void frm_ravlo_exchange1::navigate(Target target)
{
    // "Send / Receive" and the Send tab do nothing here, as on the send screen.
    if (target != Target::Exchange && target != Target::SendReceive && target != Target::SendTab)
        navigateCommon(target);
}

void frm_ravlo_exchange1::unloaded()
{
    // The dashboard is refreshed unconditionally, unlike the send screen, which refreshes only
    // after coins were sent.
    Navigator &nav = Navigator::get();
    nav.refreshDashboard();
    nav.showDashboard();
}

} // namespace ravlo
