// The bus devices end to end against the simulator: a concentrator's
// numbered messages over TCP; detection, polling, set address, the baud
// change and the quick detection over a pseudo-terminal through the
// connection handling. Timing is checked on the simulator's recording, by
// ratios to the configured dwell, never by sleeping.

#include "BusRig.h"
#include "ConnectionFixture.h"
#include "SetAddressMessage.h"
#include "SimLineBalance.h"
#include "SimTcpConnection.h"
#include "SteppingClock.h"

#include "Concentrator.h"
#include "Simulator.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace kelvosim;

namespace {

constexpr int kWaitMs = 10000;
constexpr int kPtyCom = 48;

DeviceConfig device(const QString &name, int address, int baud, quint32 serial)
{
    DeviceConfig d;
    d.name = name;
    d.address = quint8(address);
    d.baudRate = baud;
    d.serialNumber = serial;
    d.ascii = false;
    return d;
}

// The version requests (command 2) the simulator heard, with their
// destination and time.
struct Heard
{
    int dst = 0;
    int cmd = 0;
    QByteArray data;
    double ms = 0;
};

std::vector<Heard> heardCommands(Simulator &sim, int cmd)
{
    std::vector<Heard> out;
    for (const RecordEntry &e : sim.recorder().frames(RecordEntry::Direction::Received)) {
        // FD DST SRC CMD data CRC CRC FE (unstuffed).
        const QByteArray &f = e.frame;
        if (!e.intact || f.size() < 7 || quint8(f.at(0)) != 0xFD || quint8(f.at(3)) != cmd)
            continue;
        out.push_back({quint8(f.at(1)), cmd, f.mid(4, f.size() - 7), e.timeMs()});
    }
    return out;
}

// The bus devices on the pseudo-terminal of a started simulator, through the
// connection handling.
struct PtyBus
{
    explicit PtyBus(const SimConfig &config)
        : sim(std::make_unique<Simulator>(config))
    {
        QString error;
        started = sim->start(&error);
        EXPECT_TRUE(started) << error.toStdString();
        SimLink *pty = sim->link(QStringLiteral("pty"));
        conn.portMap.mapPort(kPtyCom, pty->endpoint());
        balance = std::make_unique<SimLineBalance>(conn.conn().dc(), *sim, *pty);
        conn.conn().setModeFromSettings(true, false);
        conn.conn().loadKelvoSettings();
        conn.conn().mnuPortClick(kPtyCom);
        rig = std::make_unique<BusRig>(conn.conn().dc(), &conn.ini);
        rig->desk.onLoadKelvoSettings = [this] { conn.conn().loadKelvoSettings(); };
        // Let the connection's own version request be answered (or not)
        // before the test begins.
        EXPECT_EQ(waitUntil([this] { return lineSettled(); }, kWaitMs), WaitResult::Satisfied);
        sim->recorder().clear();
    }

    // Nothing is on its way on the line (see SimLineBalance).
    bool lineSettled() const { return balance->settled(); }

    std::unique_ptr<Simulator> sim;
    bool started = false;
    conntest::ConnectionRig conn{QStringLiteral("busdevices")};
    std::unique_ptr<BusRig> rig;
    std::unique_ptr<SimLineBalance> balance;
};

// The test clock's time of each frame the simulator heard, by command: a
// wait's length is checked on the clock the waits ran on.
struct HeardOnClock
{
    std::map<int, std::vector<qint64>> at;

    HeardOnClock(PtyBus &bus, const SteppingClock &clock)
    {
        QObject::connect(&bus.sim->recorder(), &Recorder::recorded, bus.sim.get(),
                         [this, &clock](const RecordEntry &e) {
                             const QByteArray &f = e.frame;
                             if (e.isFrame(RecordEntry::Direction::Received) && e.intact &&
                                 f.size() >= 7 && quint8(f.at(0)) == 0xFD)
                                 at[quint8(f.at(3))].push_back(clock.peek());
                         });
    }
};

// The bus devices' waits (a scan's dwells, a silent device's time-out) on a
// stepping clock that moves on only once the line is settled (see
// PtyBus::lineSettled), so a slow simulator is never taken for a silent one
// and a silent one costs no real time.
struct SteppedLine
{
    SteppingClock clock{1};

