/*
 * Sends frames through the bus control and compares the exact bytes that reach a fake link, the
 * signals raised and the log lines written. A send builds an unstuffed frame in the transmit
 * buffer, then adds escapes, CRC and end byte on the way out, so the same frame can be sent again
 * from that buffer. The tests also cover refused values, byte-wise sending, a send nested in
 * another, and the loopback, where the control receives its own frame before the send returns.
 */
#include "KelvoCommFakes.h"

#include <gtest/gtest.h>

using namespace kelvotest;

namespace {

// A bus control on a fake TCP link with an open connection.
struct SendFixture : testing::Test
{
    SendFixture()
    {
        // The services are passed as pointers to the fixture's own fakes, so a test can change
        // connection and log after this point and the next send follows it.
        comm.setServices({.connection = &connection, .log = &log, .presenter = {}});
        comm.setLink(&link);
        comm.setConnectionType(2);
        QObject::connect(&comm, &KelvoComm::ByteSent, [this](quint8) { ++byteSent; });
        QObject::connect(&comm, &KelvoComm::BytesSent,
                         [this](const QByteArray &b) { bytesSent.append(b); });
    }

    FakeConnection connection;
    FakeLog log;
    FakeLink link{ConnectionTcp};
    KelvoComm comm;
    int byteSent = 0;
    QList<QByteArray> bytesSent;
};

} // namespace

TEST_F(SendFixture, VersionRequestGoesOutInOneWrite)
{
    log.on = false;
    comm.setTxCMD(2);
    ASSERT_TRUE(comm.sendMessageBuffer());
    ASSERT_EQ(link.writes.size(), 1);
    EXPECT_EQ(spaced(link.writes[0]), "FF FF FD 21 11 02 18 0A FE");
    EXPECT_EQ(bytesSent, link.writes);
    EXPECT_EQ(spaced(bytesOf(comm.wireBuffer())), "FF FF FD 21 11 02 18 0A FE");
    // The unstuffed frame stays for a resend.
    EXPECT_EQ(spaced(bytesOf(comm.transmitBuffer())), "FD 21 11 02");

    ASSERT_TRUE(comm.sendMessageBuffer(false));
    EXPECT_EQ(spaced(link.writes.last()), "FD 21 11 02 18 0A FE");

    comm.setTxRouting(true);
    comm.setTxADR(5);
    ASSERT_TRUE(comm.sendMessageBuffer());
    // Routing puts 32 in the command's place, followed by the address 05 and then the command 02.
    // The CRC changes with it, from 18 0A to 0F 2F.
    EXPECT_EQ(spaced(link.writes.last()), "FF FF FD 21 11 32 05 02 0F 2F FE");

    // The resend repeats the last frame unchanged.
    comm.setTxRouting(false);
    ASSERT_TRUE(comm.sendTransmitBuffer());
    // Routing is off by now, but the resend takes the stored frame and not the current fields, so
    // the routed form goes out again.
    EXPECT_EQ(spaced(link.writes.last()), "FF FF FD 21 11 32 05 02 0F 2F FE");
}

TEST_F(SendFixture, SendMessagePSkipsMinusOneAndRefusesNonBytes)
{
    // A -1 stands for a parameter that is not given and adds no byte, so {1, -1, 2} sends 01 02.
    ASSERT_TRUE(comm.SendMessageP(15, {1, -1, 2}));
    EXPECT_EQ(comm.txCMD(), 15);
    EXPECT_EQ(spaced(bytesOf(comm.msgBufferTx())), "01 02");
    // Skips the two leading FF bytes and stops before the CRC.
    EXPECT_EQ(spaced(link.writes.last().mid(2, 6)), "FD 21 11 0F 01 02");

    const qsizetype before = link.writes.size();
    // All values are checked before anything is stored. The valid 1 before the 256 therefore
    // reaches neither the buffer nor the wire, and the command stays 15.
    EXPECT_FALSE(comm.SendMessageP(16, {1, 256}));
    EXPECT_FALSE(comm.SendMessageP(300, {1}));
    EXPECT_EQ(link.writes.size(), before);
    EXPECT_EQ(comm.txCMD(), 15); // nothing changed
}

