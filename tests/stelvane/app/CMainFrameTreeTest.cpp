/*
 * Checks how the main frame, its device tree and its status bar follow the device list, the
 * worker's reports and delayed progress updates. One group of tests runs the whole program on a
 * simulated serial line: start() builds it, a menu action is triggered, and EventWait looks at a
 * condition again whenever a watched signal fires, until the worker's result has reached the tree.
 * The other group puts a frame over a bare CConfigApp and CDeviceList and drives it by direct
 * calls or posted notifications. Both let the Qt event loop run before they judge results that
 * arrive through queued events or timers.
 */
#include "CBusWorker.h"
#include "CConfigApp.h"
#include "CConfigJobs.h"
#include "CDeviceList.h"
#include "CLeftView.h"
#include "CMainFrame.h"
#include "CProgressWnd.h"
#include "CStatusSink.h"
#include "EventWait.h"
#include "ProgramOnSim.h"
#include "RegistryStore.h"
#include "ShowHideLog.h"
#include "StelvaneCommands.h"
#include "StelvaneProgram.h"
#include "StelvaneSimRig.h"
#include "TestSupport.h"
#include "WorkerFakes.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QSet>
#include <QStatusBar>

#include <gtest/gtest.h>

using namespace kelvosim;

namespace {

// The program as main() builds it (the page column a plain text browser),
// on the simulator behind COM9.
struct FrameFixture : ::testing::Test
{
    QString dir;
    StelvaneSimRig rig;
    std::unique_ptr<RegistryStore> registry;
    InstantWorkerClock clock;
    // Looks again when the worker reported or went idle, the tree's current
    // item or the status line changed.
    testsupport::EventWait wait;
    // Declared after the registry, clock and simulator it is built on, so that member destruction
    // alone would also take it down before them.
    std::unique_ptr<StelvaneProgram> program;
    // app, worker and frame are borrowed from program: null until start() has filled them in,
    // dangling once TearDown() has reset it.
    CConfigApp *app = nullptr;
    CBusWorker *worker = nullptr;
    CMainFrame *frame = nullptr;

    CDeviceList &devices() { return program->devices(); }

    // Has to return void for the ASSERT macros, which leave only this function and not the calling
    // test. The simulated line is begun first because Init() and Start() already work with the
    // port.
    void start(bool holdOpen)
    {
        ASSERT_TRUE(rig.begin(StelvaneSimRig::lineWith({stelvaneDevice(0x21)})));
        dir = testsupport::freshDir(QStringLiteral("frame_tree"));
        registry = std::make_unique<RegistryStore>(QStringLiteral("stelvane"),
                                                   dir + "/registry.ini", dir + "/machine.ini");
        StelvaneProgram::Setup setup = programOnSim(rig, dir, *registry, clock);
        setup.htmlView = false;
        program = std::make_unique<StelvaneProgram>(std::move(setup));
        // Port 9 at 9600 baud is what the tests later read back as "COM9, 9600 Bd" in the status
        // bar.
        QStringList options{QStringLiteral("-c9"), QStringLiteral("-b9600")};
        if (holdOpen)
            options << QStringLiteral("-holdopen");
        ASSERT_TRUE(program->Init(options));
        ASSERT_TRUE(program->Start());
        app = &program->app();
        worker = &program->worker();
        frame = program->frame();
        wait.watch(frame, &CMainFrame::workerNotified);
        wait.watch(frame->tree(), &QTreeWidget::currentItemChanged);
        wait.watch(frame->statusBar(), &QStatusBar::messageChanged);
        // Going idle is reported through a callback and not a signal, so it wakes the wait by
        // hand. Without it, a condition on IsBusy() could become true with nothing to trigger
        // another look.
        worker->setIdleObserver([this] { wait.wake(); });
        frame->show();
    }
    // The program goes first because it still uses the simulated line while it shuts down; the rig
    // may end only after that.
    void TearDown() override
    {
        program.reset();
        rig.end();
    }
    // Reads the first action registered for the id. The id must have one, since value(0) of an
    // empty list is a null pointer. The state is as fresh as the last updateCommandUi(), so the
    // tests call that first.
    bool enabled(int id) { return frame->actions(id).value(0)->isEnabled(); }
    // Searches all levels of the tree for a label beginning with prefix and returns the first
    // match, or null if there is none. The null makes it usable as a wait condition while the
    // device is still being looked for.
    QTreeWidgetItem *itemLabelled(const QString &prefix)
    {
        const auto items =
            frame->tree()->findItems(prefix, Qt::MatchStartsWith | Qt::MatchRecursive);
        return items.value(0);
    }
};

} // namespace

