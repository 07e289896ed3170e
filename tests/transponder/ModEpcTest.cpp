// The SGTIN-96 codec: encoding into the UCODE EPC 1.19 memory image,
// decoding tag-data records, the text form, the write window's digit rule
// and the EAN-13 module string.

#include "ModEpc.h"
#include "Ean13.h"

#include <gtest/gtest.h>

namespace {

using namespace modEPC;

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Copies the bytes, so the result stays valid when the image is a temporary.
QByteArray imageBytes(const EpcTagImage &image)
{
    return QByteArray(reinterpret_cast<const char *>(image.data()), int(image.size()));
}

// The worked example: 123456 / 1234567 / 1.
const QByteArray ExampleEpc = hex("30187890"
                                  "04B5A1C0"
                                  "00000001");
// Byte 2 of the image is EPC byte 0 (30), bytes 3 to 7 are EPC bytes 7 to 11, and bytes 16 to 21
// are EPC bytes 1 to 6. Byte 22 is the partition and byte 23 the filter; bytes 8 to 15 are not
// part of the EPC.
const QByteArray ExampleImage = hex("EF0430C000000001"
                                    "0000000000000000"
                                    "18789004B5A10600");

// Counts the calls and notes the company prefix the codec holds at that moment. The starting text
// "untouched" sets a view that was never called apart from one that was shown cleared fields.
class Counter : public ModEpc::ReadView
{
public:
    explicit Counter(const ModEpc &epc)
        : m_epc(epc)
    {}
    void showNummern() override
    {
        ++shown;
        lastShown = m_epc.lastEpc().companyPrefix;
    }
    int shown = 0;
    QString lastShown = QStringLiteral("untouched");

private:
    const ModEpc &m_epc;
};

TEST(ModEpcTest, WorkedExampleEncodesToTheEpcAndImage)
{
    // After the header 30 come filter 000, partition 110, the prefix in 20 bits (123456 =
    // 0x1E240), the item in 24 (1234567 = 0x12D687) and the serial in 38. The fields do not end on
    // byte borders: 18 holds filter, partition and the first two bits of the prefix.
    EXPECT_EQ(encodeSgtin96("123456", "1234567", "1").toHex(' '),
              QByteArray("30 18 78 90 04 b5 a1 c0 00 00 00 01"));
    ModEpc epc;
    const EpcTagImage image = epc.encodeTagImage("123456", "1234567", "1");
    EXPECT_EQ(imageBytes(image), ExampleImage);
    EXPECT_EQ(epcFromImage(image), ExampleEpc);
}

TEST(ModEpcTest, WorkedExampleDecodesBackFromBlockZero)
{
    ModEpc epc;
    // The arguments are the tag's serial, which is also the first eight bytes of the image, the
    // data, the number of the first block and whether trailing bytes are shown as ASCII.
    EXPECT_TRUE(epc.decodeEpcReply(ExampleImage.left(8), ExampleImage, 0, false));
    const auto f = decodeSgtin96(ExampleEpc);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->header, 0x30);
    EXPECT_EQ(f->filter, 0);
    EXPECT_EQ(f->partition, 6);
    EXPECT_EQ(epc.lastEpc().companyPrefix, "123456");
    EXPECT_EQ(epc.lastEpc().itemReference, "1234567");
    EXPECT_EQ(epc.lastEpc().serialNumber, "1");
    EXPECT_EQ(epc.lastEpc().data, "");
    // The text form has fixed widths of 6, 7 and 12 digits, so the serial 1 is padded although
    // lastEpc() gives it as "1".
    EXPECT_EQ(epc.epcText(), "123456-1234567-000000000001");
    EXPECT_EQ(imageBytes(epc.epcTagImage()), ExampleImage);
}

