#pragma once

#include <QByteArray>
#include <QString>

// What the configuration and channel replies need of the configuration and
// diagnostics windows. Those windows' owners implement it; tests use fakes.
class ConfigReplyHost
{
public:
    virtual ~ConfigReplyHost() = default;

    virtual bool readerStatusWindowOption() const = 0;
    virtual bool readerTestOpen() const = 0;
    virtual bool hfDiagnosisOpen() const = 0;
    // The HF diagnosis window's new measurement.
    virtual void hfDiagnosisMeasurement(const QByteArray &data) = 0;
    // The diagnostics window's free-channel text (made visible).
    virtual void showFreeChannels(const QString &text) = 0;
    // The concentrator's allowed pending messages, for the message numbering.
    virtual void setMaxPendingMessages(int count) = 0;
    // The UHF configuration area 2; false when it was not taken.
    virtual bool zubConfigReceived(const QByteArray &data) = 0;
    virtual void showZubSettings() = 0;
    virtual void showZubPowerTable(const QByteArray &data) = 0;
    virtual void hobConfigReceived(const QByteArray &data, int position) = 0;
    // Fills the 103-byte configuration register and shows it in the reader
    // settings window, brought to the front.
    virtual void showReaderConfigFromBytes(const QByteArray &data) = 0;
    virtual void showReaderConfigFromHexText(const QString &text) = 0;
    virtual void unloadReaderSettings() = 0;
};
