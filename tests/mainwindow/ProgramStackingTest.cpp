// How the real program's windows stack under a window manager, against the
// simulated Gen2 reader (as `scripts/run.sh gen2` starts it): each tool
// window opened by its menu item or key comes on top of the others with the
// focus;
// with the tool windows open, each modal box (the About box, a notice, a
// file dialog) opens above every window of the program with the focus, and
// stays there whatever the operator clicks (a tool window, the main window).

#include "DeliveredWait.h"
#include "ManagedDisplay.h"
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

// A spot of `window` that `box` does not cover.
std::optional<QPoint> spotBeside(const QRect &window, const QRect &box)
{
    const QRect in = window.adjusted(6, 6, -6, -6);
    for (const QPoint &spot : {in.topLeft(), in.bottomLeft(), in.topRight(), in.bottomRight()})
        if (!box.adjusted(-40, -40, 40, 40).contains(spot))
            return spot;
    return std::nullopt;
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

class Gen2OnDisplay
{
public:
    bool start(ManagedDisplay &display, QString &error)
    {
        std::optional<kelvosim::SimConfig> config =
            kelvosim::SimConfigReader::readFile(shippedconfigs::path("gen2", ".json"), &error);
        if (!config)
            return false;
        // A port of its own: other tests run beside it.
        for (kelvosim::LinkConfig &link : config->links)
            link.port = 0;
        m_sim = std::make_unique<kelvosim::Simulator>(*config);
        if (!m_sim->start(&error))
            return false;
        QProcessEnvironment env = display.env;
        const QString settings = testsupport::freshDir(QStringLiteral("e2e stacking"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), settings);
        QDir(settings).mkpath(QStringLiteral("tavro"));
        QFile ini(settings + QStringLiteral("/tavro/tavro.ini"));
        if (!ini.open(QIODevice::WriteOnly))
            return false;
        ini.write(shippedconfigs::optionalText("gen2", ".ini").toUtf8());
        ini.close();
        QStringList arguments{QStringLiteral("-nologo"), QStringLiteral("-debugoutput"),
                              QStringLiteral("-myinifile"),
                              QStringLiteral("-c3f@127.0.0.1:%1").arg(m_sim->link(0)->port())};
        arguments += shippedconfigs::optionalText("gen2", ".args").split(u' ', Qt::SkipEmptyParts);
        for (QString &a : arguments)
            a = a.trimmed();
        tavro = std::make_unique<TavroOnDisplay>(display);
        return tavro->start(QStringLiteral(TAVRO_PROGRAM), arguments, env, StartTimeoutMs, error);
    }

    std::unique_ptr<TavroOnDisplay> tavro;

private:
    std::unique_ptr<kelvosim::Simulator> m_sim;
};

TEST(ProgramStacking, ModalBoxesOpenAndStayAboveTheToolWindows)
{
    const QString missing = ManagedDisplay::missing({"wmctrl"});
    if (!missing.isEmpty())
        GTEST_SKIP() << missing.toStdString() << " is not installed (scripts/deps.sh installs it)";
    ManagedDisplay display;
    ASSERT_TRUE(display.start()) << "no display with a window manager";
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
            << ", active " << display.activeWindow().toStdString() << ", the program's "
            << shownWindowsOf(display, pid).join(' ').toStdString();
        const QString shown = display.windowNamed(pid, QString::fromLatin1(tool.title));
        EXPECT_TRUE(
            display.changesUntil([&] { return topWindowOf(display, pid) == shown; }, WaitMs))
            << "opened under another window of the program: " << onTop(display, pid);
        ASSERT_FALSE(shown.isEmpty());
        toolWindows << shown;
    }

    // A click the window manager has taken: a request it handles after the
    // click, a change of the main window's state, has come back.
    bool marked = false;
    const auto clickAt = [&](const QPoint &spot) {
        display.xdo({QStringLiteral("mousemove"), QString::number(spot.x()),
                     QString::number(spot.y()), QStringLiteral("click"), QStringLiteral("1")});
        marked = !marked;
        testsupport::runTool(QStandardPaths::findExecutable(QStringLiteral("wmctrl")),
                             {QStringLiteral("-i"), QStringLiteral("-r"), tavro.mainWindow,
                              QStringLiteral("-b"),
                              (marked ? QStringLiteral("add") : QStringLiteral("remove")) +
                                  QStringLiteral(",demands_attention")},
                             display.env);
        return display.changesUntil(
            [&] {
                return display.windowState(tavro.mainWindow)
                           .contains(QStringLiteral("DEMANDS_ATTENTION")) == marked;
            },
            WaitMs);
    };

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
            << "not shown with the focus";
        const QString box = display.windowNamed(pid, QString::fromLatin1(kind.title));
        const auto onTopWithTheFocus = [&] {
            return topWindowOf(display, pid) == box && display.activeWindow() == box;
        };
        EXPECT_TRUE(display.changesUntil(onTopWithTheFocus, WaitMs))
            << "opened under a window: " << onTop(display, pid);
        const std::optional<QRect> boxInside = display.insideOf(box);
        ASSERT_TRUE(boxInside);
        for (const QString &clicked : toolWindows + QStringList{tavro.mainWindow}) {
            SCOPED_TRACE(clicked.toStdString());
            const std::optional<QRect> inside = display.insideOf(clicked);
            ASSERT_TRUE(inside);
            const std::optional<QPoint> spot = spotBeside(*inside, *boxInside);
            if (!spot)
                continue;
            ASSERT_TRUE(clickAt(*spot));
            EXPECT_TRUE(display.changesUntil(onTopWithTheFocus, WaitMs))
                << "a click on another window of the program buried the box: "
                << onTop(display, pid);
        }
        // Closed by its key: the tool windows are still there.
        display.xdo(QStringList{QStringLiteral("key")} + kind.close);
        ASSERT_TRUE(display.changesUntil(
            [&] { return display.windowNamed(pid, QString::fromLatin1(kind.title)).isEmpty(); },
            WaitMs));
    }
    const QStringList shown = shownWindowsOf(display, pid);
    for (const QString &tool : toolWindows)
        EXPECT_TRUE(shown.contains(tool)) << tool.toStdString();
    display.requestClose(tavro.mainWindow);
    EXPECT_TRUE(tavro.ended(StartTimeoutMs));
}

} // namespace
