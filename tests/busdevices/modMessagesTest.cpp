// The numbered-message state machine on a loopback bus control: every
// acknowledgement comes straight back as a command of the own control, the
// message-count timer's expiry is called by the test (the fake clock).

#include "modMessages.h"

#include "CIniFile.h"
#include "ConfigByteRequest.h"
#include "KelvoRxFields.h"
#include "ReaderRig.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Notes each request in decimal, so mode 0x40 reads as 64. It returns false and delivers no reply;
// a test plays the concentrator's answer itself through takeBurstLength.
struct FakeConfigRequest : ConfigByteRequest
{
    QStringList calls;
    bool requestConfigByte(quint8 idx, quint8 mode, int timeoutMs, int maxCount) override
    {
        calls << QStringLiteral("%1 %2 %3 %4").arg(idx).arg(mode).arg(timeoutMs).arg(maxCount);
        return false;
    }
};

KelvoRxFields numbered(int n)
{
    KelvoRxFields f;
    f.hasMessageNumber = true;
    f.messageNumber = n;
    return f;
}

struct NumberingRig
{
    // With burstAuto false the burst length is known from the start. With true it stays unknown
    // until takeBurstLength supplies it, whatever burst says. The reset comes last, so each test
    // begins with number 1 expected.
    explicit NumberingRig(bool burstAuto = false, int burst = 10)
    {
        msgs.setServices(
            {.dc = &rig.dc, .sender = &rig.sender, .state = &rig.state, .config = &config});
        modMessages::Settings s;
        s.msgBurstLenAuto = burstAuto;
        s.msgBurstLen = burst;
        msgs.setSettings(s);
        msgs.resetMsgCounter();
    }

    // Feeds frames numbered as listed; returns how many were dropped.
    int feed(const QList<int> &numbers)
    {
        int dropped = 0;
        // checkMessageNumber returns true for a frame the caller must drop, and false for one to
        // pass on.
        for (int n : numbers)
            dropped += msgs.checkMessageNumber(numbered(n)) ? 1 : 0;
        return dropped;
    }
    // The acknowledgements sent, as "fd 3f 11 37 ..".
    QStringList acks() const
    {
        QStringList out;
        // Keeps the frames with command byte 0x37 and cuts the 12 characters of header, spaces
        // included: "fd 3f 11 37 0a" becomes "0a".
        for (const QString &h : rig.sentHex())
            if (h.startsWith(QStringLiteral("fd 3f 11 37")))
                out << h.mid(12);
        return out;
    }
    bool timerRunning() { return rig.dc.TimerMsgCount().isActive(); }

    ReaderRig rig;
    FakeConfigRequest config;
    modMessages msgs;
};

// Both ends are included, and a from above to gives an empty list.
QList<int> range(int from, int to)
{
    QList<int> out;
    for (int i = from; i <= to; ++i)
        out << i;
    return out;
}

} // namespace

TEST(modMessages, AFullBurstIsAcknowledgedAtOnceAndStopsTheTimer)
{
    NumberingRig r;
    // Nine frames stay one short of the burst of 10, so they only keep the timer going. The tenth
    // fills the burst and is acknowledged without waiting for the expiry.
    EXPECT_EQ(r.feed(range(1, 9)), 0);
    EXPECT_TRUE(r.acks().isEmpty());
    EXPECT_TRUE(r.timerRunning());
    EXPECT_EQ(r.rig.dc.TimerMsgCount().interval(), 100);
    EXPECT_EQ(r.feed({10}), 0);
    EXPECT_EQ(r.acks(), QStringList{"0a"});
    EXPECT_FALSE(r.timerRunning());
    EXPECT_EQ(r.msgs.pendingCount(), 0);
    EXPECT_EQ(r.msgs.expectedNumber(), 11);
}

TEST(modMessages, AnIncompleteBurstIsAcknowledgedWhenTheTimerExpires)
{
    NumberingRig r;
    QTimer *timer = &r.rig.dc.TimerMsgCount();
    r.feed({1, 2, 3});
    // One timer, restarted per frame rather than made anew.
    EXPECT_EQ(&r.rig.dc.TimerMsgCount(), timer);
    EXPECT_TRUE(r.timerRunning());
    // Three of ten frames are pending, so the expiry acknowledges the last accepted number, 3.
    r.msgs.msgCountTimeout();
    EXPECT_EQ(r.acks(), QStringList{"03"});
    EXPECT_FALSE(r.timerRunning());
}

