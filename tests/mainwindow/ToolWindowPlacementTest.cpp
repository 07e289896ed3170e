// Where the tool windows open, in the program as main() builds it against
// the simulator, on X11 under a window manager (which frames each window
// some time after it shows): each first opening has its title bar on the
// screen and leaves the main window's menu bar free, and each window opened
// and closed five times comes back where it was. The launcher at the end
// starts Xvfb and openbox and runs the framed cases in a child process on
// that display, with a settings folder of its own.

#include "BusDevicesWindows.h"
#include "MDIForm1.h"
#include "MainCommands.h"
#include "MainMenuBar.h"
#include "ProgramRig.h"
#include "ScopedEnv.h"
#include "ShippedConfigs.h"
#include "ShowHideLog.h"
#include "SimConfigReader.h"
#include "ZubOptionWindows.h"
#include "ZubSettingsWindow.h"
#include "frmHobSettings.h"
#include "frmLogin.h"
#include "frmPolling.h"
#include "frmReaderSettings.h"
#include "frmZubSettings.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

// Readable failures: rectangles as numbers.
void PrintTo(const QRect &rect, std::ostream *os)
{
    *os << rect.x() << "," << rect.y() << " " << rect.width() << "x" << rect.height();
}
// Texts as text (defined with the other tests of this binary).
void PrintTo(const QString &text, std::ostream *os);

namespace {

using namespace kelvosim;

// Openings of each window, and how far it may come back from its first
// place.
constexpr int Openings = 5;
constexpr int TolerancePx = 1;

bool onX11()
{
    return QGuiApplication::platformName() == QStringLiteral("xcb");
}

// The frame the window manager drew round a window, from the window
// system's measures (the inside and the margins the manager put round it);
// none until the manager has framed the window.
std::optional<QRect> managedFrame(const QWidget *w)
{
    const QWindow *handle = w ? w->windowHandle() : nullptr;
    if (!handle || !w->isVisible() || !handle->isExposed())
        return std::nullopt;
    const QMargins m = handle->frameMargins();
    if (m.isNull() || m.left() < 0 || m.top() < 0 || m.right() < 0 || m.bottom() < 0)
        return std::nullopt;
    return w->geometry().marginsAdded(m);
}

// Shown, exposed and framed by the window manager: where the operator sees
// it. (The window system reports the frame some events after the exposure;
// each check runs after events were delivered.)
bool settled(const QWidget *w)
{
    return managedFrame(w).has_value();
}

// The latest top-level window of a class that showed.
class ShownWindow : public QObject
{
public:
    explicit ShownWindow(const char *className)
        : m_className(className)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~ShownWindow() override { QCoreApplication::instance()->removeEventFilter(this); }

    QWidget *window() const { return m_window; }
    void forget()
    {
        m_window = nullptr;
        m_placedBeforeItsSize = false;
    }
    // The window took its size from its layout when it showed, but had been
    // given a place before: a place for another size, which a busy window
    // system may apply after the right one.
    bool placedBeforeItsSize() const { return m_placedBeforeItsSize; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType() &&
            qstrcmp(watched->metaObject()->className(), m_className) == 0 &&
            static_cast<QWidget *>(watched)->isWindow()) {
            auto *w = static_cast<QWidget *>(watched);
            // Its first showing since forget() (a restore after a minimise
            // shows it again), seen before the window's own watchers: as the
            // showing found it. (A window sized by its layout as it shows
            // has lost Qt's mark of a size set.)
            if (!m_window)
                m_placedBeforeItsSize =
                    !w->testAttribute(Qt::WA_Resized) && w->testAttribute(Qt::WA_Moved);
            m_window = w;
        }
        return false;
    }

private:
    const char *m_className;
    QPointer<QWidget> m_window;
    bool m_placedBeforeItsSize = false;
};

// ---- What the window manager knows and does --------------------------------

// An X11 tool's standard output; the program's events run while it works.
QByteArray runX11Tool(const char *tool, const QStringList &arguments)
{
    QProcess process;
    process.start(QStandardPaths::findExecutable(QLatin1String(tool)), arguments);
    const bool ended = testsupport::DeliveredWait::until(
        [&] { return process.state() == QProcess::NotRunning; }, 60000);
    EXPECT_TRUE(ended) << tool;
    return process.readAllStandardOutput();
}

