/*
 * Decides which injected faults hit a frame and merges those of several holders into one
 * ActiveFaults, spending a use of each holder that applies.
 */
#include "Faults.h"

namespace kelvosim {

bool Faults::any() const
{
    // escapeBytes is left out because it changes the serial number at start and not a single
    // frame.
    return crcError || noiseBytes > 0 || dummyBytes > 0 || startByteMidFrame || noReply ||
           closeConnection || delayMs > 0 || !commandDelayMs.isEmpty();
}

bool Faults::matches(int cmd) const
{
    return any() && count != 0 && (commands.isEmpty() || commands.contains(cmd));
}

// Flags are or-ed, byte counts and delays added. With delayMs 50 and commandDelayMs {2: 200} on
// the device and delayMs 20 on the link, command 2 waits 220 ms and command 5 waits 70.
ActiveFaults applyFaults(std::initializer_list<Faults *> holders, int cmd)
{
    ActiveFaults active;
    for (Faults *f : holders) {
        if (!f || !f->matches(cmd))
            continue;
        // A count of -1 stays as it is; one that reaches 0 no longer matches.
        if (f->count > 0)
            --f->count;
        active.crcError = active.crcError || f->crcError;
        active.noiseBytes += f->noiseBytes;
        active.dummyBytes += f->dummyBytes;
        active.startByteMidFrame = active.startByteMidFrame || f->startByteMidFrame;
        active.noReply = active.noReply || f->noReply;
        active.closeConnection = active.closeConnection || f->closeConnection;
        // Device and link delays add up, as a slow device behind a slow line
        // would.
        active.delayMs += f->commandDelayMs.value(cmd, f->delayMs);
    }
    return active;
}

} // namespace kelvosim
