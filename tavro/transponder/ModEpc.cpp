/*
 * Packs company prefix, item reference and serial number into a 96-bit EPC, spreads it over the
 * memory image of a transponder, and takes both apart again. Encoding runs from encodeSgtin96 to
 * buildTagImage; decoding rebuilds the image from a read reply, then uses epcFromImage and
 * decodeSgtin96. ModEpc keeps the image and the last decoded fields between calls, and epcText
 * formats those fields. Both directions write the same image, so a decode replaces what an encode
 * left there.
 */
#include "ModEpc.h"

#include "utl.h"

namespace modEPC {

namespace {

// The 88 bits behind the header, exact.
using Wide = unsigned __int128;
// 3 filter bits, 3 partition bits, 44 bits of prefix and item reference and 38 serial bits make
// 88, or eleven bytes.
constexpr int ValueBits = 88;
constexpr int SerialBits = 38;
constexpr int FilterShift = 85;
constexpr int PartitionShift = 82;
constexpr int FieldBits = 44; // company prefix and item reference together
const Wide ValueMask = (Wide(1) << ValueBits) - 1;

// Image bytes that hold EPC bytes.
constexpr int ImageHeader = 2;
// The EPC is not stored in one piece: its last five bytes follow the header within the first eight
// image bytes, and bytes 1-6 stand from 16 on.
constexpr int ImageEpcTail = 3;  // EPC bytes 7-11
constexpr int ImageEpcHead = 16; // EPC bytes 1-6
constexpr int ImagePartition = 22;
constexpr int ImageFilter = 23;
constexpr int EpcTailFirst = 7;
constexpr int EpcTailBytes = 5;
constexpr int EpcHeadBytes = 6;
constexpr int BlockBytes = 8;

// The leading decimal digits of a text as a number (the rest is ignored);
// at most 20 digits are read, which keeps the value far inside 128 bits.
Wide decimalValue(const QString &text)
{
    Wide v = 0;
    int digits = 0;
    for (QChar c : text) {
        // Reading ends at the first character that is not a digit: "12-3" gives 12, and an empty
        // text gives 0.
        if (c < u'0' || c > u'9' || digits == 20)
            break;
        v = v * 10 + Wide(c.unicode() - u'0');
        ++digits;
    }
    return v;
}

quint64 bitsOf(Wide value, int low, int count)
{
    // Shifts the field down and masks it: for 52 (binary 110100), low 2 and count 3, the shift
    // gives 1101 and the mask leaves 101, which is 5.
    return quint64((value >> low) & ((Wide(1) << count) - 1));
}

} // namespace

std::optional<int> itemReferenceBits(int partition)
{
    static constexpr int bits[] = {4, 7, 10, 14, 17, 20, 24};
    // A three-bit partition can also be 7, which has no entry in the table.
    if (partition < 0 || partition > 6)
        return std::nullopt;
    return bits[partition];
}

QByteArray encodeSgtin96(const QString &companyPrefix, const QString &itemReference,
                         const QString &serialNumber)
{
    // Read without a check, so EncodePartition must stay within 0 to 6.
    const int r = *itemReferenceBits(EncodePartition);
    // Each field is shifted to its place above the serial number. With partition 5, for example, r
    // is 20, so the item reference starts at bit 38 and the company prefix at bit 58.
    Wide v = (Wide(EncodeFilter) << FilterShift) | (Wide(EncodePartition) << PartitionShift) |
             (decimalValue(companyPrefix) << (SerialBits + r)) |
             (decimalValue(itemReference) << SerialBits) | decimalValue(serialNumber);
    v &= ValueMask;
    QByteArray epc(EpcBytes, '\0');
    epc[0] = char(Sgtin96Header);
    // Filled from the last byte backwards because the lowest eight bits are taken first; byte 0
    // keeps the header.
    for (int i = EpcBytes - 1; i >= 1; --i) {
        epc[i] = char(quint8(v & 0xFF));
        v >>= 8;
    }
    return epc;
}

void buildTagImage(const QByteArray &epc, EpcTagImage &image)
{
    // An EPC that is too short leaves the image untouched.
    if (epc.size() < EpcBytes)
        return;
    image[0] = ImageMarker0;
    image[1] = ImageMarker1;
    image[ImageHeader] = quint8(epc[0]);
    // Bytes 8-15 are written by none of these steps and keep what the image held before.
    for (int i = 0; i < EpcTailBytes; ++i)
        image[ImageEpcTail + i] = quint8(epc[EpcTailFirst + i]);
    for (int i = 0; i < EpcHeadBytes; ++i)
        image[ImageEpcHead + i] = quint8(epc[1 + i]);
    // The first byte behind the header holds filter, partition and the top two bits of the company
    // prefix: 0x74 gives filter 3 and partition 5.
    const quint8 b1 = quint8(epc[1]);
    image[ImagePartition] = (b1 >> 2) & 7;
    image[ImageFilter] = b1 >> 5;
}

QByteArray epcFromImage(const EpcTagImage &image)
{
    // Reverses the placement in buildTagImage. The separate partition and filter bytes are not
    // read, as EPC byte 1 already contains both.
    QByteArray epc;
    epc.append(char(image[ImageHeader]));
    for (int i = 0; i < EpcHeadBytes; ++i)
        epc.append(char(image[ImageEpcHead + i]));
    for (int i = 0; i < EpcTailBytes; ++i)
        epc.append(char(image[ImageEpcTail + i]));
    return epc;
}

std::optional<Sgtin96Fields> decodeSgtin96(const QByteArray &epc)
{
    if (epc.size() < EpcBytes)
        return std::nullopt;
    Sgtin96Fields f;
    f.header = quint8(epc[0]);
    const quint8 b1 = quint8(epc[1]);
    f.filter = b1 >> 5;
    f.partition = (b1 >> 2) & 7;
    const std::optional<int> r = itemReferenceBits(f.partition);
    if (!r)
        return std::nullopt;
    // The eleven bytes behind the header are joined into one number, since the fields do not end
    // on byte borders.
    Wide v = 0;
    for (int i = 1; i < EpcBytes; ++i)
        v = (v << 8) | quint8(epc[i]);
    f.serialNumber = bitsOf(v, 0, SerialBits);
    f.itemReference = bitsOf(v, SerialBits, *r);
    // The prefix gets what the item reference leaves of the 44 bits: 24 when r is 20.
    f.companyPrefix = bitsOf(v, SerialBits + *r, FieldBits - *r);
    return f;
}

QString normalizeDigits(const QString &text, int maximum)
{
    // A negative length would make left() return the whole text, so it is raised to 0.
    QString out = text.left(qMax(0, maximum));
    for (QChar &c : out)
        if (c < u'0' || c > u'9')
            c = u'0';
    // "12a4" becomes "1204"; an empty text, or a maximum of 0, gives "1".
    return out.isEmpty() ? QStringLiteral("1") : out;
}

EpcTagImage ModEpc::encodeTagImage(const QString &companyPrefix, const QString &itemReference,
                                   const QString &serialNumber)
{
    // The image is built in the member, so bytes that buildTagImage does not set come from the
    // previous encode or decode.
    buildTagImage(encodeSgtin96(companyPrefix, itemReference, serialNumber), m_image);
    return m_image;
}

bool ModEpc::decodeEpcReply(const QByteArray &serialNumber, const QByteArray &blockData,
                            int firstBlock, bool showAscii)
{
    // Cleared first, so a reply that fails a check leaves empty fields and not those of the
    // transponder before.
    m_lastEpc = LastEpc();
    if (serialNumber.isEmpty() || quint8(serialNumber[0]) != ImageMarker0)
        return false;
    QByteArray sequence;
    // The image is rebuilt as if read from block 0. With 8-byte blocks, an 8-byte serial number
    // stands in for block 0, and zeros fill block 1 when reading began at block 2. Other start
    // blocks leave the sequence empty, which fails the size check.
    switch (firstBlock) {
    case 0:
        sequence = blockData;
        break;
    case 1:
        sequence = serialNumber + blockData;
        break;
    case 2:
        sequence = serialNumber + QByteArray(BlockBytes, '\0') + blockData;
        break;
    default:
        break;
    }
    if (sequence.size() < TagImageBytes)
        return false;
    // The image is replaced before header and partition are checked, so it changes even when the
    // result is false.
    for (int i = 0; i < TagImageBytes; ++i)
        m_image[size_t(i)] = quint8(sequence[i]);
    const QByteArray epc = epcFromImage(m_image);
    if (quint8(epc[0]) != Sgtin96Header)
        return false;
    const std::optional<Sgtin96Fields> f = decodeSgtin96(epc);
    if (!f)
        return false;
    m_lastEpc.companyPrefix = QString::number(f->companyPrefix);
    m_lastEpc.itemReference = QString::number(f->itemReference);
    m_lastEpc.serialNumber = QString::number(f->serialNumber);
    // Bytes read beyond the image are user data, kept as printable text or upper-case hexadecimal.
    const QByteArray rest = sequence.mid(TagImageBytes);
    if (!rest.isEmpty())
        m_lastEpc.data =
            showAscii ? utl::bytesToPrintable(rest) : QString::fromLatin1(rest.toHex().toUpper());
    return true;
}

bool ModEpc::showDecodedEpc(const QByteArray &serialNumber, const QByteArray &blockData,
                            int firstBlock, bool showAscii)
{
    const bool decoded = decodeEpcReply(serialNumber, blockData, firstBlock, showAscii);
    // The view is called after a failed decode too, when the fields are already cleared, so it
    // need not keep showing old values.
    if (m_readView)
        m_readView->showNummern();
    return decoded;
}

QString ModEpc::epcText() const
{
    QString text =
        utl::zeroPadToWidth(m_lastEpc.companyPrefix, CompanyPrefixDigits) + QLatin1Char('-') +
        utl::zeroPadToWidth(m_lastEpc.itemReference, ItemReferenceDigits) + QLatin1Char('-') +
        utl::zeroPadToWidth(m_lastEpc.serialNumber, SerialNumberDigits);
    // The fourth part and its dash appear only when data was read beyond the image.
    if (!m_lastEpc.data.isEmpty())
        text += QLatin1Char('-') + m_lastEpc.data;
    return text;
}

} // namespace modEPC
