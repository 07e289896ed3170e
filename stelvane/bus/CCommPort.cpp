#include "CCommPort.h"

#include "AddressStrings.h"
#include "CThreadExeption.h"
#include "ComPortMap.h"

#include <QScopeGuard>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr quint32 RxMask = CCommPort::ReceiveRingBytes - 1;
constexpr quint32 TxMask = CCommPort::SendRingBytes - 1;

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void signalFd(int fd)
{
    if (fd >= 0) {
        const quint64 one = 1;
        [[maybe_unused]] ssize_t n = ::write(fd, &one, sizeof one);
    }
}

void drainFd(int fd)
{
    quint64 value;
    [[maybe_unused]] ssize_t n = ::read(fd, &value, sizeof value);
}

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

CCommPort::CCommPort()
    : CCommPort(Options())
{}

CCommPort::CCommPort(Options options)
    : m_options(std::move(options))
    , m_comPorts(m_options.comPorts)
    , m_host(m_options.host ? m_options.host : &m_noHost)
    , m_clock(m_options.clock ? m_options.clock : &BusClock::system())
    , m_radio(std::move(m_options.radio))
    , m_log(m_clock)
{
    ClearBuffers();
    if (!m_comPorts) {
        m_ownComPorts = std::make_unique<ComPortMap>();
        m_comPorts = m_ownComPorts.get();
    }
    if (!m_radio)
        m_radio = std::make_unique<CUsbRadio>();
    m_rxWake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    m_txWake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    m_connectCancel = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    m_alive = m_rxWake >= 0 && m_txWake >= 0 && m_connectCancel >= 0;
    if (!m_alive)
        return;
    std::unique_lock lock(m_mutex);
    m_txThread = std::thread([this] { threadLoop(true); });
    const bool txIdle =
        m_cv.wait_for(lock, std::chrono::milliseconds(ThreadAnswerMs), [this] { return m_txIdle; });
    if (txIdle) {
        m_rxThread = std::thread([this] { threadLoop(false); });
        m_threadsStarted = m_cv.wait_for(lock, std::chrono::milliseconds(ThreadAnswerMs),
                                         [this] { return m_rxIdle; });
    }
}

CCommPort::~CCommPort()
{
    Stop();
    {
        std::lock_guard lock(m_mutex);
        m_alive = false;
    }
    signalStop(true);
    m_cv.notify_all();
    if (m_rxThread.joinable())
        m_rxThread.join();
    if (m_txThread.joinable())
        m_txThread.join();
    StopLog();
    CloseConnection();
    for (int fd : {m_rxWake, m_txWake, m_connectCancel})
        if (fd >= 0)
            ::close(fd);
}

// --- state ----------------------------------------------------------------

void CCommPort::setRunning(bool on)
{
    {
        std::lock_guard lock(m_mutex);
        m_running = on;
    }
    m_cv.notify_all();
    {
        std::lock_guard lock(m_rxMutex);
    }
    m_rxCv.notify_all();
    if (!on)
        wakeThreads();
}

void CCommPort::signalStop(bool on)
{
    if (on) {
        m_stopGeneration.fetch_add(1);
        m_stopSignalled = true;
        wakeThreads();
    } else {
        m_stopSignalled = false;
    }
    {
        std::lock_guard lock(m_mutex);
    }
    m_cv.notify_all();
    {
        std::lock_guard lock(m_rxMutex);
    }
    m_rxCv.notify_all();
}

void CCommPort::wakeThreads()
{
    signalFd(m_rxWake);
    signalFd(m_txWake);
}

void CCommPort::ClearBuffers()
{
    m_rxRing.fill(ClearedRingByte);
    m_txRing.fill(ClearedRingByte);
    m_rxWrite = m_rxRead = 0;
    m_txWrite = m_txRead = 0;
}

void CCommPort::Reset()
{
    {
        std::lock_guard lock(m_mutex);
        m_bytesSent = 0;
        m_bytesPending = 0;
        ClearBuffers();
        m_sendComplete = true;
    }
    {
        std::lock_guard lock(m_rxMutex);
        m_dataSet = false;
    }
    m_cv.notify_all();
}

