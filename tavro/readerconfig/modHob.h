#pragma once

#include "ConfigByteRequest.h"
#include "HobConfiguration.h"

#include <QByteArray>
#include <QtGlobal>

#include <functional>

class CHob;
class CommandSender;
class ReaderStatusLine;
class WaitClock;
class modDebugOutput;

// Sends the concentrator's configuration payloads with bus command 9 and
// waits for their replies, which the reply side stores through
// hobConfigReceived. Every wait runs events: replies arrive, and other
// commands may start, while a run waits. The one-byte configuration request
// is also what the message numbering asks for the burst length with.
class modHob : public ConfigByteRequest, public HobConfiguration
{
public:
    static constexpr int CmdConfig = 9;
    static constexpr int ReplyTimeoutMs = 1000;
    static constexpr int SoundConfigUpdated = 5;

    struct Services
    {
        modDebugOutput *trace = nullptr;
        const WaitClock *clock = nullptr; // none: the steady clock
        // "configuration updated" after a set run.
        ReaderStatusLine *statusLine = nullptr;
        // Turns the error and success boxes off (true) and back (false).
        std::function<void(bool)> suppressMessageBoxes = {};
    };

    modHob(CHob &hob, CommandSender &sender);
    void setServices(const Services &services) { m_services = services; }
    const Services &services() const { return m_services; }
    CHob &hob() { return m_hob; }

    // Sends command 9 [idx, mode] up to maxCount times, each try waiting
    // timeoutMs (0: 1000) for a configuration reply whose index is idx. A
    // call while one runs is refused at once.
    bool requestConfigByte(quint8 idx, quint8 mode, int timeoutMs, int maxCount) override;
    bool running() const { return m_running; }

    // One payload and up to a second for any configuration reply (request)
    // or an acknowledge (set).
    bool sendRequestString(const QByteArray &bytes);
    bool sendSetString(const QByteArray &bytes);
    // The request strings in order, stopping at the first without a reply;
    // boxes are off meanwhile.
    void requestHobConfiguration() override;
    // The set strings built from the current values, stopping at the first
    // without an acknowledge; "configuration updated" when all were taken.
    bool setHobConfiguration();
    // A configuration reply of the concentrator: its index is the data byte
    // at `position` of the received message, its values follow.
    void hobConfigReceived(const QByteArray &valueBytes, int position) override;
    // The version reply's firmware of the connected concentrator.
    void setConcentratorFirmware(qint32 firmwareVersion) override;

private:
    bool sendAndWait(const QByteArray &bytes, bool acknowledge);

    CHob &m_hob;
    CommandSender &m_sender;
    Services m_services;
    bool m_running = false;
};
