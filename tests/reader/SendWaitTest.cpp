#include "ReaderRig.h"

#include <gtest/gtest.h>

#include <QTimer>

namespace {

// The stepping clock moves on with every reading, so each wait window ends
// a few steps late.
constexpr qint64 kSlackMs = 120;

// A reply arriving as an event, the way the bus control raises it: the
// dispatcher records it; `then` stands for what its parser sets.
// The rig's bus control is the timer's context: a reply still pending when
// a wait ended goes with the rig instead of reaching the next test's.
void replyLater(ReaderRig &rig, quint8 cmd, quint8 err, std::function<void()> then = {})
{
    QTimer::singleShot(0, &rig.dc, [&rig, cmd, err, then] {
        rig.state.noteBusReply(cmd, err);
        if (then)
            then();
    });
}

void expectNear(qint64 actual, qint64 expected)
{
    EXPECT_GE(actual, expected) << "expected about " << expected;
    EXPECT_LE(actual, expected + kSlackMs) << "expected about " << expected;
}

TagCommand readCommand()
{
    TagCommand c;
    c.blockCount = 1;
    c.tagType = 16;
    c.firstBlock = 0;
    c.serialNumber = QByteArray::fromHex("3000112233445566778899aa");
    return c;
}

TEST(SendWait, SilentReaderGetsThreeSendsAndFalseAfterFiveSeconds)
{
    ReaderRig rig;
    rig.sender.sendBusCommand(131, {1, 16, 0}); // prepares the message
    rig.sent.clear();
    const qint64 t0 = rig.clock.peek();
    EXPECT_FALSE(rig.wait.sendAndWait(rig.state.flags.readDone));
    ASSERT_EQ(rig.sent.size(), 3);
    expectNear(rig.sent[0].atMs - t0, 0);
    expectNear(rig.sent[1].atMs - t0, 2000);
    expectNear(rig.sent[2].atMs - t0, 4000);
    expectNear(rig.clock.peek() - t0, 5000);
    EXPECT_EQ(rig.sentHex(), QStringList(3, QStringLiteral("fd 3f 11 83 01 10 00")));
    // Nothing answered at all: the time-out text follows.
    EXPECT_FALSE(rig.state.replyActivity.replySeen);
}

TEST(SendWait, CardTypeErrorEndsTheReadAfterOneSend)
{
    ReaderRig rig;
    rig.onSend = [&rig] { replyLater(rig, 131, SendWait::ErrCardType); };
    rig.wait.sendReadBlocks(readCommand());
    EXPECT_EQ(rig.sentHex(),
              QStringList{"fd 3f 11 83 01 10 00 30 00 11 22 33 44 55 66 77 88 99 aa"});
    EXPECT_FALSE(rig.state.flags.readDone);
    EXPECT_LT(rig.clock.peek(), 100);
    EXPECT_EQ(rig.state.acceptedErrors, QList<quint8>{0x82});
    EXPECT_TRUE(rig.desk.calls.contains(QStringLiteral("suppressSounds 1")));
    EXPECT_EQ(rig.desk.calls.last(), QStringLiteral("suppressSounds 0"));
}

TEST(SendWait, ForeignReplyGivesAResendAHundredMillisecondsLater)
{
    ReaderRig rig;
    int sends = 0;
    rig.onSend = [&] {
        if (++sends == 1)
            replyLater(rig, 0x41, 0); // some other message
        else
            replyLater(rig, 132, 0, [&] { rig.state.flags.writeDone = true; });
    };
    TagCommand write = readCommand();
    write.blockSize = 4;
    write.data = QByteArray::fromHex("01020304");
    rig.wait.sendWriteBlocks(write);
    EXPECT_TRUE(rig.state.flags.writeDone);
    ASSERT_EQ(rig.sent.size(), 2);
    expectNear(rig.sent[1].atMs - rig.sent[0].atMs, 100);
}

TEST(SendWait, OtherErrorsResendUntilTheOverallTimeAndMarkTheReplies)
{
    ReaderRig rig;
    // Everything happens on the loopback and in zero timers: a pass over the
    // pending events that delivers none is silence, no quiet tick needed.
    rig.clock.settled = [] { return true; };
    rig.clock.settledBothWays = true;
    rig.onSend = [&rig] { replyLater(rig, 131, 0x24); };
    rig.wait.sendReadBlocks(readCommand());
    EXPECT_FALSE(rig.state.flags.readDone);
    // A send, then one every ~100 ms for 5 s.
    EXPECT_GE(rig.sent.size(), 25);
    EXPECT_LE(rig.sent.size(), 51);
    expectNear(rig.clock.peek() - rig.sent[0].atMs, 5000);
    EXPECT_TRUE(rig.state.replyActivity.replySeen);
    EXPECT_EQ(rig.state.lastReaderError, 0x24);
}

TEST(SendWait, CancelAndClosingEndTheWaitAtOnce)
{
    for (bool closing : {false, true}) {
        ReaderRig rig;
        rig.onSend = [&rig, closing] {
            QTimer::singleShot(0, &rig.dc, [&rig, closing] {
                if (closing)
                    rig.state.appClosing = true;
                else
                    rig.cancel.cancelRequested = true;
            });
        };
        rig.wait.sendWriteBlocks(readCommand());
        EXPECT_FALSE(rig.state.flags.writeDone);
        EXPECT_EQ(rig.sent.size(), 1);
        EXPECT_LT(rig.clock.peek(), 100);
    }
}

TEST(SendWait, SendOnceEndsOnAnyReply)
{
    ReaderRig rig;
    rig.sender.sendBusCommand(9, {0x8F, 0x41});
    rig.sent.clear();
    rig.onSend = [&rig] { replyLater(rig, 0x41, 0); };
    EXPECT_FALSE(rig.wait.sendOnceAndWait(rig.state.flags.parameterReplyReceived, 1.0));
    EXPECT_EQ(rig.sent.size(), 1);
    EXPECT_LT(rig.clock.peek(), 100);

    rig.onSend = [&rig] {
        replyLater(rig, 9, 0, [&rig] { rig.state.flags.parameterReplyReceived = true; });
    };
    EXPECT_TRUE(rig.wait.sendOnceAndWait(rig.state.flags.parameterReplyReceived, 1.0));

    rig.onSend = nullptr;
    rig.state.flags.parameterReplyReceived = false;
    const qint64 t0 = rig.clock.peek();
    EXPECT_FALSE(rig.wait.sendOnceAndWait(rig.state.flags.parameterReplyReceived, 1.0));
    expectNear(rig.clock.peek() - t0, 1000);
}

TEST(SendWait, ReplyWaits)
{
    struct Case
    {
        const char *name;
        bool reply;
        quint8 cmd, err;
        std::function<int(SendWait &)> call;
        int result;
    };
    const Case cases[] = {
        {"waitForReply", true, 5, 0, [](SendWait &w) { return w.waitForReply(1.0); }, 0},
        {"waitForReply silent", false, 0, 0, [](SendWait &w) { return w.waitForReply(1.0); }, -1},
        {"waitReplyMatch any", true, 77, 0x33,
         [](SendWait &w) { return w.waitReplyMatch(1.0, -1, -1); }, 0},
        {"waitReplyMatch cmd", true, 77, 0,
         [](SendWait &w) { return w.waitReplyMatch(1.0, 1, -1); }, -2},
        {"waitReplyMatch err", true, 1, 0x24,
         [](SendWait &w) { return w.waitReplyMatch(1.0, 1, 0); }, -3},
        {"waitReplyMatch both", true, 1, 0, [](SendWait &w) { return w.waitReplyMatch(1.0, 1, 0); },
         0},
        {"waitReplyError", true, 1, 0x24, [](SendWait &w) { return w.waitReplyError(1); }, 0x24},
        {"waitReplyError other", true, 2, 0, [](SendWait &w) { return w.waitReplyError(1); }, -2},
        {"waitReplyError silent", false, 0, 0, [](SendWait &w) { return w.waitReplyError(1); }, -1},
        // Ended by a reply of another kind: the version flag is not set.
        {"versionAndWait other", true, 9, 0, [](SendWait &w) { return w.versionAndWait(1.0); }, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ReaderRig rig(20);
        rig.sender.sendBusCommand(1, {});
        if (c.reply)
            replyLater(rig, c.cmd, c.err);
        EXPECT_EQ(c.call(rig.wait), c.result);
    }

    ReaderRig rig(20);
    rig.cancel.cancelRequested = true; // versionAndWait clears a stale cancel
    rig.onSend = [&rig] {
        replyLater(rig, 2, 0, [&rig] { rig.state.flags.versionReceived = true; });
    };
    EXPECT_EQ(rig.wait.versionAndWait(1.0), 0);
    EXPECT_EQ(rig.sentHex(), QStringList{"fd 3f 11 02"});
}

TEST(SendWait, AReplyClearedByANestedSendStillEndsTheWait)
{
    // The reply comes, and before the wait looks, a handler running in the
    // same pass of events sends again (which clears the reply record).
    ReaderRig rig(20);
    rig.sender.sendBusCommand(2, {});
    replyLater(rig, 2, 0, [&rig] {
        rig.state.pollingSend = true;
        rig.sender.sendBusCommand(11, {});
        rig.state.pollingSend = false;
    });
    EXPECT_EQ(rig.wait.waitForReply(2.0), 0);
    EXPECT_LT(rig.clock.peek(), 200);
}

TEST(SendWait, ANestedWaitKeepsTheOuterMessageAndAcceptedErrors)
{
    ReaderRig rig;
    rig.sender.sendBusCommand(136, {16, 12, 0xAA});
    rig.sent.clear();
    int sends = 0;
    rig.onSend = [&] {
        switch (++sends) {
        case 1:
            // A handler that runs during the outer wait reads a block itself.
            QTimer::singleShot(0, &rig.dc, [&rig] { rig.wait.sendReadBlocks(readCommand()); });
            break;
        case 2:
            replyLater(rig, 131, 0, [&rig] { rig.state.flags.readDone = true; });
            break;
        default:
            replyLater(rig, 136, 0x33);
            break;
        }
    };
    rig.wait.setAcceptedErrors({0x33});
    EXPECT_FALSE(rig.wait.sendAndWait(rig.state.flags.tagFunctionsDone));
    EXPECT_TRUE(rig.state.flags.readDone);
    // The inner read's reply counts as another reply for the outer wait: it
    // resends its own message and ends on its own accepted error.
    EXPECT_EQ(rig.sentHex(),
              (QStringList{"fd 3f 11 88 10 0c aa",
                           "fd 3f 11 83 01 10 00 30 00 11 22 33 44 55 66 77 88 99 aa",
                           "fd 3f 11 88 10 0c aa"}));
    EXPECT_LT(rig.clock.peek(), 400);
}

TEST(SendWait, AcceptedErrorsAndTheBusyInfo)
{
    ReaderRig rig;
    rig.state.lastReaderError = 0x33;
    rig.wait.setAcceptedErrors({0x82, 0x33});
    EXPECT_EQ(rig.state.lastReaderError, 0);
    EXPECT_FALSE(rig.wait.isAcceptedError());
    rig.state.noteBusReply(131, 0x33);
    EXPECT_TRUE(rig.wait.isAcceptedError());

    rig.wait.showPresentTransponderInfo(QStringLiteral("E004"),
                                        QStringLiteral("sending command READ BLOCK"));
    rig.wait.showPresentTransponderInfo(QString(), QStringLiteral("executing WRITE"));
    EXPECT_EQ(
        rig.desk.calls,
        (QStringList{
            "busy sending command READ BLOCK | make sure that the transponder <E004> is present !",
            "busy executing WRITE | make sure that a transponder is present !"}));
}

TEST(SendWait, TransponderCommandBytes)
{
    ReaderRig rig;
    rig.state.identity.deviceType = 0x203C;
    rig.onSend = [&rig] {
        replyLater(rig, 136, 0, [&rig] { rig.state.flags.tagFunctionsDone = true; });
    };
    TagCommand c;
    c.tagType = 16;
    c.blockSize = 12;
    c.serialNumber = QByteArray::fromHex("aabbccdd");
    c.data = QByteArray::fromHex("0102");
    rig.wait.sendTransponderCommand(c);
    EXPECT_TRUE(rig.state.flags.tagFunctionsDone);
    // A write on a 0x203C reader carries three bytes of the serial number;
    // the tag-function command all of it.
    rig.onSend = [&rig] { replyLater(rig, 132, 0, [&rig] { rig.state.flags.writeDone = true; }); };
    c.blockCount = 1;
    c.firstBlock = 2;
    c.blockSize = 4;
    rig.wait.sendWriteBlocks(c);
    EXPECT_EQ(rig.sentHex(), (QStringList{"fd 3f 11 88 10 0c aa bb cc dd 01 02",
                                          "fd 3f 11 84 01 10 02 04 aa bb cc 01 02"}));
}

} // namespace
