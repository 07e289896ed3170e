// The real program on a virtual display under a window manager, against a
// simulated UHF reader: the operator opens the configuration window ("G")
// and tool windows by their keys, then ends the program by File, Exit, by
// the main window's close box, or a stop signal; each way the process ends
// within the stop time.

#include "DeliveredWait.h"
#include "ManagedDisplay.h"
#include "Simulator.h"
#include "TestSupport.h"
#include "UhfSimReader.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>

namespace {

using testsupport::DisplayAttemptMs;
using testsupport::ManagedDisplay;
constexpr int StartTimeoutMs = testsupport::DisplayStartTimeoutMs;
// The program ends within this long, whatever is open.
constexpr int EndWithinMs = 2000;

enum class End { Exit, CloseBox, Signal };

TEST(ProgramProcessShutdown, EndsWithinTheStopTimeWithTheConfigurationAndToolWindowsOpen)
{
    const QString missing = ManagedDisplay::missing();
    if (!missing.isEmpty())
        GTEST_SKIP() << missing.toStdString() << " is not installed (scripts/deps.sh installs it)";
    ManagedDisplay display;
    ASSERT_TRUE(display.start()) << "no display with a window manager";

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
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   QStringLiteral("detect_leaks=0:abort_on_error=1"));
        QProcess tavro;
        tavro.setProcessEnvironment(env);
        tavro.setProcessChannelMode(QProcess::MergedChannels);
        QByteArray output;
        QObject::connect(&tavro, &QProcess::readyRead, &tavro, [&] { output += tavro.readAll(); });
        tavro.start(QStringLiteral(TAVRO_PROGRAM),
                    {QStringLiteral("-nologo"), QStringLiteral("-debugoutput"),
                     QStringLiteral("-myinifile"),
                     QStringLiteral("-c3f@127.0.0.1:%1").arg(sim.link(0)->port())});
        ASSERT_TRUE(tavro.waitForStarted());
        struct Cleanup
        {
            QProcess &p;
            ~Cleanup()
            {
                if (p.state() != QProcess::NotRunning) {
                    p.kill();
                    p.waitForFinished();
                }
            }
        } cleanup{tavro};

        // The reader's version reached the program: its menus and keys
        // follow the reader.
        ASSERT_TRUE(testsupport::DeliveredWait::until(
            [&] { return output.contains("new device type detected"); }, StartTimeoutMs))
            << output.toStdString();
        const qint64 pid = tavro.processId();
        QString mainWindow;
        ASSERT_TRUE(display.changesUntil(
            [&] {
                mainWindow = display.mainWindowOf(pid, QStringLiteral("^Tavro [0-9]"));
                return !mainWindow.isEmpty();
            },
            StartTimeoutMs));

        // Keys to the main window, made the active one first; each opens a
        // window of its own, sent again when nothing showed.
        auto open = [&](const QStringList &keys) {
            const int before = display.windowsOf(pid).size();
            for (int attempt = 0; attempt < 5; ++attempt) {
                if (!display.activate(mainWindow))
                    return false;
                display.xdo(QStringList{QStringLiteral("key"), QStringLiteral("--delay"),
                                        QStringLiteral("50")} +
                            keys);
                if (display.changesUntil([&] { return display.windowsOf(pid).size() > before; },
                                         DisplayAttemptMs))
                    return true;
            }
            return false;
        };
        // "G": the configuration window; the noise monitor and the HF
        // diagnosis window from the View menu.
        EXPECT_TRUE(open({QStringLiteral("g")}));
        EXPECT_TRUE(open({QStringLiteral("alt+v"), QStringLiteral("n")}));
        EXPECT_TRUE(open({QStringLiteral("alt+v"), QStringLiteral("h")}));
        const QStringList windows = display.windowsOf(pid);
        EXPECT_GE(windows.size(), 4) << windows.join(' ').toStdString();

        switch (end) {
        case End::Exit:
            ASSERT_TRUE(display.activate(mainWindow));
            display.xdo({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("50"),
                         QStringLiteral("alt+f"), QStringLiteral("x")});
            break;
        case End::CloseBox:
            // The window manager's close of the active window.
            ASSERT_TRUE(display.activate(mainWindow));
            display.xdo({QStringLiteral("key"), QStringLiteral("alt+F4")});
            break;
        case End::Signal:
            ::kill(pid_t(pid), SIGTERM);
            break;
        }
        EXPECT_TRUE(testsupport::DeliveredWait::until(
            [&] { return tavro.state() == QProcess::NotRunning; }, EndWithinMs))
            << "still shown: " << display.windowsOf(pid).join(' ').toStdString();
        if (tavro.state() == QProcess::NotRunning) {
            EXPECT_EQ(tavro.exitStatus(), QProcess::NormalExit) << output.toStdString();
            EXPECT_EQ(tavro.exitCode(), 0);
        }
    }
}

} // namespace
