/*
 * Builds whole frames from their fields and finds the command code in one. Both builders lay out
 * the unstuffed body and hand it to wire(), which adds the CRC, the stuffing and the stop byte.
 */
#include "TestFrames.h"

#include "KelvoWire.h"

#include <cstddef>

namespace testframes {

namespace {

Bytes wire(Bytes body, bool dummies)
{
    const uint16_t crc = kelvowire::crc(body);
    body.push_back(static_cast<uint8_t>(crc & 0xFF));
    body.push_back(static_cast<uint8_t>(crc >> 8));
    Bytes out;
    if (dummies)
        out = {kelvowire::Dummy, kelvowire::Dummy};
    // The start byte goes out as it is; the bytes after it, the CRC's included, are stuffed where
    // needed.
    out.push_back(body[0]);
    for (std::size_t i = 1; i < body.size(); ++i) {
        if (kelvowire::needsStuffing(body[i]))
            out.insert(out.end(), {kelvowire::Shift, kelvowire::escapeIndex(body[i])});
        else
            out.push_back(body[i]);
    }
    out.push_back(kelvowire::Stop);
    return out;
}

} // namespace

Bytes command(uint8_t dst, uint8_t src, uint8_t cmd, const Bytes &data)
{
    Bytes body{kelvowire::StartCommand, dst, src, cmd};
    body.insert(body.end(), data.begin(), data.end());
    return wire(body, true);
}

Bytes reply(uint8_t dst, uint8_t src, uint8_t cmd, uint8_t err, const Bytes &data)
{
    Bytes body{kelvowire::StartMessage, dst, src, cmd, err};
    body.insert(body.end(), data.begin(), data.end());
    return wire(body, false);
}

int commandOf(const Bytes &frame)
{
    std::size_t i = 0;
    while (i < frame.size() && frame[i] != kelvowire::StartCommand)
        ++i;
    // For FF FF FD 21 11 01, i is 2 and the result is frame[5], 01.
    return i + 3 < frame.size() ? frame[i + 3] : -1;
}

} // namespace testframes
