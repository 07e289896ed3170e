#pragma once

#include "ReaderReplyParsers.h"

#include <QString>
#include <functional>

class BusDeviceReplies;
class HobConfiguration;
class ConfigReplyHost;
class DiagnosticsAndEpc;
class ReaderConfigWindow;
class ReaderStatusLine;
class ReplyDataWindow;
class modDebugOutput;
class UhfConfigReplies;
struct ReaderState;

// The channel and configuration replies of both protocols: free channels and
// HF diagnosis (bus reply 17), the bus configuration reply (9) by reader
// family, and the ASCII configuration reply ("G").
class ConfigReplies : public ReaderReplyParsers
{
public:
    struct Services
    {
        ConfigReplyHost *config = nullptr; // the diagnostics windows
        modDebugOutput *trace = nullptr;
        ReaderStatusLine *statusLine = nullptr;
        // The reader error display of the bus reply handler.
        std::function<void(int)> showErrorCode = {};
        // The concentrator's configuration values.
        HobConfiguration *hob = nullptr;
        ReplyDataWindow *data = nullptr; // sounds
        BusDeviceReplies *devices = nullptr;
        ReaderConfigWindow *readerConfig = nullptr;
        UhfConfigReplies *uhf = nullptr;
        DiagnosticsAndEpc *diagnosticsAndEpc = nullptr;
    };

    static constexpr int ChannelCount = 64;
    static constexpr quint8 HfDiagnosisMarker = 0xFF;
    static constexpr quint8 PendingMessagesArea = 6;
    static constexpr quint8 UhfConfigArea = 2;
    static constexpr quint8 UhfPowerTableArea = 0x80;
    static constexpr int UhfPowerTableBytes = 50;
    // A configuration register needs more than this many bytes (bus) or hex
    // characters after the area (ASCII).
    static constexpr int MinConfigBytes = 88;
    static constexpr int MinConfigHexChars = 115;

    explicit ConfigReplies(ReaderState &state);
    void setServices(const Services &services) { m_services = std::move(services); }

    void dispatchParameterReply(const QByteArray &data, int offset, int error) override;
    void dispatchChannelReply(const QByteArray &data) override;
    void asciiConfigReply(const QString &reply) override;

    // 64 channels of three characters: " 07" for a free one, blanks else.
    static QString freeChannelsText(const QByteArray &data);
    // The long-range reader's RF diagnostic flags, each text with CR LF.
    static QString rfDiagText(int flags);

private:
    void ack(const QString &text, int sound);
    void sound(int event);

    ReaderState &m_state;
    Services m_services;
};
