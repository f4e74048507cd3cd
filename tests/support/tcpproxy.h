#pragma once

#include <QByteArray>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace ravlo::test {

// A TCP relay on 127.0.0.1 in front of a server, for faults a test cannot get
// from the server itself: the connection cut just before or just after a
// given client message reaches the server.
class TcpProxy {
public:
    enum class Cut { Never, BeforeMessage, AfterMessage };

    TcpProxy(const QByteArray &targetHost, int targetPort);
    ~TcpProxy();
    TcpProxy(const TcpProxy &) = delete;
    TcpProxy &operator=(const TcpProxy &) = delete;

    int port() const { return m_port; }
    // The next client chunk that contains `marker` is dropped (BeforeMessage)
    // or delivered (AfterMessage), and then that connection is cut. Once only.
    void cutOn(const QByteArray &marker, Cut when);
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
    std::thread m_acceptor;
    std::vector<std::thread> m_relays;
};

} // namespace ravlo::test
