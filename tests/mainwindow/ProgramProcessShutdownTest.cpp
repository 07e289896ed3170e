// The real program on a virtual display under a window manager, against a
// simulated UHF reader: the operator opens the configuration window ("G")
// and tool windows by their keys, then ends the program by File, Exit, by
// the window manager's close of the main window (its close box), or a stop
// signal; each way the process ends within the program's stop time of the
// request, with its settings written.

#include "CIniFile.h"
#include "DeliveredWait.h"
#include "Simulator.h"
#include "TavroProgram.h"
#include "TestSupport.h"
#include "UhfSimReader.h"
#include "WindowManagerClose.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

// Only ends a wait that failed: a start, a window that never shows.
constexpr int StartTimeoutMs = 60000;

QString run(const QString &program, const QStringList &arguments, const QProcessEnvironment &env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    p.waitForFinished(10000);
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

// An X server of its own with openbox managing it, and a watch that makes
// every window created, shown, hidden or moved on it, and every change of
// the active window, an event here.
class ManagedDisplay
{
public:
    static QString missing()
    {
        for (const char *tool : {"Xvfb", "openbox", "xdotool", "xev"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                return QString::fromLatin1(tool);
        return QString();
    }

    bool start()
    {
        m_server.start(QStandardPaths::findExecutable(QStringLiteral("Xvfb")),
                       {QStringLiteral("-displayfd"), QStringLiteral("1"),
                        QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                        QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("1280x1024x24")});
        if (!m_server.waitForStarted())
            return false;
        QByteArray number;
        if (!testsupport::DeliveredWait::until(
                [&] {
                    number += m_server.readAllStandardOutput();
                    return number.contains('\n');
                },
                StartTimeoutMs))
            return false;
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), u':' + QString::fromLatin1(number.trimmed()));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), testsupport::freshDir("openbox-cache e2e"));

        // Openbox runs its start-up command once it manages the screen.
        const QByteArray ready = "tavro-window-manager-ready";
        m_manager.setProcessEnvironment(env);
        m_manager.setProcessChannelMode(QProcess::MergedChannels);
        m_manager.start(QStandardPaths::findExecutable(QStringLiteral("openbox")),
                        {QStringLiteral("--sm-disable"), QStringLiteral("--startup"),
                         QStringLiteral("echo ") + QString::fromLatin1(ready)});
        QByteArray said;
        if (!m_manager.waitForStarted() || !testsupport::DeliveredWait::until(
                                               [&] {
                                                   said += m_manager.readAll();
                                                   return said.contains(ready);
                                               },
                                               StartTimeoutMs))
            return false;

        m_watch.setProcessEnvironment(env);
        QObject::connect(&m_watch, &QProcess::readyReadStandardOutput, &m_watch, [this] {
            m_watch.readAllStandardOutput();
            ++events;
        });
        m_watch.start(QStandardPaths::findExecutable(QStringLiteral("xev")),
                      {QStringLiteral("-root"), QStringLiteral("-event"),
                       QStringLiteral("substructure"), QStringLiteral("-event"),
                       QStringLiteral("property")});
        return m_watch.waitForStarted();
    }

    ~ManagedDisplay()
    {
        for (QProcess *p : {&m_watch, &m_manager, &m_server}) {
            if (p->state() == QProcess::NotRunning)
                continue;
            p->terminate();
            if (!p->waitForFinished(5000)) {
                p->kill();
                p->waitForFinished();
            }
        }
    }

    QString xdo(const QStringList &arguments) const
    {
        return run(QStandardPaths::findExecutable(QStringLiteral("xdotool")), arguments, env);
    }

    QString activeWindow() const { return xdo({QStringLiteral("getactivewindow")}); }

    // The visible window of the process `pid` whose title matches `name`
    // (a regular expression, letters without regard to case); empty while
    // there is none. The searches ask for every condition ("--all"): by
    // default xdotool takes a window that meets any of them.
    QString windowNamed(qint64 pid, const QString &name) const
    {
        return xdo({QStringLiteral("search"), QStringLiteral("--all"),
                    QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), QString::number(pid),
                    QStringLiteral("--name"), name})
            .section(u'\n', 0, 0);
    }

    // The main window of the process `pid`, once it shows: of the visible
    // windows with the program's versioned title, the one made first (the
    // lowest id; the version tip can carry the same title for a moment on a
    // loaded machine).
    QString mainWindowOf(qint64 pid) const
    {
        const QStringList found =
            xdo({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                 QStringLiteral("--pid"), QString::number(pid), QStringLiteral("--name"),
                 QStringLiteral("^Tavro [0-9]")})
                .split(u'\n', Qt::SkipEmptyParts);
        const auto first =
            std::min_element(found.begin(), found.end(), [](const QString &a, const QString &b) {
                return a.toULongLong() < b.toULongLong();
            });
        return first == found.end() ? QString() : *first;
    }

    // The visible windows of the process `pid` that have a title of more
    // than one word, for a failure's message: not the version tip, which
    // closes by itself a few seconds after the last version and has only the
    // program's name (xdotool matches names without regard to case, so
    // "[^a-z]" asks for a character other than a letter).
    QStringList windowsOf(qint64 pid) const
    {
        return xdo({QStringLiteral("search"), QStringLiteral("--all"),
                    QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), QString::number(pid),
                    QStringLiteral("--name"), QStringLiteral("[^a-z]")})
            .split(u'\n', Qt::SkipEmptyParts);
    }

    // Whether `condition` holds within `ms`; looked at after each change of
    // the display.
    bool changesUntil(const std::function<bool()> &condition, int ms) const
    {
        int looked = -1;
        return testsupport::DeliveredWait::until(
            [&] {
                if (looked == events)
                    return false;
                looked = events;
                return condition();
            },
            ms);
    }

    QString displayName() const { return env.value(QStringLiteral("DISPLAY")); }

    QProcessEnvironment env;
    int events = 0;

