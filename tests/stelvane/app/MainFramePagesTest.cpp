// The real main frame with its HTML view (QtWebEngine, offscreen, sandbox
// off) on the worker, the configuration jobs and the search, against a
// simulated configurable device behind COM9: the start page lists what it
// should, "Connect" shows the device's configuration page with the values
// read from the device, "Apply Changes" writes a changed value into the
// device and page A is shown again, a COM port row's button finds the device
// and shows it, and a tree click shows the page of the clicked device.

#include "ActivityQueue.h"
#include "CBusWorker.h"
#include "CConfigApp.h"
#include "CConfigJobs.h"
#include "CDeviceConfig.h"
#include "CDeviceDialogs.h"
#include "CDeviceInfo.h"
#include "CDeviceList.h"
#include "CFirmwareUpdate.h"
#include "CHmView.h"
#include "CLeftView.h"
#include "CMainFrame.h"
#include "CPageStore.h"
#include "CProgressWnd.h"
#include "CServiceModeDlg.h"
#include "CUpdateDoc.h"
#include "ConfigurableDevice.h"
#include "EventWait.h"
#include "ProgramOnSim.h"
#include "QtsOwnDialog.h"
#include "RegistryStore.h"
#include "ShowHideLog.h"
#include "StelvaneCommands.h"
#include "StelvanePersona.h"
#include "StelvaneProgram.h"
#include "StelvaneSimRig.h"
#include "TestSupport.h"
#include "WorkerFakes.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "BrowserScript.h"
#include "BrowserTestSetUp.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

using namespace kelvosim;

namespace {

constexpr int WaitMs = 60000;
constexpr quint8 DeviceAddress = 0x21;

// The job log's lines as the worker writes them, from its own thread.
class JobLog
{
public:
    template <typename Worker>
    explicit JobLog(Worker &worker)
    {
        worker.setLogObserver([this](const QString &line) {
            std::lock_guard hold(m_lock);
            m_lines << line;
        });
    }

    QStringList lines()
    {
        std::lock_guard hold(m_lock);
        return m_lines;
    }

private:
    std::mutex m_lock;
    QStringList m_lines;
};

struct PagesFixture : ::testing::Test
{
    QString dir;
    StelvaneSimRig rig;
    std::shared_ptr<SimConfigAreas> areas;
    std::shared_ptr<SimBootLoader> boot;
    std::unique_ptr<RegistryStore> registry;
    InstantWorkerClock clock;
    // The test's waits look again when a page finished loading, the browser
    // went elsewhere, the worker reported or went idle, or a box showed.
    testsupport::EventWait wait;
    // Boxes the program showed: each is recorded and closed from its own
    // loop as soon as it shows, unless the test answers it (`answerBox`).
    QStringList boxes;
    std::function<void(QMessageBox *)> answerBox;
    WhenAnyShown<QMessageBox> boxWatch{[this](QMessageBox *box) {
        if (answerBox) {
            answerBox(box);
        } else {
            boxes << box->text();
            box->reject();
        }
        wait.changed();
    }};
    std::unique_ptr<StelvaneProgram> program;
    std::unique_ptr<browsertest::LoadFollowUp> loads;
    CConfigApp *app = nullptr;
    CBusWorker *worker = nullptr;
    CMainFrame *frame = nullptr;
    bool deviceSilentElsewhere = false;
    BaudChange baudChange = BaudChange::Answer;
    bool descriptionBesideProgram = false;
    // More configurable devices on the line (named "dev" and the address in
    // hex), each with its own areas.
    std::vector<quint8> otherDevices;
    std::map<quint8, std::shared_ptr<SimConfigAreas>> otherAreas;
    // The device behind a router ("router", at RouterAddress) on the line.
    // (Not a group address such as 0x30, whose acknowledgements nobody
    // awaits.)
    static constexpr quint8 RouterAddress = 0x31;
    bool behindRouter = false;
    // Error bytes the device answers to these commands instead of acting.
    QMap<int, int> deviceCommandErrors;
    // The line's rate (the rate of the device on it) at each record the
    // boot loader got.
    std::mutex recordRatesLock;
    std::vector<int> recordRates;
    std::vector<int> ratesOfRecords()
    {
        std::lock_guard lock(recordRatesLock);
        return recordRates;
    }
    static QString deviceName(quint8 address)
    {
        return QStringLiteral("dev%1").arg(address, 2, 16, QLatin1Char('0'));
    }

    CDeviceList &devices() { return program->devices(); }

    void start(const QStringList &options, quint32 deviceBaud = 9600)
    {
        SimConfig config = configurable::lineWithDevice(DeviceAddress);
        config.devices[0].baudRate = int(deviceBaud);
        config.devices[0].noiseAtOtherRates = !deviceSilentElsewhere;
        config.devices[0].baudChange = baudChange;
        config.devices[0].commandErrors = deviceCommandErrors;
        for (quint8 address : otherDevices) {
            DeviceConfig other = stelvaneDevice(address, deviceName(address));
            other.baudRate = config.devices[0].baudRate;
            other.noiseAtOtherRates = config.devices[0].noiseAtOtherRates;
            config.devices.push_back(other);
        }
        if (behindRouter) {
            DeviceConfig router = stelvaneDevice(RouterAddress, QStringLiteral("router"));
            router.router = true;
            router.baudRate = config.devices[0].baudRate;
            router.noiseAtOtherRates = config.devices[0].noiseAtOtherRates;
            router.routedDevices = {config.devices[0]};
            config.devices[0] = router;
        }
        areas = configurable::makeAreas();
        for (quint8 address : otherDevices)
            otherAreas[address] = configurable::makeAreas();
        // The personas go in on the simulator's thread before it runs.
        ASSERT_TRUE(rig.begin(config, [this](Simulator &sim) {
            installConfigAreaPersona(*sim.device("dev"), areas);
            for (quint8 address : otherDevices)
                installConfigAreaPersona(*sim.device(deviceName(address)), otherAreas[address]);
            // The same device persona again, for the state of its boot loader.
            boot = installStelvanePersona(*sim.device("dev"));
            SimDevice *onLine = sim.device(behindRouter ? "router" : "dev");
            boot->onRecord = [this, onLine] {
                std::lock_guard lock(recordRatesLock);
                recordRates.push_back(onLine->baudRate());
            };
        }));
        dir = testsupport::freshDir(QStringLiteral("frame_pages"));
        if (descriptionBesideProgram) {
            // A description the program brings along in its "cfg" folder.
            QDir().mkpath(dir + "/cfg");
            QFile file(dir + "/cfg/configurable.dfg");
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(configurable::descriptionFile());
        }
        registry = std::make_unique<RegistryStore>(QStringLiteral("stelvane"),
                                                   dir + "/registry.ini", dir + "/machine.ini");
        launch(options);
    }
    // The program (again) on the running simulator; `shown`: Show's answer.
    void launch(const QStringList &options, bool *shown = nullptr)
    {
        program.reset();
        StelvaneProgram::Setup setup = programOnSim(rig, dir, *registry, clock);
        setup.errorBox = [this](const QString &text, const QString &) { boxes << text; };
        program = std::make_unique<StelvaneProgram>(std::move(setup));
        ASSERT_TRUE(program->Init(options));
        ASSERT_TRUE(program->Start());
        app = &program->app();
        worker = &program->worker();
        frame = program->frame();
        // Each load, and a few looks after it (see LoadFollowUp).
        loads = std::make_unique<browsertest::LoadFollowUp>(browser(), wait);
        wait.watch(browser(), &QWebEngineView::urlChanged, "url changed");
        wait.watch(frame, &CMainFrame::workerNotified, "worker notified");
        worker->setIdleObserver([this] { wait.wake("worker idle"); });
        frame->resize(1000, 700);
        if (shown)
            *shown = program->Show();
        else
            frame->show();
    }
    void TearDown() override
    {
        answerBox = nullptr;
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
        program.reset();
        rig.end();
    }

