/*
 * Turns the choices made for reading and writing tags into ASCII command texts, and keeps them in
 * a settings record. The letter at the front names the command: L, N or M for reads, W for writes.
 * Block, tag type, count, serial number and data follow as far as the command uses them. Builders
 * return nullopt when a needed choice is missing, so the caller must check before sending. Device
 * type, register byte and configuration decide on block sizes and on the serial number.
 */
#include "AsciiTagRequests.h"

#include "HfTagRequests.h"
#include "modDevProps.h"
#include "mox.h"

namespace transponder {
namespace {

// Stands in as the count in asciiDataCapacity when the count text is blank.
constexpr int EmptyCount = 4;
constexpr qint16 DefaultBlockSizeSetting = 8;

// Position 0 is the "@0" entry, so numbered blocks are shifted by one: position 17 means block 16
// and gives "10".
QString blockPart(int position)
{
    return position == 0 ? QStringLiteral("@0") : mox::hex2(qint16(position - 1));
}

} // namespace

// A stored number that matches no command becomes Simple, so the switches elsewhere meet only
// known values.
AsciiReadCommand asciiReadCommand(qint16 field)
{
    switch (field) {
    case qint16(AsciiReadCommand::Multiple):
        return AsciiReadCommand::Multiple;
    case qint16(AsciiReadCommand::Standard):
        return AsciiReadCommand::Standard;
    default:
        return AsciiReadCommand::Simple;
    }
}

bool serialAddressed(quint8 registerByte2)
{
    return (registerByte2 & (SnrBit | AntiCollisionBit)) != 0;
}

// The flags are filled by position, so reordering the members of AsciiReadEnabling would silently
// change their meaning here.
AsciiReadEnabling asciiReadEnabling(AsciiReadCommand command, quint8 registerByte2)
{
    const bool serial = serialAddressed(registerByte2);
    switch (command) {
    case AsciiReadCommand::Simple:
        return {true, false, false, false};
    case AsciiReadCommand::Standard:
        return {true, true, true, serial};
    case AsciiReadCommand::Multiple:
        break;
    }
    return {false, false, true, serial};
}

QString asciiSerialPart(const QString &text, int length)
{
    // left() with a negative length would return the whole text, hence the guard. Otherwise the
    // text is cut or padded on the right: "12AB" at length 8 becomes "12AB0000".
    if (length <= 0)
        return QString();
    return text.left(length).leftJustified(length, QLatin1Char('0'));
}

void storeAsciiReadChoice(const AsciiReadSelection &selection, TagOpSettings &record)
{
    record.BlockNumber = qint16(selection.blockPosition);
    record.BlockCount = qint16(selection.countPosition + 1);
    // Without a chosen tag type the record keeps its earlier one.
    if (selection.tagTypeCode)
        record.TagType = *selection.tagTypeCode;
    record.serialIndex = qint16(selection.serialIndex);
    record.readCommand = qint16(selection.command);
}

// The serial number is added to N and M, not to L. For N, block position 3, tag type 5 and count
// position 9 give "N", "02", "05" and "A", then the serial number if addressed.
std::optional<QString> asciiReadText(const AsciiReadSelection &selection, quint8 registerByte2,
                                     int serialLength)
{
    const QString serial = serialAddressed(registerByte2)
                               ? asciiSerialPart(selection.serialText, serialLength)
                               : QString();
    switch (selection.command) {
    case AsciiReadCommand::Simple:
        if (selection.blockPosition < 0)
            return std::nullopt;
        return QStringLiteral("L") + blockPart(selection.blockPosition);
    case AsciiReadCommand::Standard: {
        if (selection.blockPosition < 0 || !selection.tagTypeCode)
            return std::nullopt;
        const int count = selection.countPosition + 1;
        return QStringLiteral("N") + blockPart(selection.blockPosition) +
               mox::hex2(*selection.tagTypeCode) + QString::number(count, 16).toUpper() + serial;
    }
    case AsciiReadCommand::Multiple:
        break;
    }
    // Multiple names no block, so a missing block choice does not matter here.
    if (!selection.tagTypeCode)
        return std::nullopt;
    return QStringLiteral("M") + mox::hex2(*selection.tagTypeCode) + serial;
}

int asciiWriteBlockSize(qint32 deviceType, bool eightByteOption)
{
    // The device type wins over the eight-byte option.
    if (deviceType == modDevProps::TypeLf10ByteBlocks)
        return LfBlockBytes;
    return eightByteOption ? EightByteBlocks : FourByteBlocks;
}

void storeAsciiWriteChoice(const AsciiWriteSelection &selection, TagOpSettings &record)
{
    record.AutoFillDataBlocks = qint16(selection.autoFill);
    record.BlockNumber = qint16(selection.blockPosition);
    // Count and tag type are kept as list positions here, whereas storeAsciiReadChoice keeps the
    // count itself and the tag type code.
    record.BlockCount = qint16(selection.countPosition);
    record.TagType = qint16(selection.tagTypePosition);
    record.dataText = selection.dataText;
    record.serialIndex = qint16(selection.serialIndex);
    if (selection.blockSizeChoice)
        record.BlockSize = *selection.blockSizeChoice;
}

std::optional<QString> asciiWriteText(const AsciiWriteSelection &selection, qint32 deviceType,
                                      quint8 registerByte2, int serialLength)
{
    if (selection.blockPosition < 0 || !selection.tagTypeCode)
        return std::nullopt;
    const int blockBytes = asciiWriteBlockSize(deviceType, selection.eightByteOption);
    // With no count selected (-1) one block is written.
    const int count = selection.countPosition + 1 > 0 ? selection.countPosition + 1 : 1;
    const QString text =
        selection.showAscii ? mox::hexFromText(selection.dataText) : selection.dataText;
    // Two hex digits make a byte, so 4-byte blocks and a count of 2 need 16 digits. Shorter data
    // is filled up with zeros on the right, longer data is cut.
    const int digits = 2 * blockBytes * count;
    const QString data = text.left(digits).leftJustified(digits, QLatin1Char('0'));
    // Writing takes the serial number on the caller's option or the anti-collision bit; unlike
    // serialAddressed, it does not look at SnrBit.
    const bool withSerial = selection.snrOption || (registerByte2 & AntiCollisionBit);
    // The block position is the block number itself here, without the shift in blockPart: position
    // 3 gives "03".
    return QStringLiteral("W") + mox::hex2(qint16(selection.blockPosition)) +
           mox::hex2(*selection.tagTypeCode) + QString::number(count) +
           (withSerial ? asciiSerialPart(selection.serialText, serialLength) : QString()) + data;
}

int asciiDataCapacity(qint32 deviceType, const QString &countText,
                      std::optional<qint16> tagTypeCode, bool configEightByte)
{
    const bool noCount = countText.trimmed().isEmpty();
    if (deviceType == modDevProps::TypeLf10ByteBlocks)
        return LfBlockBytes * (noCount ? 1 : leadingNumber(countText));
    // This device type has room for one block, whatever the count says.
    if (deviceType == modDevProps::TypeBoj90)
        return LfBlockBytes;
    const int k = noCount ? EmptyCount : leadingNumber(countText);
    // A missing tag type becomes -1, which misses both ranges below, so the count alone is
    // returned.
    const int code = tagTypeCode.value_or(-1);
    if (code >= 0 && code <= 4)
        return FourByteBlocks * k;
    // The configured block size matters for codes 5 to 7 only; codes 0 to 4 use four-byte blocks
    // regardless.
    if (code >= 5 && code <= 7)
        return (configEightByte ? EightByteBlocks : FourByteBlocks) * k;
    return k;
}

// A stored size outside the list, such as 0, is replaced by 8.
qint16 asciiBlockSizeSetting(qint16 stored)
{
    switch (stored) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 12:
        return stored;
    default:
        return DefaultBlockSizeSetting;
    }
}

} // namespace transponder
