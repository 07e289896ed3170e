// Where the tool windows open, in the program as main() builds it against
// the simulator, on X11 under a window manager (which frames each window
// some time after it shows): each first opening has its title bar on the
// screen and leaves the main window's menu bar free, and each window opened
// and closed five times comes back where it was. The launcher at the end
// starts Xvfb and openbox and runs the framed cases in a child process on
// that display, with a settings folder of its own.

#include "BusDevicesWindows.h"
#include "MainCommands.h"
#include "MainMenuBar.h"
#include "ProgramRig.h"
#include "ShippedConfigs.h"
#include "ShowHideLog.h"
#include "SimConfigReader.h"
#include "ZubOptionWindows.h"
#include "ZubSettingsWindow.h"
#include "frmHobSettings.h"
#include "frmLogin.h"
#include "frmPolling.h"
#include "frmZubSettings.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QWindow>

#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

// Readable failures: rectangles as numbers.
void PrintTo(const QRect &rect, std::ostream *os)
{
    *os << rect.x() << "," << rect.y() << " " << rect.width() << "x" << rect.height();
}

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
    void forget() { m_window = nullptr; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType() &&
            qstrcmp(watched->metaObject()->className(), m_className) == 0 &&
            static_cast<QWidget *>(watched)->isWindow())
            m_window = static_cast<QWidget *>(watched);
        return false;
    }

private:
    const char *m_className;
    QPointer<QWidget> m_window;
};

struct ToolWindow
{
    const char *windowClass;
    // Opens it as the operator does (a menu item, a button).
    std::function<void(ProgramRig &)> open;
    // Owned by the main window, so a click on the main window does not bury
    // it (the reader settings window is owned only while its pin box is
    // pressed).
    bool owned = true;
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
            if (tool.owned)
                EXPECT_EQ(w->parentWidget() ? w->parentWidget()->window() : nullptr,
                          static_cast<QWidget *>(rig.window));
            if (opening == 0) {
                first = frame;
                // The title bar, between the frame's top and the inside, on
                // the screen; the main window's menus free.
                EXPECT_TRUE(
                    area.contains(QRect(frame.topLeft(), QPoint(frame.right(), inside.top()))))
                    << ::testing::PrintToString(frame) << " on " << ::testing::PrintToString(area);
                EXPECT_FALSE(frame.intersects(menuBar))
                    << ::testing::PrintToString(frame) << " over the menu bar "
                    << ::testing::PrintToString(menuBar);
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
            ASSERT_TRUE(
                rig.waitFor([&] { return !closing || (!deletes && !closing->isVisible()); }));
        }
    }
}

using shippedconfigs::optionalText;

// The program against the shipped simulator configuration `name` (none: the
// simulator's default HF reader), as `scripts/run.sh NAME` starts it.
std::unique_ptr<ProgramRig> startRig(const char *name, quint16 deviceType)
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
    for (const char *tool : {"Xvfb", "openbox"})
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
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 4 tests."))) << output.toStdString();

    manager.terminate();
    manager.waitForFinished(5000);
    server.terminate();
    server.waitForFinished(5000);
}

} // namespace