TEST_F(FrameFixture, TheTreeShowsThePortAndTheDeviceFoundOnIt)
{
    start(false);
    ASSERT_NE(frame->tree(), nullptr);
    EXPECT_EQ(frame->tree()->topLevelItem(0)->text(0), " OFFLINE");
    EXPECT_EQ(frame->statusBar()->currentMessage(), "COM9, 9600 Bd");

    frame->updateCommandUi();
    ASSERT_TRUE(enabled(stelvanecmd::ShowVersion));
    EXPECT_FALSE(enabled(stelvanecmd::ResetDevice)) << "no device selected";
    // Triggering only starts the job; the device item appears later, when the worker's report has
    // been handled, hence the wait.
    frame->actions(stelvanecmd::ShowVersion).value(0)->trigger();
    ASSERT_TRUE(wait.until([&] { return itemLabelled("ADR 21") != nullptr; }));
    QTreeWidgetItem *device = itemLabelled("ADR 21");
    EXPECT_EQ(device->text(0), "ADR 21 : 2046/v2.15  SN:11259408");
    ASSERT_NE(device->parent(), nullptr);
    EXPECT_TRUE(device->parent()->text(0).startsWith("COM9"));
    // The found device became the selection and the highlighted item.
    ASSERT_TRUE(wait.until([&] { return frame->tree()->currentItem() == device; }));
    // The tree item and the device list must agree: the node behind the highlighted item is the
    // very object the list calls selected.
    EXPECT_EQ(CLeftView::nodeOf(device), devices().GetSelectedDevice());
    EXPECT_EQ(frame->statusBar()->currentMessage(), "COM9, 9600 Bd");

    // Menu enabling follows the kind of the selection: a device on a COM port,
    frame->updateCommandUi();
    EXPECT_TRUE(enabled(stelvanecmd::ResetDevice));
    EXPECT_TRUE(enabled(stelvanecmd::ShowVersion));
    // the " OFFLINE" root (top level, no device),
    frame->tree()->SelectNode(devices().Root());
    frame->updateCommandUi();
    EXPECT_FALSE(enabled(stelvanecmd::ResetDevice));
    EXPECT_TRUE(enabled(stelvanecmd::ShowVersion));
    ASSERT_TRUE(wait.until([&] { return frame->statusBar()->currentMessage() == "Ready"; }));
    // and a file entry (neither).
    CDeviceInfo *file = devices().AddFile(dir + "/saved.defg");
    // The file was added straight to the device list, so the tree is refreshed to give it an item
    // before SelectNode() looks for one.
    frame->tree()->Refresh(nullptr);
    frame->tree()->SelectNode(file);
    frame->updateCommandUi();
    EXPECT_FALSE(enabled(stelvanecmd::ResetDevice));
    EXPECT_FALSE(enabled(stelvanecmd::ShowVersion));
    EXPECT_EQ(frame->tree()->currentItem(), frame->tree()->findItem(file));
}

TEST_F(FrameFixture, ARightClickSelectsTheDeviceAnEmptyPlaceNothing)
{
    start(false);
    frame->actions(stelvanecmd::ShowVersion).value(0)->trigger();
    ASSERT_TRUE(wait.until([&] { return itemLabelled("ADR 21") != nullptr; }));
    CLeftView *tree = frame->tree();
    tree->SelectNode(devices().Root());
    // Lets events queued by the selection run first, so that a late one cannot change the
    // selection between taking "before" and comparing it.
    QCoreApplication::processEvents();
    CDeviceInfo *before = devices().GetSelected();
    // Two pixels above the bottom edge of the viewport lies below the few items of this tree, so
    // no item is hit: the call returns false and the old selection stays.
    EXPECT_FALSE(tree->ShowContextMenu(QPoint(5, tree->viewport()->height() - 2), false));
    EXPECT_EQ(devices().GetSelected(), before);
    QTreeWidgetItem *device = itemLabelled("ADR 21");
    // visualItemRect() gives viewport coordinates, the same system as the empty point above, so
    // its centre surely hits the device's row.
    const QRect rect = tree->visualItemRect(device);
    EXPECT_TRUE(tree->ShowContextMenu(rect.center(), false));
    EXPECT_EQ(devices().GetSelected(), CLeftView::nodeOf(device));
    EXPECT_EQ(tree->currentItem(), device);
}

TEST_F(FrameFixture, TheStatusBarBlinksWhileTheConnectionIsChecked)
{
    start(true);
    // Collects every message, because the blinking text alternates with a single blank and a look
    // at the current message could miss either phase.
    QSet<QString> shown;
    QObject::connect(frame->statusBar(), &QStatusBar::messageChanged,
                     [&](const QString &text) { shown.insert(text); });
    frame->actions(stelvanecmd::ShowVersion).value(0)->trigger();
    const QString text = "connected to device 21@COM9 / 9600 Bd";
    EXPECT_TRUE(wait.until([&] { return shown.contains(text) && shown.contains(" "); }))
        << ::testing::PrintToString(QStringList(shown.values()).join('|').toStdString());
    // Job 1 ends the check.
    ASSERT_TRUE(app->StartActivity(CPortThread::JobCancel, 0));
    // Waits until no follow-up job is left and the worker is idle, so the repeated check has
    // really ended and is not just between two rounds.
    EXPECT_TRUE(wait.until([&] { return worker->followUpJob() == 0 && !worker->IsBusy(); }));
}

