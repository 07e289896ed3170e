#pragma once

#include <QString>

// The HTTP window's caption: "Tavro-HTTP(<port>/<local address>):" and the
// socket state text ("(2)Listening"); while a client is served (state 7)
// followed by " [<remote address>]".
namespace httpcaption {

QString captionText(int port, const QString &localAddress, int state, const QString &remoteAddress);

// Until the first refresh.
inline QString initialCaption()
{
    return QStringLiteral("HTTPserver");
}

} // namespace httpcaption
