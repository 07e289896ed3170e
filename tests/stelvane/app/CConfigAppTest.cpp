/*
 * Drives CConfigApp through its start, its commands and its exit, with a clock, a main frame and a
 * worker that are fakes and a registry kept in scratch files. A test stores settings first, calls
 * InitInstance with arguments, attaches the frame or worker it needs, then lets CompleteStart,
 * OnIdle or OnCommand act and reads what the fakes recorded. ExitInstance writes the connection
 * back, so the stored strings show what was saved. Later tests use the real CMainFrame, and one
 * runs the built program as a separate process.
 */
#include "CConfigApp.h"
#include "ActivityQueue.h"
#include "CDeviceList.h"
#include "CMainFrame.h"
#include "EventWait.h"
#include "MainFrameServices.h"
#include "RegistryStore.h"
#include "ShowHideLog.h"
#include "StelvaneCommands.h"
#include "TestSupport.h"
#include "WorkerHost.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

using namespace stelvanecmd;

namespace {

// A clock that stands still until a test moves it, so that deadlines of seconds are tested without
// waiting and with exact limits.
struct FakeCounter : PerfCounter
{
    // Starts well above zero, so that a time of 0 is never the present.
    qint64 ticks = 1000000;
    bool now(qint64 *t) const override
    {
        *t = ticks;
        return true;
    }
    // 1000 ticks a second: one tick is one millisecond.
    qint64 frequency() const override { return 1000; }
    void advanceMs(qint64 ms) { ticks += CPerfTimer::msToTicks(1000, ms); }
};

// Stands in for the main window. It records what the application posts and answers the reload
// question from two fields the test sets beforehand.
struct FakeFrame : MainFrameServices
{
    // Code and value of each posted notification, in the order posted.
    QList<std::pair<int, qint64>> notifications;
    QList<int> commands;
    int idle = 0;
    int asked = 0;
    // What askReload returns (the user's yes or no) and what it writes to *automatic (the tick
    // box), both set before the call that may ask.
    bool answer = false;
    bool tick = false;
    void postNotify(int code, qint64 value) override { notifications.append({code, value}); }
    void postCommand(int id) override { commands.append(id); }
    void showIdleStatus() override { ++idle; }
    int messageBox(const QString &, int) override { return 1; }
    bool askReload(const QString &, bool *automatic) override
    {
        ++asked;
        *automatic = tick;
        return answer;
    }
    void showAbout() override {}
    void closeFrame() override {}
    void focusPane(bool) override {}
};

// An application with its own registry, clock and scratch folder. Members are destroyed in reverse
// order, so app, declared last, goes before the registry and the counter it was built with.
struct Fixture
{
    QString dir;
    std::unique_ptr<RegistryStore> registry;
    FakeCounter counter;
    std::unique_ptr<CConfigApp> app;

    explicit Fixture(const char *name)
    {
        // The folder is named after the test, so each Fixture needs a name of its own; with a
        // shared one, settings saved by one test could reach another.
        dir = testsupport::freshDir(QString::fromLatin1(name));
        // User and machine settings both lie in the scratch folder, so a test neither reads nor
        // changes the settings of the person who runs it.
        registry = std::make_unique<RegistryStore>(QStringLiteral("stelvane"),
                                                   dir + QStringLiteral("/registry.ini"),
                                                   dir + QStringLiteral("/machine.ini"));
        app = std::make_unique<CConfigApp>(*registry, counter);
        // The option file named after the program is looked for beside this path, in a folder that
        // has none, so the start depends on the test's arguments alone.
        app->m_options.setProgramPath(dir + QStringLiteral("/stelvane"));
    }
    QString stored(const char *value) const
    {
        return registry->userValue(QLatin1String(CConfigApp::RegistryKey), QLatin1String(value))
            .value_or(QStringLiteral("<none>"));
    }
    // Presets a setting as an earlier run would have left it. Call it before InitInstance, which
    // reads the settings.
    void store(const char *value, const char *text)
    {
        registry->setUserValue(QLatin1String(CConfigApp::RegistryKey), QLatin1String(value),
                               QLatin1String(text));
    }
};

} // namespace

