/*
 * Explains one byte of a hex text whose bytes stand as four-character tokens opened by '<'.
 * monitorByteInfoAt finds the token under an index and walks left to gather its context: the byte
 * before it, its position in the frame, the start byte and the message code. describeFrameByte
 * settles the marker values; describeFrameField undoes a shift and names the other bytes by
 * direction and position, using the version and tag data functions from position 5 on. No state is
 * kept between calls.
 */
#include "FrameByteInfo.h"

#include "HexDigit.h"

namespace utl {

namespace {

constexpr quint8 ShiftByte = 0xF8;
constexpr quint8 DeviceStart = 0xFB;
constexpr quint8 HostStart = 0xFD;
constexpr quint8 EndByte = 0xFE;
constexpr quint8 DummyByte = 0xFF;
constexpr quint8 MsgVersion = 0x02;
constexpr quint8 MsgTagData40 = 0x40;
constexpr quint8 MsgTagData41 = 0x41;
// The fourth token's first digit lies this many characters after the
// start token's first digit.
constexpr qsizetype FourthTokenOffset = 12;

// Two characters from `at` as a hexadecimal number; digits that are none
// count as 0, characters beyond the text as well.
quint8 hexAt(QStringView text, qsizetype at)
{
    int value = 0;
    for (qsizetype i = at; i < at + 2; ++i) {
        const int d = i < text.size() ? hexDigitValue(text.at(i).unicode()) : -1;
        // A cut-off token such as "<F" therefore reads as F0.
        value = value * 16 + (d < 0 ? 0 : d);
    }
    return static_cast<quint8>(value);
}

QString hex2(quint8 value)
{
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

QString hexPlain(quint8 value)
{
    return QString::number(value, 16).toUpper();
}

} // namespace

QString commandName(quint8 code)
{
    // A code without a name falls back to its two digits, so 0x40 reads "40" although
    // tagData40FieldName names its data bytes.
    switch (code) {
    case 2:
        return QStringLiteral("version");
    case 9:
        return QStringLiteral("config");
    case 0x0B:
        return QStringLiteral("polling");
    case 0x0F:
        return QStringLiteral("set outputs");
    case 0x41:
        return QStringLiteral("tagdata");
    case 0x81:
        return QStringLiteral("antenna");
    case 0x82:
        return QStringLiteral("inventory");
    case 0x83:
        return QStringLiteral("read Tag");
    case 0x84:
        return QStringLiteral("write Tag");
    case 0x85:
        return QStringLiteral("trigger");
    case 0x86:
        return QStringLiteral("security status");
    case 0x87:
        return QStringLiteral("write AFI");
    case 0x88:
        return QStringLiteral("tag functions");
    default:
        return hex2(code);
    }
}

QString errorName(quint8 error)
{
    switch (error) {
    case 0:
        return QStringLiteral("no error");
    case 0x35:
        return QStringLiteral("command refused");
    case 0x83:
        return QStringLiteral("write failed");
    default:
        return hex2(error);
    }
}

QString versionFieldName(const FrameByteContext &c)
{
    static const char *const names[] = {
        "serial# 0=",     "serial# 1=",     "serial# 2=",     "serial# 3=", "device type 0=",
        "device type 1=", "version minor=", "version major=", "HW minor=",  "HW major="};
    // The names follow the byte order of the message: position 5 takes index 0 and position 14
    // index 9. The bounds guard the array, so a later byte shows its bare value.
    if (c.position >= 5 && c.position <= 14)
        return QLatin1String(names[c.position - 5]) + hex2(c.value);
    return hex2(c.value);
}

QString tagData40FieldName(const FrameByteContext &c)
{
    switch (c.position) {
    case 5:
        return QStringLiteral("loc=") + hex2(c.value);
    case 6:
        return QStringLiteral("rst=") + hex2(c.value);
    case 7:
        return QStringLiteral("typ=") + hex2(c.value);
    case 8:
        return QStringLiteral("sub=") + hex2(c.value);
    case 9:
        return QStringLiteral("tst=") + hex2(c.value);
    case 10:
        // The length is shown in decimal, unlike the codes before it: 0x10 reads "len=16".
        return QStringLiteral("len=") + QString::number(c.value);
    default:
        return hex2(c.value);
    }
}

QString tagData41FieldName(const FrameByteContext &c)
{
    switch (c.position) {
    case 5:
        return QStringLiteral("loc=") + hex2(c.value);
    case 6:
        return QStringLiteral("rst=") + hex2(c.value);
    case 7:
        return QStringLiteral("number of blocks=") + QString::number(c.value);
    case 8:
        return QStringLiteral("tag type=") + hex2(c.value);
    case 9:
        if (c.value == 1)
            return QStringLiteral("data type=serial numer");
        if (c.value == 2)
            return QStringLiteral("data type=block data");
        return QStringLiteral("data type=?");
    case 10:
        return QStringLiteral("block number=") + QString::number(c.value);
    case 11:
        return QStringLiteral("block size=") + QString::number(c.value);
    default:
        return hex2(c.value);
    }
}

QString describeFrameField(FrameByteContext c)
{
    // Without a start byte the position means nothing, so the text is empty.
    if (c.startByte != HostStart && c.startByte != DeviceStart)
        return {};
    QString lead;
    if (c.previous == ShiftByte) {
        // A marker value inside a frame stands as the shift byte and a number: F8 01 means FB. Any
        // other number keeps its value but still gets the lead. The context is a copy, so the
        // caller's value is not touched.
        switch (c.value) {
        case 0:
            c.value = ShiftByte;
            break;
        case 1:
            c.value = DeviceStart;
            break;
        case 2:
            c.value = HostStart;
            break;
        case 3:
            c.value = EndByte;
            break;
        default:
            break;
        }
        lead = QStringLiteral("(SHIFTED:) ");
    }
    const bool fromDevice = c.startByte == DeviceStart;
    QString text;
    switch (c.position) {
    case 1:
        text = QStringLiteral("dst=") + hexPlain(c.value);
        break;
    case 2:
        text = QStringLiteral("src=") + hexPlain(c.value);
        break;
    case 3:
        text =
            (fromDevice ? QStringLiteral("msg=") : QStringLiteral("cmd=")) + commandName(c.value);
        break;
    case 4:
        text = fromDevice ? QStringLiteral("err=") + errorName(c.value) : hex2(c.value);
        break;
    default:
        if (!fromDevice)
            text = hex2(c.value);
        else if (c.messageCode == MsgVersion)
            text = versionFieldName(c);
        else if (c.messageCode == MsgTagData40)
            text = tagData40FieldName(c);
        else if (c.messageCode == MsgTagData41)
            text = tagData41FieldName(c);
        else
            text = hex2(c.value);
        break;
    }
    return lead + text;
}

QString describeFrameByte(const FrameByteContext &c)
{
    // Markers are judged on the raw value, before any unshifting, so a shifted FB, which arrives
    // as 01, still reaches describeFrameField.
    switch (c.value) {
    case ShiftByte:
        return QStringLiteral("shift character");
    case DeviceStart:
        return QStringLiteral("start of message");
    case HostStart:
        return QStringLiteral("start of command");
    case EndByte:
        return QStringLiteral("end of message");
    case DummyByte:
        // FF is filler only after an end byte or with no start found; within a frame it is shown
        // as plain FF, without a field name.
        return c.startByte == EndByte || c.startByte == 0 ? QStringLiteral("dummy byte")
                                                          : QStringLiteral("FF");
    default:
        return describeFrameField(c);
    }
}

QString monitorByteInfoAt(QStringView text, qsizetype index)
{
    if (index < 0)
        return {};
    // The pointer may rest on any of the token's four characters.
    qsizetype p = -1;
    // In "<FD><01>" index 6 finds the '<' at 4; the walk below then counts the start token, giving
    // position 1 and "dst=1".
    for (qsizetype i = index; i >= index - 3; --i) {
        if (i >= 0 && i < text.size() && text.at(i) == QLatin1Char('<')) {
            p = i;
            break;
        }
    }
    if (p < 0)
        return {};
    FrameByteContext c;
    c.value = hexAt(text, p + 1);
    // These values mean the same wherever they stand, so they are described without looking at the
    // tokens before them.
    if (c.value == HostStart || c.value == DeviceStart || c.value == ShiftByte) {
        FrameByteContext only;
        only.value = c.value;
        return describeFrameByte(only);
    }
    if (p == 0)
        return {};
    bool first = true;
    for (qsizetype i = p - 1; i >= 0; --i) {
        if (text.at(i) != QLatin1Char('<'))
            continue;
        const quint8 e = hexAt(text, i + 1);
        // The walk goes right to left, so the first token met is the direct neighbour, the only
        // one that can shift this value.
        if (first) {
            c.previous = e;
            first = false;
        }
        // A shift byte and the byte after it fill one position: in "<FD><F8><01><09>" the 09 is at
        // position 2 and reads "src=9".
        if (e != ShiftByte)
            ++c.position;
        const QStringView digits = text.mid(i + 1, std::min<qsizetype>(2, text.size() - i - 1));
        // An end byte nearer than any start puts the token between frames: FF is then a dummy
        // byte, and an ordinary value gets no text.
        if (digits == QLatin1String("FE")) {
            c.startByte = EndByte;
            break;
        }
        if (digits == QLatin1String("FD") || digits == QLatin1String("FB")) {
            c.startByte = digits == QLatin1String("FD") ? HostStart : DeviceStart;
            // Needed from position 5 on, and read forward from the start byte: with its '<' at 0,
            // the digits taken are at 13 and 14.
            c.messageCode = hexAt(text, i + 1 + FourthTokenOffset);
            break;
        }
    }
    return describeFrameByte(c);
}

} // namespace utl