void CCommPort::OnBytesSent(int n)
{
    {
        std::lock_guard lock(m_mutex);
        m_bytesSent += quint32(n);
        m_bytesPending -= n;
        if (m_bytesPending <= 0) {
            m_bytesPending = 0;
            m_sendComplete = true;
        }
    }
    m_cv.notify_all();
}

void CCommPort::ExpectSend(int n)
{
    std::lock_guard lock(m_mutex);
    if (!m_running)
        return;
    m_sendComplete = false;
    m_bytesPending += n;
}

void CCommPort::ResetSentCount()
{
    std::lock_guard lock(m_mutex);
    m_bytesSent = 0;
}

quint32 CCommPort::bytesSent() const
{
    std::lock_guard lock(m_mutex);
    return m_bytesSent;
}

bool CCommPort::SignalSendComplete()
{
    {
        std::lock_guard lock(m_mutex);
        m_sendComplete = true;
    }
    m_cv.notify_all();
    return true;
}

// --- open and close -------------------------------------------------------

bool CCommPort::Open(const QString &name, quint32 baud, char parity, int dataBits, int stopBits)
{
    Stop();
    std::lock_guard settings(m_settingsLock);
    m_name = name;
    m_baud = baud;
    m_parity = parity;
    m_dataBits = dataBits;
    m_stopBits = stopBits;
    const bool ok = OpenByName();
    m_running = ok;
    return ok;
}

bool CCommPort::OpenByName()
{
    std::lock_guard settings(m_settingsLock);
    m_kind = Closed;
    CloseConnection();
    bool ok;
    if (!addressstrings::IsComPortName(m_name).isEmpty()) {
        ok = OpenSerial();
    } else {
        addressstrings::HostPort hp;
        const bool parsed = addressstrings::ParseHostPort(m_name, &hp);
        if (parsed && hp.host.toUpper() == QLatin1String(addressstrings::UsbRadioHost))
            ok = OpenUsbRadio();
        else
            ok = OpenSocket();
    }
    Reset();
    return ok;
}

void CCommPort::CloseConnection()
{
    std::lock_guard settings(m_settingsLock);
    if (m_fd >= 0) {
        if (m_socketState == 2)
            ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
        m_fd = -1;
    }
    m_socketState = 0;
}

void CCommPort::settle() const
{
    sleepMs(m_options.settleDelayMs);
}