// The window ids in an xprop line ("... window id # 0x400007, 0x600003").
std::vector<WId> windowIds(const QByteArray &line)
{
    std::vector<WId> ids;
    const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
    for (const QRegularExpressionMatch &m : hex.globalMatch(QString::fromLatin1(line)))
        ids.push_back(WId(m.captured().toULongLong(nullptr, 16)));
    return ids;
}

QString hexId(WId id)
{
    return QStringLiteral("0x") + QString::number(quint64(id), 16);
}

// The owner the window manager reads from a window (WM_TRANSIENT_FOR).
std::vector<WId> transientFor(WId window)
{
    return windowIds(runX11Tool("xprop", {"-id", hexId(window), "WM_TRANSIENT_FOR"}));
}

// The root window: a window transient for it is transient for its whole
// window group, the program's windows.
WId rootWindow()
{
    const std::vector<WId> ids = windowIds(runX11Tool("xwininfo", {"-root"}));
    return ids.empty() ? WId(0) : ids.front();
}

// The state the window manager gives a window (WM_STATE): "Normal",
// "Iconic", or empty while it manages none.
QString wmState(WId window)
{
    const QRegularExpression state(QStringLiteral("window state: (\\w+)"));
    return state.match(QString::fromLatin1(runX11Tool("xprop", {"-id", hexId(window), "WM_STATE"})))
        .captured(1);
}

// The window manager's stacking of its clients, bottom first, as it
// announces each change on the root window.
class Stacking : public QObject
{
public:
    Stacking()
    {
        connect(&m_spy, &QProcess::readyReadStandardOutput, this, [this] {
            m_output += m_spy.readAllStandardOutput();
            const qsizetype end = m_output.lastIndexOf('\n');
            if (end < 0)
                return;
            const qsizetype start = m_output.lastIndexOf('\n', end - 1) + 1;
            m_order = windowIds(m_output.mid(start, end - start).split('#').value(1));
            m_output.remove(0, end + 1);
            ++m_changes;
        });
        m_spy.start(QStandardPaths::findExecutable(QStringLiteral("xprop")),
                    {"-root", "-spy", "_NET_CLIENT_LIST_STACKING"});
    }
    ~Stacking() override
    {
        m_spy.kill();
        m_spy.waitForFinished(5000);
    }
    const std::vector<WId> &order() const { return m_order; }
    int changes() const { return m_changes; }
    // Its place, bottom 0; -1 when not there.
    int place(WId id) const
    {
        const auto it = std::find(m_order.begin(), m_order.end(), id);
        return it == m_order.end() ? -1 : int(it - m_order.begin());
    }

private:
    QProcess m_spy;
    QByteArray m_output;
    std::vector<WId> m_order;
    int m_changes = 0;
};

// A spot of the main window that no other window of the program covers.
std::optional<QPoint> freeSpot(MDIForm1 *mainWindow)
{
    const QWidget *inside = mainWindow->mdiArea();
    const QRect area(inside->mapToGlobal(QPoint(0, 0)), inside->size());
    const QRect in = area.adjusted(8, 8, -8, -8);
    for (const QPoint &spot : {in.bottomLeft(), in.bottomRight(), in.topLeft(), in.topRight()}) {
        bool covered = false;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w == mainWindow || !w->isVisible())
                continue;
            // Where the window manager has the window (Qt's own frame may
            // predate its last move), else where Qt has it.
            const QRect frame = managedFrame(w).value_or(w->frameGeometry());
            if (frame.contains(spot) || w->frameGeometry().contains(spot))
                covered = true;
        }
        if (!covered)
            return spot;
    }
    return std::nullopt;
}

