#pragma once

#include <QMap>
#include <QSet>

#include <initializer_list>

namespace kelvosim {

// Faults injected on purpose into what the simulator sends. A device holds one
// set for its replies and messages, a link one for everything sent over it;
// where both hold faults for a frame, both apply.
struct Faults
{
    // The frame goes out with a wrong CRC (its low byte inverted).
    bool crcError = false;
    // Noise bytes in front of a frame: none of them a start byte, so a
    // receiver outside a frame skips them.
    int noiseBytes = 0;
    // Dummy bytes 0xFF in front of a frame.
    int dummyBytes = 0;
    // The first part of the frame goes out and breaks off; the whole frame
    // follows with its own start byte, so a receiver must drop the broken one.
    bool startByteMidFrame = false;
    // Nothing is sent. A command still takes effect (a lost reply).
    bool noReply = false;
    // Instead of replying, the simulator closes the connection the command
    // came on (the pseudo-terminal hangs up).
    bool closeConnection = false;
    // Reply delay in ms; a delay for a command code replaces the fixed one.
    int delayMs = 0;
    QMap<int, int> commandDelayMs;
    // Devices only: the serial number is replaced at start by one whose bytes
    // and whose version reply's CRC need stuffing (see ReplyFrames).
    bool escapeBytes = false;

    // Which frames are disturbed: those of these command codes (empty: all),
    // and only so many more of them (-1: no limit).
    QSet<int> commands;
    int count = -1;

    // Anything that disturbs a frame is set.
    bool any() const;
    // The faults apply to a frame of command `cmd`.
    bool matches(int cmd) const;
};

// The faults in force for one frame, summed over every holder that applies.
struct ActiveFaults
{
    bool crcError = false;
    int noiseBytes = 0;
    int dummyBytes = 0;
    bool startByteMidFrame = false;
    bool noReply = false;
    bool closeConnection = false;
    int delayMs = 0;
};

// Sums the faults of the holders that apply to command `cmd` and counts each of
// them as used once (null holders are skipped).
ActiveFaults applyFaults(std::initializer_list<Faults *> holders, int cmd);

} // namespace kelvosim
