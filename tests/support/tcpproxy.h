#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace ravlo::test {

// A TCP relay on 127.0.0.1 in front of a server, for faults a test cannot get
// from the server itself: the connection cut just before or just after a
// given client message reaches the server.
class TcpProxy {
public:
    // DelayMessage: the message is held for the delay, then delivered, and the
    // connection goes on (a COMMIT stalled in the network).
    enum class Cut { Never, BeforeMessage, AfterMessage, DelayMessage };

    TcpProxy(const QByteArray &targetHost, int targetPort);
    ~TcpProxy();
    TcpProxy(const TcpProxy &) = delete;
    TcpProxy &operator=(const TcpProxy &) = delete;

    int port() const { return m_port; }
    // The next client chunk that contains `marker` is dropped (BeforeMessage)
    // or delivered (AfterMessage), and then that connection is cut. Once only.
    void cutOn(const QByteArray &marker, Cut when, int delayMs = 0);
    bool cutDone() const { return m_cutDone; }
    // While refusing, new connections are closed at once, as by a server that is gone.
    void setRefusing(bool refusing) { m_refusing = refusing; }

private:
    void acceptLoop();
    void relay(int client);

    QByteArray m_host;
    int m_targetPort;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_cutDone{false};
    std::atomic<bool> m_refusing{false};
    std::atomic<Cut> m_cut{Cut::Never};
    QByteArray m_marker;
    std::atomic<int> m_delayMs{0};
    std::thread m_acceptor;
    std::vector<std::thread> m_relays;
};

// Connects the shared connection through `port` (a relay in front of the test
// server) with short timeouts; going out of scope connects straight to the
// server again.
struct Through {
    explicit Through(int port, int readTimeout = 30);
    ~Through();
    Through(const Through &) = delete;
    Through &operator=(const Through &) = delete;
    bool ok = false;
};

// "saved", "not saved" (a DbError: nothing was written) or "unknown" (OutcomeUnknown).
QString outcomeOf(const std::function<void()> &write);

} // namespace ravlo::test
