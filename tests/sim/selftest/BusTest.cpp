// Several devices on one bus: address 0, routing, address changes, the
// concentrator's numbered messages and scripted traffic.

#include "Concentrator.h"
#include "KelvoBytes.h"
#include "SimTestClient.h"
#include "Simulator.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <set>

using namespace kelvosim;

namespace {

// Fields not set here keep their defaults; tests that need a router or a concentrator add that
// part to the result.
DeviceConfig device(const char *name, quint8 address, quint32 serial, quint16 type = 0x2026)
{
    DeviceConfig d;
    d.name = QString::fromLatin1(name);
    d.address = address;
    d.serialNumber = serial;
    d.deviceType = type;
    return d;
}

// Builds the data of command 4: serial number and type with the low byte first, then the new
// address. The device must match both serial number and type to take the address.
QByteArray setAddressData(quint32 serial, quint16 type, quint8 address)
{
    QByteArray d;
    for (int i = 0; i < 4; ++i)
        d.append(char((serial >> (8 * i)) & 0xFF));
    d.append(char(type & 0xFF));
    d.append(char(type >> 8));
    d.append(char(address));
    return d;
}

// One command to address 0 must bring a reply from both devices, each with its own address as the
// source.
TEST(SimBus, EveryDeviceAnswersAddressZero)
{
    auto s = SimTestClient::start(LinkKind::TcpServer,
                                  {device("a", 0x3F, 0x11111111), device("b", 0x40, 0x22222222)});
    ASSERT_TRUE(s.client);
    s.client->send(commandBytes(0, 2));
    ASSERT_TRUE(s.client->waitForFrames(2));
    // A set, because the order in which the two devices answer is not part of the check.
    std::set<int> sources;
    for (const KelvoFrame &f : s.client->frames()) {
        EXPECT_EQ(f.fields.rxCMD, 2);
        sources.insert(f.fields.rxSRC);
    }
    EXPECT_EQ(sources, (std::set<int>{0x3F, 0x40}));

    // Its own address gets one answer only.
    s.client->clear();
    s.client->send(commandBytes(0x40, 2));
    ASSERT_TRUE(s.client->waitForFrames(1));
    // This wait is meant to run out: a second frame would mean that the device at 0x3F also
    // answered a command for 0x40.
    EXPECT_FALSE(s.client->waitForFrames(2, 100));
}

// Both devices carry the same serial number and differ in type, so the test shows that the serial
// number alone is not enough for a match.
TEST(SimBus, SetAddressThroughZeroReachesOnlyTheMatchingDevice)
{
    auto s = SimTestClient::start(LinkKind::TcpServer, {device("a", 0x3F, 0x12345678, 0x2046),
                                                        device("b", 0x40, 0x12345678, 0x2026)});
    ASSERT_TRUE(s.client);
    // Serial number 12345678, type 2046, new address 3F -> 0x55.
    const QByteArray data = setAddressData(0x12345678, 0x2046, 0x55);
    EXPECT_EQ(data, hexBytes("78 56 34 12 46 20 55"));
    s.client->send(commandBytes(0, 4, data));
    ASSERT_TRUE(s.client->waitForFrames(1));
    EXPECT_FALSE(s.client->waitForFrames(2, 100));
    const KelvoFrame reply = s.client->frames().at(0);
    EXPECT_EQ(reply.fields.rxCMD, 4);
    EXPECT_EQ(reply.fields.rxERR, 0);
    EXPECT_EQ(reply.fields.rxSRC, 0x55); // it answers from its new address
    EXPECT_EQ(s.sim->device(QStringLiteral("a"))->address(), 0x55);
    // Device b has the right serial number but type 0x2026, so it keeps its address.
    EXPECT_EQ(s.sim->device(QStringLiteral("b"))->address(), 0x40);

    // A serial number nobody has: silence.
    s.client->clear();
    s.client->send(commandBytes(0, 4, setAddressData(0x01020304, 0x2046, 0x56)));
    EXPECT_FALSE(s.client->waitForFrames(1, 150));

    // The new address also serves ordinary commands, and the unmatched request before it has not
    // moved the device to 0x56.
    s.client->send(commandBytes(0x55, 2));
    ASSERT_TRUE(s.client->waitForFrames(1));
    EXPECT_EQ(s.client->frames().at(0).fields.rxSRC, 0x55);
}

// A router at 0x21 with devices at 5 and 6 behind it. The exchanges share one connection, and
// clear() before each later one makes index 0 the new reply.
TEST(SimBus, RouterAnswersForTheDevicesBehindIt)
{
    DeviceConfig router = device("router", 0x21, 0x00000021, 0x2046);
    router.router = true;
    router.routedDevices.push_back(device("five", 0x05, 0x00000105));
    router.routedDevices.push_back(device("six", 0x06, 0x00000106));
    auto s = SimTestClient::start(LinkKind::TcpServer, {router});
    ASSERT_TRUE(s.client);

    // The routed version request of the frame format, byte for byte.
    s.client->send(hexBytes("FF FF FD 21 11 32 05 02 0F 2F FE"));
    ASSERT_TRUE(s.client->waitForFrames(1));
    KelvoFrame reply = s.client->frames().at(0);
    EXPECT_EQ(reply.layout, KelvoFrame::Layout::Routed);
    // The request's 21 11 comes back as 11 21. After the routing tag 32 stand the router's error
    // 00, the routed address 05, the command 02 and the device's own error 00.
    EXPECT_EQ(reply.raw.left(8), hexBytes("FB 11 21 32 00 05 02 00"));
    EXPECT_TRUE(reply.fields.RxRouting);
    EXPECT_EQ(reply.fields.rxADR, 5);
    EXPECT_EQ(reply.fields.rxCMD, 2);
    EXPECT_EQ(reply.fields.rxERR, 0);
    EXPECT_EQ(reply.fields.rxERR2, 0);
    // The data opens with serial number 0x00000105 and type 0x2026, low bytes first, which shows
    // that device five answered and not the router.
    EXPECT_EQ(reply.data, hexBytes("05 01 00 00 26 20 23 01 01 02"));

    // Nobody behind the router at 7: the router reports the unknown route.
    s.client->clear();
    s.client->send(routedCommandBytes(0x21, 0x07, 2));
    ASSERT_TRUE(s.client->waitForFrames(1));
    reply = s.client->frames().at(0);
    EXPECT_EQ(reply.layout, KelvoFrame::Layout::Routed);
    // The error comes with the address that was asked for, so a master can tell which route
    // failed.
    EXPECT_EQ(reply.fields.rxERR, 0x29);
    EXPECT_EQ(reply.fields.rxADR, 7);

    // Routed address 0: every device behind it answers.
    s.client->clear();
    s.client->send(routedCommandBytes(0x21, 0, 2));
    ASSERT_TRUE(s.client->waitForFrames(2));
    // Unlike in the test for the bus-wide address 0, the order counts here: five stands first in
    // routedDevices and answers first.
    EXPECT_EQ(s.client->frames()[0].fields.rxADR, 5);
    EXPECT_EQ(s.client->frames()[1].fields.rxADR, 6);

    // Unrouted, the router answers for itself.
    s.client->clear();
    s.client->send(commandBytes(0x21, 2));
    ASSERT_TRUE(s.client->waitForFrames(1));
    EXPECT_EQ(s.client->frames()[0].layout, KelvoFrame::Layout::Plain);
    // These are the low-byte-first bytes of the router's own serial number, 0x00000021.
    EXPECT_EQ(s.client->frames()[0].data.left(4), hexBytes("21 00 00 00"));
}

// Without the router flag the device must answer a routed command with an error rather than stay
// silent. The comparison stops at the error byte 35, which stands right after the routing tag 32.
TEST(SimBus, DeviceThatDoesNotRouteRefusesTheRoutingTag)
{
    auto s = SimTestClient::start(LinkKind::TcpServer, {device("plain", 0x21, 1)});
    ASSERT_TRUE(s.client);
    s.client->send(routedCommandBytes(0x21, 5, 2));
    ASSERT_TRUE(s.client->waitForFrames(1));
    EXPECT_EQ(s.client->frames()[0].raw.left(5), hexBytes("FB 11 21 32 35"));
}

TEST(SimBus, HandlerTableTakesNewCommands)
{
    auto s = SimTestClient::start(LinkKind::TcpServer, {device("r", 0x3F, 1)});
    ASSERT_TRUE(s.client);
    // The handler is set while the client is already connected, so this also shows that a running
    // simulator takes a new command without a restart.
    s.sim->device(0)->setHandler(13, [](SimDevice &, const SimCommand &c) {
        SimReply r;
        r.cmd = c.cmd;
        r.data = hexBytes("AA BB");
        return std::optional<SimReply>(r);
    });
    s.client->send(commandBytes(0x3F, 13));
    ASSERT_TRUE(s.client->waitForFrames(1));
    EXPECT_EQ(s.client->frames()[0].data, hexBytes("AA BB"));
}

// The message numbers of the numbered frames received, in order.
std::vector<int> numbers(const SimTestClient &client)
{
    std::vector<int> out;
    // Frames without a message number are skipped, so an index into the result need not match an
    // index into frames(true).
    for (const KelvoFrame &f : client.frames(true))
        if (f.fields.hasMessageNumber)
            out.push_back(f.fields.messageNumber);
    return out;
}

// Counts what has arrived since the last clear(), so a test that waits for new messages must clear
// before it sends. count is a minimum; more frames may be there when this returns.
bool waitForNumbered(const SimTestClient &client, size_t count)
{
    return waitUntil([&] { return numbers(client).size() >= count; }, 10000) ==
           WaitResult::Satisfied;
}

// Takes one connection through the whole acknowledgement cycle. Each step builds on the counts the
// one before it left: 3 pending and 2 queued, then 2 pending, then 1, then none.
TEST(SimBus, ConcentratorNumbersBurstsAndWaitsForAcknowledgements)
{
    DeviceConfig hub = device("hub", 0x30, 0x30, 0x2046);
    ConcentratorConfig cc;
    cc.burstLength = 3;
    cc.resendMs = 60000; // no resend in this test unless asked for
    for (int i = 0; i < 5; ++i) {
        NumberedMessage m;
        m.cmd = 0x41;
        // The data runs from A0 to A4, so a message can be told apart from the number it was
        // given.
        m.data = QByteArray(1, char(0xA0 + i));
        cc.messages.push_back(m);
    }
    hub.concentrator = cc;
    auto s = SimTestClient::start(LinkKind::TcpServer, {hub});
    ASSERT_TRUE(s.client);
    Concentrator *c = s.sim->device(0)->concentrator();

    // A burst of three, numbered from 1, in the tagged layout.
    ASSERT_TRUE(waitForNumbered(*s.client, 3));
    EXPECT_EQ(numbers(*s.client), (std::vector<int>{1, 2, 3}));
    const KelvoFrame first = s.client->frames(true).at(0);
    // After the tag 37 come the error 00, the message number 01, the command 41 and once more the
    // error 00.
    EXPECT_EQ(first.raw.left(8), hexBytes("FB 11 30 37 00 01 41 00"));
    EXPECT_EQ(first.data, hexBytes("A0"));
    EXPECT_EQ(c->pendingCount(), 3);
    EXPECT_EQ(c->queuedCount(), 2);

    // The burst length as the numbered-message handling asks for it.
    s.client->clear();
    s.client->send(commandBytes(0x30, 9, hexBytes("06 40")));
    // The reply is found by its command code, not its position, so other frames in the list do not
    // matter.
    QByteArray burst;
    ASSERT_TRUE(waitUntil(
                    [&] {
                        for (const KelvoFrame &f : s.client->frames())
                            if (f.fields.rxCMD == 9)
                                burst = f.data;
                        return !burst.isEmpty();
                    },
                    10000) == WaitResult::Satisfied);
    // The reply repeats the 06 that was asked for, followed by burstLength, here 3.
    EXPECT_EQ(burst, hexBytes("06 03"));

    // Acknowledging 3 lets the rest go; the acknowledgement itself gets no
    // reply.
    s.client->clear();
    // Acknowledging 3 confirms 1 and 2 as well. All three leave the pending list, which makes room
    // in the burst for 4 and 5.
    s.client->send(commandBytes(0x30, kelvo::MessageNumberTag, hexBytes("03")));
    ASSERT_TRUE(waitForNumbered(*s.client, 2));
    EXPECT_EQ(numbers(*s.client), (std::vector<int>{4, 5}));
    EXPECT_EQ(c->pendingCount(), 2);

    // 4 arrived, then errors: 5 goes again at once.
    s.client->clear();
    // With a second byte the acknowledgement reports errors after message 4. Message 4 is done,
    // and 5 is repeated without waiting for resendMs, which is 60000 here.
    s.client->send(commandBytes(0x30, kelvo::MessageNumberTag, hexBytes("04 37")));
    ASSERT_TRUE(waitForNumbered(*s.client, 1));
    EXPECT_EQ(numbers(*s.client).at(0), 5);
    EXPECT_EQ(c->pendingCount(), 1);

    // Restart of the numbering: what waits is numbered from 1 again.
    s.client->clear();
    // Here 0 confirms nothing: the message sent as 5 stays pending and goes out again as 1, so the
    // next acknowledgement has to name 1.
    s.client->send(commandBytes(0x30, kelvo::MessageNumberTag, hexBytes("00")));
    ASSERT_TRUE(waitForNumbered(*s.client, 1));
    EXPECT_EQ(numbers(*s.client).at(0), 1);
    s.client->send(commandBytes(0x30, kelvo::MessageNumberTag, hexBytes("01")));
    EXPECT_TRUE(waitUntil([&] { return c->pendingCount() == 0; }, 10000) == WaitResult::Satisfied);
    // The four are 03, 04 37, 00 and 01; the one that restarts the numbering is recorded like the
    // others.
    EXPECT_EQ(c->acknowledgements().size(), 4);
}

TEST(SimBus, NumberedMessageErrorStandsWhereTheMasterReadsIt)
{
    // A master reads a numbered frame's error from the number element (it
    // stands where a plain frame has its ERR); a message with an error must
    // show it there, not only after the command code.
    DeviceConfig hub = device("hub", 0x30, 0x30, 0x2046);
    ConcentratorConfig cc;
    cc.resendMs = 60000;
    NumberedMessage failed;
    failed.cmd = 0x41;
    failed.err = 0x24;
    failed.data = hexBytes("A0");
    cc.messages.push_back(failed);
    hub.concentrator = cc;
    auto s = SimTestClient::start(LinkKind::TcpServer, {hub});
    ASSERT_TRUE(s.client);
    ASSERT_TRUE(waitForNumbered(*s.client, 1));
    const KelvoFrame f = s.client->frames(true).at(0);
    // The error 24 stands twice, before the message number and after the command 41. Comparing hex
    // text keeps a failure message readable.
    EXPECT_EQ(f.raw.left(9).toHex(' '), hexBytes("FB 11 30 37 24 01 41 24 A0").toHex(' '));
    EXPECT_EQ(f.fields.messageNumber, 1);
    EXPECT_EQ(f.fields.rxCMD, 0x41);
    EXPECT_EQ(f.fields.rxERR, 0x24);
    EXPECT_EQ(f.fields.rxERR2, 0x24);
    EXPECT_EQ(f.data, hexBytes("A0"));
}

// Nothing is acknowledged, so after resendMs the same two messages must go out again under their
// old numbers.
TEST(SimBus, ConcentratorSendsAgainWhatIsNotAcknowledged)
{
    DeviceConfig hub = device("hub", 0x30, 0x30, 0x2046);
    ConcentratorConfig cc;
    cc.burstLength = 2;
    cc.resendMs = 200;
    cc.messages.resize(2);
    hub.concentrator = cc;
    auto s = SimTestClient::start(LinkKind::TcpServer, {hub});
    ASSERT_TRUE(s.client);
    ASSERT_TRUE(waitForNumbered(*s.client, 4));
    EXPECT_EQ(numbers(*s.client), (std::vector<int>{1, 2, 1, 2}));
    const auto sent = s.sim->recorder().frames(RecordEntry::Direction::Sent);
    ASSERT_GE(sent.size(), 4u);
    // sent[1] ends the first burst and sent[2] opens the repeat, so the gap between them must be
    // at least 200 ms, written here in nanoseconds. The size check above keeps the indices in
    // range.
    EXPECT_GE(sent[2].timeNs - sent[1].timeNs, 200'000'000);
    EXPECT_GE(s.sim->device(0)->concentrator()->resentCount(), 2);
}

TEST(SimBus, ConcentratorNumbersWrapAndFixedNumbersStayOutOfTheCount)
{
    DeviceConfig hub = device("hub", 0x30, 0x30, 0x2046);
    ConcentratorConfig cc;
    // The burst is as long as the number range, so all of 1 to 255 can be out before the first
    // acknowledgement.
    cc.burstLength = 255;
    cc.resendMs = 60000;
    hub.concentrator = cc;
    auto s = SimTestClient::start(LinkKind::TcpServer, {hub});
    ASSERT_TRUE(s.client);
    Concentrator *c = s.sim->device(0)->concentrator();
    for (int i = 0; i < 255; ++i)
        c->queue(NumberedMessage());
    // Queued between two messages without a set number. It must go out as 0 and leave the count
    // alone, so that the message after it gets the number following 255.
    NumberedMessage odd;
    odd.number = 0;
    c->queue(odd);
    c->queue(NumberedMessage());
    ASSERT_TRUE(waitForNumbered(*s.client, 255));
    // The burst is full at 255 messages, so the last two stay queued until this acknowledgement
    // confirms them all.
    s.client->send(commandBytes(0x30, kelvo::MessageNumberTag, QByteArray(1, char(255))));
    ASSERT_TRUE(waitForNumbered(*s.client, 257));
    const std::vector<int> n = numbers(*s.client);
    EXPECT_EQ(n[254], 255);
    EXPECT_EQ(n[255], 0); // fixed number
    EXPECT_EQ(n[256], 1); // after 255 comes 1
}

TEST(SimBus, AcknowledgingTheNumberZeroDoesNotSendItAgain)
{
    // The master takes a message numbered 0 at any time and then acknowledges
    // [0]; that message is done, and the next one carries 1.
    DeviceConfig hub = device("hub", 0x30, 0x30, 0x2046);
    ConcentratorConfig cc;
    cc.resendMs = 60000;
    NumberedMessage zero;
    zero.number = 0;
    cc.messages.push_back(zero);
    hub.concentrator = cc;
    auto s = SimTestClient::start(LinkKind::TcpServer, {hub});
    ASSERT_TRUE(s.client);
    Concentrator *c = s.sim->device(0)->concentrator();
    ASSERT_TRUE(waitForNumbered(*s.client, 1));
    // In the burst test the same byte restarts the numbering and causes a repeat. Here the pending
    // message itself carries 0, so the byte confirms it.
    s.client->send(commandBytes(0x30, kelvo::MessageNumberTag, hexBytes("00")));
    // An acknowledgement gets no reply to wait for, so the test watches the concentrator's own
    // record before it checks the counts.
    ASSERT_TRUE(waitUntil([&] { return c->acknowledgements().size() == 1; }, 10000) ==
                WaitResult::Satisfied);
    EXPECT_EQ(c->pendingCount(), 0);
    EXPECT_EQ(c->resentCount(), 0);
    c->queue(NumberedMessage());
    ASSERT_TRUE(waitForNumbered(*s.client, 2));
    EXPECT_EQ(numbers(*s.client), (std::vector<int>{0, 1}));
}

// The item for 150 ms is added before the one for 50 ms, so the test also shows that the times
// decide the order and not the position in the script.
TEST(SimBus, ScriptSendsCommandsOfAnotherMasterAtTheirTimes)
{
    LinkConfig link;
    ScriptItem other;
    other.atMs = 150;
    other.bytes = commandBytes(0x3F, 11, QByteArray(), 0x12);
    link.script.push_back(other);
    ScriptItem noise;
    noise.atMs = 50;
    noise.bytes = hexBytes("00 01 02");
    link.script.push_back(noise);
    auto s = SimTestClient::start(LinkKind::TcpServer, {device("r", 0x3F, 1)}, link);
    ASSERT_TRUE(s.client);
    ASSERT_TRUE(s.client->waitForFrames(1));
    // The noise forms no frame and so is missing from frames(), but its three bytes must stand in
    // the raw stream ahead of the command.
    EXPECT_EQ(s.client->received(), hexBytes("00 01 02") + other.bytes);
    const KelvoFrame f = s.client->frames()[0];
    // A device's answer would not be a command; this shows that the scripted bytes reach the
    // client as another master's request.
    EXPECT_TRUE(f.isCommand());

    // The recording shows both at (at least) their times after the connection.
    qint64 connectedNs = -1;
    std::vector<qint64> sentNs;
    // Sent entries are collected in recorded order, so sentNs[0] is the noise and sentNs[1] the
    // command.
    for (const RecordEntry &e : s.sim->recorder().entries()) {
        if (e.kind == RecordEntry::Kind::Connected)
            connectedNs = e.timeNs;
        if (e.direction == RecordEntry::Direction::Sent)
            sentNs.push_back(e.timeNs);
    }
    ASSERT_EQ(sentNs.size(), 2u);
    // Only lower bounds are checked, because a busy machine may send late. Both delays count from
    // the connection, not from the simulator's start; 50 ms is 50,000,000 ns.
    EXPECT_GE(sentNs[0] - connectedNs, 50'000'000);
    EXPECT_GE(sentNs[1] - connectedNs, 150'000'000);
}

} // namespace