bool CCommPort::applySerialSettings()
{
    termios tio{};
    if (::tcgetattr(m_fd, &tio) != 0)
        return false;
    const speed_t speed = speedFor(m_baud);
    if (speed == B0)
        return false;
    ::cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    tio.c_cflag |= m_dataBits == 7 ? CS7 : CS8;
    if (m_parity == 'E' || m_parity == 'e')
        tio.c_cflag |= PARENB;
    else if (m_parity == 'O' || m_parity == 'o')
        tio.c_cflag |= PARENB | PARODD;
    if (m_stopBits == 2)
        tio.c_cflag |= CSTOPB;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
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

bool CCommPort::OpenSerial()
{
    const int number = ComPortMap::parseComName(m_name);
    const QString path = m_comPorts->devicePath(number);
    const quint64 until = m_clock->nowMs() + SerialOpenRetryMs;
    const QString settings = QStringLiteral("%1 %2%3%4 %5 Bd")
                                 .arg(m_name)
                                 .arg(m_dataBits)
                                 .arg(QChar::fromLatin1(m_parity))
                                 .arg(m_stopBits)
                                 .arg(m_baud);
    int fd = -1;
    for (;;) {
        if (!path.isEmpty()) {
            fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
            // No sharing: a second opener of the line is refused.
            if (fd >= 0 && ::ioctl(fd, TIOCEXCL) != 0 && errno != ENOTTY && errno != EINVAL) {
                ::close(fd);
                fd = -1;
            }
        }
        if (fd >= 0 || m_clock->nowMs() >= until)
            break;
        sleepMs(SerialOpenPauseMs);
    }
    if (fd < 0) {
        m_log.dashLine(QStringLiteral("OPEN FAILED ") + settings);
        return false;
    }
    m_fd = fd;
    settle();
    ::tcflush(m_fd, TCIOFLUSH);
    m_log.dashLine(settings);
    if (!applySerialSettings()) {
        ::close(m_fd);
        m_fd = -1;
        return false;
    }
    m_kind = Serial;
    return true;
}

bool CCommPort::OpenSocket()
{
    addressstrings::HostPort hp;
    const bool parsed = addressstrings::ParseHostPort(m_name, &hp);
    const quint16 port = hp.port ? hp.port : addressstrings::DefaultTcpPort;
    auto logLine = [&](bool ok) {
        m_log.dashLine(QStringLiteral("SOCKET %1%2:%3")
                           .arg(ok ? QString() : QStringLiteral("OPEN FAILED "), m_name)
                           .arg(port));
    };
    if (!parsed) {
        logLine(false);
        return false;
    }
    hp.address.sin_port = htons(port);
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        logLine(false);
        return false;
    }
    drainFd(m_connectCancel);
    // A stop that came before the drain still ends this connect.
    const bool stopped = m_stopSignalled.load();
    char dotted[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &hp.address.sin_addr, dotted, sizeof dotted);
    m_host->showStatusAfter(
        QStringLiteral("connecting to  %1 : %2").arg(QString::fromLatin1(dotted)).arg(port),
        ConnectStatusDelayMs);
    int error = stopped ? ECANCELED : 0;
    if (!stopped &&
        ::connect(fd, reinterpret_cast<sockaddr *>(&hp.address), sizeof hp.address) != 0) {
        error = errno;
        if (error == EINPROGRESS) {
            // The connect runs in the kernel; Cancel (CancelConnect) or the
            // kernel's own time-out ends it.
            pollfd fds[2] = {{fd, POLLOUT, 0}, {m_connectCancel, POLLIN, 0}};
            for (;;) {
                const int r = ::poll(fds, 2, -1);
                if (r < 0 && errno == EINTR)
                    continue;
                if (fds[1].revents) {
                    error = ECANCELED;
                    break;
                }
                socklen_t len = sizeof error;
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len);
                break;
            }
        }
    }
    m_host->clearStatus();
    if (error != 0) {
        ::close(fd);
        if (error != ECANCELED)
            m_host->messageBox(QStringLiteral("ATTENTION:  Windows Error #%1\n\n%2")
                                   .arg(error)
                                   .arg(QString::fromLocal8Bit(std::strerror(error))),
                               QStringLiteral("Error"));
        logLine(false);
        return false;
    }
    m_fd = fd;
    m_socketState = 2;
    m_kind = Tcp;
    logLine(true);
    return true;
}

void CCommPort::CancelConnect()
{
    signalFd(m_connectCancel);
}

bool CCommPort::OpenUsbRadio()
{
    const bool ok = m_radio && m_radio->IsLoaded() && m_radio->Open();
    m_log.dashLine(ok ? QStringLiteral("USBDLL OPEN") : QStringLiteral("USBDLL OPEN FAILED"));
    if (ok)
        m_kind = UsbRadio;
    return ok;
}

// --- start and stop -------------------------------------------------------

bool CCommPort::Start()
{
    if (!m_threadsStarted)
        return false;
    if (m_rxActive || m_txActive)
        Stop();
    Reset();
    if (!m_running) {
        if (!OpenByName())
            return false;
    }
    signalStop(false);
    std::unique_lock lock(m_mutex);
    m_running = true;
    ++m_wakeSeq;
    m_cv.notify_all();
    return m_cv.wait_for(lock, std::chrono::milliseconds(ThreadAnswerMs), [this] {
        return (m_rxActive && m_txActive) || !m_running;
    }) && m_running;
}

