// Each injected fault does what it says, as the program's decoder sees it.

#include "KelvoBytes.h"
#include "KelvoDecoder.h"
#include "ReplyFrames.h"
#include "SimTestClient.h"
#include "Simulator.h"
#include "TestSupport.h"
#include "WaitUntil.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace kelvosim;

namespace {

// The version reply of the default reader to the default master, on the wire.
QByteArray plainVersionReply()
{
    // Built from a default DeviceConfig, so it equals the received bytes only while a case leaves
    // the reader's version data as they are. The destination is the master, 0x11, and the source
    // the reader, 0x3F.
    SimReply r;
    r.cmd = 2;
    r.data = ReplyFrames::versionData(DeviceConfig());
    return ReplyFrames::wire(ReplyFrames::plainBody(0x11, 0x3F, r));
}

// One row of the fault table. DoesWhatItSays applies set to a configuration, starts the simulator,
// sends one version request (command 2) and then calls check, so a check begins with that request
// already sent.
struct FaultCase
{
    // Also becomes part of the test's name, with other characters turned into underscores. Names
    // must still differ after that, as googletest rejects duplicates.
    const char *name;
    std::function<void(Faults &)> set;
    bool onLink; // the link holds the faults, else the device
    std::function<void(SimTestClient &, Simulator &)> check;
};

const FaultCase faultCases[] = {
    {"crcError", [](Faults &f) { f.crcError = true; }, false,
     [](SimTestClient &c, Simulator &) {
         // Waits for bytes, not frames: a reply with a wrong CRC does not appear in frames(), so a
         // wait for a frame would fail.
         ASSERT_TRUE(c.waitForBytes(plainVersionReply().size()));
         EXPECT_EQ(c.crcErrors(), 1u);
         EXPECT_TRUE(c.frames().empty());
     }},
    {"noise", [](Faults &f) { f.noiseBytes = 40; }, false,
     [](SimTestClient &c, Simulator &) {
         ASSERT_TRUE(c.waitForFrames(1));
         const QByteArray noise = c.received().left(40);
         EXPECT_EQ(c.received().mid(40), plainVersionReply());
         // A start byte within the noise would open a false frame. The cast matters because char
         // may be signed, and 0xFB would then be negative.
         for (char b : noise)
             EXPECT_FALSE(kelvo::isStartByte(quint8(b)));
     }},
    {"dummies", [](Faults &f) { f.dummyBytes = 3; }, false,
     [](SimTestClient &c, Simulator &) {
         ASSERT_TRUE(c.waitForFrames(1));
         EXPECT_EQ(c.received(), hexBytes("FF FF FF") + plainVersionReply());
     }},
    {"startByteMidFrame", [](Faults &f) { f.startByteMidFrame = true; }, false,
     [](SimTestClient &c, Simulator &) {
         ASSERT_TRUE(c.waitForFrames(1));
         const QByteArray reply = plainVersionReply();
         EXPECT_TRUE(c.received().endsWith(reply));
         // What is left after cutting the complete reply off the end is the aborted first try,
         // which must be a beginning of the same reply.
         const QByteArray broken = c.received().chopped(reply.size());
         EXPECT_TRUE(reply.startsWith(broken));
         // A decoder of its own takes the whole stream again for its counters: the second start
         // byte drops the partial frame, one restart, and then one frame completes.
         KelvoDecoder decoder;
         decoder.feed(c.received(), [](QByteArrayView) {});
         EXPECT_EQ(decoder.counters().restarts, 1u);
         EXPECT_EQ(decoder.counters().frames, 1u);
     }},
    {"noReply once",
     [](Faults &f) {
         f.noReply = true;
         f.count = 1;
     },
     false,
     [](SimTestClient &c, Simulator &) {
         // The request sent by the test body uses up the single count, so the next one is
         // answered.
         EXPECT_FALSE(c.waitForBytes(1, 200));
         c.send(commandBytes(0x3F, 2));
         EXPECT_TRUE(c.waitForFrames(1));
     }},
    {"delay", [](Faults &f) { f.delayMs = 150; }, true,
     [](SimTestClient &c, Simulator &sim) {
         ASSERT_TRUE(c.waitForFrames(1));
         const auto rx = sim.recorder().frames(RecordEntry::Direction::Received);
         const auto tx = sim.recorder().frames(RecordEntry::Direction::Sent);
         ASSERT_EQ(rx.size(), 1u);
         ASSERT_EQ(tx.size(), 1u);
         // 150 ms in nanoseconds, taken from the simulator's own record so that the client's
         // scheduling plays no part. Only a lower bound is checked, as a busy machine may take
         // longer.
         EXPECT_GE(tx[0].timeNs - rx[0].timeNs, 150'000'000);
     }},
    {"delay per command", [](Faults &f) { f.commandDelayMs.insert(11, 200); }, false,
     [](SimTestClient &c, Simulator &) {
         // The version reply comes at once, the poll reply later: it arrives
         // second although it was asked first.
         ASSERT_TRUE(c.waitForFrames(1));
         c.clear();
         c.send(commandBytes(0x3F, 11));
         c.send(commandBytes(0x3F, 2));
         ASSERT_TRUE(c.waitForFrames(2));
         EXPECT_EQ(c.frames()[0].fields.rxCMD, 2);
         EXPECT_EQ(c.frames()[1].fields.rxCMD, 11);
     }},
    {"commands filter",
     [](Faults &f) {
         f.noReply = true;
         f.commands = {11};
     },
     false,
     [](SimTestClient &c, Simulator &) {
         ASSERT_TRUE(c.waitForFrames(1)); // the version request is not disturbed
         c.send(commandBytes(0x3F, 11));
         // The version reply is still counted, as nothing was cleared, so a second frame would be
         // the reply that has to stay away.
         EXPECT_FALSE(c.waitForFrames(2, 200));
     }},
    {"closeConnection", [](Faults &f) { f.closeConnection = true; }, false,
     [](SimTestClient &c, Simulator &sim) {
         EXPECT_TRUE(waitUntil([&] { return !c.isConnected(); }, 10000) == WaitResult::Satisfied);
         EXPECT_TRUE(c.received().isEmpty());
         EXPECT_TRUE(sim.link(0)->peers().empty());
     }},
    {"escapeBytes", [](Faults &f) { f.escapeBytes = true; }, false,
     [](SimTestClient &c, Simulator &sim) {
         ASSERT_TRUE(c.waitForFrames(1));
         const quint32 serial = sim.device(0)->serialNumber();
         EXPECT_EQ(serial & 0xFFFF, 0xFBFDu);
         // Serial FD FB goes as F8 02 F8 01, and the CRC needs stuffing too.
         EXPECT_TRUE(c.received().startsWith(hexBytes("FB 11 3F 02 00 F8 02 F8 01")));
         // The stop byte and the CRC, whose two bytes take up to four when both are stuffed: 1 + 4
         // = 5.
         const QByteArray crcPart = c.received().mid(c.received().size() - 5);
         EXPECT_TRUE(crcPart.contains(char(kelvo::Shift)));
         EXPECT_EQ(c.frames()[0].data.left(4), hexBytes("FD FB") + c.frames()[0].data.mid(2, 2));
     }},
};

// Googletest finds this function through the argument's type, so it has to stay in the namespace
// of FaultCase; otherwise a failure prints the parameter as raw bytes.
void PrintTo(const FaultCase &c, std::ostream *os)
{
    *os << c.name;
}

class FaultKinds : public testing::TestWithParam<FaultCase>
{};

TEST_P(FaultKinds, DoesWhatItSays)
{
    const FaultCase &fc = GetParam();
    DeviceConfig reader;
    LinkConfig link;
    // Both operands are lvalues of the same type, so set changes the chosen configuration itself
    // and not a copy. It has to run before start(), which is given both.
    fc.set(fc.onLink ? link.faults : reader.faults);
    auto s = SimTestClient::start(LinkKind::TcpServer, {reader}, link);
    ASSERT_TRUE(s.client);
    s.client->send(commandBytes(0x3F, 2));
    fc.check(*s.client, *s.sim);
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultKinds, testing::ValuesIn(faultCases),
                         [](const testing::TestParamInfo<FaultCase> &info) {
                             // Googletest allows only letters, digits and underscores here:
                             // "noReply once" becomes "noReply_once".
                             std::string n = info.param.name;
                             for (char &ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return n;
                         });

TEST(Faults, LinkFaultsHitEveryDeviceAndDeviceFaultsOnlyTheirOwn)
{
    DeviceConfig a;
    a.address = 0x3F;
    a.faults.crcError = true;
    DeviceConfig b;
    b.address = 0x40;
    auto s = SimTestClient::start(LinkKind::Udp, {a, b});
    ASSERT_TRUE(s.client);
    s.client->send(commandBytes(0, 2));
    ASSERT_TRUE(s.client->waitForFrames(1));
    // The two replies may arrive in either order, so the broken one gets a wait of its own after
    // the good frame.
    EXPECT_TRUE(waitUntil([&] { return s.client->crcErrors() == 1; }, 2000) ==
                WaitResult::Satisfied);
    EXPECT_EQ(s.client->frames()[0].fields.rxSRC, 0x40);

    // Set on the running link, this applies to the next request without a restart and silences
    // both devices.
    s.sim->link(0)->faults().noReply = true;
    s.client->clear();
    s.client->send(commandBytes(0, 2));
    EXPECT_FALSE(s.client->waitForBytes(1, 200));
}

TEST(Faults, AReplyDueWithinAWaitIsWaitedForAndOneDueAfterItEndsTheWaitAtOnce)
{
    DeviceConfig reader;
    reader.faults.commandDelayMs.insert(2, 40);
    reader.faults.commandDelayMs.insert(11, 60000);
    auto s = SimTestClient::start(LinkKind::TcpServer, {reader});
    ASSERT_TRUE(s.client);
    // Every byte is across both ways long before the reply: only the
    // simulator's pending reply keeps the wait going.
    s.client->send(commandBytes(0x3F, 2));
    ASSERT_TRUE(s.client->waitForFrames(1, 30000));
    // A reply a minute away cannot come within half a minute: the wait ends
    // as soon as the request is handled, not after its time.
    QElapsedTimer wall;
    wall.start();
    s.client->send(commandBytes(0x3F, 11));
    EXPECT_FALSE(s.client->waitForFrames(2, 30000));
    // The time is only printed. The check is lastWaitRanOut(), which does not depend on the speed
    // of the machine.
    testsupport::printTime("wait_ms", wall.elapsed());
    EXPECT_FALSE(s.client->lastWaitRanOut()) << "the handled request, not the time, ended the wait";
    EXPECT_EQ(s.sim->recorder().frames(RecordEntry::Direction::Received).size(), 2u);
}

TEST(Faults, LinkClosesAfterSoManyFrames)
{
    LinkConfig link;
    link.closeAfterFrames = 2;
    auto s = SimTestClient::start(LinkKind::TcpServer, {DeviceConfig()}, link);
    ASSERT_TRUE(s.client);
    s.client->send(commandBytes(0x3F, 2));
    ASSERT_TRUE(s.client->waitForFrames(1));
    s.client->send(commandBytes(0x3F, 2));
    EXPECT_TRUE(waitUntil([&] { return !s.client->isConnected(); }, 10000) ==
                WaitResult::Satisfied);
    // The second request closes the connection instead of being answered, so only the first reply
    // has arrived.
    EXPECT_EQ(s.client->frames().size(), 1u);
}

TEST(Faults, PseudoTerminalHangsUp)
{
    DeviceConfig reader;
    reader.faults.closeConnection = true;
    auto s = SimTestClient::start(LinkKind::Pty, {reader});
    ASSERT_TRUE(s.client);
    s.client->send(commandBytes(0x3F, 2));
    // The hang-up is observed on the simulator's side, where the link itself stops being open.
    EXPECT_TRUE(waitUntil([&] { return !s.sim->link(0)->isOpen(); }, 10000) ==
                WaitResult::Satisfied);
}

} // namespace
