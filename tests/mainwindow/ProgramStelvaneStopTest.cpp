// The real program, with a configuration program beside it in its program
// folder, on a virtual display under a window manager, against a simulated
// Gen2 reader: the operator starts the configuration program (Reader,
// "Configure with Stelvane", the toolbar button's command, or "G", the
// reader's configuration, which is the configuration program's on this
// reader), and a stop signal comes while the start notice is open or while
// the configuration program runs. The program ends as any stop ends it
// (exit code 0, its settings written) and starts nothing after the signal;
// a configuration program it started before is left running.

#include "CIniFile.h"
#include "DeliveredWait.h"
#include "InstalledTavro.h"
#include "ManagedDisplay.h"
#include "Simulator.h"
#include "TavroOnDisplay.h"
#include "TestSupport.h"
#include "UhfSimReader.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <csignal>
#include <cstdio>

namespace {

using testsupport::ManagedDisplay;
using testsupport::TavroOnDisplay;
// Only ends a wait that failed: a start, a window that never shows.
constexpr int StartTimeoutMs = testsupport::DisplayStartTimeoutMs;

using installedtavro::installProgram;
using installedtavro::processesOf;

enum class Start { Menu, GKey };
enum class StopDuring { Notice, Run };

struct Case
{
    const char *name;
    Start start;
    StopDuring stopDuring;
};

TEST(ProgramStelvaneStop, AStopSignalDuringTheStartStartsNothingAndEndsAsAStop)
{
    const QString missing = ManagedDisplay::missing();
    if (!missing.isEmpty())
        GTEST_SKIP() << missing.toStdString() << " is not installed (scripts/deps.sh installs it)";
    ManagedDisplay display;
    ASSERT_TRUE(display.start()) << "no display with a window manager: "
                                 << display.startError.toStdString();

    const Case cases[] = {
        {"Configure with Stelvane, notice open", Start::Menu, StopDuring::Notice},
        {"G, notice open", Start::GKey, StopDuring::Notice},
        {"Configure with Stelvane, program running", Start::Menu, StopDuring::Run},
    };
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString scratch =
            testsupport::freshDir(QStringLiteral("stelvane stop %1").arg(index++));
        installedtavro::StandInRig rig;
        QString error;
        ASSERT_TRUE(rig.set(scratch, display.env, error)) << error.toStdString();
        const QString &configurationProgram = rig.configurationProgram;
        const QString &mark = rig.mark;
        const QDir settingsDir(rig.settingsDir);
        const QString settingsFile = settingsDir.filePath(QStringLiteral("tavro.ini"));
        const QString registryFile = settingsDir.filePath(QStringLiteral("registry.ini"));
        {
            // The bus window shows at the start; its settings are written as
            // it unloads: by the stop, while the notice is open.
            QFile ini(settingsFile);
            ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
            ini.write("[Options]\nShowPollingWindow=-1\n");
            if (c.stopDuring == StopDuring::Run)
                ini.write("[Stelvane]\nShowStartMessage=0\n");
        }

        TavroOnDisplay tavro(display);
        ASSERT_TRUE(tavro.start(rig.program(), rig.arguments(), rig.env, StartTimeoutMs, error))
            << error.toStdString() << "; " << tavro.output.toStdString();
        const qint64 pid = tavro.pid;
        const QString &mainWindow = tavro.mainWindow;
        const QByteArray &output = tavro.output;

        // What is on screen, for a failure's message.
        auto screen = [&] { return display.shownText(pid, mainWindow).toStdString(); };
        ASSERT_TRUE(display.changesUntil(
            [&] { return !display.windowNamed(pid, QStringLiteral("^Tavro : Kelvo")).isEmpty(); },
            StartTimeoutMs))
            << screen();
        // "S" is the first of the Reader menu's two "S" items; Return takes
        // it.
        ASSERT_TRUE(tavro.keysToMain(c.start == Start::GKey
                                         ? QStringList{QStringLiteral("g")}
                                         : QStringList{QStringLiteral("alt+r"), QStringLiteral("s"),
                                                       QStringLiteral("Return")}))
            << screen();
        if (c.stopDuring == StopDuring::Notice) {
            ASSERT_TRUE(display.changesUntil(
                [&] {
                    return !display
                                .windowNamed(pid,
                                             QStringLiteral("^Tavro : start configuration program"))
                                .isEmpty();
                },
                StartTimeoutMs))
                << "no start notice; " << screen();
        } else {
            // The main window hides once the configuration program has
            // started (a search that failed as a window went reads as
            // hidden too: the program must be there).
            ASSERT_TRUE(display.changesUntil(
                [&] {
                    return !display.windowsNamed(pid, QStringLiteral(".")).contains(mainWindow) &&
                           !processesOf(configurationProgram).isEmpty();
                },
                StartTimeoutMs))
                << output.toStdString();
        }
        const QList<qint64> runningBefore = processesOf(configurationProgram);
        ASSERT_EQ(runningBefore.size(), c.stopDuring == StopDuring::Run ? 1 : 0);

        const auto writtenAt = [](const QString &file) {
            return QFileInfo(file).lastModified().toUTC();
        };
        const QDateTime settingsBefore = writtenAt(settingsFile);
        const QDateTime registryBefore = writtenAt(registryFile);
        QElapsedTimer sinceSignal;
        sinceSignal.start();
        ::kill(pid_t(pid), SIGTERM);
        // The time limit only ends a program that does not end.
        ASSERT_TRUE(tavro.ended(StartTimeoutMs))
            << "still shown: " << display.windowsOf(pid).join(' ').toStdString();
        std::printf("[ stelvane stop ] %s: ended %lld ms after the signal\n", c.name,
                    sinceSignal.elapsed());

        EXPECT_EQ(tavro.process.exitStatus(), QProcess::NormalExit) << output.toStdString();
        EXPECT_EQ(tavro.process.exitCode(), 0) << output.toStdString();
        // The placements; the settings when the stop had some to write (the
        // start unloads the bus window before the program runs).
        EXPECT_GT(writtenAt(registryFile), registryBefore) << registryFile.toStdString();
        if (c.stopDuring == StopDuring::Notice) {
            EXPECT_GT(writtenAt(settingsFile), settingsBefore) << settingsFile.toStdString();
        }
        EXPECT_NE(CIniFile(registryFile).GetString("Tavro\\MAINWINDOW", "windowState", "missing"),
                  QStringLiteral("missing"));
        if (c.stopDuring == StopDuring::Notice) {
            // Nothing was started, before the end or at it.
            EXPECT_FALSE(QFile::exists(mark)) << "the configuration program was started";
            EXPECT_TRUE(processesOf(configurationProgram).isEmpty());
        } else {
            // The configuration program the operator works in is left
            // running; it was handed the reader's connection.
            EXPECT_EQ(processesOf(configurationProgram), runningBefore);
            QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(runningBefore.value(0)));
            ASSERT_TRUE(commandLine.open(QIODevice::ReadOnly));
            EXPECT_TRUE(commandLine.readAll().split('\0').contains("/c3F@COM9"));
        }
    }
}

} // namespace
