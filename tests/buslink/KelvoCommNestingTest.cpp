// Reception while a handler is still running: a handler that waits lets more
// bytes in, and the frames they carry are raised inside it. Every such frame
// must arrive whole, in order, and the outer handler must read its own frame
// again once the nested one has been handled.

#include "KelvoCommFakes.h"
#include "KelvoCrc.h"
#include "KelvoEncoder.h"
#include "KelvoTestFrames.h"
#include "SteppingClock.h"
#include "WaitUntil.h"

#include <QTimer>

#include <gtest/gtest.h>

using namespace kelvotest;

namespace {

QByteArray reply(int cmd, const char *data)
{
    return testsupport::plainReply(cmd, hex(data));
}

// The unstuffed frame of reply(): what receiveBuffer holds.
QByteArray frameOf(int cmd, const char *data)
{
    const QByteArray body = hex("FB 11 21") + QByteArray(1, char(cmd)) + hex("00") + hex(data);
    const quint16 crc = KelvoCrc::compute(body);
    return body + QByteArray(1, char(crc & 0xFF)) + QByteArray(1, char(crc >> 8)) + hex("FE");
}

struct Seen
{
    int cmd;
    QByteArray data;
    QByteArray frame;
};

Seen seen(KelvoComm &comm)
{
    return {comm.rxCMD(), bytesOf(comm.msgBufferRx()), bytesOf(comm.receiveBuffer())};
}

// The main window's handler as far as the bus control sees it: the busy flag
// around the work, and a wait for a reply inside. Every wait runs on a clock
// the test steps.
struct NestingFixture : testing::Test
{
    NestingFixture()
    {
        comm.setServices({.replyFlags = &flags, .presenter = {}, .clock = &clock});
        comm.setLink(&link);
        comm.setConnectionType(1);
    }

    SteppingClock clock;
    FakeReplyFlags flags;
    FakeLink link{ConnectionSerial};
    KelvoComm comm;
};

} // namespace

TEST_F(NestingFixture, FrameCompletingDuringAHandlerIsHeldThenDeliveredWhole)
{
    const QByteArray a = reply(2, "A1 A2 A3");
    const QByteArray b = reply(3, "B1");
    QList<Seen> inner;
    Seen outerAfter{};
    qint64 stopAt = -1;
    qint64 heldMs = -1;
    int depth = 0;

    QObject::connect(&comm, &KelvoComm::MessageReceived, [&](int msg) {
        ++depth;
        if (depth == 1) {
            EXPECT_EQ(msg, 2);
            flags.busy = true;
            // B arrives in two pieces while this handler waits.
            QTimer::singleShot(0, &comm, [&] { link.arrive(b.left(4)); });
            QTimer::singleShot(0, &comm, [&] {
                stopAt = clock.peek();
                link.arrive(b.mid(4));
            });
            waitFor(400, nullptr, &clock);
            outerAfter = seen(comm);
            flags.busy = false;
        } else {
            heldMs = clock.peek() - stopAt;
            inner.append(seen(comm));
        }
        --depth;
    });

    link.arrive(a);
    ASSERT_EQ(inner.size(), 1);
    EXPECT_EQ(inner[0].cmd, 3);
    EXPECT_EQ(spaced(inner[0].data), "B1");
    EXPECT_EQ(spaced(inner[0].frame), spaced(frameOf(3, "B1")));
    EXPECT_GE(heldMs, 100);
    // The outer handler reads its own frame again.
    EXPECT_EQ(outerAfter.cmd, 2);
    EXPECT_EQ(spaced(outerAfter.data), "A1 A2 A3");
    EXPECT_EQ(spaced(outerAfter.frame), spaced(frameOf(2, "A1 A2 A3")));
    // At rest the fields show the newest frame.
    EXPECT_EQ(comm.rxCMD(), 3);
    EXPECT_EQ(spaced(bytesOf(comm.msgBufferRx())), "B1");
}

TEST_F(NestingFixture, FrameBegunDuringAHandlerIsNotLost)
{
    // B's first bytes come in while A's handler runs (without waiting), the
    // rest after it returned: the receiver must not abandon B when A's
    // delivery ends.
    const QByteArray a = reply(2, "A1");
    const QByteArray b = reply(3, "B1 B2");
    QList<int> delivered;
    QObject::connect(&comm, &KelvoComm::MessageReceived, [&](int msg) {
        delivered.append(msg);
        if (msg == 2)
            link.arrive(b.left(5));
    });
    link.arrive(a);
    link.arrive(b.mid(5));
    EXPECT_EQ(delivered, (QList<int>{2, 3}));
    EXPECT_EQ(spaced(bytesOf(comm.msgBufferRx())), "B1 B2");
}

TEST_F(NestingFixture, FramesKeepTheirOrderThroughHoldsAndChunks)
{
    // A's handler is busy and waits; B and C come in one chunk during it, D
    // while B is being held. Each is delivered once, in stream order, each
    // handler reading its own frame.
    const QByteArray a = reply(2, "0A");
    const QByteArray b = reply(3, "0B");
    const QByteArray c = reply(4, "0C");
    const QByteArray d = reply(5, "0D");
    QList<int> order;
    QList<int> mismatches;
    bool heldNow = false;
    bool heldWhenDArrived = false;
    // B is held while A's handler is busy: between its last byte and its
    // delivery.
    QObject::connect(&comm, &KelvoComm::ByteReceived, [&](quint8 byte, bool) {
        if (order.size() == 1 && byte == 0xFE && !heldNow)
            heldNow = true;
    });
    QObject::connect(&comm, &KelvoComm::MessageReceived, [&](int msg) {
        order.append(msg);
        heldNow = false;
        const QByteArray mine = bytesOf(comm.msgBufferRx());
        if (msg == 2) {
            flags.busy = true;
            QTimer::singleShot(0, &comm, [&] {
                // D comes while B, complete in this chunk, is held.
                QTimer::singleShot(0, &comm, [&] {
                    heldWhenDArrived = heldNow;
                    link.arrive(d);
                });
                link.arrive(b + c);
            });
            waitFor(600, nullptr, &clock);
            flags.busy = false;
        }
        if (mine != QByteArray(1, char(0x0A + msg - 2)) || comm.rxCMD() != msg)
            mismatches.append(msg);
    });
    link.arrive(a);
    EXPECT_EQ(order, (QList<int>{2, 3, 4, 5}));
    EXPECT_TRUE(mismatches.isEmpty());
    EXPECT_TRUE(heldWhenDArrived);
}

TEST_F(NestingFixture, NestedSendInLoopbackAndCommandsAreNotHeld)
{
    // A command (the own frame in loopback) is raised at once, even while the
    // reply side is busy.
    KelvoComm loop;
    FakeReplyFlags busy;
    busy.busy = true;
    loop.setServices({.replyFlags = &busy, .presenter = {}, .clock = &clock});
    qint64 at = -1;
    QObject::connect(&loop, &KelvoComm::CommandReceived, [&](int) { at = clock.peek(); });
    ASSERT_TRUE(loop.sendMessageBuffer());
    // No wait ran: the clock was never read.
    EXPECT_EQ(at, 0);
}
