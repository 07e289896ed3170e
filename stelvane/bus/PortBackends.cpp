/*
 * Opens, reads, writes and closes three transports: a serial line through termios, a TCP socket
 * and a USB radio behind its library. For serial and TCP an m_fd of -1 means closed, and their
 * opens close the old descriptor first. Their send and receive take a line that is full or empty
 * for the moment as zero bytes moved, apart from a fault or an ended line, for which sendFault and
 * receiveFault hold the clean-up. The USB radio has no descriptor, drops what it cannot send and
 * reports neither a fault nor an ended line.
 */
#include "PortBackends.h"

#include "AddressStrings.h"
#include "BusClock.h"
#include "CTrafficLog.h"
#include "CUsbRadio.h"
#include "ComPortMap.h"
#include "CommPortHost.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace portbackend {

namespace {

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Takes up to eight bytes off the descriptor and drops them, so that an old signal does not wake
// the next poll.
void drainFd(int fd)
{
    quint64 value;
    [[maybe_unused]] ssize_t n = ::read(fd, &value, sizeof value);
}

// B0 stands for a rate outside the table. The caller must refuse it, because termios takes B0 as
// the order to hang up the line.
speed_t speedFor(quint32 baud)
{
    switch (baud) {
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    case 230400:
        return B230400;
    case 460800:
        return B460800;
    case 921600:
        return B921600;
    default:
        return B0;
    }
}

} // namespace

void Backend::settle() const
{
    sleepMs(m_env.settleDelayMs);
}

// --- serial ---------------------------------------------------------------

bool SerialBackend::apply(const LineSettings &settings)
{
    termios tio{};
    if (::tcgetattr(m_fd, &tio) != 0)
        return false;
    const speed_t speed = speedFor(settings.baud);
    if (speed == B0)
        return false;
    ::cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    // The old size, parity and stop bits are cleared first, since the lines below only set bits: a
    // port left at 7E2 would otherwise keep its parity and second stop bit when 8N1 is asked for.
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    tio.c_cflag |= settings.dataBits == 7 ? CS7 : CS8;
    if (settings.parity == 'E' || settings.parity == 'e')
        tio.c_cflag |= PARENB;
    else if (settings.parity == 'O' || settings.parity == 'o')
        tio.c_cflag |= PARENB | PARODD;
    if (settings.stopBits == 2)
        tio.c_cflag |= CSTOPB;
    // With software flow control off, the bytes 0x11 and 0x13 pass as data instead of stopping or
    // starting the line.
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    // With both at 0 a read returns at once, with 0 when nothing is there; receive relies on that.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (::cfsetispeed(&tio, speed) != 0 || ::cfsetospeed(&tio, speed) != 0)
        return false;
    if (::tcsetattr(m_fd, TCSANOW, &tio) != 0)
        return false;
    // Both lines on; a pseudo-terminal refuses this, which is no error.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(m_fd, TIOCMBIS, &lines);
    return true;
}

bool SerialBackend::open(const LineSettings &settings)
{
    close();
    const int number = ComPortMap::parseComName(settings.name);
    const QString path = m_env.comPorts->devicePath(number);
    const quint64 until = m_env.clock->nowMs() + OpenRetryMs;
    // For example "COM3 8N1 9600 Bd", used for the success and the failure line alike.
    const QString text = QStringLiteral("%1 %2%3%4 %5 Bd")
                             .arg(settings.name)
                             .arg(settings.dataBits)
                             .arg(QChar::fromLatin1(settings.parity))
                             .arg(settings.stopBits)
                             .arg(settings.baud);
    int fd = -1;
    // The deadline is checked after each try, so even a slow first attempt is made in full;
    // further ones follow until 500 ms have passed.
    for (;;) {
        if (!path.isEmpty()) {
            // O_NONBLOCK keeps the open from waiting for a carrier, and O_NOCTTY keeps the line
            // from becoming the controlling terminal.
            fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
            // No sharing: a second opener of the line is refused.
            if (fd >= 0 && ::ioctl(fd, TIOCEXCL) != 0 && errno != ENOTTY && errno != EINVAL) {
                ::close(fd);
                fd = -1;
            }
        }
        if (fd >= 0 || m_env.clock->nowMs() >= until)
            break;
        std::this_thread::sleep_for(m_env.clock->realSpan(OpenPauseMs));
    }
    if (fd < 0) {
        m_env.log->dashLine(QStringLiteral("OPEN FAILED ") + text);
        return false;
    }
    // flush and apply work on m_fd, so it is set before them; if apply fails, close puts it back
    // to -1 and canRun turns false.
    m_fd = fd;
    settle();
    flush(TCIOFLUSH);
    m_env.log->dashLine(text);
    if (!apply(settings)) {
        close();
        return false;
    }
    return true;
}

void SerialBackend::flush(int queue)
{
    ::tcflush(m_fd, queue);
    // The clock is told which sides were dropped: TCIFLUSH gives input only, TCOFLUSH output only,
    // TCIOFLUSH both.
    m_env.clock->lineFlushed(queue != TCOFLUSH, queue != TCIFLUSH);
}