private:
    QProcess m_server;
    QProcess m_manager;
    QProcess m_watch;
};

enum class End { Exit, CloseBox, Signal };

TEST(ProgramProcessShutdown, EndsWithinTheStopTimeWithTheConfigurationAndToolWindowsOpen)
{
    const QString missing = ManagedDisplay::missing();
    if (!missing.isEmpty())
        GTEST_SKIP() << missing.toStdString() << " is not installed (scripts/deps.sh installs it)";
    ManagedDisplay display;
    ASSERT_TRUE(display.start()) << "no display with a window manager";

    for (const End end : {End::Exit, End::CloseBox, End::Signal}) {
        SCOPED_TRACE(end == End::Exit       ? "File, Exit"
                     : end == End::CloseBox ? "close box"
                                            : "SIGTERM");
        // The older UHF reader, firmware 1.12.
        kelvosim::SimConfig config;
        config.devices.push_back(uhfSimReader(0x2072, 0x112, QByteArray(64, char(0x30))));
        kelvosim::LinkConfig link;
        link.name = QStringLiteral("link");
        link.kind = kelvosim::LinkKind::TcpServer;
        link.port = 0;
        config.links.push_back(link);
        kelvosim::Simulator sim(config);
        QString error;
        ASSERT_TRUE(sim.start(&error)) << error.toStdString();

        QProcessEnvironment env = display.env;
        env.insert(QStringLiteral("XDG_CONFIG_HOME"),
                   testsupport::freshDir(QStringLiteral("e2e shutdown %1").arg(int(end))));
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   QStringLiteral("detect_leaks=0:abort_on_error=1"));
        QProcess tavro;
        tavro.setProcessEnvironment(env);
        tavro.setProcessChannelMode(QProcess::MergedChannels);
        QByteArray output;
        QObject::connect(&tavro, &QProcess::readyRead, &tavro, [&] { output += tavro.readAll(); });
        tavro.start(QStringLiteral(TAVRO_PROGRAM),
                    {QStringLiteral("-nologo"), QStringLiteral("-debugoutput"),
                     QStringLiteral("-myinifile"),
                     QStringLiteral("-c3f@127.0.0.1:%1").arg(sim.link(0)->port())});
        ASSERT_TRUE(tavro.waitForStarted());
        struct Cleanup
        {
            QProcess &p;
            ~Cleanup()
            {
                if (p.state() != QProcess::NotRunning) {
                    p.kill();
                    p.waitForFinished();
                }
            }
        } cleanup{tavro};

        // The reader's version reached the program: its menus and keys
        // follow the reader.
        ASSERT_TRUE(testsupport::DeliveredWait::until(
            [&] { return output.contains("new device type detected"); }, StartTimeoutMs))
            << output.toStdString();
        const qint64 pid = tavro.processId();
        QString mainWindow;
        ASSERT_TRUE(display.changesUntil(
            [&] {
                mainWindow = display.mainWindowOf(pid);
                return !mainWindow.isEmpty();
            },
            StartTimeoutMs));

        // Keys to the main window: sent once it is the active window right
        // before them, made so again after each change of the display until
        // it is (a window that just showed may take the activation).
        auto keysToMain = [&](const QStringList &keys) {
            return display.changesUntil(
                [&] {
                    if (display.activeWindow() != mainWindow) {
                        display.xdo({QStringLiteral("windowactivate"), mainWindow});
                        return false;
                    }
                    display.xdo(QStringList{QStringLiteral("key"), QStringLiteral("--delay"),
                                            QStringLiteral("50")} +
                                keys);
                    return true;
                },
                StartTimeoutMs);
        };
        // Each window opened by keys: the keys go once (a second press of a
        // View item closes its window again), then the window shows and
        // takes the activation (each of these windows activates itself as it
        // shows), so that it cannot take it from the main window after the
        // next keys' check.
        auto open = [&](const QStringList &keys, const QString &name) {
            if (!keysToMain(keys))
                return false;
            return display.changesUntil(
                [&] {
                    const QString shown = display.windowNamed(pid, name);
                    return !shown.isEmpty() && display.activeWindow() == shown;
                },
                StartTimeoutMs);
        };
        // "G": the configuration window; the noise monitor and the bus
        // window from the View menu.
        ASSERT_TRUE(open({QStringLiteral("g")}, QStringLiteral("^Tavro : reader configuration")));
        ASSERT_TRUE(
            open({QStringLiteral("alt+v"), QStringLiteral("n")}, QStringLiteral("^Noise monitor")));
        ASSERT_TRUE(
            open({QStringLiteral("alt+v"), QStringLiteral("p")}, QStringLiteral("^Tavro : Kelvo")));

        // The settings and the placements, written again as the program
        // closes.
        const QDir settingsDir(env.value(QStringLiteral("XDG_CONFIG_HOME")) +
                               QStringLiteral("/tavro"));
        const QString settingsFile = settingsDir.filePath(QStringLiteral("tavro.ini"));
        const QString registryFile = settingsDir.filePath(QStringLiteral("registry.ini"));
        const auto writtenAt = [](const QString &file) {
            return QFileInfo(file).lastModified().toUTC();
        };
        const QDateTime settingsBefore = writtenAt(settingsFile);
        const QDateTime registryBefore = writtenAt(registryFile);

        // From the request on: the program ends within its stop time.
        QElapsedTimer sinceRequest;
        switch (end) {
        case End::Exit:
            ASSERT_TRUE(keysToMain({QStringLiteral("alt+f"), QStringLiteral("x")}));
            sinceRequest.start();
            break;
        case End::CloseBox:
            sinceRequest.start();
            ASSERT_TRUE(testsupport::requestWindowClose(display.displayName(), mainWindow));
            break;
        case End::Signal:
            sinceRequest.start();
            ::kill(pid_t(pid), SIGTERM);
            break;
        }
        // The time limit only ends a program that does not end: the time it
        // took is measured and checked.
        ASSERT_TRUE(testsupport::DeliveredWait::until(
            [&] { return tavro.state() == QProcess::NotRunning; }, StartTimeoutMs))
            << "still shown: " << display.windowsOf(pid).join(' ').toStdString();
        const qint64 took = sinceRequest.elapsed();
        std::printf("[ shutdown ] %s: ended %lld ms after the request\n",
                    end == End::Exit       ? "File, Exit"
                    : end == End::CloseBox ? "close box"
                                           : "SIGTERM",
                    took);
        EXPECT_LE(took, TavroProgram::StopDeadline.count());
        EXPECT_EQ(tavro.exitStatus(), QProcess::NormalExit) << output.toStdString();
        EXPECT_EQ(tavro.exitCode(), 0);
        EXPECT_GT(writtenAt(settingsFile), settingsBefore) << settingsFile.toStdString();
        EXPECT_GT(writtenAt(registryFile), registryBefore) << registryFile.toStdString();
        EXPECT_NE(CIniFile(registryFile).GetString("Tavro\\MAINWINDOW", "windowState", "missing"),
                  QStringLiteral("missing"));
    }
}

} // namespace
