/*
 * Opens the diagnostics windows and passes reader data on to those that are open. Each window gets
 * a Services struct whose callbacks reach back into m_services, so the windows must not outlive
 * this object. The public measurement record is shared: parseZubStatus() fills it, and the status
 * window, noise monitor and reader test read it, so parsing comes before the calls that display
 * it. Data for a window that is not open is dropped, except plot data, which opens its window.
 */
#include "DiagnosticsWindows.h"

#include "CKIV20.h"
#include "CSender.h"
#include "CancelState.h"
#include "CommandSender.h"
#include "KelvoComm.h"
#include "LongRangeStatusRecord.h"
#include "ReaderCommands.h"
#include "ReaderState.h"
#include "SendWait.h"
#include "SpeakerBeep.h"
#include "WaitUntil.h"
#include "WindowKeys.h"
#include "Windows.h"
#include "frmDowser.h"
#include "frmFFT.h"
#include "frmHfDiagnostics.h"
#include "frmReaderTest.h"
#include "frmSweapTest.h"

#include <QApplication>
#include <QDateTime>
#include <QLocale>

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTextEdit>

namespace {

// The HF diagnosis window needs a firmware above this.
constexpr qint32 HfDiagnosisFirmware = 0x10B;

} // namespace

// The measurement talks to the reader only through the callbacks built here. They look up
// m_services when called, not when created, and cope with a service that is not set.
DiagnosticsWindows::DiagnosticsWindows(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    FftMeasurement::Bus bus;
    bus.send = [this](int cmd, const QByteArray &data) {
        if (m_services.sender)
            m_services.sender->sendBusCommandBytes(cmd, data);
    };
    // Without a wait service the result is -1, as in versionAndWait below.
    bus.waitReplyMatch = [this](double seconds, int cmd, int err) {
        return m_services.sendWait ? m_services.sendWait->waitReplyMatch(seconds, cmd, err) : -1;
    };
    bus.replyData = [this] {
        return m_services.sender ? m_services.sender->dc().msgBufferRx().Value() : QByteArray();
    };
    bus.versionAndWait = [this](double seconds) {
        return m_services.sendWait ? m_services.sendWait->versionAndWait(seconds) : -1;
    };
    bus.deviceType = [this] { return deviceType(); };
    bus.clearCancel = [this] {
        if (m_services.cancel)
            m_services.cancel->cancelRequested = false;
    };
    // The bus is moved away here, so its callbacks have to be complete before this line.
    m_spectrum = std::make_unique<FftMeasurement>(std::move(bus));
    // Without a beep from the caller, a speaker owned by this object takes over. From here on
    // m_services.beep is set, and the tag finder later receives it.
    if (!m_services.beep) {
        m_speaker = new SpeakerBeep(this);
        m_services.beep = [this](int hz, int ms) { m_speaker->beep(hz, ms); };
    }
}

// The windows go first, while m_services still exists: closing the status window saves its
// position through it.
DiagnosticsWindows::~DiagnosticsWindows()
{
    unloadAll();
}

// 0 stands for a device that is not known because no identity was given.
qint32 DiagnosticsWindows::deviceType() const
{
    return m_services.identity ? m_services.identity->deviceType : 0;
}

// Device type and firmware are copied at the time of the call, whereas the measurement goes in as
// a pointer and so shows later messages too.
NoiseMonitorModel::Sources DiagnosticsWindows::sources() const
{
    NoiseMonitorModel::Sources s;
    s.deviceType = deviceType();
    s.firmwareVersion = m_services.identity ? m_services.identity->firmwareVersion : 0;
    s.longRange = m_services.longRange;
    s.measurement = &measurement;
    return s;
}

// ---- Reader status window ----------------------------------------------------

