#include "Windows.h"
#include "RegistryStore.h"
#include "WindowKeys.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

// Readable failures: sizes and rectangles as numbers.
void PrintTo(const QSize &size, std::ostream *os)
{
    *os << size.width() << "x" << size.height();
}

void PrintTo(const QRect &rect, std::ostream *os)
{
    *os << rect.x() << "," << rect.y() << " " << rect.width() << "x" << rect.height();
}

namespace {

struct Fixture
{
    explicit Fixture(const QString &name)
        : dir(testsupport::freshDir(name))
        , store("tavro", dir + "/registry.ini", dir + "/registry-machine.ini")
        , windows(&store)
    {}
    QString dir;
    RegistryStore store;
    Windows windows;
};

} // namespace

TEST(Windows, SavesMeasuresOnlyInNormalStateAndNumbersWithDefaults)
{
    Fixture f("windows-save");
    f.windows.savePlacement(windowkeys::frmMonitor, Windows::StateNormal, {150, 300, 4500, 6000});
    f.windows.savePlacement(windowkeys::frmMonitor, Windows::StateMinimised, {1, 2, 3, 4});
    EXPECT_EQ(f.store.userValue("Tavro\\MONITORWINDOW", "windowState"), QString("1"));
    EXPECT_EQ(f.store.userValue("Tavro\\MONITORWINDOW", "left"), QString("150"));
    EXPECT_EQ(f.store.userValue("Tavro\\MONITORWINDOW", "height"), QString("6000"));

    EXPECT_EQ(f.windows.getSettingNumber(windowkeys::frmPolling, "OnTop", 7), 7);
    f.windows.saveSettingNumber(windowkeys::frmPolling, "OnTop", -1);
    EXPECT_EQ(f.windows.getSettingNumber(windowkeys::frmPolling, "ontop", 7), -1);
    f.store.setUserValue("Tavro\\POLLINGCONFIGURATIONWINDOW", "OnTop", "yes");
    EXPECT_EQ(f.windows.getSettingNumber(windowkeys::frmPolling, "OnTop", 7), 7);
    EXPECT_EQ(windowkeys::frmTagBox(12), "CaptureBox12");
}

TEST(Windows, RestorePlans)
{
    Fixture f("windows-plan");
    const QString key = windowkeys::frmData;

    // Nothing stored: the main window opens maximised, others report it.
    Windows::RestorePlan p = f.windows.planRestore(key, false, true);
    EXPECT_TRUE(p.setMaximised);
    EXPECT_FALSE(p.normal);
    EXPECT_FALSE(p.nothingStored);
    p = f.windows.planRestore(key, false, false);
    EXPECT_TRUE(p.nothingStored);
    EXPECT_FALSE(p.left || p.top || p.width || p.height);

    // Closed minimised after a normal run: restored normal at the old place.
    f.windows.savePlacement(key, Windows::StateNormal, {15, 30, 450, 600});
    f.windows.savePlacement(key, Windows::StateMinimised, {});
    p = f.windows.planRestore(key, false, true);
    EXPECT_FALSE(p.setMaximised);
    EXPECT_TRUE(p.normal);
    EXPECT_EQ(p.left, 15);
    EXPECT_EQ(p.height, 600);
    p = f.windows.planRestore(key, true, false);
    EXPECT_EQ(p.top, 30);
    EXPECT_FALSE(p.width);

    // A left of exactly -1 counts as not stored.
    f.windows.saveSettingNumber(key, "left", -1);
    p = f.windows.planRestore(key, true, false);
    EXPECT_TRUE(p.nothingStored);
    EXPECT_FALSE(p.left);
    EXPECT_EQ(p.top, 30);

    // Closed maximised: only a restore with the maximise flag maximises.
    f.windows.savePlacement(key, Windows::StateMaximised, {});
    EXPECT_TRUE(f.windows.planRestore(key, false, true).setMaximised);
    EXPECT_FALSE(f.windows.planRestore(key, false, false).setMaximised);
}