// The operator clicks on the main window: the window manager raises it and
// keeps the tool window above it only when it knows the tool window as
// owned (transient for the program's window group, the main window's).
void expectStaysAboveAfterAClickOnTheMainWindow(ProgramRig &rig, QWidget *tool)
{
    const WId main = rig.window->winId();
    const WId own = tool->winId();
    const std::vector<WId> group{rootWindow()};
    // (Written right after the showing, before the window was framed.)
    EXPECT_EQ(transientFor(own), group) << "the owner the window manager reads";
    Stacking stacking;
    ASSERT_TRUE(rig.waitFor([&] { return stacking.changes() > 0; }));
    // The program's shown windows that the manager does not keep above the
    // main window (owned neither by the window group nor by the main window,
    // as the version tip is): the click puts the main window over them. (The
    // order is taken first: the reads below let the spy's reports in.)
    const std::vector<WId> order = stacking.order();
    const std::vector<WId> byMain{main};
    std::vector<WId> others;
    for (WId id : order) {
        const std::vector<WId> owner = transientFor(id);
        if (id != main && owner != group && owner != byMain)
            others.push_back(id);
    }
    const std::optional<QPoint> spot = freeSpot(rig.window);
    ASSERT_TRUE(spot);
    runX11Tool("xdotool",
               {"mousemove", QString::number(spot->x()), QString::number(spot->y()), "click", "1"});
    ASSERT_TRUE(rig.waitFor([&] {
        if (!rig.window->isActiveWindow())
            return false;
        for (WId id : others)
            if (stacking.place(id) > stacking.place(main))
                return false;
        return true;
    })) << "the click did not raise the main window";
    EXPECT_GT(stacking.place(own), stacking.place(main))
        << tool->metaObject()->className() << " went behind the main window";
}

// The operator minimises a tool window (its minimise button, which the
// window manager draws on every window, asks it as this request does): it
// goes, and the main window stays on the screen. Restored, it is back.
void expectMinimisesAlone(ProgramRig &rig, QWidget *tool)
{
    const WId main = rig.window->winId();
    const WId own = tool->winId();
    runX11Tool("xdotool", {"windowminimize", hexId(own)});
    ASSERT_TRUE(rig.waitFor([&] { return wmState(own) == QStringLiteral("Iconic"); }))
        << tool->metaObject()->className() << " did not minimise";
    // The manager minimises a window's group in one step: by now the main
    // window would be minimised too.
    EXPECT_EQ(wmState(main), QStringLiteral("Normal"))
        << "minimising " << tool->metaObject()->className() << " hid the main window";
    // Restored (with whatever went with it).
    runX11Tool("wmctrl", {"-i", "-a", hexId(own)});
    ASSERT_TRUE(rig.waitFor([&] {
        return wmState(own) == QStringLiteral("Normal") &&
               wmState(main) == QStringLiteral("Normal") && settled(tool);
    }));
}

struct ToolWindow
{
    const char *windowClass;
    // Opens it as the operator does (a menu item, a button).
    std::function<void(ProgramRig &)> open;
    // Owned by the main window, so a click on the main window does not bury
    // it (the reader settings window is owned only while its pin box is
    // pressed; the capture boxes have no owner).
    bool owned = true;
    // Its first opening is centred over the main window.
    bool centred = false;
};

// A menu item that opens the window.
std::function<void(ProgramRig &)> item(const char *name)
{
    return [name](ProgramRig &rig) {
        QAction *action = rig.window->commands().menus().action(QLatin1String(name));
        ASSERT_TRUE(action) << name;
        ASSERT_TRUE(rig.waitFor([&] { return action->isEnabled(); })) << name;
        action->trigger();
    };
}

// A window the program's window registry shows (as its menu item does).
std::function<void(ProgramRig &)> registered(const char *name)
{
    return [name](ProgramRig &rig) {
        ASSERT_TRUE(rig.app->windowRegistry.show(QLatin1String(name))) << name;
    };
}