void SerialBackend::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool SerialBackend::send(const quint8 *bytes, int count, int *sent)
{
    // The write may take fewer bytes than offered, and sent tells how many. A full driver queue
    // (EAGAIN) or an interrupted call is no fault: the result is true with 0 sent, so the caller
    // still has the bytes to offer again.
    const ssize_t n = ::write(m_fd, bytes, size_t(count));
    *sent = n > 0 ? int(n) : 0;
    return n >= 0 || errno == EAGAIN || errno == EINTR;
}

int SerialBackend::receive(quint8 *target, int room, short revents)
{
    const ssize_t n = ::read(m_fd, target, size_t(room));
    // Data is looked at before the hang-up flags, so bytes that arrive together with a hang-up are
    // still delivered.
    if (n > 0)
        return int(n);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return 0;
    // A line in raw mode reads 0 when it holds nothing; only a hang-up ends
    // it.
    if (n == 0 && !(revents & (POLLHUP | POLLERR)))
        return 0;
    return -1;
}

// The number in the box is the fixed WriteErrorCode; the errno value supplies only the text under
// it. The flush and the pause also run when the port is stopping, just without a box.
void SerialBackend::sendFault(int error, const QString &portName, bool running)
{
    if (running) {
        // The box is queued to the UI thread by the host; the text is cut as
        // the design's box buffer cut it.
        const QString text = QStringLiteral("ATTENTION:  Error %1 (%2)\n\n%3")
                                 .arg(WriteErrorCode)
                                 .arg(portName, QString::fromLocal8Bit(std::strerror(error)));
        m_env.host->messageBox(text.left(MaxBoxText), QStringLiteral("Communication Error"));
    }
    flush(TCIOFLUSH);
    settle();
}

void SerialBackend::receiveFault()
{
    flush(TCIOFLUSH);
}

void SerialBackend::stopped()
{
    flush(TCIOFLUSH);
    settle();
}

void SerialBackend::flushInput()
{
    if (m_fd >= 0)
        flush(TCIFLUSH);
}

bool SerialBackend::purgeIdle()
{
    if (m_fd < 0)
        return false;
    flush(TCIOFLUSH);
    settle();
    return true;
}

void SerialBackend::drain()
{
    if (m_fd >= 0)
        ::tcdrain(m_fd);
}

// Counts the start bit, data bits, parity bit and one or two stop bits: 8N1 gives 1+8+0+1+0 = 10,
// and 7E2 gives 1+7+1+1+1 = 11.
void SerialBackend::timing(const LineSettings &settings, quint32 *bits, quint32 *rate) const
{
    const bool parity = settings.parity != 'N' && settings.parity != 'n';
    *bits =
        1 + quint32(settings.dataBits) + (parity ? 1 : 0) + 1 + (settings.stopBits == 2 ? 1 : 0);
    *rate = settings.baud;
}

// --- TCP ------------------------------------------------------------------

bool TcpBackend::open(const LineSettings &settings)
{
    close();
    // Cleared at the start so that a reason from an earlier open does not outlive it; a cancelled
    // connect leaves it empty.
    m_failure.clear();
    // The one look-up of this open, on the thread that opens.
    addressstrings::HostPort hp;
    const bool parsed = addressstrings::ParseHostPort(settings.name, &hp, m_env.resolver);
    const quint16 port = hp.port ? hp.port : addressstrings::DefaultTcpPort;
    auto logLine = [&](bool ok) {
        m_env.log->dashLine(QStringLiteral("SOCKET %1%2:%3")
                                .arg(ok ? QString() : QStringLiteral("OPEN FAILED "), settings.name)
                                .arg(port));
    };
    if (!parsed) {
        m_failure = QString::fromLatin1(addressstrings::BadHostText)
                        .arg(addressstrings::SkipAddressPrefixes(settings.name));
        logLine(false);
        return false;
    }
    hp.address.sin_port = htons(port);
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        logLine(false);
        return false;
    }
    // A leftover cancel would end this connect at once, so it is drained. The stop flag must be
    // read after that: read before, a stop signalled between the two would be swallowed unseen.
    drainFd(m_env.connectCancel);
    // A stop that came before the drain still ends this connect.
    const bool stopped = m_env.stopSignalled->load();
    char dotted[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &hp.address.sin_addr, dotted, sizeof dotted);
    // The text is delayed by 750 ms so that a quick connect shows nothing. No path returns between
    // here and clearStatus, which takes it down again.
    m_env.host->showStatusAfter(
        QStringLiteral("connecting to  %1 : %2").arg(QString::fromLatin1(dotted)).arg(port),
        ConnectStatusDelayMs);
    int error = stopped ? ECANCELED : 0;
    if (!stopped &&
        ::connect(fd, reinterpret_cast<sockaddr *>(&hp.address), sizeof hp.address) != 0) {
        error = errno;
        // A non-blocking connect normally reports EINPROGRESS; other errors are final and skip the
        // wait.
        if (error == EINPROGRESS) {
            // The connect runs in the kernel; Cancel (CancelConnect), a stop
            // or the kernel's own time-out ends it.
            pollfd fds[2] = {{fd, POLLOUT, 0}, {m_env.connectCancel, POLLIN, 0}};
            for (;;) {
                const int r = ::poll(fds, 2, -1);
                if (r < 0 && errno == EINTR)
                    continue;
                // The cancel is looked at first, so it wins even when the connect finishes in the
                // same poll.
                if (fds[1].revents) {
                    error = ECANCELED;
                    break;
                }
                // A writable socket only says that the connect has ended; SO_ERROR tells how, with
                // 0 for success.
                socklen_t len = sizeof error;
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len);
                break;
            }
        }
    }
    m_env.host->clearStatus();
    if (error != 0) {
        ::close(fd);
        // The worker's box about the failed open says why.
        if (error != ECANCELED)
            m_failure = QStringLiteral("ATTENTION:  Windows Error #%1\n\n%2")
                            .arg(error)
                            .arg(QString::fromLocal8Bit(std::strerror(error)));
        logLine(false);
        return false;
    }
    m_fd = fd;
    m_connected = true;
    logLine(true);
    return true;
}

