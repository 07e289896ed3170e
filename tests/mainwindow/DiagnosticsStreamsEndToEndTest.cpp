// The spectrum, HF diagnosis, reader test, power-sweep and tag finder
// windows in the program as main() builds it, against the simulated
// readers: each is opened by its menu command, talks to the reader through
// the program's bus and shows what the reader sent.

#include "CZub.h"
#include "DiagnosticsWindows.h"
#include "MainCommands.h"
#include "MainMenuBar.h"
#include "OperatorTyping.h"
#include "ProgramRig.h"
#include "RecordEntry.h"
#include "Recorder.h"
#include "ShowHideLog.h"
#include "SimSteppingClock.h"
#include "SteppingClock.h"
#include "UhfSimReader.h"
#include "ZubSettingsWindow.h"
#include "frmDowser.h"
#include "frmFFT.h"
#include "frmHfDiagnostics.h"
#include "frmLogSuccess.h"
#include "frmMessage.h"
#include "frmReaderTest.h"
#include "frmSweapTest.h"
#include "frmZubSettings.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace kelvosim;

constexpr quint16 kUhfReader = 0x2063;
constexpr quint16 kGen2Reader = 0x2101;

DeviceConfig gen2Reader()
{
    DeviceConfig d;
    d.name = QStringLiteral("gen2");
    d.address = 0x3F;
    d.deviceType = kGen2Reader;
    d.family = ReaderFamily::Uhf;
    d.firmwareMajor = 0x01;
    d.firmwareMinor = 0x10;
    TagConfig t;
    t.name = QStringLiteral("epc");
    t.type = 16;
    t.uid = QByteArray::fromHex("300833B2DDD9014000000001");
    d.tags.push_back(t);
    return d;
}

// Frames the simulator heard with this command code.
QList<QByteArray> heard(Simulator &sim, quint8 command)
{
    QList<QByteArray> out;
    for (const RecordEntry &e : sim.recorder().frames(RecordEntry::Direction::Received))
        if (e.frame.size() > 3 && quint8(e.frame.at(3)) == command)
            out << e.frame.mid(4, e.frame.size() - 7); // data, without CRC and stop byte
    return out;
}

// Answers every modal dialog of type T that shows while it lives.
template <typename T>
using ModalAnswer = WhenAnyShown<T>;

// The program started with the tag finder ("-dowser") against a Gen2 reader
// whose tag answers from `tagPower` dBm on, on a stepped clock.
struct FinderRun
{
    // Made before the program, which takes it as its clock.
    SteppingClock clock{1};
    ProgramRig p;

    FinderRun(int tagPower, const QString &name)
        : p(withTagPower(tagPower), LinkKind::TcpServer, QString(), name, &clock,
            QStringLiteral("-dowser"))
    {}

    static DeviceConfig withTagPower(int tagPower)
    {
        DeviceConfig d = gen2Reader();
        d.finderTagPower = tagPower;
        return d;
    }

    // Starts the program, lets the start's traffic settle and opens the
    // finder from its menu item; null (with the failure recorded) when any
    // of it does not happen. The start ends with the reply to the region
    // request that follows a Gen2 reader's version: it fills the version
    // line and pops up the version tip, which this platform activates as it
    // shows (no window manager does). The finder opens after that, as the
    // operator opens it once the program has started: a tip popping up
    // while the finder's activation is on its way would take it.
    frmDowser *open()
    {
        EXPECT_TRUE(p.started);
        if (!p.started)
            return nullptr;
        p.start();
        if (!p.waitFor([&] { return p.app->readerState.identity.deviceType == kGen2Reader; })) {
            ADD_FAILURE() << "the Gen2 reader was not seen";
            return nullptr;
        }
        p.settleOnTheLine(clock);
        if (!p.waitFor([&] { return !p.versionLine().isEmpty(); })) {
            ADD_FAILURE() << "the start did not end with the version line";
            return nullptr;
        }
        if (!p.window->commands().commands.run(QStringLiteral("mnuShowDowserWindow"))) {
            ADD_FAILURE() << "\"Dowser\" did not run";
            return nullptr;
        }
        return p.window->diagnostics().dowserWindow();
    }
};

} // namespace

