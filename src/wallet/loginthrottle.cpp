#include "wallet/loginthrottle.h"

#include <QTimer>
#include <QWidget>

namespace ravlo {

int LoginThrottle::delayForFailures(int failures)
{
    if (failures < 3)
        return 0;
    const int shift = qMin(failures - 3, 5);   // 2^5 s already passes the cap
    return qMin(1000 << shift, 30000);
}

void LoginThrottle::attempt(QWidget *button, const std::function<void()> &check)
{
    if (m_waiting)
        return;
    const int delay = delayMs();
    if (delay == 0) {
        check();
        return;
    }
    m_waiting = true;
    button->setEnabled(false);
    // The button is the window's: closing the window drops the pending check.
    QTimer::singleShot(delay, button, [this, button, check] {
        m_waiting = false;
        button->setEnabled(true);
        check();
    });
}

} // namespace ravlo
