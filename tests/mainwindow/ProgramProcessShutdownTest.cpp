// The real program on a virtual display under a window manager, against a
// simulated UHF reader: the operator opens the configuration window ("G")
// and tool windows by their keys, then ends the program by File, Exit, by
// the main window's close box, or a stop signal; each way the process ends
// within the stop time.

#include "DeliveredWait.h"
#include "Simulator.h"
#include "TestSupport.h"
#include "UhfSimReader.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>

namespace {

constexpr int StartTimeoutMs = 60000;
// The program ends within this long, whatever is open.
constexpr int EndWithinMs = 2000;
// How long a window opened by keys may take to show before the keys are
// sent again.
constexpr int AttemptMs = 3000;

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

    // Makes `window` the active one: asked again when the window manager
    // did not take the request (a window it has not managed yet ignores it).
    // No waiting inside xdotool, whose "--sync" waits for good then.
    bool activate(const QString &window) const
    {
        for (int attempt = 0; attempt < 5; ++attempt) {
            xdo({QStringLiteral("windowactivate"), window});
            if (changesUntil([&] { return xdo({QStringLiteral("getactivewindow")}) == window; },
                             AttemptMs))
                return true;
        }
        return false;
    }

    // The main window of the process `pid`, once it shows: of the visible
    // windows with the program's versioned title, the one made first (the
    // lowest id; the version tip can carry the same title for a moment on a
    // loaded machine).
    QString mainWindowOf(qint64 pid) const
    {
        const QStringList found =
            xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                 QString::number(pid), QStringLiteral("--name"), QStringLiteral("^Tavro [0-9]")})
                .split(u'\n', Qt::SkipEmptyParts);
        const auto first =
            std::min_element(found.begin(), found.end(), [](const QString &a, const QString &b) {
                return a.toULongLong() < b.toULongLong();
            });
        return first == found.end() ? QString() : *first;
    }

    // The visible windows of the process `pid` that have a title of more
    // than one word: the version tip, which closes by itself a few seconds
    // after the last version and would make the count move under a slow
    // test, has only the program's name (xdotool matches names without
    // regard to case, so "[^a-z]" asks for a character other than a letter).
    QStringList windowsOf(qint64 pid) const
    {
        return xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                    QStringLiteral("--pid"), QString::number(pid), QStringLiteral("--name"),
                    QStringLiteral("[^a-z]")})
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

        // Keys to the main window, made the active one first; each opens a
        // window of its own, sent again when nothing showed.
        auto open = [&](const QStringList &keys) {
            const int before = display.windowsOf(pid).size();
            for (int attempt = 0; attempt < 5; ++attempt) {
                if (!display.activate(mainWindow))
                    return false;
                display.xdo(QStringList{QStringLiteral("key"), QStringLiteral("--delay"),
                                        QStringLiteral("50")} +
                            keys);
                if (display.changesUntil([&] { return display.windowsOf(pid).size() > before; },
                                         AttemptMs))
                    return true;
            }
            return false;
        };
        // "G": the configuration window; the noise monitor and the HF
        // diagnosis window from the View menu.
        EXPECT_TRUE(open({QStringLiteral("g")}));
        EXPECT_TRUE(open({QStringLiteral("alt+v"), QStringLiteral("n")}));
        EXPECT_TRUE(open({QStringLiteral("alt+v"), QStringLiteral("h")}));
        const QStringList windows = display.windowsOf(pid);
        EXPECT_GE(windows.size(), 4) << windows.join(' ').toStdString();

        switch (end) {
        case End::Exit:
            ASSERT_TRUE(display.activate(mainWindow));
            display.xdo({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("50"),
                         QStringLiteral("alt+f"), QStringLiteral("x")});
            break;
        case End::CloseBox:
            // The window manager's close of the active window.
            ASSERT_TRUE(display.activate(mainWindow));
            display.xdo({QStringLiteral("key"), QStringLiteral("alt+F4")});
            break;
        case End::Signal:
            ::kill(pid_t(pid), SIGTERM);
            break;
        }
        EXPECT_TRUE(testsupport::DeliveredWait::until(
            [&] { return tavro.state() == QProcess::NotRunning; }, EndWithinMs))
            << "still shown: " << display.windowsOf(pid).join(' ').toStdString();
        if (tavro.state() == QProcess::NotRunning) {
            EXPECT_EQ(tavro.exitStatus(), QProcess::NormalExit) << output.toStdString();
            EXPECT_EQ(tavro.exitCode(), 0);
        }
    }
}

} // namespace
