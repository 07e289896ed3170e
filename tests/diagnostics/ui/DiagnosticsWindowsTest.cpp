/*
 * Runs the diagnostics windows as real widgets and checks them through labels, window titles,
 * stored settings and single pixels. A fixture builds the parts the windows share, such as the ini
 * file, the log, the timer and the reader's identity, and hands over pointers to them. Tests then
 * change a record, call a show method as the main program would, and look at the result. Closing a
 * window only schedules its deletion, so the deferred deletes have to be delivered before a test
 * can check that it has gone.
 */
#include "DiagnosticsWindows.h"
#include "../../logfiles/FakeLogClock.h"
#include "AutoLog.h"
#include "CIniFile.h"
#include "CKIV20.h"
#include "CSender.h"
#include "LongRangeStatusRecord.h"
#include "ReaderState.h"
#include "ReaderStatusPanel.h"
#include "ReaderStatusPanelWidget.h"
#include "RegistryStore.h"
#include "ScaleCanvas.h"
#include "TestSupport.h"
#include "Windows.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QColor Teal(0, 128, 128);

QColor pixel(const ScaleCanvas *c, int x, int y)
{
    return c->picture().pixelColor(x, y);
}

QColor textColour(const QLabel *l)
{
    return l->palette().color(QPalette::WindowText);
}

// ---- Canvas --------------------------------------------------------------------

TEST(ScaleCanvas, DrawsBoxesInUserUnits)
{
    // The canvas is never shown. Drawing goes into its own picture, so the pixels can be read
    // without a visible window.
    ScaleCanvas c;
    c.resize(400, 100);
    c.setScale(0, 1000, 40, 0);
    c.cls();
    // One unit across is 10 pixels and the full height is 1000 units, so this box covers x 390 to
    // 399 and y 50 to 99, its border included.
    c.box(39, 0, 40, 500, Teal, Qt::white);
    // The bar stands at the right from the bottom to half the height.
    EXPECT_EQ(pixel(&c, 395, 75), Teal);
    EXPECT_EQ(pixel(&c, 390, 75), QColor(Qt::white)); // outline
    EXPECT_EQ(pixel(&c, 395, 49), QColor(Qt::black)); // above it
    EXPECT_EQ(pixel(&c, 385, 75), QColor(Qt::black)); // left of it
    // A bar above the limit is cut at the top edge.
    c.box(0, 0, 1, 5000, Teal, Qt::white);
    EXPECT_EQ(pixel(&c, 5, 50), Teal);
    EXPECT_EQ(pixel(&c, 0, 50), QColor(Qt::white));
    // Unlike box, this fills right to the edge with no outline, which is what erasing a bar needs.
    c.fillBox(0, 0, 1, 5000, Qt::black);
    EXPECT_EQ(pixel(&c, 5, 50), QColor(Qt::black));
    // These points are already pixels and do not go through the scale set above.
    c.polyline({QPoint(0, 10), QPoint(399, 10)}, Qt::green);
    EXPECT_EQ(pixel(&c, 200, 10), QColor(Qt::green));
}

// ---- Fixture: the program parts the windows use ----------------------------------

struct WindowsFixture : ::testing::Test
{
    WindowsFixture()
        : dir(testsupport::freshDir(QStringLiteral("diagwindows")))
        , ini(dir + QStringLiteral("/tavro.ini"))
        , store(QStringLiteral("tavro"), dir + QStringLiteral("/registry.ini"),
                dir + QStringLiteral("/machine.ini"))
        , placement(&store)
        , log(ini, dir, clock)
    {
        log.setLocale(QLocale::c());
        log.initLogFileNames();
        identity.deviceType = 0x2026;
        identity.firmwareVersion = 0x0200;
        // The windows work on these objects through plain pointers, so a test can change identity
        // or header afterwards and the next show call sees it.
        DiagnosticsWindows::Services s;
        s.ini = &ini;
        s.placement = &placement;
        s.broadcaster = &broadcaster;
        s.log = &log;
        s.noiseTimer = &noiseTimer;
        s.identity = &identity;
        s.longRange = &header;
        s.requestFreeChannels = [this] { ++freeChannelRequests; };
        windows = std::make_unique<DiagnosticsWindows>(std::move(s));
    }
    ~WindowsFixture() override
    {
        // The windows go first, while the log and the timer they point to still exist; only then
        // are the log files closed.
        windows.reset();
        log.closeFiles();
    }

