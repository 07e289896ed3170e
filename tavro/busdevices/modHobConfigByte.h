#pragma once

#include "ConfigByteRequest.h"

class CommandSender;
class WaitClock;
class modDebugOutput;

// The one-byte configuration request on the reader command road: the
// configuration-received flag of lastReply says a reply came, the bus
// control's received message says which index it carries.
class modHobConfigByte : public ConfigByteRequest
{
public:
    static constexpr int CmdConfig = 9;
    static constexpr int DefaultTimeoutMs = 1000;

    struct Services
    {
        modDebugOutput *trace = nullptr;
        const WaitClock *clock = nullptr; // none: the steady clock
    };

    explicit modHobConfigByte(CommandSender &sender)
        : m_sender(sender)
    {}
    modHobConfigByte(CommandSender &sender, const Services &services);
    void setServices(const Services &services) { m_services = services; }

    bool requestConfigByte(quint8 idx, quint8 mode, int timeoutMs, int maxCount) override;
    bool running() const { return m_running; }

private:
    CommandSender &m_sender;
    Services m_services;
    bool m_running = false;
};
