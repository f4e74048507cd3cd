#pragma once

#include "wallet/walletscreen.h"

class QComboBox;

namespace ravlo {

// The profile editor: the signed-in holder's names, address, mobile number and
// desktop password. It is also the back-office user list's entry form and keeps
// that form's hidden boxes, but it always loads and saves the signed-in account.
class frmUserAE : public WalletScreen {
    Q_OBJECT
public:
    // Set by callers before the form is shown; both outlive the form.
    // 0 = create new entry (nothing can be saved), 1 = modify entry.
    static inline int State = 0;
    static inline QString PK;   // given by callers, not used: the account is gUserID

    frmUserAE();

    // Once after creation: caption by State; mode 1 reads the account's row.
    void load();
    // The State this instance was loaded in; its buttons follow it, not a
    // later change of State.
    int loadedState() const { return m_loadedState; }
    // "Update Profile": everything, the password included.
    void updateProfile();
    // "&Save": names, address and mobile number.
    void save();

    QLineEdit *txt_fname, *txt_lname, *txt_password, *txt_address, *txt_mobile, *txtpass;
    QPushButton *Command1, *cmdSave, *cmdCancel, *cmdHistory;
    // Hidden boxes of the back-office user entry; never read when saving.
    QLineEdit *txtUserCD, *txtFirstName, *txtLastName, *txtFullname, *txtUsername, *txtPassword;
    QComboBox *cboDesignation, *cboStatus;

protected:
    void navigate(Target target) override;
    void unloaded() override;

private:
    int m_loadedState = 0;
    RetryableWrite m_save;   // the save's operation id, kept across an unclear failure
};

} // namespace ravlo
