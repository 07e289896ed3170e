// The user commands in the running program, against the simulated reader over
// TCP: the button strip, the Command Builder and its scheduler, the stress
// test, the routing panel and the start of the configuration program (a
// stand-in and the real one) through the main window. Frames are checked
// from the simulator's recording.

#include "UserCommandWiring.h"
#include "ChildProcesses.h"
#include "MainCommands.h"
#include "MainMenuBar.h"
#include "ProgramRig.h"
#include "RoutingPanel.h"
#include "RoutingPanelModel.h"
#include "ShowHideLog.h"
#include "TestSupport.h"
#include "UserButtons.h"
#include "VisibilityEvents.h"
#include "frmMessage.h"
#include "frmPolling.h"
#include "frmPutTagsIntoAbox.h"
#include "frmUserCommand.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QDockWidget>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <csignal>

namespace {

using namespace kelvosim;
using Direction = RecordEntry::Direction;

DeviceConfig reader()
{
    DeviceConfig d;
    d.name = QStringLiteral("reader");
    d.address = 0x3F;
    return d;
}

// The program started against the reader, connected and done with its
// start-up traffic.
class UserRig : public ProgramRig
{
public:
    explicit UserRig(const QString &iniText, const QString &scratch = QStringLiteral("usercmd"))
        : ProgramRig(reader(), LinkKind::TcpServer, iniText, scratch)
    {
        start();
        EXPECT_TRUE(waitFor([this] { return app->connection.state.connectionOpen; }));
        // The start's version request and its reply.
        EXPECT_TRUE(waitFor([this] { return !frames(Direction::Sent).empty(); }));
    }

    std::vector<RecordEntry> frames(Direction d) const
    {
        std::vector<RecordEntry> out;
        for (const RecordEntry &e : sim->recorder().frames(d))
            if (e.kind == RecordEntry::Kind::Frame)
                out.push_back(e);
        return out;
    }
    size_t received() const { return frames(Direction::Received).size(); }
    // The frame the reader received at `index`, spaced hex.
    QByteArray receivedHex(size_t index) const
    {
        return frames(Direction::Received).at(index).frame.toHex(' ');
    }
    bool waitForReceived(size_t count)
    {
        return waitFor([&] { return received() >= count; });
    }