void DiagnosticsWindows::showReaderStatusWindow(bool shown)
{
    // Acts only on a change: showing an open window or hiding an absent one does nothing.
    if (shown && !m_status) {
        frmDiagnostics::Services s;
        s.ini = m_services.ini;
        s.broadcaster = m_services.broadcaster;
        s.requestFreeChannels = m_services.requestFreeChannels;
        s.shortcutKey = m_services.shortcutKey;
        s.commandKey = m_services.commandKey;
        s.hideWindow = m_services.hideReaderStatusWindow;
        m_status = new frmDiagnostics(std::move(s));
        if (m_services.mdiArea) {
            QMdiSubWindow *sub = m_services.mdiArea->addSubWindow(
                m_status, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
            // The subwindow must survive being closed, because the hiding branch below deletes it
            // itself.
            sub->setAttribute(Qt::WA_DeleteOnClose, false);
            sub->show();
        } else {
            m_status->show();
        }
    } else if (!shown && m_status) {
        // The position has to be saved while the window still exists.
        if (m_services.placement)
            m_services.placement->saveWindowPosition(
                m_status, QString::fromLatin1(windowkeys::frmDiagnostics));
        // In the MDI area the parent is the subwindow. Deleting that also deletes the status
        // window as its child, so only a free-standing window is deleted directly.
        if (auto *sub = qobject_cast<QMdiSubWindow *>(m_status->parentWidget())) {
            m_services.mdiArea->removeSubWindow(sub);
            delete sub;
        } else {
            delete m_status;
        }
    }
}

void DiagnosticsWindows::showDiagnosticsOrvik(const LongRangeStatusRecord &record)
{
    if (m_status)
        m_status->showDiagnosticsOrvik(record, deviceType());
}

void DiagnosticsWindows::showDiagnosticsMox(const LongRangeStatusRecord &record)
{
    if (m_status)
        m_status->showDiagnosticsMox(record, deviceType());
}

void DiagnosticsWindows::showDiagnosticsJom()
{
    // Shows the shared record as it stands, so parseZubStatus() has to have taken the message in
    // before.
    if (m_status)
        m_status->showDiagnosticsJom(measurement);
}

void DiagnosticsWindows::showDiagnosticsKiv(const QByteArray &data)
{
    if (!m_status)
        return;
    // The record lives only for this call; unlike measurement, nothing carries over from one
    // message to the next.
    CKIV20 record;
    record.fillStatusInfos(data);
    m_status->showDiagnosticsKiv(record);
}

void DiagnosticsWindows::showFreeChannels(const QString &text)
{
    if (!m_status)
        return;
    // The text is set before the area is made visible, so it does not appear with its previous
    // content.
    m_status->showFreeChannels(text);
    if (!m_status->FreeChannelsVisible())
        m_status->setFreeChannelsVisible(true);
}

void DiagnosticsWindows::clearStatusWindowText()
{
    if (m_status)
        m_status->text()->clear();
}

void DiagnosticsWindows::clearFreeChannelsLabel()
{
    if (m_status)
        m_status->freeChannelsHeading()->clear();
}

// ---- Noise monitor -------------------------------------------------------------

void DiagnosticsWindows::showNoiseMonitor(bool shown)
{
    if (shown) {
        // The window is built, its signal connected and the change announced only when none
        // exists; otherwise it is just brought to the front.
        if (!m_noise) {
            frmNoiseMonitor::Services s;
            s.ini = m_services.ini;
            s.placement = m_services.placement;
            s.noiseTimer = m_services.noiseTimer;
            s.log = m_services.log;
            // Passed as a function so that the monitor gets the current identity and device type
            // with each call, not those from when it was opened.
            s.sources = [this] { return sources(); };
            m_noise = new frmNoiseMonitor(std::move(s), m_services.mainWindow);
            // The main program learns of the closing from this signal, whether the window was
            // closed by showNoiseMonitor(false) or in another way that emits unloaded.
            connect(m_noise, &frmNoiseMonitor::unloaded, this, [this] {
                m_noiseOpen = false;
                emit noiseMonitorChanged(false);
            });
            m_noiseOpen = true;
            emit noiseMonitorChanged(true);
        }
        Windows::bringToFront(m_noise);
    } else if (m_noise) {
        m_noise->close();
    }
}

void DiagnosticsWindows::setNoiseDiagString(const QString &text)
{
    if (m_noise)
        m_noise->setDiagString(text);
}

void DiagnosticsWindows::showNoiseLevel()
{
    // m_noiseOpen is checked as well because it drops as soon as the window reports its unloading,
    // when m_noise may still be set.
    if (m_noise && m_noiseOpen)
        m_noise->ShowNoiseLevel();
}

void DiagnosticsWindows::showNoiseLevel(bool)
{
    // The argument has no influence; this overload only forwards.
    showNoiseLevel();
}

// ---- Records -------------------------------------------------------------------

void DiagnosticsWindows::parseZubStatus(const QByteArray &data)
{
    measurement.parseZubStatus(data);
}

StatusReplyHost::ModuleRegisters DiagnosticsWindows::moduleRegistersOf(const QByteArray &data)
{
    // Decoded into a temporary record, so reading the registers changes neither the shared
    // measurement nor the status window.
    CKIV20 record;
    record.fillStatusInfos(data);
    return {record.registerRfMode(), record.registerTransmitPower()};
}

// ---- Plot ----------------------------------------------------------------------

void DiagnosticsWindows::showPlot(const QByteArray &data)
{
    // The window is made with the first plot message and reused for later ones, which replace its
    // points.
    if (!m_plot)
        m_plot = new frmPlot(m_services.ini, m_services.placement, m_services.mainWindow);
    m_plot->show();
    m_plot->setPoints(data);
}

// ---- Spectrum ------------------------------------------------------------------

bool DiagnosticsWindows::startFft()
{
    // An open window counts as success and no new measurement is started.
    if (m_fft) {
        Windows::bringToFront(m_fft);
        return true;
    }
    QWidget *main = m_services.mainWindow;
    // The main window takes no input from here until the FFT window is up or the failure has been
    // reported. Both paths have to reach the enabling below, so do not return in between.
    if (main)
        main->setEnabled(false);
    // A cancel request left from earlier work must not carry over into this start.
    if (m_services.cancel)
        m_services.cancel->cancelRequested = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = m_spectrum->start();
    // Override cursors are stacked in Qt, so each set needs its own restore, on success and on
    // failure alike.
    QApplication::restoreOverrideCursor();
    if (ok) {
        frmFFT::Services s;
        s.ini = m_services.ini;
        s.placement = m_services.placement;
        s.measurement = m_spectrum.get();
        s.presenter = m_services.presenter;
        // The window cannot see the cancel state itself; this callback and the next set and clear
        // the same flag that the other diagnostics use.
        s.setCancel = [this] {
            if (m_services.cancel)
                m_services.cancel->cancelRequested = true;
        };
        s.clearCancel = [this] {
            if (m_services.cancel)
                m_services.cancel->cancelRequested = false;
        };
        s.sendReset = [this] {
            if (m_services.sender)
                m_services.sender->sendBusCommand(ReaderCommands::CmdReset, {});
        };
        // Channel and sample rate live in this object, so the values outlast the window and the
        // next one starts with pointers to the same settings.
        s.channel = &m_fftChannel;
        s.sampleRate = &m_fftSampleRate;
        m_fft = new frmFFT(std::move(s), main);
        // The pointer is cleared before the signal goes out, so a receiver that calls startFft()
        // at once gets a new window instead of the closing one.
        connect(m_fft, &frmFFT::unloaded, this, [this] {
            m_fft = nullptr;
            emit fftWindowChanged(false, false);
        });
        m_fft->show();
        emit fftWindowChanged(true, m_fft->hidesMonitor());
    } else if (m_services.presenter) {
        m_services.presenter(QStringLiteral("failed to start FFT"), QString(), MsgBox::Critical);
    }
    if (main)
        main->setEnabled(true);
    // After a failed start m_fft is still null and nothing is raised. The window is activated only
    // after the main window has been enabled again.
    if (m_fft) {
        m_fft->raise();
        m_fft->activateWindow();
    }
    return ok;
}

void DiagnosticsWindows::unloadFft()
{
    if (m_fft)
        m_fft->unloadQuietly();
}

// ---- HF diagnosis --------------------------------------------------------------

void DiagnosticsWindows::toggleHfDiagnostics()
{
    // A second call closes the window. The pointer is then reset and the change announced by the
    // unloaded handler below, not here.
    if (m_hf) {
        m_hf->close();
        return;
    }
    const qint32 firmware = m_services.identity ? m_services.identity->firmwareVersion : 0;
    // 0x10B itself is still refused; 0x10C is the first version accepted, which matches the text
    // shown. Without an identity the firmware counts as 0 and is refused too.
    if (firmware <= HfDiagnosisFirmware) {
        if (m_services.showFirmwareRequired)
            m_services.showFirmwareRequired(QStringLiteral("V1.0C"));
        return;
    }
    frmHfDiagnostics::Services s;
    s.placement = m_services.placement;
    // A request goes out only with a command service and a connection that reports itself open;
    // otherwise it is silently skipped, so the window may ask at any time.
    s.request = [this] {
        if (m_services.commands && m_services.connectionOpen && m_services.connectionOpen())
            m_services.commands->requestHfDiagnosis(HfDiagnosisModel::RequestByte);
    };
    s.shortcutKey = m_services.shortcutKey;
    s.commandKey = m_services.commandKey;
    m_hf = new frmHfDiagnostics(std::move(s), m_services.mainWindow);
    connect(m_hf, &frmHfDiagnostics::unloaded, this, [this] {
        m_hf = nullptr;
        emit hfDiagnosisChanged(false);
    });
    Windows::bringToFront(m_hf);
    emit hfDiagnosisChanged(true);
}

void DiagnosticsWindows::hfDiagnosisMeasurement(const QByteArray &data)
{
    if (m_hf)
        m_hf->neueMessung(data);
}

// ---- Power-sweep test ------------------------------------------------------------

void DiagnosticsWindows::openPowerSweepTest()
{
    // The callbacks are set up once, when the window is created; later calls only bring it to the
    // front.
    if (!m_sweep) {
        frmSweapTest::Services s;
        s.placement = m_services.placement;
        s.softTriggerOn = [this] {
            if (m_services.commands)
                m_services.commands->softTriggerOn();
        };
        s.clearCancel = [this] {
            if (m_services.cancel)
                m_services.cancel->cancelRequested = false;
        };
        s.showPowerSweepError = m_services.showPowerSweepError;
        s.shortcutKey = m_services.shortcutKey;
        m_sweep = new frmSweapTest(std::move(s), m_services.mainWindow);
    }
    Windows::bringToFront(m_sweep);
}

bool DiagnosticsWindows::sweepTestRunning() const
{
    // The gate for the three functions below: reads, power steps and stops that arrive while no
    // test runs never reach the window.
    return m_sweep && m_sweep->running();
}

void DiagnosticsWindows::sweepNewRead()
{
    if (sweepTestRunning())
        m_sweep->newRead();
}

void DiagnosticsWindows::sweepNewSweap(int transmitPower)
{
    // The power is in tenths of a dBm: 270 means 27 dBm.
    if (sweepTestRunning())
        m_sweep->newSweap(transmitPower);
}

void DiagnosticsWindows::sweepStopTest(bool manualStop)
{
    if (sweepTestRunning())
        m_sweep->stopTest(manualStop);
}

// ---- Reader test -------------------------------------------------------------------

void DiagnosticsWindows::startReaderTest()
{
    if (!m_readerTest) {
        frmReaderTest::Services s;
        // A pointer to the shared record: the message has to be parsed before
        // readerTestAddZubMessung() is called, or the previous values are logged.
        s.measurement = &measurement;
        s.sendReaderTest = [this] {
            if (m_services.sender)
                m_services.sender->sendBusCommand(ReaderCommands::CmdReaderTest, {});
        };
        s.appendToLogFile = m_services.appendToLogFile;
        s.logSuccessWanted = m_services.logSuccessWanted;
        s.logSuccessOff = m_services.logSuccessOff;
        s.lastSerialNumber = m_services.lastSerialNumber;
        // Evaluated at each call, so an entry carries the time of writing, in the short format of
        // the system locale.
        s.now = [] {
            return QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
        };
        s.mainWindow = m_services.mainWindow;
        // Created without a parent, so no other widget deletes it; unloadAll() has to.
        m_readerTest = new frmReaderTest(std::move(s));
        // Unloading resets both the pointer and the shared flag, so the next start builds a new
        // window.
        connect(m_readerTest, &frmReaderTest::unloaded, this, [this] {
            m_readerTest = nullptr;
            if (m_services.state)
                m_services.state->readerTestActive = false;
        });
        // Centred over the main window.
        if (QWidget *main = m_services.mainWindow)
            m_readerTest->move(main->geometry().center() - m_readerTest->rect().center());
    }
    // Runs on each call, also when the window was already open, so calling again starts the test
    // anew.
    m_readerTest->Start();
    Windows::bringToFront(m_readerTest);
}

void DiagnosticsWindows::readerTestFinished()
{
    if (m_readerTest)
        m_readerTest->fertig();
}

void DiagnosticsWindows::readerTestAddZubMessung()
{
    if (m_readerTest)
        m_readerTest->addZubMessung();
}

// ---- Tag finder ----------------------------------------------------------------------

void DiagnosticsWindows::showDowser()
{
    if (!m_dowser) {
        frmDowser::Services s;
        // Both services are needed: without a way to wait, nothing is sent. The outcome of the
        // wait is not passed back to the tag finder.
        s.sendAndWaitAny = [this](const TagFinderModel::Message &m, double seconds) {
            if (!m_services.sender || !m_services.sendWait)
                return;
            m_services.sender->sendBusCommandBytes(m.cmd, m.data);
            m_services.sendWait->waitForReply(seconds);
        };
        s.sendSelection = [this](const TagFinderModel::Message &m) {
            if (!m_services.sender || !m_services.sendWait || !m_services.state)
                return;
            if (m_services.cancel)
                m_services.cancel->cancelRequested = false;
            // Any reply of the reader to a command 9 ends the wait, with
            // data bytes or without.
            m_services.state->flags.parameterReplyReceived = false;
            // InvalidData is accepted for this one exchange only. The list is emptied again after
            // the wait, or later commands would let that error pass as well.
            m_services.sendWait->setAcceptedErrors({TagFinderModel::InvalidData});
            KelvoComm &dc = m_services.sender->dc();
            dc.setTxCMD(m.cmd);
            // The transmit buffer keeps its content between commands, so it is cleared before the
            // selection bytes are appended.
            dc.msgBufferTx().Clear();
            dc.msgBufferTx().AppendBytes(m.data);
            m_services.sendWait->sendAndWait(m_services.state->flags.parameterReplyReceived);
            m_services.sendWait->setAcceptedErrors({});
        };
        s.waitUntil = [this](const std::function<bool()> &condition) {
            waitUntil(condition, -1, nullptr, m_services.clock);
        };
        s.setCancel = [this](bool on) {
            if (m_services.cancel)
                m_services.cancel->cancelRequested = on;
        };
        s.serialNumbers = m_services.serialNumbers;
        s.beep = m_services.beep;
        s.placement = m_services.placement;
        m_dowser = new frmDowser(std::move(s), m_services.mainWindow);
        // Connected once, together with the creation of the window, so repeated calls do not
        // deliver a broadcast twice. The window is the context object, and Qt drops the connection
        // when it is destroyed.
        if (m_services.broadcaster)
            connect(m_services.broadcaster, &CSender::broadcast, m_dowser, [this](qint16 code) {
                if (m_dowser)
                    m_dowser->broadcast(code);
            });
    }
    Windows::bringToFront(m_dowser);
}

bool DiagnosticsWindows::tagFinderRunning() const
{
    // The same gate as for the sweep test: power messages count only while a search is running.
    return m_dowser && m_dowser->running();
}

void DiagnosticsWindows::tagFinderPowerOff(int transmitPower)
{
    if (tagFinderRunning())
        m_dowser->msgPowerOff(transmitPower);
}

void DiagnosticsWindows::tagFinderPowerStep(int transmitPower)
{
    if (tagFinderRunning())
        m_dowser->msgPowerStep(transmitPower);
}

// Deletes whatever windows are still open. The status window goes through
// showReaderStatusWindow(false) instead, which saves its position and takes it out of the MDI area
// first.
void DiagnosticsWindows::unloadAll()
{
    if (m_hf)
        delete m_hf;
    if (m_fft)
        delete m_fft;
    if (m_sweep)
        delete m_sweep;
    if (m_readerTest)
        delete m_readerTest;
    if (m_dowser)
        delete m_dowser;
    showReaderStatusWindow(false);
    if (m_noise)
        delete m_noise;
    if (m_plot)
        delete m_plot;
}
