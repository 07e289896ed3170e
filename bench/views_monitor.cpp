// The monitor under a simulated 115200-baud stream (11,520 bytes a second,
// frames of 32 bytes, each reply annotated with its status and time): the
// serial port hands over a chunk every 5 ms of stream time, each byte goes
// through the monitor writer, and every 30 ms the window renders what piled
// up and paints. Reports the longest and the mean UI-thread pass (receive
// chunk and render pass separately) for the default MaxLen and a large one.

#include "CIniFile.h"
#include "CSender.h"
#include "TavroViews.h"
#include "frmMonitor.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPlainTextEdit>

#include <algorithm>

namespace {

constexpr int kBytesPerSecond = 115200 / 10;
constexpr int kSeconds = 20;
constexpr int kChunkMs = 5;
constexpr int kRenderMs = frmMonitor::RenderIntervalMs;
constexpr int kFrameBytes = 32;

struct PassStats
{
    double maxMs = 0;
    double totalMs = 0;
    int count = 0;
    void add(double ms)
    {
        maxMs = std::max(maxMs, ms);
        totalMs += ms;
        ++count;
    }
};

void monitorStream(benchmark::State &state)
{
    PassStats receive, render;
    for (auto _ : state) {
        CIniFile ini;
        CSender broadcaster;
        TavroViews views(ini, broadcaster, QDir::tempPath());
        views.monitorSettings.maxLen = static_cast<qint32>(state.range(0));
        views.monitorSettings.showStatusInMonitor = true;
        views.monitorSettings.showTimeInMonitor = true;
        MonitorOutput::Services services;
        services.lastReplyTimeMs = [] { return qint64(12); };
        views.monitor.setServices(services);
        frmMonitor::Services windowServices;
        windowServices.busMode = [] { return true; };
        frmMonitor window(views.monitor, windowServices);
        window.resize(900, 600);
        window.show();

        const int totalBytes = kBytesPerSecond * kSeconds;
        const int chunk = kBytesPerSecond * kChunkMs / 1000;
        int sent = 0;
        int sinceRender = 0;
        QElapsedTimer timer;
        while (sent < totalBytes) {
            timer.start();
            for (int i = 0; i < chunk && sent < totalBytes; ++i, ++sent) {
                const int inFrame = sent % kFrameBytes;
                const quint8 b = inFrame == 0                 ? 0xFB
                                 : inFrame == kFrameBytes - 1 ? 0xFE
                                                              : quint8(sent * 7);
                views.monitor.monitorAppendBusByte(b, false, false);
                if (b == 0xFE)
                    views.statusLine.showAck(QStringLiteral("tag data received (41)"), -1);
            }
            receive.add(timer.nsecsElapsed() / 1e6);
            sinceRender += kChunkMs;
            if (sinceRender >= kRenderMs) {
                sinceRender = 0;
                timer.start();
                window.renderPending();
                window.txtMonitor()->viewport()->repaint();
                QCoreApplication::processEvents();
                render.add(timer.nsecsElapsed() / 1e6);
            }
        }
        benchmark::DoNotOptimize(views.monitorBuffer.length());
    }
    state.counters["receive_pass_max_ms"] = receive.maxMs;
    state.counters["receive_pass_mean_ms"] = receive.totalMs / std::max(1, receive.count);
    state.counters["render_pass_max_ms"] = render.maxMs;
    state.counters["render_pass_mean_ms"] = render.totalMs / std::max(1, render.count);
    state.counters["stream_seconds"] = kSeconds;
    if (std::max(receive.maxMs, render.maxMs) >= 16.0)
        state.SkipWithError("a UI-thread pass took 16 ms or more");
}

} // namespace

BENCHMARK(monitorStream)->Arg(10000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
