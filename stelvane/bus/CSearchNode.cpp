/*
 * Opens a command or message frame with the routing element and then the destination; the source
 * goes unused.
 */
#include "CSearchNode.h"

void CSearchNode::BeginCommandFrame(quint8 destination, quint8 source)
{
    Q_UNUSED(source);
    StartCommand(RoutingElement);
    PutByte(destination);
}

void CSearchNode::BeginMessageFrame(quint8 destination, quint8 source)
{
    Q_UNUSED(source);
    StartMessage(RoutingElement);
    PutByte(destination);
}
