/*
 * Locks the wallet after a quiet spell or on Ctrl+L. One application-wide filter restarts a
 * single-shot timer on each key, click, move, wheel or touch. The timer's end, or the key, calls
 * lockIfIdle, which refuses while Busy is held or a modal or popup is open.
 */
#include "wallet/autolock.h"

#include "foundation/errors.h"
#include "foundation/navigator.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

namespace ravlo {

namespace {
QPointer<AutoLock> g_instance;

// Other modifiers are masked out first; only Ctrl exactly counts, so Ctrl+Shift+L is not the lock
// key.
bool isLockKey(const QKeyEvent *e)
{
    const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier
                                                         | Qt::MetaModifier);
    return e->key() == Qt::Key_L && mods == Qt::ControlModifier;
}
} // namespace

AutoLock::AutoLock(QObject *parent) : QObject(parent)
{
    m_idle.setSingleShot(true);
    connect(&m_idle, &QTimer::timeout, this, [this] {
        // Something was under way: the next idle period decides.
        if (!lockIfIdle())
            restart();
    });
}

AutoLock *AutoLock::install(std::chrono::milliseconds idleLimit)
{
    if (!g_instance) {
        // Parented to qApp, so it lives as long as the application; the QPointer turns null if it
        // is deleted.
        g_instance = new AutoLock(qApp);
        qApp->installEventFilter(g_instance);
    }
    g_instance->setIdleLimit(idleLimit);
    return g_instance;
}

AutoLock *AutoLock::instance() { return g_instance; }

void AutoLock::setIdleLimit(std::chrono::milliseconds idleLimit)
{
    m_limit = idleLimit;
    restart();
}

void AutoLock::restart()
{
    if (m_limit.count() > 0)
        m_idle.start(m_limit);
    else
        m_idle.stop();
}

bool AutoLock::canLockNow()
{
    return s_busy == 0 && !QApplication::activeModalWidget() && !QApplication::activePopupWidget();
}

bool AutoLock::lockIfIdle()
{
    if (!canLockNow())
        return false;
    // The timer stays stopped while the lock screen is shown, and restarts afterwards whatever
    // happened.
    m_idle.stop();
    bool shown = false;
    // Nothing may leave a timer or an event filter.
    ignoreErrors([&] { shown = Navigator::get().showLockScreen(); });
    restart();
    return shown;
}

bool AutoLock::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        // The key is consumed only when the lock screen was shown; otherwise it reaches its window
        // and counts as activity.
        if (isLockKey(static_cast<QKeyEvent *>(event)) && lockIfIdle())
            return true;
        restart();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
        restart();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace ravlo