TEST(modMessages, AcknowledgementsAreQuietSends)
{
    NumberingRig r;
    r.rig.desk.calls.clear();
    r.feed(range(1, 10));
    // The quiet flag covers just the acknowledgement. If it stayed set, later ordinary sends would
    // be quiet too.
    EXPECT_FALSE(r.rig.state.quietSend);
    // The reply-time label and the status line are left as they are.
    for (const QString &call : r.rig.desk.calls)
        EXPECT_FALSE(call.startsWith(QStringLiteral("uhr"))) << call.toStdString();
}

TEST(modMessages, NumbersRunTo255AndThenFrom1)
{
    // A burst of 300 can't fill within 255 frames, so no acknowledgement resets the count in the
    // middle of the run. After 255 the expected number is 1, not 0 or 256.
    NumberingRig r(false, 300);
    EXPECT_EQ(r.feed(range(1, 255)), 0);
    EXPECT_EQ(r.msgs.expectedNumber(), 1);
    EXPECT_EQ(r.feed({0}), 0);
    EXPECT_EQ(r.feed({1}), 0);
}

TEST(modMessages, NumberZeroIsTakenAtAnyTime)
{
    NumberingRig r;
    r.feed({1, 2, 3, 4});
    EXPECT_EQ(r.feed({0}), 0);
    // Zero restarts the count instead of adding to it: four frames were pending and 5 was
    // expected, but now only the zero is pending and 1 comes next.
    EXPECT_EQ(r.msgs.pendingCount(), 1);
    EXPECT_EQ(r.msgs.lastNumber(), 0);
    EXPECT_EQ(r.msgs.expectedNumber(), 1);
}

TEST(modMessages, AWrongNumberIsDroppedAndMarkedInTheAcknowledgement)
{
    NumberingRig r;
    r.feed({1, 2});
    // 3 was expected, so 5 is dropped and 3 remains expected. The timer still has to run, since
    // its expiry is what reports the gap.
    EXPECT_EQ(r.feed({5}), 1);
    EXPECT_EQ(r.msgs.errorCount(), 1);
    EXPECT_TRUE(r.timerRunning());
    r.msgs.msgCountTimeout();
    // The first byte is the last good number, 2; the 37 after it is the error mark, not the
    // command byte. The right number then clears the error count.
    EXPECT_EQ(r.acks(), QStringList{"02 37"});
    EXPECT_EQ(r.feed({3}), 0);
    EXPECT_EQ(r.msgs.errorCount(), 0);
}

TEST(modMessages, TooManyErrorsRestartTheNumberingAtTheNextExpiry)
{
    NumberingRig r;
    // 251 is one more than the default limit of 250. The drops alone restart nothing; the expiry
    // sees the excess, sends 0 without the mark and expects 1 again.
    QList<int> wrong(251, 7);
    EXPECT_EQ(r.feed(wrong), 251);
    r.msgs.msgCountTimeout();
    EXPECT_EQ(r.acks(), QStringList{"00"});
    EXPECT_EQ(r.msgs.expectedNumber(), 1);
    EXPECT_EQ(r.msgs.errorCount(), 0);
    EXPECT_EQ(r.feed({1}), 0);
}

TEST(modMessages, ExactlyMaxErrorsStillAcknowledgesWithTheMark)
{
    NumberingRig r;
    r.feed({1});
    // The limit itself is still allowed: with 250 errors the last good number is kept and sent
    // with the mark, and only more than that restarts the numbering.
    r.feed(QList<int>(250, 9));
    r.msgs.msgCountTimeout();
    EXPECT_EQ(r.acks(), QStringList{"01 37"});
}

TEST(modMessages, CommandFramesAndUnnumberedFramesPassUntouched)
{
    // The burst length is unknown here, and a numbered reply would be dropped for that. Both
    // frames pass, so the command and numbering checks must come before the burst length check.
    NumberingRig r(true);
    KelvoRxFields command = numbered(4);
    command.startIsCommand = true;
    EXPECT_FALSE(r.msgs.checkMessageNumber(command));
    EXPECT_FALSE(r.msgs.checkMessageNumber(KelvoRxFields{}));
    EXPECT_FALSE(r.timerRunning());
    EXPECT_EQ(r.msgs.errorCount(), 0);
}

