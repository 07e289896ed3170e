#include "CIniFile.h"
#include "KelvoEncoder.h"
#include "Simulator.h"
#include "TestSupport.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTcpServer>

#include <csignal>

namespace {

constexpr qint64 StartTimeoutMs = 60000;

// The real program against the simulator's reader, in a config folder of
// its own.
class ProgramEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kelvosim::SimConfig config = kelvosim::SimConfig::defaults();
        config.links[0].port = 0;
        sim = std::make_unique<kelvosim::Simulator>(config);
        QString error;
        ASSERT_TRUE(sim->start(&error)) << error.toStdString();

        configHome = testsupport::freshDir(QStringLiteral("e2e"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   QStringLiteral("detect_leaks=0:abort_on_error=1"));
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }

    void TearDown() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished();
        }
    }

    QString settingsFile() const
    {
        return QDir(configHome).filePath(QStringLiteral("tavro/tavro.ini"));
    }
    QString registryFile() const
    {
        return QDir(configHome).filePath(QStringLiteral("tavro/registry.ini"));
    }

    std::unique_ptr<kelvosim::Simulator> sim;
    QString configHome;
    QProcess program;
};

TEST_F(ProgramEndToEndTest, StartsConnectedAndWritesItsSettingsWhenClosed)
{
    const quint16 port = sim->link(0)->port();
    ASSERT_NE(port, 0);
    program.start(QStringLiteral(TAVRO_PROGRAM),
                  {QStringLiteral("-nologo"), QStringLiteral("-myinifile"),
                   QStringLiteral("-c3f@127.0.0.1:%1").arg(port)});
    ASSERT_TRUE(program.waitForStarted());

    // The settings are loaded (and their write-backs made) before the window
    // shows.
    ASSERT_EQ(waitUntil([&] { return QFile::exists(settingsFile()); }, StartTimeoutMs),
              WaitResult::Satisfied);
    ASSERT_EQ(program.state(), QProcess::Running);

    // SIGTERM closes the main window as the operator would.
    program.terminate();
    ASSERT_EQ(waitUntil([&] { return program.state() == QProcess::NotRunning; }, StartTimeoutMs),
              WaitResult::Satisfied);
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);

    const CIniFile settings(settingsFile());
    EXPECT_EQ(settings.GetString("Options", "MaxNumBlocks", "missing"), QStringLiteral("18"));
    EXPECT_EQ(settings.GetString("Options", "ShowEpcNumbers", "missing"), QStringLiteral("-1"));
    // The main window's placement, saved as it closed.
    const CIniFile registry(registryFile());
    EXPECT_NE(registry.GetString("Tavro\\MAINWINDOW", "windowState", "missing"),
              QStringLiteral("missing"))
        << QFile::exists(registryFile());
}

TEST_F(ProgramEndToEndTest, VersionRequestReachesTheSimulator)
{
    const quint16 port = sim->link(0)->port();
    program.start(QStringLiteral(TAVRO_PROGRAM),
                  {QStringLiteral("-nologo"), QStringLiteral("-myinifile"),
                   QStringLiteral("-c3f@127.0.0.1:%1").arg(port)});
    ASSERT_TRUE(program.waitForStarted());

    // Command 2 to the reader 3F from the default source 11, two dummies first.
    KelvoEncoder::Command version;
    version.dst = 0x3F;
    version.src = 0x11;
    version.cmd = 2;
    const QByteArray expected = KelvoEncoder::encodeCommand(version).value();
    EXPECT_EQ(waitUntil([&] { return sim->recorder().receivedBytes().contains(expected); },
                        StartTimeoutMs),
              WaitResult::Satisfied)
        << sim->recorder().receivedBytes().toHex(' ').toStdString();

    program.terminate();
    ASSERT_EQ(waitUntil([&] { return program.state() == QProcess::NotRunning; }, StartTimeoutMs),
              WaitResult::Satisfied);
    EXPECT_EQ(program.exitCode(), 0);
    // Closing wrote the settings, the connection's among them.
    const CIniFile settings(settingsFile());
    EXPECT_EQ(settings.GetString("Options", "connectionType", "missing"), QStringLiteral("2"));
}

