#include "CIniFile.h"
#include "DeliveredWait.h"
#include "KelvoEncoder.h"
#include "ReplyFrames.h"
#include "SimConfig.h"
#include "Simulator.h"
#include "TavroProgram.h"
#include "TestSupport.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr qint64 StartTimeoutMs = 60000;

// The version request to the reader 3F from the default source 11.
QByteArray versionRequest()
{
    KelvoEncoder::Command version;
    version.dst = 0x3F;
    version.src = 0x11;
    version.cmd = 2;
    return KelvoEncoder::encodeCommand(version).value();
}

// Whether `process` ends within `ms` (its end is an event: QProcess's
// finished).
bool ended(QProcess &process, qint64 ms)
{
    return testsupport::DeliveredWait::until(
        [&] { return process.state() == QProcess::NotRunning; }, int(ms));
}

// Whether the program in another process writes `path` (below `home`)
// within the start time: each change of the folders on the way is an event.
bool fileAppears(const QString &path, const QString &home)
{
    const QString top = QDir(home).absolutePath();
    QFileSystemWatcher watcher;
    auto watchTheWay = [&] {
        for (QString dir = QFileInfo(path).absolutePath(); dir.startsWith(top);
             dir = QFileInfo(dir).absolutePath()) {
            if (QFileInfo(dir).isDir() && !watcher.directories().contains(dir))
                watcher.addPath(dir);
            if (dir == top)
                break;
        }
    };
    QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, &watcher, watchTheWay);
    watchTheWay();
    return testsupport::DeliveredWait::until([&] { return QFile::exists(path); }, StartTimeoutMs);
}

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
        prepare(program, configHome);
    }

    // A program run with its settings in `home`.
    static void prepare(QProcess &process, const QString &home)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   QStringLiteral("detect_leaks=0:abort_on_error=1"));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }

    void TearDown() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished();
        }
    }

    QString settingsFile() const { return settingsFileIn(configHome); }
    static QString settingsFileIn(const QString &home)
    {
        return QDir(home).filePath(QStringLiteral("tavro/tavro.ini"));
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
    ASSERT_TRUE(fileAppears(settingsFile(), configHome));
    ASSERT_EQ(program.state(), QProcess::Running);
    // The main window has shown once the connection it opens after showing
    // asked the reader.
    ASSERT_TRUE(testsupport::DeliveredWait::until(
        [&] { return sim->recorder().receivedBytes().contains(versionRequest()); },
        StartTimeoutMs));

    // SIGTERM closes the main window as the operator would.
    program.terminate();
    ASSERT_TRUE(ended(program, StartTimeoutMs));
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

    const QByteArray expected = versionRequest();
    EXPECT_TRUE(testsupport::DeliveredWait::until(
        [&] { return sim->recorder().receivedBytes().contains(expected); }, StartTimeoutMs))
        << sim->recorder().receivedBytes().toHex(' ').toStdString();

    program.terminate();
    ASSERT_TRUE(ended(program, StartTimeoutMs));
    EXPECT_EQ(program.exitCode(), 0);
    // Closing wrote the settings, the connection's among them.
    const CIniFile settings(settingsFile());
    EXPECT_EQ(settings.GetString("Options", "connectionType", "missing"), QStringLiteral("2"));
}

// Only ends a wait for a program that does not end at all: longer than the
// program's own stop deadline, past which it ends itself with 128 + the
// signal's number, so a stop cut off by that forced end is told by its exit
// code. How long a stop takes is a benchmark's figure (bench_stop_time).
constexpr qint64 StopGuardMs = StartTimeoutMs;
static_assert(StopGuardMs > TavroProgram::StopDeadline.count());

// Sends `signal` to the program and waits for its end (see StopGuardMs);
// prints the time the stop took.
bool stoppedBy(QProcess &process, int signal, const char *what)
{
    QElapsedTimer sinceSignal;
    sinceSignal.start();
    ::kill(pid_t(process.processId()), signal);
    const bool done = ended(process, StopGuardMs);
    std::printf("[ stop ] %s: ended %lld ms after the signal\n", what,
                static_cast<long long>(sinceSignal.elapsed()));
    return done;
}
// How long a window opened by keys on the virtual display may take to show
// before the keys are sent again.
constexpr qint64 AttemptMs = 2000;

