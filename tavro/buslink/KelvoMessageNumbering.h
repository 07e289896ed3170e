#pragma once

#include "KelvoRxFields.h"

// The numbered-message handling as the bus control uses it. It owns the
// [MsgCountHandler] settings; the bus control hosts its timer.
class KelvoMessageNumbering
{
public:
    virtual ~KelvoMessageNumbering() = default;

    // [MsgCountHandler] "Handler" is on: frames that are not routed are read
    // in the tagged layout and their numbers are checked.
    virtual bool handlerEnabled() const = 0;

    // Called for every tagged frame after its header elements have been
    // taken. True drops the frame: no event is raised for it.
    virtual bool checkMessageNumber(const KelvoRxFields &frame) = 0;

    // The bus control's message-count timer (TimerMsgCount) expired.
    virtual void msgCountTimeout() = 0;
};