// Where the data begin decides what is put in front of them.
TEST(ModEpcTest, RecordsDecodeByTheirFirstBlock)
{
    // A block has eight bytes. Data from block 1 on are completed with the serial as block 0; data
    // from block 2 on also get zeros for bytes 8 to 15. Either way 24 bytes must come together,
    // which is why eight bytes from block 1 are too few.
    const QByteArray serial = ExampleImage.left(8);
    const QByteArray fromBlock1 = ExampleImage.mid(8);  // 16 bytes
    const QByteArray fromBlock2 = ExampleImage.mid(16); // 8 bytes
    struct Case
    {
        const char *what;
        QByteArray serial;
        QByteArray data;
        int block;
        bool decodes;
    } cases[] = {
        {"block 0, 24 bytes", serial, ExampleImage, 0, true},
        {"block 1, 16 bytes", serial, fromBlock1, 1, true},
        {"block 1, 8 bytes", serial, fromBlock1.left(8), 1, false},
        {"block 2, 8 bytes (bytes 8-15 zero)", serial, fromBlock2, 2, true},
        {"block 3", serial, ExampleImage, 3, false},
        {"block 0, 23 bytes", serial, ExampleImage.left(23), 0, false},
        {"serial not EF", hex("E004000000000001"), ExampleImage, 0, false},
        {"no serial", QByteArray(), ExampleImage, 0, false},
    };
    for (const Case &c : cases) {
        // A new codec for each case, so that an empty prefix after a failure cannot be mixed up
        // with the result of an earlier decode.
        ModEpc epc;
        EXPECT_EQ(epc.decodeEpcReply(c.serial, c.data, c.block, false), c.decodes) << c.what;
        EXPECT_EQ(epc.lastEpc().companyPrefix, c.decodes ? "123456" : "") << c.what;
    }
}

TEST(ModEpcTest, OtherSchemesAndPartitionSevenDoNotDecodeAndClear)
{
    ModEpc epc;
    Counter view(epc);
    epc.setReadView(&view);
    ASSERT_TRUE(epc.showDecodedEpc(ExampleImage.left(8), ExampleImage, 0, false));
    EXPECT_EQ(view.lastShown, "123456");

    QByteArray otherHeader = ExampleImage;
    // Byte 2 of the image carries the EPC header. A value other than 30 is refused, and the fields
    // of the decode before it are cleared.
    otherHeader[2] = char(0x35);
    EXPECT_FALSE(epc.showDecodedEpc(otherHeader.left(8), otherHeader, 0, false));
    EXPECT_EQ(view.lastShown, "");
    EXPECT_EQ(epc.epcText(), "000000-0000000-000000000000");

    QByteArray partition7 = ExampleImage;
    // 1C is 000 111 00 in bits: the filter, the partition, then the start of the prefix.
    partition7[16] = char(0x1C); // filter 0, partition 7
    EXPECT_FALSE(epc.showDecodedEpc(partition7.left(8), partition7, 0, false));
    // Three calls, three showings: the view is also told of a failed decode, so that it does not
    // go on showing the old numbers.
    EXPECT_EQ(view.shown, 3);
    EXPECT_TRUE(epc.lastEpc().serialNumber.isEmpty());

    // Closed window: nothing is shown.
    epc.setReadView(nullptr);
    epc.showDecodedEpc(ExampleImage.left(8), ExampleImage, 0, false);
    EXPECT_EQ(view.shown, 3);
}

TEST(ModEpcTest, BytesBehindTheImageFollowAsAsciiOrHex)
{
    ModEpc epc;
    // One byte more than the 24 of the image. It becomes the data field, a fourth part of the
    // text: "A" as ASCII or "41" as hex.
    const QByteArray more = ExampleImage + hex("41");
    ASSERT_TRUE(epc.decodeEpcReply(more.left(8), more, 0, true));
    EXPECT_EQ(epc.epcText(), "123456-1234567-000000000001-A");
    ASSERT_TRUE(epc.decodeEpcReply(more.left(8), more, 0, false));
    EXPECT_EQ(epc.epcText(), "123456-1234567-000000000001-41");
    const QByteArray control = ExampleImage + hex("0A7F");
    ASSERT_TRUE(epc.decodeEpcReply(control.left(8), control, 0, true));
    // In ASCII form 0A is replaced by a dot, while 7F passes through unchanged.
    EXPECT_EQ(epc.lastEpc().data, QString(".") + QChar(0x7F));
}

