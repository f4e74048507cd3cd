/*
 * Builds a dashboard widget that only shows its layout. On the left is a fixed-width column of
 * navigation labels. On the right is a bold title above a white card holding four read-only label
 * and box pairs and a disabled send button. The constructor stores every widget it creates in the
 * public members and nests the layouts. paintEvent draws the background picture behind them and
 * stretches the picture's last column and row, so the dark column and header band reach the
 * widget's edges. kSidebarWidth and kHeaderHeight tie the navigation column and the title to where
 * those bands lie in the picture.
 */
#include "mainwindow/frm_dashboard.h"

#include "foundation/formhelpers.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace ravlo {

namespace {
// Geometry of the background picture: the dark column and the white header.
constexpr int kSidebarWidth = 200;
// The title label is fixed to this height so that it fills the header band of the picture.
constexpr int kHeaderHeight = 88;

QLabel *label(QWidget *parent, const QString &name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

// The window only shows the layout: nothing typed here could go anywhere.
QLineEdit *box(QWidget *parent, const QString &name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMinimumWidth(320);
    e->setReadOnly(true);
    return e;
}
} // namespace

frm_dashboard::frm_dashboard(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frm_dashboard"));
    setWindowTitle(QStringLiteral("Dashboard"));
    // If the resource cannot be loaded the pixmap stays null, and paintEvent then draws nothing.
    m_background = QPixmap(QStringLiteral(":/images/dashboard_bg.png"));

    // Left column: the navigation texts, light on the dark band.
    auto *nav = new QVBoxLayout;
    nav->setContentsMargins(24, 80, 12, 16);
    nav->setSpacing(18);
    QPalette light = palette();
    light.setColor(QPalette::WindowText, QColor(0xF2, 0xF5, 0xFA));
    QFont navFont = font();
    // The navigation texts are 10% larger than the widget's own font; the title below uses 1.6
    // times that size.
    navFont.setPointSizeF(navFont.pointSizeF() * 1.1);
    // Each entry pairs a member pointer with an object name and text, so the loop creates all
    // seven navigation labels and stores each one in its member.
    const struct {
        QLabel **member;
        const char *name;
        const char *text;
    } entries[] = {
        {&lblDashboard, "lblDashboard", "Dashboard"}, {&lblSendReceive, "lblSendReceive", "Send / Receive"},
        {&lblExchange, "lblExchange", "Exchange"},    {&lblMore, "lblMore", "More"},
        {&lblSupport, "lblSupport", "Support"},       {&lblProfile, "lblProfile", "Profile"},
        {&lblLogout, "lblLogout", "Logout"},
    };
    for (const auto &entry : entries) {
        QLabel *l = label(this, QString::fromLatin1(entry.name), QString::fromLatin1(entry.text));
        l->setPalette(light);
        l->setFont(navFont);
        nav->addWidget(l);
        *entry.member = l;
    }
    // The stretch keeps the labels packed at the top of the column instead of spreading them down
    // its height.
    nav->addStretch(1);
    auto *navColumn = new QWidget(this);
    navColumn->setObjectName(QStringLiteral("navColumn"));
    // The fixed width keeps the column's labels inside the dark band however wide the window
    // grows.
    navColumn->setFixedWidth(kSidebarWidth);
    navColumn->setLayout(nav);

    // Right: the title in the header band, the send card below it.
    lblTitle = label(this, QStringLiteral("lblTitle"), QStringLiteral("Send RAVLO COIN"));
    QFont titleFont = font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    lblTitle->setFont(titleFont);
    lblTitle->setFixedHeight(kHeaderHeight);
    lblTitle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QPalette dark = palette();
    dark.setColor(QPalette::WindowText, QColor(0x1B, 0x2B, 0x45));
    lblTitle->setPalette(dark);

    // Auto-fill with a white Window colour paints the card over the background picture. Without it
    // the picture would show through.
    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("fraSend"));
    card->setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    card->setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, QColor(0x1B, 0x2B, 0x45));
    card->setPalette(white);
    // Boxes nobody can type into look it.
    card->setStyleSheet(QStringLiteral("QLineEdit[readOnly=\"true\"] { background: palette(window); }"));

    lblAddress = label(card, QStringLiteral("lblAddress"), QStringLiteral("RAVLO COIN Address"));
    txtAddress = box(card, QStringLiteral("txtAddress"));
    lblAmount = label(card, QStringLiteral("lblAmount"), QStringLiteral("RAVLO COIN Amount"));
    txtAmount = box(card, QStringLiteral("txtAmount"));
    lblTotal = label(card, QStringLiteral("lblTotal"), QStringLiteral("Total RAVLO COIN"));
    txtTotal = box(card, QStringLiteral("txtTotal"));
    lblPassword = label(card, QStringLiteral("lblPassword"), QStringLiteral("Password"));
    txtPassword = box(card, QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    usePasswordStars(txtPassword);
    bindLabel(lblAddress, txtAddress);
    bindLabel(lblAmount, txtAmount);
    bindLabel(lblTotal, txtTotal);
    bindLabel(lblPassword, txtPassword);

    cmdSend = makeButton(card, QStringLiteral("cmdSend"), QStringLiteral("Send RAVLO"));
    cmdSend->setMinimumWidth(120);
    // The button stays disabled because the widget reacts to nothing.
    cmdSend->setEnabled(false);

    auto *grid = new QGridLayout(card);
    grid->setContentsMargins(24, 20, 24, 20);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(12);
    int row = 0;
    // Rows 0 to 3 hold the label and box pairs, with labels in column 0 and boxes in column 1. The
    // button then takes row 4, right-aligned under the boxes.
    for (auto [l, e] : {std::pair<QLabel *, QLineEdit *>{lblAddress, txtAddress}, {lblAmount, txtAmount},
                        {lblTotal, txtTotal}, {lblPassword, txtPassword}}) {
        grid->addWidget(l, row, 0);
        grid->addWidget(e, row, 1);
        ++row;
    }
    grid->addWidget(cmdSend, row, 1, Qt::AlignRight);
    // Only column 1 stretches, so extra width goes to the boxes and the labels keep their natural
    // width.
    grid->setColumnStretch(1, 1);

    auto *content = new QVBoxLayout;
    // A zero top margin puts the title directly at the top, inside the header band.
    content->setContentsMargins(24, 0, 24, 24);
    content->setSpacing(16);
    content->addWidget(lblTitle);
    content->addWidget(card);
    content->addStretch(1);

    auto *root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    // No margins or spacing, so the navigation column starts at x = 0, exactly over the dark band
    // of the picture.
    root->setSpacing(0);
    root->addWidget(navColumn);
    root->addLayout(content, 1);

    // The tab order follows the card from top to bottom and ends on the send button.
    setTabOrder(txtAddress, txtAmount);
    setTabOrder(txtAmount, txtTotal);
    setTabOrder(txtTotal, txtPassword);
    setTabOrder(txtPassword, cmdSend);

    setMinimumSize(760, 420);
    resize(900, 520);
}

