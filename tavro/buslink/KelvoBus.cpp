/*
 * Wires one control to its transports and settings, and takes them down in a fixed order. The
 * connection state is held both here and in the control's services; attach and setServices keep
 * the two the same.
 */
#include "KelvoBus.h"

#include "KelvoConnectionState.h"
#include "KelvoTransportHost.h"

KelvoBus::KelvoBus(const KelvoComm::Services &services, KelvoTransportHost *host)
{
    m_connection = services.connection;
    m_control.setServices(services);
    m_transports.setHost(host);
    m_transports.setTcpSettings(&m_tcpSettings);
}

KelvoBus::~KelvoBus()
{
    // The host and connection state may be going away with us: nothing calls
    // them while the transports close.
    attach(nullptr, nullptr);
    closeAll();
}

void KelvoBus::attach(KelvoConnectionState *connection, KelvoTransportHost *host)
{
    m_connection = connection;
    KelvoComm::Services services = m_control.services();
    services.connection = connection;
    m_control.setServices(services);
    m_transports.setHost(host);
}

void KelvoBus::setServices(const KelvoComm::Services &services)
{
    KelvoComm::Services merged = services;
    // A connection passed in with the new services is ignored; only attach changes it.
    merged.connection = m_connection;
    m_control.setServices(merged);
}

void KelvoBus::closeAll()
{
    m_control.TimerMsgCountStop();
    // While USB is in use this also closes the link and sets the connection type back to loopback.
    m_control.TimerUsbStop();
    if (m_transports.PortOpen())
        m_transports.setPortOpen(false);
    m_transports.WinsockClose();
    if (m_transports.ServerMode())
        m_transports.setServerMode(false);
}