    UserCommandWiring &user() const { return window->userCommands(); }
    QAction *action(const char *name) const
    {
        return window->commands().menus().action(QLatin1String(name));
    }
};

TEST(UserCommandWiring, ButtonStripShowsPagesAndAClickSendsTheRawFrame)
{
    UserRig rig(QStringLiteral("[Options]\nShowShortCuts=1\nnumUserButtons=16\n"
                               "userButtonsPerPage=5\n[kelvoButtons]\n0Caption=Version\n"
                               "0Command=FD3F1102\n6Caption=second page\n6Command=FD3F110D\n"));
    UserCommandWiring &user = rig.user();
    ASSERT_EQ(user.userButtonCount(), 16);
    EXPECT_TRUE(user.userButtonStrip()->isVisible());
    EXPECT_TRUE(rig.action("mnuStressTest")->isVisible());
    EXPECT_TRUE(rig.action("mnuShowUserButtons")->isChecked());
    QPushButton *first = user.cmdShortCut(0);
    EXPECT_EQ(first->text(), QStringLiteral("Version"));
    EXPECT_EQ(first->toolTip(), QStringLiteral("0 - FD3F1102"));
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(user.cmdShortCut(5)->isVisible());
    EXPECT_TRUE(user.cmdMoreButtons()->isVisible());

    // Routing is on, yet the button's frame goes out exactly as written.
    rig.app->readerState.routing.routingEnabled = true;
    rig.app->readerState.routing.remoteAddress = 0x21;
    const size_t before = rig.received();
    first->click();
    ASSERT_TRUE(rig.waitForReceived(before + 1));
    EXPECT_EQ(rig.receivedHex(before), QByteArray("fd 3f 11 02 96 9f fe"));
    rig.app->readerState.routing.routingEnabled = false;

    // "More" shows the second page; its button sends its own frame.
    user.cmdMoreButtons()->click();
    EXPECT_FALSE(first->isVisible());
    ASSERT_TRUE(user.cmdShortCut(6)->isVisible());
    EXPECT_EQ(user.cmdShortCut(6)->text(), QStringLiteral("second page"));
    user.cmdShortCut(6)->click();
    ASSERT_TRUE(rig.waitForReceived(before + 2));
    EXPECT_TRUE(rig.receivedHex(before + 1).startsWith("fd 3f 11 0d"));
    // "previous" on the first page goes to the last page (index 15).
    user.cmdPrevButtons()->click();
    user.cmdPrevButtons()->click();
    EXPECT_TRUE(user.cmdShortCut(15)->isVisible());

    // Hiding the strip hides the stress test and is written.
    rig.action("mnuShowUserButtons")->trigger();
    EXPECT_FALSE(user.userButtonStrip()->isVisible());
    EXPECT_FALSE(rig.action("mnuStressTest")->isVisible());
    EXPECT_FALSE(user.cmdMoreButtons()->isVisible());
    EXPECT_EQ(rig.app->iniFile.GetNumber("Options", "ShowShortCuts", 1), 0);
}

TEST(UserCommandWiring, CommandBuilderRunsTheSchedulerAndALibrarySendStopsIt)
{
    UserRig rig{QString()};
    WhenAnyShown<frmUserCommand> answer([](frmUserCommand *builder) {
        builder->Combo1->setEditText(QStringLiteral("FD3F1102,0,30"));
        builder->sendCommand();
    });
    rig.action("mnuUserCommand")->trigger();
    EXPECT_EQ(rig.app->userCommandHistory.entries(), QStringList{"FD3F1102,0,30"});
    ASSERT_TRUE(rig.app->userScheduler.running());
    const size_t before = rig.received();
    ASSERT_TRUE(rig.waitForReceived(before + 3));
    EXPECT_EQ(rig.receivedHex(before), QByteArray("fd 3f 11 02 96 9f fe"));

    // The polling window's cyclic poll leaves it running.
    rig.app->readerState.pollingSend = true;
    rig.app->commandSender.sendBusCommand(11, {});
    rig.app->readerState.pollingSend = false;
    EXPECT_TRUE(rig.app->userScheduler.running());

    // Any other command of the library ends it.
    rig.action("mnuVersion")->trigger();
    EXPECT_FALSE(rig.app->userScheduler.running());
    // That nothing more leaves is seen only over time: the schedule's timer
    // is a real one of 30 ms, so five of its periods pass, twice.
    waitUntil([] { return false; }, 150);
    const size_t settled = rig.received();
    waitUntil([] { return false; }, 150);
    EXPECT_EQ(rig.received(), settled);

    // The history is kept in [UserCommands] on shutdown.
    rig.window->close();
    EXPECT_EQ(rig.app->iniFile.GetString("UserCommands", "1", QString()),
              QStringLiteral("FD3F1102,0,30"));
}

TEST(UserCommandWiring, StressTestFollowsEachReplyByTheStressInterval)
{
    UserRig rig(QStringLiteral("[Options]\nShowShortCuts=1\n[kelvoButtons]\n0Caption=stress\n"
                               "0Command=FD3F1102,0,20000\n"));
    rig.action("mnuStressTest")->trigger();
    ASSERT_TRUE(rig.app->userScheduler.stressTest);
    const size_t sentBefore = rig.frames(Direction::Sent).size();
    const size_t before = rig.received();
    rig.user().cmdShortCut(0)->click();
    // Without the stress test the next send would be 20 s away, far beyond
    // any delay a loaded machine adds to the stress interval.
    ASSERT_TRUE(rig.waitForReceived(before + 6));
    rig.app->userScheduler.stop();
    const auto received = rig.frames(Direction::Received);
    const auto sent = rig.frames(Direction::Sent);
    ASSERT_GE(sent.size(), sentBefore + 5);
    for (size_t i = 1; i < 6; ++i) {
        const double gap = received[before + i].timeMs() - sent[sentBefore + i - 1].timeMs();
        // About the stress interval after the reply, far below the entry's.
        EXPECT_GE(gap, 0.5 * rig.app->settings.stressInterval) << i;
        EXPECT_LT(gap / 20000.0, 0.25) << i;
    }
}

TEST(UserCommandWiring, RoutingPanelPutsTheElementIntoCommandsOnlyWhileOn)
{
    UserRig rig{QString()};
    UserCommandWiring &user = rig.user();
    RoutingPanel *panel = user.routerPanel();
    QAction *item = rig.action("mnuShowRouterPanel");
    ASSERT_TRUE(item->isVisible());
    EXPECT_FALSE(panel->isVisible());
    ASSERT_EQ(panel->lbRemoteAddress->count(), 4);
    EXPECT_EQ(panel->lbRemoteAddress->item(0)->text(), QStringLiteral("21"));
    EXPECT_EQ(rig.app->readerState.routing.remoteAddress, 0x21);

    // The "R" key works only while the panel shows.
    rig.window->commands().toggleRouting();
    EXPECT_FALSE(rig.app->readerState.routing.routingEnabled);
    item->trigger();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(rig.app->iniFile.GetNumber("RouterPanel", "ShowRouterPanel", 0), -1);
    rig.window->commands().toggleRouting();
    EXPECT_TRUE(panel->chkRouting->isChecked());
    rig.window->commands().toggleRouting();
    EXPECT_FALSE(rig.app->readerState.routing.routingEnabled);
    panel->chkRouting->click();
    EXPECT_TRUE(rig.app->readerState.routing.routingEnabled);
    EXPECT_TRUE(panel->lbRemoteAddress->isEnabled());
    panel->lbRemoteAddress->setCurrentRow(1);
    EXPECT_EQ(rig.app->readerState.routing.remoteAddress, 0x22);
    // The caption runs while routing is on and is back after 26 ticks.
    EXPECT_EQ(panel->Label2->text(), RoutingPanelModel::routingCaption);
    EXPECT_TRUE(panel->TimerRoutingPanel.isActive());
    panel->tick();
    EXPECT_EQ(panel->Label2->text(),
              RoutingPanelModel::routingCaption.mid(1) + RoutingPanelModel::routingCaption.at(0));
    for (int i = 1; i < 26; ++i)
        panel->tick();
    EXPECT_EQ(panel->Label2->text(), RoutingPanelModel::routingCaption);

    const size_t before = rig.received();
    rig.action("mnuVersion")->trigger();
    ASSERT_TRUE(rig.waitForReceived(before + 1));
    EXPECT_TRUE(rig.receivedHex(before).startsWith("fd 3f 11 32 22 02"))
        << rig.receivedHex(before).toStdString();

    // Routing off: the next command carries no element.
    panel->chkRouting->click();
    EXPECT_FALSE(rig.app->readerState.routing.routingEnabled);
    EXPECT_EQ(panel->Label2->text(), RoutingPanelModel::idleCaption);
    EXPECT_FALSE(panel->TimerRoutingPanel.isActive());
    rig.action("mnuVersion")->trigger();
    ASSERT_TRUE(rig.waitForReceived(before + 2));
    EXPECT_TRUE(rig.receivedHex(before + 1).startsWith("fd 3f 11 02"))
        << rig.receivedHex(before + 1).toStdString();

    // Hiding the panel while routing is on switches routing off.
    panel->chkRouting->click();
    item->trigger();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(panel->chkRouting->isChecked());
    EXPECT_FALSE(rig.app->readerState.routing.routingEnabled);
    EXPECT_EQ(rig.app->iniFile.GetNumber("RouterPanel", "ShowRouterPanel", -1), 0);
}

// The panel is hidden at start and built once the start's connection stands;
// built then, it shows what a panel built with the window showed: the
// addresses of the settings, the first one chosen, routing off and still.
TEST(UserCommandWiring, RoutingPanelBuiltAfterTheStartShowsWhatOneBuiltAtOnceShows)
{
    ProgramRig rig(reader(), LinkKind::TcpServer,
                   QStringLiteral("[RouterPanel]\nFirstAddress=40\nLastAddress=42\n"),
                   QStringLiteral("usercmd late panel"));
    EXPECT_EQ(rig.window->findChild<QWidget *>(QStringLiteral("picRouterPanel")), nullptr);
    rig.start();
    ASSERT_TRUE(rig.waitFor([&] { return rig.app->connection.state.connectionOpen; }));
    auto *late = rig.window->findChild<RoutingPanel *>(QStringLiteral("picRouterPanel"));
    ASSERT_NE(late, nullptr);
    EXPECT_FALSE(late->isVisible());
    EXPECT_EQ(rig.app->readerState.routing.remoteAddress, 40);

    RoutingState state;
    RoutingPanelModel model(state, rig.app->settings.animateRouting);
    RoutingPanel atOnce(model);
    atOnce.fillAddresses(RouterAddressList::build(rig.app->iniFile));
    auto texts = [](const RoutingPanel &p) {
        QStringList t;
        for (int row = 0; row < p.lbRemoteAddress->count(); ++row)
            t << p.lbRemoteAddress->item(row)->text();
        return t;
    };
    EXPECT_EQ(texts(*late), texts(atOnce));
    EXPECT_EQ(texts(*late), (QStringList{"28", "29", "2A"}));
    EXPECT_EQ(state.remoteAddress, 40);
    EXPECT_EQ(late->lbRemoteAddress->currentRow(), atOnce.lbRemoteAddress->currentRow());
    EXPECT_EQ(late->chkRouting->isChecked(), atOnce.chkRouting->isChecked());
    EXPECT_EQ(late->Label2->text(), atOnce.Label2->text());
    EXPECT_EQ(late->Label2->isEnabled(), atOnce.Label2->isEnabled());
    EXPECT_EQ(late->lbRemoteAddress->isEnabled(), atOnce.lbRemoteAddress->isEnabled());
    EXPECT_EQ(late->palette().color(QPalette::Window), atOnce.palette().color(QPalette::Window));
    EXPECT_FALSE(late->TimerRoutingPanel.isActive());

    // Shown from the View menu, it is the panel the operator routes with.
    rig.window->commands().menus().action(QStringLiteral("mnuShowRouterPanel"))->trigger();
    EXPECT_TRUE(late->isVisible());
    late->lbRemoteAddress->setCurrentRow(2);
    EXPECT_EQ(rig.app->readerState.routing.remoteAddress, 42);
}

TEST(UserCommandWiring, ModeSwitchReloadsTheButtonsAndHidesThePanel)
{
    UserRig rig(QStringLiteral("[kelvoButtons]\n0Caption=bus\n0Command=FD3F1102\n"
                               "[Buttons]\n0Caption=ascii\n0Command=V\n"
                               "[RouterPanel]\nShowRouterPanel=1\n"));
    UserCommandWiring &user = rig.user();
    // Shown at start in bus mode, as the settings say.
    EXPECT_TRUE(user.routerPanel()->isVisible());
    EXPECT_TRUE(rig.action("mnuShowRouterPanel")->isChecked());
    EXPECT_EQ(user.cmdShortCut(0)->text(), QStringLiteral("bus"));
    user.routerPanel()->chkRouting->click();
    ASSERT_TRUE(rig.app->readerState.routing.routingEnabled);

    rig.app->connection.mnuKelvoClick(); // into ASCII mode
    EXPECT_EQ(user.cmdShortCut(0)->text(), QStringLiteral("ascii"));
    EXPECT_EQ(user.cmdShortCut(0)->toolTip(), QStringLiteral("0 - V"));
    EXPECT_FALSE(user.routerPanel()->isVisible());
    EXPECT_FALSE(rig.app->readerState.routing.routingEnabled);
    EXPECT_FALSE(rig.action("mnuShowRouterPanel")->isVisible());
}

TEST(UserCommandWiring, FailedStartReopensThePortAndSaysSo)
{
    // Not shared: the port closes for the run and opens again. The notice
    // comes first; its "Don't show me this message again" is kept.
    UserRig rig{QString()};
    QString noticeTitle;
    WhenAnyShown<frmMessage> answer([&](frmMessage *notice) {
        noticeTitle = notice->windowTitle();
        notice->chkOption()->setChecked(true);
        notice->OKButton()->click();
    });
    rig.app->stelvanePath =
        testsupport::freshDir(QStringLiteral("no program")) + QStringLiteral("/stelvane");
    rig.app->stelvaneAvailable = true;
    // As the start finds the program file: the item shows.
    rig.window->commands().applyMenuVisibility();
    rig.window->commands().updateUiState();
    rig.action("mnuReaderStartStelvane")->trigger();
    EXPECT_EQ(noticeTitle, QStringLiteral("Tavro : start configuration program"));
    EXPECT_EQ(rig.app->iniFile.GetNumber("Stelvane", "ShowStartMessage", 1), 0);
    EXPECT_FALSE(rig.app->stelvaneSettings.showStartMessage);
    ASSERT_EQ(rig.boxes.size(), 1);
    EXPECT_TRUE(
        rig.boxes[0].startsWith(QStringLiteral("Execution failed : ") + rig.app->stelvanePath))
        << rig.boxes[0].toStdString();
    EXPECT_TRUE(rig.window->isVisible());
    EXPECT_TRUE(rig.waitFor([&] { return rig.app->connection.state.connectionOpen; }));
    EXPECT_FALSE(rig.app->connection.dc().ServerMode());
}

// Starts the configuration program through the main window with the TCP
// connection shared on `bridgePort`; the old bridge port and mode come back.
struct StelvaneStart
{
    UserRig &rig;
    qint32 oldLocalPort = 0;
    bool oldServerMode = false;
    // The main window's Hide and Show events while the program ran, each
    // with the number of frames the reader had received by then.
    VisibilityEvents visibility{};