TEST(Windows, WidgetsRoundTripAndCentre)
{
    Fixture f("windows-widgets");
    QMainWindow main;
    main.setGeometry(100, 100, 800, 600);
    f.windows.setMainWindow(&main);

    QWidget tool;
    tool.resize(200, 100);
    f.windows.restorePositionOrCentre(&tool, windowkeys::frmHttp);
    const QRect mainFrame = main.frameGeometry();
    EXPECT_EQ(tool.frameGeometry().center().x() / 2, mainFrame.center().x() / 2);
    EXPECT_EQ(tool.frameGeometry().center().y() / 2, mainFrame.center().y() / 2);

    tool.setGeometry(40, 60, 320, 240);
    f.windows.saveWindowPosition(&tool, windowkeys::frmHttp);
    const double tpx = 1440.0 / tool.logicalDpiX();
    EXPECT_EQ(f.windows.getSettingNumber(windowkeys::frmHttp, "left", 0),
              qRound(tool.frameGeometry().x() * tpx));

    QWidget again;
    again.resize(10, 10);
    EXPECT_FALSE(f.windows.restoreWindowPosition(&again, windowkeys::frmHttp, false, false));
    EXPECT_EQ(again.frameGeometry(), tool.frameGeometry());

    // A form inside the main window is placed by its subwindow.
    QMdiArea area;
    area.resize(600, 400);
    QWidget *form = new QWidget;
    QMdiSubWindow *sub = area.addSubWindow(form);
    sub->setGeometry(30, 20, 200, 150);
    f.windows.saveWindowPosition(form, windowkeys::frmMonitor);
    sub->setGeometry(0, 0, 50, 50);
    f.windows.restoreWindowOrCentre(form, windowkeys::frmMonitor);
    EXPECT_EQ(sub->geometry(), QRect(30, 20, 200, 150));
}

// A tool window loaded hidden takes its size from its layout when it shows:
// with nothing stored it is centred once, then, by that size. Before, it has
// had no placement: none is under way for a size it never shows with, and
// saving it (closed without showing) stores none.
TEST(Windows, AWindowSizedByItsLayoutIsCentredOnceWhenItShows)
{
    Fixture f("windows-centred-once");
    QMainWindow main;
    main.setGeometry(100, 100, 800, 600);
    f.windows.setMainWindow(&main);

    QWidget tool(&main, Qt::Window);
    auto *layout = new QVBoxLayout(&tool);
    auto *content = new QWidget;
    content->setMinimumSize(500, 300);
    layout->addWidget(content);
    f.windows.restorePositionOrCentre(&tool, windowkeys::frmHttp);
    EXPECT_FALSE(tool.testAttribute(Qt::WA_Moved)) << "placed before its layout sized it";
    f.windows.saveWindowPosition(&tool, windowkeys::frmHttp);
    EXPECT_EQ(f.windows.getSettingNumber(windowkeys::frmHttp, "left", -1), -1);

    tool.show();
    EXPECT_GE(tool.width(), 500);
    const QPoint centre = Windows::outerGeometry(&tool).center();
    const QPoint over = Windows::outerGeometry(&main).center();
    // Within the rounding of both centres.
    EXPECT_LE(std::abs(centre.x() - over.x()), 2) << Windows::outerGeometry(&tool).x();
    EXPECT_LE(std::abs(centre.y() - over.y()), 2) << Windows::outerGeometry(&tool).y();
}

TEST(Windows, ARestoredWindowStaysOnTheScreen)
{
    Fixture f("windows-on-screen");
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget stored;
    // Saved on a larger screen: its bottom-right corner beyond this one's.
    stored.setGeometry(area.right() - 100, area.bottom() - 50, 320, 240);
    f.windows.saveWindowPosition(&stored, windowkeys::frmHttp);
    for (const bool positionOnly : {false, true}) {
        SCOPED_TRACE(positionOnly);
        QWidget again;
        again.resize(320, 240);
        f.windows.restoreWindowPosition(&again, windowkeys::frmHttp, positionOnly, false);
        EXPECT_TRUE(area.contains(again.frameGeometry()))
            << again.frameGeometry().x() << "," << again.frameGeometry().y();
        EXPECT_EQ(again.frameGeometry().right(), area.right());
        EXPECT_EQ(again.frameGeometry().bottom(), area.bottom());
    }
}