// Opens and closes each window `Openings` times by its menu item and its
// close box, and checks where it is each time.
void checkPlacement(ProgramRig &rig, const std::vector<ToolWindow> &tools)
{
    ASSERT_TRUE(rig.waitFor([&] { return managedFrame(rig.window).has_value(); }));
    const QRect area = rig.window->screen()->availableGeometry();
    const QRect mainFrame = *managedFrame(rig.window);
    QMenuBar *bar = rig.window->menuBar();
    const QRect menuBar(bar->mapToGlobal(QPoint(0, 0)), bar->size());
    for (const ToolWindow &tool : tools) {
        SCOPED_TRACE(tool.windowClass);
        ShownWindow shown(tool.windowClass);
        QRect first;
        for (int opening = 0; opening < Openings; ++opening) {
            SCOPED_TRACE(opening);
            shown.forget();
            tool.open(rig);
            ASSERT_TRUE(rig.waitFor([&] { return settled(shown.window()); }))
                << (shown.window() ? "shown but not framed" : "not shown") << "; "
                << rig.boxes.join('\n').toStdString();
            QWidget *w = shown.window();
            const QRect frame = *managedFrame(w);
            const QRect inside = w->geometry();
            std::fprintf(stderr, "placement %s %d frame %d,%d %dx%d inside %d,%d\n",
                         tool.windowClass, opening, frame.x(), frame.y(), frame.width(),
                         frame.height(), inside.x(), inside.y());
            if (tool.owned && opening == 0) {
                expectStaysAboveAfterAClickOnTheMainWindow(rig, w);
                expectMinimisesAlone(rig, w);
            }
            if (opening == 0) {
                first = frame;
                // Nothing stored: centred once, by the size it shows with.
                EXPECT_FALSE(shown.placedBeforeItsSize())
                    << "placed before its layout gave it its size";
                // The title bar, between the frame's top and the inside, on
                // the screen; the main window's menus free.
                EXPECT_TRUE(
                    area.contains(QRect(frame.topLeft(), QPoint(frame.right(), inside.top()))))
                    << ::testing::PrintToString(frame) << " on " << ::testing::PrintToString(area);
                EXPECT_FALSE(frame.intersects(menuBar))
                    << ::testing::PrintToString(frame) << " over the menu bar "
                    << ::testing::PrintToString(menuBar);
                // Centred over the main window, where it fits there.
                if (tool.centred &&
                    mainFrame.contains(frame.translated(mainFrame.center() - frame.center()))) {
                    EXPECT_LE(std::abs(frame.center().x() - mainFrame.center().x()),
                              1 + TolerancePx)
                        << ::testing::PrintToString(frame) << " over "
                        << ::testing::PrintToString(mainFrame);
                    EXPECT_LE(std::abs(frame.center().y() - mainFrame.center().y()),
                              1 + TolerancePx)
                        << ::testing::PrintToString(frame) << " over "
                        << ::testing::PrintToString(mainFrame);
                }
            } else {
                EXPECT_LE(std::abs(frame.x() - first.x()), TolerancePx)
                    << ::testing::PrintToString(frame) << " first "
                    << ::testing::PrintToString(first);
                EXPECT_LE(std::abs(frame.y() - first.y()), TolerancePx)
                    << ::testing::PrintToString(frame) << " first "
                    << ::testing::PrintToString(first);
            }
            // The operator's close box; the window is gone, or hidden when
            // it lives on hidden.
            QPointer<QWidget> closing = w;
            const bool deletes = w->testAttribute(Qt::WA_DeleteOnClose);
            w->close();
            // What the close let go goes as the close box's event returns to
            // the event loop (the tag finder lets itself go so).
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ASSERT_TRUE(
                rig.waitFor([&] { return !closing || (!deletes && !closing->isVisible()); }));
        }
    }
}

using shippedconfigs::optionalText;

// The program against the shipped simulator configuration `name` (none: the
// simulator's default HF reader), as `scripts/run.sh NAME` starts it, with
// `moreIni` added to its settings file.
std::unique_ptr<ProgramRig> startRig(const char *name, quint16 deviceType,
                                     const QString &moreIni = {})
{
    DeviceConfig device;
    QString ini, args;
    if (name) {
        QString error;
        const std::optional<SimConfig> config =
            SimConfigReader::readFile(shippedconfigs::path(name, ".json"), &error);
        EXPECT_TRUE(config) << error.toStdString();
        if (!config)
            return nullptr;
        device = config->devices.front();
        ini = optionalText(name, ".ini");
        args = optionalText(name, ".args").trimmed();
    }
    ini += moreIni;
    auto rig = std::make_unique<ProgramRig>(
        device, LinkKind::TcpServer, ini,
        QStringLiteral("placement %1").arg(QLatin1String(name ? name : "hf")), nullptr, args);
    EXPECT_TRUE(rig->started);
    if (!rig->started)
        return nullptr;
    rig->start();
    EXPECT_TRUE(rig->waitFor([&] {
        return rig->app->readerState.identity.deviceType == deviceType;
    })) << rig->boxes.join('\n').toStdString();
    return rig;
}