// Four starts, each with its own registry: settings alone, settings overruled by options, and two
// port arguments that must not overwrite the stored port.
TEST(ConfigApp, RegistrySettingsAtStartAndExit)
{
    {
        Fixture f("app_reg1");
        // The rate is stored as a multiple of 9600: 4 stands for 38400.
        f.store("baudrate", "4");
        f.store("portname", "COM5");
        ASSERT_TRUE(f.app->InitInstance({}));
        EXPECT_EQ(f.app->connection().baud, 38400u);
        EXPECT_EQ(f.app->connection().port, QStringLiteral("COM5"));
    }
    {
        Fixture f("app_reg2");
        f.store("baudrate", "4");
        // An option beats the stored value, so 57600 counts although 4 (38400) is in the registry.
        ASSERT_TRUE(f.app->InitInstance({QStringLiteral("-b57600"), QStringLiteral("-a3F")}));
        EXPECT_EQ(f.app->connection().baud, 57600u);
        // 14400 is one and a half times 9600 and cannot be stored as a whole factor, so the exit
        // keeps the old 4 but still saves the port and the address.
        f.app->SetConnection(0x21, QStringLiteral("COM9"), 14400);
        EXPECT_EQ(f.app->ExitInstance(), 0);
        EXPECT_EQ(f.stored("baudrate"), QStringLiteral("4")) << "14400 is no multiple of 9600";
        EXPECT_EQ(f.stored("portname"), QStringLiteral("COM9"));
        // The address is saved in decimal: 0x21 is 33.
        EXPECT_EQ(f.stored("kelvoadr"), QStringLiteral("33"));
        // 115200 is 12 times 9600, so this time the rate is written. ExitInstance may be called
        // again and saves the connection as it is then.
        f.app->SetConnection(0, QStringLiteral("COM9"), 115200);
        f.app->ExitInstance();
        EXPECT_EQ(f.stored("baudrate"), QStringLiteral("12"));
    }
    {
        // "-c" without a port is the help: the stored port is left as it is.
        Fixture f("app_reg3");
        f.store("portname", "COM5");
        // False tells the caller to end the program. The settings were read all the same, as the
        // port in the next check shows.
        EXPECT_FALSE(f.app->InitInstance({QStringLiteral("-c")}));
        EXPECT_EQ(f.app->connection().port, QStringLiteral("COM5"));
        f.app->ExitInstance();
        EXPECT_EQ(f.stored("portname"), QStringLiteral("COM5"));
    }
    {
        // A port that names no connection leaves the stored one too.
        Fixture f("app_reg4");
        f.store("portname", "COM5");
        // Unlike -c without text this does not end the start: InitInstance succeeds, and the
        // connection falls back on the stored port.
        ASSERT_TRUE(f.app->InitInstance({QStringLiteral("-cfoo:")}));
        EXPECT_EQ(f.app->connection().port, QStringLiteral("COM5"));
        f.app->ExitInstance();
        EXPECT_EQ(f.stored("portname"), QStringLiteral("COM5"));
    }
}

// A start that ends with the help must leave the registry as it was, although the caller still
// runs ExitInstance.
TEST(ConfigApp, HelpEndsTheStartAndSavesNothing)
{
    Fixture f("app_help");
    f.store("portname", "COM5");
    QStringList boxes;
    // Catches the help text, which would otherwise open a box and block the test.
    f.app->setDefaultMessageBox([&](const QString &text) { boxes << text; });
    // Both arguments ask for the help, the first as an unknown option (only -XBD exists), yet one
    // box appears.
    EXPECT_FALSE(f.app->InitInstance({QStringLiteral("-xbd"), QStringLiteral("-?")}));
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_EQ(f.app->ExitInstance(), 0);
    EXPECT_EQ(f.stored("portname"), QStringLiteral("COM5"));
    // An ordinary exit writes the rate. The setting is still missing here, which shows that
    // nothing was saved at all and not merely the same port again.
    EXPECT_EQ(f.stored("baudrate"), QStringLiteral("<none>"));
}

// The exit code only rises: 3 and then 1 leaves 3, and 200 replaces it.
TEST(ConfigApp, ExitCodeKeepsTheHighest)
{
    Fixture f("app_exit");
    ASSERT_TRUE(f.app->InitInstance({}));
    f.app->SetExitCode(3);
    f.app->SetExitCode(1);
    EXPECT_EQ(f.app->ExitInstance(), 3);
    f.app->SetExitCode(200);
    EXPECT_EQ(f.app->ExitInstance(), 200);
}