    explicit SteppedLine(PtyBus &bus)
    {
        clock.settled = [&bus] { return bus.lineSettled(); };
        clock.settledBothWays = true;
        BusDevices::Services s = bus.rig->devices.services();
        s.clock = &clock;
        bus.rig->devices.setServices(s);
    }
};

LinkConfig ptyLink()
{
    LinkConfig c;
    c.name = QStringLiteral("pty");
    c.kind = LinkKind::Pty;
    c.baudRate = 9600;
    return c;
}

} // namespace

TEST(BusDevicesSim, AConcentratorsBurstsAreAcknowledgedAndNoMessageIsLost)
{
    constexpr int kMessages = 23;
    SimConfig config;
    DeviceConfig hub = device(QStringLiteral("hub"), 0x3F, 9600, 0x01020304);
    hub.deviceType = 0x2046;
    ConcentratorConfig cc;
    cc.burstLength = 4;
    for (int i = 0; i < kMessages; ++i)
        cc.messages.push_back({0x41, 0, QByteArray(1, char(i)), -1});
    hub.concentrator = cc;
    config.devices.push_back(hub);
    LinkConfig tcp;
    tcp.name = QStringLiteral("tcp");
    tcp.port = 0;
    config.links.push_back(tcp);
    Simulator sim(config);
    QString error;
    ASSERT_TRUE(sim.start(&error)) << error.toStdString();

    KelvoComm dc;
    dc.setTxDST(0x3F);
    SimTcpConnection connection(dc);
    BusRig rig(dc, nullptr);
    rig.devices.messages.setSettings({}); // the defaults: burst length asked
    rig.devices.messages.resetMsgCounter();
    QByteArray received;
    QObject::connect(&dc, &KelvoComm::MessageReceived, [&](int msg) {
        if (msg == 0x41)
            received += dc.currentFrame().data.left(1);
    });
    ASSERT_TRUE(connection.connect(sim));

    Concentrator *c = sim.device(0)->concentrator();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(waitUntil(
                  [&] {
                      return received.size() >= kMessages && c->pendingCount() == 0 &&
                             c->queuedCount() == 0;
                  },
                  kWaitMs),
              WaitResult::Satisfied)
        << received.toHex(' ').toStdString();

    // Every message once, in order.
    QByteArray expected;
    for (int i = 0; i < kMessages; ++i)
        expected += char(i);
    EXPECT_EQ(received, expected);
    EXPECT_TRUE(rig.devices.messages.burstLengthKnown());
    EXPECT_EQ(rig.devices.messages.burstLength(), 4);
    // The burst length was asked with 9 [6, 0x40].
    const std::vector<Heard> asked = heardCommands(sim, 9);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.front().data, QByteArray::fromHex("0640"));
    // Full bursts at once, the rest after the timer.
    QStringList acks;
    for (const QByteArray &a : c->acknowledgements())
        acks << QString::fromLatin1(a.toHex(' '));
    ASSERT_GE(acks.size(), 6);
    EXPECT_EQ(acks.mid(acks.size() - 6), (QStringList{"04", "08", "0c", "10", "14", "17"}));
    connection.close();
}

