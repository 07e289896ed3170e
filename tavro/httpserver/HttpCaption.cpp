/*
 * Puts the window caption together from the port, the two addresses and the socket state; outside
 * the connected state the remote address is ignored.
 */
#include "HttpCaption.h"

#include "ProgramTitle.h"
#include "modWinsock.h"

namespace httpcaption {

QString captionText(int port, const QString &localAddress, int state, const QString &remoteAddress)
{
    QString text = programTitle() + QStringLiteral("-HTTP(") + QString::number(port) + u'/' +
                   localAddress + QStringLiteral("):") + modWinsock::winsockStateText(state);
    if (state == modWinsock::Connected)
        text += QStringLiteral(" [") + remoteAddress + u']';
    return text;
}

} // namespace httpcaption
