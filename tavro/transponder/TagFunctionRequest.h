#pragma once

#include "Gen2Numbering.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

class CIniFile;
class CommandSender;
class SendWait;
struct ReaderState;
struct TagCommand;

// Reader command 136 ("tag functions"): a sequence of operations on one EPC
// class 1 Gen 2 transponder, addressed by its EPC. Its data are a header
// (tag type 16, serial length 12, the 12 EPC bytes) and operation records
// back to back, each an opcode and that operation's fields; there is no
// record length and no terminator.
namespace gen2 {

inline constexpr quint8 CmdTagFunctions = 0x88;
inline constexpr quint8 TagTypeGen2 = 0x10;
inline constexpr int SerialLength = 12;
inline constexpr int HeaderLength = 2 + SerialLength;

// Gen2 memory banks, as the byte operations name them.
enum class Bank : quint8 { Reserved = 0, Epc = 1, Tid = 2, User = 3 };

namespace opcode {
inline constexpr quint8 Access = 0x01;
inline constexpr quint8 Write = 0x02;
inline constexpr quint8 BlockWrite = 0x03;
inline constexpr quint8 BlockErase = 0x04;
inline constexpr quint8 Lock = 0x05;
inline constexpr quint8 Kill = 0x06;
inline constexpr quint8 ByteRead = 0x10;
inline constexpr quint8 ByteWrite = 0x11;
inline constexpr quint8 ByteBlockWrite = 0x12;
inline constexpr quint8 ByteBlockErase = 0x13;
inline constexpr quint8 ExtendedLock = 0x14;
inline constexpr quint8 NxpReadProtect = 0x20;
inline constexpr quint8 NxpResetReadProtect = 0x21;
inline constexpr quint8 NxpChangeEas = 0x22;
inline constexpr quint8 NxpEasAlarm = 0x23;
inline constexpr quint8 NxpCalibrate = 0x24;
} // namespace opcode

inline constexpr int PasswordLength = 4;
inline constexpr int LockPayloadLength = 3;

// The Gen2 lock payload: 10 mask bits (19-10) and 10 action bits (9-0), a
// pair of each per area in the order kill password, access password, EPC,
// TID, user; the first bit of a pair is the password (write) lock, the
// second the permanent lock.
enum class LockArea { KillPassword = 0, AccessPassword = 1, Epc = 2, Tid = 3, User = 4 };
inline constexpr int LockAreas = 5;
// The payload bits that set an area to (pwdLock, permaLock).
quint32 lockPayload(LockArea area, bool pwdLock, bool permaLock);

} // namespace gen2

// One request of command 136, built record by record in the order the
// reader runs them. Passwords go most significant byte first; byte
// addresses low byte first; block numbers are Gen2 block numbers (bank * 64
// + word). The builder checks nothing: a wrong field goes to the reader,
// whose error byte answers it.
class TagFunctionRequest
{
public:
    // The EPC bytes: fewer than 12 are filled with zero bytes in front, more
    // keep the first 12.
    explicit TagFunctionRequest(const QByteArray &epc);
    // An EPC as hexadecimal text, filled with "0" in front to 24 digits.
    static TagFunctionRequest fromSerialText(const QString &hex);

    TagFunctionRequest &access(quint32 password);
    TagFunctionRequest &write(quint8 block, quint8 blockCount, quint8 blockSize,
                              const QByteArray &data);
    TagFunctionRequest &blockWrite(quint8 block, quint8 blockCount, quint8 blockSize,
                                   const QByteArray &data);
    TagFunctionRequest &blockErase(quint8 block, quint8 blockCount, quint8 blockSize);
    // The 20-bit payload, sent shifted left by 4 bits in 3 bytes.
    TagFunctionRequest &lock(quint32 payload);
    TagFunctionRequest &kill(quint32 password);
    TagFunctionRequest &byteRead(quint16 address, gen2::Bank bank, quint8 length);
    TagFunctionRequest &byteWrite(quint16 address, gen2::Bank bank, const QByteArray &data);
    TagFunctionRequest &byteBlockWrite(quint16 address, gen2::Bank bank, quint8 bytesPerBlock,
                                       const QByteArray &data);
    TagFunctionRequest &byteBlockErase(quint16 address, gen2::Bank bank, quint8 length);
    TagFunctionRequest &extendedLock(quint16 addressMask, quint8 bank, quint16 lockStatus);
    TagFunctionRequest &nxpReadProtect();
    TagFunctionRequest &nxpResetReadProtect(quint32 password);
    TagFunctionRequest &nxpChangeEas(quint8 enable);
    TagFunctionRequest &nxpEasAlarm();
    TagFunctionRequest &nxpCalibrate();

    const QByteArray &serial() const { return m_serial; }
    const QByteArray &operations() const { return m_operations; }
    // The whole data of command 136: header, then the records.
    QByteArray data() const;
    // What the send-and-wait takes: tag type, serial length (in the block
    // size field), serial and the records.
    TagCommand tagCommand() const;

private:
    TagFunctionRequest &record(quint8 code, const QByteArray &fields);

    QByteArray m_serial;
    QByteArray m_operations;
};

// One row of the sequence editor: Field (a name) and Contents (hexadecimal,
// two digits a byte).
struct TagFunctionField
{
    QString name;
    QString contents;
    bool operator==(const TagFunctionField &) const = default;
};

// The text form of a field-row set: names and values alternating, separated
// by commas, no quoting and no blanks removed. An operation's first pair is
// "OPC=" and its name with the opcode as value.
struct TagFunctionDefinition
{
    // The key the editor finds a definition by: the opcode for the built-in
    // operations, 8 for the header.
    qint32 itemData = 0;
    QString text;

    // The rows; a name without a value (odd item count) gets empty contents.
    QList<TagFunctionField> fields() const { return parse(text); }
    static QList<TagFunctionField> parse(const QString &text);
    static QString join(const QList<TagFunctionField> &fields);
    bool operator==(const TagFunctionDefinition &) const = default;
};

namespace modTagFunctions {

inline constexpr qint32 HeaderItemData = 8;
inline const QString OpCodesSection = QStringLiteral("TagFunctionsOpCodes");
inline const QString HeaderKey = QStringLiteral("(clear list)");

// The header definition that [TagFunctionsOpCodes] "(clear list)" can
// replace, and the default.
QString defaultHeaderDefinition();
QString headerDefinition(const CIniFile &ini);
// The sixteen built-in operations, in opcode order.
QList<TagFunctionDefinition> builtInDefinitions();
// The header (from the INI file) followed by the built-in operations.
QList<TagFunctionDefinition> defaultDefinitions(const CIniFile &ini);

// A text sequence as the bytes it sends: the rows' contents joined in row
// order, a "0" appended to an odd number of digits, two digits a byte. The
// first byte is the command code, the rest the data. Nothing when the rows
// hold no digit at all.
struct TagFunctionFrame
{
    quint8 command = 0;
    QByteArray data;
};
std::optional<TagFunctionFrame> frameFromRows(const QList<TagFunctionField> &rows);

// Sends the request as command 136 and waits for the reply side's
// tagFunctionsDone, resending as the send-and-wait does (up to 5 s; Cancel
// and the program's end stop it). True when the reply came without a reader
// error (or with one of the errors that count as success).
bool sendAndWait(SendWait &wait, const ReaderState &state, const TagFunctionRequest &request);
// Sends a text sequence's frame as it stands, without waiting (the reply
// side reports the outcome). False when nothing could be sent.
bool send(CommandSender &sender, const TagFunctionFrame &frame);

} // namespace modTagFunctions
