#include "TestFrames.h"

#include <cstddef>

namespace testframes {

namespace {

uint16_t crc16(const Bytes &bytes)
{
    uint16_t crc = 0;
    for (uint8_t b : bytes) {
        crc ^= b;
        for (int i = 0; i < 8; ++i)
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0x8408) : (crc >> 1);
    }
    return crc;
}

Bytes wire(Bytes body, bool dummies)
{
    const uint16_t crc = crc16(body);
    body.push_back(static_cast<uint8_t>(crc & 0xFF));
    body.push_back(static_cast<uint8_t>(crc >> 8));
    Bytes out;
    if (dummies)
        out = {0xFF, 0xFF};
    out.push_back(body[0]);
    for (std::size_t i = 1; i < body.size(); ++i) {
        switch (body[i]) {
        case 0xFD:
            out.insert(out.end(), {0xF8, 0x02});
            break;
        case 0xFB:
            out.insert(out.end(), {0xF8, 0x01});
            break;
        case 0xF8:
            out.insert(out.end(), {0xF8, 0x00});
            break;
        case 0xFE:
            out.insert(out.end(), {0xF8, 0x03});
            break;
        default:
            out.push_back(body[i]);
        }
    }
    out.push_back(0xFE);
    return out;
}

} // namespace

Bytes command(uint8_t dst, uint8_t src, uint8_t cmd, const Bytes &data)
{
    Bytes body{0xFD, dst, src, cmd};
    body.insert(body.end(), data.begin(), data.end());
    return wire(body, true);
}

Bytes reply(uint8_t dst, uint8_t src, uint8_t cmd, uint8_t err, const Bytes &data)
{
    Bytes body{0xFB, dst, src, cmd, err};
    body.insert(body.end(), data.begin(), data.end());
    return wire(body, false);
}

int commandOf(const Bytes &frame)
{
    std::size_t i = 0;
    while (i < frame.size() && frame[i] != 0xFD)
        ++i;
    return i + 3 < frame.size() ? frame[i + 3] : -1;
}

} // namespace testframes
