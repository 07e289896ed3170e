#include "CCommPort.h"
#include "BusClock.h"
#include "CThreadExeption.h"
#include "ComPortMap.h"
#include "FakePort.h"
#include "PortTestSupport.h"
#include "QueuedMessageBoxes.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QThread>

#include <gtest/gtest.h>

#include <future>
#include <mutex>

#include <atomic>

#include <thread>

using namespace porttest;

namespace {

QByteArray pattern(int size)
{
    QByteArray bytes(size, 0);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 256) & 0xFF);
    return bytes;
}

// A port on COM9, which the port map sends to a fresh pseudo-terminal.
struct PtyPortFixture : ::testing::Test
{
    Pty pty;
    std::unique_ptr<ComPortMap> map;
    std::unique_ptr<CCommPort> port;

    void SetUp() override
    {
        ASSERT_FALSE(pty.path.isEmpty());
        qputenv("TAVRO_COMPORTS", ("COM9=" + pty.path).toUtf8());
        map = std::make_unique<ComPortMap>(testsupport::scratchDir() + "/comports.ini");
        CCommPort::Options o;
        o.comPorts = map.get();
        o.settleDelayMs = 1;
        port = std::make_unique<CCommPort>(std::move(o));
        ASSERT_TRUE(port->threadsStarted());
    }
    void TearDown() override
    {
        port.reset();
        qunsetenv("TAVRO_COMPORTS");
    }
};

TEST_F(PtyPortFixture, FortyThousandBytesPassTheSendRingInOrder)
{
    ASSERT_TRUE(port->Open("com9", 115200));
    ASSERT_TRUE(port->Start());
    EXPECT_EQ(port->kind(), CCommPort::Serial);
    const QByteArray bytes = pattern(40000);
    QByteArray got;
    std::thread reader([&] { got = readFd(pty.master, bytes.size()); });
    EXPECT_TRUE(
        port->Write(reinterpret_cast<const quint8 *>(bytes.constData()), int(bytes.size())));
    EXPECT_TRUE(port->WaitSendComplete(5000));
    reader.join();
    EXPECT_EQ(got.size(), bytes.size());
    EXPECT_TRUE(got == bytes) << "in order, none lost";
    EXPECT_EQ(port->bytesSent(), 40000u);

    writeFd(pty.master, QByteArray::fromHex("fb112102"));
    ASSERT_TRUE(port->WaitForData(2000));
    QByteArray in;
    for (int i = 0; i < 200 && in.size() < 4; ++i) {
        const int b = port->ReadByte();
        if (b >= 0)
            in.append(char(b));
        else
            port->WaitForData(50);
    }
    EXPECT_EQ(in.toHex(), "fb112102");
    EXPECT_EQ(port->ReadByte(), -1);
}

// A write to a port that is open but not started finds the send thread idle:
// the line is purged, so bytes the device sent before the start never reach
// the receive ring, and the written bytes are dropped with the ring.
TEST_F(PtyPortFixture, WriteBeforeStartPurgesTheLine)
{
    ASSERT_TRUE(port->Open("COM9", 115200));
    writeFd(pty.master, QByteArray::fromHex("fb11210201"));
    // Let the bytes reach the line's input queue before the purge.
    pollfd p{pty.slave, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 2000), 1);
    const quint8 byte = 0x55;
    EXPECT_TRUE(port->Write(&byte, 1));
    EXPECT_EQ(port->idlePurges(), 1);
    ASSERT_TRUE(port->Start());
    // What was on the line does not come: a byte sent after the start is
    // the first to arrive.
    writeFd(pty.master, QByteArray::fromHex("7e"));
    ASSERT_TRUE(port->WaitForData(2000));
    EXPECT_EQ(port->ReadByte(), 0x7E);
    EXPECT_EQ(port->ReadByte(), -1);
    // Nor does the byte written before the start go out: the next byte on
    // the line is one written after it.
    EXPECT_EQ(port->bytesSent(), 0u);
    writeFd(pty.slave, QByteArray::fromHex("7f"));
    EXPECT_EQ(readFd(pty.master, 1).toHex(), "7f");
}

