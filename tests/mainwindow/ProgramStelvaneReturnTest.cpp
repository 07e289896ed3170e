// The real program, with a configuration program beside it in its program
// folder, on a virtual display under a window manager (openbox, metacity),
// against a simulated Gen2 reader over TCP or a serial line (the simulator's
// pseudo-terminal): the operator starts the configuration program ("G", the
// notice confirmed), which ends after a while (its operator closes it) or at
// once. Before it, no tool window, the bus window, the bus window and the
// Dowser, or the Dowser minimised were open, with the main window maximised,
// or normal and put elsewhere. After each return:
// - the main window is back in the state and place it had (never anywhere
//   else on the way), and so are the other windows (a minimised one stays
//   minimised);
// - no window but the main window asked for the activation, and it did so
//   once the connection's progress window had gone; it keeps the activation;
// - F3 opens the read window, which keeps the focus;
// - the reader's reply to the reopen's version request was handled: the
//   region query (command 9) follows the version request.

#include "DeliveredWait.h"
#include "InstalledTavro.h"
#include "ManagedDisplay.h"
#include "ProgramCaughtUp.h"
#include "ReaderCommandsHeard.h"
#include "TavroOnDisplay.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>

#include <csignal>
#include <cstdio>
#include <optional>

namespace {

using installedtavro::processesOf;
using installedtavro::StandInRig;
using testsupport::commandsHeard;
using testsupport::ManagedDisplay;
using testsupport::regionQueryAnswered;
using testsupport::regionQueryFollowsVersionRequest;
using testsupport::TavroOnDisplay;
// Only ends a wait that failed: a start, a window that never shows.
constexpr int StartTimeoutMs = testsupport::DisplayStartTimeoutMs;
// How long the main window is watched for keeping the activation once it
// has it.
constexpr int KeepsFocusMs = 1000;

// The tool windows open before the configuration program starts.
enum class Tools { None, Bus, BusAndDowser, DowserMinimised };

const char *describe(Tools tools)
{
    switch (tools) {
    case Tools::None:
        return "no tool window";
    case Tools::Bus:
        return "the bus window";
    case Tools::BusAndDowser:
        return "the bus window and the Dowser";
    case Tools::DowserMinimised:
        return "the Dowser minimised";
    }
    return "";
}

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

// The windows that asked the window manager for the activation, in the
// order the root's watch saw their requests:
// "ClientMessage event, serial 19, synthetic YES, window 0x60010e,
//      message_type 0x106 (_NET_ACTIVE_WINDOW), format 32"
// Each with where in the log it asked.
QList<QPair<QString, qsizetype>> activationRequests(const QByteArray &log)
{
    static const QRegularExpression asked(QStringLiteral(
        R"(ClientMessage event[^\n]*window (0x[0-9a-fA-F]+),\s*message_type 0x[0-9a-fA-F]+ \(_NET_ACTIVE_WINDOW\))"));
    QList<QPair<QString, qsizetype>> requests;
    for (const QRegularExpressionMatch &m : asked.globalMatch(QString::fromLatin1(log)))
        requests.append(
            {QString::number(m.captured(1).toULongLong(nullptr, 16)), m.capturedStart()});
    return requests;
}

// Where in the log the program told the window manager it had hidden a
// window of its own (the synthetic UnmapNotify ICCCM asks for), in order.
QList<qsizetype> hidings(const QByteArray &log)
{
    static const QRegularExpression hidden(
        QStringLiteral(R"(UnmapNotify event[^\n]*synthetic YES)"));
    QList<qsizetype> at;
    for (const QRegularExpressionMatch &m : hidden.globalMatch(QString::fromLatin1(log)))
        at << m.capturedStart();
    return at;
}

// Where the log last tells that `window` was unmapped (hidden), or -1:
// "UnmapNotify event, serial 31, synthetic YES, window 0x1e0,
//      event 0x1e0, window 0x600004, from_configure NO"
qsizetype unmappedAt(const QByteArray &log, const QString &window)
{
    const QRegularExpression hidden(
        QStringLiteral(R"(UnmapNotify event[^\n]*\n\s*event 0x[0-9a-fA-F]+, window 0x%1\b)")
            .arg(window.toULongLong(), 0, 16));
    qsizetype at = -1;
    for (const QRegularExpressionMatch &m : hidden.globalMatch(QString::fromLatin1(log)))
        at = m.capturedStart();
    return at;
}

void wayBackTable(ManagedDisplay::WindowManager manager, StandInRig::Link link)
{
    const bool metacity = manager == ManagedDisplay::WindowManager::Metacity;
    const QString missing =
        ManagedDisplay::missing({"xwininfo", "wmctrl", metacity ? "metacity" : "openbox"});
    if (!missing.isEmpty())
        GTEST_SKIP() << missing.toStdString() << " is not installed (scripts/deps.sh installs it)";
    ManagedDisplay display;
    ASSERT_TRUE(display.start(manager))
        << "no display with a window manager: " << display.startError.toStdString();

    const bool tcp = link == StandInRig::Link::Tcp;
    StandInRig rig;
    rig.moreArguments << QStringLiteral("-dowser");
    QString error;
    ASSERT_TRUE(
        rig.set(testsupport::freshDir(QStringLiteral("stelvane return")), display.env, error, link))
        << error.toStdString();
    const QString &configurationProgram = rig.configurationProgram;

    TavroOnDisplay tavro(display);
    ASSERT_TRUE(tavro.start(rig.program(), rig.arguments(), rig.env, StartTimeoutMs, error))
        << error.toStdString() << "; " << tavro.output.toStdString();
    // The reader's menu items are on once it has answered the region query
    // that follows the version reply (the Dowser's among them).
    ASSERT_TRUE(testsupport::DeliveredWait::until([&] { return regionQueryAnswered(rig.trace()); },
                                                  StartTimeoutMs))
        << "the reader heard " << commandsHeard(rig.trace()).join(u' ').toStdString();
    const qint64 pid = tavro.pid;
    const QString &mainWindow = tavro.mainWindow;
    ASSERT_TRUE(display.watchProperties(mainWindow));

    // What is on screen, for a failure's message.
    auto screen = [&] { return display.shownText(pid, mainWindow).toStdString(); };
    const auto shown = [&](const QString &title) { return display.windowNamed(pid, title); };
    const QString notice = QStringLiteral("^Tavro : start configuration program$");
    const QString readWindow = QStringLiteral("^READ Command$");
    const QString busTitle = QStringLiteral("^Tavro : Kelvo");
    const QString dowserTitle = QStringLiteral("^Dowser$");
    const QString wmctrl = QStandardPaths::findExecutable(QStringLiteral("wmctrl"));

    const auto windowManagerCaughtUp = [&] { return display.caughtUp(mainWindow, StartTimeoutMs); };
    // A window that opens by keys, with the focus the window manager gives
    // it as it maps it.
    const auto openTool = [&](const QStringList &keys, const QString &title) {
        return tavro.open(keys, title, StartTimeoutMs) ? shown(title) : QString();
    };
    const auto setMainState = [&](bool asMaximised) {
        const QString maximisedStates = QStringLiteral("maximized_vert,maximized_horz");
        if (asMaximised) {
            display.changeStates(mainWindow, true, maximisedStates);
            return display.changesUntil([&] { return maximised(display.windowState(mainWindow)); },
                                        StartTimeoutMs);
        }
        // The operator makes it normal and puts it elsewhere through the
        // window manager, so the program never placed it itself.
        display.changeStates(mainWindow, false, maximisedStates);
        testsupport::runTool(wmctrl,
                             {QStringLiteral("-i"), QStringLiteral("-r"), mainWindow,
                              QStringLiteral("-e"), QStringLiteral("0,149,100,900,600")},
                             display.env);
        return display.changesUntil(
            [&] {
                const std::optional<QRect> frame = display.frameOf(mainWindow);
                return frame && frame->width() < 1000 &&
                       !maximised(display.windowState(mainWindow));
            },
            StartTimeoutMs);
    };

    // Nothing stored: the main window opens maximised.
    ASSERT_TRUE(display.changesUntil([&] { return maximised(display.windowState(mainWindow)); },
                                     StartTimeoutMs))
        << "the main window did not open maximised; " << screen();

    // The main window's state for the first half of the rows (the other
    // half takes the other state): each link starts with another.
    const bool maximisedFirst = tcp;
    const Tools toolRows[] = {Tools::None, Tools::Bus, Tools::BusAndDowser, Tools::DowserMinimised};
    QString dowser;
    int row = 0;
    for (const Tools tools : toolRows) {
        for (const bool atOnce : {false, true}) {
            const bool asMaximised = (row++ < 4) == maximisedFirst;
            SCOPED_TRACE(QStringLiteral("%1, %2, main window %3")
                             .arg(QString::fromLatin1(describe(tools)),
                                  QString::fromLatin1(atOnce ? "ends at once" : "runs a while"),
                                  QString::fromLatin1(asMaximised ? "maximised" : "normal"))
                             .toStdString());
            if (maximised(display.windowState(mainWindow)) != asMaximised)
                ASSERT_TRUE(setMainState(asMaximised)) << "the main window's state; " << screen();

            // The tool windows, as the row asks.
            const bool busWanted = tools == Tools::Bus || tools == Tools::BusAndDowser;
            QString bus = shown(busTitle);
            if (busWanted && bus.isEmpty()) {
                bus = openTool({QStringLiteral("shift+F12")}, busTitle);
                ASSERT_FALSE(bus.isEmpty()) << "no bus window; " << screen();
            } else if (!busWanted && !bus.isEmpty()) {
                display.requestClose(bus);
                ASSERT_TRUE(
                    display.changesUntil([&] { return shown(busTitle).isEmpty(); }, StartTimeoutMs))
                    << screen();
                bus.clear();
            }
            const bool dowserWanted =
                tools == Tools::BusAndDowser || tools == Tools::DowserMinimised;
            if (dowserWanted && dowser.isEmpty()) {
                // Special Functions, its last item.
                dowser = openTool(
                    {QStringLiteral("alt+s"), QStringLiteral("Up"), QStringLiteral("Return")},
                    dowserTitle);
                ASSERT_FALSE(dowser.isEmpty()) << "no Dowser; " << screen();
            }
            const bool dowserMinimised = tools == Tools::DowserMinimised;
            if (dowserMinimised && display.insideOf(dowser)) {
                // Through the window manager, as by the title bar's button:
                // asked again when the manager did not take the request.
                bool done = false;
                for (int attempt = 0; attempt < 5 && !done; ++attempt) {
                    display.xdo({QStringLiteral("windowminimize"), dowser});
                    done = display.changesUntil([&] { return !display.insideOf(dowser); },
                                                testsupport::DisplayAttemptMs);
                }
                ASSERT_TRUE(done) << "the Dowser is not minimised; " << screen();
            }
            // A window just opened is put in place once the window manager
            // has framed it, by the program: that has been done, and the
            // manager has done what the program asked.
            ASSERT_TRUE(testsupport::programCaughtUp(display.env, mainWindow, StartTimeoutMs))
                << "the program did not answer the window manager's ping; " << screen();
            ASSERT_TRUE(windowManagerCaughtUp());

            // Where everything is before.
            std::optional<QRect> before;
            ASSERT_TRUE(display.changesUntil(
                [&] {
                    before = display.frameOf(mainWindow);
                    return before.has_value();
                },
                StartTimeoutMs))
                << "the main window has no frame; " << screen();
            const std::optional<QRect> busBefore =
                bus.isEmpty() ? std::nullopt : display.frameOf(bus);
            const std::optional<QRect> dowserBefore =
                dowser.isEmpty() || dowserMinimised ? std::nullopt : display.frameOf(dowser);

            ASSERT_TRUE(tavro.keysToMain({QStringLiteral("g")})) << screen();
            ASSERT_TRUE(display.changesUntil(
                [&] {
                    const QString box = shown(notice);
                    return !box.isEmpty() && display.activeWindow() == box;
                },
                StartTimeoutMs))
                << "no start notice with the focus; " << screen();
            // From the configuration program's end (a while) to the main
            // window shown and active again, printed.
            QElapsedTimer ended;
            qint64 shownMs = -1;
            QFile::remove(rig.mark);
            if (atOnce) {
                QFile flag(rig.atOnce);
                ASSERT_TRUE(flag.open(QIODevice::WriteOnly));
            } else {
                QFile::remove(rig.atOnce);
            }
            display.rootLog.clear();
            rig.clearTrace();
            display.xdo({QStringLiteral("key"), QStringLiteral("Return")});
            if (atOnce) {
                // It has started and ended, and the main window hid for it.
                ASSERT_TRUE(display.changesUntil(
                    [&] {
                        return QFile::exists(rig.mark) &&
                               processesOf(configurationProgram).isEmpty() &&
                               unmappedAt(display.rootLog, mainWindow) >= 0;
                    },
                    StartTimeoutMs))
                    << "the configuration program did not run; " << screen();
            } else {
                // The main window hides once the configuration program has
                // started; the operator closes it.
                QList<qint64> running;
                ASSERT_TRUE(display.changesUntil(
                    [&] {
                        running = processesOf(configurationProgram);
                        return running.size() == 1 && display.frameOf(mainWindow) == std::nullopt;
                    },
                    StartTimeoutMs))
                    << "the configuration program did not start; " << screen();
                display.rootLog.clear();
                ::kill(pid_t(running.first()), SIGTERM);
                ended.start();
            }

            // The way back ends with the main window's activation, asked for
            // by the program. (A window manager may give the focus to the
            // main window already as it shows again, and the connection's
            // progress window may take it a moment later; it may also name
            // the hidden main window the active one until another takes its
            // place.)
            const auto mainAsked = [&] {
                const qsizetype hidden = unmappedAt(display.rootLog, mainWindow);
                for (const auto &request : activationRequests(display.rootLog))
                    if (request.first == mainWindow && request.second > hidden)
                        return true;
                return false;
            };
            ASSERT_TRUE(display.changesUntil(
                [&] {
                    if (!display.frameOf(mainWindow).has_value())
                        return false;
                    if (shownMs < 0 && ended.isValid())
                        shownMs = ended.elapsed();
                    return mainAsked() && display.activeWindow() == mainWindow;
                },
                StartTimeoutMs))
                << "the main window did not come back with the focus; " << screen()
                << "; activation requests since: " << activationRequests(display.rootLog).size()
                << ", the root's watch reported " << display.rootLog.size() << " bytes"
                << (display.rootWatchRunning() ? "" : " and has ended");
            if (ended.isValid())
                std::printf("way back: the main window shown %lld ms and active %lld ms after the "
                            "configuration program's end\n",
                            static_cast<long long>(shownMs),
                            static_cast<long long>(ended.elapsed()));
            // And keeps it: nothing takes it a moment later, nor once the
            // window manager has handled everything asked of it before.
            EXPECT_FALSE(display.changesUntil([&] { return display.activeWindow() != mainWindow; },
                                              KeepsFocusMs))
                << "the focus went on; " << screen();
            ASSERT_TRUE(windowManagerCaughtUp());
            EXPECT_EQ(display.activeWindow(), mainWindow) << "the focus went on; " << screen();

            // No other window asked for the activation; the main window did,
            // after the connection's progress window had gone.
            const QByteArray log = display.rootLog;
            qsizetype mainAskedAt = -1;
            for (const auto &request : activationRequests(log)) {
                if (request.first == mainWindow) {
                    mainAskedAt = request.second;
                    continue;
                }
                // A window that has gone (the connection's progress window,
                // modal while it shows, the notice) is not one the operator
                // finds on the screen.
                const QString state = testsupport::runTool(
                    QStandardPaths::findExecutable(QStringLiteral("xprop")),
                    {QStringLiteral("-id"), request.first, QStringLiteral("WM_STATE")},
                    display.env);
                EXPECT_FALSE(state.contains(QStringLiteral("Normal")) ||
                             state.contains(QStringLiteral("Iconic")))
                    << "\""
                    << display.xdo({QStringLiteral("getwindowname"), request.first}).toStdString()
                    << "\" asked for the activation";
            }
            // (The log starts once the main window has hidden: the first
            // window the program hides after it is the progress window.)
            if (tcp && !atOnce) {
                const QList<qsizetype> hidden = hidings(log);
                EXPECT_TRUE(!hidden.isEmpty() && hidden.first() < mainAskedAt)
                    << "the main window was activated last before the connection's progress "
                       "window had gone";
            }

            // The reader's reply to the reopen's version request was handled:
            // the region query followed it.
            EXPECT_TRUE(testsupport::DeliveredWait::until(
                [&] { return regionQueryFollowsVersionRequest(rig.trace()); }, StartTimeoutMs))
                << "the reader heard " << commandsHeard(rig.trace()).join(u' ').toStdString();

            // The windows are where and as they were, once the program has
            // put in place what came back and the manager has done so.
            ASSERT_TRUE(testsupport::programCaughtUp(display.env, mainWindow, StartTimeoutMs))
                << "the program did not answer the window manager's ping; " << screen();
            ASSERT_TRUE(windowManagerCaughtUp());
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
            if (busWanted) {
                bus = shown(busTitle);
                EXPECT_FALSE(bus.isEmpty()) << "the bus window did not come back; " << screen();
                if (!bus.isEmpty())
                    EXPECT_EQ(text(display.frameOf(bus)), text(busBefore)) << "the bus window";
            } else {
                EXPECT_TRUE(shown(busTitle).isEmpty()) << "a bus window came; " << screen();
            }
            if (dowserWanted) {
                if (dowserMinimised) {
                    EXPECT_FALSE(display.insideOf(dowser).has_value())
                        << "the minimised Dowser came back on the screen";
                    EXPECT_TRUE(display.windowState(dowser).contains(
                        QStringLiteral("_NET_WM_STATE_HIDDEN")))
                        << display.windowState(dowser).toStdString();
                } else {
                    EXPECT_EQ(text(display.frameOf(dowser)), text(dowserBefore)) << "the Dowser";
                }
            }

            // The keys go to the main window.
            display.xdo({QStringLiteral("key"), QStringLiteral("F3")});
            QString read;
            ASSERT_TRUE(display.changesUntil(
                [&] {
                    read = shown(readWindow);
                    return !read.isEmpty() && display.activeWindow() == read;
                },
                StartTimeoutMs))
                << "F3 opened no read window with the focus; " << screen();
            ASSERT_TRUE(windowManagerCaughtUp());
            EXPECT_EQ(display.activeWindow(), read) << "the focus went on; " << screen();
            EXPECT_TRUE(processesOf(configurationProgram).isEmpty());

            // Closed by the window manager's close (Esc pressed quickly five
            // times would close the port).
            display.requestClose(read);
            ASSERT_TRUE(
                display.changesUntil([&] { return shown(readWindow).isEmpty(); }, StartTimeoutMs))
                << screen();
        }
    }
}

TEST(ProgramStelvaneReturn, UnderOpenboxOverTcp)
{
    wayBackTable(ManagedDisplay::WindowManager::Openbox, StandInRig::Link::Tcp);
}

TEST(ProgramStelvaneReturn, UnderOpenboxOverASerialLine)
{
    wayBackTable(ManagedDisplay::WindowManager::Openbox, StandInRig::Link::SerialLine);
}

TEST(ProgramStelvaneReturn, UnderMetacityOverTcp)
{
    wayBackTable(ManagedDisplay::WindowManager::Metacity, StandInRig::Link::Tcp);
}

TEST(ProgramStelvaneReturn, UnderMetacityOverASerialLine)
{
    wayBackTable(ManagedDisplay::WindowManager::Metacity, StandInRig::Link::SerialLine);
}

} // namespace
