// The real program on a virtual display under a window manager, as its
// operator runs it: connected to a simulated configurable device over TCP,
// with keys, the mouse and the window manager's requests from outside.
// - During a firmware update (the device's boot loader answers each record
//   a tenth of a second late) the window manager's close request to the
//   frame and File, Exit each ask "Terminate anyway?", No by default; No
//   keeps the update going, Yes ends it and the program, with the update's
//   failure state as its exit code; a stop signal while the question is up
//   answers it Yes.
// - Started with a placement in its environment (as Tavro starts it), the
//   first window takes it: its frame over the starter's frame (moved onto
//   the available screen where that is off it), maximised when the
//   starter's is; a handed size beyond the screen is cut to it, and a
//   rectangle smaller than the window can be leaves its whole frame on the
//   screen.
// - Shown maximised and made normal by a window manager whose steps the
//   test chooses (helper/ScriptedWindowManager.cpp), the frame is fitted by
//   the normal state's measures, however late they come, with one request.

#include "ConfigAreaPersona.h"
#include "ConfigurableDevice.h"
#include "DeliveredWait.h"
#include "ManagedDisplay.h"
#include "Recorder.h"
#include "SimThread.h"
#include "StartupPlacement.h"
#include "StelvanePersona.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include <sys/types.h>

using testsupport::DeliveredWait;
using testsupport::DisplayAttemptMs;
using testsupport::ManagedDisplay;

namespace {

constexpr int StartTimeoutMs = testsupport::DisplayStartTimeoutMs;
// The close's wait for the job (5 s) and the question's showing, in a
// sanitizer build on a loaded machine.
constexpr int QuestionTimeoutMs = 60000;
constexpr int UpdateRecords = 3000;
constexpr int RecordDelayMs = 100;
const char FrameTitle[] = "Kelvo Stelvane$";
// The show code of a window shown normal.
constexpr int ShowNormal = 1;
const char BoxTitle[] = "^Stelvane$";

// The program as a process on `display`, with folders of its own.
struct StelvaneProcess
{
    QProcess process;
    QByteArray output;

    bool start(const ManagedDisplay &display, const QString &name, const QStringList &arguments,
               const QProcessEnvironment &extra = {})
    {
        QProcessEnvironment env = display.env;
        const QString home = testsupport::freshDir(name);
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_DATA_DIRS"), home + QStringLiteral("/common"));
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   QStringLiteral("detect_leaks=0:abort_on_error=1"));
        for (const QString &key : extra.keys())
            env.insert(key, extra.value(key));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&process, &QProcess::readyRead, &process,
                         [this] { output += process.readAll(); });
        process.start(QStringLiteral(STELVANE_PROGRAM), arguments);
        return process.waitForStarted();
    }
    ~StelvaneProcess()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
    qint64 pid() const { return process.processId(); }
    bool running() const { return process.state() != QProcess::NotRunning; }
};

// The frame of `program` once it shows, with its changes (its title names
// the open document, its state) watched; empty when it did not show.
QString frameOf(ManagedDisplay &display, const StelvaneProcess &program)
{
    QString frame;
    display.changesUntil(
        [&] {
            frame = display.mainWindowOf(program.pid(), QLatin1String(FrameTitle));
            return !frame.isEmpty();
        },
        StartTimeoutMs);
    return !frame.isEmpty() && display.watchProperties(frame) ? frame : QString();
}

std::string rectText(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4")
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height())
        .toStdString();
}

// An update file: the start, the record with the new version, and
// `records` records more.
QByteArray updateFile(int records)
{
    QByteArray file = "3F 01 00 00\r\n3F 02 00 10 07 09 AA BB\r\n";
    for (int i = 1; i <= records; ++i)
        file += QByteArray("3F 02 ") + QByteArray::number(i & 0xFF, 16).rightJustified(2, '0') +
                ' ' + QByteArray::number(0x10 + (i >> 8), 16).rightJustified(2, '0') + " CC DD\r\n";
    return file;
}

} // namespace