    // Flags default to 0, so a call without them also clears an alarm left by an earlier sample.
    // Power and temperature are not touched.
    void header16(int mn, int av, int mx, int flags = 0)
    {
        header.minNoise = quint16(mn);
        header.avgNoise = quint16(av);
        header.maxNoise = quint16(mx);
        header.flags = quint8(flags);
    }

    // Members are built in this order and destroyed in reverse. The folder must come before the
    // files in it, the store before placement, and the clock before the log. The windows stand
    // last because they refer to nearly everything above.
    QString dir;
    CIniFile ini;
    RegistryStore store;
    Windows placement;
    FakeLogClock clock;
    AutoLog log;
    CSender broadcaster;
    QTimer noiseTimer;
    ReaderIdentity identity;
    LongRangeStatusRecord header;
    int freeChannelRequests = 0;
    std::unique_ptr<DiagnosticsWindows> windows;
};

// ---- Noise monitor ---------------------------------------------------------------

TEST_F(WindowsFixture, NoiseMonitorLoadsItsChoicesAndDrivesTheTimer)
{
    // The corrected index 0 is also written back, as the check on the stored limit shows. Interval
    // index 2 stands for 2000 ms.
    ini.WriteNumber("NoiseMonitor", "Limit", 9); // outside the list: the first
    ini.WriteNumber("NoiseMonitor", "Interval", 2);
    std::vector<bool> changes;
    QObject::connect(windows.get(), &DiagnosticsWindows::noiseMonitorChanged,
                     [&changes](bool open) { changes.push_back(open); });
    windows->showNoiseMonitor(true);
    frmNoiseMonitor *w = windows->noiseMonitor();
    ASSERT_TRUE(w);
    EXPECT_TRUE(windows->noiseMonitorOpen());
    EXPECT_EQ(w->windowTitle(), "Noise Monitor");
    EXPECT_EQ(w->limitBox()->currentIndex(), 0);
    EXPECT_EQ(w->model().limit(), 4000);
    EXPECT_EQ(w->modeBox()->currentIndex(), 3);
    EXPECT_EQ(w->findChild<QGroupBox *>(QString())->title(), "Max - Min");
    EXPECT_TRUE(noiseTimer.isActive());
    EXPECT_EQ(noiseTimer.interval(), 2000);
    // The default -1 cannot be a stored index, so it would reveal a missing entry.
    EXPECT_EQ(ini.GetNumber("NoiseMonitor", "Limit", -1), 0);
    EXPECT_FALSE(w->powerFrame()->isHidden()); // the long-range reader
    EXPECT_TRUE(w->sampleLabel()->text().isEmpty());

    // A second command brings the one window to the front.
    windows->showNoiseMonitor(true);
    EXPECT_EQ(windows->noiseMonitor(), w);

    w->intervalBox()->setCurrentIndex(1);
    // A new interval reaches the running timer and the ini file at once, without waiting for the
    // window to close.
    EXPECT_EQ(noiseTimer.interval(), 1000);
    EXPECT_EQ(ini.GetNumber("NoiseMonitor", "Interval", -1), 1);

    // Esc closes: the timer stops and the main window hears of it.
    QTest::keyClick(w, Qt::Key_Escape);
    // Deferred deletes are not run by ordinary event processing here, so they are sent by hand.
    // Otherwise the window would still exist below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(windows->noiseMonitor());
    EXPECT_FALSE(windows->noiseMonitorOpen());
    EXPECT_FALSE(noiseTimer.isActive());
    // One true only: the second show command found the window open and did not announce it again.
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

TEST_F(WindowsFixture, NoiseSamplesReachTheChartAndTheLabels)
{
    ini.WriteNumber("NoiseMonitor", "Limit", 3); // 1000 mV
    windows->showNoiseMonitor(true);
    frmNoiseMonitor *w = windows->noiseMonitor();
    w->resize(800, 500);
    w->show();
    // The picture takes its final size once the window is laid out and exposed. The height and
    // width read below would be wrong if taken earlier.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    const ScaleCanvas *chart = w->chart();
    const int h = chart->picture().height();
    const int wpx = chart->picture().width();

    // Maximum less minimum is 500, half of the 1000 mV limit, so the bar should reach the middle
    // of the chart.
    header16(100, 300, 600, 0x00);
    header.power = 25;
    header.temperature = 30;
    windows->setNoiseDiagString(",00");
    windows->showNoiseLevel();
    EXPECT_EQ(w->sampleLabel()->text(), "500");
    EXPECT_EQ(w->valueLabel(0)->text(), "600");
    EXPECT_EQ(w->valueLabel(3)->text(), "500");
    EXPECT_EQ(w->powerLabel()->text(), "2.5W");
    EXPECT_EQ(w->temperatureLabel()->text(), "30\u00B0C");
    EXPECT_EQ(textColour(w->sampleLabel()), QColor(Qt::white));
    EXPECT_EQ(textColour(w->valueLabel(0)), QColor(0, 255, 0));
    // Slot 39 (the rightmost fortieth) half filled, its outline white until
    // Timer2 fires.
    const int x39 = wpx - wpx / 80;
    EXPECT_EQ(pixel(chart, x39, h * 3 / 4), Teal);
    EXPECT_EQ(pixel(chart, x39, h / 4), QColor(Qt::black));
    EXPECT_EQ(pixel(chart, x39, h - 1), QColor(Qt::white));
    EXPECT_TRUE(w->flashTimer().isActive());
    // Calling the handler directly spares the test from waiting for the timer. The bar itself
    // stays; only its white outline goes.
    w->timer2Tick();
    EXPECT_NE(pixel(chart, x39, h - 1), QColor(Qt::white));

    // An error with noise turns the sample and the bars red.
    header16(100, 300, 700, 0x02);
    windows->showNoiseLevel();
    EXPECT_EQ(textColour(w->sampleLabel()), QColor(Qt::red));
    EXPECT_EQ(textColour(w->powerLabel()), QColor(0, 255, 0));
    EXPECT_EQ(pixel(chart, x39, h * 3 / 4), QColor(Qt::red));
    // The label ends its lines with a bare line feed, where the model's flag text uses carriage
    // return and line feed.
    EXPECT_EQ(w->flagLabel()->text(), "TOO NOISY\n");

    // The limit keeps the samples and rescales them; the mode empties.
    w->limitBox()->setCurrentIndex(0); // 4000 mV
    // 600 of 4000 mV is 15 percent of the height: a tenth up is still inside the bar, the middle
    // no longer is. The sample was kept and drawn again at the new scale.
    EXPECT_EQ(pixel(chart, x39, h - h / 10), QColor(Qt::red));
    EXPECT_EQ(pixel(chart, x39, h / 2), QColor(Qt::black));
    w->modeBox()->setCurrentIndex(0);
    // Values taken in one mode cannot be compared with those of another, so the ring starts empty
    // and the bars disappear from the chart too.
    for (int s = 0; s < NoiseMonitorModel::Slots; ++s)
        EXPECT_EQ(w->model().slotValue(s), 0);
    EXPECT_EQ(pixel(chart, x39, h - 3), QColor(Qt::black));
}

TEST_F(WindowsFixture, NoiseLogWritesOneLinePerSample)
{
    windows->showNoiseMonitor(true);
    frmNoiseMonitor *w = windows->noiseMonitor();
    // Logging depends on this box alone; samples taken before it is ticked would not be written.
    w->writeLogBox()->setChecked(true);
    header16(16, 32, 48);
    windows->setNoiseDiagString(",0000001464");
    windows->showNoiseLevel();
    // The same record is logged a second time: lines follow samples, not changes. The clock stands
    // still, so both lines are identical.
    windows->showNoiseLevel();
    log.closeFiles();
    QFile f(log.noiseLogFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray line = "14 Dec 2026 14:05:09,16,32,48,0000001464\r\n";
    EXPECT_EQ(f.readAll(), line + line);
    // The title counts the whole file, here 2 * 42 = 84 bytes, and goes back to a fixed caption
    // once logging is switched off.
    EXPECT_EQ(w->windowTitle(),
              "log : " + QString::number(2 * line.size()) + " bytes in " + log.noiseLogFile);
    w->writeLogBox()->setChecked(false);
    EXPECT_EQ(w->windowTitle(), "Noise monitor");
}

// ---- Reader status window --------------------------------------------------------

TEST_F(WindowsFixture, ReaderStatusWindowShowsTheRecords)
{
    windows->showReaderStatusWindow(true);
    frmDiagnostics *w = windows->statusWindow();
    ASSERT_TRUE(w);
    windows->showDiagnosticsKiv(QByteArray::fromHex("2005120800A519FD281301F1FF2F0000003FFD"));
    // The time as the system writes it, without a time zone.
    EXPECT_TRUE(QRegularExpression("^reader status at \\d\\d:\\d\\d:\\d\\d$")
                    .match(w->windowTitle())
                    .hasMatch())
        << w->windowTitle().toStdString();
    EXPECT_TRUE(w->text()->toPlainText().contains("27.5dBm"));
    EXPECT_TRUE(w->text()->toPlainText().contains("IO status out:4_2_ in:_3_1"));

    // Nine bytes match no known form, so the record becomes invalid and the window reports an
    // unknown message instead of old values.
    windows->measurement.parseZubStatus(QByteArray(9, '\0'));
    windows->showDiagnosticsJom();
    EXPECT_EQ(w->text()->toPlainText(), "Unknown status/diagnostics message received");

    header16(16, 32, 48, 0x12);
    windows->showDiagnosticsMox(header);
    EXPECT_TRUE(w->text()->toPlainText().startsWith(
        "Errors/warnings :\nNoise level\tTOO NOISY\nRF power calibration error\n"));
    // There are two guards. The outer call ignores a record when the reader is of another type and
    // leaves the text alone, while the form's own method, called directly with that type, empties
    // it.
    identity.deviceType = 0x2027;
    windows->showDiagnosticsMox(header); // not the long-range reader: unchanged
    EXPECT_TRUE(w->text()->toPlainText().startsWith("Errors/warnings :"));
    w->showDiagnosticsMOX210(header, 0x2027);
    EXPECT_TRUE(w->text()->toPlainText().isEmpty());

    // Free channels below the text; a click asks again.
    EXPECT_FALSE(w->FreeChannelsVisible());
    windows->showFreeChannels(" 03   ");
    EXPECT_TRUE(w->FreeChannelsVisible());
    EXPECT_EQ(w->freeChannelsRow()->text(), " 03   ");
    EXPECT_TRUE(w->freeChannelsHeading()->text().startsWith("free channels at "));
    // QRect::bottom() is the last row inside the rectangle, so adding one gives the row where the
    // heading must begin, with no gap or overlap.
    EXPECT_EQ(w->text()->geometry().bottom() + 1, w->freeChannelsHeading()->geometry().top());
    QTest::mouseClick(w->freeChannelsRow(), Qt::LeftButton);
    // The click only passes the request on through the service callback; the list shown does not
    // change by itself.
    EXPECT_EQ(freeChannelRequests, 1);

    // Copy: plain without Shift, rich with it; the whole text without a
    // selection.
    w->copyToClipBoard(false);
    EXPECT_EQ(QApplication::clipboard()->text(), w->text()->toPlainText());
    EXPECT_FALSE(QApplication::clipboard()->mimeData()->hasHtml());
    // One byte with 0x20 is enough for the highlighted test mode line, which gives the rich copy
    // something to carry.
    windows->showDiagnosticsKiv(QByteArray::fromHex("20"));
    w->copyToClipBoard(true);
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasHtml());
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->html().contains("Test Mode"));

    // Only code 5 clears.
    broadcaster.send(CSender::PortChanged);
    // An unrelated broadcast must leave the window alone; the clearing one removes the text and
    // the channel rows and resets the title.
    EXPECT_TRUE(w->FreeChannelsVisible());
    broadcaster.send(CSender::ClearWindows);
    EXPECT_TRUE(w->text()->toPlainText().isEmpty());
    EXPECT_FALSE(w->FreeChannelsVisible());
    EXPECT_EQ(w->windowTitle(), "Reader status");

    windows->showReaderStatusWindow(false);
    EXPECT_FALSE(windows->statusWindow());
}