namespace {

// Three devices on one line: 0x22 at 9600, 0x25 at 19200, and a router at
// 0x3A (9600) with 0x2B behind it.
SimConfig threeDevices()
{
    SimConfig config;
    config.devices.push_back(device(QStringLiteral("a"), 0x22, 9600, 0x00000A22));
    config.devices.push_back(device(QStringLiteral("b"), 0x25, 19200, 0x00000B25));
    DeviceConfig router = device(QStringLiteral("router"), 0x3A, 9600, 0x00000C3A);
    router.router = true;
    router.routedDevices.push_back(device(QStringLiteral("behind"), 0x2B, 9600, 0x00000D2B));
    config.devices.push_back(router);
    config.links.push_back(ptyLink());
    return config;
}

struct Row
{
    QString adr;
    QString bps;
    int bi = 0;
    QString serial;
    bool operator==(const Row &) const = default;
};

std::vector<Row> rowsOf(const DeviceDetection &d)
{
    std::vector<Row> out;
    for (const DetectedDevice &r : d.rows())
        out.push_back({r.adr, r.bps, r.baudRateIndex, r.serialNumberHex});
    return out;
}

void PrintTo(const Row &r, std::ostream *os)
{
    *os << r.adr.toStdString() << "@" << r.bps.toStdString() << "/" << r.bi << " "
        << r.serial.toStdString();
}

} // namespace

TEST(BusDevicesSim, AScanOverAllRatesListsEachDeviceAtItsRate)
{
    PtyBus bus(threeDevices());
    ASSERT_TRUE(bus.started);
    ASSERT_TRUE(bus.conn.state().connectionOpen);
    DeviceDetection &detection = bus.rig->devices.detection;
    SteppedLine line(bus);
    const SteppingClock &clock = line.clock;
    ASSERT_EQ(detection.dwell(), DeviceDetection::DefaultDwellMs);
    const QString before = bus.conn.conn().dc().settings();
    const qint64 start = clock.peek();
    detection.detect(0x21, 0x3F, 0);

    EXPECT_FALSE(detection.detectionRunning());
    EXPECT_EQ(rowsOf(detection), (std::vector<Row>{{"22", "9600", 1, "00000A22"},
                                                   {"3A", "9600", 1, "00000C3A"},
                                                   {"25", "19200", 2, "00000B25"}}));
    EXPECT_EQ(detection.rows().at(0).deviceType, QStringLiteral("2026"));
    EXPECT_TRUE(detection.rows().at(0).reader.startsWith(QStringLiteral("2026-V01.23-02.01")));
    EXPECT_TRUE(detection.detectionButtonsEnabled());
    EXPECT_EQ(bus.conn.conn().dc().settings(), before);
    EXPECT_EQ(bus.rig->busy.calls.first(), QStringLiteral("show scanning device addresses"));
    EXPECT_TRUE(
        bus.rig->busy.calls.contains(QStringLiteral("status scanning address 2F at 19200bps")));
    EXPECT_EQ(bus.rig->busy.calls.last(), QStringLiteral("close"));

    // 30 addresses (30 skipped) at each of five rates, each taking its whole
    // dwell even where the device answered at once.
    const std::vector<Heard> heard = heardCommands(*bus.sim, 2);
    ASSERT_EQ(heard.size(), 150u);
    EXPECT_EQ(heard.front().dst, 0x21);
    EXPECT_EQ(heard.at(29).dst, 0x3F);
    for (const Heard &h : heard)
        EXPECT_NE(h.dst & 0x0F, 0);
    const qint64 took = clock.peek() - start;
    EXPECT_GE(took, 150 * DeviceDetection::DefaultDwellMs);
    EXPECT_LT(took, 150 * (DeviceDetection::DefaultDwellMs + 50));
}

TEST(BusDevicesSim, ARoutedScanListsTheDeviceBehindTheRouterAndDownwardsRangesRunDown)
{
    PtyBus bus(threeDevices());
    ASSERT_TRUE(bus.started);
    DeviceDetection &detection = bus.rig->devices.detection;
    SteppedLine line(bus);
    bus.rig->state.routing.routingEnabled = true;
    bus.conn.conn().dc().setTxDST(0x3A);
    detection.detect(0x2F, 0x21, 1);
    EXPECT_EQ(rowsOf(detection), (std::vector<Row>{{"2B", "9600", 1, "00000D2B"}}));
    const std::vector<Heard> heard = heardCommands(*bus.sim, 0x32);
    ASSERT_EQ(heard.size(), 15u);
}