TEST(DiagnosticsStreamsEndToEnd, SpectrumWindowHoldsTheReadersSpectrum)
{
    DeviceConfig d = uhfSimReader(kUhfReader, 0x118, QByteArray());
    // The simulated reader is silent for its restart time after the boot
    // loader's reset, and the program asks until it answers again: both on
    // one stepped time, so the asks that go unanswered are idle time passed.
    SimSteppingClock clock(1);
    ProgramRig p(d, LinkKind::TcpServer, QString(), QStringLiteral("diagfft"), &clock,
                 QStringLiteral("-fft"));
    ASSERT_TRUE(p.started);
    p.sim->clock().setManual(true);
    clock.sim = p.sim.get();
    p.start();
    ASSERT_TRUE(p.waitFor([&] { return p.app->readerState.identity.deviceType == kUhfReader; }));
    p.settleOnTheLine(clock);
    MainCommands &commands = p.window->commands();
    QAction *item = commands.menus().action(QStringLiteral("mnuShowFFT"));
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->isVisible());
    EXPECT_TRUE(item->isEnabled());

    // Through the boot loader into the measurement application.
    ASSERT_TRUE(commands.commands.run(QStringLiteral("mnuShowFFT")));
    DiagnosticsWindows &diag = p.window->diagnostics();
    frmFFT *w = diag.fftWindow();
    ASSERT_TRUE(w) << p.boxes.join('\n').toStdString();
    EXPECT_EQ(p.app->readerState.identity.deviceType, FftModel::MeasurementType);
    // The options frame is as large as its rows: the sample rate is not cut.
    auto *rate = w->findChild<QComboBox *>(QStringLiteral("cbSampleRate"));
    ASSERT_NE(rate, nullptr);
    ASSERT_GT(rate->count(), 0);
    rate->parentWidget()->show();
    rate->parentWidget()->layout()->activate();
    EXPECT_GE(rate->width(), rate->sizeHint().width()) << rate->currentText().toStdString();
    EXPECT_TRUE(item->isChecked());
    EXPECT_TRUE(p.window->isEnabled());
    EXPECT_FALSE(commands.menus().action(QStringLiteral("mnuMonitor"))->isEnabled());
    EXPECT_FALSE(p.app->settings.showMonitor);
    const QList<QByteArray> resets = heard(*p.sim, 1);
    ASSERT_GE(resets.size(), 2);
    EXPECT_EQ(resets.first(), QByteArray::fromHex("BBBB"));
    EXPECT_EQ(resets.last(), QByteArray::fromHex("AAAA01"));

    // One tick: the start and sixteen blocks, 256 points.
    w->timer()->stop();
    w->tick();
    const QList<QByteArray> spectrum = heard(*p.sim, 16);
    ASSERT_EQ(spectrum.size(), 17);
    EXPECT_EQ(spectrum.first(), QByteArray::fromHex("02F000021004"
                                                    "01"));
    EXPECT_EQ(spectrum.last(), QByteArray::fromHex("04F01000"));
    for (int i = 1; i <= FftModel::Points; ++i)
        ASSERT_NE(w->fftPunkt(i), 0) << i;
    EXPECT_EQ(w->fftPunkt(129), 3000);
    EXPECT_EQ(w->fftPunkt(2), 100 + 7 * 2);
    const FftModel::Peak peak = w->model().peak(false);
    EXPECT_EQ(peak.index, 129);
    EXPECT_EQ(w->model().frequencyText(peak.index), "260 kHz");

    // The drawing names the peak once the window was activated.
    w->peakBox()->setChecked(true);
    w->activateWindow();
    QApplication::setActiveWindow(w);
    ASSERT_TRUE(p.waitFor([&] { return w->isActiveWindow(); }));
    w->drawFFT();
    EXPECT_EQ(w->peakText(), "260 kHz");

    // A second command brings it to the front; closing with Yes resets the
    // reader.
    ASSERT_TRUE(commands.commands.run(QStringLiteral("mnuShowFFT")));
    EXPECT_EQ(diag.fftWindow(), w);
    p.boxAnswer = MsgBox::Yes;
    w->close();
    EXPECT_FALSE(diag.fftWindowOpen());
    EXPECT_FALSE(item->isChecked());
    ASSERT_TRUE(p.waitFor([&] { return heard(*p.sim, 1).last().isEmpty(); }));
    EXPECT_TRUE(p.boxes.contains("send CMD_reset to reader ?"));
    // After its restart the reader is the UHF reader again.
    p.sim->clock().advance(d.restartMs);
    p.app->readerCommands.requestVersion();
    EXPECT_TRUE(p.waitFor([&] { return p.app->readerState.identity.deviceType == kUhfReader; }))
        << std::hex << p.app->readerState.identity.deviceType;
}

