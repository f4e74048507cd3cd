#pragma once

#include <functional>

class QWidget;

namespace ravlo {

// Slows down password guessing on the login and the lock screen: after three
// failed attempts in a row the next check waits 1 s, then 2 s, 4 s ... at most
// 30 s. A success starts over.
class LoginThrottle {
public:
    void failed() { ++m_failures; }
    void succeeded() { m_failures = 0; }
    int failures() const { return m_failures; }
    int delayMs() const { return delayForFailures(m_failures); }
    static int delayForFailures(int failures);

    // A check is waiting for its turn; attempts meanwhile are dropped.
    bool waiting() const { return m_waiting; }
    // Runs `check` now, or after delayMs() with `button` disabled until then. A
    // deferred check runs from the event loop, so it must report its own
    // failures; it tells failed() or succeeded() itself.
    void attempt(QWidget *button, const std::function<void()> &check);

private:
    int m_failures = 0;
    bool m_waiting = false;
};

} // namespace ravlo