bool CCommPort::Stop()
{
    if (!m_threadsStarted)
        return true;
    const quint32 began = m_log.logTime();
    // A connect under way holds the settings: it ends first.
    CancelConnect();
    // The stop is signalled before running is cleared: a wait woken by the
    // cleared flag must already see the stop, or it would return as if the
    // port had merely closed instead of ending its job.
    signalStop(true);
    setRunning(false);
    if (m_kind == Tcp)
        shutdownSocket();
    bool idle;
    quint32 txBegan;
    {
        std::unique_lock lock(m_mutex);
        idle = m_cv.wait_for(lock, std::chrono::milliseconds(ThreadAnswerMs),
                             [this] { return !m_rxActive; });
        txBegan = quint32(0);
        lock.unlock();
        txBegan = m_log.logTime();
        lock.lock();
        idle = m_cv.wait_for(lock, std::chrono::milliseconds(ThreadAnswerMs), [this] {
            return !m_txActive;
        }) && idle;
    }
    if (m_log.isOpen() && m_log.logTime() - began > 500) {
        m_log.plainLine(began, QStringLiteral("prepare CLOSE Rx-Thread anhalten"));
        m_log.plainLine(txBegan, QStringLiteral("prepare CLOSE Tx-Thread anhalten"));
        m_log.plainLine(m_log.logTime(), QStringLiteral("prepare CLOSE"));
    }
    signalStop(m_rxActive || m_txActive);
    {
        std::lock_guard settings(m_settingsLock);
        switch (m_kind.load()) {
        case Serial:
            ::tcflush(m_fd, TCIOFLUSH);
            settle();
            break;
        case UsbRadio:
            m_radio->Close();
            break;
        default:
            break;
        }
        CloseConnection();
        Reset();
        m_kind = Closed;
    }
    return idle;
}

void CCommPort::shutdownSocket()
{
    std::lock_guard settings(m_settingsLock);
    if (m_fd >= 0 && m_socketState == 2) {
        ::shutdown(m_fd, SHUT_RDWR);
        m_socketState = 1;
    }
}

// --- threads --------------------------------------------------------------

void CCommPort::threadLoop(bool sender)
{
    std::atomic<bool> &active = sender ? m_txActive : m_rxActive;
    bool &idleFlag = sender ? m_txIdle : m_rxIdle;
    bool &ended = sender ? m_txEnded : m_rxEnded;
    quint64 seen = 0;
    std::unique_lock lock(m_mutex);
    ended = false;
    while (m_alive) {
        idleFlag = true;
        if (sender) {
            m_txWrite = m_txRead = 0;
            m_sendComplete = true;
        }
        m_cv.notify_all();
        m_cv.wait(lock, [&] {
            return !m_alive || (m_wakeSeq != seen && m_running) ||
                   (sender && m_kickAck != m_kickSeq);
        });
        if (!m_alive)
            break;
        if (sender && m_kickAck != m_kickSeq && !(m_wakeSeq != seen && m_running)) {
            // A write reached the send thread before the port was started:
            // whatever the driver holds in either direction is stale (the
            // bytes of the write are dropped with the ring), so the line is
            // purged and given its settle time, and the writer is answered.
            const quint64 kicked = m_kickSeq;
            lock.unlock();
            purgeIdleSerial();
            lock.lock();
            m_kickAck = kicked;
            m_cv.notify_all();
            continue;
        }
        seen = m_wakeSeq;
        if (!m_alive)
            break;
        idleFlag = false;
        active = m_running && m_fd >= 0
                     ? true
                     : m_running && m_kind == UsbRadio && m_radio->HasAllEntries();
        if (!active)
            m_running = false;
        m_cv.notify_all();
        while (m_alive && m_running && !m_stopSignalled) {
            lock.unlock();
            if (sender)
                sendPass();
            else
                receivePass();
            lock.lock();
        }
        active = false;
        m_cv.notify_all();
        {
            std::lock_guard rx(m_rxMutex);
        }
        m_rxCv.notify_all();
    }
    idleFlag = false;
    ended = true;
    m_cv.notify_all();
}

void CCommPort::purgeIdleSerial()
{
    std::lock_guard settings(m_settingsLock);
    if (m_kind == Serial && m_fd >= 0) {
        ::tcflush(m_fd, TCIOFLUSH);
        settle();
        ++m_idlePurges;
    }
}