    void run(const QString &program)
    {
        rig.app->stelvanePath = program;
        rig.app->stelvaneAvailable = true;
        rig.window->commands().applyMenuVisibility();
        rig.window->commands().updateUiState();
        oldLocalPort = rig.app->connection.dcBus().tcpSettings().winsockLocalPort;
        oldServerMode = rig.app->connection.dc().ServerMode();
        ASSERT_TRUE(rig.action("mnuReaderStartStelvane")->isVisible());
        visibility.watch(rig.window, [this] { return rig.received(); });
        rig.action("mnuReaderStartStelvane")->trigger();
        visibility.stop();
    }

    // The window hid before the program's first frame reached the reader
    // through the bridge and showed again once the program had ended.
    void expectHiddenWhileRunning(size_t receivedBefore)
    {
        ASSERT_EQ(visibility.events.size(), 2u);
        EXPECT_EQ(visibility.events[0].type, QEvent::Hide);
        EXPECT_EQ(visibility.events[0].received, receivedBefore);
        EXPECT_EQ(visibility.events[1].type, QEvent::Show);
        EXPECT_GT(visibility.events[1].received, receivedBefore)
            << "no frame of the program reached the reader; boxes: "
            << rig.boxes.join('|').toStdString();
    }

    void expectRestored()
    {
        EXPECT_TRUE(rig.window->isVisible());
        EXPECT_EQ(rig.app->connection.dcBus().tcpSettings().winsockLocalPort, oldLocalPort);
        EXPECT_EQ(rig.app->connection.dc().ServerMode(), oldServerMode);
        EXPECT_TRUE(rig.app->connection.state.connectionOpen);
        EXPECT_TRUE(rig.boxes.isEmpty()) << rig.boxes.join('\n').toStdString();
        // Tavro goes on talking to the reader.
        const size_t before = rig.received();
        rig.action("mnuVersion")->trigger();
        EXPECT_TRUE(rig.waitForReceived(before + 1));
    }
};

QString stelvaneIni(quint16 bridgePort, const QString &params)
{
    return QStringLiteral("[Stelvane]\nShowStartMessage=0\nTransportALL=1\nTransportPort=%1\n"
                          "Params=%2\n")
        .arg(bridgePort)
        .arg(params);
}

TEST(UserCommandWiring, StandInInAFolderWithBlanksReachesTheReaderThroughTheBridge)
{
    // The program in a folder with a blank in its name, copied before the
    // program and its simulator start their threads.
    const QString folder =
        testsupport::freshDir(QStringLiteral("program folder")) + QStringLiteral("/my tools");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString program = folder + QStringLiteral("/stelvane");
    ASSERT_TRUE(QFile::copy(QStringLiteral(STANDIN_PATH), program));
    const QString argvFile = folder + QStringLiteral("/argv.txt");
    ScopedEnv out("STANDIN_OUT", argvFile.toUtf8());
    const quint16 bridge = testsupport::unusedPort();
    UserRig rig(stelvaneIni(bridge, QStringLiteral("-x")), QStringLiteral("stelvane standin"));

    StelvaneStart start{rig};
    const size_t before = rig.received();
    start.run(program);
    start.expectHiddenWhileRunning(before);

    const QString connect = QStringLiteral("/c3F@127.0.0.1:%1").arg(bridge);
    EXPECT_EQ(rig.user().lastStelvaneCommandLine(),
              program + QStringLiteral(" -x ") + connect + QStringLiteral(" -autostart -hidetree"));
    QFile argv(argvFile);
    ASSERT_TRUE(argv.open(QIODevice::ReadOnly)) << rig.boxes.join('\n').toStdString();
    const QStringList lines =
        QString::fromUtf8(argv.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines.mid(0, 4), (QStringList{"-x", connect, "-autostart", "-hidetree"}));
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("reply fb113f02"))) << lines[4].toStdString();
    start.expectRestored();
}