// The exchange lets just one caller shut the socket down when several threads get here together.
// The descriptor stays open, so a thread still polling it wakes up on the same socket and not on a
// reused number; close releases it later.
void TcpBackend::shutdown()
{
    if (m_fd >= 0 && m_connected.exchange(false))
        ::shutdown(m_fd, SHUT_RDWR);
}

void TcpBackend::close()
{
    shutdown();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool TcpBackend::send(const quint8 *bytes, int count, int *sent)
{
    // MSG_NOSIGNAL turns a write to a closed connection into the error EPIPE; without it SIGPIPE
    // would end the process by default.
    const ssize_t n = ::send(m_fd, bytes, size_t(count), MSG_NOSIGNAL);
    *sent = n > 0 ? int(n) : 0;
    return n >= 0 || errno == EAGAIN || errno == EINTR;
}

int TcpBackend::receive(quint8 *target, int room, short revents)
{
    Q_UNUSED(revents);
    const ssize_t n = ::read(m_fd, target, size_t(room));
    if (n > 0)
        return int(n);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return 0;
    // 0 is the peer's close.
    return -1;
}

// Shows no box. After the shutdown a read returns 0 once buffered bytes are used up, which receive
// reports as -1, so the receiving side learns of the end too.
void TcpBackend::sendFault(int error, const QString &portName, bool running)
{
    Q_UNUSED(error);
    Q_UNUSED(portName);
    Q_UNUSED(running);
    shutdown();
}

// --- USB radio ------------------------------------------------------------

bool UsbRadioBackend::open(const LineSettings &settings)
{
    Q_UNUSED(settings);
    CUsbRadio *radio = m_env.radio;
    // The pointer is tested first because the environment may hold no radio; Open then also needs
    // exactly one to be attached.
    const bool ok = radio && radio->IsLoaded() && radio->Open();
    m_env.log->dashLine(ok ? QStringLiteral("USBDLL OPEN") : QStringLiteral("USBDLL OPEN FAILED"));
    return ok;
}

bool UsbRadioBackend::canRun() const
{
    return m_env.radio->HasAllEntries();
}

bool UsbRadioBackend::send(const quint8 *bytes, int count, int *sent)
{
    // A chunk the radio refuses even after its one re-open is lost: sending
    // it once the radio is back would put frames on the bus that the worker
    // gave up on long ago.
    m_env.radio->Send(bytes, count);
    *sent = count;
    return true;
}

int UsbRadioBackend::receive(quint8 *target, int room, short revents)
{
    Q_UNUSED(revents);
    // A failed read and a quiet radio both give 0, so a radio that is gone looks like silence and
    // does not end the line.
    const int n = m_env.radio->Receive(target, room);
    return n > 0 ? n : 0;
}

// The radio is closed whenever the port lets go of it: at the port's stop
// and when another line is opened in its place.
void UsbRadioBackend::close()
{
    m_env.radio->Close();
}

// Reports the version check made when the library was bound, so the answer stays the same while
// the radio comes and goes.
bool UsbRadioBackend::isConnected() const
{
    return m_env.radio->VersionOk();
}

bool UsbRadioBackend::giveUpStalledSend()
{
    // A radio that has not taken the bytes within a slice is closed; the next
    // open links it anew.
    m_env.radio->Close();
    return true;
}

void UsbRadioBackend::suspendReceive()
{
    m_env.radio->DisableReceive();
}

void UsbRadioBackend::resumeAfterReset()
{
    // Blocks the calling thread while the radio leaves and returns. The wait can end without a new
    // open, so receiving is switched on again here in any case, to undo suspendReceive.
    m_env.radio->WaitReattach();
    m_env.radio->EnableReceive();
}

} // namespace portbackend