bool CCommPort::kick()
{
    std::unique_lock lock(m_mutex);
    const quint64 seq = ++m_kickSeq;
    m_cv.notify_all();
    lock.unlock();
    signalFd(m_txWake);
    lock.lock();
    return m_cv.wait_for(lock, std::chrono::milliseconds(ThreadAnswerMs),
                         [&] { return m_kickAck >= seq || m_txEnded || !m_alive; });
}

bool CCommPort::Write(const quint8 *bytes, int count)
{
    if (!m_running || count < 1)
        return m_running;
    ExpectSend(count);
    int copied = 0, sinceKick = 0;
    while (copied < count && m_alive && m_running) {
        const quint32 w = m_txWrite.load(), r = m_txRead.load(std::memory_order_acquire);
        quint32 room = (r - w - 1) & TxMask;
        room = std::min<quint32>(room, SendRingBytes - w); // up to the ring's end
        const int n = std::min<int>(int(room), count - copied);
        if (n > 0) {
            std::memcpy(m_txRing.data() + w, bytes + copied, size_t(n));
            m_txWrite.store((w + quint32(n)) & TxMask, std::memory_order_release);
            copied += n;
            sinceKick += n;
            continue;
        }
        if (sinceKick) {
            kick();
            sinceKick = 0;
        }
        // The ring is full: sleep until the send thread frees room.
        std::unique_lock lock(m_mutex);
        m_cv.wait_for(lock, std::chrono::milliseconds(WaitSliceMs),
                      [&] { return m_txRead.load() != r || !m_running || !m_alive; });
    }
    return kick();
}

bool CCommPort::sendChunk(const quint8 *bytes, int count, int *sent)
{
    *sent = 0;
    if (m_kind == UsbRadio) {
        // A chunk the radio refuses even after its one re-open is lost:
        // sending it once the radio is back would put frames on the bus
        // that the worker gave up on long ago.
        m_radio->Send(bytes, count);
        *sent = count;
        return true;
    }
    pollfd fds[2] = {{m_fd, POLLOUT, 0}, {m_txWake, POLLIN, 0}};
    for (;;) {
        const int r = ::poll(fds, 2, -1);
        if (r < 0 && errno == EINTR)
            continue;
        if (fds[1].revents) {
            drainFd(m_txWake);
            if (stopRequested() || !m_running)
                return false;
            std::lock_guard lock(m_mutex);
            m_kickAck = m_kickSeq;
            m_cv.notify_all();
        }
        if (fds[0].revents & (POLLOUT | POLLERR | POLLHUP))
            break;
    }
    const ssize_t n = m_kind == Tcp ? ::send(m_fd, bytes, size_t(count), MSG_NOSIGNAL)
                                    : ::write(m_fd, bytes, size_t(count));
    if (n >= 0) {
        *sent = int(n);
        return true;
    }
    if (errno == EAGAIN || errno == EINTR)
        return true;
    return false;
}

void CCommPort::sendPass()
{
    {
        std::unique_lock lock(m_mutex);
        m_kickAck = m_kickSeq;
        m_cv.notify_all();
        m_cv.wait(lock, [&] {
            if (m_kickAck != m_kickSeq) {
                m_kickAck = m_kickSeq;
                m_cv.notify_all();
            }
            return m_txRead.load() != m_txWrite.load() || m_stopSignalled || !m_running || !m_alive;
        });
        if (m_stopSignalled || !m_running)
            return;
    }
    drainFd(m_txWake);
    while (m_running && !m_stopSignalled) {
        const quint32 r = m_txRead.load();
        const quint32 w = m_txWrite.load(std::memory_order_acquire);
        if (r == w)
            break;
        int n;
        {
            std::lock_guard settings(m_settingsLock);
            n = int(w > r ? w - r : SendRingBytes - r);
            n = std::min(n, MaxChunk);
        }
        int sent = 0;
        if (!sendChunk(m_txRing.data() + r, n, &sent)) {
            if (stopRequested())
                return;
            const int error = errno;
            if (m_kind == Serial && m_running) {
                // The box is queued to the UI thread by the host; the text is
                // cut as the design's box buffer cut it.
                QString text =
                    QStringLiteral("ATTENTION:  Error %1 (%2)\n\n%3")
                        .arg(SerialWriteErrorCode)
                        .arg(GetPortName(), QString::fromLocal8Bit(std::strerror(error)));
                m_host->messageBox(text.left(MaxBoxText), QStringLiteral("Communication Error"));
            }
            if (m_kind == Tcp)
                shutdownSocket();
            else if (m_kind == Serial) {
                ::tcflush(m_fd, TCIOFLUSH);
                settle();
            }
            {
                std::lock_guard lock(m_mutex);
                m_txRead = m_txWrite.load();
            }
            setRunning(false);
            return;
        }
        sent = std::min(sent, n);
        if (sent > 0) {
            m_log.data(CTrafficLog::Send, m_txRing.data() + r, sent);
            m_txRead.store((r + quint32(sent)) & TxMask, std::memory_order_release);
            OnBytesSent(sent);
        }
        std::lock_guard lock(m_mutex);
        m_kickAck = m_kickSeq;
        m_cv.notify_all();
    }
}

