#include "ResetWatch.h"

namespace usbradio {

namespace {

constexpr uint8_t kStartCommand = 0xFD;
constexpr uint8_t kStartMessage = 0xFB;
constexpr uint8_t kStop = 0xFE;
constexpr uint8_t kShift = 0xF8;

uint16_t crc16(const std::vector<uint8_t> &bytes)
{
    uint16_t crc = 0;
    for (uint8_t b : bytes) {
        crc ^= b;
        for (int i = 0; i < 8; ++i)
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0x8408) : (crc >> 1);
    }
    return crc;
}

} // namespace

void ResetWatch::clear()
{
    m_frame.clear();
    m_inFrame = false;
    m_escape = false;
}

bool ResetWatch::feed(const uint8_t *data, size_t count)
{
    bool reset = false;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t b = data[i];
        if (b == kStartCommand || b == kStartMessage) {
            m_frame.assign(1, b);
            m_inFrame = true;
            m_escape = false;
            continue;
        }
        if (!m_inFrame)
            continue;
        if (b == kStop && !m_escape) {
            reset = frameEnded() || reset;
            clear();
            continue;
        }
        if (b == kShift && !m_escape) {
            m_escape = true;
            continue;
        }
        uint8_t value = b;
        if (m_escape) {
            static constexpr uint8_t kUnstuffed[] = {kShift, kStartMessage, kStartCommand, kStop};
            if (b < 4)
                value = kUnstuffed[b];
            m_escape = false;
        }
        if (m_frame.size() >= kMaxFrameBytes) {
            clear();
            continue;
        }
        m_frame.push_back(value);
    }
    return reset;
}

// Start, DST, SRC, CMD, CRC low, CRC high: a command frame has at least six
// bytes before its stop byte. A routed frame carries the routing tag where the
// command stands otherwise; its reset is meant for a device behind a router,
// not for the one with the radio.
bool ResetWatch::frameEnded()
{
    return m_frame.size() >= 6 && m_frame[0] == kStartCommand && m_frame[3] == kResetCommand &&
           crc16(m_frame) == 0;
}

} // namespace usbradio
