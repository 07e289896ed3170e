// The real program, with a configuration program beside it in its program
// folder, on a virtual display under a window manager (openbox, metacity,
// xfwm4) or none, against a simulated Gen2 reader over TCP or a serial line
// (the simulator's pseudo-terminal): the operator starts the configuration
// program ("G", the notice confirmed), which ends after a while (its
// operator closes it) or at once. Round after round on one running program,
// before each: no tool window, the bus window (shown or minimised), the bus
// window and the Dowser, the Dowser minimised, or the Dowser restored again
// through the window manager, with the main window maximised, or normal and
// put elsewhere. After each return:
// - the main window is back in the state and place it had (never anywhere
//   else on the way), and so are the other windows (a minimised one stays
//   minimised, one restored since comes back on the screen); a maximised
//   one made normal by the operator afterwards takes the frame it had so
//   before the round;
// - no window but the main window asked for the activation, and it did so
//   once, after the connection's progress window had gone; it keeps the
//   activation once the program and the manager have caught up;
// - by the program's own account (its debug output) the way back did not
//   wait out its bound for a window manager that is not there;
// - F3 opens the read window, which keeps the focus;
// - the reader's reply to the reopen's version request was handled: the
//   region query (command 9) follows the version request.
// Keys the operator presses as soon as the reader's items are on again (F3
// at the main window's first focus) open the read window, which keeps the
// keyboard once the way back has ended.

#include "DeliveredWait.h"
#include "InstalledTavro.h"
#include "ManagedDisplay.h"
#include "ProgramCaughtUp.h"
#include "ReaderCommandsHeard.h"
#include "TavroOnDisplay.h"
#include "TestSupport.h"
#include "modShellWait.h"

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

// The tool windows open before the configuration program starts.
enum class Tools { None, Bus, BusMinimised, BusAndDowser, DowserMinimised, DowserRestored };

