// Tag capture under load: 400 listed tags shown in all five capture boxes,
// 2,000 reads per second for 30 s of program time. Every 10 ms tick counts
// 20 reads (each refreshing its tile in every visible box) and then lets the
// event loop run once (repaints included). The figure that matters is the
// longest such pass: it must stay under 100 ms so the program stays usable.

#include "CIniFile.h"
#include "CSender.h"
#include "frmPutTagsIntoAbox.h"
#include "modTagBoxes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int ListedTags = 400;
constexpr int ReadsPerSecond = 2000;
constexpr int Seconds = 30;
const int SecondsRun = qEnvironmentVariableIntValue("CAPTURE_BENCH_SECONDS");
constexpr int TickMs = 10;
constexpr int ReadsPerTick = ReadsPerSecond * TickMs / 1000;
const int Ticks = (SecondsRun > 0 ? SecondsRun : Seconds) * 1000 / TickMs;

void captureReads(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString iniPath = dir.path() + "/tavro.ini";
    {
        QFile f(iniPath);
        f.open(QIODevice::WriteOnly);
        f.write("[CaptureSettings]\r\nRestoreBoxes=1\r\nTagsPerRow=20\r\nHiLiteMode=2\r\n"
                "BoxA=1\r\nBoxB=1\r\nBoxC=1\r\nBoxD=1\r\nBoxE=1\r\n"
                "Group0=0\r\nGroup1=0\r\nGroup2=0\r\nGroup3=0\r\nGroup4=0\r\n"
                "Reader0=0\r\nReader1=0\r\nReader2=0\r\nReader3=0\r\nReader4=0\r\n");
    }
    CIniFile ini(iniPath);
    modTagBoxes tags;
    CSender broadcaster;
    frmPutTagsIntoAbox::Services services;
    frmPutTagsIntoAbox control(tags, ini, &broadcaster, services);
    std::vector<modTagBoxes::ListedTag> list;
    for (int i = 1; i <= ListedTags; ++i)
        list.push_back({QStringLiteral("E004%1").arg(i, 8, 16, QChar(u'0')).toUpper(),
                        QString::number(i % 10), QString::number(i)});
    control.setListedTags(list);
    control.buildBoxesFromList();
    for (int b = 0; b < 5; ++b)
        control.box(b)->resize(1000, 700);
    // Let the boxes finish their first layout and paint (their 50 ms resize
    // timers included): the figure is about reads, not about opening windows.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 500)
        QCoreApplication::processEvents();

    const quint8 statusOfReader[4] = {0x08, 0x10, 0x18, 0x20};
    double maxPassMs = 0;
    double totalMs = 0;
    int over100 = 0;
    qint64 handlerNs = 0;
    for (auto _ : state) {
        quint32 seed = 12345;
        for (int t = 0; t < Ticks; ++t) {
            QElapsedTimer pass;
            pass.start();
            for (int r = 0; r < ReadsPerTick; ++r) {
                seed = seed * 1103515245u + 12345u;
                const auto &tag = list[(seed >> 8) % ListedTags];
                tags.countTagInBox(tag.serialNo, statusOfReader[(seed >> 4) & 3], 0,
                                   QStringLiteral("{ant 1}"));
            }
            handlerNs += pass.nsecsElapsed();
            QCoreApplication::processEvents();
            const double ms = double(pass.nsecsElapsed()) / 1e6;
            if (ms > maxPassMs && qEnvironmentVariableIsSet("CAPTURE_BENCH_TRACE"))
                fprintf(stderr, "tick %d: %.1f ms\n", t, ms);
            maxPassMs = std::max(maxPassMs, ms);
            if (ms > 100)
                ++over100;
            totalMs += ms;
        }
    }
    state.counters["handler_share"] = double(handlerNs) / 1e6 / totalMs;
    state.counters["passes_over_100ms"] = double(over100);
    state.counters["max_pass_ms"] = maxPassMs;
    state.counters["mean_pass_ms"] = totalMs / (double(Ticks) * double(state.iterations()));
    state.counters["reads_per_second_capacity"] =
        double(Ticks) * ReadsPerTick * state.iterations() / (totalMs / 1000);
}

} // namespace

BENCHMARK(captureReads)->Unit(benchmark::kMillisecond)->Iterations(1);
