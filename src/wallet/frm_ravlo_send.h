#pragma once

#include "wallet/walletscreen.h"

namespace ravlo {

// The simple send screen: coins to an account by its address (the account
// number the receive screen shows), through the ledger.
class frm_ravlo_send : public WalletScreen {
    Q_OBJECT
public:
    frm_ravlo_send();

    void load();
    // "Send RAVLO": every check, a confirmation, then the ledger's send.
    void send();

    QLineEdit *txttoacc, *txtamount, *txttotal, *txtpass;
    QPushButton *Command1;   // "Send RAVLO"
    QPushButton *Command2;   // shows the signed-in balance

protected:
    void navigate(Target target) override;
    void unloaded() override;

private:
    bool m_sent = false;
};

} // namespace ravlo
