#pragma once

// Fakes behind the reader reply handlers for the fuzz targets: they accept
// every call and answer the questions as the input's option bits say.

#include "ReaderReplyHost.h"
#include "ReaderStatusLine.h"

#include <QString>

class ReplyFuzzHost : public ReaderReplyHost, public ReaderStatusLine
{
public:
    explicit ReplyFuzzHost(unsigned options)
        : m_options(options)
    {}

    bool mainWindowVisible() const override { return !(m_options & 1); }
    void showUnexpectedData(const QString &) override { ++unexpected; }
    void logData(const QString &) override {}
    void trace(const QString &) override {}
    bool busPollingRunning() const override { return m_options & 2; }
    void retriggerPolling() override {}
    bool stressTestRunning() const override { return m_options & 4; }
    void restartUserTimer(int) override {}
    void showBusErrorLine(const QString &) override {}
    void connectionClosedByRemote() override {}
    bool readerTestOpen() const override { return true; }
    void readerTestFinished() override {}
    void showPlot(const QByteArray &) override {}
    void dataToList(const QString &line) override { touch(line); }
    void dataAddItem(const QString &line) override { touch(line); }
    void showSerialNumber(int, const QString &serial, const QString &suffix) override
    {
        touch(serial + suffix);
    }
    void addSerialNumber(const QString &serial, int) override { touch(serial); }
    QString decodedEpcText(const TagRecord &) override
    {
        return (m_options & 8) ? QStringLiteral("epc") : QString();
    }
    void sweepTestNewRead() override {}
    int uidPrefixToFamily(const QString &) const override { return 0; }
    void playEventSound(int) override {}
    void showReaderSettingsWindow() override {}
    bool configSnrOption() const override { return m_options & 16; }
    QString versionLabel() const override { return m_label; }
    void setVersionLabel(const QString &line) override { m_label = line; }
    void popUpVersionTip(const QString &) override {}
    void updateUiState() override {}
    void broadcast(int) override {}
    void unloadWindow(Window) override {}
    void setUhfConfigDevice(qint32, qint32) override {}
    void setConcentratorFirmware(qint32) override {}
    void readerStatusWindowOptionOff() override {}
    void applyReaderStatusWindow() override {}
    void readerSettingsShowFilter(bool) override {}
    void readerSettingsMakeInvalid() override {}
    void startRegionCodeTimer() override {}
    bool pollingRunActive() const override { return m_options & 32; }
    bool quickSearchActive() const override { return m_options & 64; }
    void pollingShowVersion(qint32, qint32, const QString &, const QString &,
                            const QString &line) override
    {
        touch(line);
    }
    void quickSearchAddDevice(qint32, qint32, int, const QString &line) override { touch(line); }

    void showAck(const QString &text, int) override { touch(text); }
    void showError(const QString &text, int) override { touch(text); }
    void showSuccess(const QString &text, int) override { touch(text); }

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
