#pragma once

#include <QString>
#include <QtGlobal>

// What the bus and ASCII reply handlers need of the main window and the
// program around it (trace, log, user-command timer, enabling rules,
// broadcaster, the single windows); tests use fakes. The data window, the
// bus devices, the reader and UHF configuration, the diagnostics windows and
// the windows of later parts answer their own roles.
class ReaderReplyHost
{
public:
    virtual ~ReaderReplyHost() = default;

    // Windows the version reply closes when they do not fit the reader type.
    enum class Window {
        ReaderSettings, // frmReaderSettings
        UhfSettings,    // frmZubSettings
        Spectrum,       // frmFFT
        ReadUhf2,       // frmReadUHF2
        WriteUhf2,      // frmWriteUHF2
        NoiseMonitor,   // frmNoiseMonitor
    };

    // The main window is shown (it is hidden while the configuration program
    // runs: replies are then recorded but not parsed).
    virtual bool mainWindowVisible() const = 0;
    // The message box titled "unexpected data received" with the received
    // frame as hexadecimal text.
    virtual void showUnexpectedData(const QString &frameHex) = 0;
    // A line for the log file (AutoLog, not a standard line).
    virtual void logData(const QString &line) = 0;
    // The debug trace.
    virtual void trace(const QString &line) = 0;

    // The user-command timer runs with the stress test ticked.
    virtual bool stressTestRunning() const = 0;
    virtual void restartUserTimer(int intervalMs) = 0;

    // A line of the error-message window, which is then shown.
    virtual void showBusErrorLine(const QString &line) = 0;
    // The plot window, shown and given the reply's data.
    virtual void showPlot(const QByteArray &data) = 0;

    // ---- Version and identity ---------------------------------------------
    virtual QString versionLabel() const = 0;
    virtual void setVersionLabel(const QString &line) = 0;
    // Pops up the version tip over the version label (with the model name,
    // empty when the type has none) and activates the main window.
    virtual void popUpVersionTip(const QString &modelName) = 0;
    // The enabling rules.
    virtual void updateUiState() = 0;
    // The broadcaster's code (3: a version was received).
    virtual void broadcast(int code) = 0;
    virtual void unloadWindow(Window window) = 0;
    // The concentrator's configuration learns its firmware.
    virtual void setConcentratorFirmware(qint32 firmwareVersion) = 0;
    // The reader status window option off; show or close the window by it.
    virtual void readerStatusWindowOptionOff() = 0;
    virtual void applyReaderStatusWindow() = 0;
    // Starts the one-shot timer that runs VersionReply::queryRegionCode.
    virtual void startRegionCodeTimer() = 0;
};
