/*
 * Builds the wallet windows' left navigation column. It creates the User ID, name and e-mail
 * labels, then a stack of flat link-style buttons under a "More" heading. Every position is given
 * in 96-dpi pixels and scaled for the window through twips. The caller chooses only the Logout
 * button's height position and receives the created widgets in a NavColumn.
 */
#include "wallet/walletcolumn.h"

#include "foundation/formhelpers.h"
#include "foundation/twips.h"

#include <QLabel>
#include <QPushButton>

namespace ravlo {

namespace {
// Width in 96-dpi pixels of every navigation button, which spans the column from x = 0.
constexpr int kColumnWidth = 200;

// A button takes the gold highlight when its dynamic property "current" is "true". Qt applies
// property selectors only when the widget's style is re-polished, so a change of that property
// needs a re-polish to show.
const char *kNavStyle =
    "QPushButton { color: #dbe6f0; background: transparent; border: none; text-align: left;"
    "  padding-left: 22px; font-size: 10pt; }"
    "QPushButton:hover { background: rgba(255,255,255,0.08); color: white; }"
    "QPushButton:focus { background: rgba(255,255,255,0.12); color: white; }"
    "QPushButton[current=\"true\"] { background: #f4b942; color: #0b2545; font-weight: bold; }";

const char *kUserIdCaption = "color: #9fb3c8; font-size: 8pt;";
const char *kUserId = "color: white; font-size: 8pt; font-weight: bold;";
const char *kUserName = "color: white; font-size: 10pt; font-weight: bold;";
const char *kSection = "color: #7f98b2; font-size: 8pt; font-weight: bold; letter-spacing: 1px;";
} // namespace

// One pixel at 96 dpi is 15 twips (1440 / 96), so 200 becomes 3000 twips. twipsToPixels then turns
// that into pixels for this window, which is 200 px at 96 dpi.
int px96(int pixelsAt96, const QWidget *window) { return twipsToPixels(pixelsAt96 * 15, window); }

QRect at96(const QRect &r, const QWidget *window)
{
    // Position and size are each scaled separately from the same 96-dpi rectangle.
    return QRect(px96(r.x(), window), px96(r.y(), window), px96(r.width(), window), px96(r.height(), window));
}

QLabel *placedLabel(QWidget *window, const char *name, const QString &text, const QRect &at, const char *style)
{
    auto *l = new QLabel(text, window);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(at96(at, window));
    // A null style leaves the label with the window's inherited look.
    if (style)
        l->setStyleSheet(QString::fromLatin1(style));
    return l;
}

QPushButton *placedButton(QWidget *window, const char *name, const QString &caption, const QRect &at)
{
    QPushButton *b = makeButton(window, QString::fromLatin1(name), caption);
    b->setGeometry(at96(at, window));
    return b;
}

QPushButton *navItem(QWidget *window, const char *name, const QString &caption, int y)
{
    // Rows are 34 high; buildNavColumn spaces them 36 apart, leaving a 2-pixel gap.
    QPushButton *b = placedButton(window, name, caption, {0, y, kColumnWidth, 34});
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QString::fromLatin1(kNavStyle));
    return b;
}

NavColumn buildNavColumn(QWidget *window, int logoutY)
{
    NavColumn c;
    c.idCaption = placedLabel(window, "Label12", QStringLiteral("User ID"), {20, 82, 60, 18}, kUserIdCaption);
    c.id = placedLabel(window, "lbl_id", QString(), {80, 82, 110, 18}, kUserId);
    c.name = placedLabel(window, "lbl_name", QString(), {20, 102, 172, 20}, kUserName);
    c.email = placedLabel(window, "lbl_email", QString(), {20, 122, 172, 18}, kUserIdCaption);
    // Names and addresses are shown as typed, never as markup.
    for (QLabel *l : {c.id, c.name, c.email})
        l->setTextFormat(Qt::PlainText);
    // Items sit at y = 160, 196 and 232, then the "More" heading at 278, then 300 and 336. Logout
    // goes wherever the caller's logoutY puts it.
    c.dashboard = navItem(window, "Label11", QStringLiteral("Dashboard"), 160);
    c.sendReceive = navItem(window, "Label2", QStringLiteral("Send / Receive"), 196);
    c.exchange = navItem(window, "Label16", QStringLiteral("Exchange"), 232);
    c.more = placedLabel(window, "Label3", QStringLiteral("More"), {22, 278, 160, 20}, kSection);
    c.support = navItem(window, "Label4", QStringLiteral("Support"), 300);
    c.profile = navItem(window, "Label1", QStringLiteral("Profile"), 336);
    c.logout = navItem(window, "Label6", QStringLiteral("Logout"), logoutY);
    return c;
}

} // namespace ravlo