TEST(ToolWindowsFramed, HfReaderWindowsOpenFreeOfTheMenusAndComeBackInPlace)
{
    if (!onX11())
        GTEST_SKIP() << "needs X11 with a window manager; "
                        "ToolWindowPlacement.UnderAWindowManager runs it";
    const std::unique_ptr<ProgramRig> rig = startRig(nullptr, 0x2026);
    ASSERT_TRUE(rig);
    checkPlacement(*rig, {{"frmReaderSettings", item("mnuConfig"), false},
                          {"frmPolling", item("mnuShowPolling")},
                          {"frmNoiseMonitor", registered("frmNoiseMonitor")},
                          {"frmPutTagsIntoAbox", item("mnuPutTagsIntoAbox")}});

    // A run of the configuration program unloads the open bus window and
    // shows it again when it ends: it comes back where it stood.
    BusDevicesWindows &bus = *rig->window->busDevicesWindows();
    item("mnuShowPolling")(*rig);
    ASSERT_TRUE(rig->waitFor([&] { return settled(bus.pollingWindow()); }));
    const QPoint stands = managedFrame(bus.pollingWindow())->topLeft();
    for (int run = 1; run <= 2; ++run) {
        bus.unloadPollingWindow();
        bus.showPollingWindow();
        ASSERT_TRUE(rig->waitFor([&] { return settled(bus.pollingWindow()); }));
        EXPECT_EQ(managedFrame(bus.pollingWindow())->topLeft(), stands) << run;
    }
}

// A window opened by its menu item (or another command) and framed.
QWidget *openFramed(ProgramRig &rig, const char *windowClass,
                    const std::function<void(ProgramRig &)> &open)
{
    ShownWindow shown(windowClass);
    open(rig);
    EXPECT_TRUE(rig.waitFor([&] { return settled(shown.window()); }))
        << windowClass << (shown.window() ? " shown but not framed" : " not shown") << "; "
        << rig.boxes.join('\n').toStdString();
    return settled(shown.window()) ? shown.window() : nullptr;
}

// The windows of the HF reader that open from a reply or a pin: the plot
// of a sample message, the reader settings window while its pin box is
// pressed (then owned by the main window).
TEST(ToolWindowsFramed, HfReaderWindowsOwnedByTheMainWindowStayAboveIt)
{
    if (!onX11())
        GTEST_SKIP() << "needs X11 with a window manager; "
                        "ToolWindowPlacement.UnderAWindowManager runs it";
    const std::unique_ptr<ProgramRig> rig = startRig(nullptr, 0x2026);
    ASSERT_TRUE(rig);
    ASSERT_TRUE(rig->waitFor([&] { return settled(rig->window); }));
    QWidget *plot = openFramed(*rig, "frmPlot",
                               [](ProgramRig &r) { r.app->commandSender.sendBusCommand(145, {}); });
    ASSERT_TRUE(plot);
    expectStaysAboveAfterAClickOnTheMainWindow(*rig, plot);
    plot->close();

    auto *settings =
        static_cast<frmReaderSettings *>(openFramed(*rig, "frmReaderSettings", item("mnuConfig")));
    ASSERT_TRUE(settings);
    settings = static_cast<frmReaderSettings *>(
        openFramed(*rig, "frmReaderSettings", [settings](ProgramRig &) {
            ASSERT_FALSE(settings->chkOnTop->isChecked());
            settings->chkOnTop->click();
        }));
    ASSERT_TRUE(settings);
    expectStaysAboveAfterAClickOnTheMainWindow(*rig, settings);
    settings->chkOnTop->click();
    EXPECT_TRUE(rig->waitFor([&] { return !settings->isVisible(); }));
}

// The Gen2 reader's tool windows, which stay above the main window and
// minimise alone: the bus window, HF diagnosis, power sweep and the
// spectrum (which restarts the reader, so it comes last).
TEST(ToolWindowsFramed, Gen2ReaderWindowsStayAboveTheMainWindowAndMinimiseAlone)
{
    if (!onX11())
        GTEST_SKIP() << "needs X11 with a window manager; "
                        "ToolWindowPlacement.UnderAWindowManager runs it";
    const std::unique_ptr<ProgramRig> rig = startRig("gen2", 0x2101);
    ASSERT_TRUE(rig);
    ASSERT_TRUE(rig->waitFor([&] { return settled(rig->window); }));
    const struct
    {
        std::function<void(ProgramRig &)> open;
        const char *windowClass;
    } windows[] = {{item("mnuShowPolling"), "frmPolling"},
                   {item("mnuViewHfDiagnostics"), "frmHfDiagnostics"},
                   {item("mnuPowerSweapReadTest"), "frmSweapTest"},
                   {item("mnuShowDowserWindow"), "frmDowser"},
                   {item("mnuShowFFT"), "frmFFT"}};
    for (const auto &w : windows) {
        SCOPED_TRACE(w.windowClass);
        QWidget *tool = openFramed(*rig, w.windowClass, w.open);
        ASSERT_TRUE(tool);
        expectStaysAboveAfterAClickOnTheMainWindow(*rig, tool);
        expectMinimisesAlone(*rig, tool);
        QPointer<QWidget> closing = tool;
        tool->close();
        ASSERT_TRUE(rig->waitFor([&] { return !closing || !closing->isVisible(); }));
    }
}

