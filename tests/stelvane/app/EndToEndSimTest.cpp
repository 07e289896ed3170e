// The real program, offscreen, started with -c for a simulated configurable
// device and -autostart: it connects, downloads the device's description
// into the common data folder and builds the device's page from the areas
// it reads; the HTML view in the page column shows that page with the
// device's values (the STELVANE_SHOWN_PAGE hook of the program's test build
// writes each page the browser finished loading, as the browser holds it).

#include "ConfigurableDevice.h"
#include "EventWait.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileSystemWatcher>

#include <QProcess>
#include <functional>

using namespace kelvosim;

namespace {

// The program's environment for a run in `root`: its settings and data
// folders there, the browser of the HTML view offscreen (no sandbox, no GPU;
// the sanitizer build must not stop inside QtWebEngine's own code), and the
// test hook writing each shown page to root/shown.htm.
QProcessEnvironment programEnvironment(const QString &root)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_DATA_DIRS", root + "/common");
    env.insert("XDG_DATA_HOME", root + "/user");
    env.insert("XDG_CONFIG_HOME", root + "/config");
    env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
    env.insert("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox");
    const QString asan = env.value("ASAN_OPTIONS");
    env.insert("ASAN_OPTIONS", (asan.isEmpty() ? QString() : asan + ":") +
                                   "new_delete_type_mismatch=0:detect_leaks=0");
    env.insert("STELVANE_SHOWN_PAGE", root + "/shown.htm");
    return env;
}

// The name and HTML of the page the program showed last ("" before any).
QString shownPage(const QString &root)
{
    QFile file(root + "/shown.htm");
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Waits for the page `wanted` accepts in `root`/shown.htm, looking at it
// each time the program replaced the file (it saves each page anew into the
// folder) or ended.
bool waitForShownPage(const QString &root, QProcess &program,
                      const std::function<bool(const QString &)> &wanted, int deadlineMs)
{
    testsupport::EventWait wait;
    QFileSystemWatcher watcher({root});
    wait.watch(&watcher, &QFileSystemWatcher::directoryChanged);
    wait.watch(&program, &QProcess::finished);
    return wait.until(
               [&] { return wanted(shownPage(root)) || program.state() == QProcess::NotRunning; },
               deadlineMs) &&
           wanted(shownPage(root));
}

} // namespace

namespace {

// Runs the program with `-autostart` for the simulated configurable device
// in the data folders of `env` until it shows the device's page A; the
// description files it stored under `root`.
QStringList downloadAndShow(const QString &root, QProcessEnvironment env)
{
    auto areas = configurable::makeAreas();
    SimThread sim(configurable::lineWithDevice(0x21));
    const QString slave =
        sim.begin([&](Simulator &s) { installConfigAreaPersona(*s.device("dev"), areas); });
    EXPECT_FALSE(slave.isEmpty());
    if (slave.isEmpty())
        return {};
    env.insert("TAVRO_COMPORTS", "COM9=" + slave);
    const auto shown = [&] { return shownPage(root); };
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(STELVANE_HOOKED_PROGRAM, {"-c9", "-b9600", "-a21", "-autostart"});
    EXPECT_TRUE(program.waitForStarted(10000));
    // The view shows page A with the values read from the device.
    const bool showsPage = waitForShownPage(
        root, program,
        [](const QString &page) {
            return page.startsWith("pagea.htm\n") && page.contains("value=\"300\"");
        },
        120000);
    const bool read = areas->reads(0x10) > 0;
    program.terminate();
    if (!program.waitForFinished(10000))
        program.kill();
    EXPECT_TRUE(read) << program.readAllStandardError().toStdString();
    EXPECT_TRUE(showsPage) << shown().toStdString();
    EXPECT_TRUE(shown().contains("Configurable device"));
    EXPECT_TRUE(shown().contains("value=\"7\""));
    EXPECT_GE(areas->descriptionBlocks(), 3);
    QStringList stored;
    QDirIterator it(root, {"*.dfg"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        stored << it.next();
    return stored;
}

} // namespace

TEST(EndToEnd, ProgramConnectsDownloadsTheDescriptionAndReadsThePage)
{
    const QString root = testsupport::scratchDir() + "/e2e";
    QDir(root).removeRecursively();
    QDir().mkpath(root + "/common");
    QDir().mkpath(root + "/user");
    const QStringList stored = downloadAndShow(root, programEnvironment(root));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_TRUE(stored[0].startsWith(root + "/common")) << stored[0].toStdString();
}

// An ordinary user cannot make the maker's folder in the common data folder:
// the description goes into the user's own data folder, never loose into
// the documents.
TEST(EndToEnd, ADescriptionGoesToTheUsersDataFolderWhenTheCommonOneCannotBeMade)
{
    const QString root = testsupport::scratchDir() + "/e2e-user";
    QDir(root).removeRecursively();
    QDir().mkpath(root + "/user");
    QDir().mkpath(root + "/home/Documents");
    QProcessEnvironment env = programEnvironment(root);
    env.insert("XDG_DATA_DIRS", "/proc/no-such-folder");
    env.insert("HOME", root + "/home");
    env.insert("XDG_DOCUMENTS_DIR", root + "/home/Documents");
    const QStringList stored = downloadAndShow(root, env);
    ASSERT_EQ(stored.size(), 1) << stored.join(' ').toStdString();
    // The maker's folder, then the program's name.
    EXPECT_TRUE(stored[0].startsWith(root + "/user/tarnell/")) << stored[0].toStdString();
}

// The demo of scripts/run.sh: kelvo-sim as it starts it (the default reader
// on TCP), and Stelvane started for that reader as Tavro starts it. The
// reader serves its description, so the page is its configuration page.
TEST(EndToEnd, TheDemoReaderShowsItsConfigurationPage)
{
    const QString root = testsupport::scratchDir() + "/e2e_demo";
    QDir(root).removeRecursively();
    QDir().mkpath(root);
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

    const QProcessEnvironment env = programEnvironment(root);
    const auto shown = [&] { return shownPage(root); };
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(STELVANE_HOOKED_PROGRAM, {"/c3F@" + endpoint, "-autostart", "-hidetree"});
    ASSERT_TRUE(program.waitForStarted(10000));
    const bool showsPage = waitForShownPage(
        root, program,
        [](const QString &page) {
            return page.startsWith("pagea.htm\n") && page.contains("Apply Changes") &&
                   page.contains("value=\"300\"");
        },
        90000);
    program.terminate();
    if (!program.waitForFinished(10000))
        program.kill();
    sim.terminate();
    if (!sim.waitForFinished(10000))
        sim.kill();
    ASSERT_TRUE(showsPage) << shown().toStdString() << program.readAllStandardError().toStdString();
    EXPECT_TRUE(shown().contains("Configurable device"));
    EXPECT_FALSE(shown().contains(configurable::ServiceFieldLabel))
        << "the service field waits for a service level";
}

// The shipped program carries no test hook: only its test build reads the
// page-recording variable.
TEST(EndToEnd, TheShippedProgramHasNoTestHooks)
{
    const auto mentions = [](const char *program) {
        QFile file(QString::fromLocal8Bit(program));
        return file.open(QIODevice::ReadOnly) && file.readAll().contains("STELVANE_SHOWN_PAGE");
    };
    EXPECT_FALSE(mentions(STELVANE_PROGRAM));
    EXPECT_TRUE(mentions(STELVANE_HOOKED_PROGRAM));
}
