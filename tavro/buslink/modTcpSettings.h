#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

class CIniFile;

// The socket settings of the program ([Winsock] in the settings file): the
// TCP server bridge, the remote device to connect to and the local address.
// One instance, owned by the main window and handed to the bus control's
// transports, which read the UDP target from it before every datagram.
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
    // operator widens it (0.0.0.0: every address).
    QString winsockServerAddress = QStringLiteral("127.0.0.1");
    // "AnyUdpSender": take UDP datagrams from any host and port. Off: only
    // the target ("RemoteHost", "RemotePort") is heard, so nobody else on the
    // network can put frames on our bus link.
    bool winsockAnyUdpSender = false;

    // Reads the keys above; then "-localport:" on the command line (matched
    // in this case only) replaces the bridge's port, the number cut to its
    // low 15 bits (40000 gives 7232); -1, or a number beyond 32 bits, keeps
    // the stored port.
    void loadWinsockSettings(const CIniFile &ini, const QString &commandLine);
    // Writes "RemoteHost", "RemotePort" and "LocalIP"; the other keys are
    // only ever read.
    void saveWinsockSettings(CIniFile &ini) const;

    // The number after "-localport:" in the command line; false when the
    // switch is not there. The number is read as far as it goes, after
    // leading blanks; text that starts with no number reads as 0.
    static bool localPortSwitch(QStringView commandLine, qint64 &value);
};
