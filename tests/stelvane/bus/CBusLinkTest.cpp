/*
 * Runs the bus link on a fake port and a fake clock, so that the bytes written and the time waited
 * can be checked exactly. A frame is sent by a Begin call, Put calls and EndFrame, which hands it
 * to the port. Reception is fed byte by byte through ReceiveByte or runs through WaitReply, after
 * which the Read calls take the frame apart. Expected frames are literal hex or come from
 * KelvoEncoder.
 */
#include "CBusLink.h"
#include "FakePort.h"

#include "KelvoEncoder.h"

#include <gtest/gtest.h>

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

struct LinkFixture : ::testing::Test
{
    // The order of these members matters: the port is built on the clock, and the link gets
    // pointers to the three before it.
    FakeClock clock;
    FakePort port{clock};
    BusAddressing addressing;
    CBusLink link{&port, &addressing, &clock};
};

TEST_F(LinkFixture, CommandFramesAsOnTheWire)
{
    struct Case
    {
        const char *name;
        QByteArray body;
        QByteArray wire; // empty: refused, nothing written
    };
    // A full area write (command 9, write 0x38, area 0x10) of 253 bytes that
    // all need escaping, and a frame longer than any the program sends.
    const QByteArray areaWrite = hex("093810") + QByteArray(253, char(0xFE));
    KelvoEncoder::Options stelvane;
    stelvane.stuffAddresses = false;
    // On the wire stand two ff bytes, the start byte fd, the target 21, the own address 11, the
    // body, two CRC bytes and the end byte fe. A 0xFE inside the body would read as the end, so it
    // goes as f8 03.
    const Case cases[] = {
        {"identify", hex("02"), hex("ffff fd2111 02 180a fe")},
        {"0xFE is escaped", hex("0ffe"), hex("ffff fd2111 0f f803 4a32 fe")},
        {"a full area write of escaped bytes goes out whole", areaWrite,
         KelvoEncoder::encodeBody(hex("fd2111") + areaWrite, stelvane)},
        {"an over-long frame is refused", QByteArray(600, char(0xFB)), QByteArray()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        port.written.clear();
        link.BeginCommandFrame(0x21, 0);
        link.PutBytes(reinterpret_cast<const quint8 *>(c.body.constData()), int(c.body.size()));
        EXPECT_EQ(link.EndFrame(), !c.wire.isEmpty());
        EXPECT_EQ(port.written.toHex(), c.wire.toHex());
    }
    // The addresses go raw, so one that would need escaping cannot be sent.
    port.written.clear();
    link.BeginCommandFrame(0xFE, 0);
    link.PutByte(2);
    EXPECT_FALSE(link.EndFrame());
    EXPECT_TRUE(port.written.isEmpty());
    // The two are the over-long frame of the table and the one to 0xFE.
    EXPECT_EQ(link.RefusedFrames(), 2);
}

TEST_F(LinkFixture, EveryStuffedByteAndTheCrcAgreeWithTheCodec)
{
    // The first four have a part in the framing (escape, the two start bytes, end); the last two
    // go through as they are.
    for (int b : {0xF8, 0xFB, 0xFD, 0xFE, 0x00, 0x7F}) {
        port.written.clear();
        link.BeginMessageFrame(0x30, 0x11);
        link.PutByte(9);
        link.PutByte(quint8(b));
        // A word goes low byte first, as f8 fe, and both halves need escaping.
        link.PutWord(0xFEF8);
        link.EndFrame();
        const QByteArray body = hex("fb3011 09") + QByteArray(1, char(b)) + hex("f8fe");
        KelvoEncoder::Options o;
        o.stuffAddresses = false;
        EXPECT_EQ(port.written.toHex(), KelvoEncoder::encodeBody(body, o).toHex()) << b;
    }
}

TEST_F(LinkFixture, OwnAddressRulesAndStepping)
{
    EXPECT_EQ(link.SetOwnAddress(0xFD), 0);
    EXPECT_EQ(link.GetOwnAddress(0), 0x11) << "a refused own address falls back to the default";
    EXPECT_EQ(link.SetOwnAddress(0x20), 0) << "a group address is stored but answered as 0";
    EXPECT_EQ(link.GetOwnAddress(0), 0x20);
    // An address given in the call wins over the stored one; 0 asks for the stored one.
    EXPECT_EQ(link.GetOwnAddress(0x55), 0x55);
    link.SetOwnAddress(0x33);
    EXPECT_EQ(link.SetOwnAddress(0), 0x11) << "0 takes the program-wide default";

    CBusLink stepping(&port, &addressing, &clock);
    // The false is no refusal: the frames below show that stepping is on.
    EXPECT_FALSE(addressing.SetAddressStepping(true));
    addressing.setDefaultOwnAddress(0x4F);
    stepping.BeginCommandFrame(0x21, 0);
    // FrameBody holds start byte, target and own address, so index 2 is the own address. The step
    // from 0x4F passes over 0x50 and lands on 0x51; from 0xEF it goes back to 0x41.
    EXPECT_EQ(quint8(stepping.FrameBody()[2]), 0x51);
    addressing.setDefaultOwnAddress(0xEF);
    stepping.BeginCommandFrame(0x21, 0);
    EXPECT_EQ(quint8(stepping.FrameBody()[2]), 0x41);
    stepping.BeginMessageFrame(0x21, 0);
    EXPECT_EQ(quint8(stepping.FrameBody()[2]), 0x41) << "messages do not step";
}

TEST_F(LinkFixture, ReceiverRules)
{
    struct Case
    {
        const char *name;
        QByteArray wire;
        // Counts the start byte, both addresses and the data, without CRC and end byte: fb 11 21
        // 02 00 makes 5. 0 means no frame.
        int length;
    };
    const Case cases[] = {
        {"reply to 0x11", hex("fb112102 00 076d fe"), 5},
        {"escape index above 3 drops", hex("fb1121 f804 00 076d fe"), 0},
        {"two escape bytes drop", hex("fb1121 f8f8 00 076d fe"), 0},
        {"wrong CRC", hex("fb112102 00 076e fe"), 0},
        {"noise before the start byte", hex("ffff00 fb112102 00 076d fe"), 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        link.ResetReceiver();
        int length = 0;
        for (char b : c.wire)
            length = std::max(length, link.ReceiveByte(quint8(b)));
        EXPECT_EQ(length, c.length);
    }

    // Three bytes before a correct CRC are not a frame.
    const QByteArray shortBody = hex("fb1121");
    link.ResetReceiver();
    KelvoEncoder::Options o;
    o.leadingDummies = false;
    int length = 0;
    for (char b : KelvoEncoder::encodeBody(shortBody, o))
        length = std::max(length, link.ReceiveByte(quint8(b)));
    EXPECT_EQ(length, 0);
}

TEST_F(LinkFixture, WaitReplyTakesOnlyFramesForTheOwnAddress)
{
    port.incoming = hex("fb112102 00 076d fe");
    EXPECT_EQ(link.WaitReply(500), CBusLink::Received);
    EXPECT_EQ(link.LastStartByte(), 0xFB);
    // Reading starts behind the start byte and the own address, which leaves 21 02 00.
    EXPECT_EQ(link.Remaining(), 3);
    EXPECT_EQ(link.ReadU8(), 0x21);
    EXPECT_EQ(link.ReadU8(), 0x02);
    EXPECT_EQ(link.ReadU16(), 0) << "a short read answers 0";
    EXPECT_EQ(link.ReadU8(), 0x00);

    link.SetOwnAddress(0x12);
    port.incoming = hex("fb112102 00 076d fe");
    const quint64 before = clock.now;
    EXPECT_EQ(link.WaitReply(500), CBusLink::TimedOut);
    // The frame for 0x11 does not end the wait for 0x12: the full 500 ms pass, in slices of 200,
    // 200 and 100.
    EXPECT_EQ(clock.now - before, 500u);
    EXPECT_GE(port.waits, 3) << "the wait is sliced into 200 ms";
}

TEST_F(LinkFixture, WaitReplyEndsOnCancelAndOnStop)
{
    link.SetCancel(true);
    EXPECT_EQ(link.WaitReply(5000), CBusLink::Cancelled);
    // The cancel stays set until it is cleared, and would end the next wait before the port's
    // throw is seen.
    link.SetCancel(false);
    port.throwOnWait = true;
    try {
        link.WaitReply(5000);
        FAIL() << "no throw";
    } catch (const CThreadExeption &e) {
        EXPECT_EQ(e.code(), 3);
    }
}

TEST_F(LinkFixture, OverlongFrameIsDroppedWholeAndCounted)
{
    QByteArray body = hex("fb1121 09");
    body.append(QByteArray(600, char(0x41)));
    KelvoEncoder::Options o;
    o.stuffAddresses = false;
    // A good frame follows the long one in the same input, so a single WaitReply must drop the
    // first and go on to the second.
    port.incoming = KelvoEncoder::encodeBody(body, o) + hex("fb112102 00 076d fe");
    EXPECT_EQ(link.WaitReply(500), CBusLink::Received);
    EXPECT_EQ(link.ReceivedFrame().toHex(), hex("fb112102 00").toHex())
        << "the long frame did not come through cut short";
    EXPECT_EQ(link.ReceiveCounters().oversized, 1u);
}

TEST_F(LinkFixture, ReadingHelpers)
{
    port.incoming = KelvoEncoder::encodeBody(hex("fb1121 02 00 78563412 2620"));
    ASSERT_EQ(link.WaitReply(100), 0);
    // Passes 21 02 00. The next four bytes, 78 56 34 12, are read lowest first.
    link.Skip(3);
    EXPECT_EQ(link.ReadU32(), 0x12345678u);
    // Two bytes are left. Asking for three fails and takes nothing, so the next call still gets
    // both.
    EXPECT_FALSE(link.TakeRest(3));
    EXPECT_EQ(link.TakeRest(2)->toHex(), "2620");
    EXPECT_EQ(link.Remaining(), 0);
    // The answer is the number of bytes from the new position to the end: 11 in the frame less 1.
    EXPECT_EQ(link.SetReadPos(1), 10);
}

TEST_F(LinkFixture, ProbeSendsIdentifyFromFF)
{
    // A lone 00 is no frame, yet it counts as activity.
    port.onWrite = [&](const QByteArray &) { port.incoming = hex("00"); };
    EXPECT_TRUE(link.ProbeActivity(0x21, 1, 1, 2));
    EXPECT_EQ(port.frames.front().left(6).toHex(), hex("ffff fd21ff02").toHex());
}

} // namespace
