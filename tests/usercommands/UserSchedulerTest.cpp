/*
 * Runs the scheduler without an event loop or a device: the fake timer only notes its period and
 * whether it runs, the fake host records what would be sent, and the tests call the tick
 * themselves. A list is text, repeat count and interval, repeated for further entries. Loading it
 * sends the first entry at once, so after n ticks of an endless list n + 1 sends are on record.
 * The scheduler works on the fixture's own host and timer, so a test can change either between
 * calls.
 */
#include "UserScheduler.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <vector>

namespace {

struct FakeTimer : UserScheduleTimer
{
    int interval = -1;
    bool active = false;
    void setInterval(int ms) override { interval = ms; }
    void start() override { active = true; }
    void stop() override { active = false; }
    bool isActive() const override { return active; }
};

struct FakeHost : UserScheduleHost
{
    bool bus = false;
    std::vector<QByteArray> frames;
    QStringList ascii;
    std::vector<quint8> destinations{0x01, 0x02, 0x03};
    int clockStarts = 0;

    bool busMode() const override { return bus; }
    void sendTransmitBuffer(const QByteArray &frame) override { frames.push_back(frame); }
    void sendAsciiFrame(const QString &text) override { ascii << text; }
    quint8 txDst() const override { return 0x3F; }
    quint8 txSrc() const override { return 0x11; }
    int destinationMenuHighestIndex() const override { return int(destinations.size()) - 1; }
    quint8 destinationMenuAddress(int index) const override
    {
        return destinations.at(size_t(index));
    }
    void startReplyClock() override { ++clockStarts; }
};

struct SchedulerFixture : ::testing::Test
{
    FakeHost host;
    FakeTimer timer;
    UserScheduler scheduler{host, timer};

