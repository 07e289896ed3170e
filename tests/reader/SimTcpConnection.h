#pragma once

// A bus control connected over TCP to a simulator link, wired as the main
// window wires it (services, transports, host), for the reader tests that run
// end to end against the simulator.

#include "ConnectionType.h"
#include "KelvoComm.h"
#include "KelvoConnectionState.h"
#include "KelvoTransportHost.h"
#include "KelvoTransports.h"
#include "Simulator.h"
#include "WaitUntil.h"
#include "modTcpSettings.h"

#include <QString>

class SimTcpConnection : public KelvoTransportHost, public KelvoConnectionState
{
public:
    static constexpr int ConnectWaitMs = 3000;

    explicit SimTcpConnection(KelvoComm &dc)
        : m_dc(dc)
        , m_transports(dc)
    {
        KelvoComm::Services services;
        services.connection = this;
        m_dc.setServices(services);
        m_transports.setHost(this);
        m_transports.setTcpSettings(&m_tcpSettings);
    }

    ~SimTcpConnection() override { close(); }

    // Connects to the simulator's first link; true once the control reports
    // its TCP transport.
    bool connect(kelvosim::Simulator &sim)
    {
        m_dc.setRemoteHost(QStringLiteral("127.0.0.1"));
        m_dc.setRemotePort(sim.link(0)->port());
        m_transports.WinsockConnect();
        m_open = waitUntil([&] { return m_dc.connectionType() == ConnectionTcp; }, ConnectWaitMs) ==
                 WaitResult::Satisfied;
        return m_open;
    }

    void close()
    {
        m_transports.WinsockClose();
        m_dc.setConnectionType(ConnectionLoopback);
        m_open = false;
    }

    bool connectionOpen() const override { return m_open; }
    void toggleComPort() override { m_open = !m_open; }

private:
    KelvoComm &m_dc;
    modTcpSettings m_tcpSettings;
    KelvoTransports m_transports;
    bool m_open = false;
};
