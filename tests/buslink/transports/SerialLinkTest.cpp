// The serial port of the bus control on a pseudo-terminal: opening, the
// settings text, line events and a pulled adapter.

#include "PtyPair.h"
#include "SteppingClock.h"
#include "TransportFixture.h"

#include "W32Comms.h"
#include "WaitUntil.h"
#include "modDebugOutput.h"

#include <gtest/gtest.h>

#include <QScopeGuard>
#include <QSerialPort>
#include <QTimer>

#include <optional>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

constexpr int kCom = 31;

// Gives each test its own pseudo-terminal and a rig whose port kCom leads to the slave path. Tests
// set up what must hold at the opening first and then call openPort(). The rig is declared after
// the pseudo-terminal and so is destroyed before it.
class SerialLinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test works with an empty
        // slave path.
        ASSERT_TRUE(pty.isValid());
        rig.portMap.mapPort(kCom, pty.slavePath());
        rig.control.setCommPort(kCom);
        rig.recordEvents();
    }

    void TearDown() override { rig.transports.setPortOpen(false); }

    SerialLink &serial() { return rig.transports.serial(); }
    void openPort()
    {
        rig.transports.setPortOpen(true);
        // The host's flag takes what the port really reached, not what was asked for, so a failed
        // opening leaves it false.
        rig.host.open = rig.transports.PortOpen();
    }

    PtyPair pty;
    BusRig rig;
};

TEST_F(SerialLinkTest, OpeningFailuresAreShownWithTheControlsNameAndPort)
{
    struct Case
    {
        int com;
        bool alreadyOpen;
        QString text;
    };
    // COM 250 stands for /dev/ttyS249, which no machine has.
    const std::vector<Case> cases = {
        {250, false, QStringLiteral("Error 8002 (Invalid port number)")},
        {kCom, true, QStringLiteral("Error 8005 (Port already open)")},
    };
    rig.control.setAngezeigterName(QStringLiteral("Auxiliary port"));
    for (const Case &c : cases) {
        // Cleared for each case, so the count of one below means this case's box alone.
        rig.boxes.boxes.clear();
        rig.control.setCommPort(c.com);
        if (c.alreadyOpen)
            openPort();
        // Taken after openPort(): in the second case it is the type of the connection already
        // open, which the refused second opening must leave as it is.
        const int typeBefore = rig.control.connectionType();
        rig.transports.setPortOpen(true);
        ASSERT_EQ(rig.boxes.boxes.size(), 1u) << c.com;
        EXPECT_EQ(rig.boxes.boxes[0].text, c.text);
        EXPECT_EQ(rig.boxes.boxes[0].title, QStringLiteral("Auxiliary port (COM%1)").arg(c.com));
        EXPECT_EQ(rig.boxes.boxes[0].style, MsgBox::Exclamation);
        EXPECT_EQ(rig.control.connectionType(), typeBefore);
        EXPECT_FALSE(rig.control.bNoDataLostWarning());
    }
}

TEST_F(SerialLinkTest, OpeningDiscardsWaitingInputOnlyWhenAsked)
{
    // Both passes put "stale" on the line before opening and "new" after it. With the flag only
    // "new" comes through; without it both arrive joined, as "stalenew".
    for (const bool clear : {true, false}) {
        serial().clearComOnOpen = clear;
        QByteArray received;
        auto c = QObject::connect(&rig.control, &KelvoComm::ByteReceived,
                                  [&](quint8 b, bool) { received.append(char(b)); });
        // The pseudo-terminal keeps input while nobody has it open.
        ASSERT_TRUE(pty.write("stale"));
        openPort();
        ASSERT_TRUE(rig.transports.PortOpen());
        ASSERT_TRUE(pty.write("new"));
        waitUntil([&] { return received.endsWith("new"); }, 2000);
        EXPECT_EQ(received, clear ? QByteArray("new") : QByteArray("stalenew")) << clear;
        // The port must be closed again before the next pass, whose "stale" has to wait on a line
        // that is not open.
        rig.transports.setPortOpen(false);
        // The handler refers to this pass's byte array, which ends with the pass, so the
        // connection must not outlive it.
        QObject::disconnect(c);
    }
}