    QWebEngineView *browser() { return frame->htmlView()->browser(); }
    // The result of a script that only reads the page: sent again when the
    // browser went on to another document before it answered.
    QVariant runJs(const QString &script)
    {
        QElapsedTimer waited;
        waited.start();
        QVariant result;
        while (!result.isValid() && waited.elapsed() < WaitMs)
            result = browsertest::runScript(browser()->page(), script, WaitMs);
        return result;
    }
    // The text of the page the browser shows.
    QString shownText() { return runJs("document.body ? document.body.innerText : ''").toString(); }
    // The value of a field of the page the browser shows ("" when missing).
    QString field(const QString &name)
    {
        return runJs("(function(){var e=document.getElementsByName('" + name +
                     "')[0]; return e ? e.value : '';})()")
            .toString();
    }
    bool showsPageA() { return browser()->url() == frame->htmlView()->PageUrl(CHmView::PageA); }
    bool showsStartPage() { return showsPageA() && field("u99") == "Start options"; }
    // Clicks the submit button of that name and value on the page shown.
    // (Sent once: a click may start a job.)
    void click(const QString &name, const QString &value = QString())
    {
        browsertest::runScript(browser()->page(),
                               "(function(){var l=document.getElementsByName('" + name +
                                   "'); for (var i=0;i<l.length;++i) if ('" + value +
                                   "'==='' || l[i].value==='" + value +
                                   "') { l[i].click(); return 1; } return 0;})()",
                               WaitMs);
    }
    bool showsDevicePage(const QString &interval)
    {
        return showsPageA() && field("v1") == interval;
    }
    // The frame takes the operator's commands again: no job's progress
    // window blocks it any more (the window goes a moment after the worker
    // comes to rest).
    void frameAtRest()
    {
        if (CProgressWnd *progress = frame->progressWindow())
            wait.watch(progress, &QObject::destroyed, "progress window gone");
        EXPECT_TRUE(wait.until([&] { return frame->progressWindow() == nullptr; }));
        frame->updateCommandUi();
    }
    // Writes an update file into the test's folder and opens it as the
    // document; true once its page offers to start the update.
    bool openUpdateFile(const QString &path, const QByteArray &content)
    {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size())
            return false;
        out.close();
        return program->document()->OpenDocumentFile(path) &&
               wait.until([&] { return field("u1") == "Start the update"; });
    }
};

} // namespace

TEST_F(PagesFixture, ConnectShowsTheDevicePageAndApplyWritesTheChangedValue)
{
    start({"-c9", "-b9600", "-a21"});
    ASSERT_NE(frame->htmlView(), nullptr);
    EXPECT_TRUE(app->commandState(stelvanecmd::StartScreen).enabled);
    ASSERT_TRUE(wait.until([&] { return showsStartPage() && !worker->IsBusy(); }));
    const QString start = shownText();
    EXPECT_TRUE(start.contains("Connect same device again")) << start.toStdString();
    EXPECT_TRUE(start.contains("21 @ COM9, 9600 Baud")) << start.toStdString();
    EXPECT_TRUE(start.contains("Configure a Kelvo device in the network"));
    EXPECT_TRUE(start.contains("Search Kelvo devices on local COM port"));
    EXPECT_EQ(runJs("document.getElementsByName('u100').length").toInt(), 1)
        << "one row per COM port: COM9";

    // "Connect": job 4, the description from the device (job 18), the page
    // (job 10) with the values read from the device.
    click("u2");
    ASSERT_TRUE(wait.until([&] { return showsDevicePage("300"); })) << shownText().toStdString();
    EXPECT_EQ(field("v2"), "7");
    EXPECT_GE(areas->descriptionBlocks(), 3);
    CDeviceInfo *device = devices().GetSelectedDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->m_address, DeviceAddress);
    // The tree highlights the device the page shows.
    ASSERT_NE(frame->tree()->currentItem(), nullptr);
    EXPECT_EQ(CLeftView::nodeOf(frame->tree()->currentItem()), device);

    // "Apply Changes": the post goes through the view's hook into job 10,
    // which writes the changed area, and page A shows the rebuilt page.
    const int loadsBefore = areas->reads(configurable::IntervalArea);
    runJs("document.getElementsByName('v1')[0].value = '1500'; 1");
    click("b1");
    ASSERT_TRUE(wait.until([&] { return areas->writes(configurable::IntervalArea) == 1; }));
    EXPECT_EQ(areas->area(configurable::IntervalArea), QByteArray::fromHex("05DC"));
    EXPECT_EQ(areas->writes(configurable::PowerArea), 0) << "an unchanged area is not written";
    ASSERT_TRUE(wait.until([&] { return showsDevicePage("1500") && !worker->IsBusy(); }));
    EXPECT_GE(areas->reads(configurable::IntervalArea), loadsBefore);

    // "&Start Screen" writes the start page again, now with the device row.
    ASSERT_TRUE(app->OnCommand(stelvanecmd::StartScreen));
    ASSERT_TRUE(wait.until([&] { return showsStartPage() && !worker->IsBusy(); }));
    EXPECT_TRUE(shownText().contains("Device list"));
    EXPECT_EQ(runJs("document.getElementsByName('u4')[0].value").toString(), "21@COM9");

    // The tree and the page stay in step: the port picked shows the start
    // options ("no device selected"), the device picked its page again.
    frame->tree()->SelectNode(device->m_parent);
    ASSERT_TRUE(
        wait.until([&] { return showsStartPage() && shownText().contains("no device selected"); }));
    frame->tree()->SelectNode(device);
    ASSERT_TRUE(wait.until([&] { return showsDevicePage("1500"); })) << shownText().toStdString();
}

TEST_F(PagesFixture, AComPortRowSearchesThePortAndShowsTheOneDeviceFound)
{
    // The start connection names another port; the row of COM9 searches it.
    // (The device is silent at the other rates, so the search spends its
    // time where the device is.)
    deviceSilentElsewhere = true;
    start({"-c1", "-b9600"}, 115200);
    ASSERT_TRUE(wait.until([&] { return showsStartPage() && !worker->IsBusy(); }));
    // The row's button carries the port name; its number is 100 + the port's
    // index in the COM port list.
    const QString name =
        runJs(
            "(function(){var l=document.getElementsByTagName('input'); for (var i=0;i<l.length;++i)"
            " if (l[i].value==='COM9' && l[i].name.indexOf('u1')===0) return l[i].name;"
            " return '';})()")
            .toString();
    ASSERT_TRUE(name.startsWith("u1")) << name.toStdString();
    click(name, "COM9");
    ASSERT_TRUE(wait.until([&] { return showsDevicePage("300"); }, 120000))
        << shownText().toStdString();
    quint8 address = 0;
    QString portName;
    quint32 baud = 0;
    app->GetConnection(&address, &portName, &baud);
    EXPECT_EQ(portName, "COM9");
    EXPECT_EQ(devices().GetSelectedDevice()->m_baud, 115200u);
    EXPECT_FALSE(app->m_bSearchRunning);
    // Quitting saves the connection the search selected: device 21 on COM9
    // at 115200 Bd.
    program->Exit();
    const QString key = QLatin1String(CConfigApp::RegistryKey);
    EXPECT_EQ(registry->userValue(key, "portname").value_or(""), "COM9");
    EXPECT_EQ(registry->userValue(key, "baudrate").value_or(""), "12");
    EXPECT_EQ(registry->userValue(key, "kelvoadr").value_or(""), "33");
}

TEST_F(PagesFixture, ARootSelectionShowsTheStartPageWithItsBanner)
{
    start({"-c9", "-b9600", "-a21"});
    ASSERT_TRUE(wait.until([&] { return showsStartPage() && !worker->IsBusy(); }));
    // A connect that finds nobody: the start options below the banner.
    app->SetConnection(0x33, "COM9", 9600);
    ASSERT_TRUE(app->OnCommand(stelvanecmd::ShowVersion));
    ASSERT_TRUE(wait.until([&] {
        return showsStartPage() &&
               shownText().contains("connect to 33 @ COM9 ( 9600 Baud ) failed");
    }));
    // The " OFFLINE" root picked in the tree: no device to show.
    frame->tree()->SelectNode(devices().Root());
    ASSERT_TRUE(
        wait.until([&] { return showsStartPage() && shownText().contains("no device selected"); }));
    // Its "Connect" goes to the connection, which the root left on COM9
    // (the root names no port; the fixture fails on any box, e.g. "can't
    // open port ' OFFLINE'").
    click("u2");
    ASSERT_TRUE(wait.until([&] { return showsDevicePage("300"); })) << shownText().toStdString();
}