// The Gen2 reader's tool windows open centred and come back in place; the
// tag finder stores its place as the others do.
TEST(ToolWindowsFramed, Gen2ReaderWindowsOpenCentredAndComeBackInPlace)
{
    if (!onX11())
        GTEST_SKIP() << "needs X11 with a window manager; "
                        "ToolWindowPlacement.UnderAWindowManager runs it";
    ScopedEnv config("XDG_CONFIG_HOME", testsupport::freshDir("placement gen2 config").toUtf8());
    const std::unique_ptr<ProgramRig> rig = startRig("gen2", 0x2101);
    ASSERT_TRUE(rig);
    EXPECT_EQ(rig->app->windows.getSettingNumber(QStringLiteral("DOWSERWINDOW"),
                                                 QStringLiteral("left"), -1),
              -1);
    checkPlacement(*rig, {{"frmDowser", item("mnuShowDowserWindow"), true, true},
                          {"frmSweapTest", item("mnuPowerSweapReadTest"), true, true},
                          {"frmHfDiagnostics", item("mnuViewHfDiagnostics"), true, true}});
    EXPECT_NE(rig->app->windows.getSettingNumber(QStringLiteral("DOWSERWINDOW"),
                                                 QStringLiteral("left"), -1),
              -1)
        << "the Dowser stored no place";
}

// The bus window shown at start ([Options] ShowPollingWindow) with nothing
// stored: centred over the maximised main window, and above it.
TEST(ToolWindowsFramed, BusWindowShownAtStartIsCentredOverTheMainWindowAndAboveIt)
{
    if (!onX11())
        GTEST_SKIP() << "needs X11 with a window manager; "
                        "ToolWindowPlacement.UnderAWindowManager runs it";
    // A store of its own: nothing stored from the other cases.
    ScopedEnv config("XDG_CONFIG_HOME", testsupport::freshDir("placement start config").toUtf8());
    auto rig = std::make_unique<ProgramRig>(DeviceConfig(), LinkKind::TcpServer,
                                            QStringLiteral("[Options]\nShowPollingWindow=-1\n"),
                                            QStringLiteral("placement bus at start"));
    ASSERT_TRUE(rig->started);
    rig->start();
    BusDevicesWindows &bus = *rig->window->busDevicesWindows();
    // The reader's identity has come (and with it the version tip, which a
    // click on its spot of the main window would meet instead).
    ASSERT_TRUE(rig->waitFor([&] {
        return rig->window->isMaximized() && settled(rig->window) && settled(bus.pollingWindow()) &&
               rig->app->readerState.identity.deviceType != 0;
    })) << rig->boxes.join('\n').toStdString();
    const QRect main = *managedFrame(rig->window);
    const QRect own = *managedFrame(bus.pollingWindow());
    EXPECT_LE(std::abs(own.center().x() - main.center().x()), 1 + TolerancePx)
        << ::testing::PrintToString(own) << " over " << ::testing::PrintToString(main);
    EXPECT_LE(std::abs(own.center().y() - main.center().y()), 1 + TolerancePx)
        << ::testing::PrintToString(own) << " over " << ::testing::PrintToString(main);
    expectStaysAboveAfterAClickOnTheMainWindow(*rig, bus.pollingWindow());
}

