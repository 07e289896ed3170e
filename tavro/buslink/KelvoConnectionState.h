#pragma once

// What the bus control reads of the main window's connection handling.
class KelvoConnectionState
{
public:
    virtual ~KelvoConnectionState() = default;

    // A connection is open. Bytes for the TCP, UDP and USB transports are
    // dropped while it is not.
    virtual bool connectionOpen() const = 0;
};