TEST_F(SerialLinkTest, DataLostIsQuietOnlyWhileThePortOpens)
{
    // A report that comes while the opening lets events run.
    QTimer::singleShot(0, [&] { serial().onComm(SerialLink::EvOverrun); });
    openPort();
    EXPECT_TRUE(rig.events.errors.isEmpty());

    // The same report after the opening does reach the error event, so it is the opening that
    // silences it, not the kind of event. The list follows the order of the calls: overrun 1006,
    // framing 1004, break 1001.
    serial().onComm(SerialLink::EvOverrun);
    serial().onComm(SerialLink::EvFrame);
    serial().onComm(SerialLink::EvBreak);
    EXPECT_EQ(rig.events.errors, (QList<int>{1006, 1004, 1001}));
}

TEST_F(SerialLinkTest, LineEventsAreTracedAndRaisedByTheirNumbers)
{
    QByteArray traced;
    modDebugOutput out(QStringLiteral("t"), [&](const QByteArray &b) { traced += b; });
    out.debugOutputEnabled = true;
    // Works on a copy of the current services and replaces the trace alone, so the rig's other
    // services stay in place.
    KelvoComm::Services services = rig.control.services();
    services.trace = &out;
    rig.control.setServices(services);
    // An overflow discards input for this long; zero spares case 1008 the wait.
    serial().flushMs = 0;
    openPort();

    struct Case
    {
        int event;
        QByteArray trace;
        bool raised;
        bool tracedFirst;
    };
    // An overflow is raised before it is traced, every other error after.
    const std::vector<Case> cases = {
        {1001, "A Break was received", true, true},
        {1004, "Framing Error", true, true},
        {1006, "Data Lost", true, true},
        {1008, "Receive buffer overflow", true, false},
        {1009, "Parity Error", true, true},
        {1010, "Transmit buffer full", true, true},
        {1011, "Unexpected error retrieving DCB]", true, true},
        {1002, "", false, false}, // transmit buffer low, line changes, ...
        {3, "", false, false},
    };
    for (const Case &c : cases) {
        rig.events.errors.clear();
        traced.clear();
        bool tracedAtRaise = false;
        // Notes at the moment of the raise whether the case's text was already traced. For 1004 it
        // was, for 1008 the text comes only afterwards, although both end up with the same kind of
        // trace and event.
        auto conn = QObject::connect(&rig.control, &KelvoComm::errorDetected,
                                     [&](int) { tracedAtRaise = traced.contains(c.trace); });
        serial().onComm(c.event);
        // The handler holds references to locals of this pass and would otherwise still run in the
        // next case.
        QObject::disconnect(conn);
        // The first trace of the test is led by the program name.
        if (traced.startsWith("t: "))
            traced.remove(0, 3);
        EXPECT_EQ(traced, c.trace) << c.event;
        if (c.raised) {
            EXPECT_EQ(rig.events.errors, QList<int>{c.event});
            EXPECT_EQ(tracedAtRaise, c.tracedFirst) << c.event;
        } else {
            // For these events the order flag is not compared: nothing is raised, so the handler
            // has nothing to record.
            EXPECT_TRUE(rig.events.errors.isEmpty()) << c.event;
        }
    }
    EXPECT_TRUE(rig.boxes.boxes.empty());
}

