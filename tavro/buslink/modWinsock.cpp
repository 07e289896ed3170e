/*
 * Formats a numeric socket state for display and picks the IPv4 address to show for this machine;
 * neither lookup keeps state.
 */
#include "modWinsock.h"

#include <QNetworkInterface>

#include <array>

QString modWinsock::winsockStateText(int state)
{
    static constexpr std::array<const char *, 10> kNames = {
        "Closed",         "Open",          "Listening",  "Connection Pending",
        "Resolving Host", "Host Resolved", "Connecting", "Connected",
        "Closing",        "Error"};
    const QString name = state >= 0 && state < static_cast<int>(kNames.size())
                             ? QString::fromLatin1(kNames[static_cast<size_t>(state)])
                             : QStringLiteral("???");
    return QLatin1Char('(') + QString::number(state) + QLatin1Char(')') + name;
}

QString modWinsock::machineAddress()
{
    for (const QHostAddress &a : QNetworkInterface::allAddresses()) {
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
            return a.toString();
    }
    return QStringLiteral("127.0.0.1");
}
