/*
 * Carries the worker's bytes to the device and back. Write fills the send ring and kicks the send
 * thread, which hands chunks to the open backend; the receive thread fills the other ring for
 * ReadByte and WaitForData. Open connects, Start sets both threads going, and Stop waits for them
 * before it closes the connection. m_mutex covers thread states, kicks and send-complete,
 * m_rxMutex the waits on received data, and m_settingsLock the line settings and backend changes.
 * A fault clears m_running alone, whereas Stop also raises a flag and a generation count that make
 * the worker's waits throw CThreadExeption.
 */
#include "CCommPort.h"

#include "AddressStrings.h"
#include "CThreadExeption.h"
#include "ComPortMap.h"

#include <QScopeGuard>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Adds one to the eventfd's counter, which makes it readable for poll(). The result is ignored
// because a non-blocking write fails only when the counter is full, and then the descriptor is
// readable anyway. A negative fd, the value the members start with, is skipped.
void signalFd(int fd)
{
    if (fd >= 0) {
        const quint64 one = 1;
        [[maybe_unused]] ssize_t n = ::write(fd, &one, sizeof one);
    }
}

// One read takes the whole counter and sets it to zero, so several wakes that piled up count as
// one. With nothing pending the non-blocking read fails at once instead of stalling the thread.
void drainFd(int fd)
{
    quint64 value;
    [[maybe_unused]] ssize_t n = ::read(fd, &value, sizeof value);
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
    portbackend::Environment environment;
    environment.comPorts = m_comPorts;
    environment.host = m_host;
    environment.clock = m_clock;
    environment.log = &m_log;
    environment.radio = m_radio.get();
    environment.settleDelayMs = m_options.settleDelayMs;
    environment.connectCancel = m_connectCancel;
    environment.stopSignalled = &m_stopSignalled;
    environment.resolver = m_options.resolver;
    m_serial = std::make_unique<portbackend::SerialBackend>(environment);
    m_tcp = std::make_unique<portbackend::TcpBackend>(environment);
    m_usbRadio = std::make_unique<portbackend::UsbRadioBackend>(environment);
    m_alive = m_rxWake >= 0 && m_txWake >= 0 && m_connectCancel >= 0;
    if (!m_alive)
        return;
    // Held before the thread exists, so threadLoop can't get past its own lock until wait_for lets
    // go of the mutex. Each thread has 3000 ms to report idle; if one doesn't, m_threadsStarted
    // stays false, and Start then refuses while Stop returns without waiting.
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
        // m_alive changes under m_mutex so that a thread can't test it, find it still true and
        // fall asleep just after the notification went out.
        std::lock_guard lock(m_mutex);
        m_alive = false;
    }
    // Stop lowers the stop flag again once both threads are idle, so it is raised afresh here. The
    // wake descriptors are closed only after both joins, since the threads poll them.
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
        // The empty critical section is needed: WaitForData tests m_running under m_rxMutex, so
        // passing through that mutex after the change means the waiter either sees the new value
        // or is already asleep when the notification comes. Without it the wake could be lost for
        // a whole slice.
        std::lock_guard lock(m_rxMutex);
    }
    m_rxCv.notify_all();
    if (!on)
        wakeThreads();
}

void CCommPort::signalStop(bool on)
{
    if (on) {
        // The flag may be raised and lowered again while a waiter has not yet run. The generation
        // never goes back, so a wait that noted it on entry still learns that a stop took place.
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
    m_rxRing.clear(ClearedRingByte);
    m_txRing.clear(ClearedRingByte);
}

// Drops what both rings hold and also reports the send as complete, because a count left over from
// discarded bytes would keep WaitSendComplete waiting for something that can't be sent any more.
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

// Counts down what ExpectSend announced: after ExpectSend(10), chunks of 6 and 4 leave 4 and then
// 0 pending, and the second one completes the send. Reset can zero the count in between, so a
// result below zero is brought back to zero. The notification also wakes a Write that waits for
// room in the ring.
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
    m_line.name = name;
    m_line.baud = baud;
    m_line.parity = parity;
    m_line.dataBits = dataBits;
    m_line.stopBits = stopBits;
    const bool ok = OpenByName();
    // The threads stay asleep although m_running is now set, because they also wait for a new
    // m_wakeSeq, which Start provides. Start finds the flag set and doesn't open the port a second
    // time.
    m_running = ok;
    return ok;
}

portbackend::Backend *CCommPort::backendFor(const QString &name)
{
    // By the name's form: the TCP backend looks a host name up itself.
    if (!addressstrings::IsComPortName(name).isEmpty())
        return m_serial.get();
    if (addressstrings::IsUsbRadioHost(name))
        return m_usbRadio.get();
    return m_tcp.get();
}