namespace {

// How long a window manager may take to frame a shown window before the test
// gives up with a message.
constexpr std::chrono::milliseconds kFrameDeadline{10000};

// Tells when a window manager has framed a shown window: it reparents the
// window into its frame and moves it there, so Qt reports a move (or resize)
// after which the frame geometry differs from the window's own. Watches from
// before the show, so an early frame is not missed.
class FrameWatch : public QObject
{
public:
    explicit FrameWatch(QWidget *window)
        : m_window(window)
    {
        window->installEventFilter(this);
    }

    // Runs events until the window is framed or the deadline has passed;
    // true when framed.
    bool waitUntilFramed(std::chrono::milliseconds deadline)
    {
        if (m_framed)
            return true;
        QEventLoop loop;
        m_loop = &loop;
        QTimer::singleShot(deadline, &loop, &QEventLoop::quit);
        loop.exec();
        m_loop = nullptr;
        return m_framed;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window)
            return false;
        const QEvent::Type type = event->type();
        if (type == QEvent::Show) {
            m_shown = true;
        } else if (m_shown && (type == QEvent::Move || type == QEvent::Resize) &&
                   m_window->frameGeometry() != m_window->geometry()) {
            m_framed = true;
            if (m_loop)
                m_loop->quit();
        }
        return false;
    }

private:
    QWidget *m_window;
    QEventLoop *m_loop = nullptr;
    bool m_shown = false;
    bool m_framed = false;
};

// Opens a window of a fixed design size three times the way a program run
// does (restore on load, show, save on close) and gives the stored outer
// measures, the inner size it had while shown and its frame on the screen.
// With `framed`, each run waits for the window manager's frame before it
// saves, as an operator's window is framed long before it is closed.
struct Cycle
{
    int storedWidth;
    int storedHeight;
    QSize shown;
    int storedLeft;
    int storedTop;
    QRect frame;
};

std::vector<Cycle> runThreeWindowCycles(Fixture &f, bool framed = false)
{
    std::vector<Cycle> cycles;
    for (int run = 0; run < 3; ++run) {
        QWidget window;
        window.setWindowTitle(QStringLiteral("placement"));
        window.resize(300, 200);
        FrameWatch watch(&window);
        f.windows.restoreWindowOrCentre(&window, windowkeys::frmHttp);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        if (framed && !watch.waitUntilFramed(kFrameDeadline)) {
            ADD_FAILURE() << "run " << run << ": no window manager framed the window within "
                          << kFrameDeadline.count() << " ms";
            return cycles;
        }
        f.windows.saveWindowPosition(&window, windowkeys::frmHttp);
        cycles.push_back(
            {f.windows.getSettingNumber(windowkeys::frmHttp, "width", -1),
             f.windows.getSettingNumber(windowkeys::frmHttp, "height", -1), window.size(),
             f.windows.getSettingNumber(windowkeys::frmHttp, "left", -1),
             f.windows.getSettingNumber(windowkeys::frmHttp, "top", -1), window.frameGeometry()});
        window.close();
    }
    return cycles;
}

void expectTheSameThreeRuns(const std::vector<Cycle> &cycles)
{
    ASSERT_EQ(cycles.size(), 3u);
    for (const Cycle &c : cycles) {
        EXPECT_EQ(c.shown, QSize(300, 200)) << QGuiApplication::platformName().toStdString();
        EXPECT_EQ(c.storedWidth, cycles[0].storedWidth);
        EXPECT_EQ(c.storedHeight, cycles[0].storedHeight);
        EXPECT_EQ(c.storedLeft, cycles[0].storedLeft);
        EXPECT_EQ(c.storedTop, cycles[0].storedTop);
        EXPECT_EQ(c.frame, cycles[0].frame);
    }
}

