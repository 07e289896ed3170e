/*
 * Translates the choices of the read and write dialogs into tag commands and works out the sizes
 * that go with them. readRequest and writeRequest both save the choices in the caller's settings
 * record and then fill a command whose serial bytes come from hexToTagBlock. The tag type and the
 * device family decide block sizes, data length and text limit, with Mifare and the LF families
 * handled apart from the rest. Nothing is sent here; the caller gets the command back.
 */
#include "HfTagRequests.h"

#include "ReaderCommands.h"
#include "modDevProps.h"
#include "utl.h"

namespace transponder {
namespace {

constexpr qint16 PadInFront = 1;
constexpr int MifareLastBlock = 62;
constexpr int MifareSectorBlocks = 4;

// The leading decimal number of a combo text ("12" of "12 blocks"); 0 without.

} // namespace

bool isLfFamily(qint32 deviceType)
{
    return deviceType == modDevProps::TypeLf10ByteBlocks || deviceType == modDevProps::TypeBoj90;
}

int leadingNumber(const QString &text)
{
    int value = 0;
    for (const QChar c : text.trimmed()) {
        // Stopping once the value is above 65535 bounds the result at 655359, so a long run of
        // digits cannot overflow the int. Text that does not start with a digit gives 0.
        if (!c.isDigit() || value > 0xFFFF)
            break;
        value = value * 10 + c.digitValue();
    }
    return value;
}

std::optional<TagCommand> readRequest(const ReaderCommands &commands, qint32 deviceType,
                                      const ReadSelection &selection, TagOpSettings &record)
{
    // The record is filled before the checks, so the choice is remembered even when no request
    // results. Without a tag type the stored one stays.
    record.BlockNumber = static_cast<qint16>(selection.blockPosition);
    // List position 0 means one block, hence the + 1; no selection (-1) is stored as 0.
    record.BlockCount = static_cast<qint16>(selection.countPosition + 1);
    record.TagType = selection.tagTypeCode.value_or(record.TagType);
    record.serialIndex = static_cast<qint16>(selection.serialIndex);
    // Without a block or a tag type there is nothing the reader could act on.
    if (selection.blockPosition < 0 || !selection.tagTypeCode)
        return std::nullopt;
    TagCommand command;
    command.blockCount = record.BlockCount;
    command.tagType = *selection.tagTypeCode;
    // This family is always read from block 1, yet a block must still be selected to get past the
    // check above.
    command.firstBlock = deviceType == modDevProps::TypeBoj90 ? 1 : selection.blockPosition;
    command.serialNumber = commands.hexToTagBlock(selection.serialText, command.tagType);
    return command;
}

int writeBlockSize(qint32 deviceType, bool eightByteOption)
{
    if (isLfFamily(deviceType))
        return LfBlockBytes;
    return eightByteOption ? EightByteBlocks : FourByteBlocks;
}

TagCommand writeRequest(const ReaderCommands &commands, qint32 deviceType,
                        const WriteSelection &selection, TagOpSettings &record)
{
    record.BlockNumber = static_cast<qint16>(leadingNumber(selection.blockText));
    record.BlockCount = static_cast<qint16>(selection.countPosition);
    record.TagType = static_cast<qint16>(selection.tagTypePosition);
    record.dataText = selection.dataText;
    record.serialIndex = static_cast<qint16>(selection.serialIndex);

    TagCommand command;
    // No selected count is sent as one block, while the record keeps the position -1.
    command.blockCount = selection.countPosition >= 0 ? selection.countPosition + 1 : 1;
    command.tagType = selection.tagTypeCode.value_or(0);
    command.firstBlock = record.BlockNumber;
    command.blockSize = writeBlockSize(deviceType, selection.eightByteOption);
    command.serialNumber = commands.hexToTagBlock(selection.serialText, command.tagType);
    // A Mifare write is 16 bytes whatever count and block size say. Otherwise two blocks of 8
    // bytes give 16 and two of 4 bytes give 8.
    const int length = command.tagType == mox::TagTypeMifare
                           ? MifareBlockBytes
                           : command.blockCount * command.blockSize;
    command.data = utl::stringToBytes(selection.dataText, !selection.showAscii,
                                      static_cast<qint16>(length), PadInFront);
    return command;
}

QList<mox::ListEntry> mifareBlockList()
{
    QList<mox::ListEntry> list;
    for (int block = 1; block <= MifareLastBlock; ++block) {
        // Blocks 3, 7, 11 and so on up to 59 are skipped, leaving 47 entries. Block 0 is not
        // offered because the loop starts at 1.
        if (block % MifareSectorBlocks != MifareSectorBlocks - 1)
            list.append({QString::number(block), static_cast<qint16>(block)});
    }
    return list;
}

int writeTextLimit(std::optional<qint16> tagTypeCode, qint32 deviceType, const QString &countText,
                   bool configEightByte)
{
    const bool noCount = countText.trimmed().isEmpty();
    const int k = leadingNumber(countText);
    // A tag type without a value never equals the Mifare code, so the comparison needs no separate
    // check.
    if (tagTypeCode == mox::TagTypeMifare)
        return MifareBlockBytes;
    if (deviceType == modDevProps::TypeLf10ByteBlocks)
        return noCount ? LfBlockBytes : LfBlockBytes * k;
    // One block only, so the count plays no part.
    if (deviceType == modDevProps::TypeBoj90)
        return LfBlockBytes;
    if (noCount)
        return FourByteBlocks;
    // -1 lies in neither range below, so an unset tag type is not mistaken for code 0.
    const int code = tagTypeCode.value_or(-1);
    if (code >= 0 && code <= 4)
        return FourByteBlocks * k;
    // With code 6 and a count of 3 the limit is 24 characters for 8-byte blocks and 12 for 4-byte
    // blocks.
    if (code >= 5 && code <= 7)
        return (configEightByte ? EightByteBlocks : FourByteBlocks) * k;
    return k;
}

} // namespace transponder