QString CCommPort::OpenFailure() const
{
    std::lock_guard settings(m_settingsLock);
    return m_openFailure;
}

bool CCommPort::OpenByName()
{
    // Open and SetBaudRate already hold this lock when they call here, which is why the mutex has
    // to be recursive.
    std::lock_guard settings(m_settingsLock);
    m_kind = Closed;
    CloseConnection();
    portbackend::Backend *backend = backendFor(m_line.name);
    const bool ok = backend->open(m_line);
    m_openFailure = ok ? QString() : backend->failure();
    if (ok) {
        // Published only after a successful open, so after a failed one current() stays nullptr
        // and the kind stays Closed.
        m_backend = backend;
        m_kind = backend->kind();
    }
    Reset();
    return ok;
}

void CCommPort::CloseConnection()
{
    std::lock_guard settings(m_settingsLock);
    // The pointer is taken out before the backend is closed, so a second call finds nullptr and
    // does nothing. Stop and the destructor both rely on this.
    if (portbackend::Backend *backend = m_backend.exchange(nullptr))
        backend->close();
}

// Works without m_settingsLock on purpose: OpenByName holds it for the whole of backend->open(),
// so taking it here would wait for the very connect that is to be aborted.
void CCommPort::CancelConnect()
{
    signalFd(m_connectCancel);
}

// --- start and stop -------------------------------------------------------

