// The noise monitor fed at ten times its fastest timer rate (a sample every
// 50 ms instead of 500 ms) for 60 s of stream time, with the noise log on:
// each pass takes the status reply's sample (diagnostic text, ShowNoiseLevel,
// the chart's 40 bars and the log line), paints the window and runs the
// event loop; every fourth pass the flash timer's redraw of the newest bar
// follows. Reports the mean, 99th percentile and longest pass against the
// 16 ms frame budget (their ratio) and the resident memory after the warm-up
// and at the end.

#include "AutoLog.h"
#include "CIniFile.h"
#include "LogClock.h"
#include "LongRangeStatusRecord.h"
#include "ReaderState.h"
#include "frmNoiseMonitor.h"

#include <benchmark/benchmark.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <numeric>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kTimerMs = 500; // the fastest interval of the window
constexpr int kRateFactor = 10;
constexpr int kSeconds = 60;
constexpr int kSamples = kSeconds * 1000 * kRateFactor / kTimerMs;
constexpr int kWarmUp = 100;
constexpr double kPassLimitMs = 16.0;

// CPU time of this thread in ms: what a pass costs the UI thread, apart from
// time the machine gave to other processes meanwhile.
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

struct Stats
{
    double mean = 0, p99 = 0, max = 0;
    long over = 0;
};

Stats stats(const std::vector<double> &values, double limit)
{
    Stats s;
    if (values.empty())
        return s;
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    s.mean = std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
    s.p99 = sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
    s.max = sorted.back();
    s.over = std::count_if(values.begin(), values.end(), [limit](double v) { return v >= limit; });
    return s;
}

double residentKiB()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / 1024.0;
}

void noiseMonitorAtTenTimesRate(benchmark::State &state)
{
    std::vector<double> passes, cpuPasses;
    double rssWarm = 0, rssEnd = 0;
    for (auto _ : state) {
        QTemporaryDir dir;
        CIniFile ini(dir.filePath(QStringLiteral("tavro.ini")));
        AutoLog log(ini, dir.path(), LogClock::system());
        log.initLogFileNames();
        QTimer noiseTimer;
        LongRangeStatusRecord header;
        ReaderIdentity identity;
        identity.deviceType = 0x2026;
        frmNoiseMonitor::Services s;
        s.ini = &ini;
        s.noiseTimer = &noiseTimer;
        s.log = &log;
        s.sources = [&] {
            NoiseMonitorModel::Sources src;
            src.deviceType = identity.deviceType;
            src.longRange = &header;
            return src;
        };
        frmNoiseMonitor window(s);
        window.resize(900, 500);
        window.show();
        window.writeLogBox()->setChecked(true);
        QCoreApplication::processEvents();

        QElapsedTimer timer;
        for (int i = 0; i < kSamples; ++i) {
            if (i == kWarmUp)
                rssWarm = residentKiB();
            timer.start();
            const double cpu = threadCpuMs();
            header.minNoise = quint16(100 + i % 37);
            header.avgNoise = quint16(300 + i % 53);
            header.maxNoise = quint16(600 + (i * 7) % 900);
            header.flags = quint8((i % 20 == 0) ? 0x02 : 0);
            window.setDiagString(QStringLiteral(",0000001464") + QString::number(i, 16));
            window.ShowNoiseLevel();
            if (i % 4 == 3)
                window.timer2Tick();
            window.repaint();
            QCoreApplication::processEvents();
            passes.push_back(double(timer.nsecsElapsed()) / 1e6);
            cpuPasses.push_back(threadCpuMs() - cpu);
        }
        rssEnd = residentKiB();
        log.closeFiles();
        benchmark::DoNotOptimize(QFile(log.noiseLogFile).size());
    }
    const Stats wall = stats(passes, kPassLimitMs);
    const Stats cpu = stats(cpuPasses, kPassLimitMs);
    state.counters["samples"] = double(passes.size());
    state.counters["budget_ms"] = kPassLimitMs;
    state.counters["wall_pass_mean_ms"] = wall.mean;
    state.counters["wall_pass_p99_ms"] = wall.p99;
    state.counters["wall_pass_max_ms"] = wall.max;
    state.counters["wall_passes_over_16ms"] = double(wall.over);
    state.counters["cpu_pass_mean_ms"] = cpu.mean;
    state.counters["cpu_pass_p99_ms"] = cpu.p99;
    state.counters["cpu_pass_max_ms"] = cpu.max;
    state.counters["cpu_passes_over_16ms"] = double(cpu.over);
    state.counters["cpu_max_to_budget_ratio"] = cpu.max / kPassLimitMs;
    state.counters["rss_after_warmup_KiB"] = rssWarm;
    state.counters["rss_end_KiB"] = rssEnd;
    state.counters["rss_growth_KiB"] = rssEnd - rssWarm;
}

} // namespace

BENCHMARK(noiseMonitorAtTenTimesRate)->Unit(benchmark::kMillisecond)->Iterations(1);
