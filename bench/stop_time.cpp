// Tavro's stop as the operator ends the program, with tool windows open: the
// program itself on a virtual display with a window manager (Xvfb, openbox),
// against the simulator's older UHF reader, with the configuration window
// ("G"), the noise monitor and the bus window open; then File, Exit (Alt+F
// X), the window manager's close of the main window (what its close box
// sends) or SIGTERM. Measured: from the request to the process's end.
// Reported: the stop time and its ratio to the program's stop deadline
// (TavroProgram::StopDeadline), past which a stop signal's forced end cuts
// the stop off; a ratio near 1 or above means stops are lost on such a
// machine. The tests check what the stop does, not how long it takes.

#include "BenchSupport.h"
#include "DeliveredWait.h"
#include "ManagedDisplay.h"
#include "Simulator.h"
#include "TavroOnDisplay.h"
#include "TavroProgram.h"
#include "TestSupport.h"
#include "UhfSimReader.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <csignal>

namespace {

using testsupport::ManagedDisplay;
using testsupport::TavroOnDisplay;

// Only ends a wait that failed (a start, a window that never shows, a
// program that does not end).
constexpr int GiveUpMs = testsupport::DisplayStartTimeoutMs;

enum class End { Exit, CloseBox, Signal };

// How often a run whose start or windows failed is tried.
constexpr int SetupAttempts = 3;

// What a run that failed failed at.
constexpr double SetupFailed = -1;
constexpr double StopFailed = -2;

// One run: the program started, its windows opened, then ended as `end`
// says. The stop's time in ms, or SetupFailed or StopFailed (`error` says
// which step).
double stopOnce(ManagedDisplay &display, End end, int run, QString &error)
{
    kelvosim::SimConfig config;
    config.devices.push_back(uhfSimReader(0x2072, 0x112, QByteArray(64, char(0x30))));
    kelvosim::LinkConfig link;
    link.name = QStringLiteral("link");
    link.kind = kelvosim::LinkKind::TcpServer;
    link.port = 0;
    config.links.push_back(link);
    kelvosim::Simulator sim(config);
    if (!sim.start(&error))
        return SetupFailed;

    QProcessEnvironment env = display.env;
    env.insert(QStringLiteral("XDG_CONFIG_HOME"),
               testsupport::freshDir(QStringLiteral("bench stop %1").arg(run)));
    TavroOnDisplay tavro(display);
    if (!tavro.start(QStringLiteral(TAVRO_PROGRAM),
                     {QStringLiteral("-nologo"), QStringLiteral("-debugoutput"),
                      QStringLiteral("-myinifile"),
                      QStringLiteral("-c3f@127.0.0.1:%1").arg(sim.link(0)->port())},
                     env, GiveUpMs, error))
        return SetupFailed;
    if (!tavro.open({QStringLiteral("g")}, QStringLiteral("^Tavro : reader configuration"),
                    GiveUpMs) ||
        !tavro.open({QStringLiteral("alt+v"), QStringLiteral("n")},
                    QStringLiteral("^Noise monitor"), GiveUpMs) ||
        !tavro.open({QStringLiteral("alt+v"), QStringLiteral("p")},
                    QStringLiteral("^Tavro : Kelvo"), GiveUpMs)) {
        error = QStringLiteral("a tool window did not open");
        return SetupFailed;
    }

    QElapsedTimer sinceRequest;
    switch (end) {
    case End::Exit:
        if (!tavro.keysToMain({QStringLiteral("alt+f"), QStringLiteral("x")})) {
            error = QStringLiteral("File, Exit could not be sent");
            return SetupFailed;
        }
        sinceRequest.start();
        break;
    case End::CloseBox:
        sinceRequest.start();
        display.requestClose(tavro.mainWindow);
        break;
    case End::Signal:
        sinceRequest.start();
        ::kill(pid_t(tavro.pid), SIGTERM);
        break;
    }
    if (!tavro.ended(GiveUpMs)) {
        error = QStringLiteral("the program did not end");
        return StopFailed;
    }
    const double ms = double(sinceRequest.nsecsElapsed()) / 1e6;
    const QProcess &p = tavro.process;
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        error = QStringLiteral("the program did not end by its stop (exit code %1)")
                    .arg(p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1);
        return StopFailed;
    }
    return ms;
}

void BM_StopWithToolWindowsOpen(benchmark::State &state)
{
    benchsupport::warnIfUnoptimised();
    const QString missing = ManagedDisplay::missing({"wmctrl"});
    if (!missing.isEmpty()) {
        state.SkipWithError((missing + QStringLiteral(" is not installed")).toStdString().c_str());
        return;
    }
    ManagedDisplay display;
    if (!display.start()) {
        state.SkipWithError("no display with a window manager");
        return;
    }
    const End end = End(state.range(0));
    double totalMs = 0, worstMs = 0;
    int runs = 0;
    for (auto _ : state) {
        QString error;
        // A run whose windows did not come up (keys lost on a busy display)
        // is started again; a stop that failed ends the benchmark.
        double ms = SetupFailed;
        for (int attempt = 0; attempt < SetupAttempts && ms == SetupFailed; ++attempt)
            ms = stopOnce(display, end, runs, error);
        if (ms < 0) {
            state.SkipWithError(error.toStdString().c_str());
            break;
        }
        state.SetIterationTime(ms / 1000);
        totalMs += ms;
        worstMs = std::max(worstMs, ms);
        ++runs;
    }
    if (runs == 0)
        return;
    const double deadlineMs = double(TavroProgram::StopDeadline.count());
    state.counters["stop_ms"] = totalMs / runs;
    state.counters["worst_ms"] = worstMs;
    state.counters["deadline_ms"] = deadlineMs;
    state.counters["ratio"] = totalMs / runs / deadlineMs;
    state.counters["worst_ratio"] = worstMs / deadlineMs;
    state.SetLabel(end == End::Exit       ? "File, Exit"
                   : end == End::CloseBox ? "close box"
                                          : "SIGTERM");
}

// Each iteration starts the program and opens its windows (several seconds);
// only the stop is timed (the reported time is the stop's).
BENCHMARK(BM_StopWithToolWindowsOpen)
    ->ArgName("end")
    ->Arg(int(End::Exit))
    ->Arg(int(End::CloseBox))
    ->Arg(int(End::Signal))
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

} // namespace
