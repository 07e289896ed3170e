// The production bus object: the control, its transports, the [Winsock]
// settings and the services wired once, as the main window runs them.

#include "KelvoBus.h"
#include "KelvoCommFakes.h"
#include "KelvoTransportHost.h"
#include "Simulator.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

using namespace kelvosim;

namespace {

// Upper limit in milliseconds for each wait in this test, since the connection and the reply run
// over a real local socket.
constexpr int kWaitMs = 3000;

struct CountingHost : KelvoTransportHost
{
    int toggles = 0;
    void toggleComPort() override { ++toggles; }
};

TEST(KelvoBusTest, TheTransportsAreTheControlsLinkAndReadItsSettings)
{
    KelvoBus bus;
    EXPECT_EQ(bus.control().link(), &bus.transports());
    // The UDP target comes from the bus's own settings.
    bus.tcpSettings().winsockRemoteHost = QStringLiteral("127.0.0.1");
    EXPECT_EQ(&bus.transports().control(), &bus.control());
}

// The same frame is sent twice, first with the attached connection closed and then with it open.
// Both sends return true, so the return value does not tell whether bytes went out; only the
// simulator's recorder shows that.
TEST(KelvoBusTest, SendsOverTcpOnlyWhileTheAttachedConnectionIsOpen)
{
    SimConfig config;
    DeviceConfig reader;
    reader.address = 0x3F;
    config.devices.push_back(reader);
    LinkConfig link;
    link.name = QStringLiteral("tcp");
    // Port 0 lets the system pick a free port, which is read back with port() after the start.
    link.port = 0;
    config.links.push_back(link);
    Simulator sim(config);
    QString error;
    ASSERT_TRUE(sim.start(&error)) << error.toStdString();

    // Declared before the bus so that they outlive it. The bus reads the connection through the
    // pointer, so later changes to open take effect without another attach().
    kelvotest::FakeConnection connection;
    CountingHost host;
    KelvoBus bus;
    bus.attach(&connection, &host);
    QList<int> replies;
    QObject::connect(&bus.control(), &KelvoComm::MessageReceived,
                     [&](int msg) { replies.append(msg); });

    bus.control().setRemoteHost(QStringLiteral("127.0.0.1"));
    bus.control().setRemotePort(sim.link(QStringLiteral("tcp"))->port());
    bus.transports().WinsockConnect();
    ASSERT_EQ(waitUntil([&] { return bus.control().connectionType() == 2; }, kWaitMs),
              WaitResult::Satisfied);

    bus.control().setTxDST(0x3F);
    bus.control().setTxCMD(2);
    bus.control().msgBufferTx().Clear();
    connection.open = false;
    ASSERT_TRUE(bus.control().sendMessageBuffer());
    connection.open = true;
    ASSERT_TRUE(bus.control().sendMessageBuffer());
    ASSERT_EQ(waitUntil([&] { return !replies.isEmpty(); }, kWaitMs), WaitResult::Satisfied);
    EXPECT_EQ(replies.first(), 2);
    const auto frames = sim.recorder().frames(RecordEntry::Direction::Received);
    // One frame and not two: the send made while the connection was closed was dropped, not queued
    // for later.
    ASSERT_EQ(frames.size(), 1u);
    // FD starts a command, 3F is the destination, 11 the source, 02 the command, 96 9F the CRC
    // with its low byte first, and FE the end.
    EXPECT_EQ(frames[0].bytes, QByteArray::fromHex("fd3f1102969ffe"));

    bus.closeAll();
    EXPECT_EQ(bus.transports().WinsockState(), 0);
    EXPECT_EQ(host.toggles, 0);
}

} // namespace