// The main window, maximised, hides while the configuration program runs
// (a stand-in that ends at once) and shows again maximised; the program's
// end stores it maximised, so the next start is.
TEST(ToolWindowsFramed, MainWindowStaysMaximisedOverAHandOverToTheConfigurationProgram)
{
    if (!onX11())
        GTEST_SKIP() << "needs X11 with a window manager; "
                        "ToolWindowPlacement.UnderAWindowManager runs it";
    ScopedEnv config("XDG_CONFIG_HOME",
                     testsupport::freshDir("placement hand-over config").toUtf8());
    // A reader the configuration program serves (the item is disabled for
    // the default long-range HF reader), its identity known: the item's
    // state is the reader's.
    const std::unique_ptr<ProgramRig> rig =
        startRig("gen2", 0x2101, QStringLiteral("[Stelvane]\nShowStartMessage=0\n"));
    ASSERT_TRUE(rig);
    ASSERT_TRUE(rig->waitFor([&] { return rig->window->isMaximized() && settled(rig->window); }));
    const QRect maximised = *managedFrame(rig->window);
    rig->app->stelvanePath = QStringLiteral(STANDIN_PATH);
    rig->app->stelvaneAvailable = true;
    rig->window->commands().applyMenuVisibility();
    rig->window->commands().updateUiState();
    QAction *start =
        rig->window->commands().menus().action(QStringLiteral("mnuReaderStartStelvane"));
    ASSERT_TRUE(start && start->isVisible());
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        ShowHideLog shown(rig->window);
        // The item is enabled once the connection is open again (after the
        // first run it reopens); a trigger before does nothing.
        item("mnuReaderStartStelvane")(*rig);
        ASSERT_TRUE(shown.saw("hide") && shown.saw("show"))
            << "the main window did not hide; " << rig->boxes.join('\n').toStdString();
        // The frame comes in several words of the window system (the
        // inside's place and size, the frame's extents): the one it settles
        // on is the maximised frame it had.
        std::optional<QRect> frame;
        EXPECT_TRUE(rig->waitFor([&] {
            frame = managedFrame(rig->window);
            return frame == maximised;
        })) << "framed at "
            << (frame ? ::testing::PrintToString(*frame) : "nothing") << ", not at "
            << ::testing::PrintToString(maximised);
        EXPECT_TRUE(rig->window->isMaximized());
    }
    // The operator's close ends the program, which stores the placement.
    rig->window->close();
    EXPECT_EQ(rig->app->windows.getSettingNumber(QStringLiteral("MAINWINDOW"),
                                                 QStringLiteral("windowState"), -1),
              Windows::StateMaximised);
}

TEST(ToolWindowsFramed, UhfReaderWindowsOpenFreeOfTheMenusAndComeBackInPlace)
{
    if (!onX11())
        GTEST_SKIP() << "needs X11 with a window manager; "
                        "ToolWindowPlacement.UnderAWindowManager runs it";
    const std::unique_ptr<ProgramRig> rig = startRig("uhf", 0x2072);
    ASSERT_TRUE(rig);
    ZubSettingsWindow &zub = rig->window->zubSettings();
    // The power presets open from the configuration window's advanced area,
    // behind the login (the run's user name and test password).
    WhenAnyShown<frmLogin> login([](frmLogin *l) {
        l->txtPassword->setText(QStringLiteral("tavro-demo"));
        l->cmdOK->click();
    });
    const auto powerPresets = [&zub](ProgramRig &rig) {
        if (!zub.window() || !zub.window()->isVisible()) {
            item("mnuConfig")(rig);
            ASSERT_TRUE(rig.waitFor([&] { return zub.window() && zub.window()->isVisible(); }));
        }
        frmZubSettings *w = zub.window();
        if (!w->cmdPowerTab->isVisible())
            w->cmdAdvanced->click();
        ASSERT_TRUE(w->cmdPowerTab->isVisible());
        w->cmdPowerTab->click();
    };
    checkPlacement(*rig, {{"frmZubSettings", item("mnuConfig")},
                          {"frmZubPowerTab", powerPresets},
                          {"frmNoiseMonitor", registered("frmNoiseMonitor")}});
}

// The operator moves the UHF configuration window and closes it; the
// program ends (its shutdown saves the hidden window again) and starts
// again: the window comes back where the operator left it, run after run.
TEST(ToolWindowsFramed, UhfConfigurationWindowKeepsItsPlaceOverRuns)
{
    if (!onX11())
        GTEST_SKIP() << "needs X11 with a window manager; "
                        "ToolWindowPlacement.UnderAWindowManager runs it";
    const QPoint moved(150, 280);
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        std::unique_ptr<ProgramRig> rig = startRig("uhf", 0x2072);
        ASSERT_TRUE(rig);
        ZubSettingsWindow &zub = rig->window->zubSettings();
        item("mnuConfig")(*rig);
        ASSERT_TRUE(rig->waitFor([&] { return zub.window() && settled(zub.window()); }));
        frmZubSettings *w = zub.window();
        if (run == 0) {
            // Dragged by its title bar: the window system moves the frame.
            w->windowHandle()->setFramePosition(moved);
            ASSERT_TRUE(rig->waitFor([&] { return managedFrame(w)->topLeft() == moved; }))
                << ::testing::PrintToString(*managedFrame(w));
        } else {
            const QRect frame = *managedFrame(w);
            EXPECT_LE(std::abs(frame.x() - moved.x()), TolerancePx)
                << ::testing::PrintToString(frame);
            EXPECT_LE(std::abs(frame.y() - moved.y()), TolerancePx)
                << ::testing::PrintToString(frame);
        }
        // The close box hides the window; the window manager lets it go
        // (it is no longer framed) before the program ends, as it does
        // while an operator works on.
        w->close();
        ASSERT_EQ(zub.window(), w);
        ASSERT_TRUE(rig->waitFor(
            [&] { return !w->isVisible() && w->windowHandle()->frameMargins().isNull(); }));
        // The main window's close box ends the program.
        rig->window->close();
        rig.reset();
    }
}

