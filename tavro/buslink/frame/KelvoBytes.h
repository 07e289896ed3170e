#pragma once

#include <QtGlobal>

// The special byte values of a Kelvo bus frame and the values of the header
// elements, shared by the encoder, the decoder and everyone who annotates
// frames.
namespace kelvo {

// Sent in front of a frame (two of them by the PC); ignored outside a frame,
// never stuffed, stands for itself inside a frame.
inline constexpr quint8 Dummy = 0xFF;
// First byte of a command frame: a bus master (the PC) is speaking.
inline constexpr quint8 StartCommand = 0xFD;
// First byte of a message frame: a device is speaking.
inline constexpr quint8 StartMessage = 0xFB;
// Last byte of every frame.
inline constexpr quint8 Stop = 0xFE;
// First byte of a two-byte escape inside a frame.
inline constexpr quint8 Shift = 0xF8;

// Second byte of an escape pair for each stuffed value.
inline constexpr quint8 EscShift = 0x00;        // 0xF8
inline constexpr quint8 EscStartMessage = 0x01; // 0xFB
inline constexpr quint8 EscStartCommand = 0x02; // 0xFD
inline constexpr quint8 EscStop = 0x03;         // 0xFE

// Tag of the routing element ('2'): the router's address is DST, the element's
// second byte names the device behind it.
inline constexpr quint8 RoutingTag = 0x32;
// Tag of the message-number element ('7') of the tagged layout.
inline constexpr quint8 MessageNumberTag = 0x37;
// Tag of the '4' element of the tagged layout (error byte and four skipped
// bytes).
inline constexpr quint8 FourTag = 0x34;

// The largest frame a decoder collects, counted in unstuffed bytes from the
// start byte through the CRC. The largest message either program builds is
// about 1 KiB (firmware and configuration blocks); a frame that grows past
// this bound is noise or a stream without stop bytes and is dropped, so such
// a stream cannot make a receiver grow without limit.
inline constexpr int MaxFrameBytes = 16384;

inline constexpr bool isStartByte(quint8 b)
{
    return b == StartCommand || b == StartMessage;
}

// Whether a byte between start and stop goes on the wire as an escape pair.
inline constexpr bool needsStuffing(quint8 b)
{
    return b == Shift || b == StartMessage || b == StartCommand || b == Stop;
}

// The second byte of the escape pair for a byte that needsStuffing().
inline constexpr quint8 escapeIndex(quint8 b)
{
    return b == Shift          ? EscShift
           : b == StartMessage ? EscStartMessage
           : b == StartCommand ? EscStartCommand
                               : EscStop;
}

// The value an escape pair stands for. Indexes 0 to 3 stand for the stuffed
// values; any other index stands for itself (whether a receiver accepts that
// is its own decision, see KelvoDecoder::EscapePolicy).
inline constexpr quint8 unescape(quint8 index)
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

} // namespace kelvo
