#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

namespace testsupport {

namespace {
QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}
} // namespace

QString scratchDir()
{
    return scratch().path();
}

QString freshDir(const QString &name)
{
    const QString path = scratchDir() + QLatin1Char('/') + name;
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

QString missingDevicePath(const QString &name)
{
    return QStringLiteral("/nonexistent/%1-%2").arg(name).arg(QCoreApplication::applicationPid());
}

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    out.reserve(qsizetype(values.size()));
    for (int v : values)
        out.append(char(v));
    return out;
}

namespace {

// Where the search for an unused port may start, and where the system's own
// choices begin when its setting cannot be read (Linux's default).
constexpr quint16 kLowestTestPort = 10000;
constexpr quint16 kDefaultEphemeralStart = 32768;

quint16 ephemeralStart()
{
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    if (!range.open(QIODevice::ReadOnly))
        return kDefaultEphemeralStart;
    bool ok = false;
    const uint low =
        QString::fromLatin1(range.readAll()).simplified().section(' ', 0, 0).toUInt(&ok);
    return ok && low > kLowestTestPort && low <= 65535 ? quint16(low) : kDefaultEphemeralStart;
}

// A socket bound to `port` on every IPv4 address, not listening (-1: the
// port is held elsewhere). Without SO_REUSEADDR the bind fails while any
// socket holds the port, even one in TIME_WAIT.
int bindAllAddresses(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(port);
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether nothing is bound to `port` on any IPv4 address.
bool portIsFree(quint16 port)
{
    const int fd = bindAllAddresses(port);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace

quint16 unusedPort()
{
    static std::atomic<quint32> calls{0};
    const quint16 end = ephemeralStart();
    const quint32 span = quint32(end - kLowestTestPort);
    // A different start for each process and call, so two test processes
    // searching at once do not step through the same ports.
    const quint64 seed = quint64(QCoreApplication::applicationPid()) * 2654435761u +
                         quint64(std::chrono::steady_clock::now().time_since_epoch().count()) +
                         calls++ * 7919u;
    for (quint32 step = 0; step < span; ++step) {
        const quint16 port = quint16(kLowestTestPort + (seed + step) % span);
        if (portIsFree(port))
            return port;
    }
    ADD_FAILURE() << "no unused TCP port below " << end;
    return 0;
}

PortHold::PortHold(quint16 port)
    : m_fd(bindAllAddresses(port))
{}

PortHold::~PortHold()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void printTime(const char *key, qint64 ms)
{
    std::printf("[   time   ] %s: %lld ms\n", key, static_cast<long long>(ms));
    std::fflush(stdout);
    ::testing::Test::RecordProperty(key, std::to_string(ms));
}

} // namespace testsupport
