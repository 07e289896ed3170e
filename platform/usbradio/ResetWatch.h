#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace usbradio {

// Watches the bytes a program sends through a radio for a bus reset command:
// a command frame (start byte 0xFD) addressed to the device itself, not
// routed on, with command code 1 and an intact CRC. The device restarts on
// it, and with the device its radio, which then drops off the USB for a
// while. Frames are read by the bus rules: stuffed bytes are restored, a
// start byte begins a new frame at any point, 0xFE ends one; a frame longer
// than kMaxFrameBytes is dropped.
class ResetWatch
{
public:
    static constexpr size_t kMaxFrameBytes = 1024;
    static constexpr uint8_t kResetCommand = 1;

    // Feeds sent bytes; true when a reset frame ended among them.
    bool feed(const uint8_t *data, size_t count);
    void clear();

private:
    bool frameEnded();

    std::vector<uint8_t> m_frame; // unstuffed, start byte included
    bool m_inFrame = false;
    bool m_escape = false;
};

} // namespace usbradio
