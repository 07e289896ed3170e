// The data window at 2,000 serial numbers a second for 60 s of stream time
// with MaxEntries 32767: every 10 ms a reply handler shows 20 serial numbers
// (one in five a repeat of a recent one, the rest new, so the list fills to
// its cap and then drops its oldest line), and every 30 ms the window follows
// its newest line and paints. Reports the longest pass and the resident
// memory when the cap is first reached and at the end (flat when the cap
// holds).

#include "CIniFile.h"
#include "CSender.h"
#include "TavroViews.h"
#include "frmBigCounter.h"
#include "frmData.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QListView>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr int kPerSecond = 2000;
constexpr int kSeconds = 60;
constexpr int kHandlerMs = 10;
constexpr int kFollowMs = frmData::FollowIntervalMs;
constexpr qint32 kMaxEntries = 32767;

double residentMb()
{
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * sysconf(_SC_PAGESIZE) / (1024.0 * 1024.0);
}

double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

QString serialOf(quint32 n)
{
    return QStringLiteral("E004%1").arg(n, 12, 16, QLatin1Char('0')).toUpper();
}

void dataWindowStream(benchmark::State &state)
{
    double maxPassMs = 0, rssAtCap = 0, rssEnd = 0, totalMs = 0;
    int passes = 0;
    std::vector<double> all;
    double maxCpuMs = 0;
    for (auto _ : state) {
        CIniFile ini;
        CSender broadcaster;
        TavroViews views(ini, broadcaster, QDir::tempPath());
        views.dataSettings.maxEntries = kMaxEntries;
        views.bigCounter.showNumReads = true;
        frmData window(views.data, nullptr);
        window.resize(600, 800);
        window.show();
        frmBigCounter counter(views.data, views.bigCounter, nullptr);
        counter.show();
        QCoreApplication::processEvents();

        const int total = kPerSecond * kSeconds;
        const int perPass = kPerSecond * kHandlerMs / 1000;
        quint32 next = 0;
        int shown = 0;
        int sinceFollow = 0;
        QElapsedTimer timer;
        while (shown < total) {
            timer.start();
            const double cpu = threadCpuMs();
            for (int i = 0; i < perPass; ++i, ++shown) {
                const bool repeat = shown % 5 == 4 && next > 100;
                const quint32 n = repeat ? next - 1 - (shown % 97) : next++;
                views.serialOutput.showSerialNumber(4, serialOf(n), QString());
            }
            QCoreApplication::processEvents();
            sinceFollow += kHandlerMs;
            if (sinceFollow >= kFollowMs) {
                sinceFollow = 0;
                window.followSelection();
                window.List1()->viewport()->repaint();
            }
            const double ms = timer.nsecsElapsed() / 1e6;
            maxPassMs = std::max(maxPassMs, ms);
            all.push_back(ms);
            maxCpuMs = std::max(maxCpuMs, threadCpuMs() - cpu);
            totalMs += ms;
            ++passes;
            if (rssAtCap == 0 && views.data.count() >= kMaxEntries)
                rssAtCap = residentMb();
        }
        rssEnd = residentMb();
        if (views.data.count() != kMaxEntries)
            state.SkipWithError("the list did not reach its cap");
    }
    std::sort(all.begin(), all.end());
    state.counters["pass_p99_ms"] = all.empty() ? 0 : all[size_t(0.99 * double(all.size()))];
    state.counters["passes_over_100ms"] =
        double(std::count_if(all.begin(), all.end(), [](double v) { return v >= 100.0; }));
    state.counters["pass_max_ms"] = maxPassMs;
    state.counters["pass_cpu_max_ms"] = maxCpuMs;
    state.counters["pass_mean_ms"] = totalMs / std::max(1, passes);
    state.counters["rss_at_cap_mb"] = rssAtCap;
    state.counters["rss_end_mb"] = rssEnd;
    state.counters["serials"] = kPerSecond * kSeconds;
}

} // namespace

BENCHMARK(dataWindowStream)->Unit(benchmark::kMillisecond)->Iterations(1);
