/*
 * Checks how commands go out, as ASCII lines or as bus frames, and what a send changes around
 * them. The tests set the shared reader state (bus mode, check character, routing, quiet and
 * polling marks), send through the rig and compare the recorded bytes and the ordered desk calls.
 * A send also starts the reply clock, which is then tested alone with a hand-driven time and with
 * the real stopwatch. The timeout timer shares the same kind of state and marks its end in a flag
 * that waiting code can watch.
 */
#include "ReaderRig.h"
#include "TimeoutTimer.h"

#include <gtest/gtest.h>

namespace {

QString hex(const QByteArray &b)
{
    return QString::fromLatin1(b.toHex(' '));
}

TEST(CommandSender, BlockCheckCharacter)
{
    struct Case
    {
        const char *text;
        bool bcc;
        const char *line;
    };
    // The check character is the XOR of the text's characters with the top bit set; the leading 02
    // is not counted. V is 56, giving d6. For A0FF, 41^30^46^46 is 71, giving f1. An empty text
    // leaves 0, so 80 is sent.
    const Case cases[] = {
        {"V", true, "02 56 d6 0d 0a"},
        {"V", false, "02 56 0d 0a"},
        {"A0FF", true, "02 41 30 46 46 f1 0d 0a"},
        {"GFF00", true, "02 47 46 46 30 30 c7 0d 0a"},
        {"", true, "02 80 0d 0a"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(hex(CommandSender::asciiLine(QString::fromLatin1(c.text), c.bcc)),
                  QString::fromLatin1(c.line))
            << c.text;
}

TEST(CommandSender, AsciiFrameGoesOutWithEchoAndClock)
{
    ReaderRig rig;
    rig.state.useBcc = true;
    rig.sender.sendAsciiCommand(QStringLiteral("V"));
    ASSERT_EQ(rig.desk.asciiWritten.size(), 1);
    EXPECT_EQ(hex(rig.desk.asciiWritten[0]), QStringLiteral("02 56 d6 0d 0a"));
    // The order matters: old reply text is cleared before the clock starts, so the remains of an
    // earlier reply are not taken for the answer to this command.
    EXPECT_EQ(rig.desk.calls, (QStringList{"stopUserSchedule", "echo 02 56 d6 0d 0a",
                                           "clearAsciiReplyBuffer", "showAck '' -1", "uhr ''"}));
    EXPECT_EQ(rig.state.lastAsciiCommand, QStringLiteral("V"));
    EXPECT_TRUE(rig.replyClock.clockRunning());
    EXPECT_TRUE(rig.sent.isEmpty());
}

TEST(CommandSender, AsciiFrameOnAClosedPortChangesNothingAndSaysSo)
{
    ReaderRig rig;
    // A different command is put in first, so that an overwrite by the refused send would show.
    rig.state.lastAsciiCommand = QStringLiteral("D");
    rig.desk.portOpen = false;
    rig.sender.sendAsciiFrame(QStringLiteral("V"));
    EXPECT_TRUE(rig.desk.asciiWritten.isEmpty());
    // Only the status line's word that nothing went out.
    EXPECT_EQ(rig.desk.calls,
              QStringList{"showError 'ASCII command not sent: no serial port is open' -1"});
    EXPECT_EQ(rig.state.lastAsciiCommand, QStringLiteral("D"));
    EXPECT_FALSE(rig.replyClock.clockRunning());
}

TEST(CommandSender, BusCommandSkipsMinusOneAndRefusesNonBytes)
{
    ReaderRig rig;
    // -1 marks an argument to leave out: {255, -1, 16} sends ff 10 behind the command byte 0d.
    EXPECT_TRUE(rig.sender.sendBusCommand(13, {255, -1, 16}));
    EXPECT_TRUE(rig.sender.sendBusCommand(2, {}));
    EXPECT_TRUE(rig.sender.sendBusCommandBytes(9, QByteArray("\x02\x41", 2)));
    EXPECT_EQ(rig.sentHex(),
              (QStringList{"fd 3f 11 0d ff 10", "fd 3f 11 02", "fd 3f 11 09 02 41"}));

    // A value that is no byte refuses the whole send before anything changes.
    rig.desk.calls.clear();
    // Seeded with a value that a successful send would reset to 0, so the check below can tell a
    // refusal from a send.
    rig.state.lastReply.replyReceived = -1;
    // The 1 is a valid byte, but the values are checked before the first one is used, so it does
    // not get out either.
    EXPECT_FALSE(rig.sender.sendBusCommand(13, {1, 256}));
    EXPECT_FALSE(rig.sender.sendBusCommand(300, {}));
    EXPECT_EQ(rig.sent.size(), 3);
    // Still the command of the third, accepted send.
    EXPECT_EQ(rig.dc.txCMD(), 9);
    EXPECT_TRUE(rig.desk.calls.isEmpty());
    EXPECT_EQ(rig.state.lastReply.replyReceived, -1);
}

TEST(CommandSender, BusMessageStepsAndTheirQuietAndPollingRules)
{
    struct Case
    {
        bool quiet;
        bool polling;
        QStringList calls;
    };
    // Polling keeps the user's schedule running, while a quiet send stops it but leaves the clock
    // label and the status line alone.
    const Case cases[] = {
        {false, false, {"stopUserSchedule", "uhr ''", "showAck '' -1"}},
        {false, true, {"uhr ''", "showAck '' -1"}},
        // An acknowledgement of numbered messages keeps the label and the
        // status line, but the clock starts again.
        {true, false, {"stopUserSchedule"}},
    };
    for (const Case &c : cases) {
        ReaderRig rig;
        rig.state.quietSend = c.quiet;
        rig.state.pollingSend = c.polling;
        // The fields start out non-zero, so the zeros below can only come from the send.
        rig.state.lastReply = {1, 1, 0x41, 0x82};
        // Routing puts two bytes, 32 and the address 25, in front of the command byte 02.
        rig.state.routing = {true, 0x25};
        ASSERT_TRUE(rig.sender.sendBusCommand(2, {}));
        EXPECT_EQ(rig.desk.calls, c.calls) << c.quiet << c.polling;
        EXPECT_EQ(rig.sentHex(), QStringList{"fd 3f 11 32 25 02"});
        EXPECT_EQ(rig.state.lastReply.replyReceived, 0);
        EXPECT_EQ(rig.state.lastReply.configReceived, 0);
        EXPECT_EQ(rig.state.lastReply.command, 0);
        EXPECT_EQ(rig.state.lastReply.error, 0);
        EXPECT_TRUE(rig.dc.TxRouting());
        EXPECT_EQ(rig.dc.txADR(), 0x25);
        EXPECT_TRUE(rig.replyClock.clockRunning());
    }
}

TEST(CommandSender, RepeatLastCommand)
{
    ReaderRig rig;
    ASSERT_TRUE(rig.sender.sendBusCommand(129, {0xFF}));
    rig.desk.calls.clear();
    rig.state.lastReply.replyReceived = -1;
    // Routing is switched on after the first send. A frame built anew would carry the two routing
    // bytes, so the identical hex shows that the stored one went out.
    rig.state.routing = {true, 0x30};
    rig.sender.repeatLastCommand();
    // The frame again as it stood; nothing else of a bus send is repeated.
    EXPECT_EQ(rig.sentHex(), (QStringList{"fd 3f 11 81 ff", "fd 3f 11 81 ff"}));
    EXPECT_EQ(rig.desk.calls, QStringList{"uhr ''"});
    EXPECT_EQ(rig.state.lastReply.replyReceived, -1);

    // ASCII: the last command framed by the current check-character setting.
    rig.state.busMode = false;
    rig.sender.repeatLastCommand(); // nothing sent yet: nothing happens
    EXPECT_TRUE(rig.desk.asciiWritten.isEmpty());
    rig.state.useBcc = true;
    rig.sender.sendAsciiCommand(QStringLiteral("GFF00"));
    // Unlike a bus frame, the ASCII line is built again from the stored text, so it follows the
    // setting of the moment: the check character c7 of the first send is gone from the repeat.
    rig.state.useBcc = false;
    rig.sender.repeatLastCommand();
    ASSERT_EQ(rig.desk.asciiWritten.size(), 2);
    EXPECT_EQ(hex(rig.desk.asciiWritten[1]), QStringLiteral("02 47 46 46 30 30 0d 0a"));
    EXPECT_EQ(rig.state.lastAsciiCommand, QStringLiteral("GFF00"));
}

TEST(ReplyClock, StoppedTwiceShowsTheRoundTripOnce)
{
    ReaderRig rig(0);
    rig.replyClock.startUhr(true);
    rig.clock.advance(47);
    rig.replyClock.stopUhr();
    EXPECT_EQ(rig.desk.replyTimeText, QStringLiteral("47 ms"));
    EXPECT_EQ(rig.state.lastReplyTime, 47);
    EXPECT_FALSE(rig.replyClock.clockRunning());
    // Stopping a clock that is not running empties the label and sets the time to 0, so a reply
    // time must be read before a second stop.
    rig.replyClock.stopUhr();
    EXPECT_EQ(rig.desk.replyTimeText, QString());
    EXPECT_EQ(rig.state.lastReplyTime, 0);

    // Restarted without clearing: the label keeps the last round trip.
    rig.replyClock.startUhr(true);
    rig.clock.advance(12);
    rig.replyClock.stopUhr();
    rig.replyClock.startUhr(false);
    EXPECT_EQ(rig.desk.replyTimeText, QStringLiteral("12 ms"));
}

TEST(ReplyClock, RunsOnTheStopwatchWithoutAnInjectedClock)
{
    ReaderState state;
    FakeDesk desk;
    ReplyClock clock(state, &desk);
    clock.startUhr(true);
    clock.stopUhr();
    // Real time passes here, so only the sign and the unit can be checked, not a number.
    EXPECT_GE(state.lastReplyTime, 0);
    EXPECT_TRUE(desk.replyTimeText.endsWith(QStringLiteral(" ms")));
}

TEST(CommandSender, BlockSizeForReader)
{
    struct Case
    {
        qint32 type;
        bool bus;
        int size;
    };
    // Type 0x2036 has size 10 in both modes. 0x2026 depends on the mode, 8 on the bus and 16 in
    // ASCII, and the unset type 0 gets 8 on the bus.
    const Case cases[] = {
        {0x2036, true, 10},  {0x2036, false, 10}, {0x2026, true, 8},
        {0x2026, false, 16}, {0, true, 8},
    };
    for (const Case &c : cases) {
        ReaderRig rig;
        rig.state.identity.deviceType = c.type;
        rig.state.busMode = c.bus;
        EXPECT_EQ(rig.sender.blockSizeForReader(), c.size) << c.type << c.bus;
    }
}

TEST(TimeoutTimer, FiresOnceAndStopsUnlessClosing)
{
    ReaderState state;
    TimeoutTimer timer(state);
    timer.startTimeoutTimer(20);
    EXPECT_FALSE(state.flags.timeoutElapsed);
    // The wait needs a limit well above the 20 ms, so that a slow machine does not fail the test.
    ASSERT_EQ(waitUntil([&] { return state.flags.timeoutElapsed; }, 3000), WaitResult::Satisfied);
    EXPECT_FALSE(timer.isActive());

    timer.stopTimeoutTimer();
    EXPECT_FALSE(state.flags.timeoutElapsed);

    // Closing set the flag for every wait; stopping leaves it and the timer.
    timer.startTimeoutTimer(60000);
    state.appClosing = true;
    state.flags.timeoutElapsed = true;
    timer.stopTimeoutTimer();
    EXPECT_TRUE(state.flags.timeoutElapsed);
    EXPECT_TRUE(timer.isActive());
}

} // namespace
