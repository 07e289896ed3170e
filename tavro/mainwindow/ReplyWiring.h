#pragma once

#include "ConfigReplyHost.h"
#include "ReaderMessageWindow.h"
#include "ReaderReplyHost.h"
#include "ReaderStatusLine.h"
#include "ReaderWindows.h"
#include "StatusReplyHost.h"

#include <QByteArray>
#include <QStringList>
#include <QTimer>

#include <functional>

class DiagnosticsWindows;
struct MainSettings;
class ReaderStatusLine;
class ReplyWindowView;
class TavroApp;

// Attaches the reply side to the running program: the application's reply
// objects get their services, the bus reply dispatcher hears the reader bus
// control, the ASCII replies the plain serial port. It also answers what the
// reply side asks of windows that later subsystems bring (data window,
// diagnostics and configuration windows, polling, sounds) with plain
// defaults: data-window lines are kept in a list, flags of windows that do
// not exist read false. The main window hands in its status line and its
// reply view; without them (headless) the version label and the status
// line are kept here.
class ReplyWiring : public ReaderReplyHost,
                    public ReaderStatusLine,
                    public ConfigReplyHost,
                    public StatusReplyHost,
                    public ReaderMessageWindow,
                    public ReaderWindows
{
public:
    // The data-window lines kept, newest last.
    static constexpr int MaxDataLines = 1000;
    // The region step runs this long after the version reply, from the
    // event loop.
    static constexpr int RegionTimerMs = 1;

    explicit ReplyWiring(TavroApp &app);
    ~ReplyWiring() override;

    // The window's status line and reply view; null to let go of them.
    void setViews(ReaderStatusLine *statusLine, ReplyWindowView *view);
    // The start of the configuration program and its "not found" message,
    // which the main window provides; none without a window.
    struct StelvaneHandlers
    {
        std::function<void()> startStelvane;
        std::function<bool()> showConfigToolMissing;
    };
    void setStelvaneHandlers(StelvaneHandlers handlers) { m_stelvane = std::move(handlers); }
    // The diagnostics windows (reader status window, noise monitor, plot)
    // that the status, free-channel and plot replies reach; null to let go.
    void setDiagnostics(DiagnosticsWindows *diagnostics) { m_diagnostics = diagnostics; }
    // Takes the reply handlers' settings from the loaded main settings.
    void applySettings(const MainSettings &settings);

    // What the defaults keep.
    const QStringList &dataLines() const { return m_dataLines; }
    QString statusText() const { return m_statusText; }
    bool readerStatusWindowOptionOn() const { return m_statusWindowOption; }

    // Hides the version tip (the version request does before it clears the
    // label).
    void versionsTipHide();
    // Empties the version label kept without a window.
    void clearVersionLabel() { m_versionLabel.clear(); }

    // ReaderReplyHost
    bool mainWindowVisible() const override;
    void showUnexpectedData(const QString &frameHex) override;
    void logData(const QString &line) override;
    void trace(const QString &line) override;
    bool busPollingRunning() const override;
    void retriggerPolling() override;
    // The user-command scheduler runs with the stress test ticked.
    bool stressTestRunning() const override;
    void restartUserTimer(int intervalMs) override;
    void showBusErrorLine(const QString &line) override;
    // The connection handling shows the closed connection itself.
    void connectionClosedByRemote() override {}
    bool readerTestOpen() const override { return false; }
    void readerTestFinished() override {}
    void showPlot(const QByteArray &data) override;
    void dataToList(const QString &line) override;
    void dataAddItem(const QString &line) override;
    void showSerialNumber(int tagType, const QString &serialHex, const QString &suffix) override;
    void addSerialNumber(const QString &serialHex, int tagType) override;
    QString decodedEpcText(const TagRecord &) override { return QString(); }
    void sweepTestNewRead() override {}
    int uidPrefixToFamily(const QString &serial) const override;
    void playEventSound(int event) override;
    void showReaderSettingsWindow() override;
    // The register's "SNR" bit (byte 2 bit 0), as the settings window shows it.
    bool configSnrOption() const override;
    QString versionLabel() const override;
    void setVersionLabel(const QString &line) override;
    void popUpVersionTip(const QString &modelName) override;
    void updateUiState() override;
    void broadcast(int code) override;
    void unloadWindow(Window window) override;
    void setUhfConfigDevice(qint32 deviceType, qint32 firmwareVersion) override;
    void setConcentratorFirmware(qint32 firmwareVersion) override;
    void readerStatusWindowOptionOff() override;
    void applyReaderStatusWindow() override {}
    void readerSettingsShowFilter(bool markModified) override;
    void readerSettingsMakeInvalid() override;
    void startRegionCodeTimer() override { m_regionTimer.start(); }
    bool pollingRunActive() const override;
    bool quickSearchActive() const override;
    void pollingShowVersion(qint32 deviceType, qint32 deviceSubType, const QString &serialHex,
                            const QString &serialDec5, const QString &line) override;
    void quickSearchAddDevice(qint32 deviceType, qint32 deviceSubType, int source,
                              const QString &line) override;

    // ReaderStatusLine
    void showAck(const QString &text, int sound) override;
    void showError(const QString &text, int sound) override;
    void showSuccess(const QString &text, int sound) override;

    // ConfigReplyHost
    // With the diagnostics windows: whether the reader status window is shown
    // (the menu entry shows and unloads it).
    bool readerStatusWindowOption() const override;
    bool hfDiagnosisOpen() const override { return false; }
    void hfDiagnosisMeasurement(const QByteArray &) override {}
    void showFreeChannels(const QString &text) override;
    void setMaxPendingMessages(int count) override;
    bool zubConfigReceived(const QByteArray &data) override;
    void showZubSettings() override;
    void showZubPowerTable(const QByteArray &) override {}
    void hobConfigReceived(const QByteArray &valueBytes, int position) override;
    void showReaderConfigFromBytes(const QByteArray &data) override;
    void showReaderConfigFromHexText(const QString &text) override;
    void unloadReaderSettings() override;

    // StatusReplyHost
    bool noiseMonitorOpen() const override;
    bool sweepTestRunning() const override { return false; }
    bool tagFinderRunning() const override { return false; }
    void showDiagnosticsOrvik(const LongRangeStatusRecord &record) override;
    void showDiagnosticsMox(const LongRangeStatusRecord &record) override;
    void showDiagnosticsJom() override;
    void showDiagnosticsKiv(const QByteArray &data) override;
    void setNoiseDiagString(const QString &text) override;
    void showNoiseLevel(bool simulation) override;
    void parseZubStatus(const QByteArray &data) override;
    void readerTestAddZubMessung() override {}
    ModuleRegisters moduleRegisters(const QByteArray &data) override;
    void sweepNewSweap(int) override {}
    void sweepStopTest(bool) override {}
    void tagFinderPowerOff(int) override {}
    void tagFinderPowerStep(int) override {}

    // ReaderMessageWindow
    void resetCursor() override;
    void playSystemSound(const QString &) override {}
    void showMessage(const QString &title, const QString &text) override;
    void showPlainMessage(const QString &title, const QString &text) override;
    void activateMainWindow() override;

    // ReaderWindows (the programming-information request's busy dialog)
    bool statusWindowShown() const override;
    void clearStatusWindowText() override;
    void clearFreeChannelsLabel() override;
    bool stelvaneAvailable() const override;
    void startStelvane() override;
    bool showConfigToolMissing() override;
    bool configurationEnable() const override;
    void requestHobConfiguration() override;
    void showBusyInfo(const QString &caption, const QString &status) override;
    void hideBusyInfo() override;

private:
    void setStatus(const QString &text);
    void keepDataLine(const QString &line);
    void message(const QString &title, const QString &text, bool infoImage);

    TavroApp &m_app;
    ReaderStatusLine *m_statusLine = nullptr;
    ReplyWindowView *m_view = nullptr;
    QMetaObject::Connection m_asciiConnection;
    QTimer m_regionTimer;
    QTimer m_statusPanelTimer;
    QStringList m_dataLines;
    QString m_versionLabel;
    QString m_statusText;
    bool m_statusWindowOption = false;
    StelvaneHandlers m_stelvane;
    DiagnosticsWindows *m_diagnostics = nullptr;
};
