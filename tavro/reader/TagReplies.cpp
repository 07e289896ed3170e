/*
 * Turns tag replies from the bus into the shared tag record and into lines of the data window. A
 * multi-record reply is walked from data position 3: parseTagRecord fills m_state.tagRecord and
 * gives the next position, records of one transponder are joined, and the display code then reads
 * the joined record. Text helpers such as tagInfoText and showBlockLine take tag type, block
 * number and chip model from that record, so it has to be filled before they run. The older
 * single-record, lock, AFI and command results are decoded directly from fixed positions. Data
 * window, status line and diagnostics are optional services, checked before use.
 */
#include "TagReplies.h"
#include "ReplyText.h"

#include "BusReply.h"
#include "DiagnosticsAndEpc.h"
#include "ReaderState.h"
#include "ReaderStatusLine.h"
#include "ReaderTexts.h"
#include "ReplyDataWindow.h"
#include "ReplySettings.h"
#include "modDevProps.h"

#include <QLocale>

namespace {

constexpr int TagTypeGen2 = 16;
constexpr int TagTypeBoj90Combined = 0x48;
constexpr int TagTypeMifare = 0x20;
// Block numbers that mark a chip model in Gen2 block data: with the first it sits in bytes 3 and 4
// of the data, with the short form in bytes 1 and 2.
constexpr int ChipModelTidBlock = 128;
constexpr int ChipModelTidBlockShort = 129;
constexpr int SoundSuccess = 7;
constexpr int SoundSecurity = 17;
constexpr int SoundAfi = 18;

// Data byte `pos` counted from 1; 0 outside.
quint8 b(const BusReply &reply, qint64 pos)
{
    // Positions in this file count from 1 while BusReply::byte counts from 0, so position 1 is
    // index 0.
    return reply.byte(pos - 1);
}

// `count` data bytes from `pos` (from 1); bytes beyond the end read as 0.
QByteArray bytes(const BusReply &reply, qint64 pos, qint64 count)
{
    // The result has exactly `count` bytes even when the reply is cut short, so callers that need
    // real data check the length themselves. A count of zero or less gives an empty array.
    QByteArray out;
    if (count <= 0)
        return out;
    out.reserve(count);
    for (qint64 i = 0; i < count; ++i)
        out.append(char(b(reply, pos + i)));
    return out;
}

QString hexText(const QByteArray &data)
{
    return QString::fromLatin1(data.toHex()).toUpper();
}

QString hexCode(int code)
{
    // Pads to at least two digits: 5 gives "05" and reply code 65 gives "41".
    return QString::number(code, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

QString decimal(double value)
{
    // Uses the system's decimal separator and up to seven significant digits, so the same value
    // may read -65.5 or -65,5.
    return QLocale::system().toString(value, 'g', 7);
}

// The byte count of a bit length, rounded up.
int byteCount(int bits)
{
    // 40 bits give 5 bytes, 41 bits give 6, and 0 stays 0, which singleTagReply takes as "no
    // number".
    return (bits + 7) / 8;
}

} // namespace

// Both arguments are kept as references: they must outlive this object, and a changed setting
// takes effect at the next reply.
TagReplies::TagReplies(ReaderState &state, const ReplySettings &settings)
    : m_state(state)
    , m_settings(settings)
{}

QString TagReplies::blockText(const QByteArray &data) const
{
    // Only block data follows the ASCII setting; serial numbers go through hexText directly.
    return m_settings.showAscii ? printableText(data) : hexText(data);
}

// A record is a five-byte header (count, tag type or flags, data type, block number, length) with
// its payload from p + 5. Kinds are added to those already in the record, so two calls in a row
// can describe one transponder. The returned position comes from the header alone and may lie
// beyond the end of the reply.
int TagReplies::parseTagRecord(const BusReply &reply, int p)
{
    TagRecord &rec = m_state.tagRecord;
    const int n = b(reply, p);
    const int t = b(reply, p + 1);
    int d = b(reply, p + 2);
    const int blockNumber = b(reply, p + 3);
    const int length = b(reply, p + 4);
    // A type of 0 counts as a serial number only with a length above 0. Bytes past the end read as
    // 0, so an empty tail still falls to the default branch and ends the walk.
    if (m_settings.dataType0Like1 && d == 0 && length > 0)
        d = DataSerial;
    switch (d) {
    case DataSerial:
        rec.kinds |= DataSerial;
        rec.tagType = t;
        // This tag type packs 3 serial bytes and 5 block bytes into one payload. Both kinds are
        // set at once, so the display treats it like a serial record followed by a block record.
        if (m_state.identity.deviceType == modDevProps::TypeBoj90 && t == TagTypeBoj90Combined) {
            rec.kinds = DataSerial | DataBlocks;
            rec.serialNumber = bytes(reply, p + 5, 3);
            rec.blockNumber = 1;
            rec.blockData = bytes(reply, p + 8, 5);
        } else {
            rec.serialNumber = bytes(reply, p + 5, length);
        }
        return p + 5 + length;
    case DataBlocks:
        rec.kinds |= DataBlocks;
        rec.blockNumber = blockNumber;
        // The block branch does not set the tag type itself; it relies on the serial record parsed
        // just before into the same tag record.
        if (rec.tagType == TagTypeGen2)
            takeChipModel(reply, blockNumber, n * length, p + 5);
        // The payload is count times length: 4 blocks of 2 bytes take 8 bytes, and the next record
        // starts at p + 13.
        rec.blockData = bytes(reply, p + 5, qint64(n) * length);
        return p + 5 + n * length;
    case DataInfo: {
        rec.kinds |= DataInfo;
        rec.clearInfo();
        // In an information record the tag-type byte holds flags: 1 for the RSSI pair, 2 for a
        // 16-bit value, 4 for a 32-bit value. The values present follow each other in that order
        // without gaps.
        rec.infoFlags = quint8(t);
        rec.hasValue32 = (t & 4) != 0;
        if ((t & 1) && length >= 2) {
            rec.hasRssi = true;
            rec.rssi1 = b(reply, p + 5);
            rec.rssi2 = b(reply, p + 6);
        }
        // Offset of the next value behind those already taken. With flags 7 and length 8, RSSI is
        // at p + 5, the 16-bit value at p + 7 and the 32-bit value at p + 9.
        int o = rec.hasRssi ? 2 : 0;
        if ((t & 2) && length >= o + 2) {
            rec.hasValue16 = true;
            // Low byte first: 0x34 followed by 0x12 gives 0x1234, or 4660.
            rec.value16 = b(reply, p + o + 5) + 256 * b(reply, p + o + 6);
        }
        if (rec.hasValue16)
            o += 2;
        if ((t & 4) && length >= o + 4) {
            rec.hasValue32 = true;
            // Assembled unsigned, so that shifting a top byte of 0x80 or more cannot overflow; the
            // cast afterwards restores the sign.
            const quint32 v = quint32(b(reply, p + o + 5)) | quint32(b(reply, p + o + 6)) << 8 |
                              quint32(b(reply, p + o + 7)) << 16 |
                              quint32(b(reply, p + o + 8)) << 24;
            rec.value32 = qint32(v);
        }
        return p + 5 + length;
    }
    default:
        // Valid positions start at 1, so 0 is smaller than the caller's `p` and stops its loop.
        return 0;
    }
}

// The model is 12 bits: the low half of one byte and the whole next byte. Block data E2 80 11 05
// in the longer form gives 1 * 256 + 5 = 261. Data too short for its form sets 0, while other
// block numbers leave the model unchanged.
void TagReplies::takeChipModel(const BusReply &reply, int blockNumber, int length, int q)
{
    TagRecord &rec = m_state.tagRecord;
    if (blockNumber == ChipModelTidBlock)
        rec.chipModel = length >= 4 ? (b(reply, q + 2) & 0x0F) * 256 + b(reply, q + 3) : 0;
    else if (blockNumber == ChipModelTidBlockShort)
        rec.chipModel = length >= 2 ? (b(reply, q) & 0x0F) * 256 + b(reply, q + 1) : 0;
}

QString TagReplies::tagInfoText() const
{
    const TagRecord &rec = m_state.tagRecord;
    const qint32 type = m_state.identity.deviceType;
    QString out;
    if (rec.hasRssi) {
        if (modDevProps::hasSignedRssi(type)) {
            // A signed 16-bit count of tenths, low byte first: 0x71 and 0xFD make 0xFD71, or -655,
            // shown as {-65.5 dBm}.
            const qint16 raw = qint16(quint16(rec.rssi1) | quint16(rec.rssi2) << 8);
            out += QLatin1Char('{') + decimal(raw / 10.0) + QStringLiteral(" dBm}");
        } else if (modDevProps::hasScaledRssi(type)) {
            // Here the second byte is an offset in dB: 100 and 3 give 80 - 108 + 3 = -25 dBm.
            out += QLatin1Char('{') + decimal(rec.rssi1 * 4.0 / 5.0 - 108 + rec.rssi2) +
                   QStringLiteral(" dBm}");
        } else {
            out += QStringLiteral("{%1/%2}").arg(rec.rssi1).arg(rec.rssi2);
        }
    }
    if (rec.hasValue16)
        out += QStringLiteral("{%1}").arg(rec.value16);
    if (rec.hasValue32)
        out += QStringLiteral("{%1}").arg(rec.value32);
    return out;
}

void TagReplies::showBlockLine(const QString &text, int number, bool isTagType,
                               const QString &suffix)
{
    ReplyDataWindow *data = m_services.data;
    if (!data)
        return;
    const TagRecord &rec = m_state.tagRecord;
    const qint32 type = m_state.identity.deviceType;
    QString line = text;
    // For UHF readers the line comes from the tag record; `number`, `isTagType` and `suffix` are
    // used only by the other branch.
    if (modDevProps::isUhfReader(type)) {
        line += QStringLiteral(" [") + mox::gen2TagTypeName(rec.tagType, rec.chipModel) +
                QStringLiteral("][BLOCK ") + QString::number(rec.blockNumber) + QLatin1Char(']');
    } else {
        line += isTagType ? QStringLiteral(" [") + mox::tagTypeName(number, type)
                          : QStringLiteral(" [BLOCK ") + QString::number(number);
        // Closes the bracket that either form above left open.
        line += QLatin1Char(']') + suffix;
    }
    data->dataToList(line);
}

void TagReplies::multiTagReply(const BusReply &reply)
{
    ReplyDataWindow *data = m_services.data;
    TagRecord &rec = m_state.tagRecord;
    const int total = reply.dataLength();
    QString suffix = (b(reply, 2) & TagLeftBit) ? m_settings.tagLeftMessage : QString();
    bool shown = false;
    int p = 3;
    for (;;) {
        // Cleared once per transponder and not per record, because the joined parse below adds its
        // kinds and data to the same tag record.
        rec.clear();
        int next = parseTagRecord(reply, p);
        if (next < p)
            break;
        // A serial number followed by its blocks or extra information is one
        // transponder.
        if (rec.kinds == DataSerial && next <= total + 8 && b(reply, next + 2) != DataSerial)
            next = parseTagRecord(reply, next);
        m_state.flags.tagDataReceived = true;
        if (m_services.diagnosticsAndEpc)
            m_services.diagnosticsAndEpc->sweepTestNewRead();
        // The information text takes the place of the tag-left message; the two are not combined.
        if (rec.kinds & DataInfo)
            suffix = tagInfoText();
        const QString serialHex = hexText(rec.serialNumber);
        // The information bit is masked out, since it changes only the suffix and not the kind of
        // line. A record with information alone shows no line.
        switch (rec.kinds & ~DataInfo) {
        case DataSerial:
            if (data)
                data->showSerialNumber(rec.tagType, serialHex, suffix);
            shown = true;
            break;
        case DataBlocks:
            showBlockLine(blockText(rec.blockData), rec.blockNumber, false, suffix);
            shown = true;
            break;
        case DataSerial | DataBlocks: {
            const QString text = blockText(rec.blockData);
            QString epc;
            if (data)
                data->addSerialNumber(serialHex, rec.tagType);
            if (m_services.diagnosticsAndEpc)
                epc = m_services.diagnosticsAndEpc->decodedEpcText(rec);
            // The decoded EPC replaces the raw block text only when decoding gave a result and the
            // setting asks for it.
            if (!epc.isEmpty() && m_settings.showEpcNumbers)
                showBlockLine(serialHex + QLatin1Char('-') + epc, -1, true, suffix);
            else
                showBlockLine(serialHex + QLatin1Char('-') + text, rec.blockNumber, false, suffix);
            shown = true;
            break;
        }
        default:
            break;
        }
        // `next` is 0 when the joined parse met an unknown type; the serial number before it has
        // been shown by then. Otherwise at least 10 bytes must remain: with 20 data bytes the next
        // record may start at 11 at the latest.
        if (next < p || next > total - 9)
            break;
        p = next;
    }
    // One acknowledgement per reply, however many tags it held, and none when no line was due.
    if (shown && m_services.statusLine)
        m_services.statusLine->showAck(QStringLiteral("tag data received (") +
                                           hexCode(reply.frame.fields.rxCMD) + QLatin1Char(')'),
                                       ReaderStatusLine::NoSound);
}

void TagReplies::singleTagReply(const BusReply &reply)
{
    const int total = reply.dataLength();
    if (total <= 4)
        return;
    ReplyDataWindow *data = m_services.data;
    TagRecord &rec = m_state.tagRecord;
    // Byte 6 gives the number's length in bits. The Mifare branch reads that many bytes, while the
    // letter branches read fixed lengths and only require it not to be zero.
    const int count = byteCount(b(reply, 6));
    if (b(reply, 3) == TagTypeMifare) {
        if (total < 10 || count == 0)
            return;
        const QString text =
            mox::formatTagNumber(TagTypeMifare, hexText(bytes(reply, 7, count)), false);
        if (data) {
            data->addSerialNumber(text, TagTypeMifare);
            data->dataToList(text + QStringLiteral(" [Mifare]"));
        }
        return;
    }
    switch (b(reply, 4)) {
    case 'M':
        // The minimum lengths are the 6 leading bytes plus the fixed data: 11 for 'M', 9 for 'F',
        // 14 for 'H'.
        if (total <= 10 || count == 0)
            return;
        rec.kinds = DataSerial;
        rec.tagType = 'M';
        rec.serialNumber = bytes(reply, 7, 5);
        if (data)
            data->showSerialNumber('M', hexText(rec.serialNumber), QString());
        break;
    case 'F':
        if (total < 9 || count == 0)
            return;
        rec.kinds = DataSerial;
        rec.tagType = 'F';
        rec.serialNumber = bytes(reply, 7, 3);
        if (data)
            data->showSerialNumber('F', hexText(rec.serialNumber), QString());
        break;
    case 'H':
        if (total < 14 || count == 0)
            return;
        rec.kinds = DataSerial;
        rec.tagType = 'M';
        rec.serialNumber = bytes(reply, 7, 3);
        rec.blockData = bytes(reply, 10, 5);
        showBlockLine(hexText(rec.serialNumber) + QLatin1Char('-') + blockText(rec.blockData), 'H',
                      true, QString());
        break;
    default:
        break;
    }
}

// The length tells the two replies apart: no data confirms a lock command, one byte is the queried
// state with 0 for unlocked. Longer replies are ignored.
void TagReplies::securityStatusReply(const BusReply &reply)
{
    ReaderStatusLine *line = m_services.statusLine;
    const QString code = hexCode(reply.frame.fields.rxCMD);
    if (reply.dataLength() == 0) {
        if (line)
            line->showSuccess(QStringLiteral("lock succesful"), SoundSuccess);
    } else if (reply.dataLength() == 1) {
        const bool locked = reply.byte(0) != 0;
        const QString state = locked ? QStringLiteral("LOCKED") : QStringLiteral("UNLOCKED");
        if (m_services.data)
            m_services.data->dataToList(QStringLiteral("security status : ") + state);
        if (line)
            line->showAck(QStringLiteral("security status received (") + code +
                              QStringLiteral(") ") + state,
                          SoundSecurity);
    }
}

void TagReplies::afiWrittenReply(const BusReply &reply)
{
    if (m_services.statusLine)
        m_services.statusLine->showSuccess(QStringLiteral("AFI changed (") +
                                               hexCode(reply.frame.fields.rxCMD) + QLatin1Char(')'),
                                           SoundAfi);
}

void TagReplies::showTagNumberWithStatus(const BusReply &reply, int code, bool error)
{
    // Errors and successes have separate settings, so either kind of line can be switched off
    // alone.
    if (error ? !m_settings.showErrorLines : !m_settings.showSuccessLines)
        return;
    const int total = reply.dataLength();
    if (total < 6)
        return;
    const int tagType = b(reply, 1);
    const int n = b(reply, 2);
    // The number must lie wholly inside the reply: with 10 data bytes a count of 8 passes and 9 is
    // refused. This keeps zero padding out of the serial number shown.
    if (n > total - 2)
        return;
    // Stays empty for codes not listed below, and the number is then shown without a remark.
    QString suffix;
    if (error && code == 0x24)
        suffix = m_settings.readFailedText;
    else if (error && code == 0x83)
        suffix = m_settings.writeFailedText;
    else if (!error && code == 132)
        suffix = m_settings.writeSuccessText;
    if (m_services.data)
        m_services.data->showSerialNumber(tagType, hexText(bytes(reply, 3, n)), suffix);
}
