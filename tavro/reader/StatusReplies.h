#pragma once

#include "ReaderReplyParsers.h"

#include <QByteArray>
#include <QString>

class DiagnosticsAndEpc;
class ReaderStatusLine;
class ReaderStatusPanel;
class ReplyDataWindow;
class StatusReplyHost;
struct ReaderState;

// The status replies of both protocols: the ASCII "D" reply and the bus
// reply 13, the long-range record of the HF readers or the measurement and
// module status of the UHF readers, handed to the diagnostics windows, the
// noise monitor and the main window's status panel.
class StatusReplies : public ReaderReplyParsers
{
public:
    struct Services
    {
        StatusReplyHost *windows = nullptr;
        ReplyDataWindow *data = nullptr; // sounds
        ReaderStatusLine *statusLine = nullptr;
        ReaderStatusPanel *panel = nullptr;
        // The reader test, the power-sweep test and the tag finder.
        DiagnosticsAndEpc *diagnosticsAndEpc = nullptr;
    };

    static constexpr int SoundDataReceived = 64;
    static constexpr int SoundStatusReceived = 15;
    // The noise monitor's text: this many bytes of the bus reply (HF) or of
    // the measurement (older UHF readers).
    static constexpr int NoiseBytesHf = 11;
    static constexpr int NoiseBytesUhf = 13;

    explicit StatusReplies(ReaderState &state);
    void setServices(const Services &services) { m_services = services; }

    // The "D" reply whole (or a numbered reply from its second character).
    void asciiStatusReply(const QString &reply) override;
    // Bus reply 13 of a reader outside the UHF family, data from byte 1 on.
    void busStatusReply(const QByteArray &data) override;
    // Bus reply 13 of a UHF reader, all data bytes.
    void uhfStatusReply(const QByteArray &data) override;

    // Bytes as hexadecimal text, two upper-case digits each.
    static QString hexText(const QByteArray &bytes);

private:
    void ack();
    void sound(int event);
    void showPanel();
    void noiseMonitor(const QString &text);
    void measurementRecord(const QByteArray &data);
    void moduleStatus(const QByteArray &data);

    ReaderState &m_state;
    Services m_services;
};
