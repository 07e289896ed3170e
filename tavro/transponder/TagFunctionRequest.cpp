/*
 * Builds the bytes of command 136 in two independent ways. TagFunctionRequest appends typed
 * operation records to m_operations behind a fixed-length serial, and sendAndWait passes them on
 * as a TagCommand. The text way starts from comma-separated definitions, which parse turns into
 * editable rows; frameFromRows joins the rows' hexadecimal contents into a command byte and data,
 * and send puts that frame on the bus without waiting. Both ways must keep the same field order
 * and byte order for an operation to come out alike.
 */
#include "TagFunctionRequest.h"

#include "CIniFile.h"
#include "CommandSender.h"
#include "HexPairs.h"
#include "ReaderState.h"
#include "SendWait.h"

namespace gen2 {

// Both mask bits of the area are set whatever the flags, so passing false asks for that lock bit
// to be cleared rather than left alone. For Epc with pwdLock only, shift is 4, the mask 0x3 << 14
// = 0xC000 and the action 0x2 << 4 = 0x20, giving 0xC020. Payloads of different areas use separate
// bits and can be combined with OR.
quint32 lockPayload(LockArea area, bool pwdLock, bool permaLock)
{
    // Area 0 holds the highest pair of each half.
    const int shift = 2 * (LockAreas - 1 - int(area));
    const quint32 mask = 0x3u << (10 + shift);
    const quint32 action = ((pwdLock ? 0x2u : 0u) | (permaLock ? 0x1u : 0u)) << shift;
    return mask | action;
}

} // namespace gen2

namespace {

void appendBigEndian32(QByteArray &out, quint32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char((value >> shift) & 0xFF));
}

void appendLowFirst16(QByteArray &out, quint16 value)
{
    out.append(char(value & 0xFF));
    out.append(char(value >> 8));
}

// The length byte comes first: 0x12345678 becomes 04 12 34 56 78.
QByteArray password(quint32 value)
{
    QByteArray f(1, char(gen2::PasswordLength));
    appendBigEndian32(f, value);
    return f;
}

QByteArray blockFields(quint8 block, quint8 blockCount, quint8 blockSize)
{
    QByteArray f;
    f.append(char(block));
    f.append(char(blockCount));
    f.append(char(blockSize));
    return f;
}

// Address 0x0123 in bank 3 becomes 23 01 03, the opposite byte order to passwords.
QByteArray byteAddress(quint16 address, quint8 bank)
{
    QByteArray f;
    appendLowFirst16(f, address);
    f.append(char(bank));
    return f;
}

} // namespace

// m_serial always ends up exactly SerialLength bytes long, which the fixed length byte in data()
// and tagCommand() relies on. A 10-byte EPC gets two zero bytes in front.
TagFunctionRequest::TagFunctionRequest(const QByteArray &epc)
    : m_serial(epc.size() >= gen2::SerialLength
                   ? epc.left(gen2::SerialLength)
                   : QByteArray(gen2::SerialLength - epc.size(), '\0') + epc)
{}

TagFunctionRequest TagFunctionRequest::fromSerialText(const QString &hex)
{
    // rightJustified pads but does not cut here, so text beyond 24 digits passes through and the
    // constructor drops the excess bytes.
    const QString digits = hex.rightJustified(2 * gen2::SerialLength, QLatin1Char('0'));
    return TagFunctionRequest(hexPairsToBytes(digits));
}

// Every operation ends here. Records are appended without separator, so the order of the chained
// calls is the order on the wire.
TagFunctionRequest &TagFunctionRequest::record(quint8 code, const QByteArray &fields)
{
    m_operations.append(char(code));
    m_operations.append(fields);
    return *this;
}

TagFunctionRequest &TagFunctionRequest::access(quint32 pwd)
{
    return record(gen2::opcode::Access, password(pwd));
}

// The data length is not compared with blockCount and blockSize. The caller must make them agree,
// because a record has no length of its own and surplus bytes would stand where the next opcode
// belongs.
TagFunctionRequest &TagFunctionRequest::write(quint8 block, quint8 blockCount, quint8 blockSize,
                                              const QByteArray &data)
{
    return record(gen2::opcode::Write, blockFields(block, blockCount, blockSize) + data);
}

TagFunctionRequest &TagFunctionRequest::blockWrite(quint8 block, quint8 blockCount,
                                                   quint8 blockSize, const QByteArray &data)
{
    return record(gen2::opcode::BlockWrite, blockFields(block, blockCount, blockSize) + data);
}

TagFunctionRequest &TagFunctionRequest::blockErase(quint8 block, quint8 blockCount,
                                                   quint8 blockSize)
{
    return record(gen2::opcode::BlockErase, blockFields(block, blockCount, blockSize));
}