TEST_F(SerialLinkTest, AnOverflowDiscardsInputForAWhile)
{
    // The flush waits on a stepped clock. Once it has nothing left to do,
    // bytes arrive; its time passes only after the port has read them all
    // (the line's input queue empty after a read) and dropped them.
    SteppingClock clock(1);
    KelvoComm::Services services = rig.control.services();
    services.clock = &clock;
    rig.control.setServices(services);
    openPort();
    serial().flushMs = 300;
    QByteArray received;
    QObject::connect(&rig.control, &KelvoComm::ByteReceived,
                     [&](quint8 b, bool) { received.append(char(b)); });
    // A second descriptor on the slave side, used to ask for the length of the input queue and not
    // to read from it. O_NOCTTY keeps the terminal from becoming the controlling one of the test
    // process.
    const int line = ::open(pty.slavePath().toLocal8Bit().constData(), O_RDONLY | O_NOCTTY);
    ASSERT_GE(line, 0);
    const auto closeLine = qScopeGuard([line] { ::close(line); });
    bool written = false;
    int readsSinceWritten = 0;
    // Counts only reads signalled after the bytes were written; an earlier one would say nothing
    // about them.
    QObject::connect(&serial().port(), &QIODevice::readyRead, &rig.control,
                     [&] { readsSinceWritten += written ? 1 : 0; });
    // The first call writes "lost" and answers false. Later calls answer true once a read was
    // signalled since then and the line's queue is empty, so the flush cannot run out of time with
    // the bytes still waiting and deliver them afterwards.
    clock.settled = [&] {
        if (!written) {
            written = pty.write("lost");
            return false;
        }
        int queued = -1;
        return readsSinceWritten > 0 && ::ioctl(line, FIONREAD, &queued) == 0 && queued == 0;
    };
    const qint64 start = clock.peek();
    // The flush runs inside this call, so its effects can be checked right after it without
    // another wait.
    serial().onComm(SerialLink::EvRxOver);
    EXPECT_TRUE(written);
    EXPECT_GE(readsSinceWritten, 1);
    // Measured on the stepped clock, not in real time: it must have moved by at least the 300 ms
    // of flushMs.
    EXPECT_GE(clock.peek() - start, 300);
    EXPECT_EQ(rig.events.errors, QList<int>{1008});
    EXPECT_EQ(rig.host.labelCleared, 1);
    EXPECT_EQ(rig.host.portShown, 1);
    EXPECT_TRUE(received.isEmpty());

    // Input counts again after the flush. The comparison is with the whole of what was received,
    // so bytes that were only delayed would show as "lostkept".
    ASSERT_TRUE(pty.write("kept"));
    EXPECT_EQ(waitUntil([&] { return received == "kept"; }, 2000), WaitResult::Satisfied);
}

TEST_F(SerialLinkTest, SettingsTextsOfTheSerialControl)
{
    struct Case
    {
        QString text;
        bool fails;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("19200,n,8,1"), false},
        {QStringLiteral("230400,n,8,1"), true}, // not a rate of the control
        {QStringLiteral("28800,n,8,1"), false}, // the control's, no termios speed
        {QStringLiteral("256000,n,8,1"), false},
        {QStringLiteral("9600,n,8"), true},
        {QStringLiteral("57600,n,8,2"), false},
    };
    openPort();
    // The text accepted last. A refused one must change neither the stored text nor the line:
    // after "230400,n,8,1" fails, both still show the 19200 of the case before.
    QString last = rig.control.settings();
    for (const Case &c : cases) {
        rig.boxes.boxes.clear();
        rig.transports.setSettings(c.text);
        EXPECT_EQ(rig.control.fehler(), c.fails) << c.text.toStdString();
        if (c.fails) {
            ASSERT_EQ(rig.boxes.boxes.size(), 1u);
            EXPECT_EQ(rig.boxes.boxes[0].text,
                      QStringLiteral("Error 380 (Invalid property value) dc.settings : ") + c.text);
            EXPECT_EQ(rig.boxes.boxes[0].title, QStringLiteral("Kelvo Control"));
            EXPECT_EQ(rig.boxes.boxes[0].style, MsgBox::Exclamation);
        } else {
            EXPECT_TRUE(rig.boxes.boxes.empty());
            last = c.text;
        }
        EXPECT_EQ(rig.transports.settings(), last);
        // The first comma-separated field is the rate, so "57600,n,8,2" asks for 57600 on the line
        // itself, not just in the stored text.
        EXPECT_EQ(W32Comms::getBaudRate(serial().port()),
                  last.section(QLatin1Char(','), 0, 0).toInt());
    }
    EXPECT_TRUE(rig.control.changedProperties().contains(QStringLiteral("Settings")));
    EXPECT_EQ(rig.transports.baudRate(), 57600);
}