TEST(DiagnosticsWindows, ModuleRegisters)
{
    // Reads the two registers straight from a message, without opening a window. A message too
    // short for the RF mode gives 0.
    const auto r = DiagnosticsWindows::moduleRegistersOf(
        QByteArray::fromHex("2005120800A519FD281301F1FF2F0000003FFD"));
    EXPECT_EQ(r.rfMode, 8);
    EXPECT_EQ(r.transmitPower, 275);
    EXPECT_EQ(DiagnosticsWindows::moduleRegistersOf(QByteArray::fromHex("00")).rfMode, 0);
}

// ---- Status panel ------------------------------------------------------------------

TEST(ReaderStatusPanelWidget, ShowsThePanel)
{
    ReaderStatusPanel panel;
    int ownerCalls = 0;
    // Set before the widget exists, because the widget puts its own handler in this place and has
    // to pass each change on to the one it found.
    panel.changed = [&ownerCalls] { ++ownerCalls; };
    int refreshes = 0;
    {
        ReaderStatusPanelWidget w(panel, [&refreshes] { ++refreshes; });
        LongRangeStatusRecord r;
        r.flags = 0x02;
        r.power = 20;
        r.temperature = 31;
        r.minNoise = 10;
        r.maxNoise = 50;
        panel.showStatus(r, 0x2026);
        EXPECT_EQ(ownerCalls, 1); // the owner still hears of changes
        // The panel writes numbers in the system's locale, so the expected text is built the same
        // way instead of being fixed to a dot.
        EXPECT_EQ(w.valueLabel(1)->text(), QLocale::system().toString(2.0) + "W");
        EXPECT_EQ(w.valueLabel(2)->text(), "31\u00B0C");
        EXPECT_EQ(w.valueLabel(4)->text(), "40");
        // Flag 0x02 turns the noise value red, while the power value keeps its green.
        EXPECT_TRUE(w.valueLabel(4)->styleSheet().contains("#FF0000"));
        EXPECT_TRUE(w.valueLabel(1)->styleSheet().contains("#008000"));
        EXPECT_EQ(w.valueLabel(5)->text(), "max-min");
        EXPECT_TRUE(w.valueLabel(5)->font().bold());
        EXPECT_EQ(w.valueLabel(6)->text(), "RF-ERROR");
        EXPECT_TRUE(w.showsErrorPicture());
        // The tick empties the values but keeps the error text. It counts as a change as well, so
        // the owner is called a second time.
        panel.timerTick();
        EXPECT_TRUE(w.valueLabel(1)->text().isEmpty());
        EXPECT_EQ(w.valueLabel(6)->text(), "RF-ERROR"); // stays until the next reply
        w.refreshButton()->click();
        EXPECT_EQ(refreshes, 1);
    }
    // The widget is gone by now. The callback must still work and reach the owner once, which
    // makes three calls; a handler left behind by the widget would refer to a destroyed object.
    panel.changed();
    EXPECT_EQ(ownerCalls, 3);
}