TEST(BusDevicesSim, CancelEndsTheScanAndRestoresTheSettings)
{
    PtyBus bus(threeDevices());
    ASSERT_TRUE(bus.started);
    KelvoComm &dc = bus.conn.conn().dc();
    DeviceDetection &detection = bus.rig->devices.detection;
    SteppedLine line(bus);
    QObject::connect(&bus.rig->devices.detection, &DeviceDetection::rowsChanged, [&] {
        // The first device found: the operator presses Cancel.
        if (!detection.rows().isEmpty())
            bus.rig->cancel.cancelRequested = true;
    });
    detection.detect(0x21, 0x3F, 0);
    EXPECT_EQ(detection.rows().size(), 1);
    EXPECT_EQ(dc.settings(), QStringLiteral("9600,n,8,1"));
    EXPECT_TRUE(bus.rig->cancel.cancelRequested);
    EXPECT_FALSE(detection.detectionRunning());
    // Nothing was asked after the first answer's address.
    const std::vector<Heard> heard = heardCommands(*bus.sim, 2);
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back().dst, 0x22);
}

namespace {

SimConfig twoPolledDevices()
{
    SimConfig config;
    config.devices.push_back(device(QStringLiteral("two"), 0x22, 9600, 2));
    config.devices.push_back(device(QStringLiteral("five"), 0x25, 9600, 5));
    config.links.push_back(ptyLink());
    return config;
}

} // namespace

TEST(BusDevicesSim, PollsGoRoundTheCheckedSlots)
{
    PtyBus bus(twoPolledDevices());
    ASSERT_TRUE(bus.started);
    BusPolling &polling = bus.rig->devices.polling;
    polling.selectSlotAddress(2, 0x22);
    polling.selectSlotAddress(5, 0x25);
    polling.setSlotChecked(2, true);
    polling.setSlotChecked(5, true);
    // The timer does not pace this test: each tick is the test's.
    polling.applyPollCycle(QStringLiteral("10000"));
    polling.setPolling(true);
    for (int i = 0; i < 3; ++i)
        polling.tick();
    EXPECT_EQ(waitUntil([&] { return heardCommands(*bus.sim, 11).size() >= 4; }, kWaitMs),
              WaitResult::Satisfied);
    QList<int> order;
    for (const Heard &h : heardCommands(*bus.sim, 11))
        order << h.dst;
    EXPECT_EQ(order, (QList<int>{0x22, 0x25, 0x22, 0x25}));
    EXPECT_EQ(polling.markedSlot(), 5);
    // The destination is kept.
    EXPECT_EQ(bus.conn.conn().dc().txDST(), 0x3F);
    polling.setPolling(false);
    polling.tick();
    EXPECT_FALSE(polling.timerPolling().isActive());
    EXPECT_EQ(polling.markedSlot(), 0);
}

TEST(BusDevicesSim, WithPollImmidiateOnReplyEachPollFollowsTheReply)
{
    PtyBus bus(twoPolledDevices());
    ASSERT_TRUE(bus.started);
    bus.rig->settings.pollImmediateOnReply = true;
    BusPolling &polling = bus.rig->devices.polling;
    polling.selectSlotAddress(1, 0x22);
    polling.selectSlotAddress(2, 0x25);
    polling.setSlotChecked(1, true);
    polling.setSlotChecked(2, true);
    polling.applyPollCycle(QStringLiteral("10000"));
    int timerPolls = 0;
    QObject::connect(&polling.timerPolling(), &QTimer::timeout, [&] { ++timerPolls; });
    polling.setPolling(true);
    // Ten seconds per tick: only the replies can drive twenty polls along.
    EXPECT_EQ(waitUntil([&] { return heardCommands(*bus.sim, 11).size() >= 20; }, kWaitMs),
              WaitResult::Satisfied);
    polling.setPolling(false);
    polling.tick();
    const std::vector<Heard> polls = heardCommands(*bus.sim, 11);
    // Each poll goes out after the previous poll's reply, and each reply
    // restarted the interval: the timer never ran out to send one.
    EXPECT_EQ(timerPolls, 0);
    std::vector<double> replies;
    for (const RecordEntry &e : bus.sim->recorder().frames(RecordEntry::Direction::Sent))
        if (e.frame.size() > 3 && quint8(e.frame.at(3)) == 11)
            replies.push_back(e.timeMs());
    ASSERT_GE(replies.size(), 19u);
    for (size_t i = 1; i < 19; ++i)
        EXPECT_GT(polls[i].ms, replies[i - 1]) << i;
}

