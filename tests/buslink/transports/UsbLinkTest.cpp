// The USB radio transport over a radio stand-in: the 50 ms poll and the
// writers.

#include "TransportFixture.h"

#include "UsbRadioPort.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

namespace {

// Stands in for the radio behind the transport. A test fills `incoming` for the poll to fetch and
// sets the two results to make reads or writes fail; what the transport writes is kept in `sent`
// for whole buffers and in `sentBytes` for single bytes.
class FakeRadio : public UsbRadioPort
{
public:
    QByteArray incoming;
    QByteArray sent;
    QList<quint8> sentBytes;
    int receiveResult = 0; // negative: the read fails
    int sendResult = 0;    // negative: the radio refuses what is sent
    int polls = 0;
    bool disconnected = false;

    qint32 usbBytesAvailable() override
    {
        ++polls;
        return qint32(incoming.size());
    }
    // A negative result returns before `buffer` or `incoming` is touched, so the bytes stay queued
    // and the next poll finds them again. Otherwise the return value is `count` itself, which
    // matches the bytes copied only while `count` is no more than `usbBytesAvailable` reported.
    qint32 usbReceive(QByteArray &buffer, qint32 count) override
    {
        if (receiveResult < 0)
            return receiveResult;
        buffer = incoming.left(count);
        incoming.remove(0, count);
        return count;
    }
    // The byte is recorded before the result is given, so a refused byte still shows up in
    // `sentBytes`.
    qint32 usbSendByte(quint8 byte) override
    {
        sentBytes.append(byte);
        return sendResult;
    }
    qint32 usbSend(const QByteArray &bytes) override
    {
        sent += bytes;
        return sendResult;
    }
    void usbDisConnect() override { disconnected = true; }
};

const QByteArray kReply = QByteArray::fromHex("fffffb11210200010221cffe");

TEST(UsbLinkTest, TheRadioIsPolledAndWrittenWhileItIsTheTransport)
{
    BusRig rig;
    FakeRadio radio;
    rig.transports.setUsbRadio(&radio);
    rig.recordEvents();

    rig.control.TimerUsbStart();
    rig.host.open = true;
    EXPECT_EQ(rig.control.connectionType(), 4);
    EXPECT_EQ(rig.control.TimerUSB().interval(), 50);

    radio.incoming = kReply;
    ASSERT_EQ(waitUntil([&] { return !rig.events.messages.isEmpty(); }, 2000),
              WaitResult::Satisfied);
    EXPECT_EQ(rig.events.messages, QList<int>{2});
    EXPECT_TRUE(radio.incoming.isEmpty());

    ASSERT_TRUE(rig.sendVersionRequest(0x21));
    // Address 0x21 and command 2 stand in the frame as `21` and `02`, with `11` between them.
    EXPECT_EQ(radio.sent.toHex(' '), QByteArray("ff ff fd 21 11 02 18 0a fe"));
    EXPECT_EQ(rig.events.bytesSent, QList<QByteArray>{radio.sent});

    // In mode 0 the same nine-byte frame leaves through `usbSendByte`, one byte a call, instead of
    // through `usbSend`.
    rig.control.setTxMode(0);
    ASSERT_TRUE(rig.sendVersionRequest(0x21));
    EXPECT_EQ(radio.sentBytes.size(), 9);

    rig.control.TimerUsbStop();
    EXPECT_TRUE(radio.disconnected);
    EXPECT_EQ(rig.control.connectionType(), 0);
}

TEST(UsbLinkTest, AFailedReadDeliversNothing)
{
    BusRig rig;
    FakeRadio radio;
    radio.receiveResult = -9976;
    radio.incoming = kReply;
    rig.transports.setUsbRadio(&radio);
    rig.recordEvents();
    rig.control.TimerUsbStart();
    // `polls` goes up before a read, so waiting for the third one gives earlier reads time to fail
    // before the test checks that no message came.
    ASSERT_EQ(waitUntil([&] { return radio.polls >= 3; }, 2000), WaitResult::Satisfied);
    EXPECT_TRUE(rig.events.messages.isEmpty());
    rig.control.TimerUsbStop();
}

TEST(UsbLinkTest, BytesTheRadioRefusesAreNotReportedAsSent)
{
    // The monitor shows sent bytes from these events: bytes that never left
    // must not appear there.
    BusRig rig;
    FakeRadio radio;
    radio.sendResult = -9981;
    rig.transports.setUsbRadio(&radio);
    rig.recordEvents();
    int bytesReported = 0;
    QObject::connect(&rig.control, &KelvoComm::ByteSent, [&](quint8) { ++bytesReported; });
    rig.control.TimerUsbStart();
    rig.host.open = true;

    // A refused write does not change the result: `sendMessageBuffer` still returns true on both
    // write paths.
    ASSERT_TRUE(rig.sendVersionRequest(0x21));
    rig.control.setTxMode(0);
    ASSERT_TRUE(rig.sendVersionRequest(0x21));
    // The fake keeps refused bytes too. That proves both writes were tried, so the silent events
    // below come from the refusal and not from a send that never happened.
    EXPECT_FALSE(radio.sent.isEmpty());
    EXPECT_EQ(radio.sentBytes.size(), 9);
    EXPECT_TRUE(rig.events.bytesSent.isEmpty());
    EXPECT_EQ(bytesReported, 0);
    rig.control.TimerUsbStop();
}

TEST(UsbLinkTest, WithoutAnOpenConnectionNothingReachesTheRadio)
{
    BusRig rig;
    FakeRadio radio;
    rig.transports.setUsbRadio(&radio);
    rig.control.TimerUsbStart();
    rig.host.open = false;
    ASSERT_TRUE(rig.sendVersionRequest(0x21));
    EXPECT_TRUE(radio.sent.isEmpty());
    rig.control.TimerUsbStop();
}

} // namespace
