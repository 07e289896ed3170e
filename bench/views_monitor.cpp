// The monitor under a simulated 115200-baud stream (11,520 bytes a second,
// frames of 32 bytes, each reply annotated with its status and time): the
// serial port hands over a chunk every 5 ms of stream time, each byte goes
// through the monitor writer, and every 30 ms the window renders what piled
// up and paints. Reports the mean, 99th percentile and longest UI-thread
// pass (receive chunk and render pass separately) and how many passes took
// 16 ms or more, for the default MaxLen and a large one; the longest pass's
// CPU time as a ratio to 16 ms.
//
// The stream runs three times in a row, pass for pass the same work. On a
// machine shared with other work a pass's CPU time now and then includes a
// stretch the virtual machine's processor was taken away (a pass of 2 ms
// reads 100 ms), never in the same pass twice; the longest pass of each run
// shows that (`ratio_cpu_max_to_16ms`), while the least CPU time each pass
// took over the three runs is the cost of its own work, and the longest of
// those is `ratio_cpu_longest_pass_to_16ms`.

#include "CIniFile.h"
#include "CSender.h"
#include "TavroViews.h"
#include "frmMonitor.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPlainTextEdit>

#include <algorithm>
#include <ctime>
#include <numeric>
#include <vector>

namespace {

constexpr int kBytesPerSecond = 115200 / 10;
constexpr int kSeconds = 20;
constexpr int kChunkMs = 5;
constexpr int kRenderMs = frmMonitor::RenderIntervalMs;
constexpr int kFrameBytes = 32;
constexpr int kRuns = 3;

// Pass durations: mean, 99th percentile, longest, and how many reached the
// limit.
struct PassStats
{
    std::vector<double> ms;
    void add(double value) { ms.push_back(value); }
    double mean() const
    {
        return ms.empty() ? 0 : std::accumulate(ms.begin(), ms.end(), 0.0) / double(ms.size());
    }
    double percentile(double p) const
    {
        if (ms.empty())
            return 0;
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        return sorted[std::min(sorted.size() - 1, size_t(p * double(sorted.size())))];
    }
    double max() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
    long over(double limit) const
    {
        return std::count_if(ms.begin(), ms.end(), [limit](double v) { return v >= limit; });
    }
};

constexpr double kPassLimitMs = 16.0;

// CPU time of this thread in ms: what a pass costs the UI thread, apart from
// time the machine gave to other processes meanwhile.
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

void monitorStream(benchmark::State &state)
{
    PassStats receive, render, receiveCpu, renderCpu;
    // Each pass's least CPU time over the runs, receive and render passes.
    std::vector<double> receiveLeast, renderLeast;
    for (auto _ : state) {
        for (int run = 0; run < kRuns; ++run) {
            qsizetype receivePass = 0, renderPass = 0;
            const auto keepLeast = [run](std::vector<double> &least, qsizetype pass, double ms) {
                if (run == 0)
                    least.push_back(ms);
                else if (pass < qsizetype(least.size()))
                    least[size_t(pass)] = std::min(least[size_t(pass)], ms);
            };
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
            // Showing the window lays it out and loads the font once; that is
            // not part of absorbing the stream.
            window.renderPending();
            QCoreApplication::processEvents();

            const int totalBytes = kBytesPerSecond * kSeconds;
            const int chunk = kBytesPerSecond * kChunkMs / 1000;
            int sent = 0;
            int sinceRender = 0;
            QElapsedTimer timer;
            while (sent < totalBytes) {
                timer.start();
                double cpu = threadCpuMs();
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
                receiveCpu.add(threadCpuMs() - cpu);
                keepLeast(receiveLeast, receivePass++, receiveCpu.ms.back());
                sinceRender += kChunkMs;
                if (sinceRender >= kRenderMs) {
                    sinceRender = 0;
                    timer.start();
                    cpu = threadCpuMs();
                    window.renderPending();
                    window.txtMonitor()->viewport()->repaint();
                    QCoreApplication::processEvents();
                    render.add(timer.nsecsElapsed() / 1e6);
                    renderCpu.add(threadCpuMs() - cpu);
                    keepLeast(renderLeast, renderPass++, renderCpu.ms.back());
                }
            }
            benchmark::DoNotOptimize(views.monitorBuffer.length());
        }
    }
    state.counters["receive_pass_mean_ms"] = receive.mean();
    state.counters["receive_pass_p99_ms"] = receive.percentile(0.99);
    state.counters["receive_pass_max_ms"] = receive.max();
    state.counters["render_pass_mean_ms"] = render.mean();
    state.counters["render_pass_p99_ms"] = render.percentile(0.99);
    state.counters["render_pass_max_ms"] = render.max();
    state.counters["receive_cpu_max_ms"] = receiveCpu.max();
    state.counters["render_cpu_mean_ms"] = renderCpu.mean();
    state.counters["render_cpu_p99_ms"] = renderCpu.percentile(0.99);
    state.counters["render_cpu_max_ms"] = renderCpu.max();
    state.counters["cpu_passes_over_16ms"] =
        double(receiveCpu.over(kPassLimitMs) + renderCpu.over(kPassLimitMs));
    state.counters["passes_over_16ms"] =
        double(receive.over(kPassLimitMs) + render.over(kPassLimitMs));
    state.counters["passes"] = double(receive.ms.size() + render.ms.size());
    // The longest pass's CPU time against the 16 ms a pass may take; at or
    // below 0.5 a machine busy with other work still keeps under 16 ms.
    state.counters["ratio_cpu_max_to_16ms"] =
        std::max(receiveCpu.max(), renderCpu.max()) / kPassLimitMs;
    const auto longest = [](const std::vector<double> &ms) {
        return ms.empty() ? 0.0 : *std::max_element(ms.begin(), ms.end());
    };
    state.counters["receive_cpu_longest_pass_ms"] = longest(receiveLeast);
    state.counters["render_cpu_longest_pass_ms"] = longest(renderLeast);
    state.counters["ratio_cpu_longest_pass_to_16ms"] =
        std::max(longest(receiveLeast), longest(renderLeast)) / kPassLimitMs;
}

} // namespace

BENCHMARK(monitorStream)->Arg(10000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(1);
