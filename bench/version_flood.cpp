// A reader that answers versions in a stream: a quarter of a megabyte (some
// 13,000 version replies) from the simulator over TCP into Tavro as main()
// builds it (every window, the reply handling, the version tip). Reported:
// the longest turn of the event loop while the stream runs (a zero timer
// marks each turn; `longest_turn_ms`) and the replies handled per second.
// The test VersionFlood checks that a turn takes at most one receive
// event's share of the stream; how long such a turn lasts is this figure.
//
// The reference, in the same run: the same stream into the bus control
// alone (KelvoComm on its TCP transport, without windows or reply
// handling). `ratio` is the program's longest turn over the control's.

#include "BenchSupport.h"
#include "CommandLine.h"
#include "KelvoComm.h"
#include "KelvoConnectionState.h"
#include "KelvoTransports.h"
#include "MDIForm1.h"
#include "ReplyFrames.h"
#include "SimConfig.h"
#include "SimLink.h"
#include "Simulator.h"
#include "TavroApp.h"
#include "TavroProgram.h"
#include "WaitUntil.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using namespace kelvosim;

constexpr qsizetype StreamBytes = 256 * 1024;
constexpr int Floods = 3;
constexpr int WaitMs = 120000;

DeviceConfig reader()
{
    DeviceConfig d;
    d.name = QStringLiteral("reader");
    d.address = 0x3F;
    d.deviceType = 0x2026;
    return d;
}

std::unique_ptr<Simulator> simulatorOn(const DeviceConfig &device)
{
    SimConfig config;
    config.devices.push_back(device);
    LinkConfig link;
    link.name = QStringLiteral("link");
    link.kind = LinkKind::TcpServer;
    link.port = 0;
    config.links.push_back(link);
    auto sim = std::make_unique<Simulator>(config);
    QString error;
    if (!sim->start(&error))
        return nullptr;
    return sim;
}

// The wire bytes of one version reply of `device` to the program.
QByteArray versionReply(const DeviceConfig &device)
{
    SimReply reply;
    reply.cmd = 2;
    reply.data = ReplyFrames::versionData(device);
    return ReplyFrames::wire(ReplyFrames::plainBody(0x11, quint8(device.address), reply));
}

// The longest gap between two turns of the event loop while it lives.
class TurnWatch
{
public:
    TurnWatch()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longestNs = std::max(m_longestNs, m_sinceLast.nsecsElapsed());
            m_sinceLast.restart();
        });
        m_sinceLast.start();
        m_timer.start(0);
    }
    double longestMs() const { return double(m_longestNs) / 1e6; }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceLast;
    qint64 m_longestNs = 0;
};

struct FloodFigures
{
    double longestTurnMs = 0;
    double repliesPerSecond = 0;
    bool complete = false;
};

// Sends `Floods` streams to the simulator's one peer, one after the other,
// each once the last reply of the one before was handled (`handled` counts
// the version replies the receiver took).
FloodFigures flood(Simulator &sim, const DeviceConfig &device, const int &handled)
{
    FloodFigures figures;
    const QByteArray one = versionReply(device);
    const int count = int(StreamBytes / one.size()) + 1;
    const QByteArray stream = one.repeated(count);
    double seconds = 0;
    for (int i = 0; i < Floods; ++i) {
        const int target = handled + count;
        QElapsedTimer wall;
        wall.start();
        TurnWatch watch;
        sim.link(0)->write(sim.link(0)->peers().front(), stream);
        if (waitUntil([&] { return handled >= target; }, WaitMs) != WaitResult::Satisfied)
            return figures;
        seconds += double(wall.nsecsElapsed()) / 1e9;
        figures.longestTurnMs = std::max(figures.longestTurnMs, watch.longestMs());
    }
    figures.repliesPerSecond = double(count) * Floods / seconds;
    figures.complete = true;
    return figures;
}

// The program as main() builds it, connected to the simulator.
FloodFigures floodTheProgram()
{
    const DeviceConfig device = reader();
    std::unique_ptr<Simulator> sim = simulatorOn(device);
    QTemporaryDir scratch;
    if (!sim || !scratch.isValid())
        return {};
    qputenv("XDG_CONFIG_HOME", QDir(scratch.path()).filePath("config").toUtf8());
    TavroProgram::Options options;
    options.commandLine =
        CommandLine(QStringLiteral("-nologo -c3f@127.0.0.1:%1").arg(sim->link(0)->port()));
    options.fileVersionText = QStringLiteral("1.0.0.0");
    options.presenter = [](const QString &, const QString &, int) { return int(MsgBox::Ok); };
    options.iniFile = QDir(scratch.path()).filePath("tavro.ini");
    options.debugSink = [](const QByteArray &) {};
    TavroProgram program(std::move(options));
    program.start();
    MDIForm1 &window = program.window();
    // The start's own version request answered: the tip shows, the program
    // is connected and at rest.
    if (waitUntil([&] { return !window.lblVersion()->text().isEmpty(); }, WaitMs) !=
            WaitResult::Satisfied ||
        sim->link(0)->peers().empty())
        return {};
    int handled = 0;
    QObject::connect(&program.app().connection.dc(), &KelvoComm::MessageReceived, &window,
                     [&](int msg) { handled += msg == 2 ? 1 : 0; });
    return flood(*sim, device, handled);
}

struct AlwaysOpen : KelvoConnectionState
{
    bool connectionOpen() const override { return true; }
};

// The bus control alone on its TCP transport, connected to the simulator.
FloodFigures floodTheControl()
{
    const DeviceConfig device = reader();
    std::unique_ptr<Simulator> sim = simulatorOn(device);
    if (!sim)
        return {};
    AlwaysOpen open;
    KelvoComm control;
    KelvoComm::Services services;
    services.connection = &open;
    services.presenter = [](const QString &, const QString &, int) { return 1; };
    control.setServices(services);
    KelvoTransports transports(control);
    control.setRemoteHost(QStringLiteral("127.0.0.1"));
    control.setRemotePort(sim->link(0)->port());
    transports.WinsockConnect();
    if (waitUntil([&] { return !sim->link(0)->peers().empty(); }, WaitMs) != WaitResult::Satisfied)
        return {};
    int handled = 0;
    QObject::connect(&control, &KelvoComm::MessageReceived,
                     [&](int msg) { handled += msg == 2 ? 1 : 0; });
    return flood(*sim, device, handled);
}

void BM_VersionFlood(benchmark::State &state)
{
    benchsupport::warnIfUnoptimised();
    FloodFigures ours, reference;
    for (auto _ : state) {
        ours = floodTheProgram();
        reference = floodTheControl();
    }
    if (!ours.complete || !reference.complete) {
        state.SkipWithError("replies lost or the program did not start");
        return;
    }
    state.counters["longest_turn_ms"] = ours.longestTurnMs;
    state.counters["replies_per_s"] = ours.repliesPerSecond;
    state.counters["reference_longest_turn_ms"] = reference.longestTurnMs;
    state.counters["reference_replies_per_s"] = reference.repliesPerSecond;
    state.counters["receive_event_ms"] = double(KelvoComm::ReceiveEventMs);
    state.counters["ratio"] = ours.longestTurnMs / std::max(0.001, reference.longestTurnMs);
}
BENCHMARK(BM_VersionFlood)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
