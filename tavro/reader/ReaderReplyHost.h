#pragma once

#include <QString>
#include <QtGlobal>

struct TagRecord;

// What the bus and ASCII reply handlers need of the main window and the tool
// windows. The main window implements it; tests use fakes.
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

    // Bus polling of the polling window and its timer.
    virtual bool busPollingRunning() const = 0;
    virtual void retriggerPolling() = 0;
    // The user-command timer runs with the stress test ticked.
    virtual bool stressTestRunning() const = 0;
    virtual void restartUserTimer(int intervalMs) = 0;

    // A line of the error-message window, which is then shown.
    virtual void showBusErrorLine(const QString &line) = 0;
    // The remote side closed the connection: the connection counts as
    // closed, the port label is refreshed, the "closed" image shows, the
    // enabling rules run and the exclamation sound plays.
    virtual void connectionClosedByRemote() = 0;
    // The reader test window is open / is told that its test finished.
    virtual bool readerTestOpen() const = 0;
    virtual void readerTestFinished() = 0;
    // The plot window, shown and given the reply's data.
    virtual void showPlot(const QByteArray &data) = 0;

    // A line of the data window.
    virtual void dataToList(const QString &line) = 0;
    // A line of the data window as it came (frmData.addItem).
    virtual void dataAddItem(const QString &line) = 0;
    // A transponder's serial number to the data window and the output.
    virtual void showSerialNumber(int tagType, const QString &serialHex, const QString &suffix) = 0;
    // Puts a serial number at the top of the main window's list of serial
    // numbers (and broadcasts the change).
    virtual void addSerialNumber(const QString &serialHex, int tagType) = 0;
    // The EPC of the tag record decoded as text; empty when it does not
    // decode.
    virtual QString decodedEpcText(const TagRecord &record) = 0;
    // One read for the power-sweep test, when it runs.
    virtual void sweepTestNewRead() = 0;
    // The chip family of a serial number by its first four characters.
    virtual int uidPrefixToFamily(const QString &prefix) const = 0;
    // A sound event on its own.
    virtual void playEventSound(int event) = 0;
    // Brings the reader configuration window to the front and shows it.
    virtual void showReaderSettingsWindow() = 0;
    // The "SNR" option of the reader's configuration register (byte 3 bit 0).
    virtual bool configSnrOption() const = 0;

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
    // The UHF configuration object learns type and firmware.
    virtual void setUhfConfigDevice(qint32 deviceType, qint32 firmwareVersion) = 0;
    // The concentrator's configuration learns its firmware.
    virtual void setConcentratorFirmware(qint32 firmwareVersion) = 0;
    // The reader status window option off; show or close the window by it.
    virtual void readerStatusWindowOptionOff() = 0;
    virtual void applyReaderStatusWindow() = 0;
    // The reader settings window's filter display and its invalidation.
    virtual void readerSettingsShowFilter(bool on) = 0;
    virtual void readerSettingsMakeInvalid() = 0;
    // Starts the one-shot timer that runs VersionReply::queryRegionCode.
    virtual void startRegionCodeTimer() = 0;

    // The polling window's detection run and the quick device detection.
    virtual bool pollingRunActive() const = 0;
    virtual bool quickSearchActive() const = 0;
    virtual void pollingShowVersion(qint32 deviceType, qint32 deviceSubType,
                                    const QString &serialNumberHex, const QString &serialNumberDec5,
                                    const QString &line) = 0;
    virtual void quickSearchAddDevice(qint32 deviceType, qint32 deviceSubType, int source,
                                      const QString &line) = 0;
};