int CCommPort::receiveSpace() const
{
    const quint32 w = m_rxWrite.load(), r = m_rxRead.load(std::memory_order_acquire);
    const quint32 room = (r - w - 1) & RxMask;
    return int(std::min<quint32>(room, ReceiveRingBytes - w));
}

bool CCommPort::waitForReceiveSpace()
{
    // Bytes that do not fit wait in the driver or the socket; the reader
    // wakes us when it frees room.
    m_rxWantsSpace = true;
    std::unique_lock lock(m_rxMutex);
    m_rxCv.wait_for(lock, std::chrono::milliseconds(WaitSliceMs),
                    [&] { return receiveSpace() > 0 || m_stopSignalled || !m_running; });
    m_rxWantsSpace = false;
    return receiveSpace() > 0;
}

void CCommPort::storeReceived(const quint8 *bytes, int count)
{
    Q_UNUSED(bytes);
    const quint32 w = m_rxWrite.load();
    m_log.data(CTrafficLog::Receive, m_rxRing.data() + w, count);
    m_rxWrite.store((w + quint32(count)) & RxMask, std::memory_order_release);
    {
        std::lock_guard lock(m_rxMutex);
        m_dataSet = true;
    }
    m_rxCv.notify_all();
}

void CCommPort::receivePass()
{
    if (m_kind == UsbRadio) {
        while (m_running && !m_stopSignalled) {
            const int space = receiveSpace();
            if (space == 0) {
                waitForReceiveSpace();
                continue;
            }
            const int n = m_radio->Receive(m_rxRing.data() + m_rxWrite.load(), space);
            if (n > 0) {
                storeReceived(nullptr, n);
                continue;
            }
            // The library has no notification: poll it every millisecond,
            // sleeping on the wake descriptor so Stop is seen at once.
            pollfd wake{m_rxWake, POLLIN, 0};
            if (::poll(&wake, 1, 1) > 0)
                drainFd(m_rxWake);
        }
        return;
    }
    pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_rxWake, POLLIN, 0}};
    while (m_running && !m_stopSignalled) {
        const int r = ::poll(fds, 2, -1);
        if (r < 0 && errno == EINTR)
            continue;
        if (fds[1].revents) {
            drainFd(m_rxWake);
            continue;
        }
        if (!fds[0].revents)
            continue;
        for (;;) {
            int space = receiveSpace();
            if (space == 0 && !waitForReceiveSpace())
                break;
            space = receiveSpace();
            const ssize_t n = ::read(m_fd, m_rxRing.data() + m_rxWrite.load(), size_t(space));
            if (n > 0) {
                storeReceived(nullptr, int(n));
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                break;
            // A serial line in raw mode reads 0 when it holds nothing; only a
            // hang-up ends it. For a socket 0 is the peer's close.
            if (n == 0 && m_kind == Serial && !(fds[0].revents & (POLLHUP | POLLERR)))
                break;
            // A closed connection, a hung-up line or a read error: the port
            // stops running and the worker notices on its next wait.
            if (m_kind == Tcp)
                shutdownSocket();
            else {
                ::tcflush(m_fd, TCIOFLUSH);
            }
            setRunning(false);
            return;
        }
    }
}

