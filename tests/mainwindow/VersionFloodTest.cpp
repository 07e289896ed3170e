// A reader that answers versions in a stream: the program keeps answering its
// operator throughout, and the version tip that shows is updated in place.
// A quarter of a megabyte (some 13,000 replies) runs through hundreds of
// bounded receive events; more only makes the run longer.

#include "KelvoComm.h"
#include "MDIForm1.h"
#include "MDIForm1ReplyView.h"
#include "ProgramRig.h"
#include "ReplyFrames.h"
#include "SimConfig.h"
#include "SimLink.h"
#include "Simulator.h"
#include "SteppingClock.h"
#include "TavroApp.h"
#include "TestSupport.h"
#include "WaitUntil.h"
#include "frmTipFenster.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace {

using namespace kelvosim;

DeviceConfig reader()
{
    DeviceConfig d;
    d.name = QStringLiteral("reader");
    d.address = 0x3F;
    d.deviceType = 0x2026;
    return d;
}

// The wire bytes of `count` version replies of `device` to the program.
QByteArray versionReplies(const DeviceConfig &device, int count)
{
    SimReply reply;
    reply.cmd = 2;
    reply.data = ReplyFrames::versionData(device);
    return ReplyFrames::wire(ReplyFrames::plainBody(0x11, quint8(device.address), reply))
        .repeated(count);
}

// How much of the stream the program takes between two turns of its event
// loop, and how long a turn lasts: a zero timer runs once a turn, and each
// version reply handled in between is counted against that turn. Each reply
// takes ReplyMs on the bus control's receive clock, so the count does not
// depend on the machine's speed. The longest turn is printed only: a loaded
// machine may stretch any turn, and the figure is bench_version_flood's.
class Responsiveness
{
public:
    Responsiveness()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longestMs = std::max(m_longestMs, m_sinceLast.restart());
            m_mostInOneTurn = std::max(m_mostInOneTurn, m_thisTurn);
            m_thisTurn = 0;
        });
        m_sinceLast.start();
        m_timer.start(0);
    }
    void handled() { ++m_thisTurn; }
    int mostRepliesInOneTurn() const { return std::max(m_mostInOneTurn, m_thisTurn); }
    qint64 longestTurnMs() const { return m_longestMs; }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceLast;
    qint64 m_longestMs = 0;
    int m_thisTurn = 0;
    int m_mostInOneTurn = 0;
};

// The time a version reply takes on the receive clock, and the replies one
// receive event takes at that: the clock is read every ReceiveClockFrames
// frames and the event stops at the first reading past its time.
constexpr qint64 ReplyMs = 1;
constexpr int RepliesPerEvent =
    int((KelvoComm::ReceiveEventMs + ReplyMs * KelvoComm::ReceiveClockFrames - 1) /
        (ReplyMs * KelvoComm::ReceiveClockFrames)) *
    KelvoComm::ReceiveClockFrames;

TEST(VersionFlood, AStreamOfVersionRepliesLeavesTheProgramAnswering)
{
    const DeviceConfig device = reader();
    SteppingClock receiveClock(0); // outlives the program, which reads it
    ProgramRig p(device, LinkKind::TcpServer, QString(), QStringLiteral("version flood"));
    ASSERT_TRUE(p.started);
    p.start();
    ASSERT_TRUE(p.waitFor([&] { return !p.versionLine().isEmpty(); }))
        << p.boxes.join('\n').toStdString();
    ASSERT_FALSE(p.sim->link(0)->peers().empty());
    const QPointer<frmTipFenster> tip = p.window->findChild<frmTipFenster *>();
    ASSERT_TRUE(tip && tip->isVisible());

    const QByteArray one = versionReplies(device, 1);
    const int count = int(256 * 1024 / one.size()) + 1;
    int handled = 0;
    Responsiveness ui;
    KelvoComm &control = p.app->connection.dc();
    KelvoComm::Services services = control.services();
    services.receiveClock = &receiveClock;
    control.setServices(services);
    QObject::connect(&control, &KelvoComm::MessageReceived, p.window, [&](int msg) {
        if (msg == 2) {
            ++handled;
            ui.handled();
            receiveClock.advance(ReplyMs);
        }
    });
    p.sim->link(0)->write(p.sim->link(0)->peers().front(), one.repeated(count));
    ASSERT_TRUE(testsupport::DeliveredWait::until([&] { return handled >= count; }, 120000))
        << handled << " of " << count;

    // One turn takes at most one receive event's share of the stream, so
    // the operator's input, the timers and a stop get in between.
    EXPECT_LE(ui.mostRepliesInOneTurn(), RepliesPerEvent);
    testsupport::printTime("longest_turn_ms", ui.longestTurnMs());
    // The tip that showed took the versions: the same window throughout.
    EXPECT_TRUE(tip && tip->isVisible());
    EXPECT_EQ(p.window->findChildren<frmTipFenster *>().size(), 1);
    EXPECT_EQ(p.versionLine(), "2026-V01.23-02.01 [#19896] MOX210");
    EXPECT_TRUE(p.boxes.isEmpty()) << p.boxes.join('\n').toStdString();
}