bool CCommPort::Start()
{
    if (!m_threadsStarted)
        return false;
    if (m_rxActive || m_txActive)
        Stop();
    Reset();
    // Still set after a plain Open; cleared by Stop or by a fault, in which case the port is
    // opened again from the settings kept in m_line.
    if (!m_running) {
        if (!OpenByName())
            return false;
    }
    // Must come before the new m_wakeSeq. A thread that woke with the stop still raised would skip
    // its work loop and go straight back to idle.
    signalStop(false);
    std::unique_lock lock(m_mutex);
    m_running = true;
    ++m_wakeSeq;
    m_cv.notify_all();
    // Ends when both threads are active, or early when one of them found that the backend can't
    // run and cleared m_running. The final test turns that second case into a failure.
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
    {
        std::lock_guard settings(m_settingsLock);
        if (portbackend::Backend *backend = current())
            backend->interrupt();
    }
    bool idle;
    quint32 txBegan;
    {
        // The threads are awaited one after the other, each for up to 3000 ms, so a Stop with both
        // of them stuck takes about six seconds and returns false.
        std::unique_lock lock(m_mutex);
        idle = m_cv.wait_for(lock, std::chrono::milliseconds(ThreadAnswerMs),
                             [this] { return !m_rxActive; });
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
    // A thread that did not answer in time keeps the stop raised, so it leaves its loop as soon as
    // its device call returns. If both are idle the flag drops, while the raised generation still
    // ends the worker's waits.
    signalStop(m_rxActive || m_txActive);
    {
        std::lock_guard settings(m_settingsLock);
        if (portbackend::Backend *backend = current())
            backend->stopped();
        CloseConnection();
        Reset();
        m_kind = Closed;
    }
    return idle;
}

// --- threads --------------------------------------------------------------

void CCommPort::threadLoop(bool sender)
{
    std::atomic<bool> &active = sender ? m_txActive : m_rxActive;
    bool &idleFlag = sender ? m_txIdle : m_rxIdle;
    bool &ended = sender ? m_txEnded : m_rxEnded;
    // The last m_wakeSeq this thread acted on. Each Start raises the sequence by one, so a thread
    // runs once for each start and doesn't run again just because m_running is still set.
    quint64 seen = 0;
    std::unique_lock lock(m_mutex);
    ended = false;
    while (m_alive) {
        // Each lap begins parked. The sender also empties its ring, so bytes left from an earlier
        // run never go out on a new connection, and whoever waits for them is released.
        idleFlag = true;
        if (sender) {
            m_txRing.reset();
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
            // The purge takes m_settingsLock and may last a while, so m_mutex is let go. Only the
            // kicks counted beforehand are answered: if m_kickSeq was 5 and a write makes it 6
            // meanwhile, the acknowledgement is 5 and the loop comes round again.
            lock.unlock();
            purgeIdle();
            lock.lock();
            m_kickAck = kicked;
            m_cv.notify_all();
            continue;
        }
        seen = m_wakeSeq;
        if (!m_alive)
            break;
        idleFlag = false;
        const portbackend::Backend *backend = current();
        // Start and Stop wait on this flag. Without a backend that can run, m_running is cleared
        // too, which lets Start give up at once rather than after its timeout.
        active = m_running && backend && backend->canRun();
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

void CCommPort::purgeIdle()
{
    std::lock_guard settings(m_settingsLock);
    if (portbackend::Backend *backend = current(); backend && backend->purgeIdle())
        ++m_idlePurges;
}

// Wakes the send thread and waits until it has answered this kick or a later one; with kicks 7 and
// 8 outstanding, an acknowledgement of 8 releases both callers. The eventfd is written as well as
// m_cv because the thread may be in poll(), where a condition variable doesn't reach it.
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

void CCommPort::acknowledgeKicks()
{
    std::lock_guard lock(m_mutex);
    m_kickAck = m_kickSeq;
    m_cv.notify_all();
}

bool CCommPort::Write(const quint8 *bytes, int count)
{
    if (!m_running || count < 1)
        return m_running;
    // Announced before the first byte enters the ring. Otherwise the send thread could count bytes
    // down before they were counted up, and the send would never be seen as complete.
    ExpectSend(count);
    int copied = 0, sinceKick = 0;
    while (copied < count && m_alive && m_running) {
        // Read before the push: if the send thread frees room between a failed push and the wait
        // below, the index already differs from r and the wait ends immediately.
        const quint32 r = m_txRing.readIndex();
        const int n = m_txRing.push(bytes + copied, count - copied);
        if (n > 0) {
            copied += n;
            sinceKick += n;
            continue;
        }
        // The send thread may be asleep without knowing of the new bytes, so it is kicked before
        // waiting for room. A write of 40000 bytes can't fit the 32768-byte ring at once and would
        // otherwise stand still here.
        if (sinceKick) {
            kick();
            sinceKick = 0;
        }
        // The ring is full: sleep until the send thread frees room.
        std::unique_lock lock(m_mutex);
        m_cv.wait_for(lock, std::chrono::milliseconds(WaitSliceMs),
                      [&] { return m_txRing.readIndex() != r || !m_running || !m_alive; });
    }
    // The result tells whether the send thread answered, not whether the bytes have left;
    // WaitSendComplete is there for that.
    return kick();
}

bool CCommPort::waitWritable(int fd)
{
    pollfd fds[2] = {{fd, POLLOUT, 0}, {m_txWake, POLLIN, 0}};
    for (;;) {
        const int r = ::poll(fds, 2, -1);
        if (r < 0 && errno == EINTR)
            continue;
        // Looked at before the device, so a stop wins over a writable descriptor. Any other wake
        // is a kick, answered here so that Write isn't held up while the device is busy.
        if (fds[1].revents) {
            drainFd(m_txWake);
            if (stopRequested() || !m_running)
                return false;
            acknowledgeKicks();
        }
        // An error or hang-up counts as writable too: the send that follows then fails and reports
        // the cause.
        if (fds[0].revents & (POLLOUT | POLLERR | POLLHUP))
            return true;
    }
}

void CCommPort::sendPass()
{
    {
        std::unique_lock lock(m_mutex);
        m_kickAck = m_kickSeq;
        m_cv.notify_all();
        // The predicate runs under m_mutex at every notification, so it can also answer kicks that
        // arrive while the ring is empty.
        m_cv.wait(lock, [&] {
            if (m_kickAck != m_kickSeq) {
                m_kickAck = m_kickSeq;
                m_cv.notify_all();
            }
            return !m_txRing.empty() || m_stopSignalled || !m_running || !m_alive;
        });
        if (m_stopSignalled || !m_running)
            return;
    }
    // A wake swallowed here isn't lost: Stop sets its flags before it writes the descriptor, and
    // the loop tests those flags after this read.
    drainFd(m_txWake);
    portbackend::Backend *backend = current();
    while (backend && m_running && !m_stopSignalled) {
        const int n = std::min(m_txRing.readSpan(), MaxChunk);
        if (n == 0)
            break;
        const quint8 *bytes = m_txRing.readPtr();
        int sent = 0;
        const int fd = backend->descriptor();
        bool ok = fd < 0 || waitWritable(fd);
        if (ok)
            ok = backend->send(bytes, n, &sent);
        if (!ok) {
            if (stopRequested())
                return;
            // Saved first, because taking the lock and the calls after it may overwrite errno.
            const int error = errno;
            {
                std::lock_guard settings(m_settingsLock);
                backend->sendFault(error, m_line.name, m_running);
            }
            {
                std::lock_guard lock(m_mutex);
                m_txRing.dropAll();
            }
            setRunning(false);
            return;
        }
        sent = std::min(sent, n);
        if (sent > 0) {
            // The log reads the bytes in place, so it comes before commitRead, after which Write
            // may overwrite them.
            m_log.data(CTrafficLog::Send, bytes, sent);
            m_txRing.commitRead(sent);
            m_clock->bytesWritten(sent);
            OnBytesSent(sent);
        }
        acknowledgeKicks();
    }
}

bool CCommPort::waitForReceiveSpace()
{
    // Bytes that do not fit wait in the driver or the socket; the reader
    // wakes us when it frees room.
    m_rxWantsSpace = true;
    std::unique_lock lock(m_rxMutex);
    // Sliced, so that if ReadByte looks at m_rxWantsSpace too early and sends no wake, the delay
    // is one slice at most. With no room after that the result is false, and the callers test the
    // running and stop flags again.
    m_rxCv.wait_for(lock, std::chrono::milliseconds(WaitSliceMs),
                    [&] { return m_rxRing.writeRoom() > 0 || m_stopSignalled || !m_running; });
    m_rxWantsSpace = false;
    return m_rxRing.writeRoom() > 0;
}

// The backend has already written the bytes at the ring's write position; they are logged there
// and only then committed, which makes them visible to ReadByte.
void CCommPort::storeReceived(int count)
{
    m_log.data(CTrafficLog::Receive, m_rxRing.writePtr(), count);
    m_rxRing.commitWrite(count);
    m_clock->bytesRead(count);
    {
        std::lock_guard lock(m_rxMutex);
        m_dataSet = true;
    }
    m_rxCv.notify_all();
}

void CCommPort::receivePass()
{
    portbackend::Backend *backend = current();
    if (!backend)
        return;
    if (backend->descriptor() >= 0)
        receiveFromDescriptor(backend);
    else
        receiveByPolling(backend);
}

void CCommPort::receiveByPolling(portbackend::Backend *backend)
{
    while (m_running && !m_stopSignalled) {
        const int space = m_rxRing.writeRoom();
        if (space == 0) {
            waitForReceiveSpace();
            continue;
        }
        const int n = backend->receive(m_rxRing.writePtr(), space, 0);
        if (n > 0) {
            storeReceived(n);
            continue;
        }
        // The transport has no notification: ask it every millisecond,
        // sleeping on the wake descriptor so Stop is seen at once.
        pollfd wake{m_rxWake, POLLIN, 0};
        if (::poll(&wake, 1, 1) > 0)
            drainFd(m_rxWake);
    }
}

void CCommPort::receiveFromDescriptor(portbackend::Backend *backend)
{
    pollfd fds[2] = {{backend->descriptor(), POLLIN, 0}, {m_rxWake, POLLIN, 0}};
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
        // Reads on until the backend has nothing more, so one poll() serves a whole burst. With
        // the ring still full it goes back to the outer loop, where a stop is noticed.
        for (;;) {
            if (m_rxRing.writeRoom() == 0 && !waitForReceiveSpace())
                break;
            const int n =
                backend->receive(m_rxRing.writePtr(), m_rxRing.writeRoom(), fds[0].revents);
            if (n > 0) {
                storeReceived(n);
                continue;
            }
            if (n == 0)
                break;
            // A closed connection, a hung-up line or a read error: the port
            // stops running and the worker notices on its next wait.
            {
                std::lock_guard settings(m_settingsLock);
                backend->receiveFault();
            }
            // Clears running without signalling a stop, so WaitForData still hands over bytes
            // already in the ring and then returns false instead of throwing.
            setRunning(false);
            return;
        }
    }
}

// --- the worker's side ----------------------------------------------------

int CCommPort::ReadByte()
{
    const int b = m_rxRing.pop();
    if (b < 0) {
        std::lock_guard lock(m_rxMutex);
        m_dataSet = !m_rxRing.empty();
        return -1;
    }
    // The mutex is touched only when the receive thread has asked for room, which keeps the
    // ordinary byte-by-byte read free of locking.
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
        // The device side is flushed before the ring. The other way round, the receive thread
        // could refill the emptied ring with old bytes.
        std::lock_guard settings(m_settingsLock);
        if (portbackend::Backend *backend = current())
            backend->flushInput();
    }
    std::lock_guard lock(m_rxMutex);
    m_rxRing.dropAll();
    m_dataSet = false;
    m_rxCv.notify_all();
}

bool CCommPort::WaitForData(quint32 ms)
{
    const quint64 generation = m_stopGeneration.load();
    // Counted once the generation is taken: from then on a Stop ends this
    // wait with CThreadExeption.
    ++m_dataWaiters;
    const auto leave = qScopeGuard([this] { --m_dataWaiters; });
    const quint64 deadline = m_clock->nowMs() + ms;
    for (;;) {
        const quint64 now = m_clock->nowMs();
        // With ms = 1200 and a clock in step with real time, the slices are at most 500, 500 and
        // 200 ms. With ms = 0 the ring is tested once. NoLimit ignores the deadline and repeats
        // full slices.
        const quint64 left = ms == NoLimit ? WaitSliceMs : (deadline > now ? deadline - now : 0);
        bool data;
        {
            std::unique_lock lock(m_rxMutex);
            m_rxCv.wait_for(lock, m_clock->realSpan(std::min<quint64>(left, WaitSliceMs)), [&] {
                return !m_rxRing.empty() || !m_running || m_stopSignalled ||
                       m_stopGeneration.load() != generation;
            });
            // The ring itself tells: a set flag whose bytes were read already
            // would end every slice at once.
            data = !m_rxRing.empty();
        }
        // Tested before the data, so a stop ends the job even when bytes are ready.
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

// Runs its full time even if the port closes through a fault, since m_running isn't tested.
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
            m_cv.wait_for(lock, m_clock->realSpan(std::min<quint64>(left, WaitSliceMs)), [&] {
                return m_sendComplete || !m_running || m_stopSignalled ||
                       m_stopGeneration.load() != generation;
            });
            complete = m_sendComplete;
        }
        // Must precede the test of complete: Stop's Reset marks the send complete, and dropped
        // bytes would otherwise be reported as sent.
        if (m_stopSignalled || m_stopGeneration.load() != generation)
            throw CThreadExeption(CThreadExeption::PortStopped);
        if (complete)
            return true;
        if (portbackend::Backend *backend = current(); backend && backend->giveUpStalledSend())
            return true;
        if (ms != NoLimit && m_clock->nowMs() >= deadline)
            return false;
    }
    return false;
}

