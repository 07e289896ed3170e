#pragma once

#include "ConfigReplies.h"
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
// control, the ASCII replies the plain serial port. The roles the replies
// need are answered by their owners: the data window's lines, serial
// numbers and sounds by the views, the polling and detection by the bus
// devices, the register and its window by the reader configuration, the UHF
// image by its owner, the diagnostics windows and the EPC decoding by
// DiagnosticsLaterWindows.
// What is left here is the main window's part (version label, status line,
// boxes, busy dialog), the diagnostics windows it hands in, and the program's
// trace, log, user timer and broadcaster. The main window hands in its
// status line and its reply view; without them (headless) the version label
// and the status line are kept here.
class ReplyWiring : public ReaderReplyHost,
                    public ReaderStatusLine,
                    public ConfigReplyHost,
                    public StatusReplyHost,
                    public ReaderMessageWindow,
                    public ReaderWindows
{
public:
    // The name the window registry knows a window by.
    static QString windowName(Window window);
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

    // What the headless defaults keep.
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
    // The user-command scheduler runs with the stress test ticked.
    bool stressTestRunning() const override;
    void restartUserTimer(int intervalMs) override;
    void showBusErrorLine(const QString &line) override;
    void showPlot(const QByteArray &data) override;
    QString versionLabel() const override;
    void setVersionLabel(const QString &line) override;
    void popUpVersionTip(const QString &modelName) override;
    void updateUiState() override;
    void broadcast(int code) override;
    // Through the window registry, by the window's name.
    void unloadWindow(Window window) override;
    void setConcentratorFirmware(qint32 firmwareVersion) override;
    void readerStatusWindowOptionOff() override;
    // The option off: the reader status window goes.
    void applyReaderStatusWindow() override;
    void startRegionCodeTimer() override { m_regionTimer.start(); }

    // ReaderStatusLine
    void showAck(const QString &text, int sound) override;
    void showError(const QString &text, int sound) override;
    void showSuccess(const QString &text, int sound) override;

    // ConfigReplyHost
    // With the diagnostics windows: whether the reader status window is shown
    // (the menu entry shows and unloads it).
    bool readerStatusWindowOption() const override;
    void showFreeChannels(const QString &text) override;
    void hobConfigReceived(const QByteArray &valueBytes, int position) override;

    // StatusReplyHost
    bool noiseMonitorOpen() const override;
    void showDiagnosticsOrvik(const LongRangeStatusRecord &record) override;
    void showDiagnosticsMox(const LongRangeStatusRecord &record) override;
    void showDiagnosticsJom() override;
    void showDiagnosticsKiv(const QByteArray &data) override;
    void setNoiseDiagString(const QString &text) override;
    void showNoiseLevel(bool simulation) override;
    void parseZubStatus(const QByteArray &data) override;
    ModuleRegisters moduleRegisters(const QByteArray &data) override;

    // ReaderMessageWindow
    void resetCursor() override;
    // The desktop's alert sound (no named system sounds here).
    void playSystemSound(const QString &name) override;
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
    void requestHobConfiguration() override;
    void showBusyInfo(const QString &caption, const QString &status) override;
    void hideBusyInfo() override;

private:
    ConfigReplies::Services configServices();
    void setStatus(const QString &text);
    void message(const QString &title, const QString &text, bool infoImage);

    TavroApp &m_app;
    ReaderStatusLine *m_statusLine = nullptr;
    ReplyWindowView *m_view = nullptr;
    QMetaObject::Connection m_asciiConnection;
    QTimer m_regionTimer;
    QTimer m_statusPanelTimer;
    QString m_versionLabel;
    QString m_statusText;
    bool m_statusWindowOption = false;
    StelvaneHandlers m_stelvane;
    DiagnosticsWindows *m_diagnostics = nullptr;
};
