#pragma once

#include <cstdint>

// The Kelvo bus frame on the wire, without Qt, so that every reader and
// writer of frames (the codec, the USB radio stand-in that watches for
// resets, test peers) shares one definition: the special byte values, the
// byte stuffing and the CRC step.
//
// A frame is: start byte, body bytes and the CRC-16 (low byte first), each
// stuffed, then the stop byte. The CRC runs over the unstuffed bytes from the
// start byte on (CRC-16/KERMIT: reflected 0x1021, start 0).
namespace kelvowire {

// Sent in front of a frame (two of them by the PC); never stuffed.
inline constexpr uint8_t Dummy = 0xFF;
// First byte of a command frame (a bus master speaks).
inline constexpr uint8_t StartCommand = 0xFD;
// First byte of a message frame (a device speaks).
inline constexpr uint8_t StartMessage = 0xFB;
// Last byte of every frame.
inline constexpr uint8_t Stop = 0xFE;
// First byte of a two-byte escape inside a frame.
inline constexpr uint8_t Shift = 0xF8;

// Second byte of an escape pair for each stuffed value.
inline constexpr uint8_t EscShift = 0x00;        // 0xF8
inline constexpr uint8_t EscStartMessage = 0x01; // 0xFB
inline constexpr uint8_t EscStartCommand = 0x02; // 0xFD
inline constexpr uint8_t EscStop = 0x03;         // 0xFE

inline constexpr bool isStartByte(uint8_t b)
{
    return b == StartCommand || b == StartMessage;
}

// Whether a byte between start and stop goes on the wire as an escape pair.
inline constexpr bool needsStuffing(uint8_t b)
{
    return b == Shift || b == StartMessage || b == StartCommand || b == Stop;
}

// The second byte of the escape pair for a byte that needsStuffing().
inline constexpr uint8_t escapeIndex(uint8_t b)
{
    return b == Shift          ? EscShift
           : b == StartMessage ? EscStartMessage
           : b == StartCommand ? EscStartCommand
                               : EscStop;
}

// The value an escape pair stands for. Indexes 0 to 3 stand for the stuffed
// values; any other index stands for itself (whether a receiver accepts that
// is its own decision).
inline constexpr uint8_t unescape(uint8_t index)
{
    switch (index) {
    case EscShift:
        return Shift;
    case EscStartMessage:
        return StartMessage;
    case EscStartCommand:
        return StartCommand;
    case EscStop:
        return Stop;
    default:
        return index;
    }
}

// One CRC step as the protocol writes it down: crc ^= b, then eight times
// shift right, XOR-ing 0x8408 when the bit shifted out was set.
inline constexpr uint16_t crcStep(uint16_t crc, uint8_t b)
{
    crc = static_cast<uint16_t>(crc ^ b);
    for (int i = 0; i < 8; ++i)
        crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0x8408)
                        : static_cast<uint16_t>(crc >> 1);
    return crc;
}

// The CRC of a run of unstuffed bytes.
template <typename Bytes>
constexpr uint16_t crc(const Bytes &bytes, uint16_t start = 0)
{
    uint16_t value = start;
    for (auto b : bytes)
        value = crcStep(value, static_cast<uint8_t>(b));
    return value;
}

} // namespace kelvowire
