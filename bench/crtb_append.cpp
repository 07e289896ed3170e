// Throughput of the rich-text writer as the monitor uses it: 100,000 coloured
// lines appended in batches into a box capped at a number of lines. Reports
// lines per second, the resident memory once the cap is reached and at the
// end (flat when the cap holds), and the peak.

#include "cRTB.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTextDocument>
#include <QTextEdit>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

namespace {

constexpr int kLines = 100000;
constexpr int kBatch = 1000;
constexpr int kCap = 5000;

double residentKb()
{
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * (sysconf(_SC_PAGESIZE) / 1024.0);
}

double peakKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss);
}

void appendColouredLines(benchmark::State &state)
{
    const qint32 colours[] = {0, 0x00FFFF, 0xC0FFC0, 0};
    double rssAtCap = 0, rssEnd = 0;
    for (auto _ : state) {
        QTextEdit box;
        box.resize(900, 600);
        box.setReadOnly(true);
        box.show();
        cRTB writer;
        writer.init(&box);
        writer.setBatchInterval(50);
        writer.setMaximumLines(kCap);
        for (int i = 0; i < kLines; ++i) {
            const QString line = QStringLiteral("12:34:56.%1  RX  02 00 01 22 5A 00 0C E2 00 34 12 "
                                                "01 6B 00 %2 03")
                                     .arg(i % 1000, 3, 10, QLatin1Char('0'))
                                     .arg(i & 0xFF, 2, 16, QLatin1Char('0'));
            if (i % 50 == 49)
                writer.appendCrLfTextH(line);
            else {
                writer.appendCrlf();
                writer.appendTextB(line, colours[i % 4]);
            }
            if (i % kBatch == kBatch - 1) {
                // What the flush timer does between bursts; the box paints.
                writer.flush();
                QCoreApplication::processEvents();
                if (i + 1 == 2 * kCap)
                    rssAtCap = residentKb();
            }
        }
        writer.flush();
        QCoreApplication::processEvents();
        rssEnd = residentKb();
        benchmark::DoNotOptimize(box.document()->blockCount());
        if (box.document()->blockCount() > kCap)
            state.SkipWithError("cap not kept");
    }
    state.counters["lines_per_second"] =
        benchmark::Counter(double(kLines) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["rss_after_cap_kb"] = rssAtCap;
    state.counters["rss_end_kb"] = rssEnd;
    state.counters["peak_rss_kb"] = peakKb();
}

} // namespace

BENCHMARK(appendColouredLines)->Unit(benchmark::kMillisecond)->Iterations(3);