TagFunctionRequest &TagFunctionRequest::lock(quint32 payload)
{
    QByteArray f(1, char(gen2::LockPayloadLength));
    // Bits above the 20 are dropped, and the shift aligns the payload to the top of 3 bytes:
    // 0xC020 becomes 0x0C0200, sent as 0C 02 00.
    const quint32 shifted = (payload & 0xFFFFF) << 4;
    f.append(char((shifted >> 16) & 0xFF));
    f.append(char((shifted >> 8) & 0xFF));
    f.append(char(shifted & 0xFF));
    return record(gen2::opcode::Lock, f);
}

TagFunctionRequest &TagFunctionRequest::kill(quint32 pwd)
{
    return record(gen2::opcode::Kill, password(pwd));
}

TagFunctionRequest &TagFunctionRequest::byteRead(quint16 address, gen2::Bank bank, quint8 length)
{
    return record(gen2::opcode::ByteRead,
                  byteAddress(address, quint8(bank)) + QByteArray(1, char(length)));
}

// The length byte is taken from the data, so the two agree up to 255 bytes; a longer array does
// not fit the one-byte field.
TagFunctionRequest &TagFunctionRequest::byteWrite(quint16 address, gen2::Bank bank,
                                                  const QByteArray &data)
{
    return record(gen2::opcode::ByteWrite,
                  byteAddress(address, quint8(bank)) + QByteArray(1, char(data.size())) + data);
}

TagFunctionRequest &TagFunctionRequest::byteBlockWrite(quint16 address, gen2::Bank bank,
                                                       quint8 bytesPerBlock, const QByteArray &data)
{
    QByteArray f = byteAddress(address, quint8(bank));
    // The total length goes before the bytes per block, the same order as in the text definition
    // of opcode 18.
    f.append(char(data.size()));
    f.append(char(bytesPerBlock));
    return record(gen2::opcode::ByteBlockWrite, f + data);
}

TagFunctionRequest &TagFunctionRequest::byteBlockErase(quint16 address, gen2::Bank bank,
                                                       quint8 length)
{
    return record(gen2::opcode::ByteBlockErase,
                  byteAddress(address, quint8(bank)) + QByteArray(1, char(length)));
}

// The bank is a plain byte, not gen2::Bank, so values outside the four banks can be sent, such as
// the FF in the built-in definition.
TagFunctionRequest &TagFunctionRequest::extendedLock(quint16 addressMask, quint8 bank,
                                                     quint16 lockStatus)
{
    QByteArray f = byteAddress(addressMask, bank);
    appendLowFirst16(f, lockStatus);
    return record(gen2::opcode::ExtendedLock, f);
}

// An operation without fields is a record of the opcode byte alone.
TagFunctionRequest &TagFunctionRequest::nxpReadProtect()
{
    return record(gen2::opcode::NxpReadProtect, {});
}

TagFunctionRequest &TagFunctionRequest::nxpResetReadProtect(quint32 pwd)
{
    return record(gen2::opcode::NxpResetReadProtect, password(pwd));
}

TagFunctionRequest &TagFunctionRequest::nxpChangeEas(quint8 enable)
{
    return record(gen2::opcode::NxpChangeEas, QByteArray(1, char(enable)));
}

TagFunctionRequest &TagFunctionRequest::nxpEasAlarm()
{
    return record(gen2::opcode::NxpEasAlarm, {});
}

TagFunctionRequest &TagFunctionRequest::nxpCalibrate()
{
    return record(gen2::opcode::NxpCalibrate, {});
}

// The command code is not included. A request with just access(0) gives 20 bytes: the 14-byte
// header, then 01 04 and four zero bytes.
QByteArray TagFunctionRequest::data() const
{
    QByteArray out;
    out.reserve(gen2::HeaderLength + m_operations.size());
    out.append(char(gen2::TagTypeGen2));
    out.append(char(gen2::SerialLength));
    out.append(m_serial);
    out.append(m_operations);
    return out;
}

TagCommand TagFunctionRequest::tagCommand() const
{
    TagCommand c;
    c.tagType = gen2::TagTypeGen2;
    c.blockSize = gen2::SerialLength;
    c.serialNumber = m_serial;
    // Only the records go here, unlike data(): the header values travel in the other three fields
    // and would be sent twice if repeated.
    c.data = m_operations;
    return c;
}

QList<TagFunctionField> TagFunctionDefinition::parse(const QString &text)
{
    QList<TagFunctionField> rows;
    // Splitting an empty text yields one empty item, which would become a row with no name and no
    // contents.
    if (text.isEmpty())
        return rows;
    const QStringList items = text.split(QLatin1Char(','));
    // Items are taken in pairs, and empty ones keep their place. "OPC=Access,01,Len" gives the
    // rows (OPC=Access, 01) and (Len, empty).
    for (qsizetype i = 0; i < items.size(); i += 2)
        rows.append({items[i], i + 1 < items.size() ? items[i + 1] : QString()});
    return rows;
}

