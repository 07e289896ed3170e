#pragma once

#include "SimTag.h"

namespace kelvosim {

struct TagState;

// UCODE EPC 1.19 transponders (tag type 14): memory in blocks of 8 bytes,
// and a serial number that is memory bytes 0 to 7, so writing those bytes
// changes the number the tag answers to.
namespace ucodeepc {

inline constexpr quint8 TagType = 14;
inline constexpr int SerialBytes = 8;
inline constexpr int BlockSize = 8;
inline constexpr int BlockCount = 4;

// A tag of this type with `memory` (at most 32 bytes; its serial number
// from bytes 0-7).
TagConfig tag(const QString &name, const QByteArray &memory);
// The serial number after a write: memory bytes 0-7 (other tags: as is).
void followSerial(TagState &t);

} // namespace ucodeepc

} // namespace kelvosim
