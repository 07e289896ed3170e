#pragma once

#include "TagOpSettings.h"

#include <QString>
#include <QtGlobal>

#include <optional>

// What the read and write dialogs of a reader in ASCII mode send: one command
// text each, handed to the ASCII sender, which frames it. The dialogs do not
// wait; the reader's answer goes through the ASCII reply dispatcher.
namespace transponder {

// The read dialog's three commands, as kept in the read settings' readCommand.
enum class AsciiReadCommand : qint16 {
    Simple = 0,   // "L"
    Standard = 1, // "N"
    Multiple = 2, // "M"
};
// 2 multiple, 1 standard, any other value simple.
AsciiReadCommand asciiReadCommand(qint16 field);

// Byte 2 of the configuration register: "SNR" (read data carry the serial
// number) and anticollision. Either one makes the commands address a tag by
// its serial number.
constexpr int AsciiRegisterByte = 2;
constexpr quint8 SnrBit = 0x01;
constexpr quint8 AntiCollisionBit = 0x02;
constexpr quint8 EightByteBlocksBit = 0x20;
bool serialAddressed(quint8 registerByte2);

// Which of the read dialog's choices the command uses.
struct AsciiReadEnabling
{
    bool block = false;
    bool count = false;
    bool tagType = false;
    bool serial = false;
    bool operator==(const AsciiReadEnabling &) const = default;
};
AsciiReadEnabling asciiReadEnabling(AsciiReadCommand command, quint8 registerByte2);

// The serial number made exactly `length` characters long: cut, or filled
// up on the right with "0".
QString asciiSerialPart(const QString &text, int length);

// The read dialog's controls at Send. Block position 0 is "serial No",
// position p the block p - 1.
struct AsciiReadSelection
{
    AsciiReadCommand command = AsciiReadCommand::Simple;
    int blockPosition = -1;
    int countPosition = -1;
    std::optional<qint16> tagTypeCode; // none: the list had no entry
    QString serialText;
    int serialIndex = -1; // -1: typed
};

// Stores the choice in `record` (block position, count, tag-type code,
// serial index, read command).
void storeAsciiReadChoice(const AsciiReadSelection &selection, TagOpSettings &record);
// The command text, or nothing while the command lacks its block or tag
// type. `serialLength` is the reader's block size in characters.
std::optional<QString> asciiReadText(const AsciiReadSelection &selection, quint8 registerByte2,
                                     int serialLength);

// The write dialog's controls at Send.
struct AsciiWriteSelection
{
    int blockPosition = -1;
    int countPosition = -1;
    int tagTypePosition = -1;
    std::optional<qint16> tagTypeCode;
    QString serialText;
    int serialIndex = -1;
    QString dataText;
    bool showAscii = false;       // the data are text, sent as their code-page bytes
    bool eightByteOption = false; // "8 Bytes" in the reader settings window
    bool snrOption = false;       // "SNR" in the reader settings window
    std::optional<qint16> blockSizeChoice;
    int autoFill = 0; // 0 off, 1 leading 0s, 2 trailing 0s
};

// Bytes per block the write command fills: 5 for the 10-digit LF reader,
// else 8 or 4 by the reader settings' block size.
int asciiWriteBlockSize(qint32 deviceType, bool eightByteOption);
// Stores the choice in `record` (list positions, data text, serial index,
// block size and auto-fill).
void storeAsciiWriteChoice(const AsciiWriteSelection &selection, TagOpSettings &record);
// "W", block, tag type, count in decimal, [serial], data cut or filled with
// "0" to blocks x block size; nothing without a block or tag type.
std::optional<QString> asciiWriteText(const AsciiWriteSelection &selection, qint32 deviceType,
                                      quint8 registerByte2, int serialLength);

// Characters an ASCII data text may hold before the write dialog marks it:
// `countText` is the text of the count list.
int asciiDataCapacity(qint32 deviceType, const QString &countText,
                      std::optional<qint16> tagTypeCode, bool configEightByte);

// The block sizes of the UHF readers' write settings, offered in the list
// ("1", "2", "4", "8", "12"); a stored value outside them gives 8.
qint16 asciiBlockSizeSetting(qint16 stored);

} // namespace transponder