TEST(ToolWindowsFramed, ConcentratorWindowOpensFreeOfTheMenusAndComesBackInPlace)
{
    if (!onX11())
        GTEST_SKIP() << "needs X11 with a window manager; "
                        "ToolWindowPlacement.UnderAWindowManager runs it";
    const std::unique_ptr<ProgramRig> rig = startRig("hob", 0x2046);
    ASSERT_TRUE(rig);
    checkPlacement(*rig, {{"frmHobSettings", item("mnuConfig")}});

    // Its own GET brings the window to the front where it stands.
    HobSettingsWindows &hob = rig->window->hobSettings();
    item("mnuConfig")(*rig);
    ASSERT_TRUE(rig->waitFor([&] { return hob.window() && settled(hob.window()); }));
    const QPoint stands = managedFrame(hob.window())->topLeft();
    int replies = 0;
    const QObject counting;
    QObject::connect(&rig->app->hob, &CHob::configurationReceived, &counting,
                     [&replies] { ++replies; });
    for (int get = 1; get <= 3; ++get) {
        hob.window()->cmdRequest->click();
        ASSERT_TRUE(rig->waitFor([&] { return replies == get && settled(hob.window()); }));
        EXPECT_EQ(managedFrame(hob.window())->topLeft(), stands) << get;
    }
}

// ---- The launcher ---------------------------------------------------------------

TEST(ToolWindowPlacement, UnderAWindowManager)
{
    for (const char *tool : {"Xvfb", "openbox", "xdotool", "xprop", "xwininfo", "wmctrl"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed (scripts/deps.sh installs it)";
    if (onX11())
        GTEST_SKIP() << "already running on X11";

    // An X server of its own on a free display (Xvfb picks the number and
    // writes it to its standard output).
    QProcess server;
    server.start(QStandardPaths::findExecutable(QStringLiteral("Xvfb")),
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                  QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                  QStringLiteral("1280x1024x24")});
    ASSERT_TRUE(server.waitForStarted());
    QByteArray number;
    ASSERT_TRUE(testsupport::DeliveredWait::until(
        [&] {
            number += server.readAllStandardOutput();
            return number.contains('\n');
        },
        60000));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), u':' + QString::fromLatin1(number.trimmed()));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), testsupport::freshDir("openbox-cache placement"));
    // A registry of its own: the first openings find nothing stored.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), testsupport::freshDir("placement config"));

    // Openbox runs its start-up command once it manages the screen; the
    // command's line on its output says so.
    const QByteArray ready = "tavro-window-manager-ready";
    QProcess manager;
    manager.setProcessEnvironment(env);
    manager.setProcessChannelMode(QProcess::MergedChannels);
    manager.start(QStandardPaths::findExecutable(QStringLiteral("openbox")),
                  {QStringLiteral("--sm-disable"), QStringLiteral("--startup"),
                   QStringLiteral("echo ") + QString::fromLatin1(ready)});
    ASSERT_TRUE(manager.waitForStarted());
    QByteArray said;
    ASSERT_TRUE(testsupport::DeliveredWait::until(
        [&] {
            said += manager.readAll();
            return said.contains(ready);
        },
        60000))
        << said.toStdString();

    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=ToolWindowsFramed.*")});
    ASSERT_TRUE(testsupport::DeliveredWait::until(
        [&] { return child.state() == QProcess::NotRunning; }, 240000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 9 tests."))) << output.toStdString();

    manager.terminate();
    manager.waitForFinished(5000);
    server.terminate();
    server.waitForFinished(5000);
}

} // namespace
