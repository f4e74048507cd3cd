#pragma once

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <signal.h>
#include <sys/types.h>

namespace ravlo::test {

// Stops a process with SIGSTOP and returns once every one of its threads has
// stopped. kill() returns before that: the stop reaches the threads one after
// another, and a thread not yet stopped could still answer a query.
inline bool freezeProcess(pid_t pid, int timeoutMs = 5000)
{
    if (::kill(pid, SIGSTOP) != 0)
        return false;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        bool allStopped = true;
        for (const QString &tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile stat(tasks + QLatin1Char('/') + tid + QStringLiteral("/stat"));
            if (!stat.open(QIODevice::ReadOnly))
                continue;   // the thread ended
            // "tid (name) S ...": the state follows the name's closing parenthesis.
            const QByteArray line = stat.readAll();
            const qsizetype close = line.lastIndexOf(')');
            const char state = close >= 0 && close + 2 < line.size() ? line.at(close + 2) : '?';
            if (state != 'T' && state != 't') {
                allStopped = false;
                break;
            }
        }
        if (allStopped)
            return true;
        QThread::msleep(1);
    }
    return false;
}

// A process frozen for one test and always let go again: by resume(), or when
// this goes out of scope, so a failing check cannot leave it stopped.
class FrozenProcess {
public:
    explicit FrozenProcess(pid_t pid) : m_pid(pid), m_frozen(pid > 0 && freezeProcess(pid)) {}
    ~FrozenProcess() { resume(); }
    FrozenProcess(const FrozenProcess &) = delete;
    FrozenProcess &operator=(const FrozenProcess &) = delete;

    // True once every thread of the process has stopped.
    bool frozen() const { return m_frozen; }
    void resume()
    {
        if (m_pid > 0)
            ::kill(m_pid, SIGCONT);
        m_pid = 0;
        m_frozen = false;
    }

private:
    pid_t m_pid;
    bool m_frozen;
};

} // namespace ravlo::test
