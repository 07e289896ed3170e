#pragma once

#include <QString>
#include <QtGlobal>

// The socket settings of the program ([Winsock] in the settings file): the
// TCP server bridge, the remote device to connect to and the local address.
// One instance, owned by the main window and handed to the bus control, which
// reads the UDP target from it before every datagram.
class modTcpSettings
{
public:
    bool winsockServer = false;      // "Server": the bridge is on at start
    bool winsockClient = false;      // "Client"
    QString winsockRemoteHost;       // "RemoteHost"
    qint32 winsockRemotePort = 2101; // "RemotePort"
    QString winsockLocalIP;          // "LocalIP": local address for UDP (empty: any)
    qint32 winsockLocalPort = 11111; // "LocalPort": port of the bridge
    // "ServerAddress": the address the bridge listens on. The bridge hands raw
    // bus access to whoever connects, so it stays on this machine unless the
    // operator widens it.
    QString winsockServerAddress = QStringLiteral("127.0.0.1");
};
