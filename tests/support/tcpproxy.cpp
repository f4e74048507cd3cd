#include "support/tcpproxy.h"

#include "foundation/db.h"
#include "support/testdb.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cstring>
#include <stdexcept>

namespace ravlo::test {

TcpProxy::TcpProxy(const QByteArray &targetHost, int targetPort) : m_host(targetHost), m_targetPort(targetPort)
{
    // addr{} leaves the port 0, so the kernel picks one; getsockname reads the chosen port back.
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr *>(&addr), len) != 0
        || ::listen(m_listen, 8) != 0 || ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&addr), &len) != 0)
        throw std::runtime_error("the proxy cannot listen");
    m_port = ntohs(addr.sin_port);
    m_acceptor = std::thread([this] { acceptLoop(); });
}

TcpProxy::~TcpProxy()
{
    // m_stop and the shutdown let the acceptor and relays leave their 100 ms poll loops so the
    // joins return. Relays are joined after the acceptor, which is the only thread adding to
    // m_relays.
    m_stop = true;
    ::shutdown(m_listen, SHUT_RDWR);
    m_acceptor.join();
    for (auto &t : m_relays)
        t.join();
    ::close(m_listen);
}

// Re-arms a one-shot cut: clearing m_cutDone lets the next marker trigger again; m_cut is set
// last, after the values it uses.
void TcpProxy::cutOn(const QByteArray &marker, Cut when, int delayMs)
{
    m_marker = marker;
    m_delayMs = delayMs;
    m_cutDone = false;
    m_cut = when;
}

void TcpProxy::acceptLoop()
{
    while (!m_stop) {
        pollfd p{m_listen, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        const int client = ::accept(m_listen, nullptr, nullptr);
        if (client < 0)
            continue;
        // Clients connect and are then closed at once, so they see the connection drop.
        if (m_refusing) {
            ::close(client);
            continue;
        }
        m_relays.emplace_back([this, client] { relay(client); });
    }
}

void TcpProxy::relay(int client)
{
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(quint16(m_targetPort));
    ::inet_pton(AF_INET, m_host.constData(), &addr.sin_addr);
    if (::connect(server, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        ::close(server);
        ::close(client);
        return;
    }
    char buf[65536];
    bool open = true;
    while (open && !m_stop) {
        pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        if (::poll(fds, 2, 100) <= 0)
            continue;
        for (int i = 0; i < 2 && open; ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const int from = fds[i].fd, to = i == 0 ? server : client;
            const ssize_t n = ::read(from, buf, sizeof buf);
            if (n <= 0) {
                open = false;
                break;
            }
            // Only client-to-server data (i == 0) is matched against the marker, within the bytes
            // of this one read.
            const Cut cut = m_cut;
            const bool hit = i == 0 && cut != Cut::Never && !m_cutDone
                && QByteArray::fromRawData(buf, int(n)).contains(m_marker);
            if (hit && cut == Cut::DelayMessage) {
                m_cutDone = true;
                ::usleep(useconds_t(m_delayMs) * 1000);
            }
            // The chunk holding the marker is dropped and both sockets closed, so the server never
            // receives it.
            if (hit && cut == Cut::BeforeMessage) {
                m_cutDone = true;
                open = false;
                break;
            }
            if (::write(to, buf, size_t(n)) != n)
                open = false;
            // The chunk is forwarded, then after 200 ms the connection closes before the server's
            // answer is relayed.
            if (hit && cut == Cut::AfterMessage) {
                // Give the server the message, then cut before its answer returns.
                ::usleep(200 * 1000);
                m_cutDone = true;
                open = false;
            }
        }
    }
    ::shutdown(client, SHUT_RDWR);
    ::close(client);
    ::close(server);
}

// ok records whether reopening through port worked; the error text is discarded.
Through::Through(int port, int readTimeout)
{
    Settings all = Settings::current();
    all.db.port = port;
    all.db.connectTimeout = 2;
    all.db.readTimeout = readTimeout;
    Settings::setCurrent(all);
    Db::close();
    DbError e;
    ok = Db::tryOpen(all.db, &e);
}

// Reopens with TestDb::settings(), not with whatever settings were current before the constructor
// ran.
Through::~Through()
{
    Db::close();
    Settings all = Settings::current();
    all.db = TestDb::settings();
    Settings::setCurrent(all);
    DbError e;
    Db::tryOpen(all.db, &e);
}

// OutcomeUnknown is caught before DbError; any other exception passes through to the caller.
QString outcomeOf(const std::function<void()> &write)
{
    try {
        write();
        return QStringLiteral("saved");
    } catch (const OutcomeUnknown &) {
        return QStringLiteral("unknown");
    } catch (const DbError &) {
        return QStringLiteral("not saved");
    }
}

} // namespace ravlo::test