TEST(modMessages, AnUnknownBurstLengthDropsFramesAndAsksTheConcentrator)
{
    NumberingRig r(true);
    EXPECT_FALSE(r.msgs.burstLengthKnown());
    // Both frames are in order but are dropped all the same, because without a burst length they
    // can't be acknowledged in time. They start the timer, whose expiry sends the request for
    // index 6.
    EXPECT_EQ(r.feed({1, 2}), 2);
    EXPECT_TRUE(r.timerRunning());
    r.msgs.msgCountTimeout();
    EXPECT_EQ(r.config.calls, QStringList{"6 64 300 20"});
    EXPECT_TRUE(r.acks().isEmpty());
    // A configuration reply of another index changes nothing; [6, 4] does.
    r.msgs.takeBurstLength(QByteArray::fromHex("0203"));
    EXPECT_FALSE(r.msgs.burstLengthKnown());
    r.msgs.takeBurstLength(QByteArray::fromHex("0604"));
    EXPECT_TRUE(r.msgs.burstLengthKnown());
    EXPECT_EQ(r.msgs.burstLength(), 4);
    // Now that the length is known, the same expiry acknowledges instead of asking. It sends 0
    // because neither dropped frame was taken, so the numbering begins at 1 and four frames fill
    // the burst.
    r.msgs.msgCountTimeout();
    EXPECT_EQ(r.acks(), QStringList{"00"});
    EXPECT_EQ(r.feed({1, 2, 3, 4}), 0);
    EXPECT_EQ(r.acks(), (QStringList{"00", "04"}));
}

TEST(modMessages, AfterShutdownHasBegunNothingIsSent)
{
    NumberingRig r;
    r.rig.state.appClosing = true;
    // Ten frames would fill the burst and the expiry would acknowledge too, so both ways of
    // sending are tried.
    r.feed(range(1, 10));
    r.msgs.msgCountTimeout();
    EXPECT_TRUE(r.acks().isEmpty());
    EXPECT_FALSE(r.timerRunning());
}

TEST(modMessages, TheSettingsComeFromMsgCountHandler)
{
    CIniFile ini(testsupport::freshDir(QStringLiteral("msgcount")) + QStringLiteral("/t.ini"));
    // Starting with an unknown burst length shows that loading MsgBurstLenAuto as 0 makes it known
    // without asking. No error limit is written, so maxErrors keeps its default.
    NumberingRig r(true);
    ini.WriteNumber(QStringLiteral("MsgCountHandler"), QStringLiteral("Handler"), 0);
    ini.WriteNumber(QStringLiteral("MsgCountHandler"), QStringLiteral("MsgTimer"), 40);
    ini.WriteNumber(QStringLiteral("MsgCountHandler"), QStringLiteral("MsgBurstLen"), 3);
    ini.WriteNumber(QStringLiteral("MsgCountHandler"), QStringLiteral("MsgBurstLenAuto"), 0);
    r.msgs.loadMsgCountSettings(ini);
    EXPECT_FALSE(r.msgs.handlerEnabled());
    EXPECT_TRUE(r.msgs.burstLengthKnown());
    EXPECT_EQ(r.msgs.burstLength(), 3);
    EXPECT_EQ(r.msgs.settings().msgTimer, 40);
    EXPECT_EQ(r.msgs.settings().maxErrors, 250);
}

TEST(modMessages, SendRepeatAllRestartsTheCount)
{
    NumberingRig r;
    r.feed({1, 2, 3});
    r.msgs.sendMsgCountReset();
    EXPECT_EQ(r.acks(), QStringList{"00"});
    EXPECT_EQ(r.msgs.expectedNumber(), 1);
    EXPECT_EQ(r.msgs.pendingCount(), 0);
    // The reset clears the pending count and the expected number but leaves the last received
    // number, so lastNumber can't be used to tell what comes next.
    EXPECT_EQ(r.msgs.lastNumber(), 3);
}