TEST_F(SerialLinkTest, HighBaudratesKeepTheRestOfTheText)
{
    serial().highBaudrates = true;
    // Closed: only the split is kept; a text without a comma is the default.
    rig.transports.setSettings(QStringLiteral("250000,e,7,1"));
    EXPECT_EQ(rig.transports.settings(), QStringLiteral("250000,e,7,1"));
    rig.transports.setSettings(QStringLiteral("115200"));
    EXPECT_EQ(rig.transports.settings(), QStringLiteral("9600,n,8,1"));
    EXPECT_FALSE(rig.control.fehler());

    // Opening puts the kept rate on the line.
    rig.transports.setSettings(QStringLiteral("250000,n,8,1"));
    openPort();
    EXPECT_EQ(W32Comms::getBaudRate(serial().port()), 250000);
    // The line is read back when the text is read.
    W32Comms::setBaudRate(serial().port(), 38400);
    EXPECT_EQ(rig.transports.settings(), QStringLiteral("38400,n,8,1"));
    EXPECT_EQ(rig.transports.baudRate(), 38400);

    struct Case
    {
        QString text;
        QString box;
    };
    // The two texts fail at different steps: "fast" is no number at all, while -1 converts but
    // cannot be set on the port. Either way the line keeps its 38400.
    const std::vector<Case> failures = {
        {QStringLiteral("fast,n,8,1"),
         QStringLiteral("Error 13 (Type mismatch) dc.settings : fast,n,8,1")},
        {QStringLiteral("-1,n,8,1"),
         QStringLiteral(
             "Error 8015 (Could not set port to specified baud rate (-1)) dc.settings : -1,n,8,1")},
    };
    for (const Case &c : failures) {
        rig.boxes.boxes.clear();
        rig.transports.setSettings(c.text);
        EXPECT_TRUE(rig.control.fehler());
        ASSERT_EQ(rig.boxes.boxes.size(), 1u);
        EXPECT_EQ(rig.boxes.boxes[0].text, c.box);
        EXPECT_EQ(W32Comms::getBaudRate(serial().port()), 38400);
    }
}

TEST_F(SerialLinkTest, HighBaudratesPutOnlyTheRateOnTheLineWhenThePortOpens)
{
    // The rest of the text is only kept: a stored text with other parity and
    // data bits must not change the line's framing.
    serial().highBaudrates = true;
    rig.transports.setSettings(QStringLiteral("115200,e,7,2"));
    openPort();
    ASSERT_TRUE(rig.transports.PortOpen());
    EXPECT_EQ(W32Comms::getBaudRate(serial().port()), 115200);
    // The line has no parity, 8 data bits and one stop bit, although the text returned below still
    // says e,7,2.
    EXPECT_EQ(serial().port().parity(), QSerialPort::NoParity);
    EXPECT_EQ(serial().port().dataBits(), QSerialPort::Data8);
    EXPECT_EQ(serial().port().stopBits(), QSerialPort::OneStop);
    EXPECT_EQ(rig.transports.settings(), QStringLiteral("115200,e,7,2"));
}

TEST_F(SerialLinkTest, TheControlsOwnMembersReachThePort)
{
    // Code that holds only the bus control changes the line through it.
    openPort();
    rig.control.setSettings(QStringLiteral("57600,n,8,2"));
    EXPECT_EQ(W32Comms::getBaudRate(serial().port()), 57600);
    EXPECT_EQ(serial().port().stopBits(), QSerialPort::TwoStop);
    EXPECT_EQ(rig.control.settings(), QStringLiteral("57600,n,8,2"));
    // "x" is no parity letter, so the text is refused with one box and sets the failure flag.
    rig.control.setSettings(QStringLiteral("19200,x,8,1"));
    EXPECT_TRUE(rig.control.fehler());
    EXPECT_EQ(rig.boxes.boxes.size(), 1u);

    // Switched while the port is open: the next text already goes the other way and takes 250000.
    // Its success also clears the failure flag left by the refused text.
    serial().highBaudrates = true;
    rig.control.setSettings(QStringLiteral("250000,n,8,1"));
    EXPECT_FALSE(rig.control.fehler());
    EXPECT_EQ(W32Comms::getBaudRate(serial().port()), 250000);
    EXPECT_EQ(rig.control.settingsBaud(), 250000);
    EXPECT_EQ(rig.control.settings(), QStringLiteral("250000,n,8,1"));
}

TEST_F(SerialLinkTest, PinSignalsAPseudoTerminalRefusesAreNoFailure)
{
    openPort();
    rig.transports.setDTREnable(true);
    rig.transports.setRTSEnable(true);
    // The control keeps the states asked for, even though the line has no such pins to set.
    EXPECT_TRUE(rig.control.DTREnable());
    EXPECT_TRUE(rig.control.RTSEnable());
    EXPECT_TRUE(rig.boxes.boxes.empty());
    EXPECT_TRUE(rig.transports.PortOpen());
    // Opens once more with both signals still switched on, so the opening too has to pass over the
    // refusal without a box.
    rig.transports.setPortOpen(false);
    openPort();
    EXPECT_TRUE(rig.transports.PortOpen());
    EXPECT_TRUE(rig.boxes.boxes.empty());
}

