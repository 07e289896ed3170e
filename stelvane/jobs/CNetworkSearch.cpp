/*
 * Sends discovery queries by UDP from the chosen local addresses and turns valid answers into
 * CDeviceInfo records. SearchNetwork picks the addresses and calls DiscoverOnAdapter for one after
 * another until the stop hook ends it. DiscoverOnAdapter opens its own socket, runs the passes and
 * closes the socket, through fail after an error. Time and waiting go through now and waitAnswer,
 * so hooks can replace both. The counters add up over all adapters.
 */
#include "CNetworkSearch.h"

#include "CDeviceInfo.h"

#include <QHostAddress>
#include <QNetworkInterface>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <vector>

CNetworkSearch::CNetworkSearch(Settings settings, Hooks hooks)
    : m_settings(std::move(settings))
    , m_hooks(std::move(hooks))
{}

qint64 CNetworkSearch::now() const
{
    if (m_hooks.now)
        return m_hooks.now();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool CNetworkSearch::waitAnswer(int fd, int waitMs) const
{
    if (m_hooks.waitAnswer)
        return m_hooks.waitAnswer(fd, waitMs);
    pollfd p{fd, POLLIN, 0};
    // A poll that fails, or reports an error without POLLIN, counts as a quiet wait.
    return ::poll(&p, 1, waitMs) > 0 && (p.revents & POLLIN);
}

QStringList CNetworkSearch::LocalAdapters()
{
    QStringList list;
    for (const QHostAddress &a : QNetworkInterface::allAddresses()) {
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
            list << a.toString();
        if (list.size() >= MaxAdapters)
            break;
    }
    if (list.isEmpty())
        list << QStringLiteral("0.0.0.0");
    return list;
}

int CNetworkSearch::SearchNetwork()
{
    const QStringList adapters =
        m_settings.adapters.isEmpty() ? LocalAdapters() : m_settings.adapters.mid(0, MaxAdapters);
    if (m_hooks.status)
        m_hooks.status(QStringLiteral("scanning Network for new Kelvo devices"));
    int count = 0;
    for (const QString &adapter : adapters) {
        // The result is not looked at: a socket error on one adapter does not keep the next from
        // being searched, and the failed one is still counted.
        DiscoverOnAdapter(adapter);
        ++count;
        if (stop())
            break;
    }
    if (m_hooks.status)
        m_hooks.status(QString());
    return count;
}

// Callers pass errno as an argument, so it is read before close can change it. An fd of -1 means
// there is no socket to close.
int CNetworkSearch::fail(int fd, int error)
{
    if (m_hooks.socketError)
        m_hooks.socketError(error);
    if (fd >= 0)
        ::close(fd);
    return 255;
}

int CNetworkSearch::DiscoverOnAdapter(const QString &address)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return fail(-1, errno);
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    // Port 0 lets the system pick a free port, to which the answers come back.
    local.sin_port = 0;
    if (::inet_pton(AF_INET, address.toLatin1().constData(), &local.sin_addr) != 1 ||
        ::bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0)
        return fail(fd, errno ? errno : EINVAL);

    sockaddr_in target{};
    target.sin_family = AF_INET;
    if (::inet_pton(AF_INET, m_settings.destination.toLatin1().constData(), &target.sin_addr) != 1)
        return fail(fd, EINVAL);
    const bool broadcast = target.sin_addr.s_addr == htonl(INADDR_BROADCAST);

    struct Query
    {
        discovery::Protocol protocol;
        quint16 port;
    };
    const Query queries[] = {{discovery::Protocol::Lantronix, m_settings.lantronixPort},
                             {discovery::Protocol::Digi, m_settings.digiPort}};
    std::vector<quint8> buffer(ReceiveBuffer);
    int answers = 0;
    for (int pass = Passes; pass >= 1; --pass) {
        if (stop() || answers >= MaxAnswers)
            break;
        if (m_hooks.status)
            m_hooks.status(
                QStringLiteral("search TCP device at adapter %1 [%2]").arg(address).arg(pass));
        for (const Query &q : queries) {
            std::size_t length = 0;
            const quint8 *bytes = discovery::Query(q.protocol, &length);
            target.sin_port = htons(q.port);
            if (::sendto(fd, bytes, length, 0, reinterpret_cast<sockaddr *>(&target),
                         sizeof target) != ssize_t(length))
                return fail(fd, errno);
            ++m_queriesSent;
        }
        // Answers do not refill this count: eight silent waits, 800 ms at normal clock speed, end
        // the pass even if answers came in between.
        int quiet = QuietWaits;
        const BusClock &clock = m_settings.clock ? *m_settings.clock : BusClock::system();
        const int waitMs = int(clock.realSpan(WaitMs).count());
        const qint64 deadline = now() + PassDeadlineMs;
        while (quiet > 0 && !stop() && answers < MaxAnswers && now() < deadline) {
            if (!waitAnswer(fd, waitMs)) {
                --quiet;
                continue;
            }
            sockaddr_storage from{};
            socklen_t fromLength = sizeof from;
            const ssize_t n = ::recvfrom(fd, buffer.data(), buffer.size(), 0,
                                         reinterpret_cast<sockaddr *>(&from), &fromLength);
            // Such datagrams count neither as refused nor as quiet, so under a steady stream of
            // them the deadline ends the pass.
            if (n <= 0 || std::size_t(n) >= discovery::MaxReply || from.ss_family != AF_INET)
                continue;
            const auto &sender = reinterpret_cast<const sockaddr_in &>(from);
            // Only an answer to a query of ours: the protocol's port, the
            // protocol's answer, and the queried host unless we broadcast.
            const discovery::Protocol protocol = discovery::ProtocolOf(buffer.data(), size_t(n));
            // Protocol and port must match in the same query: with different ports, a Digi answer
            // from the Lantronix port is refused.
            bool expected = false;
            for (const Query &q : queries)
                expected = expected || (q.protocol == protocol && ntohs(sender.sin_port) == q.port);
            if (!broadcast && sender.sin_addr.s_addr != target.sin_addr.s_addr)
                expected = false;
            if (!expected) {
                ++m_refused;
                continue;
            }
            const discovery::Adapter adapter = discovery::ParseReply(buffer.data(), size_t(n));
            if (adapter.text.isEmpty()) {
                ++m_refused;
                continue;
            }
            char dotted[INET_ADDRSTRLEN] = {};
            ::inet_ntop(AF_INET, &sender.sin_addr, dotted, sizeof dotted);
            // The found hook takes over the record; without one it is deleted below. Repeats are
            // not filtered: a device that answers in all three passes is handed over three times,
            // and each answer counts towards MaxAnswers.
            auto *record = new CDeviceInfo(0, QString::fromLatin1(dotted) + adapter.portSuffix, 0);
            record->m_prgVersion = adapter.version;
            record->m_displayName = adapter.displayName;
            ++m_accepted;
            ++answers;
            if (m_hooks.found)
                m_hooks.found(record);
            else
                delete record;
        }
    }
    ::close(fd);
    return 0;
}