TEST_F(PagesFixture, TheServiceLevelEnteredInItsDialogShowsTheFieldItGates)
{
    // -SS and -PW fill the dialog; the double key press opens it, OK applies
    // the level and the page is built again with the field of level 1.
    start({"-c9", "-b9600", "-a21", "-SS:service", "-PW:kelvo-1"});
    ASSERT_TRUE(wait.until([&] { return showsStartPage() && !worker->IsBusy(); }));
    click("u2");
    ASSERT_TRUE(wait.until([&] { return showsDevicePage("300") && !worker->IsBusy(); }));
    EXPECT_FALSE(shownText().contains(configurable::ServiceFieldLabel));

    QString selector, password, title;
    WhenAnyShown<CServiceModeDlg> dialogCloser([&](CServiceModeDlg *dialog) {
        title = dialog->windowTitle();
        selector = dialog->selectorEdit()->text();
        password = dialog->passwordEdit()->text();
        EXPECT_EQ(dialog->passwordEdit()->echoMode(), QLineEdit::Password);
        dialog->findChild<QPushButton *>("ok")->click();
    });
    frameAtRest();
    const QList<QAction *> keys = frame->actions(stelvanecmd::ServiceMode);
    ASSERT_FALSE(keys.isEmpty());
    keys.first()->trigger();
    EXPECT_TRUE(title.isEmpty()) << "a single press only arms";
    keys.first()->trigger();
    EXPECT_EQ(title, "Service Mode Selection");
    EXPECT_EQ(selector, "service");
    EXPECT_EQ(password, "kelvo-1");
    {
        ModelLockGuard lock(program->model().lock());
        EXPECT_EQ(program->model().serviceLevel, 1);
    }
    ASSERT_TRUE(wait.until([&] {
        return showsDevicePage("300") && shownText().contains(configurable::ServiceFieldLabel);
    })) << shownText().toStdString();
    EXPECT_EQ(field("v3"), "5");
}

TEST_F(PagesFixture, TheVerboseStartReportsTheLoadAndListsThePrograms)
{
    descriptionBesideProgram = true;
    start({"-v", "-c9", "-b9600", "-a21"});
    ASSERT_TRUE(wait.until([&] { return showsStartPage() && !worker->IsBusy(); }));
    const QString first = shownText();
    EXPECT_TRUE(first.contains("# NameOfExe " + dir + "/stelvane")) << first.toStdString();
    EXPECT_TRUE(first.contains("# ExeDir    " + dir));
    EXPECT_TRUE(first.contains("# search " + dir + "/cfg/*.dfg"));
    EXPECT_TRUE(first.contains("ok  : " + dir + "/cfg/configurable.dfg"));
    EXPECT_TRUE(first.contains("CFG 00C0FFEE : Configurable device"));
    EXPECT_TRUE(first.contains("Search Kelvo devices on local COM port"));
}

TEST_F(PagesFixture, TabsAndButtonsUseThePagesFontFamily)
{
    start({"-c9", "-b9600", "-a21"});
    ASSERT_TRUE(wait.until([&] { return showsStartPage() && !worker->IsBusy(); }));
    const auto family = [&](const QString &element) {
        return runJs("getComputedStyle(" + element + ").fontFamily").toString();
    };
    const QString cell = family("document.getElementsByTagName('td')[0]");
    EXPECT_TRUE(cell.contains("sans-serif")) << cell.toStdString();
    EXPECT_EQ(family("document.getElementsByName('u99')[0]"), cell);
    EXPECT_EQ(family("document.getElementsByName('u2')[0]"), cell);
}

TEST_F(PagesFixture, OpenWebInterfaceTestsCookiesThenLeadsToTheDevicesHost)
{
    start({"-c9", "-b9600", "-a21"});
    ASSERT_TRUE(wait.until([&] { return showsStartPage() && !worker->IsBusy(); }));
    EXPECT_FALSE(app->commandState(stelvanecmd::OpenWebInterface).enabled);
    // A device at a network address (its host on this machine: the page
    // leads the browser there, where nothing answers).
    auto *node = new CDeviceInfo(0x22, QStringLiteral("127.0.0.1:2199"), 0);
    CDeviceInfo *device = devices().Merge(node);
    if (device != node)
        delete node;
    devices().SetSelected(device);
    ASSERT_TRUE(app->commandState(stelvanecmd::OpenWebInterface).enabled);
    QList<QUrl> visited;
    QObject::connect(browser(), &QWebEngineView::urlChanged,
                     [&](const QUrl &url) { visited << url; });
    ASSERT_TRUE(app->OnCommand(stelvanecmd::OpenWebInterface));
    ASSERT_TRUE(wait.until([&] { return visited.contains(QUrl("http://127.0.0.1/")); }))
        << visited.size();
    // The test page itself, as written.
    ModelLockGuard lock(program->model().lock());
    const std::string page = *program->pageStore().Get(CHmView::PageA);
    EXPECT_NE(page.find("<!-- saved from url=(0016)http://127.0.0.1 -->"), std::string::npos);
    EXPECT_NE(page.find("window.location.href = \"http://127.0.0.1\";"), std::string::npos);
}

TEST_F(PagesFixture, TheHtmlViewGoingAsksTheRunningJobToEnd)
{
    start({"-c9", "-b9600", "-a21"});
    ASSERT_TRUE(wait.until([&] { return showsStartPage() && !worker->IsBusy(); }));
    struct Recorder : ActivityQueue
    {
        std::vector<int> started;
        bool queueAndStart(const Activity &activity) override
        {
            started.push_back(activity.job);
            return true;
        }
        bool queueAndStartIfIdle(const Activity &activity) override
        {
            return queueAndStart(activity);
        }
        bool isBusy() const override { return true; }
    } jobs;
    app->setWorker(&jobs);
    program->Exit();
    EXPECT_EQ(jobs.started, std::vector<int>{CConfigApp::JobCancel});
}

// The device dialogs from the menus: a new bus address and a new baud rate
// for the simulated device, whose page goes on showing its configuration,
// and the port setup changing the connection.
TEST_F(PagesFixture, TheAddressAndBaudDialogsMoveTheDeviceAndItKeepsItsPage)
{
    start({"-c9", "-b9600", "-a21"});
    ASSERT_TRUE(wait.until([&] { return showsStartPage() && !worker->IsBusy(); }));
    // "show Version & Configuration" from the Device menu.
    frameAtRest();
    frame->actions(stelvanecmd::ShowVersion).first()->trigger();
    ASSERT_TRUE(wait.until([&] { return showsDevicePage("300") && !worker->IsBusy(); }));
    CDeviceInfo *device = devices().GetSelectedDevice();
    ASSERT_NE(device, nullptr);
    const quint32 serial = device->m_serial;
    frame->updateCommandUi();

    // The dialog of the kind `act` wants gets it once it shows (a job's
    // progress window may be up at the same time).
    std::function<void(QWidget *)> act;
    const char *wanted = nullptr;
    WhenAnyShown<QDialog> dialogDriver([&](QDialog *shown) {
        if (!act || !wanted || !shown->inherits(wanted))
            return;
        auto run = std::move(act);
        act = nullptr;
        run(shown);
    });

    // "Set &Address ..": the dialog opens with 21; 35 moves the device.
    QString opened;
    wanted = "CAddressDlg";
    act = [&](QWidget *modal) {
        auto *dialog = qobject_cast<CAddressDlg *>(modal);
        ASSERT_NE(dialog, nullptr);
        opened = dialog->addressEdit()->text();
        dialog->addressEdit()->setText("35");
        dialog->okButton()->click();
    };
    frameAtRest();
    const QList<QAction *> setAddress = frame->actions(stelvanecmd::SetAddress);
    ASSERT_FALSE(setAddress.isEmpty());
    ASSERT_TRUE(setAddress.first()->isEnabled());
    setAddress.first()->trigger();
    EXPECT_EQ(opened, "21");
    ASSERT_TRUE(wait.until([&] {
        CDeviceInfo *d = devices().GetSelectedDevice();
        return d && d->m_address == 0x35 && !worker->IsBusy();
    }));
    EXPECT_EQ(rig.sim->device("dev")->address(), 0x35);
    EXPECT_EQ(devices().GetSelectedDevice()->m_serial, serial) << "the same device";
    ASSERT_TRUE(wait.until([&] { return showsDevicePage("300") && !worker->IsBusy(); }))
        << shownText().toStdString();
    ASSERT_NE(frame->tree()->currentItem(), nullptr);
    EXPECT_TRUE(frame->tree()->currentItem()->text(0).contains("ADR 35"))
        << frame->tree()->currentItem()->text(0).toStdString();

    // "reprogram &Baudrate ...": 38400 for the device on its COM port.
    frame->updateCommandUi();
    wanted = "CBaudDlg";
    act = [&](QWidget *modal) {
        auto *dialog = qobject_cast<CBaudDlg *>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_FALSE(dialog->rateButton(1014)->isVisible()) << "no -XBD";
        dialog->rateButton(1011)->click();
    };
    frameAtRest();
    const QList<QAction *> baud = frame->actions(stelvanecmd::ReprogramBaudrate);
    ASSERT_FALSE(baud.isEmpty());
    ASSERT_TRUE(baud.first()->isEnabled());
    baud.first()->trigger();
    ASSERT_TRUE(wait.until([&] {
        CDeviceInfo *d = devices().GetSelectedDevice();
        return d && d->m_baud == 38400 && !worker->IsBusy();
    }));
    EXPECT_EQ(rig.sim->device("dev")->baudRate(), 38400);
    EXPECT_EQ(devices().GetSelectedDevice()->m_serial, serial);

    // "&Port Setup": filled from the connection as it stands when the
    // operator opens it (the device's new rate reaches the connection in a
    // notification of the frame); OK sets it.
    quint8 address = 0;
    QString port;
    quint32 rate = 0;
    QString shownPort, shownRate, shownAddress;
    wanted = "CCommSetupDlg";
    act = [&](QWidget *modal) {
        auto *dialog = qobject_cast<CCommSetupDlg *>(modal);
        ASSERT_NE(dialog, nullptr);
        shownPort = dialog->portBox()->currentText();
        shownRate = dialog->baudBox()->currentText();
        shownAddress = dialog->addressEdit()->text();
        dialog->baudBox()->setEditText("19200");
        dialog->addressEdit()->setText("2C");
        dialog->okButton()->click();
    };
    frameAtRest();
    ASSERT_TRUE(wait.until([&] {
        app->GetConnection(&address, &port, &rate);
        return rate == 38400;
    }));
    const QList<QAction *> setup = frame->actions(stelvanecmd::PortSetup);
    ASSERT_EQ(setup.size(), 2);
    ASSERT_TRUE(setup.last()->isEnabled());
    setup.last()->trigger();
    EXPECT_EQ(shownPort, port);
    EXPECT_EQ(shownRate, QString::number(rate));
    EXPECT_EQ(shownAddress, QStringLiteral("%1").arg(address, 2, 16, QLatin1Char('0')).toUpper());
    app->GetConnection(&address, &port, &rate);
    EXPECT_EQ(port, "COM9");
    EXPECT_EQ(rate, 19200u);
    EXPECT_EQ(address, 0x2C);
}