// --- the worker's side ----------------------------------------------------

int CCommPort::ReadByte()
{
    const quint32 r = m_rxRead.load();
    if (r == m_rxWrite.load(std::memory_order_acquire)) {
        std::lock_guard lock(m_rxMutex);
        m_dataSet = false;
        if (m_rxRead.load() != m_rxWrite.load(std::memory_order_acquire))
            m_dataSet = true;
        return -1;
    }
    const quint8 b = m_rxRing[r];
    m_rxRead.store((r + 1) & RxMask, std::memory_order_release);
    if (m_rxWantsSpace.load(std::memory_order_relaxed)) {
        {
            std::lock_guard lock(m_rxMutex);
        }
        m_rxCv.notify_all();
    }
    return b;
}

void CCommPort::FlushInput()
{
    {
        std::lock_guard settings(m_settingsLock);
        if (m_kind == Serial && m_fd >= 0)
            ::tcflush(m_fd, TCIFLUSH);
    }
    std::lock_guard lock(m_rxMutex);
    m_rxRead.store(m_rxWrite.load());
    m_dataSet = false;
    m_rxCv.notify_all();
}

bool CCommPort::WaitForData(quint32 ms)
{
    const quint64 generation = m_stopGeneration.load();
    // Counted once the generation is taken: from then on a Stop ends this
    // wait with CThreadExeption.
    struct Waiting
    {
        std::atomic<int> &count;
        explicit Waiting(std::atomic<int> &c)
            : count(c)
        {
            ++count;
        }
        ~Waiting() { --count; }
    } waiting(m_dataWaiters);
    const quint64 deadline = m_clock->nowMs() + ms;
    for (;;) {
        const quint64 now = m_clock->nowMs();
        const quint64 left = ms == NoLimit ? WaitSliceMs : (deadline > now ? deadline - now : 0);
        bool data;
        {
            std::unique_lock lock(m_rxMutex);
            m_rxCv.wait_for(lock, m_clock->realSpan(std::min<quint64>(left, WaitSliceMs)), [&] {
                return m_rxRead.load() != m_rxWrite.load() || !m_running || m_stopSignalled ||
                       m_stopGeneration.load() != generation;
            });
            // The ring itself tells: a set flag whose bytes were read already
            // would end every slice at once.
            data = m_rxRead.load() != m_rxWrite.load();
        }
        if (m_stopSignalled || m_stopGeneration.load() != generation)
            throw CThreadExeption(CThreadExeption::PortStopped);
        if (data)
            return true;
        if (!m_running)
            return false;
        if (ms != NoLimit && m_clock->nowMs() >= deadline)
            return false;
    }
}

void CCommPort::Sleep(quint32 ms)
{
    const quint64 generation = m_stopGeneration.load();
    ++m_dataWaiters;
    const auto leave = qScopeGuard([this] { --m_dataWaiters; });
    const quint64 deadline = m_clock->nowMs() + ms;
    for (;;) {
        const quint64 now = m_clock->nowMs();
        if (now >= deadline)
            return;
        std::unique_lock lock(m_rxMutex);
        // Received bytes wake this too; only a stop ends the sleep early.
        m_rxCv.wait_for(lock, m_clock->realSpan(std::min<quint64>(deadline - now, WaitSliceMs)),
                        [&] { return m_stopSignalled || m_stopGeneration.load() != generation; });
        if (m_stopSignalled || m_stopGeneration.load() != generation)
            throw CThreadExeption(CThreadExeption::PortStopped);
    }
}

