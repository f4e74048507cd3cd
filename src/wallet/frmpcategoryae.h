#pragma once

#include "wallet/walletscreen.h"

namespace ravlo {

// The wallet's "Send RAVLO" screen: the signed-in holder sends coins to another
// account by its id. It is also the product-category list's entry form, whose
// modify path (State 1) shows the category in hidden boxes and sends nothing.
class frmPCategoryAE : public WalletScreen {
    Q_OBJECT
public:
    // Set by the caller before the form is created; both outlive the form.
    // 0 = create new entry (the send screen), 1 = modify entry (the category PK).
    static inline int State = 0;
    static inline QString PK;

    frmPCategoryAE();

    // Once after creation: centres the form and proposes the transaction id
    // ("SENT-" + next number) or, on the modify path, reads the category.
    void load();
    // "Send RAVLO": every check, a confirmation, then the ledger's send.
    void send();

    QLineEdit *txttoacc, *txtamount, *txttotal, *txtpass;
    QPushButton *cmdSave;
    // Hidden: the sent-side and received-side transaction ids; the category's
    // description and remarks on the modify path.
    QLineEdit *txtCategoryCD, *Text1, *txtDescription, *txtRemarks;

protected:
    void navigate(Target target) override;
    void unloaded() override;
};

} // namespace ravlo