namespace {

// A main frame without program, worker or simulator. Member order matters: the frame comes last
// and is destroyed first, while the app and device list it refers to still exist.
struct PlainFrame
{
    QString dir = testsupport::freshDir(QStringLiteral("frame_plain"));
    RegistryStore registry{QStringLiteral("stelvane"), dir + "/registry.ini", dir + "/machine.ini"};
    CConfigApp app{registry};
    CDeviceList devices;
    std::unique_ptr<CMainFrame> frame;

    // The option and the device list are set before the frame is constructed, because the frame
    // decides while being built whether it has a tree.
    explicit PlainFrame(bool hideTree = false)
    {
        app.m_options.m_bHideTree = hideTree;
        app.setDeviceList(&devices);
        frame = std::make_unique<CMainFrame>(app);
    }
};

} // namespace

TEST(MainFrameProgress, OnlyTheLastDeferredUpdateRunsAfterItsDelay)
{
    PlainFrame f;
    auto first = std::make_shared<CStatusSink>(nullptr);
    auto second = std::make_shared<CStatusSink>(nullptr);
    // Due after 200 ms, but replaced by the second update, due after 30 ms, before it can run. The
    // window therefore comes up with "second".
    f.frame->postProgress(first, true, "first", 200);
    testsupport::EventWait wait;
    WhenAnyShown<CProgressWnd> shown([&](CProgressWnd *) { wait.changed(); });
    f.frame->postProgress(second, true, "second", 30);
    ASSERT_TRUE(wait.until([&] { return f.frame->progressWindow() != nullptr; }, 5000));
    EXPECT_EQ(f.frame->progressWindow()->text(), "second");
    // Esc reaches the sink the window shows; the window stays.
    QMetaObject::invokeMethod(f.frame->progressWindow(), "reject");
    EXPECT_EQ(second->GetState(), CStatusSink::Running) << "a hidden sink ignores Esc";
    second->Show("counting");
    QMetaObject::invokeMethod(f.frame->progressWindow(), "reject");
    EXPECT_EQ(second->GetState(), CStatusSink::Cancelled);
    EXPECT_EQ(first->GetState(), CStatusSink::Running);
    // An update without delay runs at once; an inactive one removes the window.
    wait.watch(f.frame->progressWindow(), &QObject::destroyed);
    f.frame->postProgress(second, false, QString(), 0);
    EXPECT_TRUE(wait.until([&] { return f.frame->progressWindow() == nullptr; }, 5000));
}

TEST(MainFrameProgress, AWindowHiddenBeforeItsDelayNeverShows)
{
    PlainFrame f;
    auto sink = std::make_shared<CStatusSink>(nullptr);
    f.frame->postProgress(sink, true, "connecting", 100);
    // Arrives while the 100 ms update is still pending and has to cancel it, although there is no
    // window to remove yet.
    f.frame->postProgress(sink, false, QString(), 0);
    // A later window, due well after the first one's delay: the first one
    // to show must be that one.
    testsupport::EventWait wait;
    QStringList shown;
    WhenAnyShown<CProgressWnd> log([&](CProgressWnd *window) {
        shown << window->text();
        wait.changed();
    });
    auto later = std::make_shared<CStatusSink>(nullptr);
    f.frame->postProgress(later, true, "later", 300);
    ASSERT_TRUE(wait.until([&] { return !shown.isEmpty(); }, 5000));
    EXPECT_EQ(shown, QStringList{"later"});
}

TEST(MainFrameTree, HideTreeLeavesThePagesAloneAndNotificationsHarmless)
{
    PlainFrame f(true);
    EXPECT_EQ(f.frame->tree(), nullptr);
    // Merge() takes over this object and keeps it: the selected device is compared by pointer
    // further down.
    auto *node = new CDeviceInfo(0x21, "COM3", 0);
    node->m_type = 1;
    f.devices.Merge(node);
    f.app.PostNotify(0x9004, recordValue(node));
    f.app.PostNotify(0x9005, recordValue(node));
    // PostNotify() only queues the notifications; they are handled here. With no tree to update,
    // the selection and the status text must still follow the node.
    QCoreApplication::processEvents();
    EXPECT_EQ(f.devices.GetSelectedDevice(), node);
    EXPECT_EQ(f.frame->statusBar()->currentMessage(), "COM3, 9600 Bd");
}

TEST(MainFrameTree, TakingTheFocusSelectsNothing)
{
    PlainFrame f;
    f.devices.Merge(new CDeviceInfo(0, "COM3", 0));
    f.frame->tree()->Refresh(nullptr);
    CDeviceInfo *before = f.devices.GetSelected();
    // Qt makes the first item current when the tree takes the focus; that is
    // not the operator's choice.
    QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(f.frame->tree(), &focus);
    // sendEvent() delivers the focus event at once, but a selection change it caused could still
    // be queued, so the queue is emptied before comparing.
    QCoreApplication::processEvents();
    EXPECT_EQ(f.devices.GetSelected(), before);
}
