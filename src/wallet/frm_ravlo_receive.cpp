/*
 * The receive screen shows the signed-in account number as text to copy and as a QR code.
 * qrCodeImage encodes the text with libqrencode and paints each dark square as a block of whole
 * pixels. load() fills the field and the picture from SignedIn::gAccNum and centres the form, and
 * the copy button puts that same number on the clipboard. Choosing the dashboard unloads this
 * screen, and unloaded() shows the dashboard.
 */
#include "wallet/frm_ravlo_receive.h"

#include "foundation/errors.h"
#include "foundation/formhelpers.h"
#include "foundation/navigator.h"
#include "foundation/signedin.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <qrencode.h>

namespace ravlo {

QImage qrCodeImage(const QString &text, int maxSide)
{
    const QByteArray utf8 = text.toUtf8();
    // Empty text gives a null image, and load() then leaves picQR without a picture.
    if (utf8.isEmpty())
        return {};
    // Version 0 lets the library choose the smallest symbol that fits the text; the data is
    // encoded as case-sensitive 8-bit bytes.
    QRcode *code = QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
    if (!code)
        return {};
    constexpr int quiet = 4;
    // Whole squares only, as large as the side allows: scaled codes blur.
    const int module = qMax(1, maxSide / (code->width + 2 * quiet));
    const int side = (code->width + 2 * quiet) * module;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            // Only bit 0 of each byte, the dark-square flag, is used.
            if (!(code->data[y * code->width + x] & 1))
                continue;
            for (int dy = 0; dy < module; ++dy)
                for (int dx = 0; dx < module; ++dx)
                    image.setPixel((x + quiet) * module + dx, (y + quiet) * module + dy, qRgb(0x0b, 0x25, 0x45));
        }
    }
    QRcode_free(code);
    return image;
}

frm_ravlo_receive::frm_ravlo_receive()
    : WalletScreen(QStringLiteral("frm_ravlo_receive"), QStringLiteral("Dashboard"),
                   QStringLiteral("Receive RAVLO COIN"), Tab::Receive, Target::SendReceive)
{
    addCard("fraReceive", {224, 150, 536, 236});
    picLogo = addLabel("picLogo", QString(), {248, 170, 64, 64});
    picLogo->setPixmap(QPixmap(QStringLiteral(":/images/logo.png")));
    Label9 = addLabel("Label9", QStringLiteral("Get Address To Receive RAVLO COIN Payments"), {248, 250, 320, 20},
                      "color: #5b6b7c; font-weight: bold;");
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(at(248, 272, 300, 30));
    bindLabel(Label9, Text1);
    selectAllOnFocus(Text1);
    Command1 = addAction("Command1", QStringLiteral("Copy Address"), {248, 318, 160, 38});
    lblCopied = addLabel("lblCopied", QString(), {418, 318, 150, 38}, "color: #13607c;");

    picQR = addLabel("picQR", QString(), {584, 174, 160, 160});
    picQR->setAlignment(Qt::AlignCenter);
    picQR->setAccessibleName(QStringLiteral("QR code of the address"));

    Command1->setFocus();
    setTabOrder(Text1, Command1);
    connect(Command1, &QPushButton::clicked, this, [this] {
        // The copy takes gAccNum directly, not Text1's text, so edits typed into Text1 are never
        // copied.
        QGuiApplication::clipboard()->setText(SignedIn::gAccNum);
        lblCopied->setText(QStringLiteral("Address copied."));
    });
}

void frm_ravlo_receive::load()
{
    Text1->setText(SignedIn::gAccNum);
    // The label's current width is the size limit for the code.
    const QImage code = qrCodeImage(SignedIn::gAccNum, picQR->width());
    if (!code.isNull())
        picQR->setPixmap(QPixmap::fromImage(code));
    CenterForm(this);
}

void frm_ravlo_receive::navigate(Target target)
{
    // Dashboard unloads this screen, SendReceive and ReceiveTab do nothing, and every other target
    // goes to navigateCommon.
    if (target == Target::Dashboard)
        unload();   // brings the dashboard back
    else if (target != Target::SendReceive && target != Target::ReceiveTab)
        navigateCommon(target);
}

void frm_ravlo_receive::unloaded() { Navigator::get().showDashboard(); }

} // namespace ravlo
