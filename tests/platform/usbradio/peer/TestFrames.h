#pragma once

#include <cstdint>
#include <vector>

// Bus frames for tests of the radio path, built by the wire rules (CRC-16,
// stuffing, two leading dummy bytes on commands).
namespace testframes {

using Bytes = std::vector<uint8_t>;

// A command frame of the PC: FF FF FD DST SRC CMD data CRC FE.
Bytes command(uint8_t dst, uint8_t src, uint8_t cmd, const Bytes &data = {});
// A device's reply: FB DST SRC CMD ERR data CRC FE.
Bytes reply(uint8_t dst, uint8_t src, uint8_t cmd, uint8_t err, const Bytes &data = {});
// The command code of a command frame (its unstuffed fourth byte after the
// start), or -1 when `frame` holds none.
int commandOf(const Bytes &frame);

} // namespace testframes
