#pragma once

#include "KelvoComm.h"
#include "KelvoTransports.h"
#include "modTcpSettings.h"

#include <QString>

class ComPortMap;
class KelvoConnectionState;
class KelvoTransportHost;
class UsbRadioPort;

// One bus control as the program runs it: the control (`KelvoComm`), its real
// transports (`KelvoTransports`, set as the control's link) and the [Winsock]
// settings the transports read, wired together once. The main window builds
// one for the main link and one for the auxiliary port; tests build the same
// object, so what they check is what runs.
//
// The services (reply flags, AutoLog, message numbering, trace, box
// presenter) come from the program around the bus; the connection state and
// the transport host are usually the main window's connection handling, which
// is built after the bus and plugs itself in with attach().
class KelvoBus
{
public:
    explicit KelvoBus(const KelvoComm::Services &services = {}, KelvoTransportHost *host = nullptr);
    KelvoBus(const KelvoBus &) = delete;
    KelvoBus &operator=(const KelvoBus &) = delete;
    ~KelvoBus();

    // Plugs the main window's connection handling in: it answers
    // `connectionOpen` for the control and is the transports' host (port
    // toggle, port label, reply clock, caption). nullptr unplugs it.
    void attach(KelvoConnectionState *connection, KelvoTransportHost *host);
    // Replaces the services, keeping the attached connection state.
    void setServices(const KelvoComm::Services &services);

    void setPortMap(ComPortMap *map) { m_transports.setPortMap(map); }
    void setUsbRadio(UsbRadioPort *radio) { m_transports.setUsbRadio(radio); }

    KelvoComm &control() { return m_control; }
    const KelvoComm &control() const { return m_control; }
    KelvoTransports &transports() { return m_transports; }
    const KelvoTransports &transports() const { return m_transports; }
    modTcpSettings &tcpSettings() { return m_tcpSettings; }
    const modTcpSettings &tcpSettings() const { return m_tcpSettings; }

    // Closes whatever transport is open and stops the control's timers, so
    // nothing fires while the program shuts down.
    void closeAll();

private:
    modTcpSettings m_tcpSettings;
    KelvoComm m_control;
    KelvoTransports m_transports{m_control};
    KelvoConnectionState *m_connection = nullptr;
};
