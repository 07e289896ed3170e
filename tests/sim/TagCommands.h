#pragma once

#include "SimDevice.h"

namespace kelvosim {

// The commands a reader runs on the transponders in its field, and the tag
// records of its replies. Tag data come back in replies with code 65:
// loc, rst (0x40: the tags of this reply have left the field), then records
// of [number of blocks, tag type, data type, block number, length, bytes]
// with data type 1 (serial number), 2 (block data: blocks x length bytes) or
// 0x80 (extra information; the tag type byte holds its flags).
namespace tagrecords {

inline constexpr quint8 TagDataReply = 65;
inline constexpr quint8 TagLeft = 0x40;
inline constexpr quint8 SerialNumber = 1;
inline constexpr quint8 BlockData = 2;
inline constexpr quint8 ExtraInfo = 0x80;
// Flags of an extra-information record.
inline constexpr quint8 InfoRssi = 1;
inline constexpr quint8 InfoValue16 = 2;
inline constexpr quint8 InfoValue32 = 4;

QByteArray serialRecord(quint8 tagType, const QByteArray &serial);
QByteArray blockRecord(quint8 tagType, quint8 firstBlock, int blockCount, int blockSize,
                       const QByteArray &data);
// Empty when the tag reports no extra information.
QByteArray infoRecord(const TagConfig &tag);
// The data of a reply 65: loc 0, rst, records.
QByteArray tagData(quint8 rst, const QByteArray &records);

} // namespace tagrecords

// Reader error bytes of the tag commands.
namespace tagerror {
inline constexpr quint8 AuthorisationError = 0x22;
inline constexpr quint8 ReadFailure = 0x24;
inline constexpr quint8 InvalidAddress = 0x27;
inline constexpr quint8 InvalidData = 0x28;
inline constexpr quint8 OpenCardFailed = 0x31;
inline constexpr quint8 NoTransponder = 0x80;
inline constexpr quint8 WriteFailed = 0x83;
} // namespace tagerror

namespace commands {

// 130 [00]: reply 65 with a serial-number record (and its extra information)
// per tag in the field, or, when the HF block says to read blocks (byte 10
// not 0x40), a block-data record of the blocks it names (bytes 11 and 12),
// behind the serial-number record when its SNR bit is set; tags that left since the last inventory
// follow in a second reply 65 with rst 0x40. An empty field: 130 with "no transponder".
std::optional<SimReply> inventory(SimDevice &device, const SimCommand &command);
// 131 [count, tag type, first block, serial]: reply 65 with the serial-number
// record and the block-data record. Unknown tag: 131 "read failure" with
// [tag type, serial length, serial]; blocks out of range: "invalid address".
// On a Gen2 tag the blocks are Gen2 words numbered bank * 64 + word (2-byte
// block records); a read-locked password fails with "read failure". A
// serial number of zero bytes only (or none) addresses the first tag in the
// field, in 131 and 132 alike.
std::optional<SimReply> readTag(SimDevice &device, const SimCommand &command);
// 132 [count, tag type, first block, block size, serial, data]: reply 132
// [tag type, serial length, serial]; a locked block or an unknown tag:
// "write failed" with the same data. Without data the blocks are locked.
// On a Gen2 tag the data go word by word from the Gen2 block on; a word of a
// locked area fails the whole write with "write failed". A UCODE EPC 1.19
// tag (type 14) answers to its memory bytes 0-7 as they are after the write.
std::optional<SimReply> writeTag(SimDevice &device, const SimCommand &command);
// 134 [mode, tag type, block, serial]: mode 1 locks the block (reply without
// data), mode 2 answers one byte, 1 locked or 0 unlocked.
std::optional<SimReply> securityStatus(SimDevice &device, const SimCommand &command);
// 135 [tag type, serial, AFI]: writes the AFI; reply without data.
std::optional<SimReply> writeAfi(SimDevice &device, const SimCommand &command);
// 136 [16, 12, EPC, operation records]: runs the records on the Gen2 tag in
// order (Access, Write, Block Write, Block Erase, Lock, Kill, the byte
// operations 0x10-0x13, Extended Lock, the NXP commands 0x20-0x24); reply
// [16, number of bytes read, bytes read]. Errors end the run at that record:
// a wrong password or a change of a tag with an access password without
// Access "authorisation error"; a write into an area the lock bits protect,
// or a change of a permanently locked area's lock, "write failed"; a byte
// read of a read-locked password or of a read-protected tag "read failure";
// an unknown opcode or a short record "invalid data". The passwords are
// those in the reserved bank, so writing it changes them. Extended Lock is
// taken without effect on the memory; EAS Alarm fails while EAS is off.
std::optional<SimReply> tagFunctions(SimDevice &device, const SimCommand &command);
// 16: Mifare select [02 00 serial(4)], end [03], read [04 block key] (16
// bytes, or 15), write [05 block key data(16)]. "No card" (0x80) answers a
// select while no card is there, or for the configured time after the first
// select.
std::optional<SimReply> mifare(SimDevice &device, const SimCommand &command);

// The records of the tags in the field, for the report mode: empty when none.
QByteArray reportRecords(SimDevice &device);

} // namespace commands

} // namespace kelvosim