bool CCommPort::SetBaudRate(quint32 baud, char parity, int dataBits, int stopBits)
{
    {
        std::lock_guard settings(m_settingsLock);
        portbackend::Backend *backend = current();
        if (!backend || !backend->hasRate())
            return false;
        backend->drain();
    }
    // Called with the settings lock released, because the threads take that lock when they report
    // a fault or purge, and Stop waits for them.
    Stop();
    bool ok;
    {
        std::lock_guard settings(m_settingsLock);
        const portbackend::LineSettings old = m_line;
        m_line.baud = baud, m_line.parity = parity;
        m_line.dataBits = dataBits, m_line.stopBits = stopBits;
        ok = OpenByName();
        if (!ok) {
            // The old settings are opened again and the port restarted, so a refused rate leaves
            // the former connection in use where possible; the result is still false.
            m_line = old;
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
    // For 8 data bits, parity E, 1 stop bit and 19200 baud this gives "8E1 19200 Bd".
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
    return m_line.baud;
}

QString CCommPort::GetPortName() const
{
    std::lock_guard settings(m_settingsLock);
    return m_line.name;
}

bool CCommPort::IsConnected() const
{
    const portbackend::Backend *backend = current();
    return backend && backend->isConnected();
}

void CCommPort::SuspendUsbReceive()
{
    if (portbackend::Backend *backend = current())
        backend->suspendReceive();
}

void CCommPort::ResumeUsbAfterReset()
{
    if (portbackend::Backend *backend = current())
        backend->resumeAfterReset();
}

void CCommPort::lineTiming(quint32 *bits, quint32 *rate) const
{
    std::lock_guard settings(m_settingsLock);
    const portbackend::Backend *backend = current();
    if (backend) {
        backend->timing(m_line, bits, rate);
    } else {
        *bits = 10;
        *rate = 38400;
    }
}

// Adding half the rate rounds to the nearest millisecond. At 10 bits and 38400 baud, 10 bytes give
// 119200 / 38400 = 3, while a single byte gives 0.
quint32 CCommPort::ByteTimeMs(quint32 count) const
{
    quint32 bits, rate;
    lineTiming(&bits, &rate);
    return (count * bits * 1000 + rate / 2) / rate;
}

// The added one makes up for the fraction cut off by the division, so the result is at least 1.
// For 10 ms at 10 bits and 38400 baud it is 384000 / 10000 = 38, plus 1, so 39.
quint32 CCommPort::BytesInMs(quint32 ms) const
{
    quint32 bits, rate;
    lineTiming(&bits, &rate);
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
