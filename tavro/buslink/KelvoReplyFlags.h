#pragma once

// What the bus control reads of the reply side (the main window's message
// handler and the reply dispatcher), which owns these flags.
class KelvoReplyFlags
{
public:
    virtual ~KelvoReplyFlags() = default;

    // True while the main window's MessageReceived handler runs. A reply that
    // completes meanwhile is held back 100 ms before it is raised.
    virtual bool msgReceivedBusy() const = 0;
};
