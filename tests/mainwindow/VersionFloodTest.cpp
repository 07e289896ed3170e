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
#include "frmTipFenster.h"

#include <gtest/gtest.h>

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

// How long the event loop goes without running a timer that is due every
// few milliseconds: the longest the program could not have answered the
// operator. Each timeout is an event; the gap between two is measured.
class Responsiveness
{
public:
    static constexpr int TickMs = 5;

    Responsiveness()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(TickMs);
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this] { m_longest = std::max(m_longest, m_sinceLast.restart()); });
        m_sinceLast.start();
        m_timer.start();
    }
    qint64 longestGapMs() const { return m_longest; }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceLast;
    qint64 m_longest = 0;
};

TEST(VersionFlood, AStreamOfVersionRepliesLeavesTheProgramAnswering)
{
    const DeviceConfig device = reader();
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
    QObject::connect(&p.app->connection.dc(), &KelvoComm::MessageReceived, p.window, [&](int msg) {
        if (msg == 2)
            ++handled;
    });
    Responsiveness ui;
    p.sim->link(0)->write(p.sim->link(0)->peers().front(), one.repeated(count));
    ASSERT_TRUE(testsupport::DeliveredWait::until([&] { return handled >= count; }, 120000))
        << handled << " of " << count;

    EXPECT_LT(ui.longestGapMs(), 100);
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

} // namespace