// A device that switches its rate without confirming it: the operator is
// told that the change failed, and the device keeps its rate in the tree.
TEST_F(PagesFixture, ABaudChangeTheDeviceDoesNotConfirmEndsWithItsBox)
{
    baudChange = BaudChange::SwitchSilently;
    start({"-c9", "-b9600", "-a21"});
    ASSERT_TRUE(wait.until([&] { return showsStartPage() && !worker->IsBusy(); }));
    frameAtRest();
    frame->actions(stelvanecmd::ShowVersion).first()->trigger();
    ASSERT_TRUE(wait.until([&] { return showsDevicePage("300") && !worker->IsBusy(); }));
    frame->updateCommandUi();
    WhenAnyShown<CBaudDlg> dialogDriver(
        [](CBaudDlg *dialog) { dialog->rateButton(1011)->click(); });
    frameAtRest();
    const QList<QAction *> baud = frame->actions(stelvanecmd::ReprogramBaudrate);
    ASSERT_FALSE(baud.isEmpty());
    ASSERT_TRUE(baud.first()->isEnabled());
    baud.first()->trigger();
    ASSERT_TRUE(wait.until([&] { return !boxes.isEmpty() && !worker->IsBusy(); }));
    EXPECT_EQ(boxes, QStringList{"baud rate change failed"});
    boxes.clear();
    EXPECT_EQ(devices().GetSelectedDevice()->m_baud, 9600u);
}

// The document: Save As writes the device's configuration as a ".defg"
// file, which then is the document (title, Save, recent files); the program
// started with that file named shows its configuration without asking the
// device; a dropped file and a recent file open as the document;
// "&Format Overview" lists the loaded descriptions.
TEST_F(PagesFixture, ASavedConfigurationOpensFromTheCommandLineADropAndTheRecentFiles)
{
    descriptionBesideProgram = true;
    start({"-c9", "-b9600", "-a21"});
    ASSERT_TRUE(wait.until([&] { return showsStartPage() && !worker->IsBusy(); }));
    CUpdateDoc *document = program->document();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(frame->windowTitle(), "no file loaded - Kelvo Stelvane");
    // "show Version & Configuration" from the Device menu.
    frameAtRest();
    frame->actions(stelvanecmd::ShowVersion).first()->trigger();
    ASSERT_TRUE(wait.until([&] { return showsDevicePage("300") && !worker->IsBusy(); }));
    frame->updateCommandUi();
    EXPECT_FALSE(frame->actions(stelvanecmd::FileSave).first()->isEnabled()) << "no path yet";
    ASSERT_TRUE(frame->actions(stelvanecmd::FileSaveAs).first()->isEnabled());

    const QString saved = dir + "/saved.defg";
    QString suggested;
    bool qtsOwn = false;
    WhenAnyShown<QFileDialog> dialogDriver([&](QFileDialog *dialog) {
        suggested = dialog->selectedFiles().value(0);
        qtsOwn = testsupport::isQtsOwnDialog(dialog);
        // The name typed as the operator would: selectFile() of a path in
        // another folder takes the name in only once that folder is read.
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(saved);
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    frameAtRest();
    frame->actions(stelvanecmd::FileSaveAs).first()->trigger();
    // A window of the program, not the desktop's dialog (which stacks as the
    // desktop likes).
    EXPECT_TRUE(qtsOwn);
    EXPECT_TRUE(suggested.endsWith("/no.defg")) << suggested.toStdString();
    ASSERT_TRUE(QFileInfo::exists(saved));
    EXPECT_EQ(document->pathName(), saved);
    EXPECT_EQ(frame->windowTitle(), "saved.defg - Kelvo Stelvane");
    frame->updateCommandUi();
    EXPECT_TRUE(frame->actions(stelvanecmd::FileSave).first()->isEnabled());
    EXPECT_EQ(document->recentFiles(), QStringList{saved});

    // "&Format Overview": the loaded descriptions.
    frameAtRest();
    frame->actions(stelvanecmd::FormatOverview).first()->trigger();
    ASSERT_TRUE(wait.until([&] { return shownText().contains("CFG 00C0FFEE"); }))
        << shownText().toStdString();

    // Started again with the file named: its configuration, not the
    // device's (which now holds another interval).
    areas->setArea(configurable::IntervalArea, QByteArray::fromHex("0064"));
    bool shown = false;
    launch({"-c9", "-b9600", "-a21", saved}, &shown);
    ASSERT_TRUE(shown);
    document = program->document();
    EXPECT_EQ(document->pathName(), saved);
    ASSERT_TRUE(wait.until([&] { return showsDevicePage("300") && !worker->IsBusy(); }))
        << shownText().toStdString();
    EXPECT_EQ(frame->windowTitle(), "saved.defg - Kelvo Stelvane");
    frame->updateCommandUi();
    EXPECT_TRUE(frame->actions(stelvanecmd::FileSave).first()->isEnabled())
        << "the file's own entry keeps the document's path";

    // A copy dropped onto the window, then the first file from the recent
    // files of the File menu.
    const QString copy = dir + "/copy.defg";
    ASSERT_TRUE(QFile::copy(saved, copy));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(copy)});
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // Straight to the window, as the drag manager hands it over.
    static_cast<QObject *>(frame)->event(&drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(document->pathName(), copy);
    EXPECT_EQ(document->recentFiles(), (QStringList{copy, saved}));
    frame->updateRecentFiles();
    const QList<QAction *> recent = frame->recentFileActions();
    ASSERT_EQ(recent.size(), 2);
    EXPECT_EQ(recent[1]->text(), "&2 " + saved);
    EXPECT_FALSE(frame->actions(stelvanecmd::RecentFile).first()->isVisible());
    frameAtRest();
    recent[1]->trigger();
    EXPECT_EQ(document->pathName(), saved);
    ASSERT_TRUE(wait.until([&] { return showsDevicePage("300") && !worker->IsBusy(); }));
}

// The firmware update through the simulated boot loader: an update file
// opened as the document shows the update page; "Start the update" programs
// the device, which then reports the new version; the same file again asks
// (No is the default) and Yes programs anyway; a boot loader that refuses
// gives state 2 with its box. With -SB the rate is raised for the update and
// restored afterwards.
TEST_F(PagesFixture, AnUpdateFileProgramsTheDeviceThroughItsBootLoader)
{
    start({"-c9", "-b9600", "-a21", "-SB"});
    ASSERT_TRUE(wait.until([&] { return showsStartPage() && !worker->IsBusy(); }));
    // "show Version & Configuration" from the Device menu.
    frameAtRest();
    frame->actions(stelvanecmd::ShowVersion).first()->trigger();
    ASSERT_TRUE(wait.until([&] { return showsDevicePage("300") && !worker->IsBusy(); }));
    SimDevice *device = rig.sim->device("dev");
    const int baudChangesBefore = device->handledCount(10);

    const QString file = dir + "/firmware.bl";
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("; firmware 7.09\r\n3F 01 00 00\r\nT:200\r\n3F 02 00 10 07 09 AA BB\r\n"
                  "3F 02 10 10 CC DD ; last\r\n");
    }
    ASSERT_TRUE(program->document()->OpenDocumentFile(file));
    ASSERT_TRUE(wait.until(
        [&] { return shownText().contains("selected firmware update") && !worker->IsBusy(); }));
    EXPECT_TRUE(shownText().contains(file));
    EXPECT_EQ(program->document()->title(), "firmware.bl");
    frame->updateCommandUi();
    EXPECT_FALSE(frame->actions(stelvanecmd::FileSave).first()->isEnabled())
        << "an update file is never overwritten";

    // Programmed: the device runs the new version after its reset.
    click("u1");
    ASSERT_TRUE(wait.until([&] { return shownText().contains("update successful"); }, 120000))
        << shownText().toStdString();
    EXPECT_EQ(boot->starts.load(), 1);
    EXPECT_EQ(device->config().firmwareMajor, 7);
    EXPECT_EQ(device->config().firmwareMinor, 9);
    EXPECT_GE(device->handledCount(10) - baudChangesBefore, 4) << "raised and restored";
    EXPECT_EQ(device->baudRate(), 9600);
    ASSERT_TRUE(wait.until([&] { return !worker->IsBusy(); }));
    ASSERT_TRUE(app->OnCommand(stelvanecmd::ShowVersion));
    ASSERT_TRUE(wait.until([&] {
        CDeviceInfo *d = devices().GetSelectedDevice();
        return d && d->m_prgVersion == 0x0709 && !worker->IsBusy();
    }));

    // The same file again: the question, No by default; Yes programs anyway.
    QString question;
    bool noIsDefault = false;
    QStringList errors;
    answerBox = [&](QMessageBox *box) {
        if (box->icon() == QMessageBox::Question) {
            question = box->text();
            noIsDefault = box->defaultButton() == box->button(QMessageBox::No);
            box->button(QMessageBox::Yes)->click();
        } else {
            errors << box->text();
            box->accept();
        }
    };
    // (Showing the device again let the document go of the update file.)
    ASSERT_TRUE(wait.until([&] { return showsDevicePage("300") && !worker->IsBusy(); }));
    ASSERT_TRUE(program->document()->OpenDocumentFile(file));
    const auto startButton = [&] {
        return runJs("(function(){var e=document.getElementsByName('u1')[0];"
                     " return e ? e.value : '';})()")
            .toString();
    };
    ASSERT_TRUE(
        wait.until([&] { return startButton() == "Start the update" && !worker->IsBusy(); }));
    click("u1");
    ASSERT_TRUE(wait.until(
        [&] {
            return boot->starts.load() == 3 && !worker->IsBusy() &&
                   device->config().state == DeviceState::Application &&
                   shownText().contains("update successful");
        },
        120000))
        << shownText().toStdString() << errors.join('|').toStdString();
    EXPECT_TRUE(question.startsWith("The device has already the version of the update file."));
    EXPECT_TRUE(noIsDefault);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();

    // A boot loader that refuses: state 2, its box, the exit code.
    boot->refuse = true;
    click("u1");
    ASSERT_TRUE(wait.until([&] { return shownText().contains("update failed"); }, 120000))
        << shownText().toStdString();
    ASSERT_EQ(errors.size(), 1) << errors.join('|').toStdString();
    EXPECT_TRUE(errors[0].startsWith("The Update has been refused")) << errors[0].toStdString();
    EXPECT_EQ(app->exitCode(), 3) << "the highest state reported: the same version";
    answerBox = nullptr;
}