TEST(BusDevicesSim, SetAddressMovesTheDeviceNamedBySerialNumberAndType)
{
    SimConfig config;
    DeviceConfig d = device(QStringLiteral("dev"), 0x22, 9600, 0x12345678);
    d.deviceType = 0x2046;
    config.devices.push_back(d);
    config.devices.push_back(device(QStringLiteral("other"), 0x25, 9600, 0x12345679));
    config.links.push_back(ptyLink());
    PtyBus bus(config);
    ASSERT_TRUE(bus.started);
    SetAddressMessage::send(bus.rig->sender, QStringLiteral("12345678"), QStringLiteral("2046"),
                            0x3F);
    EXPECT_EQ(waitUntil([&] { return bus.sim->device(0)->address() == 0x3F; }, kWaitMs),
              WaitResult::Satisfied);
    const std::vector<Heard> heard = heardCommands(*bus.sim, 4);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].dst, 0);
    EXPECT_EQ(heard[0].data, QByteArray::fromHex("785634124620 3f"));
    EXPECT_EQ(bus.sim->device(1)->address(), 0x25);
    // The destination is kept.
    EXPECT_EQ(bus.conn.conn().dc().txDST(), 0x3F);
}

namespace {

SimConfig oneDeviceAt9600(BaudChange change = BaudChange::Answer)
{
    SimConfig config;
    DeviceConfig d = device(QStringLiteral("dev"), 0x22, 9600, 0x00000A22);
    d.baudChange = change;
    config.devices.push_back(d);
    config.links.push_back(ptyLink());
    return config;
}

} // namespace

TEST(BusDevicesSim, ConfigureGivesADeviceANewAddressAndRateAndFindsItThere)
{
    PtyBus bus(oneDeviceAt9600());
    ASSERT_TRUE(bus.started);
    BusDevices &devices = bus.rig->devices;
    SteppedLine line(bus);
    HeardOnClock heardAt(bus, line.clock);
    devices.detection.scanDevices(0x22, 0x22, 1, 1, 1);
    ASSERT_EQ(devices.detection.rows().size(), 1);
    const DetectedDevice row = devices.detection.rows().first();

    ConfigReaderChange &cfg = devices.configReader;
    cfg.load();
    cfg.BaudrateChangeMode = 1;
    cfg.ReaderInfo = row.reader;
    cfg.currentAddress = row.adr.toInt(nullptr, 16);
    cfg.currentBaudrate = row.baudRateIndex;
    cfg.DeviceType = row.deviceType;
    cfg.serialNumberHex = row.serialNumberHex;
    cfg.ok(0x2A, 2);

    EXPECT_TRUE(cfg.bOk);
    EXPECT_EQ(bus.rig->boxes, (QStringList{"change address: ok to change address to 2A?",
                                           "OK: address changed to 2A",
                                           "change baudrate: ok to change baudrate to 19200?",
                                           "OK: baudrate changed to 19200"}));
    EXPECT_EQ(bus.sim->device(0)->address(), 0x2A);
    EXPECT_EQ(bus.sim->device(0)->baudRate(), 19200);
    EXPECT_EQ(cfg.currentAddress, 0x2A);
    EXPECT_EQ(cfg.currentBaudrate, 2);
    KelvoComm &dc = bus.conn.conn().dc();
    EXPECT_EQ(dc.settings(), QStringLiteral("9600,n,8,1"));
    EXPECT_EQ(dc.txDST(), 0x3F);
    // The baud command went twice, to the new address: once at the old rate,
    // once at the new.
    const std::vector<Heard> modes = heardCommands(*bus.sim, 10);
    ASSERT_EQ(modes.size(), 2u);
    EXPECT_EQ(modes[0].dst, 0x2A);
    EXPECT_EQ(modes[1].data, QByteArray::fromHex("0302"));
    const std::vector<qint64> &modeTimes = heardAt.at[10];
    ASSERT_EQ(modeTimes.size(), 2u);
    EXPECT_GE(modeTimes[1] - modeTimes[0], ConfigReaderChange::BaudSwitchPauseMs);

    // The bus window searches the device again where it is now.
    devices.detection.scanDevices(cfg.currentAddress, cfg.currentAddress, cfg.currentBaudrate, 1,
                                  1);
    ASSERT_EQ(devices.detection.rows().size(), 1);
    EXPECT_EQ(devices.detection.rows().first().adr, QStringLiteral("2A"));
    EXPECT_EQ(devices.detection.rows().first().bps, QStringLiteral("19200"));
}