const char *describe(Tools tools)
{
    switch (tools) {
    case Tools::None:
        return "no tool window";
    case Tools::Bus:
        return "the bus window";
    case Tools::BusMinimised:
        return "the bus window minimised";
    case Tools::BusAndDowser:
        return "the bus window and the Dowser";
    case Tools::DowserMinimised:
        return "the Dowser minimised";
    case Tools::DowserRestored:
        return "the Dowser restored through the window manager";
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

// The log's maps, hidings and requests to the manager, a line each, for a
// failure's message: "unmap* 0x600004", "map 0x600004", "active? 0x600004",
// each window followed by what the display still knows of it (its name, or
// for a manager's frame the window inside): a window of the program that
// showed and hid meanwhile is named though it is gone from the screen.
std::string requestsAndMaps(const QByteArray &log, const QProcessEnvironment &env)
{
    static const QRegularExpression event(QStringLiteral(
        R"((MapNotify|UnmapNotify|ClientMessage) event[^\n]*synthetic (YES|NO), window (0x[0-9a-fA-F]+),\s*(?:event 0x[0-9a-fA-F]+, window (0x[0-9a-fA-F]+)|message_type 0x[0-9a-fA-F]+ \((\w+)\)))"));
    // "0x600116 "READ Command": ("tavro" "tavro")  400x300+0+0  +0+0",
    // the window itself and the named ones inside it.
    static const QRegularExpression named(QStringLiteral(R"((0x[0-9a-fA-F]+) (\"[^\n]*\"))"));
    QHash<QString, QString> names;
    const auto nameOf = [&](const QString &window) {
        auto known = names.find(window);
        if (known != names.end())
            return *known;
        const QString tree =
            testsupport::runTool(QStandardPaths::findExecutable(QStringLiteral("xwininfo")),
                                 {QStringLiteral("-tree"), QStringLiteral("-id"), window}, env);
        QStringList found;
        for (const QRegularExpressionMatch &m : named.globalMatch(tree))
            if (!m.captured(2).startsWith(QLatin1String("\"\"")))
                found << m.captured(1) + u' ' + m.captured(2).section(QLatin1String("  "), 0, 0);
        return *names.insert(window, found.isEmpty() ? QStringLiteral("(gone or unnamed)")
                                                     : found.join(QLatin1String(", ")));
    };
    QString out;
    for (const QRegularExpressionMatch &m : event.globalMatch(QString::fromLatin1(log))) {
        const QString kind = m.captured(1);
        if (kind == QLatin1String("ClientMessage"))
            out += QStringLiteral("\n  %1? %2 %3")
                       .arg(m.captured(5), m.captured(3), nameOf(m.captured(3)));
        else
            out += QStringLiteral("\n  %1%2 %3 %4")
                       .arg(kind == QLatin1String("MapNotify") ? QStringLiteral("map")
                                                               : QStringLiteral("unmap"),
                            m.captured(2) == QLatin1String("YES") ? QStringLiteral("*") : QString(),
                            m.captured(4), nameOf(m.captured(4)));
    }
    return out.toStdString();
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

// The way back's account of itself in the program's debug output:
// "way back: windows let go after 0 ms, taken back after 3 ms (window
// manager: none), the main window activated".
struct WayBackAccount
{
    qint64 letGoMs = -1;
    qint64 takenBackMs = -1;
    QString manager;
    bool activated = false;
};

QList<WayBackAccount> wayBackAccounts(const QByteArray &output)
{
    static const QRegularExpression line(QStringLiteral(
        R"(way back: windows let go after (\d+) ms, taken back after (\d+) ms \(window manager: ([a-z ]+)\), (the main window activated|the keyboard left where it is))"));
    QList<WayBackAccount> accounts;
    for (const QRegularExpressionMatch &m : line.globalMatch(QString::fromLocal8Bit(output)))
        accounts.append({m.captured(1).toLongLong(), m.captured(2).toLongLong(), m.captured(3),
                         m.captured(4).startsWith(QStringLiteral("the main"))});
    return accounts;
}

// The rows of the table: every tool configuration over TCP; over a serial
// line, whose way back differs only in the reopen, the plain one and the
// fullest. Without a window manager nothing minimises, and xfwm4 shows a
// minimised window owned by another again as its owner is activated (its
// own rule): no minimised rows there.
QList<Tools> toolRows(bool keepsMinimised, bool tcp)
{
    if (!tcp)
        return {Tools::None, Tools::BusAndDowser};
    if (!keepsMinimised)
        return {Tools::None, Tools::Bus, Tools::BusAndDowser};
    return {Tools::None,
            Tools::Bus,
            Tools::BusMinimised,
            Tools::BusAndDowser,
            Tools::DowserMinimised,
            Tools::DowserRestored};
}

void wayBackTable(ManagedDisplay::WindowManager manager, StandInRig::Link link)
{
    const QString missing = ManagedDisplay::missingFor(manager, {"xwininfo", "wmctrl", "import"});
    if (!missing.isEmpty())
        GTEST_SKIP() << missing.toStdString() << " is not installed (scripts/deps.sh installs it)";
    ManagedDisplay display;
    ASSERT_TRUE(display.start(manager)) << "no display under " << ManagedDisplay::nameOf(manager)
                                        << ": " << display.startError.toStdString();
    const bool managed = display.managed();
    // Xfwm4 shows a minimised window owned by another again whenever its
    // owner is activated: its own rule, which the way back keeps to.
    const bool keepsMinimisedOwnedWindows = manager != ManagedDisplay::WindowManager::Xfwm4;

    const bool tcp = link == StandInRig::Link::Tcp;
    StandInRig rig;
    rig.moreArguments << QStringLiteral("-dowser") << QStringLiteral("-debugoutput");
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
    // The root's log holds what the display did until now: a mark written
    // on the root has come back through its watch, whose reports arrive
    // when they arrive (after those of a window's own watch, say). Written
    // again, a new one, when the watch did not report it.
    int logMarks = 0;
    const auto rootLogUpToNow = [&] {
        constexpr int Attempts = 5;
        for (int attempt = 0; attempt < Attempts; ++attempt) {
            const QString mark = QStringLiteral("_TAVRO_TEST_LOG_UP_TO_%1").arg(++logMarks);
            testsupport::runTool(QStandardPaths::findExecutable(QStringLiteral("xprop")),
                                 {QStringLiteral("-root"), QStringLiteral("-f"), mark,
                                  QStringLiteral("32c"), QStringLiteral("-set"), mark,
                                  QStringLiteral("1")},
                                 display.env);
            const QByteArray seen = mark.toLatin1() + ')';
            if (display.changesUntil([&] { return display.rootLog.contains(seen); },
                                     StartTimeoutMs / Attempts))
                return true;
        }
        return false;
    };
    // Where a window is: its frame under a manager, its inside without one.
    const auto placeOf = [&](const QString &window) {
        return managed ? display.frameOf(window) : display.insideOf(window);
    };
    // Whether the program drew `window` to its corners: a window whose
    // widgets took a smaller size than the window system gave it leaves the
    // rest of it unpainted, black on this display.
    const QString import = QStandardPaths::findExecutable(QStringLiteral("import"));
    const auto painted = [&](const QString &window) {
        const std::optional<QRect> inside = display.insideOf(window);
        if (!inside)
            return false;
        constexpr int FromCorner = 4;
        // "0,0: (0,0,0)  #000000  black"
        const QString corner =
            testsupport::runTool(import,
                                 {QStringLiteral("-window"), window, QStringLiteral("-crop"),
                                  QStringLiteral("1x1+%1+%2")
                                      .arg(inside->width() - FromCorner)
                                      .arg(inside->height() - FromCorner),
                                  QStringLiteral("txt:-")},
                                 display.env);
        return !corner.isEmpty() && !corner.contains(QStringLiteral("#000000"));
    };
    // A window that opens by keys, with the focus the window manager gives
    // it as it maps it.
    const auto openTool = [&](const QStringList &keys, const QString &title) {
        return tavro.open(keys, title, StartTimeoutMs) ? shown(title) : QString();
    };
    // Through the window manager, as by the title bar's button: asked again
    // when the manager did not take the request.
    const auto minimise = [&](const QString &window) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            display.xdo({QStringLiteral("windowminimize"), window});
            if (display.changesUntil([&] { return !display.insideOf(window); },
                                     testsupport::DisplayAttemptMs))
                return true;
        }
        return false;
    };
    // A minimised window of the program named `title`: shown by none of its
    // windows, held iconic by the manager.
    const auto minimisedNamed = [&](const QString &title) {
        const QStringList all =
            display
                .xdo({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--pid"),
                      QString::number(pid), QStringLiteral("--name"), title})
                .split(u'\n', Qt::SkipEmptyParts);
        for (const QString &w : all)
            if (testsupport::runTool(QStandardPaths::findExecutable(QStringLiteral("xprop")),
                                     {QStringLiteral("-id"), w, QStringLiteral("WM_STATE")},
                                     display.env)
                    .contains(QStringLiteral("Iconic")))
                return w;
        return QString();
    };
    const QString maximisedStates = QStringLiteral("maximized_vert,maximized_horz");
    // The operator makes the maximised main window normal through the
    // window manager, as by its title bar's button: its frame once the
    // manager and the program have done what that asked.
    const auto unmaximised = [&]() -> std::optional<QRect> {
        display.changeStates(mainWindow, false, maximisedStates);
        if (!display.changesUntil([&] { return !maximised(display.windowState(mainWindow)); },
                                  StartTimeoutMs) ||
            !testsupport::programCaughtUp(display.env, mainWindow, StartTimeoutMs) ||
            !windowManagerCaughtUp())
            return std::nullopt;
        return display.frameOf(mainWindow);
    };
    const auto setMainState = [&](bool asMaximised) {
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
    // The read window opened by F3, with the keyboard. F3 is sent again
    // only when it opened no window (keys sent as the reader's items come
    // on may find them still off): a read window made since the key, mapped
    // or on its way through the manager, looked for once the program has
    // answered the pings after the key and again at each change of the
    // display for a while (the key itself may reach it after the pings). A
    // read window that opened takes the keyboard without another key.
    const auto openReadWindow = [&] {
        QStringList made;
        for (int presses = 0; presses < 5 && made.isEmpty(); ++presses) {
            const QStringList before = display.windowsMade(pid, readWindow);
            display.xdo({QStringLiteral("key"), QStringLiteral("F3")});
            if (!testsupport::programCaughtUp(display.env, mainWindow, StartTimeoutMs)) {
                ADD_FAILURE() << "the program did not answer the ping after F3; " << screen();
                return QString();
            }
            display.changesUntil(
                [&] {
                    for (const QString &window : display.windowsMade(pid, readWindow))
                        if (!before.contains(window))
                            made << window;
                    return !made.isEmpty();
                },
                testsupport::DisplayAttemptMs);
        }
        if (made.isEmpty()) {
            ADD_FAILURE() << "F3 made no read window; " << screen();
            return QString();
        }
        QString read;
        if (!display.changesUntil(
                [&] {
                    read = shown(readWindow);
                    return !read.isEmpty() && display.activeWindow() == read;
                },
                StartTimeoutMs)) {
            ADD_FAILURE() << "READ Command opened without the keyboard; " << screen();
            return QString();
        }
        return read;
    };

    // Nothing stored: the main window opens maximised (where a manager
    // maximises it).
    if (managed)
        ASSERT_TRUE(display.changesUntil([&] { return maximised(display.windowState(mainWindow)); },
                                         StartTimeoutMs))
            << "the main window did not open maximised; " << screen();

    // The main window's state for the first half of the rows (the other
    // half takes the other state): each link starts with another.
    const bool maximisedFirst = tcp;
    const QList<Tools> rows = toolRows(managed && keepsMinimisedOwnedWindows, tcp);
    const int rounds = int(rows.size()) * 2;
    QString dowser;
    int row = 0;
    for (const Tools tools : rows) {
        for (const bool atOnce : {false, true}) {
            const bool asMaximised = (row++ < rounds / 2) == maximisedFirst;
            // The operator's keys as soon as the reader's items are on again,
            // in the rounds whose configuration program ends at once.
            const bool keysAtOnce = atOnce;
            SCOPED_TRACE(QStringLiteral("%1, %2, %3, main window %4")
                             .arg(QString::fromLatin1(ManagedDisplay::nameOf(manager)),
                                  QString::fromLatin1(describe(tools)),
                                  QString::fromLatin1(atOnce ? "ends at once" : "runs a while"),
                                  QString::fromLatin1(!managed      ? "as it is"
                                                      : asMaximised ? "maximised"
                                                                    : "normal"))
                             .toStdString());
            if (managed && maximised(display.windowState(mainWindow)) != asMaximised)
                ASSERT_TRUE(setMainState(asMaximised)) << "the main window's state; " << screen();

            // The tool windows, as the row asks.
            const bool busWanted =
                tools == Tools::Bus || tools == Tools::BusMinimised || tools == Tools::BusAndDowser;
            const bool busMinimised = tools == Tools::BusMinimised;
            QString bus = shown(busTitle);
            if (busWanted && bus.isEmpty()) {
                // Its key brings a minimised one back too.
                bus = openTool({QStringLiteral("shift+F12")}, busTitle);
                ASSERT_FALSE(bus.isEmpty()) << "no bus window; " << screen();
            } else if (!busWanted && !bus.isEmpty()) {
                display.requestClose(bus);
                ASSERT_TRUE(
                    display.changesUntil([&] { return shown(busTitle).isEmpty(); }, StartTimeoutMs))
                    << screen();
                bus.clear();
            }
            if (busMinimised)
                ASSERT_TRUE(minimise(bus)) << "the bus window is not minimised; " << screen();
            const bool dowserWanted = tools == Tools::BusAndDowser ||
                                      tools == Tools::DowserMinimised ||
                                      tools == Tools::DowserRestored;
            if (dowserWanted && dowser.isEmpty()) {
                // Special Functions, its last item.
                dowser = openTool(
                    {QStringLiteral("alt+s"), QStringLiteral("Up"), QStringLiteral("Return")},
                    dowserTitle);
                ASSERT_FALSE(dowser.isEmpty()) << "no Dowser; " << screen();
            }
            const bool dowserMinimised = tools == Tools::DowserMinimised;
            if (dowserMinimised && display.insideOf(dowser))
                ASSERT_TRUE(minimise(dowser)) << "the Dowser is not minimised; " << screen();
            if (tools == Tools::DowserRestored && !display.insideOf(dowser)) {
                // The operator restores it through the window manager (its
                // window list): the program is not told.
                ASSERT_TRUE(display.activate(dowser)) << "the Dowser is not restored; " << screen();
                ASSERT_TRUE(display.changesUntil(
                    [&] { return display.insideOf(dowser).has_value(); }, StartTimeoutMs))
                    << "the Dowser is not on the screen; " << screen();
            }
            // Maximised, the frame the main window takes when the operator
            // makes it normal, before the round (then maximised again): it
            // takes the same after the round.
            std::optional<QRect> normalBefore;
            if (managed && asMaximised) {
                normalBefore = unmaximised();
                ASSERT_TRUE(normalBefore.has_value())
                    << "the main window was not made normal; " << screen();
                ASSERT_TRUE(setMainState(true)) << "the main window's state; " << screen();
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
                    before = placeOf(mainWindow);
                    return before.has_value();
                },
                StartTimeoutMs))
                << "the main window is not on the screen; " << screen();
            const std::optional<QRect> busBefore =
                bus.isEmpty() || busMinimised ? std::nullopt : placeOf(bus);
            const std::optional<QRect> dowserBefore =
                dowser.isEmpty() || dowserMinimised ? std::nullopt : placeOf(dowser);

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
            const qsizetype accountsBefore = wayBackAccounts(tavro.output).size();
            ASSERT_TRUE(display.startRootLogHere())
                << "the root's watch reports nothing"
                << (display.rootWatchRunning() ? "" : " and has ended") << "; " << screen();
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
                        return running.size() == 1 && !display.insideOf(mainWindow);
                    },
                    StartTimeoutMs))
                    << "the configuration program did not start; " << screen();
                ASSERT_TRUE(display.startRootLogHere())
                    << "the root's watch reports nothing"
                    << (display.rootWatchRunning() ? "" : " and has ended") << "; " << screen();
                ::kill(pid_t(running.first()), SIGTERM);
                ended.start();
            }

            // The main window shows again with the keyboard: given by the
            // window manager as it maps it, or asked for by the program at
            // the end of the way back. (The connection's progress window may
            // take it a moment; a manager may also name the hidden main
            // window the active one until another takes its place, so it
            // counts once it shows again.)
            const auto mainShownSince = [&] {
                // (The log of a configuration program that runs a while
                // starts with the main window hidden.)
                return display.insideOf(mainWindow).has_value() &&
                       (ended.isValid() || unmappedAt(display.rootLog, mainWindow) >= 0);
            };
            ASSERT_TRUE(display.changesUntil(
                [&] {
                    if (!mainShownSince())
                        return false;
                    if (shownMs < 0 && ended.isValid())
                        shownMs = ended.elapsed();
                    return display.activeWindow() == mainWindow &&
                           (!keysAtOnce || regionQueryFollowsVersionRequest(rig.trace()));
                },
                StartTimeoutMs))
                << "the main window did not come back with the focus; " << screen()
                << "; activation requests since: " << activationRequests(display.rootLog).size()
                << ", the root's watch reported " << display.rootLog.size() << " bytes"
                << (display.rootWatchRunning() ? "" : " and has ended");
            if (ended.isValid())
                std::printf("way back (%s): the main window shown %lld ms and active %lld ms "
                            "after the configuration program's end\n",
                            ManagedDisplay::nameOf(manager), static_cast<long long>(shownMs),
                            static_cast<long long>(ended.elapsed()));
            // The operator's keys, at once: the read window opens and keeps
            // the keyboard whatever the way back still does.
            QString read;
            if (keysAtOnce) {
                read = openReadWindow();
                ASSERT_FALSE(read.isEmpty())
                    << "F3 at the main window's first focus opened no read window; " << screen();
            }

            // The way back has ended by the program's own account; once the
            // program and the window manager have handled everything before,
            // the keyboard is where it should be and stays there.
            ASSERT_TRUE(testsupport::DeliveredWait::until(
                [&] { return wayBackAccounts(tavro.output).size() > accountsBefore; },
                StartTimeoutMs))
                << "the program gave no account of its way back";
            const WayBackAccount account = wayBackAccounts(tavro.output).last();
            EXPECT_EQ(account.manager,
                      managed ? QStringLiteral("running") : QStringLiteral("none"));
            if (!managed) {
                EXPECT_LT(account.letGoMs, modShellWait::WindowManagerBoundMs);
                EXPECT_LT(account.takenBackMs, modShellWait::WindowManagerBoundMs);
            }
            ASSERT_TRUE(testsupport::programCaughtUp(display.env, mainWindow, StartTimeoutMs))
                << "the program did not answer the window manager's ping; " << screen();
            ASSERT_TRUE(windowManagerCaughtUp());
            const QString keyboardOn = keysAtOnce ? read : mainWindow;
            EXPECT_EQ(display.activeWindow(), keyboardOn)
                << "the keyboard went on from the "
                << (keysAtOnce ? "read window the operator opened" : "main window") << "; "
                << screen();

            // No other window asked for the activation; the main window did
            // once at most (it is not activated when the operator has gone
            // on), after the connection's progress window had gone. The log
            // holds every request the program made by now.
            ASSERT_TRUE(rootLogUpToNow())
                << "the root's watch reports nothing"
                << (display.rootWatchRunning() ? "" : " and has ended") << "; " << screen();
            const QByteArray log = display.rootLog;
            const qsizetype mainHidden = unmappedAt(log, mainWindow);
            QList<qsizetype> mainAskedAt;
            for (const auto &request : activationRequests(log)) {
                if (request.first == mainWindow) {
                    if (request.second > mainHidden)
                        mainAskedAt << request.second;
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
            if (managed) {
                // Once by the way back, where the keyboard is not on it
                // already; over TCP once more where the progress window,
                // closing, gave the keyboard back to it.
                EXPECT_LE(mainAskedAt.size(), (account.activated ? 1 : 0) + (tcp ? 1 : 0))
                    << "the main window's activation requests on its way back; the display's "
                       "requests and maps since it hid:"
                    << requestsAndMaps(log, display.env) << "\nthe program's last output:\n"
                    << tavro.output.right(4000).toStdString();
                // Where the program says it activated the main window, it
                // asked for that (whether the window had the keyboard
                // already or not).
                EXPECT_GE(mainAskedAt.size(), account.activated ? 1 : 0)
                    << "the program's account says it activated the main window";
                EXPECT_TRUE(account.activated || keysAtOnce)
                    << "the main window was not activated though the operator went nowhere";
            }
            // (The log starts once the main window has hidden: the first
            // window the program hides after it is the progress window.)
            if (managed && tcp && !atOnce && !mainAskedAt.isEmpty()) {
                const QList<qsizetype> hidden = hidings(log);
                EXPECT_TRUE(!hidden.isEmpty() && hidden.first() < mainAskedAt.first())
                    << "the main window was activated before the connection's progress "
                       "window had gone; the main window "
                    << mainWindow.toULongLong() << " (0x" << std::hex << mainWindow.toULongLong()
                    << std::dec << "), the display's requests and maps since it hid:"
                    << requestsAndMaps(log, display.env) << "\n"
                    << "the program's last output:\n"
                    << tavro.output.right(4000).toStdString();
            }

            // The reader's reply to the reopen's version request was handled:
            // the region query followed it.
            EXPECT_TRUE(testsupport::DeliveredWait::until(
                [&] { return regionQueryFollowsVersionRequest(rig.trace()); }, StartTimeoutMs))
                << "the reader heard " << commandsHeard(rig.trace()).join(u' ').toStdString();

            // The windows are where and as they were.
            if (managed)
                EXPECT_EQ(maximised(display.windowState(mainWindow)), asMaximised)
                    << "the main window came back " << (asMaximised ? "normal" : "maximised");
            std::optional<QRect> after;
            EXPECT_TRUE(display.changesUntil(
                [&] {
                    after = placeOf(mainWindow);
                    return after == before;
                },
                StartTimeoutMs))
                << "the main window came back at " << text(after) << ", not at " << text(before);
            // Maximised, its inside fills its frame: the program drew it at
            // the size the manager gave it (its bottom right corner is on
            // top then), once it has handled the frame's last change and
            // the drawing that change asked for.
            if (managed && asMaximised) {
                ASSERT_TRUE(testsupport::programCaughtUp(display.env, mainWindow, StartTimeoutMs))
                    << "the program did not answer the window manager's ping; " << screen();
                EXPECT_TRUE(painted(mainWindow))
                    << "the main window's inside does not fill its maximised frame; " << screen();
            }
            // Nor was it framed anywhere else on the way (and put back
            // after).
            if (managed)
                for (const QPoint &place : display.placesOfSize(before->size()))
                    EXPECT_EQ(place, before->topLeft())
                        << "the window manager put the main window at "
                        << text(QRect(place, before->size())) << " on its way back to "
                        << text(before);
            if (busMinimised) {
                EXPECT_TRUE(shown(busTitle).isEmpty())
                    << "the minimised bus window came back on the screen; " << screen();
                EXPECT_FALSE(minimisedNamed(busTitle).isEmpty())
                    << "no minimised bus window; " << screen();
            } else if (busWanted && !busMinimised) {
                bus = shown(busTitle);
                EXPECT_FALSE(bus.isEmpty()) << "the bus window did not come back; " << screen();
                if (!bus.isEmpty())
                    EXPECT_EQ(text(placeOf(bus)), text(busBefore)) << "the bus window";
            } else if (!busWanted) {
                EXPECT_TRUE(shown(busTitle).isEmpty()) << "a bus window came; " << screen();
            }
            if (dowserWanted) {
                if (dowserMinimised) {
                    EXPECT_FALSE(display.insideOf(dowser).has_value())
                        << "the minimised Dowser came back on the screen";
                    EXPECT_TRUE(display.windowState(dowser).contains(
                        QStringLiteral("_NET_WM_STATE_HIDDEN")))
                        << display.windowState(dowser).toStdString();
                } else if (tools == Tools::DowserRestored) {
                    // (Where it is the program's: the window manager placed
                    // it on its own as it took it minimised.)
                    EXPECT_TRUE(display.insideOf(dowser).has_value())
                        << "the Dowser restored since came back minimised; "
                        << display.windowState(dowser).toStdString();
                } else if (!dowserMinimised) {
                    EXPECT_EQ(text(placeOf(dowser)), text(dowserBefore)) << "the Dowser";
                }
            }

            // The keys go to the main window.
            if (!keysAtOnce) {
                read = openReadWindow();
                ASSERT_FALSE(read.isEmpty())
                    << "F3 opened no read window with the focus; " << screen();
                ASSERT_TRUE(windowManagerCaughtUp());
                EXPECT_EQ(display.activeWindow(), read) << "the focus went on; " << screen();
            }
            EXPECT_TRUE(processesOf(configurationProgram).isEmpty());

            // Closed by the window manager's close (Esc pressed quickly five
            // times would close the port), asked again when it did not
            // close; without a manager by its own Escape, as it has the
            // keyboard.
            bool closed = false;
            for (int attempt = 0; attempt < 5 && !closed; ++attempt) {
                if (managed)
                    display.requestClose(read);
                else
                    display.xdo({QStringLiteral("key"), QStringLiteral("Escape")});
                closed = display.changesUntil([&] { return shown(readWindow).isEmpty(); },
                                              testsupport::DisplayAttemptMs);
            }
            ASSERT_TRUE(closed) << "the read window did not close; " << screen();

            // Made normal by the operator, the main window takes the frame it
            // had so before the round, not the maximised one it showed with
            // on the way back; then it is maximised again, as the next
            // round finds it.
            if (normalBefore) {
                EXPECT_EQ(text(unmaximised()), text(normalBefore))
                    << "the main window made normal after the round";
                ASSERT_TRUE(setMainState(true)) << "the main window's state; " << screen();
            }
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

TEST(ProgramStelvaneReturn, UnderXfwm4OverTcp)
{
    wayBackTable(ManagedDisplay::WindowManager::Xfwm4, StandInRig::Link::Tcp);
}

TEST(ProgramStelvaneReturn, UnderXfwm4OverASerialLine)
{
    wayBackTable(ManagedDisplay::WindowManager::Xfwm4, StandInRig::Link::SerialLine);
}

TEST(ProgramStelvaneReturn, WithoutAWindowManagerOverTcp)
{
    wayBackTable(ManagedDisplay::WindowManager::None, StandInRig::Link::Tcp);
}

TEST(ProgramStelvaneReturn, WithoutAWindowManagerOverASerialLine)
{
    wayBackTable(ManagedDisplay::WindowManager::None, StandInRig::Link::SerialLine);
}

} // namespace
