// How the real program's windows stack under a window manager, against the
// simulated Gen2 reader (as `scripts/run.sh gen2` starts it): each tool
// window opened by its menu item or key comes on top of the others with the
// focus; with the tool windows open, each modal box (the About box, a
// notice, file dialogs) opens above every window of the program with the
// focus, stays there whatever the operator clicks (a tool window, the main
// window) and, closed, leaves the keyboard with the window that opened it,
// under openbox, metacity and xfwm4; the bus window's busy window stays
// above the bus window when the operator clicks the bus window; a minimised
// tool window comes back by its key; the busy windows of "Detect Device(s)"
// and of the quick detection belong to the window whose work they show,
// whichever windows are open, under openbox and under metacity.

#include "DeliveredWait.h"
#include "ManagedDisplay.h"
#include "ReaderCommandsHeard.h"
#include "ShippedConfigs.h"
#include "SimConfigReader.h"
#include "Simulator.h"
#include "TavroOnDisplay.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

using testsupport::ManagedDisplay;
using testsupport::TavroOnDisplay;
// Only ends a wait that failed.
constexpr int StartTimeoutMs = testsupport::DisplayStartTimeoutMs;
constexpr int WaitMs = 20000;

// The window manager's stacking of its clients, bottom first, as decimal
// ids (xdotool's).
QStringList stackingOrder(const ManagedDisplay &display)
{
    const QString line = testsupport::runTool(
        QStandardPaths::findExecutable(QStringLiteral("xprop")),
        {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")}, display.env);
    QStringList ids;
    const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
    for (const QRegularExpressionMatch &m : hex.globalMatch(line.section(u'#', 1)))
        ids << QString::number(m.captured().toULongLong(nullptr, 16));
    return ids;
}

// The program's shown windows.
QStringList shownWindowsOf(const ManagedDisplay &display, qint64 pid)
{
    return display.windowsNamed(pid, QStringLiteral("."));
}

// The program's shown window that the window manager has on top of its
// others.
QString topWindowOf(const ManagedDisplay &display, qint64 pid)
{
    const QStringList shown = shownWindowsOf(display, pid);
    const QStringList order = stackingOrder(display);
    for (auto it = order.crbegin(); it != order.crend(); ++it)
        if (shown.contains(*it))
            return *it;
    return QString();
}

// Whether a click at the pointer lands on `window`: the pointer is over
// the window or over the frame the window manager put round it, as the
// server reports the top-level window under it (xdotool's search down from
// openbox's frame for the program's window can end on the frame itself).
bool pointerOn(const ManagedDisplay &display, const QString &window)
{
    const QString where =
        display.xdo({QStringLiteral("getmouselocation"), QStringLiteral("--shell")});
    QString under;
    for (const QString &line : where.split(u'\n'))
        if (line.startsWith(QStringLiteral("WINDOW=")))
            under = line.section(u'=', 1);
    if (under.isEmpty())
        return false;
    if (under == window)
        return true;
    // "  Parent window id: 0x4004ad (has no name)"
    const QString tree =
        testsupport::runTool(QStandardPaths::findExecutable(QStringLiteral("xwininfo")),
                             {QStringLiteral("-tree"), QStringLiteral("-id"), window}, display.env);
    static const QRegularExpression parent(QStringLiteral(R"(Parent window id: (0x[0-9a-fA-F]+))"));
    const QRegularExpressionMatch m = parent.match(tree);
    return m.hasMatch() && m.captured(1).toULongLong(nullptr, 16) == under.toULongLong();
}

// A spot in `window` where a click lands on it, away from `box` (which
// the click must not reach): a corner of its inside (a layout's margin,
// where a click presses no control) or, with `anywhere`, a point of a grid
// over it, where no other window covers it.
std::optional<QPoint> spotOn(const ManagedDisplay &display, const QString &window, const QRect &box,
                             bool anywhere)
{
    constexpr int Margin = 6;
    constexpr int Clearance = 40;
    constexpr int GridSteps = 4;
    const std::optional<QRect> inside = display.insideOf(window);
    if (!inside)
        return std::nullopt;
    const QRect in = inside->adjusted(Margin, Margin, -Margin, -Margin);
    QList<QPoint> spots{in.topLeft(), in.bottomLeft(), in.topRight(), in.bottomRight()};
    if (anywhere)
        for (int x = 0; x <= GridSteps; ++x)
            for (int y = 0; y <= GridSteps; ++y)
                spots << QPoint(in.left() + in.width() * x / GridSteps,
                                in.top() + in.height() * y / GridSteps);
    for (const QPoint &spot : spots) {
        if (box.adjusted(-Clearance, -Clearance, Clearance, Clearance).contains(spot))
            continue;
        display.xdo(
            {QStringLiteral("mousemove"), QString::number(spot.x()), QString::number(spot.y())});
        if (pointerOn(display, window))
            return spot;
    }
    return std::nullopt;
}

// The window manager has handled what was asked of it before
// (ManagedDisplay::caughtUp).
bool caughtUp(const ManagedDisplay &display, const QString &marked)
{
    return display.caughtUp(marked, WaitMs);
}

// A click at `spot`, where `target` must be under the pointer, that the
// window manager has taken (see caughtUp).
bool clickOn(const ManagedDisplay &display, const QString &target, const QPoint &spot,
             const QString &marked)
{
    display.xdo(
        {QStringLiteral("mousemove"), QString::number(spot.x()), QString::number(spot.y())});
    if (!pointerOn(display, target)) {
        ADD_FAILURE() << "the click would land elsewhere than on " << target.toStdString() << ": "
                      << display.xdo({QStringLiteral("getmouselocation")}).toStdString();
        return false;
    }
    display.xdo({QStringLiteral("click"), QStringLiteral("1")});
    return caughtUp(display, marked);
}

// The program's window on top, and the active window, by their titles.
std::string onTop(const ManagedDisplay &display, qint64 pid)
{
    const auto title = [&](const QString &window) {
        return window + QStringLiteral(" \"") +
               display.xdo({QStringLiteral("getwindowname"), window}) + u'"';
    };
    return (QStringLiteral("on top ") + title(topWindowOf(display, pid)) +
            QStringLiteral(", active ") + title(display.activeWindow()))
        .toStdString();
}

// Every shown window of the process `pid`, named or not.
QStringList everyShownWindowOf(const ManagedDisplay &display, qint64 pid)
{
    return display
        .xdo({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
              QStringLiteral("--pid"), QString::number(pid)})
        .split(u'\n', Qt::SkipEmptyParts);
}

// The shown version tip of the process `pid`, or empty: the window whose
// _NET_WM_NAME is the program's name alone (its WM_NAME, which xdotool
// searches, is now and then empty).
QString versionTipOf(const ManagedDisplay &display, qint64 pid)
{
    for (const QString &window : everyShownWindowOf(display, pid))
        if (testsupport::runTool(QStandardPaths::findExecutable(QStringLiteral("xprop")),
                                 {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_NAME")},
                                 display.env)
                .contains(QStringLiteral("= \"tavro\"")))
            return window;
    return QString();
}

// The program's shown windows with their titles, for a failure's message.
std::string namesOf(const ManagedDisplay &display, qint64 pid)
{
    QString names;
    for (const QString &window : everyShownWindowOf(display, pid))
        names += window + QStringLiteral(" \"") +
                 display.xdo({QStringLiteral("getwindowname"), window}) + QStringLiteral("\" ");
    return names.toStdString();
}

class Gen2OnDisplay
{
public:
    // The reader on a TCP port of this machine, or on the simulator's
    // pseudo-terminal as COM9.
    enum class Link { Tcp, SerialLine };

    // `moreSettings`: lines added to the reader's settings file.
    bool start(ManagedDisplay &display, QString &error, const QString &moreSettings = QString(),
               Link linkKind = Link::Tcp)
    {
        std::optional<kelvosim::SimConfig> config =
            kelvosim::SimConfigReader::readFile(shippedconfigs::path("gen2", ".json"), &error);
        if (!config)
            return false;
        // A port of its own: other tests run beside it.
        for (kelvosim::LinkConfig &link : config->links) {
            link.port = 0;
            if (linkKind == Link::SerialLine)
                link.kind = kelvosim::LinkKind::Pty;
        }
        m_sim = std::make_unique<kelvosim::Simulator>(*config);
        if (!m_sim->start(&error))
            return false;
        QProcessEnvironment env = display.env;
        const QString settings = testsupport::freshDir(QStringLiteral("e2e stacking"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), settings);
        QString connection = QStringLiteral("-c3f@127.0.0.1:%1").arg(m_sim->link(0)->port());
        if (linkKind == Link::SerialLine) {
            env.insert(QStringLiteral("TAVRO_COMPORTS"),
                       QStringLiteral("COM9=") + m_sim->link(0)->endpoint());
            connection = QStringLiteral("-c9");
        }
        QDir(settings).mkpath(QStringLiteral("tavro"));
        QFile ini(settings + QStringLiteral("/tavro/tavro.ini"));
        if (!ini.open(QIODevice::WriteOnly))
            return false;
        ini.write((shippedconfigs::optionalText("gen2", ".ini") + moreSettings).toUtf8());
        ini.close();
        QStringList arguments{QStringLiteral("-nologo"), QStringLiteral("-debugoutput"),
                              QStringLiteral("-myinifile"), connection};
        arguments += shippedconfigs::optionalText("gen2", ".args").split(u' ', Qt::SkipEmptyParts);
        for (QString &a : arguments)
            a = a.trimmed();
        tavro = std::make_unique<TavroOnDisplay>(display);
        if (!tavro->start(QStringLiteral(TAVRO_PROGRAM), arguments, env, StartTimeoutMs, error))
            return false;
        // The program shows the version and turns on the reader's menu
        // items (HF diagnosis among them) only once the reader has answered
        // the Gen2 region query that follows the version reply; keys sent
        // before would meet items still off.
        if (!testsupport::DeliveredWait::until(
                [&] {
                    return testsupport::regionQueryAnswered(
                        testsupport::traceOf(m_sim->recorder()));
                },
                StartTimeoutMs)) {
            error = QStringLiteral("the reader was not asked for its region, or did not answer");
            return false;
        }
        return true;
    }

    std::unique_ptr<TavroOnDisplay> tavro;
    kelvosim::Simulator &sim() { return *m_sim; }

private:
    std::unique_ptr<kelvosim::Simulator> m_sim;
};

// With the tool windows open, each modal box opens on top with the focus
// and stays there after a click on every other window of the program; closed
// by its key, it gives the keyboard back to the window that opened it (the
// main window, or Tag Capture Control with another tool window on top),
// which keeps it. One program runs the boxes one after the other.
void modalBoxesStayAboveAndGiveTheKeyboardBack(ManagedDisplay::WindowManager manager)
{
    const QString missing = ManagedDisplay::missingFor(manager, {"wmctrl"});
    if (!missing.isEmpty())
        GTEST_SKIP() << missing.toStdString() << " is not installed (scripts/deps.sh installs it)";
    ManagedDisplay display;
    ASSERT_TRUE(display.start(manager))
        << "no display with a window manager: " << display.startError.toStdString();
    Gen2OnDisplay program;
    QString error;
    ASSERT_TRUE(program.start(display, error))
        << error.toStdString() << "; "
        << (program.tavro ? program.tavro->output.toStdString() : std::string());
    TavroOnDisplay &tavro = *program.tavro;
    const qint64 pid = tavro.pid;
    ASSERT_TRUE(display.watchProperties(tavro.mainWindow));

    // Each opened window is on top of the program's others and has the
    // focus: HF diagnosis, the bus window, then the READ and WRITE Command
    // windows (once opened under the others).
    const struct
    {
        QStringList keys;
        const char *title;
    } tools[] = {
        {{"alt+v", "h"}, "^HF Diagnosis"},
        {{"alt+v", "p"}, "^Tavro : Kelvo"},
        {{"F3"}, "^READ Command$"},
        {{"F4"}, "^WRITE Command$"},
    };
    QStringList toolWindows;
    for (const auto &tool : tools) {
        SCOPED_TRACE(tool.title);
        ASSERT_TRUE(tavro.open(tool.keys, QString::fromLatin1(tool.title), StartTimeoutMs))
            << "not shown with the focus: shown "
            << display.windowsNamed(pid, QString::fromLatin1(tool.title)).join(' ').toStdString()
            << "; " << display.shownText(pid, tavro.mainWindow).toStdString();
        const QString shown = display.windowNamed(pid, QString::fromLatin1(tool.title));
        EXPECT_TRUE(
            display.changesUntil([&] { return topWindowOf(display, pid) == shown; }, WaitMs))
            << "opened under another window of the program: " << onTop(display, pid);
        ASSERT_FALSE(shown.isEmpty());
        toolWindows << shown;
    }
    // Then Tag Capture Control (on Special Functions one down from the first
    // item, which the menu opens on: the keys pass the item that clears the
    // serial numbers' list, off while it is empty, and the stress test's,
    // shown only with the user buttons). It shows its first capture box as
    // it opens, and which of the two has the focus then is not looked at
    // (under metacity now and then the box).
    QString capture;
    QString captureBox;
    ASSERT_TRUE(tavro.keysToMain({"alt+s", "Down", "Return"}));
    ASSERT_TRUE(display.changesUntil(
        [&] {
            capture = display.windowNamed(pid, QStringLiteral("^Tag Capture Control"));
            captureBox = display.windowNamed(pid, QStringLiteral("capture box$"));
            return !capture.isEmpty() && !captureBox.isEmpty();
        },
        StartTimeoutMs))
        << display.shownText(pid, tavro.mainWindow).toStdString();

    // Put apart, as an operator drags them (they open over each other,
    // centred over the main window): the tool windows along the top of the
    // screen, each lower (by more than a title bar) and further right than
    // the one before, whose top-right corner so stays free for its click;
    // Tag Capture Control, as wide as most of the screen, in the screen's
    // bottom right corner, below their corners, and its capture box in the
    // bottom left one, under it; the main window's menu bar free.
    const std::optional<QRect> area = display.availableArea();
    ASSERT_TRUE(area);
    constexpr int FrameSlack = 40;
    constexpr int Gap = 20;
    const auto moved = [&](const QString &window, const QPoint &at) {
        display.xdo({QStringLiteral("windowmove"), window, QString::number(at.x()),
                     QString::number(at.y())});
        return display.changesUntil(
            [&] {
                const std::optional<QRect> inside = display.insideOf(window);
                return inside && (inside->topLeft() - at).manhattanLength() < FrameSlack;
            },
            WaitMs);
    };
    QPoint place(20, 60);
    const QPoint step(150, 50);
    for (const QString &tool : toolWindows) {
        ASSERT_TRUE(moved(tool, place)) << "not moved: " << tool.toStdString();
        place += step;
    }
    const std::optional<QRect> captureFrame = display.frameOf(capture);
    const std::optional<QRect> boxFrame = display.frameOf(captureBox);
    ASSERT_TRUE(captureFrame && boxFrame);
    ASSERT_TRUE(moved(capture, area->bottomRight() - QPoint(Gap, Gap) -
                                   QPoint(captureFrame->width(), captureFrame->height())));
    ASSERT_TRUE(
        moved(captureBox, QPoint(area->left() + Gap, area->bottom() - Gap - boxFrame->height())));

    // The windows each box's row clicks: Tag Capture Control first, which
    // on top covers no corner of the others, and which so is not the tool
    // window on top as its own box closes; the main window last.
    const QStringList clickOrder =
        QStringList{capture} + toolWindows + QStringList{tavro.mainWindow};
    toolWindows << capture;

    const QString writeCommand = display.windowNamed(pid, QStringLiteral("^WRITE Command$"));
    const auto tipShows = [&] { return !versionTipOf(display, pid).isEmpty(); };
    // A click on the title bar of `window` (where no window of the program
    // lies over it), which the window manager has taken.
    const auto clickTitleBar = [&](const QString &window) {
        const std::optional<QRect> inside = display.insideOf(window);
        const std::optional<QRect> frame = display.frameOf(window);
        if (!inside || !frame || frame->top() >= inside->top())
            return false;
        return clickOn(
            display, window,
            QPoint(inside->left() + inside->width() / 3, (frame->top() + inside->top()) / 2),
            tavro.mainWindow);
    };

    const struct
    {
        const char *kind;
        // Opened from the main window, or from Tag Capture Control.
        bool fromCapture;
        QStringList keys;
        const char *title;
        QStringList close;
        // Opened and closed while the version tip shows (V first), with no
        // clicks round the windows; then the operator clicks WRITE Command's
        // title bar.
        bool overTheVersionTip = false;
    } boxes[] = {
        {"About box", false, {"F1"}, "^Info about Tavro$", {"Return"}},
        {"About box over the version tip", false, {"F1"}, "^Info about Tavro$", {"Escape"}, true},
        {"notice", false, {"g"}, "^Tavro : configuration program not found$", {"Return"}},
        {"file dialog", false, {"ctrl+o"}, "^Select Logfile$", {"Escape"}},
        {"the new log file's dialog", false, {"ctrl+n"}, "^Create New Logfile$", {"Escape"}},
        {"a tool window's file dialog", true, {"ctrl+o"}, "^load serialNo list$", {"Escape"}},
    };
    for (const auto &kind : boxes) {
        SCOPED_TRACE(kind.kind);
        const QString opener = kind.fromCapture ? capture : tavro.mainWindow;
        const QString title = QString::fromLatin1(kind.title);
        const auto closeBox = [&] {
            display.xdo(QStringList{QStringLiteral("key")} + kind.close);
            return display.changesUntil([&] { return display.windowNamed(pid, title).isEmpty(); },
                                        WaitMs);
        };
        if (kind.overTheVersionTip) {
            // The tip closes by itself 5 s after the version came: on a
            // loaded machine it can close before the box does, and the row
            // is made again then (a few times at most).
            constexpr int TipAttempts = 3;
            bool tipShowedThrough = false;
            for (int attempt = 0; attempt < TipAttempts && !tipShowedThrough; ++attempt) {
                ASSERT_TRUE(tavro.keysToMain({QStringLiteral("v")}));
                ASSERT_TRUE(display.changesUntil(tipShows, WaitMs))
                    << "no version tip: " << namesOf(display, pid);
                ASSERT_TRUE(tavro.open(kind.keys, title, StartTimeoutMs, opener))
                    << "not shown with the focus";
                ASSERT_TRUE(closeBox());
                tipShowedThrough = tipShows();
            }
            ASSERT_TRUE(tipShowedThrough)
                << "the version tip closed before the box, " << TipAttempts << " times";
        } else {
            ASSERT_TRUE(tavro.open(kind.keys, title, StartTimeoutMs, opener))
                << "not shown with the focus";
            const QString box = display.windowNamed(pid, title);
            const auto onTopWithTheFocus = [&] {
                return topWindowOf(display, pid) == box && display.activeWindow() == box;
            };
            EXPECT_TRUE(display.changesUntil(onTopWithTheFocus, WaitMs))
                << "opened under a window: " << onTop(display, pid);
            const std::optional<QRect> boxInside = display.insideOf(box);
            ASSERT_TRUE(boxInside);
            for (const QString &clicked : clickOrder) {
                SCOPED_TRACE(clicked.toStdString());
                // The box blocks the program's windows: a click presses
                // nothing. A spot is looked for again when a window came
                // over it before the click (the version tip a reader's
                // version reply shows); the click follows the look at once.
                bool done = false;
                for (int attempt = 0; attempt < 3 && !done; ++attempt) {
                    const std::optional<QPoint> spot = spotOn(display, clicked, *boxInside, true);
                    ASSERT_TRUE(spot) << "no spot of the window to click: " << onTop(display, pid);
                    display.xdo({QStringLiteral("mousemove"), QString::number(spot->x()),
                                 QString::number(spot->y())});
                    if (pointerOn(display, clicked)) {
                        display.xdo({QStringLiteral("click"), QStringLiteral("1")});
                        done = true;
                    }
                }
                ASSERT_TRUE(done)
                    << "another window came over each spot before the click: "
                    << display.xdo({QStringLiteral("getmouselocation")}).toStdString();
                ASSERT_TRUE(caughtUp(display, tavro.mainWindow));
                EXPECT_TRUE(display.changesUntil(onTopWithTheFocus, WaitMs))
                    << "a click on another window of the program buried the box: "
                    << onTop(display, pid);
            }
            // Closed by its key: the tool windows are still there, and the
            // keyboard is back on the opener once the window manager has
            // handled what came before.
            ASSERT_TRUE(closeBox());
        }
        const bool back =
            display.changesUntil([&] { return display.activeWindow() == opener; }, WaitMs);
        EXPECT_TRUE(back) << "the keyboard did not go back to " << opener.toStdString() << " \""
                          << display.xdo({QStringLiteral("getwindowname"), opener}).toStdString()
                          << "\": " << onTop(display, pid);
        if (back) {
            ASSERT_TRUE(caughtUp(display, tavro.mainWindow));
            EXPECT_EQ(display.activeWindow().toStdString(), opener.toStdString())
                << "the keyboard left the opener again: " << onTop(display, pid);
        }
        if (kind.overTheVersionTip) {
            // The operator goes to another window: it keeps the keyboard,
            // whether the keyboard had gone back or not.
            ASSERT_TRUE(clickTitleBar(writeCommand)) << onTop(display, pid);
            EXPECT_TRUE(display.changesUntil([&] { return display.activeWindow() == writeCommand; },
                                             WaitMs))
                << "a click on WRITE Command's title bar: " << onTop(display, pid);
            ASSERT_TRUE(caughtUp(display, tavro.mainWindow));
            EXPECT_EQ(display.activeWindow().toStdString(), writeCommand.toStdString())
                << "the keyboard left the window clicked: " << onTop(display, pid);
        }
    }
    const QStringList shown = shownWindowsOf(display, pid);
    for (const QString &tool : toolWindows)
        EXPECT_TRUE(shown.contains(tool)) << tool.toStdString();
    display.requestClose(tavro.mainWindow);
    EXPECT_TRUE(tavro.ended(StartTimeoutMs));
}

TEST(ProgramStacking, UnderOpenboxModalBoxesStayAboveTheToolWindowsAndGiveTheKeyboardBack)
{
    modalBoxesStayAboveAndGiveTheKeyboardBack(ManagedDisplay::WindowManager::Openbox);
}

TEST(ProgramStacking, UnderMetacityModalBoxesStayAboveTheToolWindowsAndGiveTheKeyboardBack)
{
    modalBoxesStayAboveAndGiveTheKeyboardBack(ManagedDisplay::WindowManager::Metacity);
}

TEST(ProgramStacking, UnderXfwm4ModalBoxesStayAboveTheToolWindowsAndGiveTheKeyboardBack)
{
    modalBoxesStayAboveAndGiveTheKeyboardBack(ManagedDisplay::WindowManager::Xfwm4);
}

// Without a window manager nobody gives the keyboard back as a box closes:
// the program does, to the window that opened the box, and each box takes
// it as it opens.
TEST(ProgramStacking, WithoutAWindowManagerABoxTakesTheKeyboardAndGivesItBack)
{
    const ManagedDisplay::WindowManager manager = ManagedDisplay::WindowManager::None;
    const QString missing = ManagedDisplay::missingFor(manager);
    if (!missing.isEmpty())
        GTEST_SKIP() << missing.toStdString() << " is not installed (scripts/deps.sh installs it)";
    ManagedDisplay display;
    ASSERT_TRUE(display.start(manager)) << "no display: " << display.startError.toStdString();
    Gen2OnDisplay program;
    QString error;
    ASSERT_TRUE(program.start(display, error))
        << error.toStdString() << "; "
        << (program.tavro ? program.tavro->output.toStdString() : std::string());
    TavroOnDisplay &tavro = *program.tavro;
    const qint64 pid = tavro.pid;
    ASSERT_TRUE(display.watchProperties(tavro.mainWindow));
    const struct
    {
        const char *kind;
        QStringList keys;
        const char *title;
        QStringList close;
    } boxes[] = {
        {"About box", {"F1"}, "^Info about Tavro$", {"Return"}},
        {"notice", {"g"}, "^Tavro : configuration program not found$", {"Return"}},
        {"file dialog", {"ctrl+o"}, "^Select Logfile$", {"Escape"}},
    };
    for (const auto &kind : boxes) {
        SCOPED_TRACE(kind.kind);
        ASSERT_TRUE(tavro.open(kind.keys, QString::fromLatin1(kind.title), StartTimeoutMs))
            << "not shown with the keyboard: " << onTop(display, pid);
        display.xdo(QStringList{QStringLiteral("key")} + kind.close);
        ASSERT_TRUE(display.changesUntil(
            [&] { return display.windowNamed(pid, QString::fromLatin1(kind.title)).isEmpty(); },
            WaitMs));
        EXPECT_TRUE(display.changesUntil([&] { return display.activeWindow() == tavro.mainWindow; },
                                         WaitMs))
            << "the keyboard did not go back to the main window: " << onTop(display, pid);
    }
    // File, Exit, with the keyboard on the main window.
    ASSERT_TRUE(tavro.keysToMain({QStringLiteral("alt+f"), QStringLiteral("x")}));
    EXPECT_TRUE(tavro.ended(StartTimeoutMs));
}

// The stacking order's position of `window`, -1 when it is not there.
qsizetype stackedAt(const ManagedDisplay &display, const QString &window)
{
    return stackingOrder(display).indexOf(window);
}

TEST(ProgramStacking, TheBusyWindowStaysAboveTheBusWindowItBelongsTo)
{
    const QString missing = ManagedDisplay::missing({"wmctrl"});
    if (!missing.isEmpty())
        GTEST_SKIP() << missing.toStdString() << " is not installed (scripts/deps.sh installs it)";
    ManagedDisplay display;
    ASSERT_TRUE(display.start()) << "no display with a window manager: "
                                 << display.startError.toStdString();
    Gen2OnDisplay program;
    QString error;
    // A scan that lasts until the test cancels it: every address from 21
    // to 3F at every baud rate, 5 s each.
    ASSERT_TRUE(
        program.start(display, error, QStringLiteral("\n[ScanSettings]\nRecent1=33,63,0,5000\n")))
        << error.toStdString() << "; "
        << (program.tavro ? program.tavro->output.toStdString() : std::string());
    TavroOnDisplay &tavro = *program.tavro;
    const qint64 pid = tavro.pid;
    ASSERT_TRUE(display.watchProperties(tavro.mainWindow));

    const QString busTitle = QStringLiteral("^Tavro : Kelvo");
    ASSERT_TRUE(tavro.open({"shift+F12"}, busTitle, StartTimeoutMs))
        << display.shownText(pid, tavro.mainWindow).toStdString();
    const QString bus = display.windowNamed(pid, busTitle);
    // The most recent scan settings, then "Detect Device(s)".
    display.xdo({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100"),
                 QStringLiteral("alt+r"), QStringLiteral("Down"), QStringLiteral("Return"),
                 QStringLiteral("alt+d")});
    const QString busyTitle = QStringLiteral("^scanning device addresses$");
    ASSERT_TRUE(display.changesUntil([&] { return !display.windowNamed(pid, busyTitle).isEmpty(); },
                                     WaitMs))
        << "no busy window: " << display.shownText(pid, tavro.mainWindow).toStdString();
    const QString busy = display.windowNamed(pid, busyTitle);
    const auto busyAboveBus = [&] { return stackedAt(display, busy) > stackedAt(display, bus); };
    ASSERT_TRUE(display.changesUntil(busyAboveBus, WaitMs))
        << "opened under the bus window: " << onTop(display, pid);

    const std::optional<QRect> busyInside = display.insideOf(busy);
    ASSERT_TRUE(busyInside);
    const std::optional<QPoint> spot = spotOn(display, bus, *busyInside, false);
    ASSERT_TRUE(spot) << "no spot of the bus window to click: " << onTop(display, pid);
    ASSERT_TRUE(clickOn(display, bus, *spot, tavro.mainWindow));
    EXPECT_TRUE(busyAboveBus()) << "a click on the bus window buried its busy window: "
                                << onTop(display, pid);
    EXPECT_FALSE(display.windowNamed(pid, busyTitle).isEmpty())
        << "the scan ended before the click";

    // Cancel ends the scan.
    ASSERT_TRUE(display.activate(busy));
    display.xdo({QStringLiteral("key"), QStringLiteral("Escape")});
    EXPECT_TRUE(display.changesUntil([&] { return display.windowNamed(pid, busyTitle).isEmpty(); },
                                     WaitMs));
    display.requestClose(tavro.mainWindow);
    EXPECT_TRUE(tavro.ended(StartTimeoutMs));
}

TEST(ProgramStacking, AMinimisedToolWindowComesBackByItsKey)
{
    const QString missing = ManagedDisplay::missing({"xwininfo"});
    if (!missing.isEmpty())
        GTEST_SKIP() << missing.toStdString() << " is not installed (scripts/deps.sh installs it)";
    ManagedDisplay display;
    ASSERT_TRUE(display.start()) << "no display with a window manager: "
                                 << display.startError.toStdString();
    Gen2OnDisplay program;
    QString error;
    ASSERT_TRUE(program.start(display, error))
        << error.toStdString() << "; "
        << (program.tavro ? program.tavro->output.toStdString() : std::string());
    TavroOnDisplay &tavro = *program.tavro;
    const qint64 pid = tavro.pid;

    // Each opens by its key with the focus, which the window manager gives
    // it as it maps it: the program asks for no activation of a window it
    // shows anew (a request it sends only once it has handled the window's
    // mapping could come after the operator went elsewhere). The bus window
    // opens first: the program has handled its mapping by the time it has
    // handled the next key, and its requests before reach the window
    // manager before READ Command's mapping.
    const struct
    {
        QStringList keys;
        const char *title;
    } tools[] = {
        {{"shift+F12"}, "^Tavro : Kelvo"},
        {{"F3"}, "^READ Command$"},
    };
    display.rootLog.clear();
    QStringList windows;
    for (const auto &tool : tools) {
        SCOPED_TRACE(tool.title);
        const QString title = QString::fromLatin1(tool.title);
        ASSERT_TRUE(tavro.keysToMain(tool.keys));
        QString window;
        ASSERT_TRUE(display.changesUntil(
            [&] {
                window = display.windowNamed(pid, title);
                return !window.isEmpty() && display.activeWindow() == window;
            },
            StartTimeoutMs))
            << display.shownText(pid, tavro.mainWindow).toStdString();
        windows << window;
    }
    for (const QString &window : windows) {
        // "ClientMessage event, serial 19, synthetic YES, window 0x60010e,
        //      message_type 0x106 (_NET_ACTIVE_WINDOW), format 32"
        const QRegularExpression asked(
            QStringLiteral(R"(window 0x%1,\s*message_type 0x[0-9a-f]+ \(_NET_ACTIVE_WINDOW\))")
                .arg(window.toULongLong(), 0, 16));
        EXPECT_FALSE(asked.match(QString::fromLatin1(display.rootLog)).hasMatch())
            << display.xdo({QStringLiteral("getwindowname"), window}).toStdString()
            << " asked for the activation as it opened";
    }
    // Minimised through the window manager, as by the title bar's button:
    // asked again when the manager did not take the request (a window that
    // just opened may not offer minimising yet).
    for (const QString &window : windows) {
        SCOPED_TRACE(window.toStdString());
        bool minimised = false;
        for (int attempt = 0; attempt < 5 && !minimised; ++attempt) {
            display.xdo({QStringLiteral("windowminimize"), window});
            minimised = display.changesUntil([&] { return !display.insideOf(window); },
                                             testsupport::DisplayAttemptMs);
        }
        ASSERT_TRUE(minimised) << "not minimised: " << display.windowState(window).toStdString();
    }
    for (qsizetype i = 0; i < windows.size(); ++i) {
        SCOPED_TRACE(tools[i].title);
        const QString &window = windows.at(i);
        ASSERT_TRUE(tavro.keysToMain(tools[i].keys));
        EXPECT_TRUE(display.changesUntil(
            [&] {
                return display.insideOf(window) && topWindowOf(display, pid) == window &&
                       display.activeWindow() == window;
            },
            WaitMs))
            << "not back on top with the focus: " << display.windowState(window).toStdString()
            << "; " << onTop(display, pid);
    }
    display.requestClose(tavro.mainWindow);
    EXPECT_TRUE(tavro.ended(StartTimeoutMs));
}

// The window `window` is transient for (WM_TRANSIENT_FOR), as a decimal
// id; empty when it names none.
QString transientFor(const ManagedDisplay &display, const QString &window)
{
    // "WM_TRANSIENT_FOR(WINDOW): window id # 0x1e00007"
    const QString line = testsupport::runTool(
        QStandardPaths::findExecutable(QStringLiteral("xprop")),
        {QStringLiteral("-id"), window, QStringLiteral("WM_TRANSIENT_FOR")}, display.env);
    static const QRegularExpression id(QStringLiteral(R"(# (0x[0-9a-fA-F]+))"));
    const QRegularExpressionMatch m = id.match(line);
    return m.hasMatch() ? QString::number(m.captured(1).toULongLong(nullptr, 16)) : QString();
}

// The root window's id, decimal.
QString rootWindow(const ManagedDisplay &display)
{
    // "xwininfo: Window id: 0x3c3 (the root window) (has no name)"
    const QString info =
        testsupport::runTool(QStandardPaths::findExecutable(QStringLiteral("xwininfo")),
                             {QStringLiteral("-root")}, display.env);
    static const QRegularExpression id(QStringLiteral(R"(Window id: (0x[0-9a-fA-F]+))"));
    const QRegularExpressionMatch m = id.match(info);
    return m.hasMatch() ? QString::number(m.captured(1).toULongLong(nullptr, 16)) : QString();
}

// A spot on `window`'s title bar, where a click raises and activates the
// window and presses nothing in it (the main window's inside is all
// controls): a third of the way along, clear of the title bar's buttons.
// None while another window covers it there.
std::optional<QPoint> titleSpot(const ManagedDisplay &display, const QString &window)
{
    const std::optional<QRect> frame = display.frameOf(window);
    const std::optional<QRect> inside = display.insideOf(window);
    if (!frame || !inside || inside->top() - frame->top() < 4)
        return std::nullopt;
    const QPoint spot(frame->left() + frame->width() / 3, (frame->top() + inside->top()) / 2);
    display.xdo(
        {QStringLiteral("mousemove"), QString::number(spot.x()), QString::number(spot.y())});
    return pointerOn(display, window) ? std::optional<QPoint>(spot) : std::nullopt;
}

// How far the inside of a window moved through the window manager may lie
// from the place asked for (the frame round it).
constexpr int MovedSlack = 40;

// `window` moved through the window manager with its inside at `at`: asked
// again when the manager did not take the request (a window it is still
// placing, as it has just opened, may take its own place after it). Where
// its inside is then; none once it has gone.
std::optional<QRect> moveTo(const ManagedDisplay &display, const QString &window, const QPoint &at)
{
    std::optional<QRect> inside;
    for (int attempt = 0; attempt < 5; ++attempt) {
        display.xdo({QStringLiteral("windowmove"), window, QString::number(at.x()),
                     QString::number(at.y())});
        if (display.changesUntil(
                [&] {
                    inside = display.insideOf(window);
                    return !inside || (inside->topLeft() - at).manhattanLength() < MovedSlack;
                },
                testsupport::DisplayAttemptMs))
            break;
    }
    return inside;
}

// The middle of the busy window's Cancel, at the foot of its inside.
QPoint cancelSpot(const QRect &busyInside)
{
    constexpr int CancelFromFoot = 28;
    return {busyInside.center().x(), busyInside.bottom() - CancelFromFoot};
}

// The real program with its bus window and its quick device detection,
// against a Gen2 reader on a serial line that answers no version request
// once the program has started (so the quick detection tries every rate, a
// few seconds, and a scan of the bus window's runs until it is cancelled).
class BusyWindows
{
public:
    BusyWindows(ManagedDisplay &display, TavroOnDisplay &tavro)
        : m_display(display)
        , m_tavro(tavro)
    {}

    static constexpr char BusTitle[] = "^Tavro : Kelvo";
    static constexpr char QuickTitle[] = "^quick device detection$";
    static constexpr char DetectBusy[] = "^scanning device addresses$";
    static constexpr char QuickBusy[] = "^searching for device\\.\\.\\.$";

    QString window(const char *title) const
    {
        return m_display.windowNamed(m_tavro.pid, QString::fromLatin1(title));
    }
    bool shown(const char *title) const { return !window(title).isEmpty(); }
    std::string screen() const
    {
        return m_display.shownText(m_tavro.pid, m_tavro.mainWindow).toStdString();
    }

    // Opens the bus window ("Kelvo &Polling", Shift+F12) and puts it at its
    // place.
    bool openBusWindow()
    {
        if (!m_tavro.open({"shift+F12"}, QString::fromLatin1(BusTitle), StartTimeoutMs))
            return false;
        return place(window(BusTitle), busPlace);
    }
    bool closeBusWindow()
    {
        m_display.requestClose(window(BusTitle));
        return m_display.changesUntil([&] { return !shown(BusTitle); }, WaitMs);
    }
    // Opens the quick detection (Special Functions, "Quick device
    // detection...", the last item but one: Up from none is the last) and puts it
    // at its place.
    bool openQuickSearch()
    {
        if (!m_tavro.open({"alt+s", "Up", "Up", "Return"}, QString::fromLatin1(QuickTitle),
                          StartTimeoutMs))
            return false;
        return place(window(QuickTitle), quickPlace);
    }

    // Where the bus window and the quick detection go, apart from each
    // other, as an operator puts them to see them all.
    QPoint busPlace;
    QPoint quickPlace;

private:
    bool place(const QString &window, const QPoint &at)
    {
        const std::optional<QRect> inside = moveTo(m_display, window, at);
        return inside && (inside->topLeft() - at).manhattanLength() < MovedSlack;
    }

    ManagedDisplay &m_display;
    TavroOnDisplay &m_tavro;
};

// Whether a popup of the process `pid` has shown since the root's log
// started: a window made without the window manager (override-redirect)
// that is not a tip (the program's menus carry the normal window type).
bool popupShown(const ManagedDisplay &display, qint64 pid)
{
    // "MapNotify event, serial 25, synthetic NO, window 0x50d,
    //      event 0x50d, window 0x200498, override YES"
    static const QRegularExpression mapped(
        QStringLiteral(R"(MapNotify event, [^\n]*\n\s*event 0x[0-9a-fA-F]+, )"
                       R"(window (0x[0-9a-fA-F]+), override YES)"));
    for (const QRegularExpressionMatch &m :
         mapped.globalMatch(QString::fromLatin1(display.rootLog))) {
        const QString properties = testsupport::runTool(
            QStandardPaths::findExecutable(QStringLiteral("xprop")),
            {QStringLiteral("-id"), m.captured(1), QStringLiteral("_NET_WM_PID"),
             QStringLiteral("_NET_WM_WINDOW_TYPE")},
            display.env);
        if (properties.contains(QStringLiteral("_NET_WM_PID(CARDINAL) = %1\n").arg(pid)) &&
            !properties.contains(QStringLiteral("TOOLTIP")))
            return true;
    }
    return false;
}

// The failures the running test has recorded so far.
int failures()
{
    return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
}

// The busy windows of both scans, "Detect Device(s)" (the bus window's)
// and the quick detection (its window hidden while it searches), in a table
// of which windows are open and in which order they were opened: each busy
// window is transient for a window that shows (or for the program's window
// group), opens above the window it belongs to (the bus window; the main
// window for the quick detection's), stays there after a click on each
// other window of the program and Alt+Tab, and its Cancel can be clicked;
// Escape or Cancel ends the scan. One program runs the rows one after the
// other, as an operator goes.
void busyWindowsStayAboveTheirWindows(ManagedDisplay::WindowManager manager)
{
    const bool metacity = manager == ManagedDisplay::WindowManager::Metacity;
    const QString missing =
        ManagedDisplay::missing({"wmctrl", "xwininfo", metacity ? "metacity" : "openbox"});
    if (!missing.isEmpty())
        GTEST_SKIP() << missing.toStdString() << " is not installed (scripts/deps.sh installs it)";
    ManagedDisplay display;
    ASSERT_TRUE(display.start(manager))
        << "no display with a window manager: " << display.startError.toStdString();
    Gen2OnDisplay program;
    QString error;
    // A detection that lasts until the test cancels it: every address from
    // 21 to 3F at every baud rate, 5 s each.
    ASSERT_TRUE(program.start(display, error,
                              QStringLiteral("\n[ScanSettings]\nRecent1=33,63,0,5000\n"),
                              Gen2OnDisplay::Link::SerialLine))
        << error.toStdString() << "; "
        << (program.tavro ? program.tavro->output.toStdString() : std::string());
    // From now on the reader answers no version request: the quick
    // detection tries every rate, 1 s each, and finds nothing.
    kelvosim::Faults &faults = program.sim().device(0)->faults();
    faults.noReply = true;
    faults.commands = {2};
    TavroOnDisplay &tavro = *program.tavro;
    const qint64 pid = tavro.pid;
    const QString &mainWindow = tavro.mainWindow;
    ASSERT_TRUE(display.watchProperties(mainWindow));
    const QString root = rootWindow(display);
    ASSERT_FALSE(root.isEmpty());

    BusyWindows w(display, tavro);
    // The bus window top left under the main window's title bar, the
    // quick detection below it; each busy window is moved to the bottom
    // right once it has opened, where no other window is (the bus window
    // covers the middle of the screen, where the quick detection's opens).
    const std::optional<QRect> area = display.availableArea();
    ASSERT_TRUE(area);
    w.busPlace = area->topLeft() + QPoint(10, 80);
    w.quickPlace = QPoint(area->left() + 10, area->bottom() - 260);
    const QPoint busyPlace(area->right() - 420, area->bottom() - 200);

    enum class Scan { Detection, QuickSearch };
    const struct
    {
        const char *row;
        std::function<bool()> prepare;
        Scan scan;
    } rows[] = {
        {"the quick detection, no bus window", [&] { return w.openQuickSearch(); },
         Scan::QuickSearch},
        {"Detect Device(s), the bus window alone", [&] { return w.openBusWindow(); },
         Scan::Detection},
        {"the quick detection opened after the bus window", [&] { return w.openQuickSearch(); },
         Scan::QuickSearch},
        // (The quick detection's Cancel closed its window.)
        {"Detect Device(s), the quick detection opened after the bus window and closed",
         [] { return true; }, Scan::Detection},
        {"Detect Device(s), the quick detection opened after the bus window",
         [&] { return w.openQuickSearch(); }, Scan::Detection},
        {"Detect Device(s), the quick detection opened before the bus window",
         [&] { return w.closeBusWindow() && w.openBusWindow(); }, Scan::Detection},
        {"the quick detection opened before the bus window", [] { return true; },
         Scan::QuickSearch},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.row);
        ASSERT_TRUE(row.prepare()) << w.screen();
        const bool quick = row.scan == Scan::QuickSearch;
        const char *busyTitle = quick ? BusyWindows::QuickBusy : BusyWindows::DetectBusy;
        // The quick detection ends by itself after its last rate, a few
        // seconds, which a loaded machine lets come before a row's steps
        // are all through. Each busy window that opens is looked at as it
        // opens; each step after (a click on each other window, Alt+Tab,
        // the pointer on Cancel, the cancel) counts once it was taken with
        // the search still running, and the search started again takes only
        // the steps not taken yet (the same windows show each time), so each
        // has the search's whole time. A step that met the search's end is
        // no fault and is taken again. As many starts as a row has steps
        // (six at most), and more for steps that met the end.
        constexpr int Attempts = 10;
        QStringList clicksSeen;
        bool altTabSeen = false;
        bool cancelSeen = false;
        bool done = false;
        int attempt = 0;
        while (attempt < Attempts && !done) {
            ++attempt;
            SCOPED_TRACE(QStringLiteral("attempt %1").arg(attempt).toStdString());
            // A failed attempt is not made again.
            const int failuresBefore = failures();
            // Started as the operator does: the recent scan settings and
            // "Detect Device(s)" on the bus window, "Start detection" on
            // the quick detection's.
            const QString from = w.window(quick ? BusyWindows::QuickTitle : BusyWindows::BusTitle);
            ASSERT_TRUE(display.activate(from)) << w.screen();
            if (quick) {
                display.xdo({QStringLiteral("key"), QStringLiteral("Return")});
            } else {
                // The button's key clicks it a moment later (a pressed
                // look first): the menu's keys go once the menu shows, or
                // a loaded machine let Return reach the bus window, whose
                // default button started a scan of its shown settings.
                ASSERT_TRUE(display.startRootLogHere());
                display.xdo({QStringLiteral("key"), QStringLiteral("alt+r")});
                ASSERT_TRUE(display.changesUntil([&] { return popupShown(display, pid); }, WaitMs))
                    << "the recent scan settings did not show: " << w.screen();
                display.xdo({QStringLiteral("key"), QStringLiteral("--delay"),
                             QStringLiteral("100"), QStringLiteral("Down"),
                             QStringLiteral("Return"), QStringLiteral("alt+d")});
            }
            QString busy;
            ASSERT_TRUE(display.changesUntil(
                [&] {
                    busy = w.window(busyTitle);
                    return !busy.isEmpty() && !(quick && w.shown(BusyWindows::QuickTitle));
                },
                WaitMs))
                << "no busy window: " << w.screen();
            const QString belongsTo = quick ? mainWindow : w.window(BusyWindows::BusTitle);
            // The other windows of the program that show.
            QStringList others{mainWindow};
            for (const char *title : {BusyWindows::BusTitle, BusyWindows::QuickTitle})
                if (const QString shown = w.window(title); !shown.isEmpty())
                    others << shown;
            const auto running = [&] { return w.shown(busyTitle); };
            // Both read from one look at the stacking.
            const auto above = [&] {
                const QStringList order = stackingOrder(display);
                return order.indexOf(busy) > order.indexOf(belongsTo);
            };

            // Each opening: its owner, and above the window it belongs to.
            const QString owner = transientFor(display, busy);
            const bool shownOwner = owner == root || display.insideOf(owner);
            // (Read from a window that has gone, it names none.)
            bool ended = !shownOwner && !running();
            EXPECT_TRUE(ended || shownOwner)
                << "transient for a window that does not show: " << owner.toStdString() << "; "
                << w.screen();
            if (!ended) {
                // Looked at until it is above, or the scan has ended under it.
                bool openedAbove = false;
                display.changesUntil(
                    [&] {
                        openedAbove = above();
                        return openedAbove || !running();
                    },
                    WaitMs);
                ended = !openedAbove && !running();
                EXPECT_TRUE(ended || openedAbove)
                    << "opened under the window it belongs to: " << onTop(display, pid);
            }
            const bool clicksLeft =
                std::any_of(others.cbegin(), others.cend(),
                            [&](const QString &o) { return !clicksSeen.contains(o); });
            std::optional<QRect> inside;
            if (!ended && (clicksLeft || !altTabSeen || !cancelSeen)) {
                inside = moveTo(display, busy, busyPlace);
                ended = !inside;
            }
            for (const QString &other : others) {
                if (ended)
                    break;
                if (clicksSeen.contains(other))
                    continue;
                SCOPED_TRACE(("a click on " + display.xdo({QStringLiteral("getwindowname"), other}))
                                 .toStdString());
                const std::optional<QPoint> spot = titleSpot(display, other);
                // The search's end may show its box over the title bar.
                if (!spot && !running()) {
                    ended = true;
                    break;
                }
                ASSERT_TRUE(spot) << "no spot of its title bar to click: " << onTop(display, pid);
                ASSERT_TRUE(clickOn(display, other, *spot, mainWindow));
                // Looked at before whether the scan still runs: one that
                // ends meanwhile (its box may cover the rest) is no fault.
                const bool stillAbove = above();
                ended = !running();
                if (!ended) {
                    EXPECT_TRUE(stillAbove)
                        << "a click buried the busy window: " << onTop(display, pid);
                    clicksSeen << other;
                }
            }
            if (!ended && !altTabSeen) {
                SCOPED_TRACE("Alt+Tab");
                display.xdo({QStringLiteral("key"), QStringLiteral("alt+Tab")});
                ASSERT_TRUE(caughtUp(display, mainWindow));
                const bool stillAbove = above();
                ended = !running();
                if (!ended) {
                    EXPECT_TRUE(stillAbove)
                        << "Alt+Tab buried the busy window: " << onTop(display, pid);
                    altTabSeen = true;
                }
            }
            if (!ended && !cancelSeen) {
                const QPoint cancel = cancelSpot(*inside);
                display.xdo({QStringLiteral("mousemove"), QString::number(cancel.x()),
                             QString::number(cancel.y())});
                const bool onCancel = pointerOn(display, busy);
                ended = !running();
                if (!ended) {
                    EXPECT_TRUE(onCancel) << "its Cancel is covered: " << onTop(display, pid);
                    cancelSeen = true;
                }
            }
            // From here on, the program's requests.
            display.rootLog.clear();
            if (!ended) {
                // The quick detection's by Escape (the keys go to the busy
                // window once it is the active one), the detection's by a
                // click on Cancel.
                if (quick || !pointerOn(display, busy)) {
                    display.xdo({QStringLiteral("windowactivate"), busy});
                    display.changesUntil(
                        [&] { return display.activeWindow() == busy || !running(); }, WaitMs);
                    display.xdo({QStringLiteral("key"), QStringLiteral("Escape")});
                } else {
                    display.xdo({QStringLiteral("click"), QStringLiteral("1")});
                }
                EXPECT_TRUE(display.changesUntil([&] { return !running(); }, WaitMs))
                    << "the scan went on: " << w.screen();
            }
            if (!quick) {
                EXPECT_FALSE(ended) << "the scan ended before the test was through";
                done = true;
                continue;
            }
            // Cancelled, the quick detection closes its window and asks for
            // the main window's activation; a search that ended by itself
            // found nothing, says so and shows its window again for another
            // try (and then asks for the activation).
            // "ClientMessage event, serial 19, synthetic YES, window 0x60010e,
            //      message_type 0x106 (_NET_ACTIVE_WINDOW), format 32"
            const QRegularExpression mainAsked(
                QStringLiteral(R"(window 0x%1,\s*message_type 0x[0-9a-f]+ \(_NET_ACTIVE_WINDOW\))")
                    .arg(mainWindow.toULongLong(), 0, 16));
            const QString timeout = QStringLiteral("communication timeout");
            const auto boxShown = [&] { return !display.windowNamed(pid, timeout).isEmpty(); };
            ASSERT_TRUE(display.changesUntil(
                [&] {
                    return mainAsked.match(QString::fromLatin1(display.rootLog)).hasMatch() ||
                           w.shown(BusyWindows::QuickTitle) || boxShown();
                },
                WaitMs))
                << w.screen() << "; the root's watch reported " << display.rootLog.size()
                << " bytes" << (display.rootWatchRunning() ? "" : " and has ended")
                << ", activations asked: " << display.rootLog.count("(_NET_ACTIVE_WINDOW)")
                << ", scan ended before: " << ended;
            // Whatever the program asked before has been handled: a window
            // it showed again shows.
            ASSERT_TRUE(caughtUp(display, mainWindow));
            done = !w.shown(BusyWindows::QuickTitle) && !boxShown();
            if (done)
                continue;
            if (const QString box = display.windowNamed(pid, timeout); !box.isEmpty()) {
                ASSERT_TRUE(display.activate(box));
                display.xdo({QStringLiteral("key"), QStringLiteral("Return")});
            }
            ASSERT_TRUE(display.changesUntil(
                [&] {
                    return display.windowNamed(pid, timeout).isEmpty() &&
                           w.shown(BusyWindows::QuickTitle);
                },
                WaitMs))
                << w.screen();
            if (failures() > failuresBefore) {
                // Not made again; the window closed by its Escape, as the
                // cancelled search would have closed it.
                ASSERT_TRUE(display.activate(w.window(BusyWindows::QuickTitle)));
                display.xdo({QStringLiteral("key"), QStringLiteral("Escape")});
                ASSERT_TRUE(display.changesUntil([&] { return !w.shown(BusyWindows::QuickTitle); },
                                                 WaitMs));
                done = true;
            }
        }
        EXPECT_TRUE(done) << "the quick detection ended by itself " << Attempts
                          << " times before the test was through";
    }
    display.requestClose(mainWindow);
    EXPECT_TRUE(tavro.ended(StartTimeoutMs));
}

TEST(ProgramStacking, UnderOpenboxEachBusyWindowStaysAboveTheWindowItBelongsTo)
{
    busyWindowsStayAboveTheirWindows(ManagedDisplay::WindowManager::Openbox);
}

TEST(ProgramStacking, UnderMetacityEachBusyWindowStaysAboveTheWindowItBelongsTo)
{
    busyWindowsStayAboveTheirWindows(ManagedDisplay::WindowManager::Metacity);
}

} // namespace