// "&Copy Configuration ..." on a bus of four devices of one scheme, found by
// "&Search addresses": the copy page lists the other three, "Select ALL"
// checks them, and the copy writes the shown device's values into each; the
// one that refuses the write shows "ERROR" between two "ok" rows with
// "Retry", which then writes only that one.
TEST_F(PagesFixture, CopyConfigurationWritesIntoTheDevicesOfTheSameSchemeWithRetry)
{
    using namespace configurable;
    otherDevices = {0x22, 0x23, 0x24};
    // The search only finds the devices here; silent at the other rates,
    // they do not send it through every address of every rate.
    deviceSilentElsewhere = true;
    start({"-c9", "-b9600", "-a21"});
    // The source's values differ from the targets' factory values.
    areas->setArea(IntervalArea, QByteArray::fromHex("01F4")); // 500
    areas->setArea(PowerArea, QByteArray::fromHex("09"));
    otherAreas[0x23]->setRefuseWrites(true);
    ASSERT_TRUE(wait.until([&] { return showsStartPage() && !worker->IsBusy(); }));
    EXPECT_FALSE(app->commandState(stelvanecmd::CopyConfiguration).enabled)
        << "nothing with an identity selected";

    ASSERT_TRUE(app->OnCommand(stelvanecmd::SearchAddresses));
    ASSERT_TRUE(wait.until(
        [&] { return !app->m_bSearchRunning && field("u99") == "Search Result"; }, 120000))
        << shownText().toStdString();
    click("u4", "21@COM9");
    ASSERT_TRUE(wait.until([&] { return showsDevicePage("500") && !worker->IsBusy(); }))
        << shownText().toStdString();
    EXPECT_EQ(field("v2"), "9");

    ASSERT_TRUE(app->commandState(stelvanecmd::CopyConfiguration).enabled);
    EXPECT_EQ(frame->actions(stelvanecmd::CopyConfiguration).front()->statusTip(),
              QStringLiteral("Copy the selected configuration into another device"));
    ASSERT_TRUE(app->OnCommand(stelvanecmd::CopyConfiguration));
    ASSERT_TRUE(wait.until([&] {
        return field("u99") == "Possible targets for CFG:00C0FFEE" && !worker->IsBusy();
    })) << shownText().toStdString();
    QString copyPage = shownText();
    for (const char *target : {"ADR 22", "ADR 23", "ADR 24"})
        EXPECT_TRUE(copyPage.contains(target)) << target << copyPage.toStdString();
    EXPECT_FALSE(copyPage.contains("ADR 21")) << "the source is no target";
    const QString checkedBoxes = "document.querySelectorAll('input[type=checkbox]:checked').length";
    EXPECT_EQ(runJs(checkedBoxes).toInt(), 0);
    click("u6", "Select ALL");
    ASSERT_TRUE(wait.until([&] { return runJs(checkedBoxes).toInt() == 3 && !worker->IsBusy(); }))
        << shownText().toStdString();
    EXPECT_EQ(field("u9"), "Unselect ALL");

    // The result column of the progress page, row by row.
    const auto results = [this] {
        return runJs("(function(){var r=[]; var l=document.getElementsByTagName('tr');"
                     " for (var i=0;i<l.length;++i) { var c=l[i].getElementsByTagName('td');"
                     " if (c.length==3 && c[0].innerText.indexOf('[')==0) r.push(c[2].innerText); }"
                     " return r.join(',');})()")
            .toString();
    };
    click("u5", "Copy CFG into selected devices");
    ASSERT_TRUE(wait.until([&] {
        return field("u99") == "Copy progress" && field("u8") == "Retry" &&
               results() == "ok,ERROR,ok";
    })) << results().toStdString()
        << shownText().toStdString();
    EXPECT_EQ(field("u7"), "Cancel");
    EXPECT_TRUE(shownText().contains("[ COM9 ] - [ 23 ]")) << shownText().toStdString();
    for (quint8 address : {0x22, 0x24}) {
        SCOPED_TRACE(address);
        EXPECT_EQ(otherAreas[address]->area(IntervalArea), QByteArray::fromHex("01F4"));
        EXPECT_EQ(otherAreas[address]->area(PowerArea), QByteArray::fromHex("09"));
    }
    EXPECT_EQ(otherAreas[0x23]->area(IntervalArea), QByteArray::fromHex("012C"));
    const int writesBefore = otherAreas[0x22]->writes(IntervalArea);

    // "Retry" writes the one that failed, and only that one.
    otherAreas[0x23]->setRefuseWrites(false);
    click("u8", "Retry");
    ASSERT_TRUE(wait.until([&] { return field("u7") == "OK" && results() == "ok,ok,ok"; }))
        << results().toStdString() << shownText().toStdString();
    EXPECT_EQ(field("u8"), "");
    EXPECT_EQ(otherAreas[0x23]->area(IntervalArea), QByteArray::fromHex("01F4"));
    EXPECT_EQ(otherAreas[0x22]->writes(IntervalArea), writesBefore);
    EXPECT_EQ(areas->writes(IntervalArea), 0) << "the source is only read";

    // "OK" goes back to the shown device's page.
    click("u7", "OK");
    ASSERT_TRUE(wait.until([&] { return showsDevicePage("500"); })) << shownText().toStdString();
}