void frm_dashboard::paintEvent(QPaintEvent *)
{
    // The picture at its own size; its last column and row stretch over any
    // extra room, so the bands reach the edges without distorting the logo.
    QPainter p(this);
    const QPixmap &bg = m_background;
    // With no picture the widget is left to its normal background.
    if (bg.isNull())
        return;
    const int w = width(), h = height();
    const int bw = bg.width(), bh = bg.height();
    // cw and ch clip the copy to whichever is smaller, the widget or the picture. For example, a
    // 900 by 520 widget over an 800 by 500 picture copies 800 by 500. It then stretches picture
    // column 799 over x 800 to 899 and row 499 over y 500 to 519. Pixel (799, 499) fills the 100
    // by 20 corner.
    const int cw = qMin(w, bw), ch = qMin(h, bh);
    p.drawPixmap(QRect(0, 0, cw, ch), bg, QRect(0, 0, cw, ch));
    if (w > bw)
        p.drawPixmap(QRect(bw, 0, w - bw, ch), bg, QRect(bw - 1, 0, 1, ch));
    if (h > bh)
        p.drawPixmap(QRect(0, bh, cw, h - bh), bg, QRect(0, bh - 1, cw, 1));
    if (w > bw && h > bh)
        p.drawPixmap(QRect(bw, bh, w - bw, h - bh), bg, QRect(bw - 1, bh - 1, 1, 1));
}

} // namespace ravlo
