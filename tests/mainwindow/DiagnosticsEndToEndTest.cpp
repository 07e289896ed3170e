// The diagnostics windows in the running program against the simulated
// long-range HF reader (0x2026) with changing noise values: the noise timer
// asks for the status (13), the samples reach the noise monitor's chart; the
// reader status window and the status panel show the status; the plot
// message (145) opens the plot window.

#include "DiagnosticsWindows.h"
#include "MainCommands.h"
#include "MainMenuBar.h"
#include "ProgramRig.h"
#include "ReaderStatusPanelWidget.h"
#include "RecordEntry.h"
#include "Recorder.h"
#include "SteppingClock.h"
#include "frmNoiseMonitor.h"

#include <QAction>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace {

using namespace kelvosim;

DeviceConfig noisyReader()
{
    DeviceConfig d;
    d.name = QStringLiteral("reader");
    d.address = 0x3F;
    d.deviceType = 0x2026;
    d.noiseSamples = {{10, 20, 110}, {20, 40, 220}, {30, 60, 330}};
    return d;
}

// Status requests the simulator received: FD, DST, SRC, then the command.
int statusRequests(Simulator &sim)
{
    int n = 0;
    for (const RecordEntry &e : sim.recorder().frames(RecordEntry::Direction::Received))
        if (e.frame.size() > 3 && quint8(e.frame.at(3)) == 13)
            ++n;
    return n;
}

TEST(DiagnosticsEndToEnd, NoiseTimerSamplesReachTheNoiseMonitor)
{
    ProgramRig p(noisyReader(), LinkKind::TcpServer, QString(), QStringLiteral("diagnoise"));
    ASSERT_TRUE(p.started);
    p.start();
    ASSERT_TRUE(p.waitFor([&] { return p.app->readerState.identity.deviceType == 0x2026; }))
        << p.boxes.join('\n').toStdString();
    MainCommands &commands = p.window->commands();
    QAction *item = commands.menus().action(QStringLiteral("mnuNoiseMonitor"));
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->isEnabled());

    commands.commands.run(QStringLiteral("mnuNoiseMonitor"));
    DiagnosticsWindows &d = p.window->diagnostics();
    frmNoiseMonitor *w = d.noiseMonitor();
    ASSERT_TRUE(w);
    EXPECT_TRUE(d.noiseMonitorOpen());
    EXPECT_TRUE(item->isChecked());
    QTimer &timer = commands.timerNoise();
    EXPECT_TRUE(timer.isActive());
    EXPECT_EQ(timer.interval(), 500);

    // Two ticks of the noise timer, stepped by the test (the timer itself is
    // held): two status requests, two samples.
    timer.stop();
    const int before = statusRequests(*p.sim);
    for (int tick = 1; tick <= 2; ++tick) {
        QMetaObject::invokeMethod(&timer, "timeout");
        ASSERT_TRUE(p.waitFor([&] { return w->model().nextIndex() == tick; }))
            << p.boxes.join('\n').toStdString();
    }
    EXPECT_EQ(statusRequests(*p.sim), before + 2);
    // Max - Min of the simulator's samples in turn: 100, then 200.
    EXPECT_EQ(w->model().slotValue(38), 100);
    EXPECT_EQ(w->model().slotValue(39), 200);
    EXPECT_EQ(w->sampleLabel()->text(), "200");
    EXPECT_EQ(w->valueLabel(0)->text(), "220");

    // The menu item closes it again; the timer stops, the tick goes.
    timer.start();
    commands.commands.run(QStringLiteral("mnuNoiseMonitor"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(d.noiseMonitorOpen());
    EXPECT_FALSE(timer.isActive());
    EXPECT_FALSE(item->isChecked());
}

TEST(DiagnosticsEndToEnd, StatusWindowAndPanelShowTheStatus)
{
    // The program's waits pass their idle time on a stepping clock.
    SteppingClock clock(1);
    ProgramRig p(noisyReader(), LinkKind::TcpServer, QString(), QStringLiteral("diagstatus"),
                 &clock);
    ASSERT_TRUE(p.started);
    p.start();
    ASSERT_TRUE(p.waitFor([&] { return p.app->readerState.identity.deviceType == 0x2026; }));
    MainCommands &commands = p.window->commands();
    DiagnosticsWindows &d = p.window->diagnostics();

    // The status panel is there for the connected 0x2026 reader.
    ReaderStatusPanelWidget *panel = p.window->statusPanel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisibleTo(p.window));

    // "Show Reader Status Window" shows the window and asks for the status.
    commands.commands.run(QStringLiteral("mnuReaderStatusWindow"));
    frmDiagnostics *w = d.statusWindow();
    ASSERT_TRUE(w);
    ASSERT_TRUE(p.waitFor([&] { return !w->text()->toPlainText().isEmpty(); }));
    EXPECT_TRUE(w->text()->toPlainText().startsWith("Errors/warnings :\nnone\nPower"))
        << w->text()->toPlainText().toStdString();
    EXPECT_TRUE(w->text()->toPlainText().contains("10mV\t20mV\t110mV\t100mV"));
    EXPECT_TRUE(w->windowTitle().startsWith("reader status at "));

    // The panel shows the status and empties its values when the clear
    // timer the display started runs out (2 s); the test runs it out.
    QTimer &clear = p.app->replyWiring.statusPanelTimer();
    EXPECT_TRUE(p.app->readerStatusPanel.timerEnabled);
    EXPECT_TRUE(clear.isActive());
    EXPECT_TRUE(clear.isSingleShot());
    EXPECT_EQ(clear.interval(), ReaderStatusPanel::ClearAfterMs);
    clear.stop();
    QMetaObject::invokeMethod(&clear, "timeout");
    EXPECT_FALSE(p.app->readerStatusPanel.timerEnabled);
    EXPECT_TRUE(panel->valueLabel(4)->text().isEmpty());
    p.app->readerCommands.requestReaderStatus();
    ASSERT_TRUE(p.waitFor([&] { return !panel->valueLabel(4)->text().isEmpty(); }));
    EXPECT_EQ(panel->valueLabel(2)->text(), "31\u00B0C");
    EXPECT_EQ(panel->valueLabel(5)->text(), "max-min");
    // Shown until the timer's tick.
    EXPECT_TRUE(clear.isActive());
    clear.stop();
    QMetaObject::invokeMethod(&clear, "timeout");
    EXPECT_TRUE(panel->valueLabel(4)->text().isEmpty());
    EXPECT_TRUE(panel->valueLabel(2)->text().isEmpty());

    // Keys typed into the status text are the program's one-key commands,
    // each run once: "D" asks for the status again.
    const int before = statusRequests(*p.sim);
    w->text()->setFocus();
    QTest::keyClick(w->text(), Qt::Key_D);
    ASSERT_TRUE(p.waitFor([&] { return statusRequests(*p.sim) > before; }));
    // A version request behind it: once it is heard, every frame of the
    // "D" has been too.
    const auto versionRequests = [&] {
        int n = 0;
        for (const RecordEntry &e : p.sim->recorder().frames(RecordEntry::Direction::Received))
            if (e.frame.size() > 3 && quint8(e.frame.at(3)) == 2)
                ++n;
        return n;
    };
    const int versions = versionRequests();
    QTest::keyClick(w->text(), Qt::Key_V);
    ASSERT_TRUE(p.waitFor([&] { return versionRequests() > versions; }));
    EXPECT_EQ(statusRequests(*p.sim), before + 1);

    // The menu item again unloads the window.
    commands.commands.run(QStringLiteral("mnuReaderStatusWindow"));
    EXPECT_FALSE(d.statusWindow());
}

