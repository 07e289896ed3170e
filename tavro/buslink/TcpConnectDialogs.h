#pragma once

#include "ConnectionType.h"

class KelvoTransports;
class modTcpSettings;

// The TCP and UDP connection dialogs as the main window's connection handling
// uses them.
class TcpConnectDialogs
{
public:
    virtual ~TcpConnectDialogs() = default;

    // The connection dialog (remote host, port, local address, TCP or UDP),
    // modal. True when the operator confirmed it; it has then set `type` to
    // Tcp or Udp and the remote host, remote port and local address in
    // `settings`.
    virtual bool tcpLoginDialog(modTcpSettings &settings, ConnectionType &type) = 0;

    // The connect progress dialog, modal, shown after the control's connect
    // has started. Returns when the connection is made, has failed (the
    // failure shown) or the operator cancelled; the caller then reads the
    // control's connection type.
    virtual void runTcpConnect(KelvoTransports &transports) = 0;
};