TEST(BusDevicesSim, OnlyTheAnswerAtTheNewRateCounts)
{
    // A device that acknowledges the baud-rate command and keeps its rate.
    auto stays = [](SimDevice &, const SimCommand &command) -> std::optional<SimReply> {
        SimReply r;
        r.cmd = command.cmd;
        return r;
    };
    PtyBus bus(oneDeviceAt9600());
    ASSERT_TRUE(bus.started);
    bus.sim->device(0)->setHandler(10, stays);
    SteppedLine line(bus);
    ConfigReaderChange &cfg = bus.rig->devices.configReader;
    cfg.load();
    cfg.currentAddress = 0x22;
    cfg.currentBaudrate = 1;
    cfg.ok(0x22, 2);
    // Its answer at the old rate came, but not one at the new rate.
    EXPECT_EQ(bus.rig->boxes.last(), QStringLiteral("ERROR: failed to change baudrate !"));
    EXPECT_EQ(heardCommands(*bus.sim, 10).size(), 2u);
    EXPECT_TRUE(cfg.bOk);

    // Without BaudrateChangeMode the one send at the old rate counts.
    PtyBus second(oneDeviceAt9600());
    second.sim->device(0)->setHandler(10, stays);
    SteppedLine secondLine(second);
    ConfigReaderChange &once = second.rig->devices.configReader;
    once.BaudrateChangeMode = 0;
    once.currentAddress = 0x22;
    once.currentBaudrate = 1;
    once.ok(0x22, 2);
    EXPECT_EQ(second.rig->boxes.last(), QStringLiteral("OK: baudrate changed to 19200"));
    EXPECT_EQ(heardCommands(*second.sim, 10).size(), 1u);
}

namespace {

struct FakeQuickHost : QuickSearchHost
{
    QStringList calls;
    ConnectionType type = ConnectionSerial;
    bool connectionOpen() const override { return true; }
    ConnectionType connectionType() const override { return type; }
    QString portToolTip() const override { return QStringLiteral("tip"); }
    void switchOffRouting() override { calls << "switchOffRouting"; }
    void showNoPortSelected() override { calls << "noPort"; }
    void showNoAnswer() override { calls << "noAnswer"; }
    void showQuickDetectError() override { calls << "quickDetectError"; }
    void announceDevice(const QString &title, const QString &text, const QString &more) override
    {
        calls << title << text << more;
    }
    void hideSearchWindow() override { calls << "hide"; }
    void showSearchWindow() override { calls << "show"; }
    void closeSearchWindow() override { calls << "close"; }
};

// The search's one-second waits on a stepping clock that jumps once the line
// is settled.
void useQuickSearch(PtyBus &bus, FakeQuickHost &host, SteppingClock &clock)
{
    clock.settled = [&bus] { return bus.lineSettled(); };
    clock.settledBothWays = true;
    BusDevices::Services s = bus.rig->devices.services();
    s.quickSearchHost = &host;
    s.clock = &clock;
    bus.rig->devices.setServices(s);
}

} // namespace

