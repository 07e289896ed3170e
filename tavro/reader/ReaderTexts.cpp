/*
 * Builds the texts shown for tags: type names, formatted serial numbers and reply text with its
 * control characters made visible. The type names come from several tables, chosen by device type,
 * with a chip suffix for Gen2 tags. The serial number formats first reverse the bit order of the
 * whole number through mirrored and then print it or cut fields from it. The functions share no
 * state, and a type without a name gives an empty string.
 */
#include "ReaderTexts.h"

#include "AnsiCodec.h"
#include "cHexDez.h"
#include "modDevProps.h"

#include <stdexcept>

namespace mox {

QString generalTagTypeName(int tagType)
{
    // Numbers 8 and 19 have no name and give an empty string like any other unlisted value.
    switch (tagType) {
    case 1:
        return QStringLiteral("ICODE");
    case 2:
        return QStringLiteral("ST_M LRI 512");
    case 3:
        return QStringLiteral("TAGIT");
    case 4:
        return QStringLiteral("ICODE SLI");
    case 5:
        return QStringLiteral("INFINEON");
    case 6:
        return QStringLiteral("EM");
    case 7:
        return QStringLiteral("TAGIT HFI");
    case 9:
        return QStringLiteral("EM4x22");
    case 10:
        return QStringLiteral("ISO18/6B");
    case 11:
        return QStringLiteral("EPC class1 Gen1");
    case 12:
        return QStringLiteral("ISO18/6A");
    case 13:
        return QStringLiteral("TAGIDU/ATA5590");
    case 14:
        return QStringLiteral("UCODE EPC");
    case 15:
        return QStringLiteral("GIX 50x");
    case 16:
        return QStringLiteral("EPC class1 Gen2");
    case 17:
        return QStringLiteral("EM4150");
    case 18:
        return QStringLiteral("TAGIDU/ATA5590 with UID");
    case 20:
        return QStringLiteral("Mifare");
    case 21:
        return QStringLiteral("Mifare Ultralight");
    case 22:
        return QStringLiteral("Mifare DESFire");
    case 23:
        return QStringLiteral("Mifare SmartMX");
    case 24:
        return QStringLiteral("Inside/iClass");
    case 25:
        return QStringLiteral("HID");
    case 26:
        return QStringLiteral("Proxlite");
    case 27:
        return QStringLiteral("EM4102");
    case 28:
        return QStringLiteral("Quadrel");
    case 29:
        return QStringLiteral("ISO14443B");
    default:
        return QString();
    }
}

// The numbers overlap those of generalTagTypeName with other meanings: 1 is "H64" here but "ICODE"
// there. The device type therefore has to pick the table first.
QString lfTagTypeName(int tagType)
{
    switch (tagType) {
    case 1:
        return QStringLiteral("H64");
    case 2:
        return QStringLiteral("EM4002");
    case 3:
        return QStringLiteral("H64 FSF");
    default:
        return QString();
    }
}

// The suffix brings its own slash so that it can be appended directly; an unlisted model, 0
// included, adds nothing. The cases are decimal forms of the 12-bit model number, for example 2054
// for 0x806.
QString gen2ChipSuffix(int chipModel)
{
    switch (chipModel) {
    case 1:
        return QStringLiteral("/Philips UCode EPC G2");
    case 3:
        return QStringLiteral("/NXP UCODE G2XM");
    case 4:
        return QStringLiteral("/NXP UCODE G2XL");
    case 64:
        return QStringLiteral("/Impinj Monza");
    case 80:
        return QStringLiteral("/Impinj Monza 1a");
    case 97:
        return QStringLiteral("/Impinj Monza/ID");
    case 147:
        return QStringLiteral("/Impinj Monza 3");
    case 256:
        return QStringLiteral("/Impinj Monza 4D");
    case 260:
        return QStringLiteral("/Impinj Monza 4U");
    case 261:
        return QStringLiteral("/Impinj Monza 4QT");
    case 268:
        return QStringLiteral("/Impinj Monza 4E");
    case 304:
        return QStringLiteral("/Impinj Monza 5");
    case 2054:
        return QStringLiteral("/NXP UCODE G2iL");
    case 2055:
        return QStringLiteral("/NXP UCODE G2iL+");
    case 2058:
        return QStringLiteral("/NXP UCODE G2iM");
    case 2059:
        return QStringLiteral("/NXP UCODE G2iM+");
    default:
        return QString();
    }
}

QString tagTypeName(int tagType, qint32 deviceType)
{
    // Tested before the device type, so -1 reads "EPC" on every reader.
    if (tagType == -1)
        return QStringLiteral("EPC");
    if (deviceType == modDevProps::TypeLf10ByteBlocks)
        return lfTagTypeName(tagType);
    if (deviceType == modDevProps::TypeBoj90) {
        // This reader reports its tag type as a letter.
        switch (tagType) {
        case 'M':
            return QStringLiteral("EM4002");
        case 'H':
            return QStringLiteral("H64");
        case 'F':
            return QStringLiteral("H64 FSF");
        default:
            // A value that is none of the three letters is looked up as an LF number, so 1 still
            // gives "H64".
            return lfTagTypeName(tagType);
        }
    }
    return generalTagTypeName(tagType);
}

// Names only the listed types; others give an empty string even where generalTagTypeName knows
// them, such as 9 or 17. Type 16 with chip model 147 gives "EPC class1 Gen2/Impinj Monza 3".
QString gen2TagTypeName(int tagType, int chipModel)
{
    switch (tagType) {
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
    case 18:
        return generalTagTypeName(tagType);
    case 16:
        return generalTagTypeName(16) + gen2ChipSuffix(chipModel);
    default:
        return QString();
    }
}

// Reverses the bits within each byte and also the order of the bytes, so the last bit of the input
// becomes the first. The bytes 01 02 become 40 80. The length is kept, and a second call restores
// the input.
QByteArray mirrorBits(const QByteArray &bytes)
{
    QByteArray out(bytes.size(), '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const quint8 b = quint8(bytes[i]);
        quint8 m = 0;
        for (int bit = 0; bit < 8; ++bit)
            if (b & (1u << bit))
                m |= quint8(0x80u >> bit);
        out[bytes.size() - 1 - i] = char(m);
    }
    return out;
}

namespace {

// Exceptions from the converter pass through here and through the three formatters below; only
// formatTagNumber catches them.
cHexDez mirrored(const QString &hex)
{
    cHexDez number;
    number.setHex(hex);
    number.setBin(mirrorBits(number.bin()));
    return number;
}

} // namespace

QString reverseHexBits(const QString &hex)
{
    return mirrored(hex).hex();
}

QString formatTagNumberSplit(const QString &hex)
{
    const cHexDez number = mirrored(hex);
    // Three hex digits hold 12 bits and thirteen hold 50, so the two cuts drop only leading digits
    // beyond those widths. Shorter text is not padded here.
    QString a = number.bitsHexFromCount(2, 12);
    if (a.size() > 3)
        a = a.right(3);
    QString b = number.bitsHexFromCount(15, 50);
    if (b.size() > 13)
        b = b.right(13);
    return a + QLatin1Char('-') + b;
}

QString formatTagNumber16(const QString &hex)
{
    return mirrored(hex).HexString(16);
}

QString formatTagNumber(int tagType, const QString &serialHex, bool formatSerialNo)
{
    if (!formatSerialNo)
        return serialHex;
    // The number converter holds 256 bits; a longer serial number from a
    // reader is shown as received instead of ending the program.
    try {
        // The serial number is rewritten for types 9, 10 and 11 only, each with its own layout.
        switch (tagType) {
        case 9:
            return reverseHexBits(serialHex);
        case 10:
            return formatTagNumberSplit(serialHex);
        case 11:
            return formatTagNumber16(serialHex);
        default:
            return serialHex;
        }
    } catch (const std::exception &) {
        return serialHex;
    }
}

// Writes each byte below 32 or from 128 up as two hex digits in angle brackets; 127 passes
// unchanged. "A", CR, LF becomes "A<0D><0A>" followed by a real line break, so the output keeps
// the lines of the input.
QString escapeControlChars(QStringView text)
{
    QString out;
    // Only a first estimate: an escaped character takes four places and a line feed six, and the
    // string grows when needed.
    out.reserve(text.size() * 2);
    for (QChar ch : text) {
        const unsigned char code = ansi::toByte(ch);
        if (code < 32 || code >= 128) {
            out += QStringLiteral("<%1>").arg(code, 2, 16, QLatin1Char('0')).toUpper();
            if (code == '\n')
                out += QStringLiteral("\r\n");
        } else {
            out += ch;
        }
    }
    return out;
}

} // namespace mox
