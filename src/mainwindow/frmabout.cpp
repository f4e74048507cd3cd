#include "mainwindow/frmabout.h"

#include "foundation/ctlliner.h"
#include "foundation/formhelpers.h"
#include "foundation/twips.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace ravlo {

namespace {
QLabel *label(QWidget *parent, const QString &name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    // Plain text makes characters such as < or & show literally instead of being read as rich
    // text.
    l->setTextFormat(Qt::PlainText);
    return l;
}
} // namespace

frmAbout::frmAbout(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About Ravlo Coin System"));
    setWindowIcon(QIcon(QStringLiteral(":/images/logo.png")));
    setModal(true);

    picIcon = new QLabel(this);
    picIcon->setObjectName(QStringLiteral("picIcon"));
    picIcon->setPixmap(QPixmap(QStringLiteral(":/images/logo.png")));
    picIcon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    // The label shows only a picture, so this name gives screen readers something to announce.
    picIcon->setAccessibleName(QStringLiteral("RAVLO"));

    lblTitle = label(this, QStringLiteral("lblTitle"), QStringLiteral("Ravlo Blockchain"));
    QFont big = lblTitle->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.5);
    lblTitle->setFont(big);

    lblVersion = label(this, QStringLiteral("lblVersion"), QStringLiteral("Version 1.0"));
    lblDescription = label(this, QStringLiteral("lblDescription"), QStringLiteral("Developed by the RAVLO team"));
    lblContact = label(this, QStringLiteral("lblContact"), QStringLiteral("support@ravlo.example"));
    // The contact line can be selected and copied with the mouse, but it is not a clickable link.
    lblContact->setTextInteractionFlags(Qt::TextSelectableByMouse);

    picWarning = new QLabel(this);
    picWarning->setObjectName(QStringLiteral("picWarning"));
    // The warning icon uses the style's small icon size, so it sits level with one line of the
    // disclaimer.
    const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    picWarning->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this).pixmap(iconSize));
    lblDisclaimer = label(this, QStringLiteral("lblDisclaimer"),
                          QStringLiteral("Warning: this computer program is protected by copyright law "
                                         "and international treaties."));

    CtlLiner1 = new CtlLiner(this);
    cmdOK = makeButton(this, QStringLiteral("cmdOK"), QStringLiteral("&OK"));
    cmdOK->setDefault(true);   // the box's only button: Enter closes it
    // The width is given in twips and converted to pixels for this widget's screen.
    cmdOK->setMinimumWidth(twipsToPixels(1260, this));
    // accept ends exec in showModal, and showModal then deletes the box.
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    auto *text = new QVBoxLayout;
    text->setSpacing(4);
    text->addWidget(lblTitle);
    text->addWidget(lblVersion);
    text->addSpacing(10);
    text->addWidget(lblDescription);
    text->addWidget(lblContact);
    // The stretch keeps the text lines at the top when the logo is taller than the text.
    text->addStretch(1);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(16, 16, 16, 8);
    top->setSpacing(16);
    top->addWidget(picIcon, 0, Qt::AlignTop);
    top->addLayout(text, 1);

    auto *warning = new QHBoxLayout;
    warning->setContentsMargins(16, 4, 16, 8);
    warning->setSpacing(8);
    warning->addWidget(picWarning, 0, Qt::AlignVCenter);
    warning->addWidget(lblDisclaimer, 1);

    auto *liner = new QHBoxLayout;
    liner->setContentsMargins(8, 0, 8, 0);
    liner->addWidget(CtlLiner1);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(16, 8, 16, 12);
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addLayout(top);
    root->addLayout(warning);
    root->addLayout(liner);
    root->addLayout(buttons);
    // With SetFixedSize the dialog's size follows its contents and the user cannot resize it.
    root->setSizeConstraint(QLayout::SetFixedSize);
}

void frmAbout::showModal(QWidget *parent)
{
    // Deleted through the guard: the parent may go away while the box is open.
    QPointer<frmAbout> box = new frmAbout(parent);
    // The size is fixed before CenterForm so that centring uses the dialog's final dimensions.
    box->adjustSize();
    CenterForm(box);
    box->exec();
    // If the parent was destroyed during exec, it took the box with it and the guard is null.
    // Deleting null then does nothing.
    delete box.data();
}

} // namespace ravlo
