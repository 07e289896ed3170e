// The real program, with a configuration program beside it in its program
// folder, on a virtual display under a window manager (openbox, metacity),
// against a simulated Gen2 reader over TCP: the operator starts the
// configuration program ("G", the notice confirmed) and closes it, with the
// main window maximised, then made normal and put elsewhere. Each time the
// main window comes back in the state and place it had (never anywhere else
// on the way), once the connection's progress window has gone, and takes
// the keys at once: F3, pressed as soon as the main window is the active
// one, opens the read window, which keeps the focus.

#include "DeliveredWait.h"
#include "InstalledTavro.h"
#include "ManagedDisplay.h"
#include "TavroOnDisplay.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QRect>
#include <QStandardPaths>

#include <csignal>
#include <optional>

namespace {

using installedtavro::processesOf;
using testsupport::ManagedDisplay;
using testsupport::TavroOnDisplay;
// Only ends a wait that failed: a start, a window that never shows.
constexpr int StartTimeoutMs = testsupport::DisplayStartTimeoutMs;
// Rounds in each of the main window's states.
constexpr int Rounds = 4;

std::string text(const std::optional<QRect> &r)
{
    if (!r)
        return "no frame";
    return QStringLiteral("(%1,%2) %3x%4")
        .arg(r->x())
        .arg(r->y())
        .arg(r->width())
        .arg(r->height())
        .toStdString();
}

bool maximised(const QString &state)
{
    return state.contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_VERT")) &&
           state.contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_HORZ"));
}

void returnsAsItWas(ManagedDisplay::WindowManager manager)
{
    const QString missing = ManagedDisplay::missing(
        {"xwininfo", "wmctrl",
         manager == ManagedDisplay::WindowManager::Metacity ? "metacity" : "openbox"});
    if (!missing.isEmpty())
        GTEST_SKIP() << missing.toStdString() << " is not installed (scripts/deps.sh installs it)";
    ManagedDisplay display;
    ASSERT_TRUE(display.start(manager))
        << "no display with a window manager: " << display.startError.toStdString();

    installedtavro::StandInRig rig;
    QString error;
    ASSERT_TRUE(rig.set(testsupport::freshDir(QStringLiteral("stelvane return")), display.env,
                        error, installedtavro::StandInRig::Link::Tcp))
        << error.toStdString();
    const QString &configurationProgram = rig.configurationProgram;

    TavroOnDisplay tavro(display);
    ASSERT_TRUE(tavro.start(rig.program(), rig.arguments(), rig.env, StartTimeoutMs, error))
        << error.toStdString() << "; " << tavro.output.toStdString();
    const qint64 pid = tavro.pid;
    const QString &mainWindow = tavro.mainWindow;
    ASSERT_TRUE(display.watchProperties(mainWindow));

    // What is on screen, for a failure's message.
    auto screen = [&] { return display.shownText(pid, mainWindow).toStdString(); };
    const auto shown = [&](const QString &title) {
        return !display.windowNamed(pid, title).isEmpty();
    };
    const QString notice = QStringLiteral("^Tavro : start configuration program$");
    const QString readWindow = QStringLiteral("^READ Command$");
    const QString progress = QStringLiteral("^TCP connect$");
    const QString wmctrl = QStandardPaths::findExecutable(QStringLiteral("wmctrl"));

    // A request the window manager handles after everything asked of it
    // before: a change of the main window's state, which comes back.
    bool marked = false;
    const auto windowManagerCaughtUp = [&] {
        marked = !marked;
        testsupport::runTool(wmctrl,
                             {QStringLiteral("-i"), QStringLiteral("-r"), mainWindow,
                              QStringLiteral("-b"),
                              (marked ? QStringLiteral("add") : QStringLiteral("remove")) +
                                  QStringLiteral(",demands_attention")},
                             display.env);
        return display.changesUntil(
            [&] {
                return display.windowState(mainWindow)
                           .contains(QStringLiteral("_NET_WM_STATE_DEMANDS_ATTENTION")) == marked;
            },
            StartTimeoutMs);
    };

    // Nothing stored: the main window opens maximised.
    ASSERT_TRUE(display.changesUntil([&] { return maximised(display.windowState(mainWindow)); },
                                     StartTimeoutMs))
        << "the main window did not open maximised; " << screen();

    for (const bool asMaximised : {true, false}) {
        SCOPED_TRACE(asMaximised ? "maximised" : "normal");
        if (!asMaximised) {
            // The operator makes it normal and puts it elsewhere through the
            // window manager, so the program never placed it itself.
            testsupport::runTool(wmctrl,
                                 {QStringLiteral("-i"), QStringLiteral("-r"), mainWindow,
                                  QStringLiteral("-b"),
                                  QStringLiteral("remove,maximized_vert,maximized_horz")},
                                 display.env);
            testsupport::runTool(wmctrl,
                                 {QStringLiteral("-i"), QStringLiteral("-r"), mainWindow,
                                  QStringLiteral("-e"), QStringLiteral("0,149,100,900,600")},
                                 display.env);
            ASSERT_TRUE(display.changesUntil(
                [&] {
                    const std::optional<QRect> frame = display.frameOf(mainWindow);
                    return frame && frame->width() < 1000 &&
                           !maximised(display.windowState(mainWindow));
                },
                StartTimeoutMs))
                << "the window manager did not make the main window normal";
        }

        for (int round = 1; round <= Rounds; ++round) {
            SCOPED_TRACE(QStringLiteral("round %1").arg(round).toStdString());
            std::optional<QRect> before;
            ASSERT_TRUE(display.changesUntil(
                [&] {
                    before = display.frameOf(mainWindow);
                    return before.has_value();
                },
                StartTimeoutMs))
                << "the main window has no frame; " << screen();

            ASSERT_TRUE(tavro.keysToMain({QStringLiteral("g")})) << screen();
            ASSERT_TRUE(display.changesUntil(
                [&] {
                    const QString box = display.windowNamed(pid, notice);
                    return !box.isEmpty() && display.activeWindow() == box;
                },
                StartTimeoutMs))
                << "no start notice with the focus; " << screen();
            display.xdo({QStringLiteral("key"), QStringLiteral("Return")});
            // The main window hides once the configuration program has
            // started.
            QList<qint64> running;
            ASSERT_TRUE(display.changesUntil(
                [&] {
                    running = processesOf(configurationProgram);
                    return running.size() == 1 && display.frameOf(mainWindow) == std::nullopt;
                },
                StartTimeoutMs))
                << "the configuration program did not start; " << screen();

            // The operator closes it, and presses F3 as soon as the main
            // window is the active one.
            display.rootLog.clear();
            ::kill(pid_t(running.first()), SIGTERM);
            // (The window manager may name the hidden main window the active
            // one until another takes its place.)
            ASSERT_TRUE(display.changesUntil(
                [&] {
                    return display.frameOf(mainWindow).has_value() &&
                           display.activeWindow() == mainWindow;
                },
                StartTimeoutMs))
                << "the main window did not come back with the focus; " << screen();
            // The connection's progress window came and went before.
            EXPECT_FALSE(shown(progress)) << screen();
            display.xdo({QStringLiteral("key"), QStringLiteral("F3")});
            QString read;
            ASSERT_TRUE(display.changesUntil(
                [&] {
                    read = display.windowNamed(pid, readWindow);
                    return !read.isEmpty() && display.activeWindow() == read;
                },
                StartTimeoutMs))
                << "F3 opened no read window with the focus; " << screen();
            // Whatever was asked of the window manager before has been
            // handled: the read window keeps the focus.
            ASSERT_TRUE(windowManagerCaughtUp());
            EXPECT_EQ(display.activeWindow(), read) << "the focus went on; " << screen();
            EXPECT_TRUE(processesOf(configurationProgram).isEmpty());

            EXPECT_EQ(maximised(display.windowState(mainWindow)), asMaximised)
                << "the main window came back " << (asMaximised ? "normal" : "maximised");
            std::optional<QRect> after;
            EXPECT_TRUE(display.changesUntil(
                [&] {
                    after = display.frameOf(mainWindow);
                    return after == before;
                },
                StartTimeoutMs))
                << "the main window came back at " << text(after) << ", not at " << text(before);
            // Nor was it framed anywhere else on the way (and put back
            // after).
            for (const QPoint &place : display.placesOfSize(before->size()))
                EXPECT_EQ(place, before->topLeft())
                    << "the window manager put the main window at "
                    << text(QRect(place, before->size())) << " on its way back to " << text(before);

            // Closed by the window manager's close (Esc pressed quickly five
            // times would close the port).
            display.requestClose(read);
            ASSERT_TRUE(display.changesUntil([&] { return !shown(readWindow); }, StartTimeoutMs))
                << screen();
        }
    }
}

TEST(ProgramStelvaneReturn, UnderOpenboxTheMainWindowComesBackAsItWasAndTheKeysGoWhereTheyShould)
{
    returnsAsItWas(ManagedDisplay::WindowManager::Openbox);
}

TEST(ProgramStelvaneReturn, UnderMetacityTheMainWindowComesBackAsItWasAndTheKeysGoWhereTheyShould)
{
    returnsAsItWas(ManagedDisplay::WindowManager::Metacity);
}

} // namespace
