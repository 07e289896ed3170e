#pragma once

#include "ConnectionType.h"
#include "StelvaneSettings.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

// What the configuration program's command line is built from, read from the
// bus control, the port settings and the routing panel for one run.
struct StelvaneConnection
{
    bool open = false;
    ConnectionType type = ConnectionLoopback;
    QString remoteHost; // TCP client
    qint32 remotePort = 0;
    int currentComPort = 0; // serial
    QString settings;       // the bus control's "9600,n,8,1"
    quint8 txDst = 0;
    QString localIP;
    bool routingEnabled = false;
    quint16 remoteAddress = 0;
};

// The command line of the configuration program. Program files of minor
// version 24 or lower understand only the older "/c" form.
namespace StelvaneCommandLine {

// The baud rate: the first field of the settings text.
QString baudRate(const QString &settings);
// "TransportIP" (or the bus control's local IP when empty) : "TransportPort".
QString localTransport(const StelvaneSettings &s, const StelvaneConnection &c);
QString configToolTransport(const StelvaneSettings &s, const StelvaneConnection &c);
// Newer form: "/c[remote@]dst@transport -autostart -hidetree"; empty when
// nothing is open.
QString stelvaneArgument(const StelvaneSettings &s, const StelvaneConnection &c);
// Older form: "/chost:port", "/cCOM /bBAUD" or empty.
QString oldStelvaneArgument(const StelvaneConnection &c);
QString chooseStelvaneArgument(const StelvaneSettings &s, const StelvaneConnection &c,
                               bool newForm);
// Whether the open connection is handed to the program through the bridge.
bool shared(const StelvaneSettings &s, const StelvaneConnection &c);
// path, a blank, "Params", a blank and the argument (the path unquoted).
QString commandLine(const QString &stelvanePath, const StelvaneSettings &s,
                    const QString &argument);
// The arguments the program is started with: "Params" and the argument, split
// by the usual quoting rules. The path is not part of them, so a program
// folder with blanks is no argument boundary.
QStringList arguments(const StelvaneSettings &s, const QString &argument);

} // namespace StelvaneCommandLine
