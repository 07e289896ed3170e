#pragma once

#include "KelvoWire.h"

#include <QtGlobal>

// The special byte values of a Kelvo bus frame and the values of the header
// elements, shared by the encoder, the decoder and everyone who annotates
// frames.
namespace kelvo {

// The byte values and the stuffing are the wire format's (KelvoWire.h).
inline constexpr quint8 Dummy = kelvowire::Dummy;
inline constexpr quint8 StartCommand = kelvowire::StartCommand;
inline constexpr quint8 StartMessage = kelvowire::StartMessage;
inline constexpr quint8 Stop = kelvowire::Stop;
inline constexpr quint8 Shift = kelvowire::Shift;
inline constexpr quint8 EscShift = kelvowire::EscShift;
inline constexpr quint8 EscStartMessage = kelvowire::EscStartMessage;
inline constexpr quint8 EscStartCommand = kelvowire::EscStartCommand;
inline constexpr quint8 EscStop = kelvowire::EscStop;

using kelvowire::escapeIndex;
using kelvowire::isStartByte;
using kelvowire::needsStuffing;
using kelvowire::unescape;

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

} // namespace kelvo
