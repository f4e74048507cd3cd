#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>

namespace ravlo {

// Locks the wallet (Navigator::showLockScreen) after a time without keyboard or
// mouse use, and on Ctrl+L in any window. It never locks while coins move
// (Busy) or while a message, confirmation or other modal window is open: hiding
// a modal window would end it as if it had been cancelled. It then waits for
// the next idle period.
class AutoLock : public QObject {
    Q_OBJECT
public:
    // Installed once on the application, after the login; later calls change
    // only the limit. A zero limit never locks by itself (Ctrl+L still does).
    static AutoLock *install(std::chrono::milliseconds idleLimit);
    // The installed one, or nullptr.
    static AutoLock *instance();

    void setIdleLimit(std::chrono::milliseconds idleLimit);
    // The idle clock is running (the limit is not zero).
    bool armed() const { return m_idle.isActive(); }

    // What the end of an idle period and Ctrl+L do: lock unless something is
    // under way. True when the lock screen was shown.
    bool lockIfIdle();
    // Nothing busy, no modal window (the lock screen is one) and no open menu.
    static bool canLockNow();

    // Held around a money move: no automatic lock meanwhile.
    class Busy {
    public:
        Busy() { ++s_busy; }
        ~Busy() { --s_busy; }
        Busy(const Busy &) = delete;
        Busy &operator=(const Busy &) = delete;
    };

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit AutoLock(QObject *parent);
    void restart();

    QTimer m_idle;
    std::chrono::milliseconds m_limit{0};
    static inline int s_busy = 0;
};

} // namespace ravlo