TEST(BusDevicesSim, QuickDetectionFindsTheDeviceAtTheFirstRateThatAnswers)
{
    PtyBus bus(oneDeviceAt9600());
    ASSERT_TRUE(bus.started);
    FakeQuickHost host;
    SteppingClock clock{1};
    useQuickSearch(bus, host, clock);
    HeardOnClock heardAt(bus, clock);
    bus.rig->devices.quickSearch.start();

    EXPECT_EQ(host.calls.at(0), QStringLiteral("switchOffRouting"));
    EXPECT_EQ(host.calls.at(1), QStringLiteral("hide"));
    ASSERT_EQ(host.calls.size(), 6) << host.calls.join(" | ").toStdString();
    EXPECT_EQ(host.calls.at(2), QStringLiteral("Tavro : device detected"));
    EXPECT_EQ(host.calls.at(3), QStringLiteral("Tavro detected the following device :"));
    EXPECT_TRUE(host.calls.at(4).contains(QStringLiteral("Kelvo address : 22 (9600 bps)")));
    EXPECT_TRUE(host.calls.at(4).endsWith(QStringLiteral("Tavro will use appropriate settings.")));
    EXPECT_EQ(host.calls.at(5), QStringLiteral("close"));

    EXPECT_EQ(bus.conn.ini.GetNumber(QStringLiteral("Kelvo"), QStringLiteral("dst"), 0), 0x22);
    EXPECT_EQ(
        bus.conn.ini.GetString(QStringLiteral("Kelvo"), QStringLiteral("settings"), QString()),
        QStringLiteral("9600,n,8,1"));
    KelvoComm &dc = bus.conn.conn().dc();
    EXPECT_EQ(dc.txDST(), 0x22);
    EXPECT_EQ(dc.settings(), QStringLiteral("9600,n,8,1"));
    EXPECT_EQ(bus.rig->busy.calls.first(), QStringLiteral("show searching for device..."));
    EXPECT_TRUE(bus.rig->busy.calls.contains(QStringLiteral("status COM48:115200bps")));

    // Address 0 at 115200, 57600, 38400, 19200 and 9600, a second each; then
    // the version request to the device found.
    waitUntil([&] { return heardCommands(*bus.sim, 2).size() >= 6; }, kWaitMs);
    const std::vector<Heard> heard = heardCommands(*bus.sim, 2);
    ASSERT_EQ(heard.size(), 6u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(heard[i].dst, 0);
    EXPECT_EQ(heard[5].dst, 0x22);
    // Each rate that stays silent takes its whole wait.
    const std::vector<qint64> &times = heardAt.at[2];
    ASSERT_EQ(times.size(), 6u);
    EXPECT_GE(times[4] - times[0], 4 * QuickSearch::WaitMs);
    EXPECT_LT(times[4] - times[0], 4 * (QuickSearch::WaitMs + 50));
}

TEST(BusDevicesSim, QuickDetectionWithTwoDevicesReportsTheErrorAndStoresNothing)
{
    SimConfig config;
    config.devices.push_back(device(QStringLiteral("a"), 0x22, 115200, 1));
    config.devices.push_back(device(QStringLiteral("b"), 0x25, 115200, 2));
    config.links.push_back(ptyLink());
    PtyBus bus(config);
    ASSERT_TRUE(bus.started);
    FakeQuickHost host;
    SteppingClock clock{1};
    useQuickSearch(bus, host, clock);
    bus.rig->devices.quickSearch.start();
    EXPECT_EQ(host.calls, (QStringList{"switchOffRouting", "hide", "quickDetectError", "close"}));
    EXPECT_EQ(bus.rig->devices.quickSearch.NumDevices(), 2);
    EXPECT_EQ(bus.conn.ini.GetNumber(QStringLiteral("Kelvo"), QStringLiteral("dst"), -1), -1);
    EXPECT_EQ(bus.conn.conn().dc().settings(), QStringLiteral("9600,n,8,1"));
    // It stopped at the first rate.
    EXPECT_EQ(heardCommands(*bus.sim, 2).size(), 1u);
}
