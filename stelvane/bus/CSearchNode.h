#pragma once

#include "CBusNode.h"

// A device used as a router: frames for the device it wraps go through it
// with the routing element 0x32 and that device's address, and the router's
// own part of the reply is checked before the inner device's is read.
//   FF FF FD router own 32 device command data CRC FE
//   FB own router 32 status device command status data CRC FE
class CSearchNode : public CBusNode
{
public:
    static constexpr quint8 RoutingElement = 0x32;

    using CBusNode::CBusNode;
    // A node of the router itself, copied to route through it.
    explicit CSearchNode(const CBusNode &router)
        : CBusNode(router)
    {}

    void BeginCommandFrame(quint8 destination, quint8 source) override;
    void BeginMessageFrame(quint8 destination, quint8 source) override;
    int WaitReply(quint32 ms) override { return WaitResult(ms); }
};
