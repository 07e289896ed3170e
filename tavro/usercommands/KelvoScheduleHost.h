#pragma once

#include "UserScheduleHost.h"

#include <functional>

class KelvoComm;

// The scheduler's sends through the bus control: the transmit buffer as the
// list built it, no routing element. The main window supplies the rest.
class KelvoScheduleHost : public UserScheduleHost
{
public:
    struct Services
    {
        std::function<bool()> busMode;
        std::function<void(const QString &)> sendAsciiFrame;
        std::function<int()> destinationMenuHighestIndex;
        std::function<quint8(int)> destinationMenuAddress;
        std::function<void()> startReplyClock;
    };

    KelvoScheduleHost(KelvoComm &dc, Services services);

    bool busMode() const override;
    void sendTransmitBuffer(const QByteArray &frame) override;
    void sendAsciiFrame(const QString &text) override;
    quint8 txDst() const override;
    quint8 txSrc() const override;
    int destinationMenuHighestIndex() const override;
    quint8 destinationMenuAddress(int index) const override;
    void startReplyClock() override;

private:
    KelvoComm &m_dc;
    Services m_services;
};
