#pragma once

#include "wallet/walletscreen.h"

namespace ravlo {

// The address for receiving coins: the signed-in account number, as text to
// copy and as a QR code.
class frm_ravlo_receive : public WalletScreen {
    Q_OBJECT
public:
    frm_ravlo_receive();

    // Once after creation: the account number into Text1 and the QR code, then centred.
    void load();

    QLabel *picLogo, *Label9, *picQR, *lblCopied;
    QLineEdit *Text1;
    QPushButton *Command1;   // "Copy Address"

protected:
    void navigate(Target target) override;
    void unloaded() override;
};

// The text as a QR code (error correction M) with the four-square quiet margin,
// in whole pixels per square, at most `maxSide` wide (but one pixel per square
// at least); a null image when it cannot be encoded.
QImage qrCodeImage(const QString &text, int maxSide);

} // namespace ravlo