TEST_F(SendFixture, ValuesOutsideAByteAreRefusedAndNothingIsWritten)
{
    ASSERT_TRUE(comm.sendMessageBuffer());
    // Every fresh control below sends the same default frame first, so its transmit buffer must
    // equal this one, before and after the refused send.
    const QByteArray transmit = bytesOf(comm.transmitBuffer());
    for (auto change :
         {+[](KelvoComm &c) { c.setTxDST(256); }, +[](KelvoComm &c) { c.setTxSRC(-1); },
          +[](KelvoComm &c) { c.setTxCMD(999); },
          +[](KelvoComm &c) {
              c.setTxRouting(true);
              c.setTxADR(256);
          }}) {
        KelvoComm fresh;
        FakeLink l(ConnectionTcp);
        fresh.setServices({.connection = &connection, .log = &log, .presenter = {}});
        fresh.setLink(&l);
        fresh.setConnectionType(2);
        // A good frame goes out first, so that the check afterwards can show that the refused one
        // did not overwrite it.
        ASSERT_TRUE(fresh.sendMessageBuffer());
        change(fresh);
        EXPECT_FALSE(fresh.sendMessageBuffer());
        EXPECT_EQ(l.writes.size(), 1);
        EXPECT_EQ(spaced(bytesOf(fresh.transmitBuffer())), spaced(transmit));
    }
}

TEST_F(SendFixture, TxModeZeroWritesAndReportsEveryByteAndLogsNothing)
{
    comm.setTxMode(0);
    comm.msgBufferTx().AppendBytes(hex("FE"), true);
    comm.setTxCMD(0x0F);
    ASSERT_TRUE(comm.sendMessageBuffer());
    // The data byte FE is also the end byte and goes out as F8 03. The CRC bytes 4A 32 follow,
    // which makes 11 bytes and so 11 writes.
    const QByteArray wire = hex("FF FF FD 21 11 0F F8 03 4A 32 FE");
    ASSERT_EQ(link.writes.size(), wire.size());
    EXPECT_EQ(spaced(link.written()), spaced(wire));
    EXPECT_EQ(byteSent, wire.size());
    EXPECT_TRUE(bytesSent.isEmpty());
    // The log is switched on in this fixture, so the missing line comes from the mode and not from
    // the log settings.
    EXPECT_TRUE(log.lines.isEmpty());
    EXPECT_EQ(comm.wireBuffer().Count(), 0);
}

TEST_F(SendFixture, SentFrameLogLine)
{
    struct Case
    {
        bool on;
        int flags;
        bool dummies;
        const char *line; // nullptr: no line
    };
    // The third case sends without leading bytes while the log is told to leave them out. The line
    // must still begin at FD, so the flag may not simply cut off two bytes.
    const Case cases[] = {
        {true, KelvoSendLog::LogSentMessages, true, "TX-> FF FF FD 21 11 02 18 0A FE"},
        {true, KelvoSendLog::LogSentMessages | KelvoSendLog::NoLeadingDummies, true,
         "TX-> FD 21 11 02 18 0A FE"},
        {true, KelvoSendLog::LogSentMessages | KelvoSendLog::NoLeadingDummies, false,
         "TX-> FD 21 11 02 18 0A FE"},
        {true, KelvoSendLog::NoLeadingDummies, true, nullptr},
        {false, KelvoSendLog::LogSentMessages, true, nullptr},
    };
    for (const Case &c : cases) {
        log.lines.clear();
        log.on = c.on;
        log.flags = c.flags;
        ASSERT_TRUE(comm.sendMessageBuffer(c.dummies));
        if (c.line)
            EXPECT_EQ(log.lines, QStringList{QString::fromLatin1(c.line)});
        else
            EXPECT_TRUE(log.lines.isEmpty());
    }
    // The delimiter is whatever the settings say, also several characters.
    log.lines.clear();
    log.on = true;
    log.flags = KelvoSendLog::LogSentMessages | KelvoSendLog::NoLeadingDummies;
    log.delimiter = QStringLiteral(", ");
    log.marker = QString();
    ASSERT_TRUE(comm.sendMessageBuffer());
    // The delimiter stands between bytes only, with none at the end, and an empty marker adds
    // nothing in front.
    EXPECT_EQ(log.lines, QStringList{QStringLiteral("FD, 21, 11, 02, 18, 0A, FE")});
}