// PostNotify hands a notification to the frame and returns 1, or drops it and returns 0 while no
// frame is set. OnWorkerNotify acts on one that has arrived.
TEST(ConfigApp, NotificationsNeedAFrame)
{
    Fixture f("app_notify");
    EXPECT_EQ(f.app->PostNotify(0x9005, 7), 0) << "dropped before the frame exists";
    FakeFrame frame;
    f.app->setMainFrame(&frame);
    EXPECT_EQ(f.app->PostNotify(0x9005, 7), 1);
    f.app->m_bSearchRunning = true;
    // 0x9010 ends the search state that starting a search sets.
    f.app->OnWorkerNotify(0x9010, 0);
    EXPECT_FALSE(f.app->m_bSearchRunning);
    f.app->OnWorkerNotify(0x9004, 5);
    // 0x9004 is passed on as 0x9005 with its value unchanged, here 5. last() is used because the
    // list already holds the 7 posted above.
    EXPECT_EQ(frame.notifications.last(), (std::pair<int, qint64>{0x9005, 5}));
    EXPECT_EQ(frame.idle, 1);
    // The frame was declared after the fixture and is destroyed first, so the application has to
    // let go of it before the test returns.
    f.app->setMainFrame(nullptr);
}

// The device address before the @ switches the automatic start on, and CompleteStart then posts
// the command. With no worker attached there is nothing to wait for.
TEST(ConfigApp, AutoStartPostsShowVersion)
{
    Fixture f("app_auto");
    FakeFrame frame;
    ASSERT_TRUE(f.app->InitInstance({QStringLiteral("/c3F@COM3"), QStringLiteral("/b9600")}));
    f.app->setMainFrame(&frame);
    // Comes after InitInstance, which has read the arguments, and after setMainFrame, since the
    // command is posted to the frame.
    f.app->CompleteStart();
    EXPECT_EQ(frame.commands, QList<int>{ShowVersion});
    Fixture g("app_noauto");
    // A port without a device address does not start by itself. The second application shares the
    // frame, so the count staying at 1 shows that it posted nothing.
    ASSERT_TRUE(g.app->InitInstance({QStringLiteral("/c3")}));
    g.app->setMainFrame(&frame);
    g.app->CompleteStart();
    EXPECT_EQ(frame.commands.size(), 1);
    f.app->setMainFrame(nullptr);
    g.app->setMainFrame(nullptr);
}

namespace {

// Records jobs instead of running them. Setting refuse makes it turn jobs down, and busy sets what
// isBusy reports; the two are independent.
struct FakeWorker : ActivityQueue
{
    QList<std::pair<int, quint32>> jobs;
    bool refuse = false;
    bool queueAndStart(const Activity &activity) override
    {
        if (refuse)
            return false;
        // Keeps the job number and the numeric argument only, which is what the tests compare.
        jobs.append({activity.job, activity.data.value});
        return true;
    }
    // Both ways of queueing share one answer, so a refusal looks the same whichever of them the
    // application uses.
    bool queueAndStartIfIdle(const Activity &activity) override { return queueAndStart(activity); }
    bool isBusy() const override { return busy; }
    bool busy = false;
};

} // namespace

// Follows commands to the job numbers the worker receives, and compares what the user sees when a
// job is refused. The file filters and the baud buttons are checked at the end.
TEST(ConfigApp, CommandsStartJobsThroughTheWorker)
{
    Fixture f("app_jobs");
    FakeFrame frame;
    FakeWorker worker;
    QStringList boxes;
    f.app->setDefaultMessageBox([&](const QString &t) { boxes << t; });
    ASSERT_TRUE(f.app->InitInstance({}));
    // Without a worker (the program always has one) a job is refused.
    EXPECT_FALSE(f.app->StartActivity(4, 0)) << "no worker yet";
    EXPECT_EQ(boxes.size(), 1);
    // Cleared so that the comparison further down sees the text of the next refusal alone.
    boxes.clear();
    f.app->setWorker(&worker);
    EXPECT_TRUE(f.app->OnCommand(ShowVersion));
    EXPECT_TRUE(f.app->OnCommand(TcpSearch));
    EXPECT_TRUE(f.app->m_bSearchRunning);
    // ShowVersion becomes job 4 and TcpSearch job 17, both with the value 0.
    EXPECT_EQ(worker.jobs, (QList<std::pair<int, quint32>>{{4, 0}, {17, 0}}));
    worker.refuse = true;
    EXPECT_FALSE(f.app->StartActivity(4, 0));
    EXPECT_EQ(boxes, QStringList{QStringLiteral(
                         "You can not start another activity, before the current job terminates")});
    // The quiet variant: it reports the refusal through its result only, so the number of boxes
    // stays at 1.
    EXPECT_FALSE(f.app->QueueActivity(4, 0));
    EXPECT_EQ(boxes.size(), 1);
    f.app->setWorker(nullptr);

    EXPECT_EQ(f.app->documentFilter(true),
              QStringLiteral("kelvo configuration files (*.defg *.dfg *.bl)"));
    // The .cfg files are offered only when a compiler is set and the argument is true. With false
    // the list stays as it was.
    f.app->m_options.m_bCompilerSet = true;
    EXPECT_EQ(f.app->documentFilter(false),
              QStringLiteral("kelvo configuration files (*.defg *.dfg *.bl)"));
    EXPECT_EQ(f.app->documentFilter(true),
              QStringLiteral("kelvo configuration files (*.defg *.dfg *.bl *.cfg)"));
    // The buttons 1009 to 1016 stand for baud rates from 9600 to 921600; an id past the last one
    // gives 0.
    EXPECT_EQ(CConfigApp::baudForButton(1009), 9600u);
    EXPECT_EQ(CConfigApp::baudForButton(1016), 921600u);
    EXPECT_EQ(CConfigApp::baudForButton(1017), 0u);
}