// The program connected to the simulated device over TCP, in the middle of
// an update whose boot loader answers each record late.
class StelvaneProcessUpdate : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString missing = ManagedDisplay::missing({"wmctrl"});
        if (!missing.isEmpty())
            GTEST_SKIP() << missing.toStdString()
                         << " is not installed (scripts/deps.sh installs it)";
        ASSERT_TRUE(display.start())
            << "no display with a window manager: " << display.startError.toStdString();
    }

    // Starts the program (its folders named after `name`) and the update.
    void beginUpdate(const QString &name)
    {
        // The device on TCP; its boot loader answers each record (0x3F) late.
        kelvosim::SimConfig config;
        config.devices = {stelvaneDevice(0x3F)};
        config.devices[0].faults.commandDelayMs = {{0x3F, RecordDelayMs}};
        kelvosim::LinkConfig link;
        link.name = QStringLiteral("tcp");
        link.kind = kelvosim::LinkKind::TcpServer;
        link.port = 0;
        config.links.push_back(link);
        areas = configurable::makeAreas();
        sim = std::make_unique<SimThread>(config);
        // Every frame on the bus is an event here: the test looks again.
        const QString endpoint = sim->begin([&](kelvosim::Simulator &s) {
            installConfigAreaPersona(*s.device("dev"), areas);
            boot = kelvosim::installStelvanePersona(*s.device("dev"));
            QObject::connect(&s.recorder(), &kelvosim::Recorder::recorded, &here, [] {});
        });
        ASSERT_FALSE(endpoint.isEmpty());

        ASSERT_TRUE(program.start(display, name,
                                  {QStringLiteral("/c3F@") + endpoint, QStringLiteral("-autostart"),
                                   QStringLiteral("-hidetree")}));
        frame = frameOf(display, program);
        ASSERT_FALSE(frame.isEmpty()) << program.output.toStdString();
        // The device's page: its configuration areas were read.
        ASSERT_TRUE(DeliveredWait::until([&] { return areas->reads(configurable::PowerArea) > 0; },
                                         StartTimeoutMs))
            << program.output.toStdString();

        // Ctrl+O, an update file's name, Enter; once the file is the document
        // (the frame's title names it), the page's button. The device's page
        // can still come after the update's (its job was under way): then
        // another file is opened, whose page comes last.
        const QString folder = testsupport::freshDir(QStringLiteral("stelvane update file"));
        const QByteArray content = updateFile(UpdateRecords);
        const QString openTitle = QStringLiteral("^Open$");
        const auto openUpdateFile = [&](int number) {
            const QString name = QStringLiteral("firmware%1.bl").arg(number);
            const QString file = folder + QLatin1Char('/') + name;
            {
                QFile out(file);
                if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size())
                    return false;
            }
            QString dialog;
            for (int attempt = 0; attempt < 5 && dialog.isEmpty(); ++attempt) {
                if (!display.activate(frame))
                    return false;
                display.xdo({QStringLiteral("key"), QStringLiteral("ctrl+o")});
                display.changesUntil(
                    [&] {
                        const QStringList found = display.windowsNamed(program.pid(), openTitle);
                        dialog = found.isEmpty() ? QString() : found.first();
                        return !dialog.isEmpty();
                    },
                    DisplayAttemptMs);
            }
            // The name goes into the dialog's name field, which has the focus.
            if (dialog.isEmpty() || !display.activate(dialog))
                return false;
            display.xdo(
                {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), file});
            // Enter, again when the dialog stayed (the name's completion list
            // can take the first one).
            bool closed = false;
            for (int enter = 0; enter < 3 && !closed; ++enter) {
                if (!display.activate(dialog))
                    break;
                display.xdo({QStringLiteral("key"), QStringLiteral("Return")});
                closed = display.changesUntil(
                    [&] { return display.windowsNamed(program.pid(), openTitle).isEmpty(); },
                    DisplayAttemptMs);
            }
            return display.changesUntil(
                [&] {
                    return display.windowsNamed(program.pid(), openTitle).isEmpty() &&
                           display.xdo({QStringLiteral("getwindowname"), frame})
                               .startsWith(name + QStringLiteral(" - "));
                },
                StartTimeoutMs);
        };
        // The keys go again on the same page first (a page still loading on a
        // loaded machine takes no keys), then with another file. An update the
        // boot loader saw begin is waited for as long as a start may take.
        bool started = false;
        const int startsBefore = boot->starts.load();
        for (int attempt = 0; attempt < 8 && !started; ++attempt) {
            if (attempt % 2 == 0) {
                ASSERT_TRUE(openUpdateFile(attempt / 2))
                    << "the Open dialog did not open the file; windows: "
                    << display.windowsNamed(program.pid(), QStringLiteral("."))
                           .join(' ')
                           .toStdString()
                    << " "
                    << display
                           .xdo(
                               {QStringLiteral("getactivewindow"), QStringLiteral("getwindowname")})
                           .toStdString();
            }
            ASSERT_TRUE(display.activate(frame));
            // Tab from a blank place of the page, below the button, which is
            // the first in the tab order (the page is the frame's only pane).
            display.xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), frame,
                         QStringLiteral("850"), QStringLiteral("600"), QStringLiteral("click"),
                         QStringLiteral("1")});
            display.xdo({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("50"),
                         QStringLiteral("Tab"), QStringLiteral("Return")});
            const auto recordsCame = [&] { return boot->dataRecords.load() >= 3; };
            started = DeliveredWait::until(recordsCame, DisplayAttemptMs + 20 * RecordDelayMs) ||
                      (boot->starts.load() > startsBefore &&
                       DeliveredWait::until(recordsCame, StartTimeoutMs));
        }
        ASSERT_TRUE(started) << "the update did not start";
    }

    // The window manager's close request to the frame (its close button):
    // after the close's wait for the job, the program's box (titled
    // "Stelvane"; its text is the frame's tests' business) asks. The box's
    // window, empty when none came.
    QString closeAndWaitForTheQuestion()
    {
        display.requestClose(frame);
        return questionBox();
    }

    QString questionBox()
    {
        QString box;
        display.changesUntil(
            [&] {
                const QStringList boxes =
                    display.windowsNamed(program.pid(), QLatin1String(BoxTitle));
                box = boxes.isEmpty() ? QString() : boxes.first();
                return !box.isEmpty();
            },
            QuestionTimeoutMs);
        return box;
    }

    ManagedDisplay display;
    QObject here;
    std::shared_ptr<kelvosim::SimBootLoader> boot;
    std::shared_ptr<kelvosim::SimConfigAreas> areas;
    std::unique_ptr<SimThread> sim;
    StelvaneProcess program;
    QString frame;
};

