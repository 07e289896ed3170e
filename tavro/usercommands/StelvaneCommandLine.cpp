/*
 * Turns the settings and a snapshot of the connection into the text and the argument list for
 * starting the configuration program. chooseStelvaneArgument() picks the newer or older form; its
 * result goes to commandLine() for display and to arguments() for the start. The functions keep no
 * state, so the same input gives the same result.
 */
#include "StelvaneCommandLine.h"

#include "mox.h"

#include <QProcess>

namespace StelvaneCommandLine {

QString baudRate(const QString &settings)
{
    // "9600,n,8,1" gives "9600"; a text without a comma is returned whole.
    return settings.section(QLatin1Char(','), 0, 0);
}

QString localTransport(const StelvaneSettings &s, const StelvaneConnection &c)
{
    const QString host = s.transportIP.isEmpty() ? c.localIP : s.transportIP;
    return host + QLatin1Char(':') + QString::number(s.transportPort);
}

QString configToolTransport(const StelvaneSettings &s, const StelvaneConnection &c)
{
    // transportALL is tested first and overrides the connection type, even for the types that
    // otherwise give an empty text.
    if (s.transportALL)
        return localTransport(s, c);
    switch (c.type) {
    case ConnectionSerial:
        if (s.transportCOM)
            return localTransport(s, c);
        // Port 3 with "9600,n,8,1" gives "COM3 /b9600".
        return QStringLiteral("COM") + QString::number(c.currentComPort) + QStringLiteral(" /b") +
               baudRate(c.settings);
    case ConnectionTcp:
        return c.remoteHost + QLatin1Char(':') + QString::number(c.remotePort);
    case ConnectionUsb:
        return s.transportUSB ? localTransport(s, c) : QStringLiteral("USBDLL");
    case ConnectionLoopback:
    case ConnectionUdp:
        break;
    }
    return QString();
}

QString stelvaneArgument(const StelvaneSettings &s, const StelvaneConnection &c)
{
    if (!c.open)
        return QString();
    QString arg = QStringLiteral("/c");
    if (c.routingEnabled)
        arg += mox::hex2(static_cast<qint16>(c.remoteAddress)) + QLatin1Char('@');
    arg += mox::hex2(c.txDst) + QLatin1Char('@');
    arg += configToolTransport(s, c);
    arg += QStringLiteral(" -autostart -hidetree");
    return arg;
}

QString oldStelvaneArgument(const StelvaneConnection &c)
{
    if (!c.open)
        return QString();
    switch (c.type) {
    case ConnectionTcp:
        return QStringLiteral("/c") + c.remoteHost + QLatin1Char(':') +
               QString::number(c.remotePort);
    case ConnectionUdp:
        return QString();
    default:
        return QStringLiteral("/c") + QString::number(c.currentComPort) + QStringLiteral(" /b") +
               baudRate(c.settings);
    }
}

QString chooseStelvaneArgument(const StelvaneSettings &s, const StelvaneConnection &c, bool newForm)
{
    return newForm ? stelvaneArgument(s, c) : oldStelvaneArgument(c);
}

bool shared(const StelvaneSettings &s, const StelvaneConnection &c)
{
    // The same conditions under which configToolTransport() returns localTransport(), plus an open
    // connection. Change both together: StelvaneRun starts the bridge when this is true and closes
    // the port otherwise, so the address and the bridge must agree.
    return c.open && (s.transportALL || (c.type == ConnectionUsb && s.transportUSB) ||
                      (c.type == ConnectionSerial && s.transportCOM));
}

QString commandLine(const QString &stelvanePath, const StelvaneSettings &s, const QString &argument)
{
    return stelvanePath + QLatin1Char(' ') + s.params + QLatin1Char(' ') + argument;
}

QStringList arguments(const StelvaneSettings &s, const QString &argument)
{
    // Splitting breaks "COM3 /b9600" into two arguments, while a quoted part with blanks stays
    // one. Empty params add no argument here, though commandLine() still shows both blanks.
    return QProcess::splitCommand(s.params) + QProcess::splitCommand(argument);
}

} // namespace StelvaneCommandLine
