#include "Windows.h"
#include "RegistryStore.h"
#include "WindowKeys.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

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

// Opens a window of a fixed design size three times the way a program run
// does (restore on load, show, save on close) and gives the stored outer
// sizes and the inner sizes it had while shown.
struct Cycle
{
    int storedWidth;
    int storedHeight;
    QSize shown;
    int storedLeft;
    int storedTop;
};

std::vector<Cycle> runThreeWindowCycles(Fixture &f)
{
    std::vector<Cycle> cycles;
    for (int run = 0; run < 3; ++run) {
        QWidget window;
        window.setWindowTitle(QStringLiteral("placement"));
        window.resize(300, 200);
        f.windows.restoreWindowOrCentre(&window, windowkeys::frmHttp);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        f.windows.saveWindowPosition(&window, windowkeys::frmHttp);
        cycles.push_back({f.windows.getSettingNumber(windowkeys::frmHttp, "width", -1),
                          f.windows.getSettingNumber(windowkeys::frmHttp, "height", -1),
                          window.size(),
                          f.windows.getSettingNumber(windowkeys::frmHttp, "left", -1),
                          f.windows.getSettingNumber(windowkeys::frmHttp, "top", -1)});
        window.close();
    }
    return cycles;
}

} // namespace

// Runs with whatever platform the process has (offscreen in the suite, xcb
// when the Xvfb test below starts this binary on a virtual display).
TEST(WindowsShown, ThreeRunsKeepTheSize)
{
    Fixture f("windows-shown-" + QGuiApplication::platformName());
    const std::vector<Cycle> cycles = runThreeWindowCycles(f);
    ASSERT_EQ(cycles.size(), 3u);
    for (const Cycle &c : cycles) {
        EXPECT_EQ(c.shown, QSize(300, 200)) << QGuiApplication::platformName().toStdString();
        EXPECT_EQ(c.storedWidth, cycles[0].storedWidth);
        EXPECT_EQ(c.storedHeight, cycles[0].storedHeight);
        EXPECT_EQ(c.storedLeft, cycles[0].storedLeft);
        EXPECT_EQ(c.storedTop, cycles[0].storedTop);
    }
}

TEST(WindowsShown, ThreeRunsKeepTheSizeUnderXvfb)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        GTEST_SKIP() << "Xvfb is not installed (scripts/deps.sh installs it); the X11 run is "
                        "skipped";
    if (QGuiApplication::platformName() == QStringLiteral("xcb"))
        GTEST_SKIP() << "already running on X11";

    // Xvfb picks a free display itself and writes its number to stdout.
    QProcess server;
    server.start(xvfb,
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                  QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                  QStringLiteral("1024x768x24")});
    ASSERT_TRUE(server.waitForStarted(10000));
    QByteArray display;
    while (!display.contains('\n') && server.waitForReadyRead(10000))
        display += server.readAllStandardOutput();
    ASSERT_TRUE(display.contains('\n')) << "Xvfb reported no display";

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"),
               QStringLiteral(":") + QString::fromLatin1(display.trimmed()));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=WindowsShown.ThreeRunsKeepTheSize")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    server.terminate();
    server.waitForFinished(5000);
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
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
