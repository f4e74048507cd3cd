#pragma once

#include "foundation/mailer.h"
#include "wallet/walletscreen.h"

#include <optional>

class QPlainTextEdit;

namespace ravlo {

// "Contact Support": the signed-in holder writes to the support mailbox. The
// mail comes from the configured support sender ([mail.support] from) and
// carries the typed address as its Reply-To. Nothing is stored.
class frm_ravlo_support : public WalletScreen {
    Q_OBJECT
public:
    frm_ravlo_support();

    // Once after creation: centres the form. No box is filled in advance.
    void load();
    // "Send Email": checks, shows the mail as it will go out, sends on OK.
    void send();
    // The mail for what is typed, or nothing after telling the user what is missing.
    std::optional<Mailer> composedMail();

    QLineEdit *txtname;
    QPlainTextEdit *txtemail, *txtmessage;
    QPushButton *Command1;

protected:
    void navigate(Target target) override;
    void unloaded() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // A control and its place at the smallest size; what it follows of a larger window.
    struct Anchored {
        QWidget *widget;
        QRect base;
        bool wider, taller, lower;
    };
    QList<Anchored> m_anchored;
};

// A plain address, local@domain (ASCII, no blanks, no line breaks, no display name).
bool isPlainAddress(const QString &address);

} // namespace ravlo
