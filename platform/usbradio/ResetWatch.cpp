#include "ResetWatch.h"

#include "KelvoWire.h"

namespace usbradio {

namespace {

uint16_t crc16(const std::vector<uint8_t> &bytes)
{
    return kelvowire::crc(bytes);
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
        if (kelvowire::isStartByte(b)) {
            m_frame.assign(1, b);
            m_inFrame = true;
            m_escape = false;
            continue;
        }
        if (!m_inFrame)
            continue;
        if (b == kelvowire::Stop && !m_escape) {
            reset = frameEnded() || reset;
            clear();
            continue;
        }
        if (b == kelvowire::Shift && !m_escape) {
            m_escape = true;
            continue;
        }
        uint8_t value = b;
        if (m_escape) {
            if (b <= kelvowire::EscStop)
                value = kelvowire::unescape(b);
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
    return m_frame.size() >= 6 && m_frame[0] == kelvowire::StartCommand &&
           m_frame[3] == kResetCommand && crc16(m_frame) == 0;
}

} // namespace usbradio