// The send itself still returns true. The failure shows in its effects instead: a closed port, one
// toggle at the host and a single box.
TEST_F(SerialLinkTest, ASendToAPulledAdapterClosesThePortWithoutWriting)
{
    openPort();
    pty.closeMaster();
    // No event has run since the hang-up: the writer finds it itself.
    ASSERT_TRUE(rig.sendVersionRequest(0x3F));
    EXPECT_FALSE(rig.transports.PortOpen());
    EXPECT_EQ(rig.host.toggles, 1);
    // The frame did not go out, so it must not be reported as sent.
    EXPECT_TRUE(rig.events.bytesSent.isEmpty());
    ASSERT_EQ(rig.boxes.boxes.size(), 1u);
    EXPECT_EQ(rig.boxes.boxes[0].text, QStringLiteral("Error 8020 (Error reading comm device)"));
    EXPECT_EQ(rig.boxes.boxes[0].title, QStringLiteral("Tavro"));
    // Nothing further comes of the dead port.
    waitFor(100);
    EXPECT_EQ(rig.boxes.boxes.size(), 1u);
}

TEST_F(SerialLinkTest, ANestedWriteKeepsTheTailOfTheOuterFrame)
{
    // More than the pseudo-terminal holds, so the outer write still waits for
    // the driver when a handler sends a frame of its own.
    openPort();
    // Must outlast the whole transfer, as the outer write makes no progress beyond the terminal's
    // buffer until the drain starts.
    serial().comTimeout = 10000;
    QByteArray outer(256 * 1024, '\0');
    // The period of 251 does not divide a power of two, so a lost or doubled block shifts the
    // pattern: 4096 bytes move it by 80.
    for (qsizetype i = 0; i < outer.size(); ++i)
        outer[i] = char(i % 251);
    const QByteArray inner = QByteArray::fromHex("fffffd211102180afe");

    QByteArray wire;
    QTimer drain;
    QObject::connect(&drain, &QTimer::timeout, [&] { wire += pty.readAvailable(); });
    bool nestedRan = false;
    // Fires from the events the outer write lets run while it waits. Draining starts only here, so
    // nothing has made room before the inner frame is sent.
    QTimer::singleShot(20, [&] {
        nestedRan = true;
        drain.start(1);
        serial().txBytesCom(inner);
    });
    serial().txBytesCom(outer);
    ASSERT_TRUE(nestedRan);
    waitUntil(
        [&] {
            wire += pty.readAvailable();
            return wire.size() >= outer.size() + inner.size();
        },
        5000);
    EXPECT_EQ(wire.size(), outer.size() + inner.size());
    // On the wire the inner frame follows the complete outer one, 262144 bytes and then 9. The
    // reports below come the other way round, because the nested call is done before the outer
    // one.
    EXPECT_TRUE(wire == outer + inner);
    EXPECT_EQ(rig.events.bytesSent, (QList<QByteArray>{inner, outer}));
    EXPECT_TRUE(rig.transports.PortOpen());
    EXPECT_TRUE(rig.boxes.boxes.empty());
}

TEST_F(SerialLinkTest, TxModeZeroWritesEveryByteByItself)
{
    openPort();
    QList<quint8> sent;
    QObject::connect(&rig.control, &KelvoComm::ByteSent, [&](quint8 b) { sent.append(b); });
    rig.control.setTxMode(0);
    ASSERT_TRUE(rig.sendVersionRequest(0x21));
    // One signal for each byte of the frame, while the event for whole frames stays silent.
    EXPECT_EQ(sent.size(), 9);
    EXPECT_TRUE(rig.events.bytesSent.isEmpty());
    QByteArray wire;
    waitUntil(
        [&] {
            wire += pty.readAvailable();
            return wire.size() >= 9;
        },
        2000);
    // The 0x21 handed to sendVersionRequest() is the fourth byte; writing byte by byte must leave
    // the frame's content and order unchanged.
    EXPECT_EQ(wire.toHex(' '), QByteArray("ff ff fd 21 11 02 18 0a fe"));
}

} // namespace