TEST(UserCommandWiring, RealStelvaneReachesTheReaderThroughTheBridge)
{
    const quint16 bridge = testsupport::unusedPort();
    // "-v": a real option of Stelvane's (verbose start page).
    UserRig rig(stelvaneIni(bridge, QStringLiteral("-v")), QStringLiteral("stelvane real"));
    // Stelvane runs until its operator closes it: once the reader has
    // answered a frame that came through the bridge, it is closed as the
    // operator's session would end (SIGTERM to the child, by its id).
    const size_t before = rig.received();
    bool closed = false;
    QObject closer;
    QObject::connect(&rig.sim->recorder(), &Recorder::recorded, &closer, [&] {
        if (closed || rig.received() <= before)
            return;
        const auto sent = rig.frames(Direction::Sent);
        if (sent.empty() || sent.back().timeNs < rig.frames(Direction::Received)[before].timeNs)
            return;
        for (pid_t child : testsupport::childProcesses())
            ::kill(child, SIGTERM);
        closed = true;
    });
    // Never longer than this, whatever happens; the timer ends with the
    // test, so it cannot hit a later test's child.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [] {
        for (pid_t child : testsupport::childProcesses())
            ::kill(child, SIGKILL);
    });
    deadline.start(20000);

    StelvaneStart start{rig};
    start.run(QStringLiteral(STELVANE_PATH));
    EXPECT_TRUE(closed) << "no frame of Stelvane reached the reader";
    start.expectHiddenWhileRunning(before);
    EXPECT_EQ(
        rig.user().lastStelvaneCommandLine(),
        QStringLiteral(STELVANE_PATH " -v /c3F@127.0.0.1:%1 -autostart -hidetree").arg(bridge));
    const auto received = rig.frames(Direction::Received);
    ASSERT_GT(received.size(), before);
    // Stelvane addressed the reader: destination 3F.
    EXPECT_TRUE(received[before].frame.toHex(' ').startsWith("fd 3f"))
        << received[before].frame.toHex(' ').toStdString();
    start.expectRestored();
}