TEST_F(PtyPortFixture, TimingAtTheLineRate)
{
    EXPECT_EQ(port->ByteTimeMs(48), 13u) << "without a line: 10 bits at 38400 Bd";
    ASSERT_TRUE(port->Open("COM9", 9600));
    EXPECT_EQ(port->ByteTimeMs(10), 10u);
    EXPECT_EQ(port->BytesInMs(100), 97u);
}

TEST_F(PtyPortFixture, StopDuringAWaitThrowsCode3)
{
    ASSERT_TRUE(port->Open("COM9", 9600));
    ASSERT_TRUE(port->Start());
    int code = 0;
    std::atomic<bool> waiting{false};
    std::thread worker([&] {
        try {
            waiting = true;
            port->WaitForData(CommPortApi::NoLimit);
        } catch (const CThreadExeption &e) {
            code = e.code();
        }
    });
    // The stop must find the worker inside its wait: a stop that comes first
    // leaves a port that is simply not running. Under load the thread may
    // take a while to get there, so the test waits until the port counts it
    // as waiting.
    while (!waiting || port->dataWaiters() == 0)
        QThread::msleep(1);
    EXPECT_TRUE(port->Stop());
    worker.join();
    EXPECT_EQ(code, CThreadExeption::PortStopped);
    EXPECT_FALSE(port->IsRunning());
    EXPECT_FALSE(port->WaitForData(10)) << "after the stop a wait just fails";
}

TEST_F(PtyPortFixture, StopEndsASleepAtOnce)
{
    ASSERT_TRUE(port->Open("COM9", 9600));
    ASSERT_TRUE(port->Start());
    int code = 0;
    std::atomic<bool> sleeping{false};
    QElapsedTimer slept;
    std::thread worker([&] {
        slept.start();
        try {
            sleeping = true;
            port->Sleep(60000);
        } catch (const CThreadExeption &e) {
            code = e.code();
        }
    });
    while (!sleeping || port->dataWaiters() == 0)
        QThread::msleep(1);
    EXPECT_TRUE(port->Stop());
    worker.join();
    testsupport::printTime("slept_ms", slept.elapsed());
    // A sleep that lasts its time returns; only a stop ends one by throwing.
    EXPECT_EQ(code, CThreadExeption::PortStopped) << "the stop, not the time, ended the sleep";
}

TEST_F(PtyPortFixture, SleepLastsItsTimeWhateverArrives)
{
    // The port's time stands still until it has taken in the bytes, then
    // moves on by a step at each look: the bytes arrive during the sleep,
    // and the sleep still lasts its time.
    struct ArrivalClock : BusClock
    {
        quint64 nowMs() const override
        {
            if (received.load() < 2)
                return now.load();
            return now.fetch_add(10) + 10;
        }
        std::chrono::milliseconds realSpan(quint64) const override
        {
            return std::chrono::milliseconds(1);
        }
        void bytesRead(int count) const override { received += count; }
        mutable std::atomic<quint64> now{0};
        mutable std::atomic<int> received{0};
    } clock;
    CCommPort::Options o;
    o.comPorts = map.get();
    o.settleDelayMs = 1;
    o.clock = &clock;
    port = std::make_unique<CCommPort>(std::move(o));
    // The port goes before its clock.
    const auto drop = qScopeGuard([&] { port.reset(); });
    ASSERT_TRUE(port->Open("COM9", 9600));
    ASSERT_TRUE(port->Start());
    writeFd(pty.master, QByteArray::fromHex("fb11"));
    port->Sleep(200);
    EXPECT_EQ(clock.received.load(), 2);
    EXPECT_GE(clock.now.load(), 200u) << "received bytes do not end the sleep";
    EXPECT_EQ(port->ReadByte(), 0xFB);
}

