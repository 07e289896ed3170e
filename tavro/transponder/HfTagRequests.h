#pragma once

#include "TagOpSettings.h"
#include "TagTypeLists.h"

#include "ReaderState.h"

#include <QString>

#include <optional>

class ReaderCommands;

// What the HF read and write dialogs send, decided without widgets: the
// dialogs hand over what their controls show and send the request returned.
namespace transponder {

// Block sizes of the tag families: an LF tag's one block, the 4- and 8-byte
// blocks of the HF families.
constexpr int LfBlockBytes = 5;
constexpr int FourByteBlocks = 4;
constexpr int EightByteBlocks = 8;

// The LF families (10-digit serial numbers, one 5-byte block).
bool isLfFamily(qint32 deviceType);
// The leading decimal number of a list entry's text; 0 without one.
int leadingNumber(const QString &text);

// The read dialog's controls at Send.
struct ReadSelection
{
    int blockPosition = -1;
    int countPosition = -1;
    std::optional<qint16> tagTypeCode; // none: the list had no entry
    QString serialText;
    int serialIndex = -1; // -1: typed
};

// Stores the choice in `record` (TagType code, block position, count) and
// returns the read request, or nothing when no block is chosen. The serial
// bytes come from the commands' hexToTagBlock, which sizes them for the
// connected reader family.
std::optional<TagCommand> readRequest(const ReaderCommands &commands, qint32 deviceType,
                                      const ReadSelection &selection, TagOpSettings &record);

// The write dialog's controls at Send.
struct WriteSelection
{
    QString blockText;
    int countPosition = -1;
    int tagTypePosition = -1;
    std::optional<qint16> tagTypeCode;
    QString serialText;
    int serialIndex = -1;
    QString dataText;
    bool showAscii = false;
    bool eightByteOption = false; // "8 Bytes" in the reader settings window
};

// 5 for the LF families, else 8 or 4 by the reader settings' block size.
int writeBlockSize(qint32 deviceType, bool eightByteOption);
// Stores the choice in `record` (TagType and BlockCount as list positions,
// the block number, the data text) and returns the write request: the data
// cut to their first n*b bytes or filled with 00 in front.
TagCommand writeRequest(const ReaderCommands &commands, qint32 deviceType,
                        const WriteSelection &selection, TagOpSettings &record);

// Mifare blocks 1..62 without the sector trailers (every fourth block).
QList<mox::ListEntry> mifareBlockList();
constexpr int MifareBlockBytes = 16;

// Characters an ASCII data text may have before the dialog turns red.
// `countText` is the text of the count list, `configEightByte` bit 5 of byte
// 2 of the configuration register.
int writeTextLimit(std::optional<qint16> tagTypeCode, qint32 deviceType, const QString &countText,
                   bool configEightByte);

} // namespace transponder