// The connection lives in the device list: what the application sets, the
// list's selections change and the settings save are one record.
TEST(ConfigApp, TheConnectionIsTheDeviceListsRecord)
{
    Fixture f("app_connection");
    FakeFrame frame;
    FakeWorker worker;
    // The address is read as hexadecimal, so -a21 is 0x21, the value checked below.
    ASSERT_TRUE(f.app->InitInstance({QStringLiteral("-c9"), QStringLiteral("-a21")}));
    CDeviceList devices;
    // Attached after the start, the empty list takes over the connection the command line set, so
    // COM9 and 0x21 are found in it.
    f.app->setDeviceList(&devices);
    f.app->setMainFrame(&frame);
    f.app->setWorker(&worker);
    EXPECT_EQ(devices.GetConnectionPort(), "COM9");
    EXPECT_EQ(devices.GetConnectionAddress(), 0x21);

    // A device selected in the list is what the settings save.
    auto *device = new CDeviceInfo(0x33, QStringLiteral("COM3"), 57600);
    device->m_serial = 7;
    device->m_type = 0x2046;
    // The test goes on with the pointer Merge returns, not with the one it passed in.
    CDeviceInfo *merged = devices.Merge(device);
    // No call to SetConnection follows, so the COM3 read next through the application can only
    // come from the list's own selection.
    devices.SetSelected(merged);
    EXPECT_EQ(f.app->connection().port, "COM3");
    // A COM port row passes address 0: it is stored, not the previous one.
    f.app->SetConnection(0, QStringLiteral("COM3"), 115200);
    EXPECT_EQ(f.app->connection().address, 0);
    EXPECT_EQ(devices.GetSelectedDevice(), nullptr) << "the connection record, not device 33";

    // 0x9005 selects the record it names.
    f.app->OnWorkerNotify(CConfigApp::NotifySelect, recordValue(merged));
    EXPECT_EQ(f.app->GetSelectedDevice(), merged);
    // Sets values whose stored form is easy to tell apart: 57600 is 6 times 9600, and 0x33 is 51
    // in decimal.
    f.app->SetConnection(0x33, QStringLiteral("COM3"), 57600);
    EXPECT_EQ(f.app->ExitInstance(), 0);
    EXPECT_EQ(f.stored("portname"), QStringLiteral("COM3"));
    EXPECT_EQ(f.stored("baudrate"), QStringLiteral("6"));
    EXPECT_EQ(f.stored("kelvoadr"), QStringLiteral("51"));

    // Both searches mark every entry as not reported before they start.
    merged->m_flags = CDeviceInfo::FlagReported;
    ASSERT_TRUE(f.app->OnCommand(TcpSearch));
    // The mask 3 keeps the two lowest bits, so other flags on the record do not matter.
    EXPECT_EQ(merged->m_flags & 3u, quint32(CDeviceInfo::FlagNotReported));
    merged->m_flags = CDeviceInfo::FlagReported;
    ASSERT_TRUE(f.app->OnCommand(SearchAddresses));
    EXPECT_EQ(merged->m_flags & 3u, quint32(CDeviceInfo::FlagNotReported));
    // The worker, the frame and the list are destroyed before the fixture, so the application
    // drops its pointers to them first.
    f.app->setWorker(nullptr);
    f.app->setMainFrame(nullptr);
    f.app->setDeviceList(nullptr);
}