// The same version answered No: nothing is programmed (the boot loader gets
// only the record that carries the version), the page says "update canceled"
// and offers "Update again", the device leaves its boot loader and runs its
// old version, and the exit code is the state, 3. With "&Rewrite same
// version" ticked the button programs it without asking.
TEST_F(PagesFixture, TheSameVersionAnsweredNoProgramsNothingAndLeavesTheBootLoader)
{
    start({"-c9", "-b9600", "-a21"});
    ASSERT_TRUE(wait.until([&] { return showsStartPage() && !worker->IsBusy(); }));
    frameAtRest();
    frame->actions(stelvanecmd::ShowVersion).first()->trigger();
    ASSERT_TRUE(wait.until([&] { return showsDevicePage("300") && !worker->IsBusy(); }));
    SimDevice *device = rig.sim->device("dev");
    const int major = device->config().firmwareMajor;
    const int minor = device->config().firmwareMinor;

    // An update file of the version the device runs.
    const QString file = dir + "/same.bl";
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QStringLiteral("3F 01 00 00\r\n3F 02 00 10 %1 %2 AA BB\r\n3F 02 10 10 CC DD\r\n")
                      .arg(major, 2, 16, QLatin1Char('0'))
                      .arg(minor, 2, 16, QLatin1Char('0'))
                      .toLatin1());
    }
    QStringList questions;
    bool noIsDefault = false;
    int recordsAtQuestion = -1;
    QStringList errors;
    answerBox = [&](QMessageBox *box) {
        if (box->icon() == QMessageBox::Question) {
            questions << box->text();
            noIsDefault = box->defaultButton() == box->button(QMessageBox::No);
            recordsAtQuestion = boot->dataRecords.load();
            box->button(QMessageBox::No)->click();
        } else {
            errors << box->text();
            box->accept();
        }
    };
    ASSERT_TRUE(program->document()->OpenDocumentFile(file));
    ASSERT_TRUE(wait.until([&] { return field("u1") == "Start the update" && !worker->IsBusy(); }));
    click("u1");
    ASSERT_TRUE(wait.until(
        [&] {
            return shownText().contains("update canceled") && !worker->IsBusy() &&
                   device->config().state == DeviceState::Application;
        },
        120000))
        << shownText().toStdString() << errors.join('|').toStdString();
    answerBox = nullptr;

    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0],
              "The device has already the version of the update file.\r\n\r\nProgramming is not "
              "required and is not recomended\r\n(an automatic YES answer can be activated in the "
              "Settings menu)\r\nProgram anyway?");
    EXPECT_TRUE(noIsDefault);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
    EXPECT_EQ(recordsAtQuestion, 1) << "only the record that carries the version";
    EXPECT_EQ(boot->dataRecords.load(), 1) << "nothing programmed after No";
    EXPECT_EQ(boot->starts.load(), 1) << "no second update";
    EXPECT_EQ(device->config().firmwareMajor, major);
    EXPECT_EQ(device->config().firmwareMinor, minor);
    EXPECT_TRUE(shownText().contains(file));
    EXPECT_EQ(field("u1"), "Update again");
    EXPECT_EQ(app->exitCode(), 3);
    // The device answers from its application again.
    ASSERT_TRUE(app->OnCommand(stelvanecmd::ShowVersion));
    ASSERT_TRUE(wait.until([&] { return showsDevicePage("300") && !worker->IsBusy(); }))
        << shownText().toStdString();

    // With "&Rewrite same version" ticked in the Settings menu the button
    // programs the same version without asking (a question would be left in
    // `boxes`).
    frame->updateCommandUi();
    frameAtRest();
    QAction *rewrite = frame->actions(stelvanecmd::RewriteSame).first();
    ASSERT_TRUE(rewrite->isEnabled());
    rewrite->trigger();
    EXPECT_TRUE(rewrite->isChecked());
    ASSERT_TRUE(program->document()->OpenDocumentFile(file));
    ASSERT_TRUE(wait.until([&] { return field("u1") == "Start the update" && !worker->IsBusy(); }));
    click("u1");
    ASSERT_TRUE(wait.until(
        [&] { return shownText().contains("update successful") && !worker->IsBusy(); }, 120000))
        << shownText().toStdString();
    EXPECT_EQ(boot->starts.load(), 2);
    EXPECT_GT(boot->dataRecords.load(), 2) << "every record sent";
    EXPECT_EQ(device->config().firmwareMajor, major);
    EXPECT_EQ(device->config().firmwareMinor, minor);
}

// An update file the update cannot use is told as a fault of that file (its
// name and what is wrong) on the page and in one box, never as a fault of
// the line or as a success: the update fails (exit code 4, "programming
// failure" in the job log) without sending a data record. An empty file
// leaves the device as it was; once the boot loader was caught the device
// stays in it, kept alive. Each file on a program of its own, whose exit
// code is that file's alone.
TEST_F(PagesFixture, AnUpdateFileThatCannotBeUsedIsToldAsAFaultOfTheFile)
{
    const QStringList options = {"-c9", "-b9600", "-a21"};
    start(options);
    SimDevice *device = rig.sim->device("dev");
    struct Case
    {
        const char *name;
        QByteArray content;
        const char *fault; // with the file's name in quotes
        int startRecords;  // start records (3F 01) the boot loader gets
        const char *after; // the box's last line
    };
    const char *const untouched = "Nothing has been sent to the device.\r\n";
    const char *const nothingProgrammed =
        "Nothing has been programmed; the device stays in its boot loader.\r\n";
    const Case cases[] = {
        {"empty.bl", "", "'empty.bl' is empty", 0, untouched},
        {"comments.bl", "; firmware 7.09\r\n\r\n; built for the reader\r\n",
         "'comments.bl' holds no update record", 0, nothingProgrammed},
        {"prose.bl", "Update for the reader\r\nInstall it with care\r\n",
         "'prose.bl' holds no update record", 0, nothingProgrammed},
        {"short.bl", "; start\r\n3F 01\r\n3F 02 00 10 07 09\r\n",
         "the first record of 'short.bl' (line 2) has fewer than 3 bytes", 0, nothingProgrammed},
        {"long.bl", "3F 01 00 00\r\n" + QByteArray(2100, '1') + "\r\n3F 02 10 10 CC DD\r\n",
         "line 2 of 'long.bl' is longer than 2050 characters", 1,
         "Nothing more has been programmed; the device stays in its boot loader.\r\n"},
    };
    bool first = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (!first) {
            // A fresh program, and the device back in its application.
            program.reset();
            QMetaObject::invokeMethod(
                rig.sim->sim(), [device] { device->setState(DeviceState::Application); },
                Qt::BlockingQueuedConnection);
            launch(options);
        }
        first = false;
        JobLog log(*worker);
        ASSERT_TRUE(wait.until([&] { return showsStartPage() && !worker->IsBusy(); }));
        frameAtRest();
        frame->actions(stelvanecmd::ShowVersion).first()->trigger();
        ASSERT_TRUE(wait.until([&] { return showsDevicePage("300") && !worker->IsBusy(); }));
        const int startsBefore = boot->starts.load();
        const int recordsBefore = boot->dataRecords.load();
        const QString path = dir + "/" + c.name;
        ASSERT_TRUE(openUpdateFile(path, c.content)) << shownText().toStdString();
        click("u1");
        ASSERT_TRUE(wait.until([&] { return shownText().contains("update failed"); }, 120000))
            << shownText().toStdString();
        const QString fault = QString::fromLatin1(c.fault);
        EXPECT_TRUE(shownText().contains("update failed: " + fault)) << shownText().toStdString();
        const bool deviceUntouched = c.content.isEmpty();
        ASSERT_EQ(boxes.size(), 1) << boxes.join('|').toStdString();
        EXPECT_EQ(boxes[0], "The update file can not be used:\r\n" +
                                QString(fault).replace(QLatin1Char('\'') + c.name + '\'',
                                                       QLatin1Char('\'') + path + '\'') +
                                ".\r\n\r\n" + QLatin1String(c.after));
        boxes.clear();
        EXPECT_EQ(field("u1"), "Update again");
        EXPECT_EQ(boot->dataRecords.load(), recordsBefore) << "no data record sent";
        EXPECT_EQ(boot->starts.load() - startsBefore, c.startRecords);
        EXPECT_EQ(device->config().state,
                  deviceUntouched ? DeviceState::Application : DeviceState::BootLoader);
        EXPECT_EQ(worker->followUpJob(),
                  deviceUntouched ? 0 : int(CFirmwareUpdate::FollowUpBootLoader))
            << "a device left in its boot loader is kept alive";
        EXPECT_EQ(program->Exit(), 4);
        const QStringList lines = log.lines();
        EXPECT_TRUE(lines.contains("programming failure\r\n")) << lines.join('|').toStdString();
    }
}

