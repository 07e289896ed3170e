/*
 * Answers UDP queries on loopback from a thread of its own, which runs from construction to
 * destruction. The thread compares each datagram with the query, replies, updates the atomic
 * counters and then calls the observer. The counters and the stop and flood flags are atomics, so
 * other threads read or set them without a lock; only the observer needs the mutex.
 */
#include "FakeDiscoveryAdapter.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kelvosim {

namespace {
constexpr int FloodBurst = 32;

int loopbackSocket(quint16 *port)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    // The port in the address is 0, so bind lets the kernel pick a free one and getsockname reads
    // it back.
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &length) != 0)
        return fd;
    if (port)
        *port = ntohs(a.sin_port);
    return fd;
}
} // namespace

FakeDiscoveryAdapter::FakeDiscoveryAdapter(QByteArray query, QByteArray answer, bool forge)
    : m_query(std::move(query))
    , m_answer(std::move(answer))
    , m_forge(forge)
{
    m_fd = loopbackSocket(&m_port);
    if (m_forge)
        m_forger = loopbackSocket(nullptr);
    // Started last, since run() uses the sockets opened above.
    m_thread = std::thread([this] { run(); });
}

FakeDiscoveryAdapter::~FakeDiscoveryAdapter()
{
    // The order matters: the flag ends the loop, join waits for it, and only then do the
    // descriptors close, so the thread never polls a closed one.
    m_stop.store(true);
    m_thread.join();
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_forger >= 0)
        ::close(m_forger);
}

void FakeDiscoveryAdapter::handled()
{
    ++m_datagrams;
    // The observer runs with the lock held, so it must not call setObserver() itself; the mutex is
    // not recursive.
    std::lock_guard lock(m_observerLock);
    if (m_observer)
        m_observer();
}

void FakeDiscoveryAdapter::run()
{
    char buffer[2048];
    sockaddr_in asker{};
    socklen_t askerLength = 0;
    while (!m_stop.load()) {
        pollfd p{m_fd, POLLIN, 0};
        // A flood needs an address to go to, so it starts only after a first query has set
        // askerLength.
        const bool flooding = m_flood.load() && askerLength > 0;
        // The 20 ms timeout bounds how long an idle thread takes to notice m_stop.
        if (::poll(&p, 1, flooding ? 1 : 20) <= 0) {
            // A burst per millisecond: the flood outruns any search's wait.
            for (int i = 0; flooding && i < FloodBurst; ++i) {
                ::sendto(m_fd, m_answer.constData(), size_t(m_answer.size()), 0,
                         reinterpret_cast<sockaddr *>(&asker), askerLength);
                ++m_floodAnswers;
                ++m_answersSent;
            }
            continue;
        }
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t n = ::recvfrom(m_fd, buffer, sizeof buffer, 0,
                                     reinterpret_cast<sockaddr *>(&from), &length);
        // The length is compared first, so a failed read (n = -1) never reaches QByteArray, which
        // would take a negative length as a null-terminated string.
        if (n != m_query.size() || QByteArray(buffer, int(n)) != m_query) {
            handled();
            continue;
        }
        ++m_queries;
        asker = from;
        askerLength = length;
        const int via = m_forge ? m_forger : m_fd;
        ::sendto(via, m_answer.constData(), size_t(m_answer.size()), 0,
                 reinterpret_cast<sockaddr *>(&from), length);
        ++m_answersSent;
        handled();
    }
}

} // namespace kelvosim