// The status panel across a wide main window: each value sits beside its
// caption, the picture beside the values, and the error label is a red on
// black text as wide as "RF-ERROR" when there is an error and shows nothing
// when there is none.
TEST(DiagnosticsEndToEnd, StatusPanelKeepsValuesBesideTheirCaptions)
{
    struct Case
    {
        const char *name;
        quint8 flags;
        const char *errorText;
    };
    const Case cases[] = {{"no error", 0x00, ""}, {"too noisy", 0x02, "RF-ERROR"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DeviceConfig reader = noisyReader();
        // Leading byte, status, flags, power 2 W, modulation, 31 degrees C,
        // noise 10, 20 and 110 mV low byte first.
        reader.statusData = QByteArray::fromHex("000000140a1f0a0014006e00");
        reader.statusData[2] = char(c.flags);
        ProgramRig p(reader, LinkKind::TcpServer, QString(), QStringLiteral("diagpanel"));
        ASSERT_TRUE(p.started);
        p.start();
        ASSERT_TRUE(p.waitFor([&] { return p.app->readerState.identity.deviceType == 0x2026; }));
        p.window->resize(1600, 1000);
        p.window->show();
        ReaderStatusPanelWidget *panel = p.window->statusPanel();
        ASSERT_TRUE(panel);
        p.app->readerCommands.requestReaderStatus();
        ASSERT_TRUE(p.waitFor([&] { return !panel->valueLabel(4)->text().isEmpty(); }));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        ASSERT_TRUE(panel->isVisible());
        ASSERT_GE(panel->width(), 1500);

        // Where a label of the panel lies in it.
        const auto at = [panel](const QWidget *w) {
            return QRect(w->mapTo(panel, QPoint(0, 0)), w->size());
        };
        // Where its text ends: the labels are left-aligned.
        const auto textRight = [&at](const QLabel *l) {
            return at(l).left() + l->sizeHint().width();
        };
        QFont bold = panel->valueLabel(5)->font();
        bold.setBold(true);
        const int captionWidth = QFontMetrics(bold).horizontalAdvance("max-min");
        int valuesRight = 0;
        for (const auto &[caption, value] : {std::pair{0, 1}, {3, 2}, {5, 4}}) {
            const QRect cr = at(panel->valueLabel(caption));
            const QRect vr = at(panel->valueLabel(value));
            const int captionEnd = textRight(panel->valueLabel(caption));
            EXPECT_GT(vr.left(), cr.right()) << value;
            EXPECT_LE(vr.left() - captionEnd, captionWidth) << value;
            EXPECT_NEAR(vr.center().y(), cr.center().y(), 2) << value;
            EXPECT_GE(vr.width(), panel->valueLabel(value)->sizeHint().width()) << value;
            valuesRight = std::max(valuesRight, textRight(panel->valueLabel(value)));
        }
        EXPECT_LE(at(panel->picture()).left() - valuesRight, captionWidth);

        QLabel *error = panel->valueLabel(6);
        EXPECT_EQ(error->text(), c.errorText);
        const QImage drawn = error->grab().toImage();
        int black = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                black += drawn.pixelColor(x, y) == QColor(Qt::black);
        if (error->text().isEmpty()) {
            EXPECT_EQ(black, 0);
        } else {
            EXPECT_GT(black, drawn.width() * drawn.height() / 2);
            EXPECT_LE(error->width(), error->sizeHint().width());
        }
    }
}

TEST(DiagnosticsEndToEnd, UhfMeasurementAndFreeChannels)
{
    DeviceConfig uhf = noisyReader();
    uhf.deviceType = 8255;
    uhf.family = ReaderFamily::Uhf;
    ProgramRig p(uhf, LinkKind::TcpServer, QString(), QStringLiteral("diaguhf"));
    ASSERT_TRUE(p.started);
    p.start();
    ASSERT_TRUE(p.waitFor([&] { return p.app->readerState.identity.deviceType == 8255; }));
    MainCommands &commands = p.window->commands();
    DiagnosticsWindows &d = p.window->diagnostics();
    commands.commands.run(QStringLiteral("mnuReaderStatusWindow"));
    frmDiagnostics *w = d.statusWindow();
    ASSERT_TRUE(w);
    ASSERT_TRUE(p.waitFor([&] { return !w->text()->toPlainText().isEmpty(); }));
    EXPECT_EQ(w->text()->toPlainText(), "Temp.\n25\u00B0C");
    EXPECT_EQ(d.measurement.noiseMax, 110);

    // The simulator's free channels 3, 7 and 12 below the text.
    p.app->readerCommands.requestFreeChannels();
    ASSERT_TRUE(p.waitFor([&] { return w->FreeChannelsVisible(); }));
    EXPECT_TRUE(w->freeChannelsRow()->text().startsWith(QString(9, u' ') + " 03" +
                                                        QString(9, u' ') + " 07"))
        << w->freeChannelsRow()->text().toStdString();

    // The noise monitor takes the measurement record's noise.
    commands.commands.run(QStringLiteral("mnuNoiseMonitor"));
    frmNoiseMonitor *noise = d.noiseMonitor();
    ASSERT_TRUE(noise);
    commands.timerNoise().stop();
    QMetaObject::invokeMethod(&commands.timerNoise(), "timeout");
    ASSERT_TRUE(p.waitFor([&] { return noise->model().nextIndex() == 1; }));
    EXPECT_EQ(noise->model().slotValue(39), 200); // the second sample: 220 - 20
    EXPECT_EQ(noise->temperatureLabel()->text(), "25\u00B0C");
    EXPECT_EQ(noise->powerLabel()->text(), "27");
}

TEST(DiagnosticsEndToEnd, PlotMessageOpensThePlotWindow)
{
    ProgramRig p(noisyReader(), LinkKind::TcpServer, QString(), QStringLiteral("diagplot"));
    ASSERT_TRUE(p.started);
    p.start();
    ASSERT_TRUE(p.waitFor([&] { return p.app->readerState.identity.deviceType == 0x2026; }));
    p.app->commandSender.sendBusCommand(145, {});
    DiagnosticsWindows &d = p.window->diagnostics();
    ASSERT_TRUE(p.waitFor([&] { return d.plotWindow() != nullptr; }))
        << p.boxes.join('\n').toStdString();
    EXPECT_EQ(d.plotWindow()->model().count(), 8);
    EXPECT_EQ(d.plotWindow()->model().sample(8), 8);
}

} // namespace