TEST_F(PtyPortFixture, BaudChangeReopensAtTheNewRate)
{
    ASSERT_TRUE(port->Open("COM9", 9600));
    ASSERT_TRUE(port->Start());
    ASSERT_TRUE(port->SetBaudRate(38400, 'N', 8, 1));
    EXPECT_TRUE(port->IsRunning());
    termios t{};
    ::tcgetattr(pty.slave, &t);
    EXPECT_EQ(cfgetospeed(&t), speed_t(B38400));
    EXPECT_FALSE(port->SetBaudRate(12345, 'N', 8, 1));
    EXPECT_EQ(port->GetBaudRate(), 38400u) << "a refused rate restores the old one";
    EXPECT_TRUE(port->IsRunning());
}

TEST(CCommPort, ABusyOrMissingLineFailsAfterTheRetries)
{
    // Each look moves the time on by one pause, and the pauses between the
    // tries take no real time.
    struct PausingClock : BusClock
    {
        quint64 nowMs() const override
        {
            return now.fetch_add(portbackend::SerialBackend::OpenPauseMs);
        }
        std::chrono::milliseconds realSpan(quint64) const override
        {
            return std::chrono::milliseconds(0);
        }
        mutable std::atomic<quint64> now{1000};
    } clock;
    qputenv("TAVRO_COMPORTS", "COM8=/nonexistent/tty");
    ComPortMap map(testsupport::scratchDir() + "/comports.ini");
    CCommPort::Options o;
    o.comPorts = &map;
    o.clock = &clock;
    CCommPort port(std::move(o));
    const QString log = testsupport::scratchDir() + "/fail.log";
    port.StartLog(log);
    const quint64 start = clock.now.load();
    EXPECT_FALSE(port.Open("COM8", 9600));
    // It tried for the whole retry time.
    EXPECT_GE(clock.now.load() - start, quint64(portbackend::SerialBackend::OpenRetryMs));
    port.StopLog();
    qunsetenv("TAVRO_COMPORTS");
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains(" ms ---- OPEN FAILED COM8 8N1 9600 Bd\r\n"));
}

TEST(CCommPort, TcpPeerCloseClearsRunning)
{
    Listener listener;
    CCommPort port;
    ASSERT_TRUE(port.Open(QStringLiteral("127.0.0.1:%1").arg(listener.port), 9600));
    ASSERT_TRUE(port.Start());
    EXPECT_EQ(port.kind(), CCommPort::Tcp);
    const int peer = listener.accept();
    ASSERT_GE(peer, 0);
    const QByteArray bytes = pattern(40000);
    QByteArray got;
    std::thread reader([&] { got = readFd(peer, bytes.size()); });
    EXPECT_TRUE(port.Write(reinterpret_cast<const quint8 *>(bytes.constData()), int(bytes.size())));
    reader.join();
    EXPECT_TRUE(got == bytes);
    writeFd(peer, "\x01\x02");
    EXPECT_TRUE(port.WaitForData(2000));
    EXPECT_EQ(port.ReadByte(), 1);
    ::close(peer);
    for (int i = 0; i < 100 && port.IsRunning(); ++i)
        QThread::msleep(10);
    EXPECT_FALSE(port.IsRunning());
    EXPECT_EQ(port.ReadByte(), 2) << "what came before the close is still read";
    EXPECT_FALSE(port.WaitForData(1000));
}

namespace {

// Tells when the port announced its connect.
struct ConnectWatch : CommPortHost
{
    std::promise<void> connecting;
    std::once_flag announced;
    void showStatusAfter(const QString &, int) override
    {
        std::call_once(announced, [this] { connecting.set_value(); });
    }
};

} // namespace