// The stand-in, run from a scratch folder with its output there.
struct StandIn
{
    QString program;
    std::unique_ptr<ScopedEnv> out;

    explicit StandIn(const QString &scratch)
    {
        const QString folder = testsupport::freshDir(scratch);
        program = folder + QStringLiteral("/stelvane");
        EXPECT_TRUE(QFile::copy(QStringLiteral(STANDIN_PATH), program));
        out = std::make_unique<ScopedEnv>("STANDIN_OUT",
                                          (folder + QStringLiteral("/argv.txt")).toUtf8());
    }
};

TEST(UserCommandWiring, TavroWindowsHideWithTheMainWindowWhileTheConfigurationProgramRuns)
{
    StandIn standIn(QStringLiteral("stelvane hides windows"));
    UserRig rig(stelvaneIni(testsupport::unusedPort(), QString()),
                QStringLiteral("stelvane hides"));
    rig.action("mnuPutTagsIntoAbox")->trigger();
    QPointer<QWidget> capture = rig.window->findChild<frmPutTagsIntoAbox *>();
    ASSERT_TRUE(capture && capture->isVisible());
    VisibilityEvents captureEvents;
    captureEvents.watch(capture, [&] { return rig.received(); });

    StelvaneStart start{rig};
    const size_t before = rig.received();
    start.run(standIn.program);
    start.expectHiddenWhileRunning(before);
    captureEvents.stop();
    ASSERT_TRUE(capture);
    ASSERT_EQ(captureEvents.events.size(), 2u);
    EXPECT_EQ(captureEvents.events[0].type, QEvent::Hide);
    EXPECT_EQ(captureEvents.events[0].received, before);
    EXPECT_EQ(captureEvents.events[1].type, QEvent::Show);
    EXPECT_TRUE(capture->isVisible());
}

