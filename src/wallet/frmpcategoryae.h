#pragma once

#include "wallet/walletscreen.h"

namespace ravlo {

// The wallet's "Send RAVLO" screen: the signed-in holder sends coins to another
// account by its id.
class frmPCategoryAE : public WalletScreen {
    Q_OBJECT
public:
    frmPCategoryAE();

    // Once after creation: centres the form and proposes the transaction id
    // ("SENT-" + next number).
    void load();
    // "Send RAVLO": every check, a confirmation, then the ledger's send.
    void send();

    QLineEdit *txttoacc, *txtamount, *txttotal, *txtpass;
    QPushButton *cmdSave;
    // Hidden: the sent-side and received-side transaction ids.
    QLineEdit *txtCategoryCD, *Text1;

protected:
    void navigate(Target target) override;
    void unloaded() override;
};

} // namespace ravlo