// The automatic start is held back while the worker is busy, and posted either when the worker
// becomes idle or when the time is up, whichever comes first.
TEST(ConfigApp, AutoStartWaitsForABusyWorkerAtMostOneAndAHalfSeconds)
{
    Fixture f("app_auto_busy");
    FakeFrame frame;
    FakeWorker worker;
    worker.busy = true;
    ASSERT_TRUE(f.app->InitInstance({QStringLiteral("-autostart")}));
    f.app->setWorker(&worker);
    f.app->setMainFrame(&frame);
    // Starts the waiting period. OnIdle has to be called for anything more to happen, since the
    // fake clock triggers nothing itself.
    f.app->CompleteStart();
    EXPECT_TRUE(frame.commands.isEmpty());
    f.counter.advanceMs(1000);
    f.app->OnIdle();
    EXPECT_TRUE(frame.commands.isEmpty());
    // 1000 + 501 = 1501 ms, just past the limit, and the worker is still busy.
    f.counter.advanceMs(501);
    f.app->OnIdle();
    EXPECT_EQ(frame.commands, QList<int>{ShowVersion}) << "posted after 1500 ms anyway";
    // Another idle call must not post the command again.
    f.app->OnIdle();
    EXPECT_EQ(frame.commands.size(), 1);

    Fixture g("app_auto_idle");
    FakeFrame frame2;
    ASSERT_TRUE(g.app->InitInstance({QStringLiteral("-autostart")}));
    // The second application waits on the same worker, which becomes idle with no time passing, so
    // here it is the worker's state and not the limit that releases the command.
    worker.busy = true;
    g.app->setWorker(&worker);
    g.app->setMainFrame(&frame2);
    g.app->CompleteStart();
    worker.busy = false;
    g.app->OnIdle();
    EXPECT_EQ(frame2.commands, QList<int>{ShowVersion});
    f.app->setMainFrame(nullptr);
    g.app->setMainFrame(nullptr);
}

// The presses fall at 0, 3000, 3500, 4000 and 5500 ms. The first arms; the second comes too late
// and arms anew; the third and fourth lie 500 and 1000 ms after that and open the dialog; the
// last, 2500 ms after it, does not.
TEST(ConfigApp, ServiceModeNeedsTwoPressesWithinTwoSeconds)
{
    Fixture f("app_service");
    int opened = 0;
    // Replaces the dialog: it counts its openings, fills in both texts through the pointers and
    // returns true, as if the user had accepted.
    f.app->setServiceModeDialog([&](QString *selector, QString *password) {
        ++opened;
        *selector = QStringLiteral("sel");
        *password = QStringLiteral("pw");
        return true;
    });
    EXPECT_FALSE(f.app->OnServiceMode()) << "a single press only arms";
    f.counter.advanceMs(3000);
    EXPECT_FALSE(f.app->OnServiceMode()) << "3 s later: arms again";
    f.counter.advanceMs(500);
    EXPECT_TRUE(f.app->OnServiceMode());
    EXPECT_EQ(f.app->m_options.m_strServiceSelector, QStringLiteral("sel"));
    f.counter.advanceMs(500);
    EXPECT_TRUE(f.app->OnServiceMode()) << "still inside the same window";
    // This press is only 1500 ms after the last successful one. It still fails, which shows that
    // the two seconds run from the arming press and that a success does not renew them.
    f.counter.advanceMs(1500);
    EXPECT_FALSE(f.app->OnServiceMode());
    EXPECT_EQ(opened, 2);
}

