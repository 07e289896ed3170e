/*
 * Answers a reader's tag commands from the state of simulated tags. A command handler checks the
 * length of the request data, looks up the tag, tests range and locks, and only then changes the
 * TagState in place and builds a SimReply. Gen2 tags take a path of their own, where canRead and
 * canWrite judge the lock bits before the banks are touched. Some state outlives a command:
 * inventory compares with the reported flags of the last one, and Mifare reads and writes depend
 * on an earlier select.
 */
#include "TagCommands.h"

#include "SimClock.h"
#include "UcodeEpcTag.h"

namespace kelvosim {

namespace {

// Echoes the code of the command it answers, whereas tagDataReply has a fixed code of its own.
SimReply reply(const SimCommand &command, quint8 err = 0, QByteArray data = QByteArray())
{
    SimReply r;
    r.cmd = command.cmd;
    r.err = err;
    r.data = std::move(data);
    return r;
}

SimReply tagDataReply(quint8 rst, const QByteArray &records)
{
    SimReply r;
    r.cmd = tagrecords::TagDataReply;
    r.data = tagrecords::tagData(rst, records);
    return r;
}

// [tag type, serial length, serial]: how a write reply (and a failed read or
// write) names the tag.
QByteArray tagName(quint8 tagType, const QByteArray &serial)
{
    return QByteArray(1, char(tagType)) + char(serial.size()) + serial;
}

// Gives 0 past the end, so short data cannot cause an overrun. Callers still check the length
// first wherever a missing byte must not pass for a real 0.
quint8 at(const QByteArray &d, qsizetype i)
{
    return i < d.size() ? quint8(d[i]) : 0;
}

// Bytes past the end count as 0, so a tag with an empty reserved bank has password 0. The bytes 12
// 34 56 78 (hex) give 0x12345678.
quint32 bigEndian32(const QByteArray &d, qsizetype i)
{
    return (quint32(at(d, i)) << 24) | (quint32(at(d, i + 1)) << 16) |
           (quint32(at(d, i + 2)) << 8) | quint32(at(d, i + 3));
}

// HF block bytes that decide what an inventory reports: the read start marker
// (serial numbers instead of blocks), start block and count, and the SNR bit
// (serial number in front of block data).
constexpr int ReadMarkerByte = 10;
constexpr quint8 ReadSerialNumbers = 0x40;
constexpr int ReadStartByte = 11;
constexpr int ReadCountByte = 12;
constexpr int OptionsByte = 2;
constexpr quint8 SerialInFront = 0x01;

// The records of one tag in the field: its serial number, or the blocks the
// HF block asks for, and its extra information.
QByteArray tagRecords(SimDevice &device, const TagState &t)
{
    const QByteArray &block = device.hfBlock();
    QByteArray records;
    // Readers of other families report serial numbers whatever the HF block holds.
    if (device.config().family == ReaderFamily::Hf &&
        quint8(block[ReadMarkerByte]) != ReadSerialNumbers) {
        const int first = quint8(block[ReadStartByte]);
        // A count of 0 is taken as one block.
        const int count = qMax(1, int(quint8(block[ReadCountByte])));
        const int size = t.config.blockSize;
        if (quint8(block[OptionsByte]) & SerialInFront)
            records += tagrecords::serialRecord(t.config.type, t.uid);
        // Start 2, count 3 and 4-byte blocks give memory bytes 8 to 19. Where the memory ends
        // earlier, zeros fill the rest, because the record must hold exactly count times size
        // bytes.
        records +=
            tagrecords::blockRecord(t.config.type, quint8(first), count, size,
                                    t.memory.mid(qsizetype(first) * size, qsizetype(count) * size)
                                        .leftJustified(qsizetype(count) * size, '\0'));
    } else {
        records += tagrecords::serialRecord(t.config.type, t.uid);
    }
    return records + tagrecords::infoRecord(t.config);
}

// Gen2 tag functions.
namespace op {
constexpr quint8 Access = 0x01;
constexpr quint8 Write = 0x02;
constexpr quint8 BlockWrite = 0x03;
constexpr quint8 BlockErase = 0x04;
constexpr quint8 Lock = 0x05;
constexpr quint8 Kill = 0x06;
// The byte forms carry a 16-bit byte address and a separate bank number, where the word forms
// above have a single block number for both.
constexpr quint8 ByteRead = 0x10;
constexpr quint8 ByteWrite = 0x11;
constexpr quint8 ByteBlockWrite = 0x12;
constexpr quint8 ByteBlockErase = 0x13;
constexpr quint8 ExtendedLock = 0x14;
constexpr quint8 NxpReadProtect = 0x20;
constexpr quint8 NxpResetReadProtect = 0x21;
constexpr quint8 NxpChangeEas = 0x22;
constexpr quint8 NxpEasAlarm = 0x23;
constexpr quint8 NxpCalibrate = 0x24;
} // namespace op
// With 64 words a bank, the one-byte block number of a request reaches just the four banks: 0 to
// 63 is bank 0, and 192 to 255 is bank 3.
constexpr int WordsPerBank = 64;
constexpr int BytesPerWord = 2;
constexpr int PasswordLength = 4;
constexpr int LockPayloadLength = 3;

// The lock areas of a Gen2 tag, in the order of the lock bits.
enum LockArea { KillPasswordArea = 0, AccessPasswordArea, EpcArea, TidArea, UserArea };
constexpr int LockAreas = 5;
constexpr quint16 PwdLockBit = 2;
constexpr quint16 PermaLockBit = 1;
constexpr int KillPasswordBytes = 4;

quint16 lockPair(const TagState &t, int area)
{
    // The first area has the highest pair, so the shift runs from 8 for the kill password down to
    // 0 for the user bank. Lock bits 0x080 shifted by 6 give 2: the access password is locked by
    // password.
    return (t.gen2LockBits >> (2 * (LockAreas - 1 - area))) & 0x3;
}

// The lock areas a byte range of a bank touches (a bank number above 3 none).
std::vector<int> lockAreas(int bank, int address, int length)
{
    switch (bank) {
    case gen2bank::Reserved: {
        std::vector<int> areas;
        // Bytes 0-3 are the kill password, the rest counts as the access password. A range from
        // address 2 with length 4 touches both, since 2 < 4 and 6 > 4. A length of 0 is treated as
        // 1, so that an empty range is still judged by the area it points to.
        if (address < KillPasswordBytes)
            areas.push_back(KillPasswordArea);
        if (address + qMax(length, 1) > KillPasswordBytes)
            areas.push_back(AccessPasswordArea);
        return areas;
    }
    case gen2bank::Epc:
        return {EpcArea};
    case gen2bank::Tid:
        return {TidArea};
    case gen2bank::User:
        return {UserArea};
    default:
        return {};
    }
}

// The passwords stand in the reserved bank, most significant byte first, so
// a write of the bank changes them.
quint32 gen2Password(const TagState &t, int area)
{
    // The value is read anew at each call, which is why a password written by one operation
    // already counts for the next.
    return bigEndian32(t.banks[gen2bank::Reserved], area == KillPasswordArea ? 0 : 4);
}

// A tag whose access password is 0 is in the secured state without Access.
bool secured(const TagState &t, bool accessed)
{
    return accessed || gen2Password(t, AccessPasswordArea) == 0;
}

// Gen2 lock rules: password-locked areas need the secured state, an area
// locked both ways is never written (a password area never read either).
bool canWrite(const TagState &t, int bank, int address, int length, bool accessed)
{
    // An unknown bank has no areas and would pass here, so callers must check the bank number
    // first.
    for (int area : lockAreas(bank, address, length)) {
        const quint16 pair = lockPair(t, area);
        // Of the four pair values, 0 and 1 leave the area writable, 2 asks for the secured state
        // and 3 refuses even after an Access.
        if ((pair & PwdLockBit) && ((pair & PermaLockBit) || !secured(t, accessed)))
            return false;
    }
    return true;
}

bool canRead(const TagState &t, int bank, int address, int length, bool accessed)
{
    // Read protection hides all banks, and an Access does not lift it.
    if (t.readProtected)
        return false;
    if (bank != gen2bank::Reserved)
        return true;
    // Passwords are the one content whose reading the lock bits restrict, by the same rule as
    // writing.
    return canWrite(t, bank, address, length, accessed);
}

// Applies a Lock payload (20 bits: mask 19-10, action 9-0). A permanent
// lock bit that is set keeps its pair as it is: changing it fails.
bool applyLock(TagState &t, quint32 payload)
{
    const quint16 mask = quint16((payload >> 10) & 0x3FF);
    const quint16 action = quint16(payload & 0x3FF);
    // All areas are checked before the bits change, so a refused payload leaves the tag as it was.
    for (int area = 0; area < LockAreas; ++area) {
        const int shift = 2 * (LockAreas - 1 - area);
        const quint16 pairMask = quint16((mask >> shift) & 0x3);
        if (pairMask == 0 || !(lockPair(t, area) & PermaLockBit))
            continue;
        // Only the bits named by the mask are compared; a payload that repeats the present state
        // of a permanently locked area therefore succeeds.
        if (((action >> shift) & pairMask) != (lockPair(t, area) & pairMask))
            return false;
    }
    t.gen2LockBits = quint16((t.gen2LockBits & ~mask) | (action & mask));
    return true;
}

// Writes `bytes` into a Gen2 bank at a byte address, growing the bank; the
// EPC follows the EPC bank.
bool writeBank(TagState &t, int bank, int address, const QByteArray &bytes)
{
    // A bank may grow to 4096 bytes at most. The limit is tested before the bank is resized, so a
    // refused write changes nothing.
    if (bank < 0 || bank > 3 || address < 0 || address + bytes.size() > 4096)
        return false;
    QByteArray &b = t.banks[bank];
    // The bank grows with zeros up to the end of the write, which also fills a gap between the old
    // end and the address.
    if (b.size() < address + bytes.size())
        b.append(QByteArray(address + bytes.size() - b.size(), '\0'));
    b.replace(address, bytes.size(), bytes);
    // The EPC stands behind the CRC and PC words, at byte 4. The uid keeps its length as long as
    // the bank is long enough, and later records carry the new number.
    if (bank == gen2bank::Epc && b.size() > 4)
        t.uid = b.mid(4, t.uid.size());
    return true;
}

// Mifare operations.
namespace mifareop {
constexpr quint8 Select = 0x02;
constexpr quint8 End = 0x03;
constexpr quint8 Read = 0x04;
constexpr quint8 Write = 0x05;
} // namespace mifareop
constexpr int MifareBlock = 16;
// A reader type with 3-byte serial numbers, and its tag type whose records
// carry block data after the serial number.
constexpr quint16 ThreeByteSerialReader = 0x203C;
constexpr quint8 CombinedRecordType = 0x48;
constexpr int MifareSerial = 4;

// Writes `bytes` word by word from a Gen2 block (bank * 64 + word) on:
// nothing is written when a word lies beyond the user bank ("invalid
// address") or in an area the lock bits protect ("write failed").
quint8 writeGen2Words(TagState &t, int first, const QByteArray &bytes, bool accessed)
{
    // An odd byte count is rounded up: 5 bytes need 3 words. The last word is checked as a whole,
    // but only its first byte is written.
    const int words = int((bytes.size() + BytesPerWord - 1) / BytesPerWord);
    // Block 130 is bank 2, word 2, so byte address 4. A run that passes word 63 goes on in the
    // next bank, which is why bank and locks are examined for each word.
    for (int block = first; block < first + words; ++block) {
        if (block / WordsPerBank > gen2bank::User)
            return tagerror::InvalidAddress;
        if (!canWrite(t, block / WordsPerBank, (block % WordsPerBank) * BytesPerWord, BytesPerWord,
                      accessed))
            return tagerror::WriteFailed;
    }
    for (int w = 0; w < words; ++w) {
        const int block = first + w;
        // The result can be ignored: the loop above has limited the bank to 3, and the byte
        // address is at most 126, far below the limit of writeBank.
        writeBank(t, block / WordsPerBank, (block % WordsPerBank) * BytesPerWord,
                  bytes.mid(qsizetype(w) * BytesPerWord, BytesPerWord));
    }
    return 0;
}

// Commands 131 and 132 on a Gen2 tag address its banks by the Gen2 block
// numbering, one word a block. Without an Access they see the tag as it is
// in the open state (secured only when its access password is 0).
SimReply readGen2Blocks(const SimCommand &command, const TagState &t, int first, int count)
{
    QByteArray words;
    for (int block = first; block < first + count; ++block) {
        const int bank = block / WordsPerBank;
        const int address = (block % WordsPerBank) * BytesPerWord;
        // The bank number is tested first because it indexes the banks. Reading stops at the
        // present size of a bank, while a write may extend it.
        if (bank > gen2bank::User || address + BytesPerWord > t.banks[bank].size())
            return reply(command, tagerror::InvalidAddress);
        // Nothing of the words gathered so far is sent when one of them may not be read.
        if (!canRead(t, bank, address, BytesPerWord, false))
            return reply(command, tagerror::ReadFailure, tagName(t.config.type, t.uid));
        words.append(t.banks[bank].mid(address, BytesPerWord));
    }
    // With a count of 0 the loop above has not run, and an empty block record must not go out.
    if (count < 1)
        return reply(command, tagerror::InvalidAddress);
    return tagDataReply(
        0, tagrecords::serialRecord(t.config.type, t.uid) +
               tagrecords::blockRecord(t.config.type, quint8(first), count, BytesPerWord, words));
}

SimReply writeGen2Blocks(const SimCommand &command, TagState &t, int first, int count,
                         const QByteArray &data, const QByteArray &name)
{
    // Data are required here, because a Gen2 tag has no counterpart to the block locking that a
    // write without data does on other tags. Beyond this test the count is unused: the number of
    // words follows from the length of the data.
    if (count < 1 || data.isEmpty())
        return reply(command, tagerror::InvalidData);
    if (const quint8 err = writeGen2Words(t, first, data, false))
        return reply(command, err, err == tagerror::WriteFailed ? name : QByteArray());
    return reply(command, 0, name);
}

// The tag a read or write addresses: by its serial number, or the first tag
// in the field when the request carries none or zeros only (an empty
// serial-number box of the UHF dialogs).
TagState *addressedTag(SimDevice &device, const QByteArray &serial, quint8 type)
{
    // An empty serial number passes this test too, as 0 equals 0. The tag type is then ignored, so
    // callers must go by the type of the tag they get, and an empty field gives a null pointer.
    if (serial.count('\0') == serial.size()) {
        const auto here = device.presentTags();
        return here.empty() ? nullptr : here.front();
    }
    return device.findTag(serial, type);
}

} // namespace

namespace tagrecords {

// Always one block with number 0. The length has a single byte, so the serial number must not
// exceed 255 bytes.
QByteArray serialRecord(quint8 tagType, const QByteArray &serial)
{
    QByteArray r;
    r.append(char(1));
    r.append(char(tagType));
    r.append(char(SerialNumber));
    r.append(char(0));
    r.append(char(serial.size()));
    r.append(serial);
    return r;
}

// The length byte is the size of one block, not of the data. Callers must pass exactly blockCount
// times blockSize bytes, or whoever parses the reply loses the start of the next record.
QByteArray blockRecord(quint8 tagType, quint8 firstBlock, int blockCount, int blockSize,
                       const QByteArray &data)
{
    QByteArray r;
    r.append(char(blockCount));
    r.append(char(tagType));
    r.append(char(BlockData));
    r.append(char(firstBlock));
    r.append(char(blockSize));
    r.append(data);
    return r;
}

// The values follow in the order of their flag bits, without separators; the flags alone tell how
// to split them. A tag with RSSI and a 16-bit value gets flags 3 and length 4.
QByteArray infoRecord(const TagConfig &tag)
{
    quint8 flags = 0;
    QByteArray values;
    // An RSSI of any other length is left out, since its field has a fixed width of two bytes.
    if (tag.rssi.size() == 2) {
        flags |= InfoRssi;
        values.append(tag.rssi);
    }
    if (tag.value16) {
        flags |= InfoValue16;
        // Low byte first, unlike the passwords: 0x1234 is sent as 34 12.
        values.append(char(*tag.value16 & 0xFF));
        values.append(char(*tag.value16 >> 8));
    }
    if (tag.value32) {
        flags |= InfoValue32;
        const quint32 v = quint32(*tag.value32);
        for (int i = 0; i < 4; ++i)
            values.append(char((v >> (8 * i)) & 0xFF));
    }
    if (flags == 0)
        return QByteArray();
    QByteArray r;
    r.append(char(1));
    r.append(char(flags));
    r.append(char(ExtraInfo));
    r.append(char(0));
    r.append(char(values.size()));
    r.append(values);
    return r;
}

QByteArray tagData(quint8 rst, const QByteArray &records)
{
    return QByteArray(1, '\0') + char(rst) + records;
}

} // namespace tagrecords

namespace commands {

// Compares the field with what the last inventory reported. The loop visits absent tags as well,
// since these are the ones that may have left.
std::optional<SimReply> inventory(SimDevice &device, const SimCommand &command)
{
    QByteArray present;
    QByteArray left;
    for (TagState &t : device.tags()) {
        const bool here = device.isPresent(t);
        if (here)
            present.append(tagRecords(device, t));
        else if (t.reported)
            left.append(tagrecords::serialRecord(t.config.type, t.uid));
        // Updated for absent tags too, so a departure is announced once and not in each later
        // inventory.
        t.reported = here;
    }
    if (present.isEmpty() && left.isEmpty())
        return reply(command, tagerror::NoTransponder);
    // If there are only departures, they form the main reply; otherwise they follow the present
    // tags as a second one.
    if (present.isEmpty())
        return tagDataReply(tagrecords::TagLeft, left);
    SimReply r = tagDataReply(0, present);
    if (!left.isEmpty())
        r.followUps.push_back(tagDataReply(tagrecords::TagLeft, left));
    return r;
}

std::optional<SimReply> readTag(SimDevice &device, const SimCommand &command)
{
    const QByteArray &d = command.data;
    // The three header bytes are enough: what follows them is the serial number, which may be
    // empty.
    if (d.size() < 3)
        return reply(command, tagerror::InvalidData);
    const int count = at(d, 0);
    const quint8 type = at(d, 1);
    const int first = at(d, 2);
    const QByteArray serial = d.mid(3);
    TagState *t = addressedTag(device, serial, type);
    // No tag is at hand to be named, so the reply repeats type and serial number from the request.
    if (!t)
        return reply(command, tagerror::ReadFailure, tagName(type, serial));
    // This must come before the range check below, because Gen2 blocks are numbered across banks
    // and do not follow the configured block count.
    if (t->config.type == tagtype::Gen2)
        return readGen2Blocks(command, *t, first, count);
    // The last block asked for is first + count - 1, so on a tag of 28 blocks first 26 allows a
    // count of 2 but not of 3.
    if (count < 1 || first + count > t->config.blockCount)
        return reply(command, tagerror::InvalidAddress);
    const int size = t->config.blockSize;
    const QByteArray blocks = t->memory.mid(qsizetype(first) * size, qsizetype(count) * size);
    // The number of blocks read matters only up to five bytes: with 4-byte blocks, a count of 1
    // yields four of them and a count of 2 all five.
    if (device.deviceType() == ThreeByteSerialReader && t->config.type == CombinedRecordType) {
        // This reader packs a 3-byte serial number and 5 block bytes into one
        // serial-number record.
        return tagDataReply(
            0, tagrecords::serialRecord(CombinedRecordType, t->uid.left(3) + blocks.left(5)));
    }
    return tagDataReply(
        0, tagrecords::serialRecord(t->config.type, t->uid) +
               tagrecords::blockRecord(t->config.type, quint8(first), count, size, blocks));
}

std::optional<SimReply> writeTag(SimDevice &device, const SimCommand &command)
{
    const QByteArray &d = command.data;
    if (d.size() < 4)
        return reply(command, tagerror::InvalidData);
    const int count = at(d, 0);
    const quint8 type = at(d, 1);
    const int first = at(d, 2);
    const int size = at(d, 3);
    // A request of 20 bytes with count 2 and size 4 has 8 data bytes, which leaves 20 - 4 - 8 = 8
    // for the serial number. With size 0 no bytes are data, everything behind the header is the
    // serial number, and the request locks instead of writing.
    const qsizetype dataBytes = qsizetype(count) * size;
    // The serial number is what stands between the header and the data.
    const qsizetype serialBytes = d.size() - 4 >= dataBytes ? d.size() - 4 - dataBytes : 0;
    const QByteArray serial = d.mid(4, serialBytes);
    const QByteArray data = d.mid(4 + serialBytes);
    TagState *t = addressedTag(device, serial, type);
    if (!t)
        return reply(command, tagerror::WriteFailed, tagName(type, serial));
    if (t->config.type == tagtype::Gen2)
        return writeGen2Blocks(command, *t, first, count, data, tagName(type, serial));
    const int tagBlock = t->config.blockSize;
    // The request's block size may differ from the tag's: bytes count.
    const qsizetype offset = qsizetype(first) * (size > 0 ? size : tagBlock);
    const qsizetype length =
        data.isEmpty() ? qsizetype(qMax(count, 1)) * qMax(size, 1) : data.size();
    if (count < 1 || offset + length > t->memory.size())
        return reply(command, tagerror::InvalidAddress);
    // Converts the byte range into the tag's own blocks, for which the locks are kept. On a tag
    // with 4-byte blocks, first 1 with size 8 and 8 data bytes starts at byte 8 and covers blocks
    // 2 and 3.
    const int firstTagBlock = int(offset / tagBlock);
    const int lastTagBlock = int((offset + length - 1) / tagBlock);
    // All blocks are tested before the first byte changes, so a write that meets a lock has no
    // partial effect.
    for (int b = firstTagBlock; b <= lastTagBlock; ++b)
        if (t->locked[size_t(b)])
            return reply(command, tagerror::WriteFailed, tagName(type, serial));
    if (data.isEmpty()) {
        for (int b = firstTagBlock; b <= lastTagBlock; ++b)
            t->locked[size_t(b)] = true;
    } else {
        // Replaces as many bytes as it inserts; the range check above ensures that the memory
        // keeps its size.
        t->memory.replace(offset, data.size(), data);
        ucodeepc::followSerial(*t);
    }
    // Names the tag as the request did, even if the write has just changed its serial number.
    return reply(command, 0, tagName(type, serial));
}

std::optional<SimReply> securityStatus(SimDevice &device, const SimCommand &command)
{
    const QByteArray &d = command.data;
    constexpr quint8 LockBlock = 1;
    constexpr quint8 GetStatus = 2;
    if (d.size() < 4 || (at(d, 0) != LockBlock && at(d, 0) != GetStatus))
        return reply(command, tagerror::InvalidData);
    // The serial number must be given here: the shortcut of reads and writes to the first tag in
    // the field does not apply.
    TagState *t = device.findTag(d.mid(3), at(d, 1));
    if (!t)
        return reply(command, tagerror::NoTransponder);
    const int block = at(d, 2);
    // Protects the index into the lock flags for both modes.
    if (block >= t->config.blockCount)
        return reply(command, tagerror::InvalidAddress);
    if (at(d, 0) == LockBlock) {
        // None of the commands here clears the flag again, and locking a locked block succeeds.
        t->locked[size_t(block)] = true;
        return reply(command);
    }
    return reply(command, 0, QByteArray(1, t->locked[size_t(block)] ? char(1) : char(0)));
}

std::optional<SimReply> writeAfi(SimDevice &device, const SimCommand &command)
{
    const QByteArray &d = command.data;
    if (d.size() < 3)
        return reply(command, tagerror::InvalidData);
    // The serial number is all between the type byte and the AFI at the end: 10 bytes of data hold
    // 8 of it. The minimum of 3 leaves at least one byte.
    TagState *t = device.findTag(d.mid(1, d.size() - 2), at(d, 0));
    if (!t)
        return reply(command, tagerror::NoTransponder);
    t->afi = quint8(d.back());
    return reply(command);
}

std::optional<SimReply> tagFunctions(SimDevice &device, const SimCommand &command)
{
    const QByteArray &d = command.data;
    constexpr int Header = 2;
    if (d.size() < Header || d.size() < Header + at(d, 1))
        return reply(command, tagerror::InvalidData);
    const quint8 type = at(d, 0);
    const int serialLength = at(d, 1);
    TagState *t = device.findTag(d.mid(Header, serialLength), type);
    if (!t)
        return reply(command, tagerror::NoTransponder);
    // This reader asks for the access password before any change of a tag
    // that has one; the lock bits then decide what the secured tag allows.
    const bool protectedTag = gen2Password(*t, AccessPasswordArea) != 0;
    // Holds for this one command; the next one has to send its Access again.
    bool accessed = false;
    QByteArray readBytes;
    qsizetype p = Header + serialLength;
    // Each case calls this before it reads its fields, since at() would turn missing bytes into
    // zeros.
    const auto need = [&d, &p](qsizetype n) { return p + n <= d.size(); };
    // protectedTag is fixed before the first record, whereas secured() looks at the present
    // password. If a run gives an open tag a password, later writes still pass this test, but a
    // Lock then needs an Access.
    const auto mayChange = [&] { return !protectedTag || accessed; };
    const auto writeBytes = [&](int bank, int address, const QByteArray &bytes) -> quint8 {
        // The bank has to be tested first, as canWrite lets an unknown bank through.
        if (bank > gen2bank::User)
            return tagerror::InvalidAddress;
        if (!canWrite(*t, bank, address, int(bytes.size()), accessed))
            return tagerror::WriteFailed;
        return writeBank(*t, bank, address, bytes) ? 0 : tagerror::InvalidAddress;
    };
    // Records act on the tag at once. When a later one fails, the changes made before it stay, but
    // the bytes read so far are not returned.
    while (p < d.size()) {
        const quint8 code = at(d, p++);
        switch (code) {
        case op::Access: {
            if (!need(1 + PasswordLength))
                return reply(command, tagerror::InvalidData);
            // The byte in front of the password is stepped over unread, as it is in the other
            // records that carry a password and in Lock.
            const quint32 pwd = bigEndian32(d, p + 1);
            p += 1 + PasswordLength;
            if (pwd != gen2Password(*t, AccessPasswordArea))
                return reply(command, tagerror::AuthorisationError);
            accessed = true;
            break;
        }
        case op::Write:
        case op::BlockWrite:
        case op::BlockErase: {
            if (!need(3))
                return reply(command, tagerror::InvalidData);
            const int adr = at(d, p);
            const int blocks = at(d, p + 1);
            const int size = at(d, p + 2);
            p += 3;
            const qsizetype length = qsizetype(blocks) * size;
            // An erase is a write of zeros and brings no data along, so p stays behind its three
            // fields. Blocks 2 and size 2 clear 4 bytes, that is two words.
            QByteArray bytes(length, '\0');
            if (code != op::BlockErase) {
                if (!need(length))
                    return reply(command, tagerror::InvalidData);
                bytes = d.mid(p, length);
                p += length;
            }
            if (!mayChange())
                return reply(command, tagerror::AuthorisationError);
            if (const quint8 err = writeGen2Words(*t, adr, bytes, accessed))
                return reply(command, err);
            break;
        }
        case op::Lock: {
            if (!need(1 + LockPayloadLength))
                return reply(command, tagerror::InvalidData);
            // The 20 payload bits are left-aligned in three bytes, so the lowest 4 bits fall away.
            // The bytes 00 80 20 (hex) give 0x802, mask 2 and action 2: the user bank becomes
            // locked by password.
            const quint32 payload =
                ((quint32(at(d, p + 1)) << 16) | (quint32(at(d, p + 2)) << 8) | at(d, p + 3)) >> 4;
            p += 1 + LockPayloadLength;
            if (!mayChange() || !secured(*t, accessed))
                return reply(command, tagerror::AuthorisationError);
            if (!applyLock(*t, payload))
                return reply(command, tagerror::WriteFailed);
            break;
        }
        case op::Kill: {
            if (!need(1 + PasswordLength))
                return reply(command, tagerror::InvalidData);
            const quint32 pwd = bigEndian32(d, p + 1);
            p += 1 + PasswordLength;
            // A tag without a kill password cannot be killed.
            const quint32 killPassword = gen2Password(*t, KillPasswordArea);
            // The kill password alone decides; no Access is needed beforehand.
            if (killPassword == 0 || pwd != killPassword)
                return reply(command, tagerror::AuthorisationError);
            t->killed = true;
            break;
        }
        case op::ByteRead: {
            if (!need(4))
                return reply(command, tagerror::InvalidData);
            // Low byte first: 04 01 is byte address 260.
            const int adr = at(d, p) | (at(d, p + 1) << 8);
            const int bank = at(d, p + 2);
            const int len = at(d, p + 3);
            p += 4;
            if (bank > gen2bank::User || adr + len > t->banks[bank].size())
                return reply(command, tagerror::InvalidAddress);
            // On a tag with an access password, reading passwords without an Access is an
            // authorisation error even when the lock bits would allow it. Other banks stay
            // readable.
            if (bank == gen2bank::Reserved && protectedTag && !accessed)
                return reply(command, tagerror::AuthorisationError);
            if (!canRead(*t, bank, adr, len, accessed))
                return reply(command, tagerror::ReadFailure);
            // Several reads in one run are joined without separators, so the host must split them
            // by the lengths it asked for.
            readBytes.append(t->banks[bank].mid(adr, len));
            break;
        }
        case op::ByteWrite:
        case op::ByteBlockWrite:
        case op::ByteBlockErase: {
            // Byte Block Write has a fifth field byte, which is skipped so that the data start at
            // the right place.
            const int fields = code == op::ByteBlockWrite ? 5 : 4;
            if (!need(fields))
                return reply(command, tagerror::InvalidData);
            const int adr = at(d, p) | (at(d, p + 1) << 8);
            const int bank = at(d, p + 2);
            const int len = at(d, p + 3);
            p += fields;
            QByteArray bytes(len, '\0');
            if (code != op::ByteBlockErase) {
                if (!need(len))
                    return reply(command, tagerror::InvalidData);
                bytes = d.mid(p, len);
                p += len;
            }
            if (!mayChange())
                return reply(command, tagerror::AuthorisationError);
            // The range stays within one bank, where the word forms may run into the next. A range
            // past 4096 bytes is an invalid address.
            if (const quint8 err = writeBytes(bank, adr, bytes))
                return reply(command, err);
            break;
        }
        case op::ExtendedLock:
            // Chip-specific block locks: taken when the tag may be changed,
            // without effect on this tag's memory.
            if (!need(5))
                return reply(command, tagerror::InvalidData);
            p += 5;
            if (!mayChange())
                return reply(command, tagerror::AuthorisationError);
            break;
        case op::NxpReadProtect:
            // A tag without an access password passes both tests. Afterwards canRead fails for it
            // until the protection is reset.
            if (!mayChange() || !secured(*t, accessed))
                return reply(command, tagerror::AuthorisationError);
            t->readProtected = true;
            break;
        // Brings its own password, so it works without an Access before it.
        case op::NxpResetReadProtect: {
            if (!need(1 + PasswordLength))
                return reply(command, tagerror::InvalidData);
            const quint32 pwd = bigEndian32(d, p + 1);
            p += 1 + PasswordLength;
            if (pwd != gen2Password(*t, AccessPasswordArea))
                return reply(command, tagerror::AuthorisationError);
            t->readProtected = false;
            break;
        }
        case op::NxpChangeEas:
            if (!need(1))
                return reply(command, tagerror::InvalidData);
            if (!mayChange() || !secured(*t, accessed))
                return reply(command, tagerror::AuthorisationError);
            t->easEnabled = at(d, p++) != 0;
            break;
        case op::NxpEasAlarm:
            // The tag answers the alarm only while its EAS bit is set.
            if (!t->easEnabled)
                return reply(command, tagerror::ReadFailure);
            break;
        case op::NxpCalibrate:
            break;
        // The length of an unknown record is unknown as well, so the start of the next one could
        // not be found.
        default:
            return reply(command, tagerror::InvalidData);
        }
    }
    QByteArray out;
    out.append(char(type));
    out.append(char(qMin<qsizetype>(readBytes.size(), 255)));
    out.append(readBytes);
    return reply(command, 0, out);
}

std::optional<SimReply> mifare(SimDevice &device, const SimCommand &command)
{
    const QByteArray &d = command.data;
    if (d.isEmpty())
        return reply(command, tagerror::InvalidData);
    // The selection is kept as an index, with -1 for none, and turned into a pointer for each
    // command. The range check covers a tag list that has become shorter since.
    TagState *selected =
        device.mifareSelected >= 0 && size_t(device.mifareSelected) < device.tags().size()
            ? &device.tags()[size_t(device.mifareSelected)]
            : nullptr;
    // The stored index stays, so a card that returns to the field can be used without a new
    // select.
    if (selected && !device.isPresent(*selected))
        selected = nullptr;
    switch (at(d, 0)) {
    case mifareop::Select: {
        const qint64 now = device.clock().nowMs();
        // The first select starts the waiting time. With mifareNoCardMs at 500 and a first select
        // at 1000, selects fail until 1499 and look for a card from 1500 on; a setting of 0 means
        // no wait.
        if (device.mifareFirstSelect < 0)
            device.mifareFirstSelect = now;
        if (now - device.mifareFirstSelect < device.config().mifareNoCardMs)
            return reply(command, tagerror::NoTransponder);
        const QByteArray serial = d.mid(2, MifareSerial);
        for (size_t i = 0; i < device.tags().size(); ++i) {
            TagState &t = device.tags()[i];
            // Without a serial number the first Mifare card in the field is taken. Otherwise the
            // first four uid bytes must match, so a shorter serial number finds none.
            if (t.config.type == tagtype::Mifare && device.isPresent(t) &&
                (serial.isEmpty() || t.uid.left(MifareSerial) == serial)) {
                device.mifareSelected = int(i);
                return reply(command);
            }
        }
        // A select that finds no card leaves an earlier selection in place.
        return reply(command, tagerror::NoTransponder);
    }
    case mifareop::End:
        // Both are reset, so the next select starts the waiting time anew. An end without a
        // selected card succeeds as well.
        device.mifareSelected = -1;
        device.mifareFirstSelect = -1;
        return reply(command);
    case mifareop::Read: {
        if (!selected)
            return reply(command, tagerror::OpenCardFailed);
        const int block = at(d, 1);
        // The whole block must lie in the memory: 64 bytes hold blocks 0 to 3, and block 4 would
        // end at byte 80.
        if (qsizetype(block + 1) * MifareBlock > selected->memory.size())
            return reply(command, tagerror::InvalidAddress);
        const int length = device.config().mifareShortRead ? MifareBlock - 1 : MifareBlock;
        return reply(command, 0, selected->memory.mid(qsizetype(block) * MifareBlock, length));
    }
    case mifareop::Write: {
        if (!selected)
            return reply(command, tagerror::OpenCardFailed);
        const int block = at(d, 1);
        if (d.size() < 3 + MifareBlock)
            return reply(command, tagerror::InvalidData);
        if (qsizetype(block + 1) * MifareBlock > selected->memory.size())
            return reply(command, tagerror::InvalidAddress);
        // A block number beyond the lock flags counts as unlocked; the size test keeps the index
        // in range.
        if (block < qsizetype(selected->locked.size()) && selected->locked[size_t(block)])
            return reply(command, tagerror::WriteFailed);
        // The length check above guarantees 16 data bytes, so the memory keeps its size.
        selected->memory.replace(qsizetype(block) * MifareBlock, MifareBlock,
                                 d.mid(3, MifareBlock));
        return reply(command);
    }
    default:
        return reply(command, tagerror::InvalidData);
    }
}

// Leaves the reported flags alone, so reports do not change which tags the next inventory
// announces as gone.
QByteArray reportRecords(SimDevice &device)
{
    QByteArray records;
    for (TagState *t : device.presentTags())
        records.append(tagRecords(device, *t));
    return records;
}

} // namespace commands

} // namespace kelvosim