// Partition 5: a 24-bit company prefix of 7 digits; the text form keeps its
// widths and cuts the prefix to 6 digits.
TEST(ModEpcTest, PartitionFiveDecodesExactlyAndItsTextIsCut)
{
    // filter 1, partition 5, prefix 9876543 (24 bits), item 654321 (20 bits),
    // serial 274877906943.
    using Wide = unsigned __int128;
    // The fields behind the header take 3 + 3 + 24 + 20 + 38 = 88 bits, too many for a 64-bit
    // integer. Each shift is the sum of the widths below it: 38 for the item, 58 for the prefix,
    // 82 for the partition, 85 for the filter.
    const Wide v = (Wide(1) << 85) | (Wide(5) << 82) | (Wide(9876543) << 58) |
                   (Wide(654321) << 38) | Wide(274877906943ULL);
    QByteArray epc(12, '\0');
    // The header is set on its own; the loop then fills bytes 11 down to 1, lowest byte last.
    epc[0] = char(0x30);
    for (int i = 0; i < 11; ++i)
        epc[11 - i] = char(quint8(v >> (8 * i)));
    const auto f = decodeSgtin96(epc);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->filter, 1);
    EXPECT_EQ(f->partition, 5);
    EXPECT_EQ(f->companyPrefix, 9876543u);
    EXPECT_EQ(f->itemReference, 654321u);
    EXPECT_EQ(f->serialNumber, 274877906943ULL);

    EpcTagImage image{};
    buildTagImage(epc, image);
    EXPECT_EQ(image[22], 5);
    EXPECT_EQ(image[23], 1);
    ModEpc codec;
    ASSERT_TRUE(codec.decodeEpcReply(imageBytes(image).left(8), imageBytes(image), 0, false));
    // The prefix 9876543 loses its last digit to the width of 6, and the item 654321 gains a zero
    // to reach 7. The text is therefore not a way back to the numbers; decodeSgtin96 gives them in
    // full.
    EXPECT_EQ(codec.epcText(), "987654-0654321-274877906943");
}

TEST(ModEpcTest, EncodingEdgesOfTheFields)
{
    // All 38 serial bits set, the item reference untouched.
    const QByteArray full = encodeSgtin96("0", "0", "274877906943");
    EXPECT_EQ(full.toHex(), QByteArray("301800000000003fffffffff"));
    const auto f = decodeSgtin96(full);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->itemReference, 0u);
    EXPECT_EQ(f->serialNumber, 274877906943ULL);
    // Company prefix 0: bits 7 to 26 are zero.
    const QByteArray zero = encodeSgtin96("0", "9999999", "1");
    // The 20 bits of the prefix are the low two of byte 1, all of bytes 2 and 3 and the high two
    // of byte 4. The masks leave out the partition and the item, which is at its largest
    // seven-digit value here.
    EXPECT_EQ(quint8(zero[1]) & 0x03, 0);
    EXPECT_EQ(quint8(zero[2]), 0);
    EXPECT_EQ(quint8(zero[3]), 0);
    EXPECT_EQ(quint8(zero[4]) & 0xC0, 0);
    // A number wider than its field runs into the one above.
    EXPECT_EQ(decodeSgtin96(encodeSgtin96("0", "16777216", "0"))->companyPrefix, 1u);
    // Bytes 8-15 of the image stay as a decode left them.
    ModEpc epc;
    // A codec keeps its image between calls, and encoding overwrites only the EPC bytes with
    // partition and filter. A new codec has zeros in the middle, as the worked example shows.
    const QByteArray withMiddle =
        ExampleImage.left(8) + hex("1122334455667788") + ExampleImage.mid(16);
    ASSERT_TRUE(epc.decodeEpcReply(withMiddle.left(8), withMiddle, 0, false));
    EXPECT_EQ(imageBytes(epc.encodeTagImage("1", "2", "3")).mid(8, 8), hex("1122334455667788"));
}