TEST(DiagnosticsStreamsEndToEnd, HfDiagnosisPollsAndCharts)
{
    ProgramRig p(gen2Reader(), LinkKind::TcpServer, QString(), QStringLiteral("diaghf"));
    ASSERT_TRUE(p.started);
    p.start();
    ASSERT_TRUE(p.waitFor([&] { return p.app->readerState.identity.deviceType == kGen2Reader; }));
    MainCommands &commands = p.window->commands();
    QAction *item = commands.menus().action(QStringLiteral("mnuViewHfDiagnostics"));
    ASSERT_TRUE(item);
    EXPECT_TRUE(p.waitFor([&] { return item->isEnabled(); }))
        << commands.model().item(QStringLiteral("mnuViewHfDiagnostics")).enabled;
    ASSERT_TRUE(commands.commands.run(QStringLiteral("mnuViewHfDiagnostics")));
    DiagnosticsWindows &diag = p.window->diagnostics();
    frmHfDiagnostics *w = diag.hfDiagnosisWindow();
    ASSERT_TRUE(w);
    EXPECT_TRUE(item->isChecked());
    EXPECT_EQ(w->windowTitle(), "HF Diagnosis (power [dBm] / channel)");
    // The simulator's measurement: 4 channels at 10, 20, 30, 40.
    ASSERT_TRUE(p.waitFor([&] { return w->model().channelCount() == 4; }));
    EXPECT_EQ(w->model().spacing(), 10000);
    EXPECT_TRUE(w->valuesText()->toPlainText().endsWith("4,-88\n"))
        << w->valuesText()->toPlainText().toStdString();
    // Each accepted reply asks again at once.
    ASSERT_TRUE(p.waitFor([&] { return heard(*p.sim, 17).size() >= 3; }));
    EXPECT_EQ(heard(*p.sim, 17).first(), QByteArray(1, char(0xFF)));

    ASSERT_TRUE(commands.commands.run(QStringLiteral("mnuViewHfDiagnostics")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(diag.hfDiagnosisOpen());
    EXPECT_FALSE(item->isChecked());
}

TEST(DiagnosticsStreamsEndToEnd, HfDiagnosisWindowTakesTheOneKeyReaderCommands)
{
    ProgramRig p(gen2Reader(), LinkKind::TcpServer, QString(), QStringLiteral("diaghfkeys"));
    ASSERT_TRUE(p.started);
    p.start();
    ASSERT_TRUE(p.waitFor([&] { return p.app->readerState.identity.deviceType == kGen2Reader; }));
    ASSERT_TRUE(p.window->commands().commands.run(QStringLiteral("mnuViewHfDiagnostics")));
    frmHfDiagnostics *w = p.window->diagnostics().hfDiagnosisWindow();
    ASSERT_TRUE(w);
    // A typed "v" in the window asks for the version, "+" switches the
    // soft trigger on, as they do in the main window.
    const qsizetype versions = heard(*p.sim, 2).size();
    QTest::keyClick(w, Qt::Key_V);
    ASSERT_TRUE(p.waitFor([&] { return heard(*p.sim, 2).size() == versions + 1; }));
    const qsizetype triggers = heard(*p.sim, 133).size();
    QTest::keyClick(w, Qt::Key_Plus, Qt::NoModifier);
    ASSERT_TRUE(p.waitFor([&] { return heard(*p.sim, 133).size() == triggers + 1; }));
    EXPECT_EQ(heard(*p.sim, 133).last(), QByteArray(1, char(0xFF)));
    ASSERT_TRUE(p.window->commands().commands.run(QStringLiteral("mnuViewHfDiagnostics")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(DiagnosticsStreamsEndToEnd, HfDiagnosisNeedsFirmwareAboveOneZeroB)
{
    DeviceConfig d = gen2Reader();
    d.firmwareMinor = 0x0B;
    ProgramRig p(d, LinkKind::TcpServer, QString(), QStringLiteral("diaghfold"));
    ASSERT_TRUE(p.started);
    p.start();
    ASSERT_TRUE(p.waitFor([&] { return p.app->readerState.identity.deviceType == kGen2Reader; }));
    QStringList texts;
    ModalAnswer<frmMessage> box([&](frmMessage *b) {
        texts << b->lblMessage()->text();
        b->OKButton()->click();
    });
    ASSERT_TRUE(p.window->commands().commands.run(QStringLiteral("mnuViewHfDiagnostics")));
    EXPECT_FALSE(p.window->diagnostics().hfDiagnosisOpen());
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].contains("V1.0C or later")) << texts[0].toStdString();
}

TEST(DiagnosticsStreamsEndToEnd, PowerSweepTableFromTheReadersSweep)
{
    DeviceConfig d = gen2Reader();
    d.powerSweep = {{275, 12}, {250, 3}, {225, 0}};
    ProgramRig p(d, LinkKind::TcpServer, QString(), QStringLiteral("diagsweep"));
    ASSERT_TRUE(p.started);
    p.start();
    ASSERT_TRUE(p.waitFor([&] { return p.app->readerState.identity.deviceType == kGen2Reader; }));
    MainCommands &commands = p.window->commands();
    ASSERT_TRUE(commands.commands.run(QStringLiteral("mnuPowerSweapReadTest")));
    frmSweapTest *w = p.window->diagnostics().sweepWindow();
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->stopButton()->isEnabled());
    w->startButton()->click();
    ASSERT_TRUE(p.waitFor([&] { return !w->running(); })) << p.boxes.join('\n').toStdString();
    EXPECT_EQ(heard(*p.sim, 133).value(0), QByteArray(1, char(0xFF)));
    EXPECT_EQ(w->resultText()->toPlainText(),
              "Scan\tdBm\treadings\n1\t27.5\t12\n2\t25\t3\n3\t22.5\t0");
    EXPECT_EQ(w->windowTitle(), "test result");
    EXPECT_TRUE(w->startButton()->isEnabled());
    EXPECT_FALSE(p.boxes.contains("We did not receive test messages from the reader."));
}

TEST(DiagnosticsStreamsEndToEnd, ReaderTestListsAndLogsTheResults)
{
    QByteArray image;
    for (int i = 0; i < CZub::LongLength; ++i)
        image.append(char(quint8(0x30 + i * 3)));
    image[15] = char(0x82); // TEST mode
    DeviceConfig d = uhfSimReader(kUhfReader, 0xFFFF, image);
    d.readerTest = true;
    d.readerTestSteps = {{10, 95}, {15, 98}, {20, 100}};
    ProgramRig p(d, LinkKind::TcpServer, QString(), QStringLiteral("diagreadertest"));
    ASSERT_TRUE(p.started);
    p.start();
    ASSERT_TRUE(p.waitFor([&] { return p.app->readerState.identity.deviceType == kUhfReader; }));
    p.app->commandSender.sendBusCommand(9, {2, 0x41});
    ZubSettingsWindow &settings = p.window->zubSettings();
    ASSERT_TRUE(p.waitFor([&] { return settings.window() && settings.window()->isVisible(); }));
    ASSERT_TRUE(settings.window()->cmdStartTest->isEnabled());
    settings.window()->cmdStartTest->click();

    DiagnosticsWindows &diag = p.window->diagnostics();
    frmReaderTest *w = diag.readerTestWindow();
    ASSERT_TRUE(w);
    ASSERT_TRUE(p.waitFor([&] { return w->windowTitle() == "reader test complete"; }));
    EXPECT_FALSE(p.window->isEnabled());
    ASSERT_EQ(w->list()->count(), 3);
    EXPECT_EQ(w->list()->item(0)->text(), "power setting:10\tcurrent power:27\tsuccesful scans:95");
    EXPECT_EQ(w->list()->currentRow(), 2);
    EXPECT_TRUE(w->newTestButton()->isEnabled());
    EXPECT_TRUE(w->saveButton()->isEnabled());

    // The log entry with a comment; the notice names the records.
    QString notice;
    ModalAnswer<QInputDialog> comment([](QInputDialog *box) {
        box->setTextValue(QStringLiteral("line 4"));
        box->accept();
    });
    ModalAnswer<frmLogSuccess> success([&](frmLogSuccess *box) {
        notice = box->findChild<QLabel *>() ? box->findChild<QLabel *>()->text() : QString();
        box->accept();
    });
    w->saveButton()->click();
    EXPECT_EQ(comment.shown, 1);
    EXPECT_EQ(success.shown, 1);
    QFile log(p.app->autoLog.autoLogFile);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << p.app->autoLog.autoLogFile.toStdString();
    const QString text = QString::fromLatin1(log.readAll());
    EXPECT_TRUE(text.contains("\r\nline 4\r\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("10\t95\r\n15\t98\r\n20\t100\r\n")) << text.toStdString();

    // A new test adds to the list; closing gives the main window back.
    w->newTestButton()->click();
    ASSERT_TRUE(p.waitFor([&] { return w->list()->count() == 6; }));
    ASSERT_TRUE(p.waitFor([&] { return w->newTestButton()->isEnabled(); }));
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(diag.readerTestOpen());
    EXPECT_TRUE(p.window->isEnabled());
}

TEST(DiagnosticsStreamsEndToEnd, TagFinderSingleShotEndsWithGoEnabled)
{
    FinderRun run(15, QStringLiteral("diagfinder"));
    ProgramRig &p = run.p;
    // The status records reach the finder only with the reader status
    // window option on or a run going; the run is enough.
    frmDowser *w = run.open();
    ASSERT_TRUE(w);
    QAction *item = p.window->commands().menus().action(QStringLiteral("mnuShowDowserWindow"));
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->isVisible());
    // The serial number's label names its box ("&" is its key, not shown),
    // and the box keeps a typed prefix of a listed number.
    auto *serial = w->findChild<QComboBox *>(QStringLiteral("cbSerialNumber"));
    ASSERT_NE(serial, nullptr);
    QLabel *serialLabel = nullptr;
    for (QLabel *label : w->findChildren<QLabel *>())
        if (label->text().contains(QStringLiteral("Serial number of the transponder")))
            serialLabel = label;
    ASSERT_NE(serialLabel, nullptr);
    EXPECT_EQ(serialLabel->buddy(), serial);
    serial->addItem(QStringLiteral("E2001234"));
    ASSERT_TRUE(testsupport::typeIntoCombo(serial, QStringLiteral("E2")));
    EXPECT_EQ(serial->currentText(), "E2");
    serial->setEditText(QString());
    QList<std::pair<int, int>> tones;
    w->singleShotBox()->setChecked(true);

    // The finder's configuration, then one trigger: the tag answers at full
    // power, so the finder goes on to step 1 and the run ends.
    w->goButton()->click();
    EXPECT_TRUE(w->goButton()->isEnabled());
    EXPECT_FALSE(w->running());
    QStringList log;
    for (int i = 0; i < w->logList()->count(); ++i)
        log << w->logList()->item(i)->text();
    EXPECT_EQ(log.first(), "schalte auf maxpower");
    EXPECT_TRUE(log.contains("trigger senden"));
    EXPECT_TRUE(log.contains("power step 270"));
    EXPECT_TRUE(log.contains("TAG gelesen"));
    EXPECT_TRUE(log.contains("POWER OFF at 270"));
    EXPECT_EQ(log.last(), "schalte auf stufe 1") << log.join('|').toStdString();
    EXPECT_EQ(w->model().state(), TagFinderModel::RunStep1);
    EXPECT_EQ(w->powerLabel()->text(), "270");
    EXPECT_TRUE(w->powerLabel()->isEnabled());
    // The finder's messages (the region request of the start aside).
    QList<QByteArray> config = heard(*p.sim, 9);
    config.removeIf([](const QByteArray &m) { return m.startsWith('\x8F'); });
    const QList<QByteArray> expected = {
        QByteArray::fromHex("8A1604"),       QByteArray::fromHex("8A1C03011B"),
        QByteArray::fromHex("8A1C100114"),   QByteArray::fromHex("8A1C110102"),
        QByteArray::fromHex("8A1C12011B"),   QByteArray::fromHex("8A1C0502C800"),
        QByteArray::fromHex("801C0302A00F"), QByteArray::fromHex("8A1204")};
    EXPECT_EQ(config, expected);
}

namespace {

// The finder's log as one list of lines.
QStringList finderLog(frmDowser *w)
{
    QStringList log;
    for (int i = 0; i < w->logList()->count(); ++i)
        log << w->logList()->item(i)->text();
    return log;
}

} // namespace

TEST(DiagnosticsStreamsEndToEnd, TagFinderRunsOnThroughItsStepsAndTriggersAgain)
{
    // The tag answers from 2 dBm on: each sweep narrows the range, down to
    // the third step, whose sweeps end closer than 5 dBm.
    FinderRun run(2, QStringLiteral("diagfinderrun"));
    ProgramRig &p = run.p;
    frmDowser *w = run.open();
    ASSERT_TRUE(w);
    w->setStepCount(3);
    w->stepField(2, 0)->setText(QStringLiteral("2"));

    // The run goes on by itself; the fifth sweep's end is where this test
    // stops it (or, should the run stall, the deadline).
    int sweeps = 0;
    QObject::connect(w->logList()->model(), &QAbstractItemModel::rowsInserted, w, [&] {
        const QString line = w->logList()->item(w->logList()->count() - 1)->text();
        if (line.startsWith(QStringLiteral("POWER OFF at ")) && ++sweeps == 5)
            w->cancelFinder();
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, w, &frmDowser::cancelFinder);
    deadline.start(ProgramRig::WaitMs);
    w->goButton()->click();
    EXPECT_TRUE(deadline.isActive()) << "the run stalled";
    deadline.stop();

    const QStringList log = finderLog(w);
    QStringList path;
    for (const QString &line : log)
        if (line.startsWith(QStringLiteral("schalte")) ||
            line.startsWith(QStringLiteral("POWER")) || line.startsWith(QStringLiteral("trigger")))
            path << line;
    const QStringList expected = {"schalte auf maxpower", "trigger senden", "POWER OFF at 270",
                                  "schalte auf stufe 1",  "trigger senden", "POWER OFF at 200",
                                  "schalte auf stufe 2",  "trigger senden", "POWER OFF at 100",
                                  "schalte auf stufe 3",  "trigger senden", "POWER OFF at 20",
                                  "trigger senden",       "POWER OFF at 20"};
    EXPECT_EQ(path, expected) << log.join('|').toStdString();
    EXPECT_EQ(w->model().state(), TagFinderModel::RunStep3);
    EXPECT_TRUE(w->goButton()->isEnabled());
    EXPECT_FALSE(w->running());
    // Closer than 5 dBm the bar stands full; it is not red.
    EXPECT_EQ(w->powerLabel()->text(), "20");
    EXPECT_FALSE(w->barRed());
    // Five triggers reached the reader.
    EXPECT_EQ(heard(*p.sim, 133).size(), 5);
}

TEST(DiagnosticsStreamsEndToEnd, TagFinderSelectionEndsItsWaitOnAReplyWithData)
{
    // This reader answers the selection messages with data bytes, as it
    // answers a configuration request.
    FinderRun run(15, QStringLiteral("diagfinderselect"));
    ProgramRig &p = run.p;
    ASSERT_TRUE(p.started);
    SimDevice *reader = p.sim->device(0);
    const CommandHandler config = reader->handler(9);
    ASSERT_TRUE(config);
    reader->setHandler(9, [config](SimDevice &device, const SimCommand &c) {
        const quint8 area = c.data.isEmpty() ? 0 : quint8(c.data.at(0));
        if (area != 0x99 && area != 0xA0)
            return config(device, c);
        SimReply r;
        r.cmd = c.cmd;
        r.data = c.data.left(2);
        return std::optional<SimReply>(r);
    });
    frmDowser *w = run.open();
    ASSERT_TRUE(w);
    w->serialBox()->setEditText(QStringLiteral("E2001234"));
    w->select();
    // Each message went out once: its reply ended the wait.
    QList<QByteArray> selection = heard(*p.sim, 9);
    selection.removeIf(
        [](const QByteArray &m) { return !m.startsWith('\x99') && !m.startsWith('\xA0'); });
    ASSERT_EQ(selection.size(), 2) << selection.size();
    EXPECT_EQ(selection[0], QByteArray::fromHex("991C000C2000040001200001E2001234"));
    EXPECT_EQ(selection[1], QByteArray::fromHex("A01C0A0400060100"));
}