TEST_F(ProgramEndToEndTest, StopSignalEndsTheProgramWhileTheConnectionErrorBoxIsOpen)
{
    // The stored connection fails at start and its "CONNECTION ERROR" box
    // waits for the operator. The signal may come just before the box opens
    // or while it is open: either way the program ends. Each signal goes to
    // a program of its own, the two started together.
    struct Run
    {
        int signal;
        QString home;
        std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    };
    std::vector<Run> runs;
    for (const int signal : {SIGTERM, SIGINT})
        runs.push_back({signal, testsupport::freshDir(QStringLiteral("e2e stop %1").arg(signal))});
    for (Run &run : runs) {
        prepare(*run.process, run.home);
        run.process->start(QStringLiteral(TAVRO_PROGRAM),
                           {QStringLiteral("-nologo"), QStringLiteral("-myinifile"),
                            QStringLiteral("-c3f@127.0.0.1:%1").arg(testsupport::unusedPort())});
        ASSERT_TRUE(run.process->waitForStarted());
    }
    for (Run &run : runs) {
        SCOPED_TRACE(run.signal);
        QProcess &process = *run.process;
        ASSERT_TRUE(fileAppears(settingsFileIn(run.home), run.home));
        ASSERT_EQ(process.state(), QProcess::Running);

        EXPECT_TRUE(stoppedBy(process, run.signal,
                              run.signal == SIGTERM ? "SIGTERM, connection error box"
                                                    : "SIGINT, connection error box"));
        if (process.state() != QProcess::NotRunning)
            continue;
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);
    }
    for (Run &run : runs) {
        if (run.process->state() != QProcess::NotRunning) {
            run.process->kill();
            run.process->waitForFinished();
        }
    }
}

