#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace kelvosim {

// One thing the simulator heard or said, stamped on the monotonic clock.
struct RecordEntry
{
    enum class Direction { Received, Sent };
    enum class Kind {
        // Bytes as one read returned them (received), or bytes sent outside a
        // frame: noise, dummies, a broken-off frame, garbage at a wrong line
        // rate (sent; `note` says which).
        Bytes,
        // A Kelvo frame, start byte through stop byte, exactly as on the wire.
        Frame,
        // An ASCII protocol line, STX through LF.
        Ascii,
        // A peer appeared or went (a connection, a datagram sender).
        Connected,
        Disconnected,
    };

    // Nanoseconds since the recorder was made (steady clock).
    qint64 timeNs = 0;
    Direction direction = Direction::Received;
    Kind kind = Kind::Bytes;
    QString link;
    int peer = 0;
    // The wire bytes.
    QByteArray bytes;
    // Frames: the unstuffed frame, start byte through stop byte, when the
    // frame was intact on receipt or is sent (with its CRC as sent).
    QByteArray frame;
    // Frames: the CRC checks (received: the decoder accepted the frame).
    bool intact = true;
    QString note;

    double timeMs() const { return double(timeNs) / 1e6; }
    bool isFrame(Direction d) const { return kind == Kind::Frame && direction == d; }
};

} // namespace kelvosim