// An X server of its own on a free display (Xvfb picks the number and writes
// it to its standard output), ended with the test.
class VirtualDisplay
{
public:
    // Empty when Xvfb is not installed.
    static QString program() { return QStandardPaths::findExecutable(QStringLiteral("Xvfb")); }

    VirtualDisplay()
    {
        m_server.start(program(), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                   QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                   QStringLiteral("-screen"), QStringLiteral("0"),
                                   QStringLiteral("1024x768x24")});
        if (!m_server.waitForStarted(10000))
            return;
        QByteArray number;
        while (!number.contains('\n') && m_server.waitForReadyRead(10000))
            number += m_server.readAllStandardOutput();
        if (number.contains('\n'))
            m_name = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
    }
    ~VirtualDisplay()
    {
        m_server.terminate();
        m_server.waitForFinished(5000);
    }

    // ":<n>", or empty when the server did not come up.
    QString name() const { return m_name; }

    // The environment of a program on this display, on Qt's X11 platform.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), m_name);
        return env;
    }

private:
    QProcess m_server;
    QString m_name;
};

// Runs this binary's cases matching `filter` in a process of their own on
// `env` and expects `count` of them to pass.
void expectChildPasses(const QProcessEnvironment &env, const QString &filter, int count = 1)
{
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=") + filter});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    const QString passed = count == 1 ? QStringLiteral("[  PASSED  ] 1 test.")
                                      : QStringLiteral("[  PASSED  ] %1 tests.").arg(count);
    EXPECT_TRUE(output.contains(passed)) << output.toStdString();
}

} // namespace

// Runs with whatever platform the process has (offscreen in the suite, xcb
// when the Xvfb test below starts this binary on a virtual display).
TEST(WindowsShown, ThreeRunsKeepTheSize)
{
    Fixture f("windows-shown-" + QGuiApplication::platformName());
    expectTheSameThreeRuns(runThreeWindowCycles(f));
}

TEST(WindowsShown, ThreeRunsKeepTheSizeUnderXvfb)
{
    if (VirtualDisplay::program().isEmpty())
        GTEST_SKIP() << "Xvfb is not installed (scripts/deps.sh installs it); the X11 run is "
                        "skipped";
    if (QGuiApplication::platformName() == QStringLiteral("xcb"))
        GTEST_SKIP() << "already running on X11";

    const VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb reported no display";
    expectChildPasses(display.environment(), QStringLiteral("WindowsShown.ThreeRunsKeepTheSize"));
}

// On X11 under a window manager, which frames each window some time after it
// is shown: each run saves once the frame is there. Started by the test below
// on its own display; elsewhere it needs a desktop with a window manager.
TEST(WindowsFramed, ThreeRunsKeepThePlaceAndTheSize)
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "needs X11 with a window manager; "
                        "WindowsShown.ThreeRunsKeepThePlaceUnderAWindowManager runs it";
    Fixture f("windows-framed");
    const std::vector<Cycle> cycles = runThreeWindowCycles(f, true);
    expectTheSameThreeRuns(cycles);
    ASSERT_FALSE(cycles.empty());
    // The manager's frame is part of the stored outer size.
    EXPECT_GT(cycles[0].frame.height(), 200);
    EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(cycles[0].frame));
}

