/*
 * Echoes written bytes synchronously as one received chunk; empty arrays emit nothing.
 */
#include "KelvoLoopbackLink.h"

void KelvoLoopbackLink::writeByte(quint8 b)
{
    emit bytesReceived(QByteArray(1, char(b)));
}

void KelvoLoopbackLink::writeBytes(QByteArrayView bytes)
{
    if (!bytes.isEmpty())
        emit bytesReceived(bytes.toByteArray());
}
