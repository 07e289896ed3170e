#include "PtyLink.h"

#include "PtyLine.h"
#include "SharedTime.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace kelvosim {

namespace {
// What waits to be written while the slave's input queue is full (nobody
// reads the line); beyond it bytes are dropped, as a line without a listener
// drops them.
constexpr qsizetype MaxPending = 1 << 16;
} // namespace

PtyLink::PtyLink(const LinkConfig &config, QObject *parent)
    : SimLink(config, parent)
{}

PtyLink::~PtyLink()
{
    close();
}

bool PtyLink::open(QString *error)
{
    auto fail = [&](const char *what) {
        if (error)
            *error = QStringLiteral("pseudo-terminal: %1: %2")
                         .arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
        close();
        return false;
    };
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_master < 0)
        return fail("posix_openpt");
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    if (grantpt(m_master) != 0 || unlockpt(m_master) != 0)
        return fail("unlockpt");
    char name[128];
    if (ptsname_r(m_master, name, sizeof name) != 0)
        return fail("ptsname");
    m_slavePath = QString::fromLocal8Bit(name);
    m_slave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_slave < 0)
        return fail("open slave");
    if (!ptyline::makeRaw(m_slave, m_config.baudRate))
        return fail("line settings");

    m_readNotifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &PtyLink::readAvailable);
    m_writeNotifier = new QSocketNotifier(m_master, QSocketNotifier::Write, this);
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &PtyLink::flush);
    if (m_time) {
        // What the program wrote and the simulator has not read yet.
        m_time->watch(this, [master = m_master] {
            int unread = 0;
            return ::ioctl(master, FIONREAD, &unread) == 0 && unread > 0;
        });
        // What the simulator wrote and the program has not read yet (our
        // own slave stays open, so its input buffer is the program's).
        m_time->watchCarry(this, [slave = m_slave] {
            int unread = 0;
            return ::ioctl(slave, FIONREAD, &unread) == 0 && unread > 0;
        });
    }
    emit peerConnected(Peer);
    return true;
}

void PtyLink::close()
{
    // close() may run inside a notifier's own signal (a hang-up while
    // answering), so the notifiers go later, switched off.
    for (QSocketNotifier *n : {m_readNotifier, m_writeNotifier}) {
        if (n) {
            n->setEnabled(false);
            n->deleteLater();
        }
    }
    m_readNotifier = nullptr;
    m_writeNotifier = nullptr;
    if (m_time)
        m_time->unwatch(this);
    if (m_slave >= 0)
        ::close(m_slave);
    m_slave = -1;
    const bool wasOpen = m_master >= 0;
    if (m_master >= 0)
        ::close(m_master);
    m_master = -1;
    if (m_time)
        m_time->simulatorWrote(-m_pending.size()); // never goes now
    m_pending.clear();
    if (wasOpen)
        emit peerDisconnected(Peer);
}

std::vector<int> PtyLink::peers() const
{
    if (isOpen())
        return {Peer};
    return {};
}

void PtyLink::readAvailable()
{
    if (m_time)
        m_time->wakes(SharedTime::Wake::Input);
    const SharedTime::Work work(m_time);
    QByteArray bytes;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n > 0) {
            bytes.append(buf, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break; // EAGAIN: all read. EIO cannot come while our slave is open.
    }
    if (!bytes.isEmpty())
        emit received(Peer, bytes);
}

void PtyLink::write(int peer, const QByteArray &bytes)
{
    if (peer != Peer || !isOpen())
        return;
    m_pending.append(bytes);
    countSent(bytes.size());
    if (m_pending.size() > MaxPending) {
        countSent(-(m_pending.size() - MaxPending));
        m_pending.remove(0, m_pending.size() - MaxPending);
    }
    flush();
}

void PtyLink::flush()
{
    while (!m_pending.isEmpty()) {
        const ssize_t n = ::write(m_master, m_pending.constData(), size_t(m_pending.size()));
        if (n > 0) {
            m_pending.remove(0, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(!m_pending.isEmpty());
}

void PtyLink::closePeer(int peer)
{
    if (peer == Peer)
        close();
}

int PtyLink::lineBaudRate() const
{
    return isOpen() ? ptyline::baudRate(m_master) : 0;
}

} // namespace kelvosim