// Walks the reload mode through 0, 1 and 3 while the watched file changes. A change is noticed
// only in a call of OfferReload made after the check deadline.
TEST(ConfigApp, ReloadOffer)
{
    Fixture f("app_reload");
    FakeFrame frame;
    f.app->setMainFrame(&frame);
    QStringList reloaded;
    f.app->setReloadHandler([&](const QString &p) { reloaded << p; });
    const QString path = f.dir + QStringLiteral("/device.cfg");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("a");
    file.close();
    // Moves the modification time ahead of the present instead of waiting for it to change.
    // Different numbers of seconds give different times, so each call counts as a new change.
    const auto changeFile = [&](int secs) {
        QFile g(path);
        // setFileTime works only on an open file. ReadWrite keeps the content, where WriteOnly
        // would empty it.
        g.open(QIODevice::ReadWrite);
        g.setFileTime(QDateTime::currentDateTime().addSecs(secs),
                      QFileDevice::FileModificationTime);
    };
    // Must come before the first change: it notes the file's present time, which later checks
    // compare with, and starts the check deadline.
    f.app->SetWatchedFile(path);
    changeFile(10);
    f.app->OfferReload();
    EXPECT_EQ(frame.asked, 0) << "not before the check deadline";
    // 2600 ms is enough to pass the deadline; each further check needs the clock moved again.
    f.counter.advanceMs(2600);
    frame.answer = false;
    frame.tick = true; // No, automatically from now on
    f.app->OfferReload();
    EXPECT_EQ(frame.asked, 1);
    // No together with the tick box means never ask again, and mode 0 stands for that.
    EXPECT_EQ(f.app->m_nReloadMode, 0);
    EXPECT_TRUE(reloaded.isEmpty());
    // The menu command stays available, being the way back out of mode 0.
    EXPECT_TRUE(f.app->commandState(AutoReload).enabled);
    EXPECT_FALSE(f.app->commandState(AutoReload).checked);
    changeFile(20);
    f.counter.advanceMs(2600);
    f.app->OfferReload();
    EXPECT_EQ(frame.asked, 1) << "mode 0 checks no more";

    // The command leads from mode 0 to mode 1, and from there to 3 further down.
    ASSERT_TRUE(f.app->OnCommand(AutoReload));
    EXPECT_EQ(f.app->m_nReloadMode, 1);
    EXPECT_TRUE(f.app->commandState(AutoReload).checked);
    // The change made while mode 0 was set has not been looked at yet. It is what mode 1 finds
    // here, without a new change to the file.
    f.counter.advanceMs(2600);
    f.app->OfferReload();
    EXPECT_EQ(reloaded, QStringList{path}) << "mode 1 reloads without asking";
    ASSERT_TRUE(f.app->OnCommand(AutoReload));
    EXPECT_EQ(f.app->m_nReloadMode, 3);

    f.app->SetWatchedFile(QString());
    // An empty path ends the watching and clears the noted time.
    EXPECT_EQ(f.app->m_watchedTime, 0u);
    EXPECT_EQ(CConfigApp::reloadQuestion(QStringLiteral("device.cfg")),
              QStringLiteral("File 'device.cfg' has changed\r\n\r\n\r\nReload now?"));
    f.app->setMainFrame(nullptr);
}

// commandRule gets the selection, options, reload mode and services as arguments, so the rules are
// tested without an application object. The table gives the enabled state for six kinds of
// selection.
TEST(ConfigApp, EnablingRules)
{
    CConfigApp::Services all;
    all.htmlView = true;
    CAppCommandLineInfo options;
    SelectionInfo none;
    SelectionInfo com;
    // The three devices are the same except for portKind (1, 2 and 3), so a difference between
    // their columns comes from the port alone.
    com.any = com.isDevice = com.hasIdentity = true;
    com.portKind = 1;
    SelectionInfo net = com;
    net.portKind = 2;
    SelectionInfo usb = com;
    usb.portKind = 3;
    // A port's own row: something is selected and has a port kind, but it is no device, so
    // commands that need a device are off.
    SelectionInfo top;
    top.any = top.isTopLevel = true;
    top.portKind = 1;
    SelectionInfo file;
    file.any = true;
    file.isFileEntry = true;

    struct Case
    {
        int id;
        // Expected enabled states, in the order of the six selections above. ReprogramBaudrate,
        // for instance, is true for com only.
        bool none, com, net, usb, top, file;
    };
    const Case cases[] = {
        {ShowVersion, true, true, true, true, true, false},
        {SearchAddresses, true, true, true, true, true, false},
        {SetAddress, false, true, true, true, false, false},
        {ReprogramBaudrate, false, true, false, false, false, false},
        {ResetDevice, false, true, true, false, false, false},
        {TcpSearch, true, true, true, true, true, true},
        {OpenWebInterface, false, false, true, false, false, false},
        {CopyConfiguration, false, true, true, true, false, false},
        {PortSetup, true, true, true, true, true, true},
        {About, true, true, true, true, true, true},
        {FileNew, false, false, false, false, false, false},
        {FileOpen, true, true, true, true, true, true},
        {StartScreen, true, true, true, true, true, true},
    };
    for (const Case &c : cases) {
        // Pairs each selection with its column. The order also gives the number in a failure
        // message, from 0 for none to 5 for file.
        const std::pair<const SelectionInfo *, bool> sels[] = {{&none, c.none}, {&com, c.com},
                                                               {&net, c.net},   {&usb, c.usb},
                                                               {&top, c.top},   {&file, c.file}};
        int n = 0;
        for (const auto &[sel, expected] : sels)
            EXPECT_EQ(CConfigApp::commandRule(c.id, *sel, options, 2, all).enabled, expected)
                << c.id << " selection " << n++;
    }
    // Without the HTML view the commands that show its pages are disabled;
    // the others keep their rule.
    EXPECT_FALSE(CConfigApp::commandRule(StartScreen, none, options, 2, {}).enabled);
    EXPECT_FALSE(CConfigApp::commandRule(OpenWebInterface, net, options, 2, {}).enabled);
    EXPECT_FALSE(CConfigApp::commandRule(CopyConfiguration, com, options, 2, {}).enabled);
    EXPECT_TRUE(CConfigApp::commandRule(ShowVersion, none, options, 2, {}).enabled);
    // Auto reload: disabled in mode 2, checked in mode 1.
    EXPECT_FALSE(CConfigApp::commandRule(AutoReload, none, options, 2, all).enabled);
    EXPECT_TRUE(CConfigApp::commandRule(AutoReload, none, options, 1, all).checked);
    EXPECT_FALSE(CConfigApp::commandRule(AutoReload, none, options, 3, all).checked);
    // The tick follows the option itself, with no selection needed.
    options.m_bZuxMode = true;
    EXPECT_TRUE(CConfigApp::commandRule(ZuxMode, none, options, 2, {}).checked);
}