// A device that never answers from its boot loader: the update does not
// start, and the program's exit code says so.
TEST_F(PagesFixture, AnUpdateThatCannotReachTheBootLoaderEndsWithExitCodeOne)
{
    deviceCommandErrors = {{1, 0x35}}; // the hold in the boot loader is refused
    start({"-c9", "-b9600", "-a21"});
    ASSERT_TRUE(wait.until([&] { return showsStartPage() && !worker->IsBusy(); }));
    frameAtRest();
    frame->actions(stelvanecmd::ShowVersion).first()->trigger();
    ASSERT_TRUE(wait.until([&] { return showsDevicePage("300") && !worker->IsBusy(); }));
    ASSERT_TRUE(openUpdateFile(dir + "/firmware.bl", "3F 01 00 00\r\n3F 02 00 10 07 09 AA BB\r\n"));
    click("u1");
    ASSERT_TRUE(wait.until([&] { return shownText().contains("update did not start"); }, 120000))
        << shownText().toStdString();
    ASSERT_EQ(boxes.size(), 1) << boxes.join('|').toStdString();
    EXPECT_TRUE(boxes[0].startsWith("The Update has not been started")) << boxes[0].toStdString();
    boxes.clear();
    EXPECT_EQ(boot->starts.load(), 0);
    EXPECT_EQ(program->Exit(), 1);
}

// An update on a port that does not open ends on the page too, as one that
// did not start, and in the exit code.
TEST_F(PagesFixture, AnUpdateWhosePortDoesNotOpenEndsAsNotStarted)
{
    start({"-c9", "-b9600", "-a21"});
    ASSERT_TRUE(wait.until([&] { return showsStartPage() && !worker->IsBusy(); }));
    // A device at a network address where nothing listens.
    auto *node = new CDeviceInfo(0x22, QStringLiteral("127.0.0.1:1"), 0);
    CDeviceInfo *device = devices().Merge(node);
    if (device != node)
        delete node;
    devices().SetSelected(device);
    ASSERT_TRUE(openUpdateFile(dir + "/firmware.bl", "3F 01 00 00\r\n3F 02 00 10 07 09 AA BB\r\n"));
    click("u1");
    ASSERT_TRUE(wait.until([&] { return shownText().contains("update did not start"); }, 120000))
        << shownText().toStdString() << boxes.join('|').toStdString();
    EXPECT_TRUE(boxes.last().startsWith("The Update has not been started"))
        << boxes.join('|').toStdString();
    boxes.clear();
    EXPECT_EQ(program->Exit(), 1);
}

// With -SB a device behind a router is programmed at the raised rate, which
// the router (the node next to the port) takes; the router and the port are
// back at their rate afterwards.
TEST_F(PagesFixture, WithARaisedRateARoutedDeviceIsProgrammedFastThroughItsRouter)
{
    behindRouter = true;
    start({"-c9", "-b38400", "-SB"}, 38400);
    ASSERT_TRUE(wait.until([&] { return showsStartPage() && !worker->IsBusy(); }));
    // The device row's connect: the device behind the router.
    app->SetConnection(0, QStringLiteral("21@31@COM9"), 0);
    ASSERT_TRUE(app->OnCommand(stelvanecmd::ShowVersion));
    ASSERT_TRUE(wait.until([&] { return showsDevicePage("300") && !worker->IsBusy(); }))
        << shownText().toStdString();
    CDeviceInfo *selected = devices().GetSelectedDevice();
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->GetPortName(), "31@COM9");
    SimDevice *router = rig.sim->device("router");
    SimDevice *device = rig.sim->device("dev");
    const int routerRateChanges = router->handledCount(10);

    ASSERT_TRUE(openUpdateFile(dir + "/firmware.bl",
                               "3F 01 00 00\r\n3F 02 00 10 07 09 AA BB\r\n3F 02 10 10 CC DD\r\n"));
    click("u1");
    ASSERT_TRUE(wait.until(
        [&] { return shownText().contains("update successful") && !worker->IsBusy(); }, 120000))
        << shownText().toStdString();
    EXPECT_EQ(ratesOfRecords(), std::vector<int>(3, 115200)) << "every record at the raised rate";
    EXPECT_GE(router->handledCount(10) - routerRateChanges, 2) << "raised and restored";
    EXPECT_EQ(router->baudRate(), 38400);
    EXPECT_EQ(program->port().GetBaudRate(), 38400u);
    EXPECT_EQ(device->config().firmwareMajor, 7);
    EXPECT_EQ(device->config().firmwareMinor, 9);
}

