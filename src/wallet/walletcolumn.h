#pragma once

#include <QRect>

class QLabel;
class QPushButton;
class QWidget;

namespace ravlo {

// The wallet's windows are drawn for 96 dpi and kept in step with their twips
// sizes: a length or a rectangle at 96 dpi in the window's pixels.
int px96(int pixelsAt96, const QWidget *window);
QRect at96(const QRect &pixelsAt96, const QWidget *window);

// A label or a button placed at its 96-dpi position.
QLabel *placedLabel(QWidget *window, const char *name, const QString &text, const QRect &at, const char *style = nullptr);
QPushButton *placedButton(QWidget *window, const char *name, const QString &caption, const QRect &at);

// The navigation column the dashboard and the wallet screens share: the
// signed-in id, name and e-mail, then the items, on the left of the same
// background picture. Each window marks its current item and connects the items.
struct NavColumn {
    QLabel *idCaption, *id, *name, *email, *more;
    QPushButton *dashboard, *sendReceive, *exchange, *support, *profile, *logout;
};
NavColumn buildNavColumn(QWidget *window, int logoutY);

// Builds the column on a window that keeps its parts in members of the same names.
template <class Window>
void buildNavColumnInto(Window *w, int logoutY)
{
    const NavColumn c = buildNavColumn(w, logoutY);
    w->Label12 = c.idCaption;
    w->lbl_id = c.id;
    w->lbl_name = c.name;
    w->lbl_email = c.email;
    w->navMore = c.more;
    w->navDashboard = c.dashboard;
    w->navSendReceive = c.sendReceive;
    w->navExchange = c.exchange;
    w->navSupport = c.support;
    w->navProfile = c.profile;
    w->navLogout = c.logout;
}
// One more item of the column (Back Office) at y.
QPushButton *navItem(QWidget *window, const char *name, const QString &caption, int y);

} // namespace ravlo