bool CCommPort::WaitSendComplete(quint32 ms)
{
    const quint64 generation = m_stopGeneration.load();
    const quint64 deadline = m_clock->nowMs() + ms;
    while (m_running) {
        const quint64 now = m_clock->nowMs();
        const quint64 left = ms == NoLimit ? WaitSliceMs : (deadline > now ? deadline - now : 0);
        bool complete;
        {
            std::unique_lock lock(m_mutex);
            complete =
                m_cv.wait_for(lock, m_clock->realSpan(std::min<quint64>(left, WaitSliceMs)), [&] {
                    return m_sendComplete || !m_running || m_stopSignalled ||
                           m_stopGeneration.load() != generation;
                });
            complete = m_sendComplete;
        }
        if (m_stopSignalled || m_stopGeneration.load() != generation)
            throw CThreadExeption(CThreadExeption::PortStopped);
        if (complete)
            return true;
        if (m_kind == UsbRadio) {
            // A radio that has not taken the bytes within a slice is closed;
            // the next open links it anew.
            m_radio->Close();
            return true;
        }
        if (ms != NoLimit && m_clock->nowMs() >= deadline)
            return false;
    }
    return false;
}

bool CCommPort::SetBaudRate(quint32 baud, char parity, int dataBits, int stopBits)
{
    if (m_kind != Serial)
        return false;
    {
        std::lock_guard settings(m_settingsLock);
        if (m_fd >= 0)
            ::tcdrain(m_fd);
    }
    Stop();
    quint32 oldBaud;
    char oldParity;
    int oldData, oldStop;
    bool ok;
    {
        std::lock_guard settings(m_settingsLock);
        oldBaud = m_baud, oldParity = m_parity, oldData = m_dataBits, oldStop = m_stopBits;
        m_baud = baud, m_parity = parity, m_dataBits = dataBits, m_stopBits = stopBits;
        ok = OpenByName();
        if (!ok) {
            m_baud = oldBaud, m_parity = oldParity, m_dataBits = oldData, m_stopBits = oldStop;
            if (OpenByName()) {
                m_running = true;
                Start();
            }
        }
    }
    if (ok) {
        m_running = true;
        ok = Start();
    }
    const QString rate = QStringLiteral("%1%2%3 %4 Bd")
                             .arg(dataBits)
                             .arg(QChar::fromLatin1(parity))
                             .arg(stopBits)
                             .arg(baud);
    m_log.dashLine(ok ? QStringLiteral("BAUDRATE : ") + rate
                      : QStringLiteral("BAUD ERROR : ") + rate + " failed");
    return ok;
}

quint32 CCommPort::GetBaudRate() const
{
    std::lock_guard settings(m_settingsLock);
    return m_baud;
}

QString CCommPort::GetPortName() const
{
    std::lock_guard settings(m_settingsLock);
    return m_name;
}

bool CCommPort::IsConnected() const
{
    switch (m_kind.load()) {
    case Serial:
    case Tcp:
        return true;
    case UsbRadio:
        return m_radio->VersionOk();
    default:
        return false;
    }
}

void CCommPort::SuspendUsbReceive()
{
    if (m_kind == UsbRadio)
        m_radio->DisableReceive();
}

void CCommPort::ResumeUsbAfterReset()
{
    if (m_kind != UsbRadio)
        return;
    m_radio->WaitReattach();
    m_radio->EnableReceive();
}

quint32 CCommPort::ByteTimeMs(quint32 count) const
{
    std::lock_guard settings(m_settingsLock);
    quint32 bits = 10, rate = 38400;
    if (m_kind == Serial) {
        bits = 1 + quint32(m_dataBits) + (m_parity != 'N' && m_parity != 'n' ? 1 : 0) + 1 +
               (m_stopBits == 2 ? 1 : 0);
        rate = m_baud;
    }
    return (count * bits * 1000 + rate / 2) / rate;
}

quint32 CCommPort::BytesInMs(quint32 ms) const
{
    std::lock_guard settings(m_settingsLock);
    quint32 bits = 10, rate = 38400;
    if (m_kind == Serial) {
        bits = 1 + quint32(m_dataBits) + (m_parity != 'N' && m_parity != 'n' ? 1 : 0) + 1 +
               (m_stopBits == 2 ? 1 : 0);
        rate = m_baud;
    }
    return ms * rate / (bits * 1000) + 1;
}

bool CCommPort::StartLog(const QString &path)
{
    return m_log.StartLog(path);
}

void CCommPort::StopLog()
{
    m_log.StopLog();
}