TEST_F(StelvaneProcessUpdate, ClosingAsksWhetherToTerminateAndYesEndsTheUpdateAsFailed)
{
    ASSERT_NO_FATAL_FAILURE(beginUpdate(QStringLiteral("stelvane update close")));
    QString box = closeAndWaitForTheQuestion();
    ASSERT_FALSE(box.isEmpty()) << "no question; records: " << boot->dataRecords.load();
    // Enter takes the default: No. The update goes on.
    ASSERT_TRUE(display.activate(box));
    display.xdo({QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(display.changesUntil(
        [&] { return display.windowsNamed(program.pid(), QLatin1String(BoxTitle)).isEmpty(); },
        StartTimeoutMs));
    const int recordsAtNo = boot->dataRecords.load();
    EXPECT_TRUE(DeliveredWait::until([&] { return boot->dataRecords.load() > recordsAtNo + 2; },
                                     StartTimeoutMs))
        << "the update stopped";
    EXPECT_TRUE(program.running());

    // File, Exit: the same question; Yes ends the update and the program.
    box.clear();
    for (int attempt = 0; attempt < 5 && box.isEmpty(); ++attempt) {
        ASSERT_TRUE(display.activate(frame));
        display.xdo({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("50"),
                     QStringLiteral("alt+f"), QStringLiteral("x")});
        box = questionBox();
    }
    ASSERT_FALSE(box.isEmpty()) << "no question after File, Exit";
    ASSERT_TRUE(display.activate(box));
    display.xdo({QStringLiteral("key"), QStringLiteral("alt+y")});
    ASSERT_TRUE(DeliveredWait::until([&] { return !program.running(); }, StartTimeoutMs))
        << program.output.toStdString();
    EXPECT_EQ(program.process.exitStatus(), QProcess::NormalExit) << program.output.toStdString();
    EXPECT_EQ(program.process.exitCode(), 4) << "the update's failure state";
    EXPECT_LT(boot->dataRecords.load(), UpdateRecords);
}

// A stop signal while the close's question is up answers it Yes: the update
// is ended as failed and the program ends with its failure state, without
// waiting for the forced end (128 + the signal) the stop would otherwise
// come to.
TEST_F(StelvaneProcessUpdate, AStopSignalWhileTheQuestionIsUpEndsTheUpdateAsFailed)
{
    ASSERT_NO_FATAL_FAILURE(beginUpdate(QStringLiteral("stelvane update stop")));
    ASSERT_FALSE(closeAndWaitForTheQuestion().isEmpty())
        << "no question; records: " << boot->dataRecords.load();
    QElapsedTimer stop;
    stop.start();
    ASSERT_EQ(::kill(pid_t(program.pid()), SIGTERM), 0);
    ASSERT_TRUE(DeliveredWait::until([&] { return !program.running(); }, QuestionTimeoutMs))
        << program.output.toStdString();
    std::printf("stop with the question up: the process ended after %lld ms\n",
                static_cast<long long>(stop.elapsed()));
    EXPECT_EQ(program.process.exitStatus(), QProcess::NormalExit) << program.output.toStdString();
    EXPECT_EQ(program.process.exitCode(), 4) << "the update's failure state, not the forced end";
    EXPECT_LT(boot->dataRecords.load(), UpdateRecords);
}

// Tavro hands its main window's frame and show code over in the
// environment: Stelvane's first window's frame, as the window manager has
// it, covers that frame, moved onto the available screen where it would
// leave it, or the window is maximised when Tavro's is.
TEST(StelvaneProcess, TheFirstWindowTakesThePlacementItsStarterGives)
{
    const QString missing = ManagedDisplay::missing({"xprop", "xwininfo"});
    if (!missing.isEmpty())
        GTEST_SKIP() << missing.toStdString() << " is not installed (scripts/deps.sh installs it)";
    ManagedDisplay display;
    ASSERT_TRUE(display.start()) << "no display with a window manager: "
                                 << display.startError.toStdString();
    const std::optional<QRect> available = display.availableArea();
    ASSERT_TRUE(available);
    const QRect area = *available;

    const struct
    {
        const char *what;
        QRect starter;
        int show;
        QRect frame; // the frame expected, for the normal showing
    } cases[] = {
        {"over the starter", QRect(160, 120, 900, 640), 1, QRect(160, 120, 900, 640)},
        // Past the screen's bottom-right corner: moved as little as takes
        // it wholly onto the available screen.
        {"off the screen", QRect(5000, 4000, 900, 600), 1,
         QRect(area.right() + 1 - 900, area.bottom() + 1 - 600, 900, 600)},
        {"maximised", QRect(160, 120, 900, 640), startupplacement::ShowMaximized, QRect()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QProcessEnvironment placement;
        startupplacement::write(placement, c.starter, c.show);
        StelvaneProcess program;
        ASSERT_TRUE(program.start(display, QStringLiteral("stelvane placement %1").arg(c.what), {},
                                  placement));
        const QString frame = frameOf(display, program);
        ASSERT_FALSE(frame.isEmpty()) << program.output.toStdString();
        if (c.show == startupplacement::ShowMaximized) {
            EXPECT_TRUE(display.changesUntil(
                [&] {
                    const QString s = display.windowState(frame);
                    return s.contains(QLatin1String("_NET_WM_STATE_MAXIMIZED_VERT")) &&
                           s.contains(QLatin1String("_NET_WM_STATE_MAXIMIZED_HORZ"));
                },
                StartTimeoutMs))
                << display.windowState(frame).toStdString();
        } else {
            std::optional<QRect> seen;
            EXPECT_TRUE(display.changesUntil(
                [&] {
                    seen = display.frameOf(frame);
                    return seen == c.frame;
                },
                StartTimeoutMs))
                << "frame " << (seen ? rectText(*seen) : std::string("none")) << ", expected "
                << rectText(c.frame);
            EXPECT_TRUE(area.contains(c.frame));
            EXPECT_FALSE(display.windowState(frame).contains(QLatin1String("MAXIMIZED")));
        }
        program.process.terminate();
        EXPECT_TRUE(DeliveredWait::until([&] { return !program.running(); }, StartTimeoutMs));
    }
}

// A handed size beyond the screen is cut to the available screen, and a
// handed rectangle smaller than the window can be is grown to its smallest
// frame, which is then moved wholly onto the screen: the program runs, and
// its frame lies on the available screen. Shown maximised (as when Tavro's
// main window is), the same holds once the operator makes it normal through
// the window manager.
TEST(StelvaneProcess, AHandedRectangleBeyondTheScreenLeavesTheFrameOnIt)
{
    const QString missing = ManagedDisplay::missing({"xprop", "xwininfo", "wmctrl"});
    if (!missing.isEmpty())
        GTEST_SKIP() << missing.toStdString() << " is not installed (scripts/deps.sh installs it)";
    ManagedDisplay display;
    ASSERT_TRUE(display.start()) << "no display with a window manager: "
                                 << display.startError.toStdString();
    const std::optional<QRect> available = display.availableArea();
    ASSERT_TRUE(available);
    const QRect area = *available;

    const struct
    {
        const char *geometry;
        int show;
        bool wholeArea; // else the smallest frame, in the bottom-right corner
        // Else the frame's top-left corner there, whatever its size.
        std::optional<QPoint> corner = std::nullopt;
    } cases[] = {
        {"0,0,32768,32768", ShowNormal, true},
        {"-32768,-32768,65535,65535", ShowNormal, true},
        {"32767,32767,1,1", ShowNormal, false},
        {"0,0,32768,32768", startupplacement::ShowMaximized, true},
        {"32767,32767,1,1", startupplacement::ShowMaximized, false},
        // Moved onto the screen, where openbox makes it normal with its
        // frame's corner; it writes the normal frame's measures now and then
        // only after the program has looked.
        {"-300,-200,900,600", startupplacement::ShowMaximized, false, QPoint(0, 0)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.geometry << " show " << c.show);
        QProcessEnvironment placement;
        placement.insert(QLatin1String(startupplacement::GeometryVariable),
                         QLatin1String(c.geometry));
        placement.insert(QLatin1String(startupplacement::ShowVariable), QString::number(c.show));
        StelvaneProcess program;
        ASSERT_TRUE(program.start(display, QStringLiteral("stelvane placement %1").arg(c.geometry),
                                  {}, placement));
        const QString frame = frameOf(display, program);
        ASSERT_FALSE(frame.isEmpty()) << program.output.toStdString();
        const auto maximised = [&] {
            return display.windowState(frame).contains(QLatin1String("_NET_WM_STATE_MAXIMIZED"));
        };
        if (c.show == startupplacement::ShowMaximized) {
            ASSERT_TRUE(display.changesUntil(maximised, StartTimeoutMs))
                << display.windowState(frame).toStdString();
            display.changeStates(frame, false, QStringLiteral("maximized_vert,maximized_horz"));
        }
        std::optional<QRect> seen;
        const auto placed = [&] {
            if (!seen || !area.contains(*seen) || maximised())
                return false;
            if (c.corner)
                return seen->topLeft() == *c.corner;
            if (c.wholeArea)
                return *seen == area;
            return seen->right() == area.right() && seen->bottom() == area.bottom();
        };
        EXPECT_TRUE(display.changesUntil(
            [&] {
                seen = display.frameOf(frame);
                return placed();
            },
            StartTimeoutMs))
            << "frame " << (seen ? rectText(*seen) : std::string("none")) << ", available "
            << rectText(area) << ", state " << display.windowState(frame).toStdString() << "\n"
            << program.output.toStdString();
        EXPECT_TRUE(program.running()) << program.output.toStdString();
        program.process.terminate();
        EXPECT_TRUE(DeliveredWait::until([&] { return !program.running(); }, StartTimeoutMs));
        EXPECT_EQ(program.process.exitStatus(), QProcess::NormalExit)
            << program.output.toStdString();
        EXPECT_EQ(program.process.exitCode(), 0) << program.output.toStdString();
    }
}

// Made normal by a window manager whose steps come in orders and with
// answers that real managers give only now and then (openbox writes the
// normal frame's measures after the program has looked, now and then): the
// frame ends on the screen by the normal state's measures, and a manager
// that moves the window elsewhere than asked gets one request only.
TEST(StelvaneProcess, MadeNormalTheFrameFollowsTheNormalMeasuresWhateverTheManagersOrder)
{
    const QString manager = QStringLiteral(SCRIPTED_WINDOW_MANAGER);
    if (manager.isEmpty())
        GTEST_SKIP() << "no X11 here";
    const QString missing = ManagedDisplay::missing({"xprop", "xwininfo", "wmctrl"});
    if (!missing.isEmpty())
        GTEST_SKIP() << missing.toStdString() << " is not installed (scripts/deps.sh installs it)";
    // The manager's measures (left, top, right, bottom): maximised 0,19,0,0,
    // normal 1,20,1,5; --refuse puts the window 10 px up and left of the
    // place asked for.
    const struct
    {
        const char *what;
        QStringList options;
        QRect frame; // expected once made normal
    } cases[] = {
        {"normal measures after the program's first looks",
         {QStringLiteral("--late-extents")},
         QRect(0, 0, 900, 600)},
        {"normal measures the maximised ones, written after the first looks",
         {QStringLiteral("--late-extents"), QStringLiteral("--same-extents")},
         QRect(0, 0, 900, 600)},
        {"the request answered elsewhere", {QStringLiteral("--refuse")}, QRect(-10, -10, 900, 600)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ManagedDisplay display;
        ASSERT_TRUE(display.start(manager, c.options))
            << "no display with a window manager: " << display.startError.toStdString();
        QProcess &wm = display.manager();
        QStringList said;
        const auto read = [&] {
            while (wm.canReadLine())
                said << QString::fromLatin1(wm.readLine()).trimmed();
        };
        QObject::connect(&wm, &QProcess::readyReadStandardOutput, &wm, read);
        read();
        // The last line that begins with `word` (lastIndexOf matches whole lines).
        const auto lastLine = [&](const char *word) {
            return said.lastIndexOf(
                QRegularExpression(QLatin1String(word) + QStringLiteral(" .*")));
        };

        QProcessEnvironment placement;
        placement.insert(QLatin1String(startupplacement::GeometryVariable),
                         QStringLiteral("-300,-200,900,600"));
        placement.insert(QLatin1String(startupplacement::ShowVariable),
                         QString::number(startupplacement::ShowMaximized));
        StelvaneProcess program;
        ASSERT_TRUE(
            program.start(display, QStringLiteral("stelvane manager order"), {}, placement));
        const QString frame = frameOf(display, program);
        ASSERT_FALSE(frame.isEmpty()) << program.output.toStdString();
        // The program has seen its window maximised; then made normal.
        ASSERT_TRUE(DeliveredWait::until([&] { return lastLine("settled") >= 0; }, StartTimeoutMs))
            << said.join(u'\n').toStdString();
        said.clear();
        display.changeStates(frame, false, QStringLiteral("maximized_vert,maximized_horz"));
        std::optional<QRect> seen;
        const bool placed = display.changesUntil(
            [&] {
                seen = display.frameOf(frame);
                return seen == c.frame;
            },
            StartTimeoutMs);
        EXPECT_TRUE(placed) << "frame " << (seen ? rectText(*seen) : std::string("none"))
                            << "; the manager said:\n"
                            << said.join(u'\n').toStdString() << "\n"
                            << program.output.toStdString();
        // Once the program has handled all the manager did after its request,
        // it has asked no more.
        if (placed) {
            EXPECT_TRUE(DeliveredWait::until(
                [&] {
                    const qsizetype request = lastLine("request");
                    return request >= 0 && lastLine("settled") > request;
                },
                StartTimeoutMs))
                << said.join(u'\n').toStdString();
            EXPECT_EQ(said.filter(QRegularExpression(QStringLiteral("^request "))).size(), 1)
                << said.join(u'\n').toStdString();
        }
        EXPECT_TRUE(program.running()) << program.output.toStdString();
        program.process.terminate();
        EXPECT_TRUE(DeliveredWait::until([&] { return !program.running(); }, StartTimeoutMs));
    }
}
