// A device on a serial line answers only at its own line rate.

#include "SimTestClient.h"
#include "Simulator.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

using namespace kelvosim;

namespace {

bool sentGarbage(Simulator &sim)
{
    for (const RecordEntry &e : sim.recorder().entries())
        if (e.direction == RecordEntry::Direction::Sent &&
            e.note.startsWith(QLatin1String("garbage")))
            return true;
    return false;
}

TEST(PtyBaud, DeviceIsSilentAtTheWrongRateAndAnswersAtItsOwn)
{
    DeviceConfig reader;
    reader.baudRate = 38400;
    auto s = SimTestClient::start(LinkKind::Pty, {reader});
    ASSERT_TRUE(s.client);
    ASSERT_EQ(s.sim->link(0)->lineBaudRate(), 9600);

    s.client->send(commandBytes(0x3F, 2));
    ASSERT_TRUE(s.client->waitForBytes(1));
    EXPECT_FALSE(s.client->waitForFrames(1, 150));
    EXPECT_TRUE(sentGarbage(*s.sim));

    ASSERT_TRUE(s.client->setBaudRate(38400));
    ASSERT_EQ(s.sim->link(0)->lineBaudRate(), 38400);
    s.client->clear();
    s.client->send(commandBytes(0x3F, 2));
    ASSERT_TRUE(s.client->waitForFrames(1));
    EXPECT_EQ(s.client->frames()[0].fields.rxCMD, 2);
}

TEST(PtyBaud, BaudChangeAnswersAtTheOldRateThenSwitches)
{
    auto s = SimTestClient::start(LinkKind::Pty, {DeviceConfig()});
    ASSERT_TRUE(s.client);
    SimDevice *reader = s.sim->device(0);

    // Command 10 with 0x03 and code 4: 38400.
    s.client->send(commandBytes(0x3F, 10, hexBytes("03 04")));
    ASSERT_TRUE(s.client->waitForFrames(1));
    EXPECT_EQ(s.client->frames()[0].fields.rxCMD, 10);
    EXPECT_EQ(s.client->frames()[0].fields.rxERR, 0);
    EXPECT_EQ(reader->baudRate(), 38400);

    // Still at 9600, Tavro hears garbage.
    s.client->clear();
    s.client->send(commandBytes(0x3F, 2));
    ASSERT_TRUE(s.client->waitForBytes(1));
    EXPECT_FALSE(s.client->waitForFrames(1, 150));

    // At the new rate the device answers (as after BaudrateChangeMode's
    // second send).
    ASSERT_TRUE(s.client->setBaudRate(38400));
    s.client->clear();
    s.client->send(commandBytes(0x3F, 10, hexBytes("03 04")));
    ASSERT_TRUE(s.client->waitForFrames(1));
    EXPECT_EQ(s.client->frames()[0].fields.rxCMD, 10);

    // 28800 (code 3) has no B-constant; the line still carries it.
    s.client->clear();
    s.client->send(commandBytes(0x3F, 10, hexBytes("03 03")));
    ASSERT_TRUE(s.client->waitForFrames(1));
    EXPECT_EQ(reader->baudRate(), 28800);
    ASSERT_TRUE(s.client->setBaudRate(28800));
    EXPECT_EQ(s.sim->link(0)->lineBaudRate(), 28800);
    s.client->clear();
    s.client->send(commandBytes(0x3F, 2));
    ASSERT_TRUE(s.client->waitForFrames(1));

    // A code outside the list is invalid data and changes nothing.
    s.client->clear();
    s.client->send(commandBytes(0x3F, 10, hexBytes("03 05")));
    ASSERT_TRUE(s.client->waitForFrames(1));
    EXPECT_EQ(s.client->frames()[0].fields.rxERR, 0x28);
    EXPECT_EQ(reader->baudRate(), 28800);
}

} // namespace
