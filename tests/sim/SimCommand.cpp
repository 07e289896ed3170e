#include "SimCommand.h"

#include "KelvoBytes.h"

namespace kelvosim {

std::optional<SimCommand> SimCommand::fromFrame(QByteArrayView frame)
{
    // Start, DST, SRC, CMD, two CRC bytes, stop.
    if (frame.size() < 7 || quint8(frame[0]) != kelvo::StartCommand)
        return std::nullopt;
    const QByteArrayView inside = frame.sliced(1, frame.size() - 4); // DST .. last data byte
    SimCommand c;
    c.dst = quint8(inside[0]);
    c.src = quint8(inside[1]);
    qsizetype pos = 2;
    // The routing element needs its address and a command after it; a shorter
    // frame with 0x32 there is the command 0x32 itself.
    if (quint8(inside[2]) == kelvo::RoutingTag && inside.size() >= 5) {
        c.routed = true;
        c.routeAddress = quint8(inside[3]);
        pos = 4;
    }
    c.cmd = quint8(inside[pos]);
    c.data = inside.sliced(pos + 1).toByteArray();
    return c;
}

} // namespace kelvosim
