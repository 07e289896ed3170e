#pragma once

#include "ConfigReplyHost.h"
#include "FftModel.h"
#include "MsgBox.h"
#include "PlotWindow.h"
#include "ReaderWindows.h"
#include "StatusReplyHost.h"
#include "TagFinderModel.h"
#include "ZubMeasurementRecord.h"
#include "frmDiagnostics.h"
#include "frmDowser.h"
#include "frmFFT.h"
#include "frmHfDiagnostics.h"
#include "frmNoiseMonitor.h"
#include "frmPlot.h"
#include "frmReaderTest.h"
#include "frmSweapTest.h"

#include <optional>

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class AutoLog;
class CIniFile;
class CommandSender;
class ReaderCommands;
class SendWait;
class SpeakerBeep;
class WaitClock;
struct CancelState;
struct ReaderState;
class CSender;
class QMdiArea;
class QTimer;
class QWidget;
class Windows;
struct LongRangeStatusRecord;
struct ReaderIdentity;

// The diagnostics windows of the running program and the records they show:
// the reader status window (an MDI child), the noise monitor and the plot
// window (tool windows owned by the main window), and the program-wide UHF
// measurement record. The reply side and the reader commands reach them
// through the roles they implement; the main window's menu items show and
// unload them.
class DiagnosticsWindows : public QObject,
                           public StatusReplyHost,
                           public ConfigReplyHost,
                           public ReaderWindows,
                           public PlotWindow
{
    Q_OBJECT

public:
    struct Services
    {
        CIniFile *ini = nullptr;
        Windows *placement = nullptr;
        CSender *broadcaster = nullptr;
        AutoLog *log = nullptr;
        // The main window's timerNoise.
        QTimer *noiseTimer = nullptr;
        QMdiArea *mdiArea = nullptr;
        // Owner of the tool windows.
        QWidget *mainWindow = nullptr;
        // The connected reader (device type, firmware) and the long-range
        // status record of the reply side.
        const ReaderIdentity *identity = nullptr;
        const LongRangeStatusRecord *longRange = nullptr;
        std::function<void()> requestFreeChannels;
        std::function<bool(QKeyEvent *)> shortcutKey;
        std::function<bool(QKeyEvent *)> commandKey;
        // The reader status window's popup entry that closes it.
        std::function<void()> hideReaderStatusWindow;

        // The reader's bus (spectrum, HF diagnosis, power sweep, reader
        // test, tag finder).
        CommandSender *sender = nullptr;
        ReaderCommands *commands = nullptr;
        SendWait *sendWait = nullptr;
        ReaderState *state = nullptr;
        CancelState *cancel = nullptr;
        const WaitClock *clock = nullptr;
        MsgBox::Presenter presenter;
        std::function<bool()> connectionOpen;
        // ModFehlerAnzeigen: the power-sweep error and the firmware needed.
        std::function<void()> showPowerSweepError;
        std::function<void(const QString &)> showFirmwareRequired;
        // The reader test's log entry: the append to the log file (its path
        // back), whether the notice is wanted and its "don't show again",
        // the last serial number.
        std::function<QString(const QString &)> appendToLogFile;
        std::function<bool()> logSuccessWanted;
        std::function<void()> logSuccessOff;
        std::function<QString()> lastSerialNumber;
        // The tag dialogs' serial numbers, newest first.
        std::function<QStringList()> serialNumbers;
        // The tone; none: the speaker beep.
        std::function<void(int hz, int ms)> beep;
    };

    explicit DiagnosticsWindows(Services services, QObject *parent = nullptr);
    ~DiagnosticsWindows() override;

    // The UHF measurement record, for the whole run.
    ZubMeasurementRecord measurement;

    // ---- Reader status window ----
    void showReaderStatusWindow(bool shown);
    frmDiagnostics *statusWindow() const { return m_status; }
    bool statusWindowShown() const override { return m_status != nullptr; }
    // The replies show the reader status window's records while it is shown.
    bool readerStatusWindowOption() const override { return statusWindowShown(); }
    void showDiagnosticsOrvik(const LongRangeStatusRecord &record) override;
    void showDiagnosticsMox(const LongRangeStatusRecord &record) override;
    void showDiagnosticsJom() override;
    // A reader module's status message: a fresh record each time.
    void showDiagnosticsKiv(const QByteArray &data) override;
    void showFreeChannels(const QString &text) override;
    void clearStatusWindowText() override;
    void clearFreeChannelsLabel() override;

    // ---- Noise monitor ----
    void showNoiseMonitor(bool shown);
    frmNoiseMonitor *noiseMonitor() const { return m_noise; }
    // noiseMonitorOpen: from the end of loading until unloading.
    bool noiseMonitorOpen() const override { return m_noiseOpen; }
    void setNoiseDiagString(const QString &text) override;
    void showNoiseLevel();
    // The replies' redraw (live or simulated values alike).
    void showNoiseLevel(bool simulation) override;

    // ---- Measurement record and module status ----
    void parseZubStatus(const QByteArray &data) override;
    // A reader module's status reply read into a fresh record.
    static ModuleRegisters moduleRegistersOf(const QByteArray &data);
    ModuleRegisters moduleRegisters(const QByteArray &data) override
    {
        return moduleRegistersOf(data);
    }

    // ---- Plot window ----
    // Shows the window (not modal, owned by the main window) and draws the
    // message's data bytes.
    void showPlot(const QByteArray &data) override;
    frmPlot *plotWindow() const { return m_plot; }

    // ---- Spectrum window ----
    // "&FFT window": brings an open window to the front, else restarts the
    // reader into its measurement application and shows the window; false
    // (and "failed to start FFT") when that fails.
    bool startFft();
    bool fftWindowOpen() const { return m_fft != nullptr; }
    frmFFT *fftWindow() const { return m_fft; }
    void unloadFft();
    FftMeasurement &spectrum() { return *m_spectrum; }

    // ---- HF diagnosis window ----
    // Closes an open window; else opens it when the firmware is above
    // 0x10B, or reports the firmware needed.
    void toggleHfDiagnostics();
    bool hfDiagnosisOpen() const { return m_hf != nullptr; }
    void hfDiagnosisMeasurement(const QByteArray &data);
    frmHfDiagnostics *hfDiagnosisWindow() const { return m_hf; }

    // ---- Power-sweep test ----
    void openPowerSweepTest();
    bool sweepTestRunning() const;
    void sweepNewRead();
    void sweepNewSweap(int transmitPower);
    void sweepStopTest(bool manualStop);
    frmSweapTest *sweepWindow() const { return m_sweep; }

    // ---- Reader test ----
    // The test starts: the window is shown (made when needed) and runs.
    void startReaderTest();
    bool readerTestOpen() const { return m_readerTest != nullptr; }
    void readerTestFinished();
    void readerTestAddZubMessung();
    frmReaderTest *readerTestWindow() const { return m_readerTest; }

    // ---- Tag finder ----
    void showDowser();
    bool tagFinderRunning() const;
    void tagFinderPowerOff(int transmitPower);
    void tagFinderPowerStep(int transmitPower);
    frmDowser *dowserWindow() const { return m_dowser; }

    // Unloads every window (the program ends).
    void unloadAll();

signals:
    // The noise monitor opened or closed: the menu tick and the toolbar
    // button follow.
    void noiseMonitorChanged(bool open);
    // The spectrum window opened or closed (hideMonitor: "Show &monitor"
    // stays disabled while it is open).
    void fftWindowChanged(bool open, bool hideMonitor);
    void hfDiagnosisChanged(bool open);

private:
    NoiseMonitorModel::Sources sources() const;
    qint32 deviceType() const;

    Services m_services;
    QPointer<frmDiagnostics> m_status;
    QPointer<frmNoiseMonitor> m_noise;
    QPointer<frmPlot> m_plot;
    QPointer<frmFFT> m_fft;
    QPointer<frmHfDiagnostics> m_hf;
    QPointer<frmSweapTest> m_sweep;
    QPointer<frmReaderTest> m_readerTest;
    QPointer<frmDowser> m_dowser;
    std::unique_ptr<FftMeasurement> m_spectrum;
    SpeakerBeep *m_speaker = nullptr;
    // modZub's fftChannel and fftSampleRate.
    quint8 m_fftChannel = 1;
    qint32 m_fftSampleRate = 1040;
    bool m_noiseOpen = false;
};
