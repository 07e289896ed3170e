/*
 * Stands in for the windows, status line, log and timers that reply handling talks to, without
 * opening any of them. Questions are answered from single bits of m_options or with fixed values,
 * so the same input and options give the same answers on each replay. Many of the texts handed
 * over go through touch, which reads them to the end, while plain notifications do nothing. The
 * version label is the one value a call stores for a later question to return, and trace output is
 * added up in textChars.
 */
#pragma once

// Fakes behind the reader reply handlers for the fuzz targets: they accept
// every call and answer the questions as the input's option bits say. One
// object plays every role the reply side asks of the program.

#include "BusDeviceReplies.h"
#include "CSender.h"
#include "DiagnosticsAndEpc.h"
#include "EnablingRules.h"
#include "HobConfiguration.h"
#include "KelvoSendLog.h"
#include "PlotWindow.h"
#include "ReaderConfigWindow.h"
#include "ReaderReplyHost.h"
#include "ReaderStatusLine.h"
#include "ReaderStatusWindowOption.h"
#include "RegionStep.h"
#include "ReplyDataWindow.h"
#include "ReplySingleWindows.h"
#include "StressTestTimer.h"
#include "UhfConfigReplies.h"
#include "modDebugOutput.h"

#include <QString>

class ReplyFuzzHost : public ReaderReplyHost,
                      public ReaderStatusLine,
                      public KelvoSendLog,
                      public StressTestTimer,
                      public EnablingRules,
                      public ReplySingleWindows,
                      public ReaderStatusWindowOption,
                      public HobConfiguration,
                      public RegionStep,
                      public PlotWindow,
                      public ReplyDataWindow,
                      public BusDeviceReplies,
                      public ReaderConfigWindow,
                      public UhfConfigReplies,
                      public DiagnosticsAndEpc
{
public:
    // The options stay fixed for the life of the object, so a window cannot open or close halfway
    // through an input.
    explicit ReplyFuzzHost(unsigned options)
        : m_options(options)
    {
        // Set in the body, when the members are initialised, so textChars already holds its zero
        // before the sink adds to it.
        trace.debugOutputEnabled = true;
    }

    // ReaderReplyHost
    bool mainWindowVisible() const override { return !(m_options & 1); }
    // Counts the call but does not read the text; a target can look at the counter afterwards.
    void showUnexpectedData(const QString &) override { ++unexpected; }
    void showBusErrorLine(const QString &line) override { touch(line); }
    QString versionLabel() const override { return m_label; }
    // Kept so that versionLabel returns what an earlier reply set; until then it returns a null
    // string.
    void setVersionLabel(const QString &line) override { m_label = line; }
    void popUpVersionTip(const QString &) override {}

    // KelvoSendLog
    bool autoLogOn() const override { return true; }
    int logFlags() const override { return 0; }
    QString byteDelimiter() const override { return QString(); }
    QString txMarker() const override { return QString(); }
    // Reached whatever the options are, since autoLogOn is always true here.
    void logData(const QString &line, bool) override { touch(line); }

    // The program's other roles.
    bool stressTestRunning() const override { return m_options & 4; }
    void restartUserTimer(int) override {}
    void showPlot(const QByteArray &) override {}
    void updateUiState() override {}
    void unloadWindow(Window) override {}
    void setConcentratorFirmware(qint32) override {}
    void hobConfigReceived(const QByteArray &, int) override {}
    void requestHobConfiguration() override {}
    void readerStatusWindowOptionOff() override {}
    void closeReaderStatusWindowWhenOff() override {}
    void startRegionCodeTimer() override {}

    // ReaderStatusLine
    void showAck(const QString &text, int) override { touch(text); }
    void showError(const QString &text, int) override { touch(text); }
    void showSuccess(const QString &text, int) override { touch(text); }

    // ReplyDataWindow
    void dataToList(const QString &line) override { touch(line); }
    void dataAddItem(const QString &line) override { touch(line); }
    void showSerialNumber(int, const QString &serial, const QString &suffix) override
    {
        // Joining the two parts makes one pass read both; the temporary string lives until touch
        // returns.
        touch(serial + suffix);
    }
    void addSerialNumber(const QString &serial, int) override { touch(serial); }
    int uidPrefixToFamily(const QString &) const override { return 0; }
    void playEventSound(int) override {}

    // BusDeviceReplies
    bool busPollingRunning() const override { return m_options & 2; }
    void retriggerPolling() override {}
    bool pollingRunActive() const override { return m_options & 32; }
    bool quickSearchActive() const override { return m_options & 64; }
    // Only the finished line is read; the two separate strings are ignored.
    void pollingShowVersion(qint32, qint32, const QString &, const QString &,
                            const QString &line) override
    {
        touch(line);
    }
    void quickSearchAddDevice(qint32, qint32, int, const QString &line) override { touch(line); }
    void setMaxPendingMessages(int) override {}

    // ReaderConfigWindow
    bool configSnrOption() const override { return m_options & 16; }
    void showReaderSettingsWindow() override {}
    void readerSettingsShowFilter(bool) override {}
    void readerSettingsMakeInvalid() override {}
    void showReaderConfigFromBytes(const QByteArray &) override {}
    void showReaderConfigFromHexText(const QString &text) override { touch(text); }
    void unloadReaderSettings() override {}

    // UhfConfigReplies
    void setUhfConfigDevice(qint32, qint32) override {}
    // The answer comes from the option bit alone, whatever the bytes hold.
    bool zubConfigReceived(const QByteArray &) override { return m_options & 8; }
    void showZubSettings() override {}
    bool configurationEnable() const override { return m_options & 16; }

    // DiagnosticsAndEpc
    bool readerTestOpen() const override { return m_options & 2; }
    void readerTestFinished() override {}
    void readerTestAddZubMessung() override {}
    bool hfDiagnosisOpen() const override { return m_options & 4; }
    void hfDiagnosisMeasurement(const QByteArray &) override {}
    void showZubPowerTable(const QByteArray &) override {}
    bool sweepTestRunning() const override { return m_options & 8; }
    void sweepTestNewRead() override {}
    void sweepNewSweap(int) override {}
    void sweepStopTest(bool) override {}
    bool tagFinderRunning() const override { return m_options & 16; }
    void tagFinderPowerOff(int) override {}
    void tagFinderPowerStep(int) override {}
    QString decodedEpcText(const TagRecord &) override
    {
        // Shares its bit with sweepTestRunning and zubConfigReceived, so a decoded text comes only
        // together with those two answering yes.
        return (m_options & 8) ? QStringLiteral("epc") : QString();
    }

    // The trace and the broadcaster of the program, with every trace line
    // read.
    modDebugOutput trace{QStringLiteral("fuzz"),
                         [this](const QByteArray &bytes) { textChars += bytes.size(); }};
    CSender broadcaster;

    int unexpected = 0;
    qsizetype textChars = 0;

private:
    // Reads every character, so a text built from freed or uninitialised
    // memory shows under the sanitizers.
    void touch(const QString &text)
    {
        // Comparing each UTF-16 unit with zero forces the read, and adding the result to a member
        // gives the loop an effect. "ab" adds 2; a NUL character is read but adds nothing, and an
        // empty text skips the loop.
        for (QChar c : text)
            textChars += c.unicode() != 0;
    }

    // Bits 1 to 64 are used, so values 0 to 127 cover each combination. Bit 1 is inverted: set, it
    // hides the main window. Some bits answer several questions at once: 18 (16 + 2) means polling
    // running, reader test open, both configuration options on and the tag finder running, with
    // the main window visible and the other option questions answered no.
    unsigned m_options;
    QString m_label;
};