// A version while the tip shows updates that tip, at most every
// TipUpdateMs; it is not closed and opened again.
TEST(VersionFlood, AShowingTipIsUpdatedInPlaceAFewTimesASecond)
{
    QMainWindow window;
    auto *label = new QLabel(&window);
    window.setCentralWidget(label);
    window.show();
    SteppingClock clock(0);
    MDIForm1ReplyView::Parts parts;
    parts.window = &window;
    parts.lblVersion = label;
    parts.clock = &clock;
    MDIForm1ReplyView view(parts);

    view.popUpVersionTip(QStringLiteral("MOX210"));
    const QPointer<frmTipFenster> tip = view.tip();
    ASSERT_TRUE(tip && tip->isVisible());

    clock.advance(MDIForm1ReplyView::TipUpdateMs - 1);
    view.popUpVersionTip(QStringLiteral("MOX90"));
    EXPECT_EQ(view.tip(), tip);
    EXPECT_EQ(tip->Label1()->text(), "version information received\nMOX210");

    clock.advance(1);
    view.popUpVersionTip(QStringLiteral("MOX90"));
    ASSERT_EQ(view.tip(), tip);
    EXPECT_TRUE(tip->isVisible());
    EXPECT_EQ(tip->Label1()->text(), "version information received\nMOX90");
    EXPECT_EQ(window.findChildren<frmTipFenster *>().size(), 1);

    // Once the tip has closed, the next version opens one again.
    tip->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(tip);
    view.popUpVersionTip(QStringLiteral("MOX210"));
    ASSERT_NE(view.tip(), nullptr);
    EXPECT_TRUE(view.tip()->isVisible());
}

// The tip takes no activation. The main window is activated by a version
// only when no window of ours has the activation or is about to get it (a
// window shown that takes the keyboard, whose activation the window system
// has still to give: Qt names no active window until then), and not while
// the configuration program runs or its way back has still to activate the
// main window itself.
TEST(VersionTip, ActivatesTheMainWindowOnlyWhenNoWindowOfOursHasItAndNoConfigurationProgramRuns)
{
    const struct
    {
        const char *what;
        bool otherActive;
        // The other window shows just before the version, with no window
        // active: the operator opened it and its activation is on its way.
        bool otherShownJustBefore;
        bool configurationProgram;
        bool mainActivated;
    } cases[] = {
        {"another window active", true, false, false, false},
        {"no window active", false, false, false, true},
        {"no window active, the configuration program runs", false, false, true, false},
        {"no window active, another window shown just before", false, true, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QMainWindow window;
        auto *label = new QLabel(&window);
        window.setCentralWidget(label);
        window.show();
        QWidget other;
        if (!c.otherShownJustBefore)
            other.show();
        // This platform activates a window as it shows: those activations
        // come first.
        QWidget *const shownLast =
            c.otherShownJustBefore ? static_cast<QWidget *>(&window) : &other;
        ASSERT_EQ(waitUntil([&] { return QApplication::activeWindow() == shownLast; }, 5000),
                  WaitResult::Satisfied);
        if (!c.otherActive)
            QApplication::setActiveWindow(nullptr);
        QWidget *const before = c.otherActive ? &other : nullptr;
        ASSERT_EQ(waitUntil([&] { return QApplication::activeWindow() == before; }, 5000),
                  WaitResult::Satisfied);
        MDIForm1ReplyView::Parts parts;
        parts.window = &window;
        parts.lblVersion = label;
        parts.configurationProgramRunning = [&] { return c.configurationProgram; };
        MDIForm1ReplyView view(parts);
        if (c.otherShownJustBefore)
            other.show();
        // This platform activates the tip itself as it shows, which no
        // window manager does; the main window's activation, when asked
        // for, comes after the tip's.
        view.popUpVersionTip(QStringLiteral("MOX210"));
        ASSERT_TRUE(view.tip() && view.tip()->isVisible());
        ASSERT_EQ(waitUntil(
                      [&] {
                          QWidget *active = QApplication::activeWindow();
                          return active == view.tip() || active == &window;
                      },
                      5000),
                  WaitResult::Satisfied);
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow() == &window, c.mainActivated);
    }
}

} // namespace