    // Ticks while the timer runs, at most `limit` times; returns the ticks.
    int run(int limit)
    {
        int ticks = 0;
        while (timer.active && ticks < limit) {
            scheduler.userTimerTick();
            ++ticks;
        }
        return ticks;
    }
};

struct AsciiCase
{
    const char *list;
    int ticks; // ticks to run (an endless list is cut there)
    QStringList sent;
    bool stillRunning;
    int interval; // the timer's period afterwards (a timer never started
                  // keeps the period the first send set)
};

TEST_F(SchedulerFixture, AsciiListsSendAsTheRepeatCountsSay)
{
    // The period left behind is that of the entry sent last: A,2,100,B,1,50 after five ticks has
    // sent A A B A A B and stands at 50. A lone entry without an interval goes out once even with
    // count 3, while two entries with count 1 go round without end.
    const std::vector<AsciiCase> cases = {
        {"V", 5, {"V"}, false, 1},
        {"V,3", 5, {"V"}, false, 1},
        {"V,1,500", 5, {"V"}, false, 1},
        {"V,3,500", 10, {"V", "V", "V"}, false, 500},
        {"V,0,500", 6, {"V", "V", "V", "V", "V", "V", "V"}, true, 500},
        {"A,1,100,B,1,100", 4, {"A", "B", "A", "B", "A"}, true, 100},
        {"A,2,100,B,1,50", 5, {"A", "A", "B", "A", "A", "B"}, true, 50},
        {"A,1,100,B", 3, {"A", "B", "A", "B"}, true, 1},
    };
    for (const AsciiCase &c : cases) {
        SCOPED_TRACE(c.list);
        host.ascii.clear();
        // Assigns into the same object, so the scheduler's timer stays the one the test looks at.
        timer = FakeTimer{};
        scheduler.loadUserTimer(QString::fromLatin1(c.list), 0);
        run(c.ticks);
        EXPECT_EQ(host.ascii, c.sent);
        EXPECT_EQ(timer.active, c.stillRunning);
        EXPECT_EQ(timer.interval, c.interval);
        scheduler.stop();
        EXPECT_FALSE(timer.active);
    }
}

TEST_F(SchedulerFixture, EmptyTextStopsAndAStaleTickDoesNothing)
{
    scheduler.loadUserTimer(QStringLiteral("V,0,500"), 0);
    ASSERT_TRUE(timer.active);
    scheduler.stop();
    EXPECT_FALSE(timer.active);
    timer.active = true; // a tick already queued
    scheduler.userTimerTick();
    // Still the one V that loading sent; the stale tick sends nothing and switches the timer off.
    EXPECT_EQ(host.ascii, QStringList{"V"});
    EXPECT_FALSE(timer.active);
}

TEST_F(SchedulerFixture, BusModesBuildTheFrameHead)
{
    host.bus = true;
    scheduler.loadUserTimer(QStringLiteral("FD3F1102"), 0);
    // Mode 1 puts FD and the host's 0x3F and 0x11 in front, so 02 becomes the frame that mode 0
    // takes as written.
    scheduler.loadUserTimer(QStringLiteral("02"), 1);
    ASSERT_EQ(host.frames.size(), 2u);
    EXPECT_EQ(host.frames[0], QByteArray::fromHex("FD3F1102"));
    EXPECT_EQ(host.frames[1], QByteArray::fromHex("FD3F1102"));
}

// Mode 2 puts the destinations of the menu in the second byte, one after the other. Count 3 gives
// 3 - 1 = 2 passes over three destinations, six frames.
TEST_F(SchedulerFixture, ModeTwoWalksTheDestinationsRepeatMinusOnePasses)
{
    host.bus = true;
    scheduler.loadUserTimer(QStringLiteral("02,3,50"), 2);
    run(20);
    std::vector<int> dests;
    for (const QByteArray &f : host.frames) {
        ASSERT_EQ(f.size(), 4);
        // The cast matters where char is signed: 0xFD would compare as -3.
        EXPECT_EQ(quint8(f[0]), 0xFD);
        EXPECT_EQ(quint8(f[2]), 0x11);
        dests.push_back(quint8(f[1]));
    }
    EXPECT_EQ(dests, (std::vector<int>{1, 2, 3, 1, 2, 3}));
    EXPECT_FALSE(timer.active);

    host.frames.clear();
    scheduler.loadUserTimer(QStringLiteral("02,1,50"), 2); // destination 0 only
    scheduler.loadUserTimer(QStringLiteral("02,0,50"), 2); // one pass
    run(20);
    dests.clear();
    for (const QByteArray &f : host.frames)
        dests.push_back(quint8(f[1]));
    // The leading 1 comes from the list with count 1, the 1, 2, 3 from the list with count 0.
    EXPECT_EQ(dests, (std::vector<int>{1, 1, 2, 3}));
}

TEST_F(SchedulerFixture, TwentyFiveTriplesKeepTwenty)
{
    QStringList fields;
    for (int i = 1; i <= 25; ++i)
        fields << QStringLiteral("C%1").arg(i) << QStringLiteral("1") << QStringLiteral("10");
    scheduler.loadUserTimer(fields.join(QLatin1Char(',')), 0);
    EXPECT_EQ(scheduler.schedule().last, 20);
    run(20);
    QStringList expected;
    for (int i = 1; i <= 20; ++i)
        expected << QStringLiteral("C%1").arg(i);
    // Loading plus 20 ticks make 21 sends; the last wraps to C1, so C21 to C25 are gone.
    expected << QStringLiteral("C1");
    EXPECT_EQ(host.ascii, expected);
}

TEST_F(SchedulerFixture, IntervalsTheTimerCannotRunAreClampedToOneMs)
{
    for (const char *list : {"V,0,0", "V,0,-5", "V,0,x"}) {
        SCOPED_TRACE(list);
        scheduler.loadUserTimer(QString::fromLatin1(list), 0);
        EXPECT_TRUE(timer.active);
        EXPECT_EQ(timer.interval, 1);
    }
    scheduler.loadUserTimer(QStringLiteral("V,0,70000"), 0);
    EXPECT_EQ(timer.interval, 32767);
}

TEST(UserSchedulerNumbers, NumberFieldsReadTheLeadingNumber)
{
    EXPECT_EQ(UserScheduler::numberField(QStringLiteral(" 12abc")), 12);
    EXPECT_EQ(UserScheduler::numberField(QStringLiteral("2.5")), 2);
    // Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4.
    EXPECT_EQ(UserScheduler::numberField(QStringLiteral("3.5")), 4);
    EXPECT_EQ(UserScheduler::numberField(QStringLiteral("-7")), -7);
    EXPECT_EQ(UserScheduler::numberField(QStringLiteral("")), 0);
    EXPECT_EQ(UserScheduler::numberField(QStringLiteral("99999")), 32767);
    // The out-of-range exponent is left off and 1 remains, unlike 99999, which is held at 32767.
    EXPECT_EQ(UserScheduler::numberField(QStringLiteral("1e400")), 1);
}

TEST_F(SchedulerFixture, StressTestRearmsAfterEachReplyOnlyWhileRunning)
{
    scheduler.stressTest = true;
    // No list is loaded yet, so a reply must not start the timer.
    scheduler.replyReceived();
    EXPECT_FALSE(timer.active);
    scheduler.loadUserTimer(QStringLiteral("V,0,500"), 0);
    scheduler.replyReceived();
    EXPECT_TRUE(timer.active);
    EXPECT_EQ(timer.interval, 10);
    scheduler.userTimerTick();
    EXPECT_EQ(timer.interval, 500); // the next send sets the entry's interval again
    scheduler.stressTest = false;
    scheduler.replyReceived();
    EXPECT_EQ(timer.interval, 500);
}

} // namespace