// A placement stored beyond the screen's bottom-right corner (another, larger
// screen): whichever restore a window uses, its frame ends inside the
// available area once the manager has framed it, there again on the next run.
TEST(WindowsFramed, ARestoredWindowKeepsItsFrameOnTheScreen)
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "needs X11 with a window manager; "
                        "WindowsShown.ThreeRunsKeepThePlaceUnderAWindowManager runs it";
    Fixture f("windows-framed-on-screen");
    const QString key = windowkeys::frmPolling;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const std::pair<const char *, std::function<void(QWidget *)>> restores[] = {
        {"position and size", [&](QWidget *w) { f.windows.restoreWindowOrCentre(w, key); }},
        {"position only", [&](QWidget *w) { f.windows.restorePositionOrCentre(w, key); }},
        {"pinned", [&](QWidget *w) { f.windows.restorePinnedPosition(w, key); }},
    };
    for (const auto &[name, restore] : restores) {
        SCOPED_TRACE(name);
        QWidget stored;
        stored.setGeometry(area.right() - 100, area.bottom() - 50, 320, 240);
        f.windows.saveWindowPosition(&stored, key);
        QRect first;
        for (int run = 0; run < 2; ++run) {
            QWidget window;
            window.setWindowTitle(QStringLiteral("placement"));
            window.resize(320, 240);
            FrameWatch watch(&window);
            restore(&window);
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            ASSERT_TRUE(watch.waitUntilFramed(kFrameDeadline))
                << "no window manager framed the window within " << kFrameDeadline.count() << " ms";
            const QRect frame = window.frameGeometry();
            EXPECT_TRUE(area.contains(frame)) << ::testing::PrintToString(frame);
            EXPECT_EQ(frame.right(), area.right());
            EXPECT_EQ(frame.bottom(), area.bottom());
            if (run == 0)
                first = frame;
            EXPECT_EQ(frame, first);
            f.windows.saveWindowPosition(&window, key);
        }
    }
}

TEST(WindowsShown, ThreeRunsKeepThePlaceUnderAWindowManager)
{
    if (VirtualDisplay::program().isEmpty())
        GTEST_SKIP() << "Xvfb is not installed (scripts/deps.sh installs it); the run under a "
                        "window manager is skipped";
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (openbox.isEmpty())
        GTEST_SKIP() << "openbox is not installed (scripts/deps.sh installs it); the run under a "
                        "window manager is skipped";
    if (QGuiApplication::platformName() == QStringLiteral("xcb"))
        GTEST_SKIP() << "already running on X11";

    const VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb reported no display";
    QProcessEnvironment env = display.environment();
    // The manager keeps nothing of its own in the user's folders.
    env.insert(QStringLiteral("XDG_CACHE_HOME"), testsupport::freshDir("openbox-cache"));

    // Openbox runs its start-up command once it manages the screen; the
    // command's line on its output says so.
    const QByteArray ready = "tavro-window-manager-ready";
    QProcess manager;
    manager.setProcessEnvironment(env);
    manager.setProcessChannelMode(QProcess::MergedChannels);
    manager.start(openbox, {QStringLiteral("--sm-disable"), QStringLiteral("--startup"),
                            QStringLiteral("echo ") + QString::fromLatin1(ready)});
    ASSERT_TRUE(manager.waitForStarted(10000));
    QByteArray said;
    while (!said.contains(ready) && manager.waitForReadyRead(10000))
        said += manager.readAll();
    if (said.contains(ready))
        expectChildPasses(env, QStringLiteral("WindowsFramed.*"), 2);
    else
        ADD_FAILURE() << "openbox did not start managing the display: " << said.toStdString();
    manager.terminate();
    manager.waitForFinished(5000);
}

// A window manager that resizes a window before it tells of the maximised
// state (xfwm4) makes Qt take the maximised size for the normal geometry;
// the placement keeps the one the window had while it was normal, also
// where the manager made it normal at a size it gave before it told of the
// state.
TEST(Windows, AMaximisedWindowKeepsTheNormalGeometryItHadBeforeTheManagerResizedIt)
{
    Fixture f("windows-normal-of-maximised");
    QMainWindow main;
    main.setGeometry(100, 100, 400, 300);
    f.windows.restoreWindowPosition(&main, windowkeys::MDIForm1, false, false);
    main.show();
    main.setGeometry(120, 110, 420, 310);
    EXPECT_EQ(Windows::normalGeometryOfMaximised(&main), std::nullopt) << "not maximised";
    const QRect normal = main.geometry();
    // The manager's size first, then its word on the state.
    main.setGeometry(0, 20, 790, 580);
    main.setWindowState(Qt::WindowMaximized);
    ASSERT_TRUE(main.isMaximized());
    EXPECT_EQ(main.normalGeometry().size(), QSize(790, 580)) << "Qt's own record";
    main.resize(790, 580);
    EXPECT_EQ(Windows::normalGeometryOfMaximised(&main), std::optional<QRect>(normal));
}

