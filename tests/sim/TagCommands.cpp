#include "TagCommands.h"

#include "SimClock.h"

namespace kelvosim {

namespace {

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

quint8 at(const QByteArray &d, qsizetype i)
{
    return i < d.size() ? quint8(d[i]) : 0;
}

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
    if (device.config().family == ReaderFamily::Hf &&
        quint8(block[ReadMarkerByte]) != ReadSerialNumbers) {
        const int first = quint8(block[ReadStartByte]);
        const int count = qMax(1, int(quint8(block[ReadCountByte])));
        const int size = t.config.blockSize;
        if (quint8(block[OptionsByte]) & SerialInFront)
            records += tagrecords::serialRecord(t.config.type, t.uid);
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
constexpr quint8 Lock = 0x05;
constexpr quint8 Kill = 0x06;
constexpr quint8 ByteRead = 0x10;
constexpr quint8 ByteWrite = 0x11;
} // namespace op
constexpr int WordsPerBank = 64;
constexpr int PasswordLength = 4;
constexpr int LockPayloadLength = 3;

// Writes `bytes` into a Gen2 bank at a byte address, growing the bank; the
// EPC follows the EPC bank.
bool writeBank(TagState &t, int bank, int address, const QByteArray &bytes)
{
    if (bank < 0 || bank > 3 || address < 0 || address + bytes.size() > 4096)
        return false;
    QByteArray &b = t.banks[bank];
    if (b.size() < address + bytes.size())
        b.append(QByteArray(address + bytes.size() - b.size(), '\0'));
    b.replace(address, bytes.size(), bytes);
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

} // namespace

namespace tagrecords {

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

QByteArray infoRecord(const TagConfig &tag)
{
    quint8 flags = 0;
    QByteArray values;
    if (tag.rssi.size() == 2) {
        flags |= InfoRssi;
        values.append(tag.rssi);
    }
    if (tag.value16) {
        flags |= InfoValue16;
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
        t.reported = here;
    }
    if (present.isEmpty() && left.isEmpty())
        return reply(command, tagerror::NoTransponder);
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
    if (d.size() < 3)
        return reply(command, tagerror::InvalidData);
    const int count = at(d, 0);
    const quint8 type = at(d, 1);
    const int first = at(d, 2);
    const QByteArray serial = d.mid(3);
    // A request without a serial number reads the first tag in the field.
    TagState *t = nullptr;
    if (serial.isEmpty()) {
        const auto here = device.presentTags();
        t = here.empty() ? nullptr : here.front();
    } else {
        t = device.findTag(serial, type);
    }
    if (!t)
        return reply(command, tagerror::ReadFailure, tagName(type, serial));
    if (count < 1 || first + count > t->config.blockCount)
        return reply(command, tagerror::InvalidAddress);
    const int size = t->config.blockSize;
    const QByteArray blocks = t->memory.mid(qsizetype(first) * size, qsizetype(count) * size);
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
    const qsizetype dataBytes = qsizetype(count) * size;
    // The serial number is what stands between the header and the data.
    const qsizetype serialBytes = d.size() - 4 >= dataBytes ? d.size() - 4 - dataBytes : 0;
    const QByteArray serial = d.mid(4, serialBytes);
    const QByteArray data = d.mid(4 + serialBytes);
    TagState *t = device.findTag(serial, type);
    if (!t)
        return reply(command, tagerror::WriteFailed, tagName(type, serial));
    const int tagBlock = t->config.blockSize;
    // The request's block size may differ from the tag's: bytes count.
    const qsizetype offset = qsizetype(first) * (size > 0 ? size : tagBlock);
    const qsizetype length =
        data.isEmpty() ? qsizetype(qMax(count, 1)) * qMax(size, 1) : data.size();
    if (count < 1 || offset + length > t->memory.size())
        return reply(command, tagerror::InvalidAddress);
    const int firstTagBlock = int(offset / tagBlock);
    const int lastTagBlock = int((offset + length - 1) / tagBlock);
    for (int b = firstTagBlock; b <= lastTagBlock; ++b)
        if (t->locked[size_t(b)])
            return reply(command, tagerror::WriteFailed, tagName(type, serial));
    if (data.isEmpty()) {
        for (int b = firstTagBlock; b <= lastTagBlock; ++b)
            t->locked[size_t(b)] = true;
    } else {
        t->memory.replace(offset, data.size(), data);
    }
    return reply(command, 0, tagName(type, serial));
}

std::optional<SimReply> securityStatus(SimDevice &device, const SimCommand &command)
{
    const QByteArray &d = command.data;
    constexpr quint8 LockBlock = 1;
    constexpr quint8 GetStatus = 2;
    if (d.size() < 4 || (at(d, 0) != LockBlock && at(d, 0) != GetStatus))
        return reply(command, tagerror::InvalidData);
    TagState *t = device.findTag(d.mid(3), at(d, 1));
    if (!t)
        return reply(command, tagerror::NoTransponder);
    const int block = at(d, 2);
    if (block >= t->config.blockCount)
        return reply(command, tagerror::InvalidAddress);
    if (at(d, 0) == LockBlock) {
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
    const bool protectedTag = t->config.accessPassword != 0;
    bool accessed = false;
    QByteArray readBytes;
    qsizetype p = Header + serialLength;
    const auto need = [&d, &p](qsizetype n) { return p + n <= d.size(); };
    while (p < d.size()) {
        const quint8 code = at(d, p++);
        switch (code) {
        case op::Access: {
            if (!need(1 + PasswordLength))
                return reply(command, tagerror::InvalidData);
            const quint32 pwd = bigEndian32(d, p + 1);
            p += 1 + PasswordLength;
            if (pwd != t->config.accessPassword)
                return reply(command, tagerror::AuthorisationError);
            accessed = true;
            break;
        }
        case op::Write:
        case op::BlockWrite: {
            if (!need(3))
                return reply(command, tagerror::InvalidData);
            const int adr = at(d, p);
            const int blocks = at(d, p + 1);
            const int size = at(d, p + 2);
            p += 3;
            if (!need(qsizetype(blocks) * size))
                return reply(command, tagerror::InvalidData);
            if (protectedTag && !accessed)
                return reply(command, tagerror::AuthorisationError);
            // Blocks are Gen2 words numbered bank * 64 + word.
            if (!writeBank(*t, adr / WordsPerBank, (adr % WordsPerBank) * 2,
                           d.mid(p, qsizetype(blocks) * size)))
                return reply(command, tagerror::InvalidAddress);
            p += qsizetype(blocks) * size;
            break;
        }
        case op::Lock:
            if (!need(1 + LockPayloadLength))
                return reply(command, tagerror::InvalidData);
            if (protectedTag && !accessed)
                return reply(command, tagerror::AuthorisationError);
            p += 1 + LockPayloadLength;
            break;
        case op::Kill: {
            if (!need(1 + PasswordLength))
                return reply(command, tagerror::InvalidData);
            const quint32 pwd = bigEndian32(d, p + 1);
            p += 1 + PasswordLength;
            // A tag without a kill password cannot be killed.
            if (t->config.killPassword == 0 || pwd != t->config.killPassword)
                return reply(command, tagerror::AuthorisationError);
            t->killed = true;
            break;
        }
        case op::ByteRead: {
            if (!need(4))
                return reply(command, tagerror::InvalidData);
            const int adr = at(d, p) | (at(d, p + 1) << 8);
            const int bank = at(d, p + 2);
            const int len = at(d, p + 3);
            p += 4;
            if (bank > 3 || adr + len > t->banks[bank].size())
                return reply(command, tagerror::InvalidAddress);
            if (bank == gen2bank::Reserved && protectedTag && !accessed)
                return reply(command, tagerror::AuthorisationError);
            readBytes.append(t->banks[bank].mid(adr, len));
            break;
        }
        case op::ByteWrite: {
            if (!need(4))
                return reply(command, tagerror::InvalidData);
            const int adr = at(d, p) | (at(d, p + 1) << 8);
            const int bank = at(d, p + 2);
            const int len = at(d, p + 3);
            p += 4;
            if (!need(len))
                return reply(command, tagerror::InvalidData);
            if (protectedTag && !accessed)
                return reply(command, tagerror::AuthorisationError);
            if (!writeBank(*t, bank, adr, d.mid(p, len)))
                return reply(command, tagerror::InvalidAddress);
            p += len;
            break;
        }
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
    TagState *selected =
        device.mifareSelected >= 0 && size_t(device.mifareSelected) < device.tags().size()
            ? &device.tags()[size_t(device.mifareSelected)]
            : nullptr;
    if (selected && !device.isPresent(*selected))
        selected = nullptr;
    switch (at(d, 0)) {
    case mifareop::Select: {
        const qint64 now = device.clock().nowMs();
        if (device.mifareFirstSelect < 0)
            device.mifareFirstSelect = now;
        if (now - device.mifareFirstSelect < device.config().mifareNoCardMs)
            return reply(command, tagerror::NoTransponder);
        const QByteArray serial = d.mid(2, MifareSerial);
        for (size_t i = 0; i < device.tags().size(); ++i) {
            TagState &t = device.tags()[i];
            if (t.config.type == tagtype::Mifare && device.isPresent(t) &&
                (serial.isEmpty() || t.uid.left(MifareSerial) == serial)) {
                device.mifareSelected = int(i);
                return reply(command);
            }
        }
        return reply(command, tagerror::NoTransponder);
    }
    case mifareop::End:
        device.mifareSelected = -1;
        device.mifareFirstSelect = -1;
        return reply(command);
    case mifareop::Read: {
        if (!selected)
            return reply(command, tagerror::OpenCardFailed);
        const int block = at(d, 1);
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
        if (block < qsizetype(selected->locked.size()) && selected->locked[size_t(block)])
            return reply(command, tagerror::WriteFailed);
        selected->memory.replace(qsizetype(block) * MifareBlock, MifareBlock,
                                 d.mid(3, MifareBlock));
        return reply(command);
    }
    default:
        return reply(command, tagerror::InvalidData);
    }
}

QByteArray reportRecords(SimDevice &device)
{
    QByteArray records;
    for (TagState *t : device.presentTags())
        records.append(tagRecords(device, *t));
    return records;
}

} // namespace commands

} // namespace kelvosim