// A description source dropped onto the window is compiled, and after every
// compilation the compiler's listing is the page: as text, so what the
// compiler wrote cannot become markup or script in a page that posts into
// the configuration model. Exit status 1 shows the listing too, with
// "Unexpected file format.".
TEST_F(PagesFixture, TheCompilersListingIsShownAsTextAfterEveryCompilation)
{
    const QString base = testsupport::freshDir(QStringLiteral("frame_compiler_files"));
    const QString description = base + "/built.dfg";
    const QString listing = base + "/listing.txt";
    const QString status = base + "/status";
    const auto write = [](const QString &name, const QByteArray &bytes) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write(description, configurable::descriptionFile());
    // The stand-in compiler: copies the description to its output and the
    // prepared listing to its listing, and ends with the status in a file.
    const QString compiler = base + "/compiler.sh";
    write(compiler, "#!/bin/sh\n"
                    "copy=\"$1\"; text=\"$2\"; status=\"$(cat \"$3\")\"; shift 3\n"
                    "for a in \"$@\"; do case \"$a\" in\n"
                    "  -o=*) cp \"$copy\" \"${a#-o=}\";;\n"
                    "  -lst=*) cp \"$text\" \"${a#-lst=}\";;\n"
                    "esac; done\n"
                    "exit \"$status\"\n");
    QFile(compiler).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString source = base + "/device.cfg";
    write(source, "description source\n");
    write(listing, "<script>document.title='listing ran'</script>\n"
                   "line 1: Gr\xC3\xB6\xC3\x9F"
                   "e & <b>width</b>\n"
                   "0 errors\n");
    write(status, "0");

    start({"-c9", "-COMPILER:\"" + compiler + "\" \"" + description + "\" \"" + listing + "\" \"" +
                      status + "\""});
    ASSERT_TRUE(wait.until([&] { return showsStartPage() && !worker->IsBusy(); }));
    const auto drop = [&] {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(source)});
        QDropEvent event(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        static_cast<QObject *>(frame)->event(&event);
        EXPECT_TRUE(event.isAccepted());
    };
    const std::size_t before = program->model().programs().GetCount();
    drop();
    ASSERT_TRUE(wait.until([&] { return showsPageA() && shownText().contains("0 errors"); }))
        << shownText().toStdString();
    const QString text = shownText();
    EXPECT_TRUE(text.contains("<script>document.title='listing ran'</script>"))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("line 1: Gr\xC3\xB6\xC3\x9F"
                                                "e & <b>width</b>")))
        << text.toStdString();
    EXPECT_NE(runJs("document.title").toString(), "listing ran");
    EXPECT_EQ(runJs("document.getElementsByTagName('b').length").toInt(), 0);
    EXPECT_GT(program->model().programs().GetCount(), before) << "exit status 0 loads";
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();

    // Exit status 1: the listing of that run, and the box.
    write(listing, "line 2: unknown element\n1 error\n");
    write(status, "1");
    drop();
    ASSERT_TRUE(wait.until([&] { return shownText().contains("1 error"); }))
        << shownText().toStdString();
    EXPECT_EQ(boxes, QStringList{"Unexpected file format."});
    boxes.clear();

    // The source changes and is compiled again by itself: the listing with
    // its error is the page, without a box on top.
    write(listing, "line 3: unknown element\n2 errors\n");
    ASSERT_TRUE(wait.until([&] { return !worker->IsBusy(); }));
    bool offered = false;
    answerBox = [&](QMessageBox *box) {
        if (box->text() == CConfigApp::reloadQuestion("device.cfg")) {
            offered = true;
            box->button(QMessageBox::Yes)->click();
        } else {
            boxes << box->text();
            box->reject();
        }
    };
    {
        QFile changed(source);
        ASSERT_TRUE(changed.open(QIODevice::Append));
        ASSERT_TRUE(changed.setFileTime(QDateTime::currentDateTime().addSecs(10),
                                        QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(wait.until([&] { return shownText().contains("2 errors"); }))
        << shownText().toStdString();
    EXPECT_TRUE(offered);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
    answerBox = nullptr;
}

namespace {

// An update under way that cannot be ended: the simulator's thread is held
// once the boot loader has taken its first data record, so the update waits
// for an answer, and a wait for a bus answer does not end on a cancel
// request.
struct HeldUpdate
{
    // Shared with the simulator's thread, which may still run the hook a
    // moment after it was removed.
    struct Hold
    {
        std::mutex lock;
        std::condition_variable released;
        bool hold = true;
        bool holding = false;
    };
    PagesFixture &f;
    std::shared_ptr<Hold> state = std::make_shared<Hold>();

    explicit HeldUpdate(PagesFixture &fixture)
        : f(fixture)
    {}
    ~HeldUpdate()
    {
        release();
        f.rig.time.setStall({});
    }

    // Shows the device, opens an update file and starts the update; true
    // once the simulator holds it.
    bool begin()
    {
        f.start({"-c9", "-b9600", "-a21"});
        if (!f.wait.until([&] { return f.showsStartPage() && !f.worker->IsBusy(); }))
            return false;
        f.frameAtRest();
        f.frame->actions(stelvanecmd::ShowVersion).first()->trigger();
        if (!f.wait.until([&] { return f.showsDevicePage("300") && !f.worker->IsBusy(); }))
            return false;
        const QString file = f.dir + "/firmware.bl";
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            return false;
        out.write("3F 02 00 10 07 09 AA BB\r\n3F 02 10 10 CC DD\r\n3F 02 20 10 EE FF\r\n");
        out.close();
        if (!f.program->document()->OpenDocumentFile(file) || !f.wait.until([&] {
                return f.shownText().contains("selected firmware update") && !f.worker->IsBusy();
            }))
            return false;
        f.rig.time.setStall([state = state, boot = f.boot, wait = &f.wait](SharedTime::Wake) {
            std::unique_lock hold(state->lock);
            if (!state->hold || boot->dataRecords.load() == 0)
                return;
            state->holding = true;
            wait->wake("simulator held");
            state->released.wait(hold, [&] { return !state->hold; });
        });
        f.click("u1");
        return f.wait.until([&] {
            std::lock_guard hold(state->lock);
            return state->holding;
        });
    }
    void release()
    {
        {
            std::lock_guard hold(state->lock);
            state->hold = false;
        }
        state->released.notify_all();
    }
};

} // namespace

// Closing the frame (its close box, File > Exit) while an update runs that
// cannot be interrupted: the job is asked to end, and when the worker does
// not come to rest the question comes, No by default; No keeps the frame and
// the job, which then finishes. Closing again with the worker at rest asks
// nothing.
TEST_F(PagesFixture, ClosingDuringAnUpdateThatCannotBeInterruptedAsksAndNoKeepsIt)
{
    HeldUpdate update(*this);
    ASSERT_TRUE(update.begin());
    QStringList questions;
    bool noIsDefault = true;
    answerBox = [&](QMessageBox *box) {
        questions << box->text();
        noIsDefault = noIsDefault && box->defaultButton() == box->button(QMessageBox::No) &&
                      box->standardButtons() == (QMessageBox::Yes | QMessageBox::No);
        box->button(QMessageBox::No)->click();
    };
    // The close's wait for the worker passes at once.
    clock.setWorkerWaitsPass(true);
    EXPECT_FALSE(frame->close()) << "the close box";
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(worker->IsBusy());
    frame->actions(stelvanecmd::Exit).first()->trigger();
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(worker->IsBusy());
    ASSERT_EQ(questions.size(), 2);
    EXPECT_EQ(questions[0], QLatin1String(CUpdateDoc::TerminateQuestion));
    EXPECT_EQ(questions[1], questions[0]);
    EXPECT_TRUE(noIsDefault);

    // The job goes on and ends as it would have.
    clock.setWorkerWaitsPass(false);
    update.release();
    ASSERT_TRUE(wait.until(
        [&] { return shownText().contains("update successful") && !worker->IsBusy(); }, 120000))
        << shownText().toStdString();
    EXPECT_EQ(boot->dataRecords.load(), 3);
    EXPECT_TRUE(frame->close());
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(questions.size(), 2);
    answerBox = nullptr;
}

// The program's stop signal closes the frame as the close box does, but
// answers the question Yes itself: the update is ended and the frame goes.
// The update was cut off: it failed, and the exit code says so.
TEST_F(PagesFixture, TheStopSignalEndsAnUpdateThatCannotBeInterruptedWithoutAsking)
{
    HeldUpdate update(*this);
    ASSERT_TRUE(update.begin());
    JobLog log(*worker);
    clock.setWorkerWaitsPass(true);
    program->Stop();
    EXPECT_FALSE(frame->isVisible());
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
    // The worker's thread has ended, in the middle of the update.
    EXPECT_EQ(worker->StopThread(0), 1) << "no thread left to stop";
    EXPECT_LT(boot->dataRecords.load(), 3);
    update.release();
    clock.setWorkerWaitsPass(false);
    EXPECT_EQ(program->Exit(), 4);
    const QStringList lines = log.lines();
    EXPECT_TRUE(lines.contains("programming failure\r\n")) << lines.join('|').toStdString();
}

// A stop signal that comes while the close's question is up answers it Yes:
// the update is ended and the frame goes as with a stop without the
// question, and the cut-off update has failed. (A box the stop left open is
// closed here without an answer, as the program's end of its event loops
// would close it.)
TEST_F(PagesFixture, AStopWhileTheQuestionIsUpAnswersItYes)
{
    HeldUpdate update(*this);
    ASSERT_TRUE(update.begin());
    JobLog log(*worker);
    QStringList questions;
    answerBox = [&](QMessageBox *box) {
        questions << box->text();
        program->Stop();
        if (box->isVisible())
            box->reject();
    };
    clock.setWorkerWaitsPass(true);
    frame->close();
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(questions, QStringList{QLatin1String(CUpdateDoc::TerminateQuestion)});
    // The close itself ended the worker's thread, in the middle of the update.
    EXPECT_EQ(worker->StopThread(0), 1) << "no thread left to stop";
    EXPECT_LT(boot->dataRecords.load(), 3);
    update.release();
    clock.setWorkerWaitsPass(false);
    answerBox = nullptr;
    EXPECT_EQ(program->Exit(), 4);
    const QStringList lines = log.lines();
    EXPECT_TRUE(lines.contains("programming failure\r\n")) << lines.join('|').toStdString();
}

// Yes to the question ends the update the same way: the frame goes, and
// the update counts as failed.
TEST_F(PagesFixture, TerminatingAnUpdateThatCannotBeInterruptedEndsItAsFailed)
{
    HeldUpdate update(*this);
    ASSERT_TRUE(update.begin());
    QStringList questions;
    answerBox = [&](QMessageBox *box) {
        questions << box->text();
        box->button(QMessageBox::Yes)->click();
    };
    clock.setWorkerWaitsPass(true);
    EXPECT_TRUE(frame->close());
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(questions, QStringList{QLatin1String(CUpdateDoc::TerminateQuestion)});
    EXPECT_EQ(worker->StopThread(0), 1) << "no thread left to stop";
    update.release();
    clock.setWorkerWaitsPass(false);
    answerBox = nullptr;
    EXPECT_EQ(program->Exit(), 4);
}

// A job that comes to rest when asked (a search polls for it) is ended by
// the close, which waits for it and asks nothing.
TEST_F(PagesFixture, ClosingDuringASearchEndsItAndClosesWithoutAQuestion)
{
    start({"-c9", "-b9600", "-a21"});
    ASSERT_TRUE(wait.until([&] { return showsStartPage() && !worker->IsBusy(); }));
    WhenAnyShown<CProgressWnd> progressShown([&](CProgressWnd *) { wait.changed(); });
    ASSERT_TRUE(app->OnCommand(stelvanecmd::SearchAddresses));
    ASSERT_TRUE(wait.until([&] { return frame->progressWindow() != nullptr; }));
    ASSERT_TRUE(worker->IsBusy()) << "the search runs";
    EXPECT_TRUE(frame->close());
    EXPECT_FALSE(worker->IsBusy()) << "the search came to rest before the frame closed";
    EXPECT_FALSE(frame->isVisible());
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
}