TEST(ModEpcTest, NormalizeDigitsKeepsDigitsAndLength)
{
    // A character that is no digit becomes 0 in its place, so "12a4" gives "1204". Text over the
    // limit loses its end, shorter text is not padded, and empty text becomes "1".
    struct Case
    {
        const char *in;
        int max;
        const char *out;
    } cases[] = {
        {"12a4", 6, "1204"}, {"123456789", 6, "123456"}, {"", 12, "1"},
        {"abc", 7, "000"},   {"0274610", 6, "027461"},   {"1", 12, "1"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(normalizeDigits(QString::fromLatin1(c.in), c.max), QLatin1String(c.out)) << c.in;
}

TEST(Ean13Test, ModuleStringAndParityOfTheReadWindowsExample)
{
    // The first of the 13 digits is not drawn as bars. It only selects which of the A and B
    // patterns the six left digits use.
    EXPECT_EQ(ean13::leftParity(1), "AABABB");
    EXPECT_EQ(ean13::leftParity(0), "AAAAAA");
    const QString code = "1123456234567";
    const QString modules = ean13::moduleString(code);
    // Three guard modules, six digits of seven, five in the middle, six digits of seven and three
    // at the end: 3 + 42 + 5 + 42 + 3 = 95.
    EXPECT_EQ(modules.size(), ean13::SymbolModules);
    EXPECT_EQ(modules, "101"
                       "0011001" // 1 A
                       "0010011" // 2 A
                       "0100001" // 3 B
                       "0100011" // 4 A
                       "0111001" // 5 B
                       "0000101" // 6 B
                       "01010"
                       "1101100" // 2 C
                       "1000010" // 3 C
                       "1011100" // 4 C
                       "1001110" // 5 C
                       "1010000" // 6 C
                       "1000100" // 7 C
                       "101");
    const auto labels = ean13::labels(code);
    EXPECT_EQ(labels[0], "1");
    EXPECT_EQ(labels[1], "123456");
    EXPECT_EQ(labels[2], "234567");
}

TEST(Ean13Test, CodesAreFittedToThirteenAndLettersDrawAsZero)
{
    // Short codes are padded with zeros in front; long ones keep their last 13 digits, so the
    // leading 99 is dropped.
    EXPECT_EQ(ean13::normalizedCode("42"), "0000000000042");
    EXPECT_EQ(ean13::normalizedCode("991234567890123"), "1234567890123");
    const QString lettered = "A12345X789012";
    // A and X are drawn as 0. As the first character A also selects the parity of 0.
    EXPECT_EQ(ean13::moduleString(lettered), ean13::moduleString(QStringLiteral("0123450789012")));
    const auto labels = ean13::labels(lettered);
    // The first label shows the 0 that was used for the A, whereas the group label below keeps its
    // X.
    EXPECT_EQ(labels[0], "0");
    EXPECT_EQ(labels[1], "12345X");
    // Modules count from 1. The guards are 1 to 3, 46 to 50 and 93 to 95, so 4, 45 and 51 are the
    // digit modules right next to them.
    EXPECT_TRUE(ean13::isGuardModule(1) && ean13::isGuardModule(48) && ean13::isGuardModule(95));
    EXPECT_FALSE(ean13::isGuardModule(4) || ean13::isGuardModule(45) || ean13::isGuardModule(51));
    EXPECT_EQ(ean13::TotalModules, 109);
}

} // namespace