// Builds the real frame on a started application and compares its menus, enabled states and
// prompts, then triggers actions and sends a notification from another thread.
TEST(MainFrame, MenusAndEnablingAtStart)
{
    Fixture f("frame_start");
    ASSERT_TRUE(f.app->InitInstance({}));
    CMainFrame frame(*f.app);
    // The frame registers itself in its constructor, so no setMainFrame call is needed here.
    EXPECT_EQ(f.app->mainFrame(), &frame);

    QStringList titles;
    for (QAction *a : frame.menuBar()->actions())
        titles << a->text();
    EXPECT_EQ(titles, (QStringList{"&File", "&Device", "&Settings", "&Help"}));

    // Nothing selected; a frame without the HTML view (its page column is
    // plain text here).
    const int enabled[] = {
        RewriteSame, IncreaseUpdateBaud, ZuxMode,    IgnoreSerial, HoldOpen, About,
        Exit,        Reserved1,          Reserved2,  Reserved3,    NextPane, PreviousPane,
        ShowVersion, SearchAddresses,    TcpSearch,  PortSetup,    FileOpen, FileSave,
        FileSaveAs,  FormatOverview,     ServiceMode};
    // These depend on something missing at the start: a selected device, the HTML view, or a state
    // that lets the reload mode change. FileNew is off for each selection in the rules table too.
    const int disabled[] = {SetAddress,        ReprogramBaudrate, ResetDevice, OpenWebInterface,
                            CopyConfiguration, AutoReload,        StartScreen, FileNew};
    for (int id : enabled) {
        // Without this a command that has no action at all would pass, since the loop over an
        // empty list checks nothing.
        ASSERT_FALSE(frame.actions(id).isEmpty()) << id;
        for (QAction *a : frame.actions(id))
            EXPECT_TRUE(a->isEnabled()) << id;
    }
    for (int id : disabled) {
        ASSERT_FALSE(frame.actions(id).isEmpty()) << id;
        for (QAction *a : frame.actions(id))
            EXPECT_FALSE(a->isEnabled()) << id;
    }
    // Two actions carry the same command, so its state has to be kept up to date on both; the
    // loops above go through the whole list for that reason.
    EXPECT_EQ(frame.actions(PortSetup).size(), 2);
    EXPECT_EQ(frame.actions(ServiceMode).size(), 2);
    EXPECT_EQ(frame.actions(FileOpen).first()->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    // Every command shows its own prompt, enabled or not.
    EXPECT_EQ(frame.actions(ShowVersion).first()->statusTip(),
              QStringLiteral("request version information from the selected device"));
    EXPECT_EQ(frame.actions(StartScreen).first()->statusTip(),
              QStringLiteral("Display the Stelvane start screen again"));
    EXPECT_EQ(frame.actions(HoldOpen).first()->statusTip(),
              QStringLiteral("Tick to keep the connection always open (Bluetooth)"));
    EXPECT_FALSE(frame.actions(ZuxMode).first()->isChecked());

    // A triggered action changes the option in the application, and the tick is brought up to date
    // by the time trigger returns.
    frame.actions(ZuxMode).first()->trigger();
    EXPECT_TRUE(f.app->m_options.m_bZuxMode);
    EXPECT_TRUE(frame.actions(ZuxMode).first()->isChecked());
    frame.actions(IncreaseUpdateBaud).first()->trigger();
    // Switched on from the menu the field holds 1, not a baud rate, whereas -SB on the command
    // line stores 115200.
    EXPECT_EQ(f.app->m_options.m_nUpdateBaud, 1u);
    EXPECT_FALSE(f.app->OnCommand(FileNew)) << "a disabled command is not carried out";

    // A notification posted from the worker arrives through the event loop.
    f.app->m_bSearchRunning = true;
    QList<int> seen;
    // Listens to the signal the frame sends when a notification has reached it.
    QObject::connect(&frame, &CMainFrame::workerNotified, [&](int code, qint64) { seen << code; });
    // The thread is joined before the events are processed, so the notification is already queued
    // and no timing is involved. It is carried out on the test's own thread inside processEvents.
    std::thread([&] { f.app->PostNotify(0x9010, 0); }).join();
    QCoreApplication::processEvents();
    EXPECT_EQ(seen, QList<int>{0x9010});
    // Arriving at the frame is not the end: the application has handled it as well and cleared the
    // search state.
    EXPECT_FALSE(f.app->m_bSearchRunning);
}

namespace {

// Result of one run. A code of -1 means that the program did not start or did not end in time.
struct ProgramRun
{
    int code = -1;
    QByteArray out;
};

// Runs the built program and waits for its end, with its settings kept in the given folder.
ProgramRun runStelvane(const QStringList &arguments, const QString &config)
{
    QProcess p;
    // Starts from the present environment so that the program still finds its libraries, then
    // changes two entries: the offscreen platform needs no display, and XDG_CONFIG_HOME moves the
    // settings into the test's folder.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    p.setProcessEnvironment(env);
    // STELVANE_PROGRAM has to be defined by the build as a string literal, since QStringLiteral
    // takes nothing else.
    p.start(QStringLiteral(STELVANE_PROGRAM), arguments);
    ProgramRun r;
    // Also false when the program could not be started. On a timeout the QProcess destructor ends
    // the process that is still running.
    if (!p.waitForFinished(60000))
        return r;
    r.code = p.exitCode();
    r.out = p.readAllStandardOutput();
    return r;
}

} // namespace

TEST(StelvaneProgram, HelpAndBadOptionEndTheProgram)
{
    const QString config = testsupport::freshDir(QStringLiteral("program_config"));
    const ProgramRun help = runStelvane({QStringLiteral("-?")}, config);
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.out.contains("command line:\t\n  Stelvane [-options] filename"));
    // The option -xbd is unknown in lower case and brings the help. The valid -c4 beside it would
    // change the port, which makes it worth checking that nothing was saved.
    const ProgramRun bad = runStelvane({QStringLiteral("-xbd"), QStringLiteral("-c4")}, config);
    // A wrong option is not reported by the exit code: it is 0, as for a help that was asked for.
    EXPECT_EQ(bad.code, 0);
    EXPECT_EQ(bad.out.count("Options:"), 1) << "the help is shown once";
    EXPECT_FALSE(QFile::exists(config + QStringLiteral("/stelvane/registry.ini")))
        << "a run that ends with the help saves nothing";
}