// ---- Plot --------------------------------------------------------------------------

TEST_F(WindowsFixture, PlotWindowZoomAndPointer)
{
    // Written before the window opens, since the stored zoom is read when the plot is first shown.
    // 0.5 becomes 50 on the bar.
    ini.WriteString("Plot", "Zoom", "0.5");
    windows->showPlot(QByteArray(100, char(128)));
    frmPlot *p = windows->plotWindow();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->zoomBar()->value(), 50);
    EXPECT_EQ(p->windowTitle(), "yZoom : 0.5");
    EXPECT_TRUE(p->zoomBar()->isHidden());
    p->resize(400, 256);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p));
    EXPECT_EQ(p->zeroLineY(), 128);
    // The flat curve on the zero line, from x = 4 to x = 396.
    const ScaleCanvas *c = p->canvas();
    // The picture is held in device pixels, so window coordinates are multiplied by the ratio
    // before a pixel is read.
    const qreal r = c->ratio();
    EXPECT_EQ(pixel(c, int(200 * r), int(128 * r)), QColor(0, 255, 0));
    EXPECT_NE(pixel(c, int(200 * r), int(100 * r)), QColor(0, 255, 0));

    QTest::keyClick(p, Qt::Key_Plus);
    EXPECT_EQ(p->zoomBar()->value(), 60);
    EXPECT_EQ(p->windowTitle(), "yZoom : 0.6");
    QTest::keyClick(p, Qt::Key_Down);
    // One step moves the line from 0.5 to 0.55 of the height: 256 * 0.55 = 140.8, cut to 140.
    EXPECT_EQ(p->zeroLineY(), int(256 * 0.55f));

    // The pointer shows the sample's value; beyond the last, nothing.
    windows->showPlot(QByteArray::fromHex("0A141E2832"));
    // New data goes into the open window, so the zoom and zero line set by the keys are kept.
    EXPECT_EQ(windows->plotWindow(), p);
    QTest::mousePress(p->canvas(), Qt::LeftButton, {}, QPoint(160, 50));
    EXPECT_TRUE(p->valueLabel()->isVisible());
    EXPECT_EQ(p->valueLabel()->text(), "30"); // 160 / 400 * 5 + 1 = sample 3
    QTest::mouseRelease(p->canvas(), Qt::LeftButton, {}, QPoint(160, 50));
    EXPECT_FALSE(p->valueLabel()->isVisible());
    // 390 / 400 * 5 + 1 = 5.875 rounds to sample 6, one beyond the five present, so no label
    // appears.
    QTest::mousePress(p->canvas(), Qt::LeftButton, {}, QPoint(390, 50));
    EXPECT_FALSE(p->valueLabel()->isVisible());
    // Releasing the right button brings up the zoom bar, which was hidden when the window opened.
    QTest::mouseRelease(p->canvas(), Qt::RightButton, {}, QPoint(390, 50));
    EXPECT_TRUE(p->zoomBar()->isVisible());

    p->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The zoom reached with the keys, not the one loaded at the start, is what remains in the ini
    // file.
    EXPECT_EQ(ini.GetString("Plot", "Zoom", ""), "0.6");
}

TEST_F(WindowsFixture, PlotIgnoresAStoredZoomAboveTheRange)
{
    ini.WriteString("Plot", "Zoom", "12");
    windows->showPlot(QByteArray(3, '\x01'));
    // The upper bound is 10, so 12 is dropped as a whole and not cut to the bound; the zoom stays
    // at 1, which is 100 on the bar.
    EXPECT_EQ(windows->plotWindow()->zoomBar()->value(), 100);
    EXPECT_EQ(windows->plotWindow()->windowTitle(), "yZoom : 1");
}

} // namespace
