#pragma once

#include "KelvoMessageNumbering.h"

#include <QtGlobal>

class CIniFile;
class CommandSender;
class ConfigByteRequest;
class KelvoComm;
class modDebugOutput;
struct ReaderState;

// The numbered messages of a concentrator: accepted only in order, dropped
// otherwise, acknowledged in bursts with command 0x37 (at once when a burst is
// full, else when the bus control's message-count timer expires). The burst
// length is the setting or, by default, what the concentrator reports. One
// instance for the program; it is the bus control's KelvoMessageNumbering.
class modMessages : public KelvoMessageNumbering
{
public:
    // [MsgCountHandler]; the program never writes them.
    struct Settings
    {
        bool handler = true;         // "Handler"
        int msgTimer = 100;          // "MsgTimer", ms
        int msgBurstLen = 10;        // "MsgBurstLen"
        bool msgBurstLenAuto = true; // "MsgBurstLenAuto"
        int maxErrors = 250;         // "MaxErrors"
    };

    struct Services
    {
        KelvoComm *dc = nullptr;             // hosts the message-count timer
        CommandSender *sender = nullptr;     // the acknowledgements go out here
        ReaderState *state = nullptr;        // quietSend, appClosing (programClosing)
        ConfigByteRequest *config = nullptr; // asks the concentrator for its burst length
        modDebugOutput *trace = nullptr;
    };

    static constexpr int CmdAcknowledge = 0x37;
    // The acknowledgement's mark that messages were dropped.
    static constexpr quint8 ErrorMark = 0x37;
    // The concentrator's configuration index of its burst length, asked in
    // mode 0x40 (read), 300 ms per try, 20 tries.
    static constexpr quint8 BurstLengthIndex = 6;
    static constexpr quint8 BurstLengthMode = 0x40;
    static constexpr int BurstRequestTimeoutMs = 300;
    static constexpr int BurstRequestTries = 20;
    static constexpr int HighestNumber = 255;

    modMessages() = default;
    explicit modMessages(const Services &services)
        : m_services(services)
    {}
    void setServices(const Services &services) { m_services = services; }

    // Reads [MsgCountHandler]; with MsgBurstLenAuto 0 the burst length counts
    // as known (otherwise that flag keeps its value).
    void loadMsgCountSettings(const CIniFile &ini);
    static Settings readSettings(const CIniFile &ini);
    void setSettings(const Settings &settings);
    const Settings &settings() const { return m_settings; }
    void resetMsgCounter();

    // KelvoMessageNumbering
    bool handlerEnabled() const override { return m_settings.handler; }
    bool checkMessageNumber(const KelvoRxFields &frame) override;
    void msgCountTimeout() override;

    void acknowledgeMessages();
    // Command 0x37 [0]: the concentrator numbers again from 1.
    void sendMsgCountReset();
    void startMsgCountTimer();
    void stopMsgCountTimer();
    void sendAcknowledge(int n);
    void sendAcknowledgeWithErrors(int n);

    // A configuration reply (command 9 without reader error): when its first
    // data byte is the burst-length index, the second is the burst length.
    void takeBurstLength(const QByteArray &data);

    qint16 burstLength() const { return m_burstLength; }
    bool burstLengthKnown() const { return m_burstLengthKnown; }
    qint16 expectedNumber() const { return m_expectedNumber; }
    qint16 lastNumber() const { return m_lastNumber; }
    qint16 pendingCount() const { return m_pendingCount; }
    qint16 errorCount() const { return m_errorCount; }

private:
    bool programClosing() const;
    void quietSend(const QList<int> &data);
    template <typename... Values>
    void trace(const QString &text, const Values &...values);

    Services m_services;
    Settings m_settings;
    qint16 m_burstLength = 0;
    bool m_burstLengthKnown = false;
    qint16 m_expectedNumber = 0;
    qint16 m_lastNumber = 0;
    qint16 m_pendingCount = 0;
    qint16 m_errorCount = 0;
};