TEST_F(SendFixture, FrameSentWhileAWriteRunsDoesNotChangeTheOuterLogLine)
{
    // A write may run events (a serial write waits for the port); a frame
    // sent from one of them (an acknowledge of the numbered messages) must
    // not take the place of the frame being written in the log.
    log.flags = KelvoSendLog::LogSentMessages | KelvoSendLog::NoLeadingDummies;
    bool nested = false;
    QObject::connect(&link, &KelvoLink::bytesSent, [&](const QByteArray &) {
        // The nested send raises the same signal again; without this guard it would start another
        // send each time.
        if (nested)
            return;
        nested = true;
        comm.setTxCMD(0x0F);
        comm.msgBufferTx().AppendBytes(hex("FE"), true);
        EXPECT_TRUE(comm.sendMessageBuffer(false));
    });
    comm.setTxCMD(2);
    ASSERT_TRUE(comm.sendMessageBuffer());
    // A line is logged after its write has returned, so the nested frame comes first. The outer
    // line must still show command 02, although the transmit fields and buffers held the nested
    // frame in between.
    EXPECT_EQ(log.lines, (QStringList{QStringLiteral("TX-> FD 21 11 0F F8 03 4A 32 FE"),
                                      QStringLiteral("TX-> FD 21 11 02 18 0A FE")}));
}

TEST_F(SendFixture, NothingIsSentBeforeAFrameWasBuiltOrWithoutAConnection)
{
    // With an empty transmit buffer there is nothing to send. That counts as success and leaves
    // neither a write nor a log line.
    ASSERT_TRUE(comm.sendTransmitBuffer());
    EXPECT_TRUE(link.writes.isEmpty());
    EXPECT_TRUE(log.lines.isEmpty());

    connection.open = false;
    ASSERT_TRUE(comm.sendMessageBuffer());
    EXPECT_TRUE(link.writes.isEmpty()); // dropped silently
}

TEST_F(SendFixture, UserFrameStartingWithFBKeepsItsFirstByteRaw)
{
    // The frame is put straight into the transmit buffer, as a resend would find it. The first
    // byte is the start byte and stays as it is, while the FD after it is data and becomes F8 02.
    comm.transmitBuffer().AppendBytes(hex("FB FD 11 02"), true);
    ASSERT_TRUE(comm.sendTransmitBuffer(false));
    EXPECT_EQ(spaced(link.writes.last().left(4)), "FB F8 02 11");
}

TEST(KelvoCommLoopback, SendRaisesCommandReceivedBeforeItReturns)
{
    KelvoComm comm; // nothing open: connection type 0
    bool returned = false;
    QList<int> commands;
    QByteArray data;
    QObject::connect(&comm, &KelvoComm::CommandReceived, [&](int msg) {
        EXPECT_FALSE(returned);
        commands.append(msg);
        // Copied inside the handler, as the receive fields belong to the frame being handled and a
        // later one replaces them.
        data = bytesOf(comm.msgBufferRx());
        EXPECT_EQ(comm.rxDST(), 0x21);
        EXPECT_EQ(comm.rxSRC(), 0x11);
    });
    int messages = 0;
    QObject::connect(&comm, &KelvoComm::MessageReceived, [&](int) { ++messages; });

    comm.setTxCMD(0x0F);
    comm.msgBufferTx().AppendBytes(hex("AA BB CC"), true);
    ASSERT_TRUE(comm.sendMessageBuffer());
    returned = true;
    EXPECT_EQ(commands, QList<int>{0x0F});
    EXPECT_EQ(messages, 0);
    EXPECT_EQ(spaced(data), "BB CC"); // a command's byte 4 is read as ERR

    // Byte by byte (TxMode 0) the same.
    comm.setTxMode(0);
    returned = false;
    // No parameters at all is valid: the frame carries just the command and is still long enough
    // to be received.
    ASSERT_TRUE(comm.SendMessageP(2, {}));
    EXPECT_EQ(commands, (QList<int>{0x0F, 2}));
}

TEST(KelvoCommLoopback, ClosedSerialLinkFallsBackToLoopbackWithoutALink)
{
    KelvoComm comm;
    comm.setConnectionType(1);
    int commands = 0;
    QObject::connect(&comm, &KelvoComm::CommandReceived, [&](int) { ++commands; });
    ASSERT_TRUE(comm.sendMessageBuffer());
    // Type 1 with no link set behaves like type 0: the frame comes back as a command and is not
    // lost.
    EXPECT_EQ(commands, 1);
}