// A stop signal ends the program within this long, whatever is open.
constexpr qint64 StopWithinMs = 2000;

// A loopback port nobody listens on.
quint16 closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

TEST_F(ProgramEndToEndTest, StopSignalEndsTheProgramWhileTheConnectionErrorBoxIsOpen)
{
    // The stored connection fails at start and its "CONNECTION ERROR" box
    // waits for the operator. The signal may come just before the box opens
    // or while it is open: either way the program ends.
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        QFile::remove(settingsFile());
        program.start(QStringLiteral(TAVRO_PROGRAM),
                      {QStringLiteral("-nologo"), QStringLiteral("-myinifile"),
                       QStringLiteral("-c3f@127.0.0.1:%1").arg(closedPort())});
        ASSERT_TRUE(program.waitForStarted());
        ASSERT_EQ(waitUntil([&] { return QFile::exists(settingsFile()); }, StartTimeoutMs),
                  WaitResult::Satisfied);
        ASSERT_EQ(program.state(), QProcess::Running);

        ::kill(pid_t(program.processId()), signal);
        EXPECT_EQ(waitUntil([&] { return program.state() == QProcess::NotRunning; }, StopWithinMs),
                  WaitResult::Satisfied);
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished();
            continue;
        }
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
    }
}

// Runs a short command and returns its standard output, trimmed.
QString run(const QString &program, const QStringList &arguments,
            const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    p.waitForFinished(10000);
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

// The programs as scripts/run.sh starts them, on a virtual display the test
// drives with key presses: Tag Capture Control with its box, then the About
// box, modal. SIGTERM ends Tavro within the stop time, and the script stops
// the simulator.
TEST(ProgramProcess, RunScriptEndsOnSigtermWithACaptureBoxAndAModalBoxOpen)
{
    const QString xvfbPath = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xvfbPath.isEmpty() || xdotool.isEmpty())
        GTEST_SKIP() << "needs Xvfb and xdotool";

    // A display of our own; Xvfb names it on the descriptor given.
    QProcess xvfb;
    xvfb.start(xvfbPath,
               {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                QStringLiteral("1280x1024x24")});
    ASSERT_TRUE(xvfb.waitForStarted());
    QByteArray displayNumber;
    ASSERT_EQ(waitUntil(
                  [&] {
                      displayNumber += xvfb.readAllStandardOutput();
                      return displayNumber.contains('\n');
                  },
                  StartTimeoutMs),
              WaitResult::Satisfied);
    const QString display = u':' + QString::fromLatin1(displayNumber.trimmed());

    const QString configHome = testsupport::freshDir(QStringLiteral("run script"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0:abort_on_error=1"));
    env.insert(QStringLiteral("TAVRO_BIN"), QStringLiteral(TAVRO_PROGRAM));
    env.insert(QStringLiteral("KELVO_SIM_BIN"), QStringLiteral(KELVO_SIM_PROGRAM));
    const quint16 simPort = closedPort();
    env.insert(QStringLiteral("TAVRO_SIM_PORT"), QString::number(simPort));

    QProcess script;
    script.setProcessEnvironment(env);
    script.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    script.start(QStringLiteral("bash"),
                 {QStringLiteral(TAVRO_LAUNCH_SCRIPT), QStringLiteral("-nologo")});
    ASSERT_TRUE(script.waitForStarted());
    // Whatever fails below, no program of this test outlives it.
    struct Cleanup
    {
        QProcess &script;
        QProcess &xvfb;
        ~Cleanup()
        {
            if (script.state() != QProcess::NotRunning) {
                for (const QString &child :
                     run(QStringLiteral("pgrep"),
                         {QStringLiteral("-P"), QString::number(script.processId())})
                         .split(u'\n', Qt::SkipEmptyParts))
                    ::kill(pid_t(child.toLongLong()), SIGKILL);
                script.kill();
                script.waitForFinished();
            }
            xvfb.terminate();
            xvfb.waitForFinished();
        }
    } cleanup{script, xvfb};

    auto xdo = [&](const QStringList &arguments) { return run(xdotool, arguments, env); };
    auto windowTitles = [&] {
        return xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                    QStringLiteral("--name"), QStringLiteral("."), QStringLiteral("getwindowname"),
                    QStringLiteral("%@")})
            .split(u'\n', Qt::SkipEmptyParts);
    };
    auto shown = [&](const QString &title) {
        return waitUntil(
                   [&] {
                       for (const QString &t : windowTitles())
                           if (t.startsWith(title))
                               return true;
                       return false;
                   },
                   StartTimeoutMs) == WaitResult::Satisfied;
    };
    // The main window, connected to the simulator (the reader's version
    // reached the status bar).
    ASSERT_TRUE(shown(QStringLiteral("Tavro")));
    const QString mainWindow = xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                    QStringLiteral("--name"), QStringLiteral("^Tavro")})
                                   .section(u'\n', 0, 0);
    bool ok = false;
    const qint64 tavroPid = xdo({QStringLiteral("getwindowpid"), mainWindow}).toLongLong(&ok);
    ASSERT_TRUE(ok);

    // A click on "&File" opens the menu bar; right to "&Special Functions",
    // up from its first item past the quick detection: Tag Capture Control,
    // which opens box A. The keys go one by one, each after the menu took
    // the one before (xdotool's delay, on the display's side). While the
    // program still starts up a click may go unseen: then again.
    const QStringList openCapture =
        QStringLiteral("mousemove --window %1 15 8 click 1 sleep 0.5 key --delay 200 "
                       "Right Right Right Right Right Up Up Return")
            .arg(mainWindow)
            .split(u' ');
    auto captureShown = [&] {
        return windowTitles().contains(QStringLiteral("Tag Capture Control"));
    };
    for (int attempt = 0; attempt < 10 && !captureShown(); ++attempt) {
        xdo(openCapture);
        waitUntil(captureShown, 3000);
    }
    ASSERT_TRUE(captureShown()) << windowTitles().join(", ").toStdString();
    ASSERT_TRUE(shown(QStringLiteral("A "))) << windowTitles().join(", ").toStdString();
    // F1 in the capture window: the About box, modal.
    auto aboutShown = [&] { return windowTitles().contains(QStringLiteral("Info about Tavro")); };
    for (int attempt = 0; attempt < 10 && !aboutShown(); ++attempt) {
        xdo({QStringLiteral("key"), QStringLiteral("F1")});
        waitUntil(aboutShown, 3000);
    }
    ASSERT_TRUE(aboutShown()) << windowTitles().join(", ").toStdString();

    const QStringList children =
        run(QStringLiteral("pgrep"), {QStringLiteral("-P"), QString::number(script.processId())})
            .split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(children.size(), 2) << children.join(' ').toStdString();

    ::kill(pid_t(tavroPid), SIGTERM);
    // Tavro is the script's child: the script takes it as soon as it ends.
    EXPECT_EQ(waitUntil([&] { return ::kill(pid_t(tavroPid), 0) != 0; }, StopWithinMs),
              WaitResult::Satisfied);
    // The script then stops the simulator and ends with Tavro's status.
    EXPECT_TRUE(script.waitForFinished(int(StartTimeoutMs)));
    if (script.state() != QProcess::NotRunning) {
        script.kill();
        script.waitForFinished();
    }
    EXPECT_EQ(script.exitCode(), 0);
    for (const QString &child : children)
        EXPECT_NE(::kill(pid_t(child.toLongLong()), 0), 0) << child.toStdString();
}

} // namespace