// Nothing is escaped, so a comma inside a name or contents would shift all later pairs when parse
// reads the text back.
QString TagFunctionDefinition::join(const QList<TagFunctionField> &fields)
{
    QStringList items;
    for (const TagFunctionField &f : fields)
        items << f.name << f.contents;
    return items.join(QLatin1Char(','));
}

namespace modTagFunctions {

QString defaultHeaderDefinition()
{
    return QStringLiteral("CMD,88,TT,10,Len,0C,SNR,000000000000000000000000");
}

QString headerDefinition(const CIniFile &ini)
{
    return ini.GetString(OpCodesSection, HeaderKey, defaultHeaderDefinition());
}

QList<TagFunctionDefinition> builtInDefinitions()
{
    // These shared pieces end in a comma. The address piece already holds its value 0000, while
    // the bank and length pieces need theirs from the text that follows. The labels must stay free
    // of commas, as parse splits at each one.
    const QString adr = QStringLiteral("ADR (Byte address 16 bit LSByte first),0000,");
    const QString bank = QStringLiteral("Bank (0-PWD 1-EPC 2-TID 3-USER),");
    const QString len = QStringLiteral("Len (number of bytes),");
    // The key is the opcode in decimal and the first value the same opcode in hexadecimal, as in
    // 16 and "10"; change both together.
    return {
        {1, QStringLiteral("OPC=Access,01,Len,04,Pwd,00000000")},
        {2, QStringLiteral("OPC=Write,02,Adr,00,NOB,01,Size,01,Data,00")},
        {3, QStringLiteral("OPC=Block Write,03,Adr,00,NOB,01,Size,01,Data,00")},
        {4, QStringLiteral("OPC=Block Erase,04,Adr,00,NOB,01,Size,01")},
        {5, QStringLiteral("OPC=Lock,05,Len,03,Payload,000000")},
        {6, QStringLiteral("OPC=Kill,06,Len,04,Password,00000000")},
        {16, QStringLiteral("OPC=Byte Read,10,") + adr + bank + QStringLiteral("01,") + len +
                 QStringLiteral("01")},
        {17, QStringLiteral("OPC=Byte Write,11,") + adr + bank + QStringLiteral("00,") + len +
                 QStringLiteral("01,Data,00")},
        {18, QStringLiteral("OPC=Byte Block Write,12,") + adr + bank + QStringLiteral("00,") + len +
                 QStringLiteral("02,BytesBlock (number of bytes per block),02,Data,0000")},
        {19, QStringLiteral("OPC=Byte Block Erase,13,") + adr + bank + QStringLiteral("00,") + len +
                 QStringLiteral("02")},
        {20, QStringLiteral("OPC=Extended Lock,14,ADR Mask (2 bytes LSByte first),0000,Bank ,FF,"
                            "LockStatus (2 bytes LSByte first),0000")},
        {32, QStringLiteral("OPC=NXP Read Protect,20")},
        {33, QStringLiteral("OPC=NXP Reset Read Protect,21,Len,04,Password,00000000")},
        {34, QStringLiteral("OPC=NXP Change EAS,22,Enable,00")},
        {35, QStringLiteral("OPC=NXP EAS Alarm,23")},
        {36, QStringLiteral("OPC=NXP Calibrate,24")},
    };
}

QList<TagFunctionDefinition> defaultDefinitions(const CIniFile &ini)
{
    // The header comes first because its first byte, 88 by default, becomes the command code in
    // frameFromRows. Its key 8 matches none of the built-in opcodes.
    QList<TagFunctionDefinition> list{{HeaderItemData, headerDefinition(ini)}};
    list.append(builtInDefinitions());
    return list;
}

// Row names play no part; only the contents count. The filling "0" goes at the end, so earlier
// digit pairs keep their alignment: "881" becomes 88 10, which is command 0x88 with one data byte.
std::optional<TagFunctionFrame> frameFromRows(const QList<TagFunctionField> &rows)
{
    QString digits;
    for (const TagFunctionField &row : rows)
        digits += row.contents;
    // This test also protects bytes[0] below, which needs at least one digit pair.
    if (digits.isEmpty())
        return std::nullopt;
    if (digits.size() % 2 != 0)
        digits += QLatin1Char('0');
    const QByteArray bytes = hexPairsToBytes(digits);
    return TagFunctionFrame{quint8(bytes[0]), bytes.mid(1)};
}

bool sendAndWait(SendWait &wait, const ReaderState &state, const TagFunctionRequest &request)
{
    wait.sendTransponderCommand(request.tagCommand());
    // The outcome is read from the flag after the wait has returned, so state must be the object
    // that the reply side updates.
    return state.flags.tagFunctionsDone;
}

bool send(CommandSender &sender, const TagFunctionFrame &frame)
{
    // The command code comes from the rows, so an edited header can send a command other than 136.
    return sender.sendBusCommandBytes(frame.command, frame.data);
}

} // namespace modTagFunctions
