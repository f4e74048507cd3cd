#pragma once

#include "wallet/walletscreen.h"

class QComboBox;

namespace ravlo {

// The exchange screen: RAVLO COIN into Bitcoin or Bitcoin into RAVLO COIN at the
// prices read at login, through the ledger.
class frm_ravlo_exchange1 : public WalletScreen {
    Q_OBJECT
public:
    frm_ravlo_exchange1();

    // Once after creation: centres the form and proposes the transaction id ("EXH-" + next number).
    void load();
    // "Send RAVLO": every check, a confirmation naming both sides, then the ledger's exchange.
    void exchange();

    QComboBox *Combo1, *Combo2;   // from, to: "Ravlo", "Bitcoin", "Kestro"
    QLabel *Label13;              // "Enter Amount", reworded as Combo1 is typed in
    QLineEdit *txtamount, *txttotal, *txtpass;
    QPushButton *cmdSave;
    QLineEdit *txtCategoryCD, *txttoacc;   // hidden

protected:
    void navigate(Target target) override;
    void unloaded() override;
};

} // namespace ravlo
