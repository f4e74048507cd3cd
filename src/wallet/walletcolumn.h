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
// One more item of the column (Back Office) at y.
QPushButton *navItem(QWidget *window, const char *name, const QString &caption, int y);

} // namespace ravlo