TEST(CCommPort, CancelAbortsAHangingConnect)
{
    FullListener full;
    ConnectWatch watch;
    CCommPort::Options o;
    o.host = &watch;
    CCommPort port(std::move(o));
    auto connecting = watch.connecting.get_future();
    // The cancel comes once the connect is under way.
    std::thread canceller([&] {
        EXPECT_EQ(connecting.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        port.CancelConnect();
    });
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(port.Open(full.name(), 9600));
    testsupport::printTime("open_ms", timer.elapsed());
    // The kernel's own time-out (minutes away) would have left its error.
    EXPECT_EQ(port.OpenFailure().toStdString(), "")
        << "the cancel, not a time-out, ended the connect";
    canceller.join();
}

TEST(CCommPort, StopEndsAHangingConnectAtOnce)
{
    FullListener full;
    ConnectWatch watch;
    CCommPort::Options o;
    o.host = &watch;
    CCommPort port(std::move(o));
    auto connecting = watch.connecting.get_future();
    std::atomic<int> opened{-1};
    std::thread opener([&] { opened = port.Open(full.name(), 9600) ? 1 : 0; });
    connecting.wait();
    QElapsedTimer timer;
    timer.start();
    port.Stop();
    testsupport::printTime("stop_ms", timer.elapsed());
    opener.join();
    EXPECT_EQ(opened.load(), 0);
    // The kernel's own time-out (minutes away) would have left its error.
    EXPECT_EQ(port.OpenFailure().toStdString(), "")
        << "the stop, not a time-out, ended the connect";
}

namespace {

// A radio library that refuses every send until told otherwise and keeps
// what it took.
namespace refusingradio {
std::atomic<bool> refuse{true};
std::mutex lock;
QByteArray taken;
int32_t none()
{
    return 0;
}
int32_t index(int32_t)
{
    return 0;
}
int32_t send(const uint8_t *bytes, int32_t count)
{
    if (refuse)
        return -1;
    std::lock_guard guard(lock);
    taken.append(reinterpret_cast<const char *>(bytes), count);
    return count;
}
int32_t receive(uint8_t *, int32_t)
{
    return 0;
}
int32_t nothingWaiting(int32_t *waiting)
{
    *waiting = 0;
    return 0;
}
int32_t version(int32_t *v)
{
    v[0] = 1;
    v[1] = 0;
    v[2] = 6;
    return 0;
}
int32_t oneRadio(int32_t *count)
{
    *count = 1;
    return 0;
}
} // namespace refusingradio

} // namespace

TEST(CCommPort, ARadioSendRefusedAfterTheReopenIsDroppedNotSentLater)
{
    using namespace refusingradio;
    refuse = true;
    {
        std::lock_guard guard(lock);
        taken.clear();
    }
    CUsbRadio::Entries e;
    e.close = none;
    e.init = none;
    e.openRadio = index;
    e.closeRadio = index;
    e.sendData = send;
    e.receiveData = receive;
    e.newDataAvailable = nothingWaiting;
    e.getVersion = version;
    e.attachedRadios = oneRadio;
    auto radio = std::make_unique<CUsbRadio>(e);
    CUsbRadio::Timing quick;
    quick.openSettleMs = 1;
    radio->setTiming(quick);
    CCommPort::Options o;
    o.radio = std::move(radio);
    CCommPort port(std::move(o));
    ASSERT_TRUE(port.Open(QStringLiteral("USBDLL"), 9600));
    ASSERT_TRUE(port.Start());
    const quint8 stale[] = {0xFD, 0x21, 0x11, 0x02};
    ASSERT_TRUE(port.Write(stale, 4));
    EXPECT_TRUE(port.WaitSendComplete(2000)) << "the refused chunk counts as sent";
    refuse = false;
    const quint8 fresh[] = {0xFD, 0x22, 0x11, 0x02};
    ASSERT_TRUE(port.Write(fresh, 4));
    EXPECT_TRUE(port.WaitSendComplete(2000));
    port.Stop();
    std::lock_guard guard(lock);
    EXPECT_EQ(taken.toHex(), QByteArray("fd221102"));
}

namespace {
std::atomic<int> radioCloses{0};
int32_t countClose(int32_t)
{
    ++radioCloses;
    return 0;
}
} // namespace

// A port that opens another line in place of the radio lets go of the radio
// first, whether or not it was started.
TEST(CCommPort, OpeningAnotherLineClosesTheRadio)
{
    using namespace refusingradio;
    CUsbRadio::Entries e;
    e.close = none;
    e.init = none;
    e.openRadio = index;
    e.closeRadio = countClose;
    e.sendData = send;
    e.receiveData = receive;
    e.newDataAvailable = nothingWaiting;
    e.getVersion = version;
    e.attachedRadios = oneRadio;
    auto radio = std::make_unique<CUsbRadio>(e);
    CUsbRadio::Timing quick;
    quick.openSettleMs = 1;
    radio->setTiming(quick);
    CCommPort::Options o;
    o.radio = std::move(radio);
    CCommPort port(std::move(o));
    radioCloses = 0;
    ASSERT_TRUE(port.Open(QStringLiteral("USBDLL"), 9600));
    const int afterOpen = radioCloses;
    ASSERT_TRUE(port.Open(QStringLiteral("USBDLL"), 9600));
    EXPECT_EQ(radioCloses - afterOpen, 1) << "the first radio link goes before the new one";
    ASSERT_TRUE(port.Start());
    port.Stop();
    EXPECT_EQ(radioCloses - afterOpen, 2) << "the stop lets go of the radio";
}

TEST(CTrafficLog, ReproducesTheLogFormat)
{
    FakeClock clock;
    const QString path = testsupport::scratchDir() + "/traffic.log";
    {
        CTrafficLog log(&clock);
        ASSERT_TRUE(log.StartLog(path));
        clock.now += 5;
        log.dashLine("COM3 8N1 9600 Bd");
        clock.now += 7;
        const QByteArray sent = QByteArray::fromHex("ffff fd2111 02 180a fe");
        log.data(CTrafficLog::Send, reinterpret_cast<const quint8 *>(sent.constData()),
                 int(sent.size()));
        clock.now += 13;
        const QByteArray chunk = QByteArray::fromHex("fb2111020034 12fe fb21");
        log.data(CTrafficLog::Receive, reinterpret_cast<const quint8 *>(chunk.constData()),
                 int(chunk.size()));
        clock.now += 50;
        log.data(CTrafficLog::Receive, reinterpret_cast<const quint8 *>("\xfe"), 1);
        clock.now += 10;
        log.data(CTrafficLog::Receive, reinterpret_cast<const quint8 *>("\x01"), 1);
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    const QByteArray head = "       0 ms ---- LOG start : ";
    ASSERT_TRUE(text.startsWith(head)) << text.constData();
    const int afterDate = int(text.indexOf("   \r\n"));
    ASSERT_GT(afterDate, 0);
    EXPECT_EQ(afterDate - head.size(), 24) << "Www Mmm dd hh:mm:ss yyyy";
    const QByteArray body = text.mid(afterDate + 3);
    EXPECT_EQ(body.left(body.indexOf("\r\n      85 ms ---- LOG stop : ")),
              "\r\n       5 ms ---- COM3 8N1 9600 Bd"
              "\r\n      12 ms  ==> FF FF FD 21 11 02 18 0A FE"
              "\r\n      25 ms <==  FB 21 11 02 00 34 12 FE"
              "\r\n      25 ms <==  FB 21"
              "\r\n      75 ms <==  FE 01");
    EXPECT_TRUE(text.endsWith("\r\n"));
}

TEST(QueuedMessageBoxes, BoxesFromPortThreadsRunOnTheUiThread)
{
    QObject context;
    Qt::HANDLE shownOn = nullptr;
    QString shown;
    QueuedMessageBoxes boxes(&context, [&](const QString &text, const QString &title) {
        shownOn = QThread::currentThreadId();
        shown = title + ": " + text;
    });
    std::thread([&] {
        boxes.messageBox("ATTENTION:  Error 8 (COM3)\n\nx", "Communication Error");
    }).join();
    EXPECT_TRUE(shown.isEmpty()) << "nothing runs on the port thread";
    QCoreApplication::processEvents();
    EXPECT_EQ(shownOn, QThread::currentThreadId());
    EXPECT_TRUE(shown.startsWith("Communication Error: ATTENTION:"));
}

} // namespace