// Posts an error box through the real frame and reads its properties while it is on the screen.
TEST(MainFrame, AnErrorBoxHasItsTitleTheErrorIconAndStaysOnTop)
{
    Fixture f("frame_error_box");
    ASSERT_TRUE(f.app->InitInstance({}));
    CMainFrame frame(*f.app);
    QString title;
    // No real icon value is negative, so -1 doubles as the sign that the box has not been seen
    // yet.
    int icon = -1;
    bool onTop = false;
    // The box runs its own loop; it is read and closed once it shows.
    testsupport::EventWait wait;
    // Set up before the box is posted, because the box's own loop would otherwise hold the test
    // with nobody to close it.
    WhenAnyShown<QMessageBox> closer([&](QMessageBox *box) {
        title = box->windowTitle();
        icon = int(box->icon());
        onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        // Ends the box's loop. The three values are copied before this, while the box certainly
        // exists.
        box->reject();
        wait.changed();
    });
    frame.postErrorBox(QStringLiteral("ATTENTION:  Windows Error #99"), QStringLiteral("Error"));
    // Runs the event loop until the box has been read. The box is only posted by the call above,
    // so without waiting the checks could see the starting values.
    ASSERT_TRUE(wait.until([&] { return icon >= 0; }));
    EXPECT_EQ(title, "Error");
    EXPECT_EQ(icon, int(QMessageBox::Critical));
    EXPECT_TRUE(onTop);
}
