// The real program on a virtual display under a window manager, against a
// simulated UHF reader: the operator opens the configuration window ("G")
// and tool windows by their keys, then ends the program by File, Exit, by
// the window manager's close of the main window (its close box), or a stop
// signal; each way the process ends by its stop (exit code 0, not the forced
// end), with its settings and the windows' placements written and none of
// its windows left on the display. The time the stop took is printed; its
// limit is a benchmark's figure (bench_stop_time).

#include "CIniFile.h"
#include "DeliveredWait.h"
#include "ManagedDisplay.h"
#include "Simulator.h"
#include "TavroOnDisplay.h"
#include "TavroProgram.h"
#include "TestSupport.h"
#include "UhfSimReader.h"
#include "WindowKeys.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

using testsupport::ManagedDisplay;
using testsupport::TavroOnDisplay;
// Only ends a wait that failed: a start, a window that never shows, a
// program that does not end (longer than the program's own stop deadline,
// so a stop cut off by the forced end is told by its exit code).
constexpr int StartTimeoutMs = testsupport::DisplayStartTimeoutMs;
static_assert(StartTimeoutMs > TavroProgram::StopDeadline.count());

enum class End { Exit, CloseBox, Signal };

TEST(ProgramProcessShutdown, EndsWithTheSettingsWrittenWithTheConfigurationAndToolWindowsOpen)
{
    const QString missing = ManagedDisplay::missing({"wmctrl"});
    if (!missing.isEmpty())
        GTEST_SKIP() << missing.toStdString() << " is not installed (scripts/deps.sh installs it)";
    ManagedDisplay display;
    ASSERT_TRUE(display.start()) << "no display with a window manager: "
                                 << display.startError.toStdString();

    for (const End end : {End::Exit, End::CloseBox, End::Signal}) {
        SCOPED_TRACE(end == End::Exit       ? "File, Exit"
                     : end == End::CloseBox ? "close box"
                                            : "SIGTERM");
        // The older UHF reader, firmware 1.12.
        kelvosim::SimConfig config;
        config.devices.push_back(uhfSimReader(0x2072, 0x112, QByteArray(64, char(0x30))));
        kelvosim::LinkConfig link;
        link.name = QStringLiteral("link");
        link.kind = kelvosim::LinkKind::TcpServer;
        link.port = 0;
        config.links.push_back(link);
        kelvosim::Simulator sim(config);
        QString error;
        ASSERT_TRUE(sim.start(&error)) << error.toStdString();

        QProcessEnvironment env = display.env;
        env.insert(QStringLiteral("XDG_CONFIG_HOME"),
                   testsupport::freshDir(QStringLiteral("e2e shutdown %1").arg(int(end))));
        TavroOnDisplay tavro(display);
        ASSERT_TRUE(tavro.start(QStringLiteral(TAVRO_PROGRAM),
                                {QStringLiteral("-nologo"), QStringLiteral("-debugoutput"),
                                 QStringLiteral("-myinifile"),
                                 QStringLiteral("-c3f@127.0.0.1:%1").arg(sim.link(0)->port())},
                                env, StartTimeoutMs, error))
            << error.toStdString() << "; " << tavro.output.toStdString();
        const qint64 pid = tavro.pid;

        // "G": the configuration window; the noise monitor and the bus
        // window from the View menu.
        ASSERT_TRUE(tavro.open({QStringLiteral("g")},
                               QStringLiteral("^Tavro : reader configuration"), StartTimeoutMs));
        ASSERT_TRUE(tavro.open({QStringLiteral("alt+v"), QStringLiteral("n")},
                               QStringLiteral("^Noise monitor"), StartTimeoutMs));
        ASSERT_TRUE(tavro.open({QStringLiteral("alt+v"), QStringLiteral("p")},
                               QStringLiteral("^Tavro : Kelvo"), StartTimeoutMs));

        // The settings and the placements, written again as the program
        // closes.
        const QDir settingsDir(env.value(QStringLiteral("XDG_CONFIG_HOME")) +
                               QStringLiteral("/tavro"));
        const QString settingsFile = settingsDir.filePath(QStringLiteral("tavro.ini"));
        const QString registryFile = settingsDir.filePath(QStringLiteral("registry.ini"));
        const auto writtenAt = [](const QString &file) {
            return QFileInfo(file).lastModified().toUTC();
        };
        const QDateTime settingsBefore = writtenAt(settingsFile);
        const QDateTime registryBefore = writtenAt(registryFile);

        // From the request on: the time the stop takes, printed.
        QElapsedTimer sinceRequest;
        switch (end) {
        case End::Exit:
            ASSERT_TRUE(tavro.keysToMain({QStringLiteral("alt+f"), QStringLiteral("x")}));
            sinceRequest.start();
            break;
        case End::CloseBox:
            sinceRequest.start();
            display.requestClose(tavro.mainWindow);
            break;
        case End::Signal:
            sinceRequest.start();
            ::kill(pid_t(pid), SIGTERM);
            break;
        }
        // The time limit only ends a program that does not end; what the
        // stop did is checked, the time it took printed.
        ASSERT_TRUE(tavro.ended(StartTimeoutMs))
            << "still shown: " << display.windowsOf(pid).join(' ').toStdString();
        const qint64 took = sinceRequest.elapsed();
        std::printf("[ shutdown ] %s: ended %lld ms after the request\n",
                    end == End::Exit       ? "File, Exit"
                    : end == End::CloseBox ? "close box"
                                           : "SIGTERM",
                    took);
        EXPECT_EQ(tavro.process.exitStatus(), QProcess::NormalExit) << tavro.output.toStdString();
        // 0: the stop ended it, not the forced end (128 + the signal).
        EXPECT_EQ(tavro.process.exitCode(), 0);
        EXPECT_TRUE(display.windowsOf(pid).isEmpty())
            << display.windowsOf(pid).join(' ').toStdString();
        EXPECT_GT(writtenAt(settingsFile), settingsBefore) << settingsFile.toStdString();
        EXPECT_GT(writtenAt(registryFile), registryBefore) << registryFile.toStdString();
        // The placements: the main window, the windows inside it and the
        // tool windows that were open; the bus window's slots.
        const CIniFile registry(registryFile);
        for (const char *key :
             {windowkeys::MDIForm1, windowkeys::frmData, windowkeys::frmZubSettings,
              windowkeys::frmNoiseMonitor, windowkeys::frmPolling})
            EXPECT_NE(registry.GetString(QStringLiteral("Tavro\\") + QLatin1String(key),
                                         QStringLiteral("windowState"), QStringLiteral("missing")),
                      QStringLiteral("missing"))
                << key;
        EXPECT_NE(CIniFile(settingsFile)
                      .GetString(QStringLiteral("Kelvo"), QStringLiteral("pAddress16"),
                                 QStringLiteral("missing")),
                  QStringLiteral("missing"));
    }
}

} // namespace