// A reader that answers versions in an endless stream: whoever connects gets
// version replies, topped up as they are taken, so the stream never runs dry.
class VersionFloodPeer
{
public:
    VersionFloodPeer()
    {
        kelvosim::DeviceConfig reader;
        reader.address = 0x3F;
        reader.deviceType = 0x2026;
        kelvosim::SimReply reply;
        reply.cmd = 2;
        reply.data = kelvosim::ReplyFrames::versionData(reader);
        m_replies = kelvosim::ReplyFrames::wire(kelvosim::ReplyFrames::plainBody(0x11, 0x3F, reply))
                        .repeated(4096);
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *peer = m_server.nextPendingConnection()) {
                QObject::connect(peer, &QTcpSocket::bytesWritten, [this, peer](qint64 n) {
                    m_taken += n;
                    topUp(*peer);
                });
                topUp(*peer);
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    // The bytes the system took from the stream so far.
    qint64 taken() const { return m_taken; }

private:
    void topUp(QTcpSocket &peer)
    {
        while (peer.state() == QAbstractSocket::ConnectedState &&
               peer.bytesToWrite() < 2 * m_replies.size())
            peer.write(m_replies);
    }

    QTcpServer m_server;
    QByteArray m_replies;
    qint64 m_taken = 0;
};

// A stop signal while the reader floods the program with versions: the
// ordinary stop gets in and ends the program (exit code 0, not the forced
// end), with its settings (the window placements among them) written.
TEST_F(ProgramEndToEndTest, StopSignalDuringAVersionFloodEndsWithTheSettingsWritten)
{
    VersionFloodPeer reader;
    // The program traces the first version it handles.
    QByteArray output;
    program.setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(&program, &QProcess::readyRead, &program,
                     [&] { output += program.readAll(); });
    program.start(QStringLiteral(TAVRO_PROGRAM),
                  {QStringLiteral("-nologo"), QStringLiteral("-myinifile"),
                   QStringLiteral("-c3f@127.0.0.1:%1").arg(reader.port()),
                   QStringLiteral("-debugoutput")});
    ASSERT_TRUE(program.waitForStarted());
    ASSERT_TRUE(fileAppears(settingsFile(), configHome));
    // A megabyte of versions has gone to the program, which is handling them.
    ASSERT_TRUE(testsupport::DeliveredWait::until(
        [&] {
            return (reader.taken() >= 1024 * 1024 && output.contains("new device type detected")) ||
                   program.state() != QProcess::Running;
        },
        StartTimeoutMs));
    ASSERT_EQ(program.state(), QProcess::Running);

    ASSERT_TRUE(stoppedBy(program, SIGTERM, "SIGTERM, version flood"));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    const CIniFile registry(registryFile());
    EXPECT_NE(registry.GetString("Tavro\\MAINWINDOW", "windowState", "missing"),
              QStringLiteral("missing"))
        << QFile::exists(registryFile());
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
// box, modal. SIGTERM ends Tavro, and the script stops the simulator and
// ends with Tavro's exit code 0.
TEST(ProgramProcess, RunScriptEndsOnSigtermWithACaptureBoxAndAModalBoxOpen)
{
    const QString xvfbPath = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    const QString xev = QStandardPaths::findExecutable(QStringLiteral("xev"));
    if (xvfbPath.isEmpty() || xdotool.isEmpty() || xev.isEmpty())
        GTEST_SKIP() << "needs Xvfb, xdotool and xev";

    // A display of our own; Xvfb names it on the descriptor given.
    QProcess xvfb;
    xvfb.start(xvfbPath,
               {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                QStringLiteral("1280x1024x24")});
    ASSERT_TRUE(xvfb.waitForStarted());
    QByteArray displayNumber;
    ASSERT_TRUE(testsupport::DeliveredWait::until(
        [&] {
            displayNumber += xvfb.readAllStandardOutput();
            return displayNumber.contains('\n');
        },
        StartTimeoutMs));
    const QString display = u':' + QString::fromLatin1(displayNumber.trimmed());

    const QString configHome = testsupport::freshDir(QStringLiteral("run script"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0:abort_on_error=1"));
    env.insert(QStringLiteral("TAVRO_BIN"), QStringLiteral(TAVRO_PROGRAM));
    env.insert(QStringLiteral("KELVO_SIM_BIN"), QStringLiteral(KELVO_SIM_PROGRAM));
    const quint16 simPort = testsupport::unusedPort();
    env.insert(QStringLiteral("TAVRO_SIM_PORT"), QString::number(simPort));

    // Every window created, shown, hidden or moved on the display is an
    // event here: the windows' titles are looked at after each.
    QProcess displayWatch;
    displayWatch.setProcessEnvironment(env);
    int displayEvents = 0;
    QObject::connect(&displayWatch, &QProcess::readyReadStandardOutput, &displayWatch, [&] {
        displayWatch.readAllStandardOutput();
        ++displayEvents;
    });
    displayWatch.start(
        xev, {QStringLiteral("-root"), QStringLiteral("-event"), QStringLiteral("substructure")});
    ASSERT_TRUE(displayWatch.waitForStarted());

    // The programs' output is read: Tavro traces the reader's version reply,
    // after which its menus hold the reader's items.
    QProcess script;
    script.setProcessEnvironment(env);
    script.setProcessChannelMode(QProcess::MergedChannels);
    QByteArray output;
    QObject::connect(&script, &QProcess::readyRead, &script, [&] { output += script.readAll(); });
    script.start(QStringLiteral("bash"),
                 {QStringLiteral(TAVRO_LAUNCH_SCRIPT), QStringLiteral("-nologo"),
                  QStringLiteral("-debugoutput")});
    ASSERT_TRUE(script.waitForStarted());
    // Whatever fails below, no program of this test outlives it.
    struct Cleanup
    {
        QProcess &script;
        QProcess &displayWatch;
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
            displayWatch.kill();
            displayWatch.waitForFinished();
            xvfb.terminate();
            xvfb.waitForFinished();
        }
    } cleanup{script, displayWatch, xvfb};

    auto xdo = [&](const QStringList &arguments) { return run(xdotool, arguments, env); };
    auto windowTitles = [&] {
        return xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                    QStringLiteral("--name"), QStringLiteral("."), QStringLiteral("getwindowname"),
                    QStringLiteral("%@")})
            .split(u'\n', Qt::SkipEmptyParts);
    };
    // Whether a window whose title passes `match` shows within `ms`.
    auto shownWithin = [&](const std::function<bool(const QStringList &)> &match, qint64 ms) {
        int looked = -1;
        return testsupport::DeliveredWait::until(
            [&] {
                if (looked == displayEvents)
                    return false;
                looked = displayEvents;
                return match(windowTitles());
            },
            int(ms));
    };
    auto shown = [&](const QString &title) {
        return shownWithin(
            [&](const QStringList &titles) {
                return std::any_of(titles.cbegin(), titles.cend(),
                                   [&](const QString &t) { return t.startsWith(title); });
            },
            StartTimeoutMs);
    };
    // The main window, connected to the simulator (the reader's version
    // reached the program).
    ASSERT_TRUE(shown(QStringLiteral("Tavro")));
    ASSERT_TRUE(testsupport::DeliveredWait::until(
        [&] { return output.contains("new device type detected"); }, StartTimeoutMs))
        << output.toStdString();
    // The main window's process. The window manager's view of a window that
    // is being mapped can lag behind its title on a loaded display, so the
    // lookup is made again on the next change of the display (or, with no
    // change, at most every RetryMs).
    QString mainWindow;
    qint64 tavroPid = 0;
    {
        // The look again after RetryMs needs the real tick of waitUntil: the
        // window manager's lag gives no event here.
        constexpr qint64 RetryMs = 100;
        QElapsedTimer sinceLook;
        int looked = -1;
        const auto found = waitUntil(
            [&] {
                if (looked == displayEvents && sinceLook.isValid() && sinceLook.elapsed() < RetryMs)
                    return false;
                looked = displayEvents;
                sinceLook.start();
                // Of the windows with the versioned title, the one made
                // first (the lowest id): the version tip can carry the same
                // title for a moment on a loaded machine.
                const QStringList found =
                    xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                         QStringLiteral("--name"), QStringLiteral("^Tavro [0-9]")})
                        .split(u'\n', Qt::SkipEmptyParts);
                const auto first = std::min_element(found.begin(), found.end(),
                                                    [](const QString &a, const QString &b) {
                                                        return a.toULongLong() < b.toULongLong();
                                                    });
                mainWindow = first == found.end() ? QString() : *first;
                bool ok = false;
                tavroPid = mainWindow.isEmpty()
                               ? 0
                               : xdo({QStringLiteral("getwindowpid"), mainWindow}).toLongLong(&ok);
                return ok && tavroPid > 0;
            },
            StartTimeoutMs);
        ASSERT_EQ(found, WaitResult::Satisfied) << "window " << mainWindow.toStdString() << " of "
                                                << windowTitles().join(u'|').toStdString();
    }

    // A click on "&File" opens the menu bar; right to "&Special Functions",
    // up from its first item past the quick detection: Tag Capture Control,
    // which opens box A. The display queues the keys for the program, which
    // takes them in order, each in the menu the one before opened. A click
    // that went unseen is made again.
    const QStringList openCapture =
        QStringLiteral("mousemove --window %1 15 8 click 1 sleep 0.1 key --delay 20 "
                       "Right Right Right Right Right Up Up Return")
            .arg(mainWindow)
            .split(u' ');
    auto captureShown = [](const QStringList &titles) {
        return titles.contains(QStringLiteral("Tag Capture Control"));
    };
    for (int attempt = 0; attempt < 10 && !captureShown(windowTitles()); ++attempt) {
        xdo(openCapture);
        shownWithin(captureShown, AttemptMs);
    }
    ASSERT_TRUE(captureShown(windowTitles())) << windowTitles().join(", ").toStdString();
    ASSERT_TRUE(shown(QStringLiteral("A "))) << windowTitles().join(", ").toStdString();
    // F1 in the capture window: the About box, modal.
    auto aboutShown = [](const QStringList &titles) {
        return titles.contains(QStringLiteral("Info about Tavro"));
    };
    for (int attempt = 0; attempt < 10 && !aboutShown(windowTitles()); ++attempt) {
        xdo({QStringLiteral("key"), QStringLiteral("F1")});
        shownWithin(aboutShown, AttemptMs);
    }
    ASSERT_TRUE(aboutShown(windowTitles())) << windowTitles().join(", ").toStdString();

    const QStringList children =
        run(QStringLiteral("pgrep"), {QStringLiteral("-P"), QString::number(script.processId())})
            .split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(children.size(), 2) << children.join(' ').toStdString();

    // Tavro is the script's child, not ours: its end is told by a process
    // descriptor, which becomes readable when it ends.
    const int tavroEnd = int(::syscall(SYS_pidfd_open, pid_t(tavroPid), 0));
    ASSERT_GE(tavroEnd, 0) << "pidfd_open";
    bool tavroEnded = false;
    QSocketNotifier endNotifier(qintptr(tavroEnd), QSocketNotifier::Read);
    QObject::connect(&endNotifier, &QSocketNotifier::activated, &endNotifier,
                     [&] { tavroEnded = true; });
    QElapsedTimer sinceSignal;
    sinceSignal.start();
    ::kill(pid_t(tavroPid), SIGTERM);
    EXPECT_TRUE(testsupport::DeliveredWait::until([&] { return tavroEnded; }, int(StopGuardMs)));
    std::printf("[ stop ] SIGTERM, run script: ended %lld ms after the signal\n",
                static_cast<long long>(sinceSignal.elapsed()));
    endNotifier.setEnabled(false);
    ::close(tavroEnd);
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