// Which windows take the keyboard as they show: the way back and a closing
// box's giving back leave the keyboard on such a window, not on the ones
// that never take it.
TEST(Windows, WhichWindowsTakeTheKeyboardAsTheyShow)
{
    struct Row
    {
        const char *what;
        Qt::WindowFlags flags;
        bool withoutActivating;
        bool takes;
    };
    const Row rows[] = {
        {"a window", Qt::Window, false, true},
        {"a dialog", Qt::Dialog, false, true},
        {"a tool window", Qt::Tool, false, true},
        {"a popup menu", Qt::Popup, false, false},
        {"a tool tip (the version tip)", Qt::ToolTip, false, false},
        {"a splash", Qt::SplashScreen, false, false},
        {"a window that takes no focus", Qt::Tool | Qt::WindowDoesNotAcceptFocus, false, false},
        {"a window shown without the activation", Qt::Dialog, true, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        QWidget w(nullptr, row.flags);
        w.setAttribute(Qt::WA_ShowWithoutActivating, row.withoutActivating);
        EXPECT_EQ(Windows::takesTheKeyboard(&w), row.takes);
    }
}

TEST(Windows, PinnedDialogsTakeLeftAndTopOrAreCentred)
{
    Fixture f("windows-pinned");
    QMainWindow main;
    main.setGeometry(100, 100, 800, 600);
    f.windows.setMainWindow(&main);
    const QString key = windowkeys::frmKillTag;

    // Nothing stored: centred over the main window.
    QWidget first;
    first.resize(200, 100);
    EXPECT_TRUE(f.windows.restorePinnedPosition(&first, key));
    EXPECT_EQ(first.frameGeometry().center().y() / 2, main.frameGeometry().center().y() / 2);

    // Left and top stored: taken, the size stays.
    f.windows.savePlacement(key, Windows::StateNormal, {1500, 3000, 9000, 9000});
    QWidget placed;
    placed.resize(200, 100);
    EXPECT_FALSE(f.windows.restorePinnedPosition(&placed, key));
    const double tpx = 1440.0 / placed.logicalDpiX();
    const double tpy = 1440.0 / placed.logicalDpiY();
    EXPECT_EQ(placed.x(), qRound(1500 / tpx));
    EXPECT_EQ(placed.y(), qRound(3000 / tpy));
    EXPECT_EQ(placed.size(), QSize(200, 100));

    // A left without a top would leave the window above the screen: centred.
    f.store.setUserValue("Tavro\\KILLTAGWINDOW", "top", "-1");
    QWidget leftOnly;
    leftOnly.resize(200, 100);
    EXPECT_TRUE(f.windows.restorePinnedPosition(&leftOnly, key));
    EXPECT_GT(leftOnly.y(), 0);

    // The rule and the pin box's value.
    EXPECT_TRUE(Windows::centreAfterPinnedRestore(-1000));
    EXPECT_FALSE(Windows::centreAfterPinnedRestore(-999));
    EXPECT_FALSE(f.windows.pinned(key));
    f.windows.savePinned(key, true);
    EXPECT_EQ(f.store.userValue("Tavro\\KILLTAGWINDOW", "OnTop"), QString("1"));
    EXPECT_TRUE(f.windows.pinned(key));
    f.windows.savePinned(key, false);
    EXPECT_FALSE(f.windows.pinned(key));
}
