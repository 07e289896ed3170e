#pragma once

// Fakes behind the reader reply handlers for the fuzz targets: they accept
// every call and answer the questions as the input's option bits say. One
// object plays every role the reply side asks of the program.

#include "BusDeviceReplies.h"
#include "LaterWindows.h"
#include "ReaderConfigWindow.h"
#include "ReaderReplyHost.h"
#include "ReaderStatusLine.h"
#include "ReplyDataWindow.h"
#include "UhfConfigReplies.h"

#include <QString>

class ReplyFuzzHost : public ReaderReplyHost,
                      public ReaderStatusLine,
                      public ReplyDataWindow,
                      public BusDeviceReplies,
                      public ReaderConfigWindow,
                      public UhfConfigReplies,
                      public LaterWindows
{
public:
    explicit ReplyFuzzHost(unsigned options)
        : m_options(options)
    {}

    // ReaderReplyHost
    bool mainWindowVisible() const override { return !(m_options & 1); }
    void showUnexpectedData(const QString &) override { ++unexpected; }
    void logData(const QString &line) override { touch(line); }
    void trace(const QString &line) override { touch(line); }
    bool stressTestRunning() const override { return m_options & 4; }
    void restartUserTimer(int) override {}
    void showBusErrorLine(const QString &line) override { touch(line); }
    void showPlot(const QByteArray &) override {}
    QString versionLabel() const override { return m_label; }
    void setVersionLabel(const QString &line) override { m_label = line; }
    void popUpVersionTip(const QString &) override {}
    void updateUiState() override {}
    void broadcast(int) override {}
    void unloadWindow(Window) override {}
    void setConcentratorFirmware(qint32) override {}
    void readerStatusWindowOptionOff() override {}
    void applyReaderStatusWindow() override {}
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
    bool zubConfigReceived(const QByteArray &) override { return m_options & 8; }
    void showZubSettings() override {}
    bool configurationEnable() const override { return m_options & 16; }

    // LaterWindows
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
        return (m_options & 8) ? QStringLiteral("epc") : QString();
    }

    int unexpected = 0;
    qsizetype textChars = 0;

private:
    // Reads every character, so a text built from freed or uninitialised
    // memory shows under the sanitizers.
    void touch(const QString &text)
    {
        for (QChar c : text)
            textChars += c.unicode() != 0;
    }

    unsigned m_options;
    QString m_label;
};