TEST(UserCommandWiring, ABusWindowClosedBeforeTheConfigurationProgramStaysClosed)
{
    StandIn standIn(QStringLiteral("stelvane bus window"));
    UserRig rig(stelvaneIni(testsupport::unusedPort(), QString()),
                QStringLiteral("stelvane bus window"));
    rig.action("mnuShowPolling")->trigger();
    QPointer<QWidget> polling;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<frmPolling *>(w))
            polling = w;
    ASSERT_TRUE(polling && polling->isVisible());
    polling->close();
    ASSERT_FALSE(polling && polling->isVisible());

    StelvaneStart start{rig};
    start.run(standIn.program);
    EXPECT_TRUE(rig.window->isVisible());
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<frmPolling *>(w) && w->isVisible());
}

// The way back asks for the main window's activation; a version reply
// handled before the keyboard has come to a window of ours asks for none.
// Qt names the window that had the keyboard until the window system's word
// that it left comes: after a short run that word (nothing has the keyboard)
// can come once the way back has ended, and it ends no hold.
TEST(UserCommandWiring, TheWayBackHoldsTheKeyboardUntilItComesToAWindowOfOurs)
{
    StandIn standIn(QStringLiteral("stelvane keyboard hold"));
    UserRig rig(stelvaneIni(testsupport::unusedPort(), QString()), QStringLiteral("stelvane hold"));
    rig.window->activateWindow();
    ASSERT_TRUE(rig.waitFor([&] { return QApplication::activeWindow() == rig.window; }));

    // This platform tells nothing as the main window hides: as the way back
    // ends Qt names it still, as after a run shorter than the window
    // system's word.
    StelvaneStart start{rig};
    const size_t before = rig.received();
    start.run(standIn.program);
    start.expectHiddenWhileRunning(before);
    ASSERT_TRUE(rig.window->isVisible());
    ASSERT_EQ(QGuiApplication::focusWindow(), rig.window->windowHandle());
    EXPECT_TRUE(rig.user().stelvaneHoldsTheKeyboard());
    // The word comes late.
    emit qGuiApp->focusWindowChanged(nullptr);
    EXPECT_TRUE(rig.user().stelvaneHoldsTheKeyboard());

    // A window of ours gets the keyboard (this platform gives it as it shows).
    QWidget other;
    other.show();
    EXPECT_TRUE(rig.waitFor([&] { return !rig.user().stelvaneHoldsTheKeyboard(); }));
}

} // namespace
