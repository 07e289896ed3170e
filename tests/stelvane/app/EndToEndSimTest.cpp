// The whole program as main() builds it, with the HTML view, started with
// -c for a simulated configurable device and -autostart: it connects,
// downloads the device's description into its data folder and builds the
// device's page from the areas it reads; the HTML view in the page column
// shows that page with the device's values. The page is read from the view
// the program builder made, as the browser holds it.

#include "CBusWorker.h"
#include "CHmView.h"
#include "CMainFrame.h"
#include "CProgramFolders.h"
#include "ConfigurableDevice.h"
#include "EventWait.h"
#include "PortTestSupport.h"
#include "ProgramOnSim.h"
#include "RegistryStore.h"
#include "ShowHideLog.h"
#include "StelvaneProgram.h"
#include "StelvaneSimRig.h"
#include "TestSupport.h"
#include "WorkerFakes.h"

#include "BrowserScript.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QWebEngineView>

#include <functional>

using namespace kelvosim;

namespace {

constexpr int PageWaitMs = 120000;

// The name and HTML of the page the view shows ("" before any).
QString shownPage(CHmView *view)
{
    QWebEngineView *browser = view->browser();
    if (browser->url().isEmpty())
        return QString();
    const QVariant html =
        browsertest::runScript(browser->page(), "document.documentElement.outerHTML", 10000);
    return browser->url().fileName() + QLatin1Char('\n') + html.toString();
}

// Waits for the page `wanted` accepts in the program's view, looking at it
// each time the browser finished a load (and a few times after it).
bool waitForShownPage(StelvaneProgram &program, const std::function<bool(const QString &)> &wanted,
                      int deadlineMs)
{
    testsupport::EventWait wait;
    CHmView *view = program.frame()->htmlView();
    browsertest::LoadFollowUp loads(view->browser(), wait);
    wait.watch(view->browser(), &QWebEngineView::urlChanged, "url changed");
    return wait.until([&] { return wanted(shownPage(view)); }, deadlineMs);
}

bool isDevicePage(const QString &page)
{
    return page.startsWith("pagea.htm\n") && page.contains("value=\"300\"");
}

// Runs the program with `-autostart` for the simulated configurable device,
// downloading into `folders`, until it shows the device's page A; the
// description files stored under `dir`.
QStringList downloadAndShow(const QString &dir, const CConfigJobs::Folders &folders)
{
    auto areas = configurable::makeAreas();
    StelvaneSimRig rig;
    EXPECT_TRUE(rig.begin(configurable::lineWithDevice(0x21), [&](Simulator &s) {
        installConfigAreaPersona(*s.device("dev"), areas);
    }));
    RegistryStore registry(QStringLiteral("stelvane"), dir + "/registry.ini", dir + "/machine.ini");
    InstantWorkerClock clock;
    {
        StelvaneProgram::Setup setup = programOnSim(rig, dir, registry, clock);
        setup.descriptionFolders = folders;
        StelvaneProgram program(std::move(setup));
        EXPECT_TRUE(program.Init({"-c9", "-b9600", "-a21", "-autostart"}));
        EXPECT_TRUE(program.Start());
        if (program.frame() && program.Show()) {
            // The view shows page A with the values read from the device.
            const bool showsPage = waitForShownPage(program, isDevicePage, PageWaitMs);
            const QString page = shownPage(program.frame()->htmlView());
            EXPECT_TRUE(showsPage) << page.toStdString();
            EXPECT_TRUE(page.contains("Configurable device"));
            EXPECT_TRUE(page.contains("value=\"7\""));
            EXPECT_GT(areas->reads(0x10), 0);
            EXPECT_GE(areas->descriptionBlocks(), 3);
        }
        program.Exit();
    }
    rig.end();
    QStringList stored;
    QDirIterator it(dir, {"*.dfg"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        stored << it.next();
    return stored;
}

} // namespace

TEST(EndToEnd, ProgramConnectsDownloadsTheDescriptionAndReadsThePage)
{
    const QString root = testsupport::freshDir(QStringLiteral("e2e"));
    const QStringList stored =
        downloadAndShow(root, CConfigJobs::Folders{root + "/common/", root + "/user/"});
    ASSERT_EQ(stored.size(), 1);
    EXPECT_TRUE(stored[0].startsWith(root + "/common")) << stored[0].toStdString();
}

// An ordinary user cannot make the maker's folder in the common data folder:
// the description goes into the user's own data folder, never loose into
// the documents.
TEST(EndToEnd, ADescriptionGoesToTheUsersDataFolderWhenTheCommonOneCannotBeMade)
{
    const QString root = testsupport::freshDir(QStringLiteral("e2e-user"));
    QDir().mkpath(root + "/user");
    QDir().mkpath(root + "/home/Documents");
    CProgramFolders folders(root + QStringLiteral("/stelvane"));
    folders.setSpecialFolder(CProgramFolders::CommonAppData, QStringLiteral("/proc/no-such"));
    folders.setSpecialFolder(CProgramFolders::UserAppData, root + QStringLiteral("/user"));
    folders.setSpecialFolder(CProgramFolders::Documents, root + QStringLiteral("/home/Documents"));
    const QStringList stored = downloadAndShow(root, StelvaneProgram::downloadFolders(folders));
    ASSERT_EQ(stored.size(), 1) << stored.join(' ').toStdString();
    // The maker's folder, then the program's name.
    EXPECT_TRUE(stored[0].startsWith(root + "/user/tarnell/")) << stored[0].toStdString();
}

// The demo of scripts/run.sh: kelvo-sim as it starts it (the default reader
// on TCP), and Stelvane started for that reader as Tavro starts it, on the
// system's clocks: Tavro connected by address, and Tavro connected by host
// name, whose name it hands over as it is. The reader serves its
// description, so the page is its configuration page.
TEST(EndToEnd, TheDemoReaderShowsItsConfigurationPage)
{
    QProcess sim;
    sim.start(KELVO_SIM_PROGRAM, {"--port", "0"});
    ASSERT_TRUE(sim.waitForStarted(10000));
    QString endpoint;
    QByteArray simOut;
    // What the simulator prints, read as it arrives, up to its "ready".
    const QDeadlineTimer deadline(20000);
    while (!simOut.contains("kelvo-sim: ready") && sim.state() == QProcess::Running &&
           !deadline.hasExpired()) {
        sim.waitForReadyRead(int(deadline.remainingTime()));
        simOut += sim.readAllStandardOutput();
    }
    ASSERT_TRUE(simOut.contains("kelvo-sim: ready")) << simOut.toStdString();
    for (const QByteArray &line : simOut.split('\n'))
        if (line.startsWith("kelvo-sim: link ") && line.contains("tcp"))
            endpoint = QString::fromLatin1(line.split(' ').last()).trimmed();
    ASSERT_FALSE(endpoint.isEmpty()) << simOut.toStdString();
    const QString byName = QStringLiteral("localhost:") + endpoint.section(QLatin1Char(':'), -1);

    for (const QString &connection : {endpoint, byName}) {
        SCOPED_TRACE(connection.toStdString());
        const QString root = testsupport::freshDir(QStringLiteral("e2e_demo"));
        RegistryStore registry(QStringLiteral("stelvane"), root + "/registry.ini",
                               root + "/machine.ini");
        StelvaneProgram::Setup setup;
        setup.registry = &registry;
        setup.programPath = root + QStringLiteral("/stelvane");
        setup.descriptionFolders = CConfigJobs::Folders{root + "/common/", root + "/user/"};
        bool showsPage = false;
        QString page;
        {
            StelvaneProgram program(std::move(setup));
            ASSERT_TRUE(program.Init({"/c3F@" + connection, "-autostart", "-hidetree"}));
            ASSERT_TRUE(program.Start());
            ASSERT_TRUE(program.Show());
            const auto devicePage = [](const QString &shown) {
                return isDevicePage(shown) && shown.contains("Apply Changes");
            };
            // (A failed connect is an end too: its page names the port.)
            waitForShownPage(
                program,
                [&](const QString &shown) {
                    return devicePage(shown) || shown.contains("connect to ");
                },
                PageWaitMs);
            page = shownPage(program.frame()->htmlView());
            showsPage = devicePage(page);
            program.Exit();
        }
        EXPECT_TRUE(showsPage) << page.toStdString();
        EXPECT_TRUE(page.contains("Configurable device"));
        EXPECT_FALSE(page.contains(configurable::ServiceFieldLabel))
            << "the service field waits for a service level";
    }
    sim.terminate();
    if (!sim.waitForFinished(10000))
        sim.kill();
}

// -autostart to a network address that takes no connection: the box says
// the connect failed, and the page left on screen names the connection
// without a baud rate, which a TCP connection does not have.
TEST(EndToEnd, AFailedNetworkConnectLeavesAPageWithoutABaudRate)
{
    quint16 closedPort = 0;
    {
        porttest::Listener gone;
        closedPort = gone.port;
    }
    const QString connection = QStringLiteral("3F@localhost:%1").arg(closedPort);
    const QString root = testsupport::freshDir(QStringLiteral("e2e_refused"));
    RegistryStore registry(QStringLiteral("stelvane"), root + "/registry.ini",
                           root + "/machine.ini");
    StelvaneProgram::Setup setup;
    setup.registry = &registry;
    setup.programPath = root + QStringLiteral("/stelvane");
    StelvaneProgram program(std::move(setup));
    ASSERT_TRUE(program.Init({"/c" + connection, "-b115200", "-autostart", "-hidetree"}));
    ASSERT_TRUE(program.Start());
    testsupport::EventWait wait;
    QStringList boxes;
    WhenAnyShown<QMessageBox> closer([&](QMessageBox *box) {
        boxes << box->text();
        box->reject();
        wait.changed("box");
    });
    program.worker().setIdleObserver([&wait] { wait.wake("worker idle"); });
    ASSERT_TRUE(program.Show());
    CHmView *view = program.frame()->htmlView();
    browsertest::LoadFollowUp loads(view->browser(), wait);
    wait.watch(view->browser(), &QWebEngineView::urlChanged, "url changed");
    QString page;
    EXPECT_TRUE(wait.until(
        [&] {
            if (boxes.isEmpty() || program.worker().IsBusy())
                return false;
            page = shownPage(view);
            return page.contains(QStringLiteral("connect: "));
        },
        PageWaitMs))
        << page.toStdString();
    ASSERT_EQ(boxes.size(), 1) << boxes.join('|').toStdString();
    EXPECT_TRUE(
        boxes[0].startsWith(QStringLiteral("can't connect to 'localhost:%1'").arg(closedPort)))
        << boxes[0].toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("connect: %1\n").arg(connection)))
        << page.toStdString();
    EXPECT_FALSE(page.contains(QStringLiteral("baud"))) << page.toStdString();
    EXPECT_EQ(program.Exit(), 0);
}

// The shipped program writes no file for a variable of its environment:
// the tests read the page from the view instead.
TEST(EndToEnd, TheProgramHasNoPageRecordingHook)
{
    QFile file(QString::fromLocal8Bit(STELVANE_PROGRAM));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("STELVANE_SHOWN_PAGE"));
}
