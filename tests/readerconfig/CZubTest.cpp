/*
 * Checks the register image of a reader: where each property lives in the bytes, from which
 * firmware it exists, and how the image gets to and from an INI body. The fixture changes the
 * firmware in a shared identity, and the image object picks the 52, 76 or 117 byte layout from it
 * at the next access. Most tests fill the image with a known pattern, write through a setter and
 * compare the whole image, so a change to a neighbouring bit or byte is caught too. Properties may
 * share a byte, and then each one is a separate view of the same stored bits.
 */
#include "CZub.h"

#include "IniDocument.h"
#include "ReaderState.h"

#include "DistinctBytes.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <vector>

namespace {

// A shorter pattern with the same seed is the start of a longer one, which the tests use when a
// 117-byte reply is cut to 76 bytes. Another seed gives other content, so two fills can be told
// apart.
QByteArray pattern(int length, int seed = 0x31)
{
    return distinctBytes(length, seed);
}

// The image is built on identity, so identity must be declared first. Setting the firmware there
// is enough to switch the layout; the image object itself isn't told.
struct Rig
{
    ReaderIdentity identity;
    CZub zub{identity};

    void at(qint32 firmware) { identity.firmwareVersion = firmware; }
    // The current image filled with the pattern.
    void fill(int seed = 0x31) { ASSERT_TRUE(zub.bufToKonfigurationsRegister(pattern(117, seed))); }
};

TEST(CZub, LayoutsFollowTheFirmwareAndSwitchingBackKeepsEachImage)
{
    struct Case
    {
        qint32 firmware;
        int length;
        qint16 writeDataBound;
    };
    // The cases sit on both sides of the steps at 0x102 and 0x106. A fresh image is zero in each
    // layout, and the number of write data bytes grows from 12 to 32 with the second layout.
    for (const Case c : {Case{0, 52, 12}, Case{0x101, 52, 12}, Case{0x102, 76, 32},
                         Case{0x105, 76, 32}, Case{0x106, 117, 32}, Case{0x119, 117, 32}}) {
        Rig r;
        r.at(c.firmware);
        EXPECT_EQ(r.zub.length(), c.length) << c.firmware;
        EXPECT_EQ(r.zub.image(), QByteArray(c.length, '\0')) << c.firmware;
        EXPECT_EQ(r.zub.UBoundSchreibDaten(), c.writeDataBound);
        EXPECT_EQ(r.zub.LBoundSchreibDaten(), 1);
        EXPECT_EQ(CZub::layoutLength(c.firmware), c.length);
    }

    // Each layout has an image of its own. Moving from 0x101 to 0x106 shows zeros and not
    // converted bytes; going back to a firmware with the short layout brings the first image back,
    // even though 0x100 isn't the version it was filled at.
    Rig r;
    r.at(0x101);
    r.fill(0x10);
    const QByteArray shortImage = r.zub.image();
    r.at(0x106);
    EXPECT_EQ(r.zub.image(), QByteArray(117, '\0')) << "nothing is converted";
    r.fill(0x20);
    r.at(0x105);
    EXPECT_EQ(r.zub.image(), QByteArray(76, '\0'));
    r.at(0x100);
    EXPECT_EQ(r.zub.image(), shortImage);
    r.at(0x110);
    EXPECT_EQ(r.zub.image(), pattern(117, 0x20));
}

TEST(CZub, ReplyCopiesWhatFitsAndIsTakenOnlyWhole)
{
    Rig r;
    r.at(0x105);
    // A reply longer than the layout counts as whole: the first 76 of the 117 bytes are stored and
    // the rest is ignored.
    EXPECT_TRUE(r.zub.bufToKonfigurationsRegister(pattern(117)));
    EXPECT_EQ(r.zub.image(), pattern(76));

    Rig s;
    s.at(0x105);
    s.fill(0x40);
    // A reply of 60 bytes still overwrites the first 60, and bytes 60 to 75 keep their old values.
    // The result false is the only sign that the image is now a mix, so callers must look at it.
    // An empty reply changes nothing.
    EXPECT_FALSE(s.zub.bufToKonfigurationsRegister(pattern(60)));
    EXPECT_EQ(s.zub.image(), pattern(60) + pattern(76, 0x40).mid(60));
    EXPECT_FALSE(s.zub.bufToKonfigurationsRegister({}));
    EXPECT_EQ(s.zub.image(), pattern(60) + pattern(76, 0x40).mid(60));
    EXPECT_TRUE(s.zub.bufToKonfigurationsRegister(pattern(76, 0x50)));
    EXPECT_EQ(s.zub.image(), pattern(76, 0x50));
}

// Every byte-wide and bit-field property: where it lives, which bits it
// owns, the firmware from which (and below which) it exists.
struct FieldCase
{
    const char *name;
    quint8 (CZub::*get)() const;
    void (CZub::*set)(int);
    // The two positions differ only for the read and write address fields: bytes 36 to 39 in the
    // short layout, 40 to 43 in the longer ones, where the two timeouts take up 36 to 39.
    int shortByte;
    int byte;
    quint8 mask;
    // The first bound is inclusive and the second exclusive: a field exists when from <= firmware
    // < below. The defaults leave both ends open.
    qint32 from = 0;
    qint32 below = 0x7FFFFFFF;
    // The write sets the whole byte to the field's bits.
    bool wholeByte = false;
};

const std::vector<FieldCase> &fieldCases()
{
    // Firmware steps at which fields appear. Byte 16 shows why an upper bound is needed as well:
    // one property owns it below 0x102 and another from 0x102 on. Any stands for no upper bound,
    // so that the whole-byte flag after it can be given.
    constexpr qint32 Medium = 0x102, Gen2 = 0x106, Rules = 0x110, Lbt = 0x113, Afi = 0x119;
    constexpr qint32 Any = 0x7FFFFFFF;
    static const std::vector<FieldCase> cases = {
        {"SynthOptions", &CZub::SynthOptions, &CZub::setSynthOptions, 1, 1, 0xFF},
        {"ProgrammableCounter_LOW", &CZub::ProgrammableCounter_LOW,
         &CZub::setProgrammableCounter_LOW, 2, 2, 0xFF},
        {"ProgrammableCounter_HIGH", &CZub::ProgrammableCounter_HIGH,
         &CZub::setProgrammableCounter_HIGH, 3, 3, 0xFF},
        {"SwallowCounter", &CZub::SwallowCounter, &CZub::setSwallowCounter, 4, 4, 0xFF},
        {"ReferenceCounter_LOW", &CZub::ReferenceCounter_LOW, &CZub::setReferenceCounter_LOW, 5, 5,
         0xFF},
        {"ReferenceCounter_HIGH", &CZub::ReferenceCounter_HIGH, &CZub::setReferenceCounter_HIGH, 6,
         6, 0xFF},
        {"MAXCHANNEL", &CZub::MAXCHANNEL, &CZub::setMAXCHANNEL, 7, 7, 0xFF},
        {"ChannelStep", &CZub::ChannelStep, &CZub::setChannelStep, 8, 8, 0xFF},
        {"ChannelSelect", &CZub::ChannelSelect, &CZub::setChannelSelect, 9, 9, 0xFF},
        {"ReadCycles", &CZub::ReadCycles, &CZub::setReadCycles, 10, 10, 0xFF},
        {"IntervalIso18000", &CZub::IntervalIso18000, &CZub::setIntervalIso18000, 12, 12, 0xFF},
        {"IntervalLbtAndHopping_0", &CZub::IntervalLbtAndHopping_0,
         &CZub::setIntervalLbtAndHopping_0, 13, 13, 0xFF},
        {"IntervalLbtAndHopping_1", &CZub::IntervalLbtAndHopping_1,
         &CZub::setIntervalLbtAndHopping_1, 14, 14, 0xFF},
        {"operationMode", &CZub::operationMode, &CZub::setOperationMode, 15, 15, 0xFF},
        {"OffTimeForEtsi05W", &CZub::OffTimeForEtsi05W, &CZub::setOffTimeForEtsi05W, 16, 16, 0xFF,
         0, Medium},
        {"LeseVersuchePortalMode", &CZub::LeseVersuchePortalMode, &CZub::setLeseVersuchePortalMode,
         16, 16, 0xFF, Medium},
        {"AbschaltTemperatur", &CZub::AbschaltTemperatur, &CZub::setAbschaltTemperatur, 17, 17,
         0xFF},
        {"PowerAndModSettings", &CZub::PowerAndModSettings, &CZub::setPowerAndModSettings, 23, 23,
         0xFF},
        {"TagTimeout", &CZub::TagTimeout, &CZub::setTagTimeout, 25, 25, 0xFF},
        {"TagiduAFI", &CZub::TagiduAFI, &CZub::setTagiduAFI, 29, 29, 0xFF, Afi},
        {"options", &CZub::options, &CZub::setOptions, 32, 32, 0xFF},
        {"tagType", &CZub::tagType, &CZub::setTagType, 33, 33, 0xFF},
        {"ledOptions", &CZub::ledOptions, &CZub::setLedOptions, 34, 34, 0xFF},
        {"externOptions", &CZub::externOptions, &CZub::setExternOptions, 35, 35, 0xFF},
        {"startAddressRead", &CZub::startAddressRead, &CZub::setStartAddressRead, 36, 40, 0xFF},
        {"blocksToRead", &CZub::blocksToRead, &CZub::setBlocksToRead, 37, 41, 0xFF},
        {"startAddressWrite", &CZub::startAddressWrite, &CZub::setStartAddressWrite, 38, 42, 0xFF},
        {"blocksToWrite", &CZub::blocksToWrite, &CZub::setBlocksToWrite, 39, 43, 0xFF},
        {"Gen2Target", &CZub::Gen2Target, &CZub::setGen2Target, 76, 76, 0xE0, Gen2},
        {"Gen2Action", &CZub::Gen2Action, &CZub::setGen2Action, 76, 76, 0x1C, Gen2},
        {"Gen2Membank", &CZub::Gen2Membank, &CZub::setGen2Membank, 76, 76, 0x03, Gen2},
        {"Gen2MillerCodingLevel", &CZub::Gen2MillerCodingLevel, &CZub::setGen2MillerCodingLevel, 77,
         77, 0xC0, Gen2},
        {"Gen2Select", &CZub::Gen2Select, &CZub::setGen2Select, 77, 77, 0x30, Gen2},
        {"Gen2Session", &CZub::Gen2Session, &CZub::setGen2Session, 77, 77, 0x0C, Gen2},
        {"IsoBSelectionRules", &CZub::IsoBSelectionRules, &CZub::setIsoBSelectionRules, 78, 78,
         0x30, Rules},
        {"TagiduSelectionRules", &CZub::TagiduSelectionRules, &CZub::setTagiduSelectionRules, 78,
         78, 0x06, Rules},
        {"EBVhigh", &CZub::EBVhigh, &CZub::setEBVhigh, 79, 79, 0xFF, Gen2},
        {"IsoBSelectionStartAddress", &CZub::IsoBSelectionStartAddress,
         &CZub::setIsoBSelectionStartAddress, 79, 79, 0xFF, Rules},
        {"TagiduSelectionStartAddress", &CZub::TagiduSelectionStartAddress,
         &CZub::setTagiduSelectionStartAddress, 79, 79, 0x0F, Rules, Any, true},
        {"EBVlow", &CZub::EBVlow, &CZub::setEBVlow, 80, 80, 0xFF, Gen2},
        {"TagiduAnticollisionStartAddress", &CZub::TagiduAnticollisionStartAddress,
         &CZub::setTagiduAnticollisionStartAddress, 80, 80, 0x0F, Rules, Any, true},
        {"TimeslotsEpcGen2", &CZub::TimeslotsEpcGen2, &CZub::setTimeslotsEpcGen2, 81, 81, 0x07, Lbt,
         Any, true},
        {"MaskLength", &CZub::MaskLength, &CZub::setMaskLength, 82, 82, 0xFF, Gen2},
        {"IsoBSelectionByteMask", &CZub::IsoBSelectionByteMask, &CZub::setIsoBSelectionByteMask, 83,
         83, 0xFF, Rules},
        {"pcBitsHigh", &CZub::pcBitsHigh, &CZub::setPcBitsHigh, 99, 99, 0xFF, Gen2},
        {"pcBitsLow", &CZub::pcBitsLow, &CZub::setPcBitsLow, 100, 100, 0xFF, Gen2},
    };
    return cases;
}

// Each gate at the firmware just below and at its threshold, and a version
// of each layout.
const qint32 kFirmwares[] = {0x000, 0x101, 0x102, 0x105, 0x106, 0x10F,
                             0x110, 0x112, 0x113, 0x118, 0x119, 0x200};

TEST(CZub, EveryFieldReadsWritesAndGatesWhereItLives)
{
    for (const FieldCase &f : fieldCases()) {
        for (qint32 firmware : kFirmwares) {
            SCOPED_TRACE(testing::Message() << f.name << " at 0x" << std::hex << firmware);
            Rig r;
            r.at(firmware);
            r.fill();
            const QByteArray before = r.zub.image();
            // This range test decides what is expected: a working field, or a getter that gives 0
            // and a setter that does nothing.
            const bool exists = firmware >= f.from && firmware < f.below;
            const int byte = r.zub.length() == CZub::ShortLength ? f.shortByte : f.byte;
            // The number of zero bits below the mask is the position of the field: mask 0x1C
            // starts at bit 2, mask 0xE0 at bit 5.
            const int shift = std::countr_zero(f.mask);
            // Both 0xFF and 0 are written, because a single value could happen to equal what the
            // byte already holds and hide a write.
            if (!exists) {
                EXPECT_EQ((r.zub.*f.get)(), 0);
                (r.zub.*f.set)(0xFF);
                (r.zub.*f.set)(0);
                EXPECT_EQ(r.zub.image(), before) << "a write below the gate is ignored";
                continue;
            }
            const quint8 stored = quint8(before[byte]);
            EXPECT_EQ((r.zub.*f.get)(), (stored & f.mask) >> shift);

            // A value wider than the field is masked to it.
            for (int value : {0, 1, 0x5A, 0xFF, 0x1234, -1}) {
                (r.zub.*f.set)(value);
                // For mask 0x1C and the value 0x5A: 0x5A << 2 = 0x168, and 0x168 & 0x1C = 0x08,
                // which reads back as 2, the low three bits of the value. The unsigned cast keeps
                // the shift of -1 well defined; -1 sets every bit of the field.
                const quint8 bits = quint8((quint32(value) << shift) & f.mask);
                QByteArray expected = before;
                // A normal field keeps the other bits of its byte. A whole-byte field clears them,
                // so writing to a 0x0F field also wipes the upper four bits.
                expected[byte] = char(f.wholeByte ? bits : quint8((stored & ~f.mask) | bits));
                EXPECT_EQ(r.zub.image().toHex(), expected.toHex()) << "value " << value;
                EXPECT_EQ((r.zub.*f.get)(), bits >> shift);
                // Puts the pattern back, since the expected image for the next value is built from
                // it and not from the last write.
                r.zub.bufToKonfigurationsRegister(before);
            }
        }
    }
}

TEST(CZub, BooleansOwnOneBit)
{
    struct Case
    {
        const char *name;
        bool (CZub::*get)() const;
        void (CZub::*set)(bool);
        int byte;
        quint8 bit;
        qint32 from;
    };
    const Case cases[] = {
        {"Gen2SessionFlag", &CZub::Gen2SessionFlag, &CZub::setGen2SessionFlag, 77, 0x02, 0x106},
        {"Gen2Truncate", &CZub::Gen2Truncate, &CZub::setGen2Truncate, 77, 0x01, 0x106},
        {"TagiduCheckAFI", &CZub::TagiduCheckAFI, &CZub::setTagiduCheckAFI, 78, 0x08, 0x119},
    };
    for (const Case &c : cases) {
        for (qint32 firmware : kFirmwares) {
            SCOPED_TRACE(testing::Message() << c.name << " at 0x" << std::hex << firmware);
            Rig r;
            r.at(firmware);
            r.fill();
            const QByteArray before = r.zub.image();
            if (firmware < c.from) {
                EXPECT_FALSE((r.zub.*c.get)());
                (r.zub.*c.set)(true);
                (r.zub.*c.set)(false);
                EXPECT_EQ(r.zub.image(), before);
                continue;
            }
            // Starting from all bits clear and all bits set covers both directions: the flag is
            // switched on in 0x00 and off in 0xFF, and the other seven bits must stay as they
            // were.
            for (quint8 start : {quint8(0x00), quint8(0xFF)}) {
                QByteArray image = before;
                image[c.byte] = char(start);
                r.zub.bufToKonfigurationsRegister(image);
                EXPECT_EQ((r.zub.*c.get)(), start != 0);
                (r.zub.*c.set)(start == 0);
                QByteArray expected = image;
                // The write flips just the flag's bit: 0x00 ^ 0x02 = 0x02 and 0xFF ^ 0x02 = 0xFD.
                expected[c.byte] = char(start ^ c.bit);
                EXPECT_EQ(r.zub.image(), expected);
                EXPECT_EQ((r.zub.*c.get)(), start == 0);
            }
        }
    }
}

TEST(CZub, SharedBytesSeenThroughEachView)
{
    Rig r;
    r.at(0x119);
    r.fill();
    // The value 0x1F is cut to four bits and stored over the whole byte, so the two full-byte
    // views of byte 79 also read 0x0F. A setter for one protocol thus changes what the others see.
    r.zub.setTagiduSelectionStartAddress(0x1F);
    EXPECT_EQ(quint8(r.zub.image()[79]), 0x0F);
    EXPECT_EQ(r.zub.EBVhigh(), 0x0F);
    EXPECT_EQ(r.zub.IsoBSelectionStartAddress(), 0x0F);
    EXPECT_EQ(r.zub.TagiduSelectionStartAddress(), 0x0F);

    // This view holds the length at 16 when it is written, so 20 is stored as 16. After -1 the
    // byte reads 16 as well, not 0 or 0xFF.
    r.zub.setTagiduMaskLength(20);
    EXPECT_EQ(quint8(r.zub.image()[82]), 16);
    r.zub.setTagiduMaskLength(-1);
    EXPECT_EQ(quint8(r.zub.image()[82]), 16);
    r.zub.setTagiduMaskLength(9);
    EXPECT_EQ(quint8(r.zub.image()[82]), 9);
    // The other view of byte 82 stores 32 unchanged. Reading it as the TAGIDU length gives 16, so
    // the limit applies to reads as well as writes.
    r.zub.setMaskLength(0x20);
    EXPECT_EQ(r.zub.TagiduMaskLength(), 16);
    EXPECT_EQ(r.zub.MaskLength(), 32);

    // TAGIDU's mask length exists from 0x110, the Gen2 one from 0x106.
    Rig g;
    // Firmware 0x10F lies between the two steps: the byte exists and MaskLength reads it, but the
    // TAGIDU view gives 0 and ignores writes.
    g.at(0x10F);
    g.fill();
    EXPECT_EQ(g.zub.TagiduMaskLength(), 0);
    const QByteArray before = g.zub.image();
    g.zub.setTagiduMaskLength(3);
    EXPECT_EQ(g.zub.image(), before);
    EXPECT_EQ(g.zub.MaskLength(), quint8(before[82]));
}

TEST(CZub, ChannelSelectionIsTwelveBitsFromTwoBytes)
{
    Rig r;
    r.at(0x113);
    QByteArray image = pattern(117);
    // With both bytes at 0xFF the stored number is 0xFFFF; the getter keeps twelve bits, giving
    // 0x0FFF = 4095.
    image[20] = char(0xFF);
    image[21] = char(0xFF);
    r.zub.bufToKonfigurationsRegister(image);
    EXPECT_EQ(r.zub.ChannelSelection(), 4095);
    // Low byte first: 0xBC goes to byte 20 and 0x0A to byte 21.
    r.zub.setChannelSelection(0x0ABC);
    EXPECT_EQ(quint8(r.zub.image()[20]), 0xBC);
    EXPECT_EQ(quint8(r.zub.image()[21]), 0x0A);
    // The write isn't masked to twelve bits: -1 puts 0xFF in byte 21, including its upper four
    // bits. The mask is applied on reading, so the result is still 4095.
    r.zub.setChannelSelection(qint16(-1));
    EXPECT_EQ(quint8(r.zub.image()[21]), 0xFF);
    EXPECT_EQ(r.zub.ChannelSelection(), 4095);

    Rig below;
    below.at(0x112);
    below.zub.bufToKonfigurationsRegister(image);
    EXPECT_EQ(below.zub.ChannelSelection(), 0);
    below.zub.setChannelSelection(1);
    EXPECT_EQ(below.zub.image(), image);
}

TEST(CZub, TimeoutsRoundHalfToEvenBothWays)
{
    // Counts whose milliseconds end in .5 go to the even neighbour, where
    // rounding half away from zero would not.
    struct Read
    {
        int count;
        qint32 milliseconds;
    };
    // One count is 6.5 ms. Count 1 gives 6.5 and goes down to 6, count 3 gives 19.5 and goes up to
    // 20, count 5 gives 32.5 and goes down to 32. The largest count, 65535, gives 425977.5 and
    // becomes 425978.
    for (const Read c : {Read{0, 0}, Read{1, 6}, Read{2, 13}, Read{3, 20}, Read{5, 32}, Read{7, 46},
                         Read{15, 98}, Read{0xFFFF, 425978}}) {
        EXPECT_EQ(CZub::countToMilliseconds(c.count), c.milliseconds) << c.count;
        Rig r;
        r.at(0x102);
        QByteArray image(76, '\0');
        // The same count is stored in both timeouts, low byte first: the trigger in bytes 36 and
        // 37, the output in 38 and 39.
        image[36] = char(c.count & 0xFF);
        image[37] = char(c.count >> 8);
        image[38] = image[36];
        image[39] = image[37];
        r.zub.bufToKonfigurationsRegister(image);
        EXPECT_EQ(r.zub.TriggerTimeout(), c.milliseconds) << c.count;
        EXPECT_EQ(r.zub.outputTimeout(), c.milliseconds) << c.count;
    }
    // Rounding half away from zero gives 7 for 6.5 ms where the property gives 6, so std::lround
    // can't replace the conversion.
    EXPECT_NE(std::lround(1 * 6.5), CZub::countToMilliseconds(1));

    // Writes: the count, low byte first; bits above 16 are dropped.
    struct Write
    {
        qint32 milliseconds;
        quint8 low;
        quint8 high;
        qint32 readBack;
    };
    // 100 ms / 6.5 = 15.38 becomes 15, which reads back as 97.5, or 98, so a write and a read need
    // not give the same time. 425984 ms is exactly 65536 counts and wraps to 0. -13 ms is -2
    // counts, stored as 0xFFFE and read as 425971.
    for (const Write c :
         {Write{100, 0x0F, 0x00, 98}, Write{13, 0x02, 0x00, 13}, Write{3, 0x00, 0x00, 0},
          Write{4, 0x01, 0x00, 6}, Write{425977, 0xFF, 0xFF, 425978}, Write{425984, 0x00, 0x00, 0},
          Write{-13, 0xFE, 0xFF, 425971}}) {
        Rig r;
        r.at(0x106);
        r.fill();
        const QByteArray before = r.zub.image();
        r.zub.setTriggerTimeout(c.milliseconds);
        QByteArray expected = before;
        expected[36] = char(c.low);
        expected[37] = char(c.high);
        EXPECT_EQ(r.zub.image().toHex(), expected.toHex()) << c.milliseconds;
        EXPECT_EQ(r.zub.TriggerTimeout(), c.readBack) << c.milliseconds;
        r.zub.setOutputTimeout(c.milliseconds);
        expected[38] = char(c.low);
        expected[39] = char(c.high);
        EXPECT_EQ(r.zub.image().toHex(), expected.toHex()) << c.milliseconds;
    }
    // Half-way cases of the division: milliseconds * 2 / 13 ties only for
    // counts of half milliseconds, which the static form shows.
    EXPECT_EQ(CZub::millisecondsToCount(0), 0);
    // Negative times round to the nearest count: -3 / 6.5 = -0.46 gives 0, and -4 / 6.5 = -0.62
    // gives -1.
    EXPECT_EQ(CZub::millisecondsToCount(-3), 0);
    EXPECT_EQ(CZub::millisecondsToCount(-4), -1);

    // The short layout has neither field: 0 and no write.
    Rig s;
    // In the short layout bytes 36 to 39 hold the read and write address fields, so a timeout
    // written there would overwrite them.
    s.at(0x101);
    s.fill();
    const QByteArray before = s.zub.image();
    EXPECT_EQ(s.zub.TriggerTimeout(), 0);
    EXPECT_EQ(s.zub.outputTimeout(), 0);
    s.zub.setTriggerTimeout(1000);
    s.zub.setOutputTimeout(1000);
    EXPECT_EQ(s.zub.image(), before);
}

TEST(CZub, WriteDataByLayoutAndItsRange)
{
    struct Case
    {
        qint32 firmware;
        int firstByte;
        qint16 count;
    };
    for (const Case c : {Case{0x101, 40, 12}, Case{0x105, 44, 32}, Case{0x106, 44, 32}}) {
        Rig r;
        r.at(c.firmware);
        r.fill();
        for (qint16 i = 1; i <= c.count; ++i) {
            // Write data is numbered from 1, so number i lies at firstByte + i - 1: at 0x101
            // number 1 is byte 40 and number 12 is byte 51, the last of the image.
            EXPECT_EQ(r.zub.SchreibDaten(i), quint8(pattern(117)[c.firstByte + i - 1]));
            // The value 0x100 + i doesn't fit a byte; its low eight bits are stored, which leaves
            // exactly i.
            r.zub.setSchreibDaten(i, 0x100 + i);
        }
        for (qint16 i = 1; i <= c.count; ++i)
            EXPECT_EQ(quint8(r.zub.image()[c.firstByte + i - 1]), i);
        EXPECT_EQ(r.zub.image().left(c.firstByte), pattern(117).left(c.firstByte));
        // At 0x106 the write data ends at byte 75 and 41 bytes follow, which must not change. In
        // the two shorter layouts it reaches the end of the image, and both sides of this check
        // are empty.
        EXPECT_EQ(r.zub.image().mid(c.firstByte + c.count),
                  pattern(117).mid(c.firstByte + c.count, r.zub.length() - c.firstByte - c.count));
        // A number outside the range throws here, whereas the selection masks answer 0 and ignore
        // the write. Loops over write data therefore have to stop at UBoundSchreibDaten.
        EXPECT_THROW(r.zub.SchreibDaten(0), std::out_of_range);
        EXPECT_THROW(r.zub.SchreibDaten(c.count + 1), std::out_of_range);
        EXPECT_THROW(r.zub.setSchreibDaten(c.count + 1, 1), std::out_of_range);
    }
}

// Bytes taken at one layout are stored as far as the current one has write
// data: 32 taken at the long layout, 12 stored after a change to the short;
// the places after the stored bytes keep theirs.
TEST(CZub, StoredWriteDataStopsAtTheCurrentBound)
{
    QByteArray taken;
    for (int i = 0; i < 32; ++i)
        taken.append(char(0xA0 + i));
    struct Case
    {
        qint32 firmware;
        int given;
        int stored;
    };
    // The number stored is the smaller of the bytes given and the places the layout has: 32 into
    // 12 stores 12, 5 into 32 stores 5, and an empty input stores none.
    for (const Case c :
         {Case{0x101, 32, 12}, Case{0x113, 32, 32}, Case{0x113, 5, 5}, Case{0x101, 0, 0}}) {
        Rig r;
        r.at(c.firmware);
        r.fill();
        // Collected through the getter and not from the image, so the comparison holds wherever
        // the layout puts the write data.
        QByteArray before;
        for (qint16 i = 1; i <= r.zub.UBoundSchreibDaten(); ++i)
            before.append(char(r.zub.SchreibDaten(i)));
        EXPECT_EQ(r.zub.storeWriteData(taken.left(c.given)), c.stored) << c.firmware;
        QByteArray after;
        for (qint16 i = 1; i <= r.zub.UBoundSchreibDaten(); ++i)
            after.append(char(r.zub.SchreibDaten(i)));
        EXPECT_EQ(after.toHex(), (taken.left(c.stored) + before.mid(c.stored)).toHex())
            << c.firmware;
    }
}

TEST(CZub, SelectionMasksFollowTheTruncateMode)
{
    Rig r;
    r.at(0x119);
    r.fill();
    r.zub.setGen2Truncate(true);
    QByteArray before = r.zub.image();
    // Mask byte i lies at byte 82 + i, so 17 would land on byte 99, where pcBitsHigh lives. While
    // truncating, this setter is therefore checked to stop before it, and 16, at byte 98, still
    // goes through.
    r.zub.setSelectionMaskByte(17, 0xAA);
    EXPECT_EQ(r.zub.image(), before) << "mask byte 17 is a PC byte while truncating";
    r.zub.setSelectionMaskByte(16, 0xAB);
    EXPECT_EQ(quint8(r.zub.image()[98]), 0xAB);
    // The PC-bit mask starts behind the two PC bytes: number i lies at byte 100 + i, so 1 is byte
    // 101 and 15 is byte 115.
    r.zub.setPcBitsSelectionMaskByte(1, 0xAC);
    EXPECT_EQ(quint8(r.zub.image()[101]), 0xAC);
    r.zub.setPcBitsSelectionMaskByte(15, 0xAD);
    EXPECT_EQ(quint8(r.zub.image()[115]), 0xAD);

    r.zub.setGen2Truncate(false);
    before = r.zub.image();
    // Without truncation the long mask covers bytes 83 to 114, and numbers 1 to 14 of the PC-bit
    // mask (bytes 101 to 114) fall inside it. Ignoring them keeps the long mask from being
    // overwritten.
    r.zub.setPcBitsSelectionMaskByte(1, 0x11);
    r.zub.setPcBitsSelectionMaskByte(14, 0x11);
    EXPECT_EQ(r.zub.image(), before) << "the PC-bit mask is written only while truncating";
    r.zub.setSelectionMaskByte(19, 0x12);
    EXPECT_EQ(quint8(r.zub.image()[101]), 0x12);
    r.zub.setSelectionMaskByte(32, 0x13);
    EXPECT_EQ(quint8(r.zub.image()[114]), 0x13);
    // Number 16 is byte 116, behind the end of the long mask, and it is written even without
    // truncation.
    r.zub.setPcBitsSelectionMaskByte(16, 0x14);
    EXPECT_EQ(quint8(r.zub.image()[116]), 0x14);
    // The getters don't depend on the mode: the overlapping bytes read the same through either
    // name.
    EXPECT_EQ(r.zub.SelectionMaskByte(17), r.zub.pcBitsHigh());
    EXPECT_EQ(r.zub.PcBitsSelectionMaskByte(1), r.zub.SelectionMaskByte(19));

    // Positions and ranges of the four masks; outside: 0 and no write.
    struct Mask
    {
        const char *name;
        // The getters take an index and the setters an index and a value, and the lambdas refer to
        // the one image in m. Changing its firmware below therefore changes what they see.
        std::function<quint8(qint16)> get;
        std::function<void(qint16, int)> set;
        int firstByte;
        int count;
        qint32 from;
    };
    Rig m;
    m.at(0x119);
    m.fill();
    m.zub.setGen2Truncate(false);
    const QByteArray image = m.zub.image();
    const std::vector<Mask> masks = {
        {"SelectionMaskByte", [&](qint16 i) { return m.zub.SelectionMaskByte(i); },
         [&](qint16 i, int v) { m.zub.setSelectionMaskByte(i, v); }, 83, 32, 0x106},
        {"IsoBSelectionMaskByte", [&](qint16 i) { return m.zub.IsoBSelectionMaskByte(i); },
         [&](qint16 i, int v) { m.zub.setIsoBSelectionMaskByte(i, v); }, 84, 13, 0x110},
        {"TagiduSelectionMaskByte", [&](qint16 i) { return m.zub.TagiduSelectionMaskByte(i); },
         [&](qint16 i, int v) { m.zub.setTagiduSelectionMaskByte(i, v); }, 83, 16, 0x110},
        {"PcBitsSelectionMaskByte", [&](qint16 i) { return m.zub.PcBitsSelectionMaskByte(i); },
         [&](qint16 i, int v) { m.zub.setPcBitsSelectionMaskByte(i, v); }, 101, 16, 0x106},
    };
    for (const Mask &k : masks) {
        SCOPED_TRACE(k.name);
        m.at(0x119);
        m.zub.bufToKonfigurationsRegister(image);
        for (int i = 1; i <= k.count; ++i)
            EXPECT_EQ(k.get(qint16(i)), quint8(image[k.firstByte + i - 1])) << i;
        // Just below, just above and negative: the getter gives 0 and the setter leaves the image
        // alone, so a wrong index is not reported in any way.
        for (qint16 i : {qint16(0), qint16(k.count + 1), qint16(-1)}) {
            EXPECT_EQ(k.get(i), 0);
            k.set(i, 0x77);
        }
        EXPECT_EQ(m.zub.image(), image);
        // One version below the step. For a mask that starts at 0x106 this is 0x105, which also
        // switches to the 76-byte layout, so the image is loaded and captured again before the
        // ignored write is checked.
        m.at(k.from - 1);
        m.zub.bufToKonfigurationsRegister(image);
        const QByteArray below = m.zub.image();
        EXPECT_EQ(k.get(1), 0);
        k.set(k.count, 0x77);
        EXPECT_EQ(m.zub.image(), below);
    }
}

TEST(CZub, BytesNoPropertyReachesRoundTripUntouched)
{
    // Every write of every property with all bits set, then all clear: the
    // bytes no property owns keep what the reader sent.
    for (qint32 firmware : {0x101, 0x105, 0x119}) {
        Rig r;
        r.at(firmware);
        r.fill();
        const QByteArray before = r.zub.image();
        for (int value : {0xFF, 0}) {
            for (const FieldCase &f : fieldCases())
                (r.zub.*f.set)(value);
            // 255000 ms is about 39231 counts and fits in 16 bits, so the first pass puts a real
            // value into both timeout bytes.
            r.zub.setTriggerTimeout(value * 1000);
            r.zub.setOutputTimeout(value * 1000);
            r.zub.setChannelSelection(qint16(value * 0x10));
            // Stops at the bound because a higher number would throw and end the test.
            for (qint16 i = 1; i <= r.zub.UBoundSchreibDaten(); ++i)
                r.zub.setSchreibDaten(i, value);
            // Runs to 32 for all four masks, although three of them are shorter; their setters
            // ignore the numbers beyond their range.
            for (qint16 i = 1; i <= 32; ++i) {
                r.zub.setSelectionMaskByte(i, value);
                r.zub.setPcBitsSelectionMaskByte(i, value);
                r.zub.setIsoBSelectionMaskByte(i, value);
                r.zub.setTagiduSelectionMaskByte(i, value);
            }
            // Set after the masks were written, so from firmware 0x106 on the second pass writes
            // them while truncating.
            r.zub.setGen2SessionFlag(value != 0);
            r.zub.setGen2Truncate(value != 0);
            r.zub.setTagiduCheckAFI(value != 0);
        }
        std::vector<int> untouched = {0, 11, 18, 19, 22, 24, 26, 27, 28, 30, 31};
        // Below 0x106 the properties on these bytes don't exist yet: the channel selection in 20
        // and 21 starts at 0x113 and the AFI in 29 at 0x119. A setter that skipped its firmware
        // check would be caught here.
        if (firmware < 0x106)
            untouched.insert(untouched.end(), {20, 21, 29});
        for (int n : untouched)
            EXPECT_EQ(r.zub.image()[n], before[n])
                << "byte " << n << " at 0x" << std::hex << firmware;
    }
}

// 8345 is 0x2099, refused at both versions tried. The types from 0x20AA to 0x20B3 are refused at
// 0x105 while 0x20B4 is accepted. Type 0x2063 depends on the firmware: enabled at 0x118, no longer
// at 0x119.
TEST(CZub, ConfigurationEnableByTypeAndFirmware)
{
    struct Case
    {
        qint32 type;
        qint32 firmware;
        bool enabled;
    };
    for (const Case c :
         {Case{8345, 0x100, false}, Case{8345, 0x118, false}, Case{0x20AA, 0x105, false},
          Case{0x20B0, 0x105, false}, Case{0x20B3, 0x105, false}, Case{0x20B4, 0x105, true},
          Case{0x2063, 0x118, true}, Case{0x2063, 0x119, false}, Case{0x2063, 0, true},
          Case{0x2098, 0x200, false}}) {
        Rig r;
        r.identity.deviceType = c.type;
        r.at(c.firmware);
        EXPECT_EQ(r.zub.configurationEnable(), c.enabled)
            << std::hex << c.type << " " << c.firmware;
    }
}

TEST(CZub, ModIndexByTagType)
{
    // The position in the list is the tag type: type 11 expects 2, type 13 expects 3. Types
    // without an entry of their own, such as 0xFF, give 0.
    const int expected[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 1, 3, 1, 0, 3, 0, 3, 0};
    Rig r;
    r.at(0x119);
    for (int type = 0; type < 20; ++type) {
        r.zub.setTagType(type);
        EXPECT_EQ(r.zub.modIndex(), expected[type]) << type;
    }
    r.zub.setTagType(0xFF);
    EXPECT_EQ(r.zub.modIndex(), 0);
}

TEST(CZub, BodyRoundTripWithExactKeysAndValues)
{
    Rig r;
    r.at(0x105);
    QByteArray image = pattern(76);
    // Register 10 has a key with a letter (0A) and a value that needs a leading zero; register 11
    // holds a byte above 0x7F, which must not be written as a negative number.
    image[10] = 0x0A;
    image[11] = char(0xFE);
    r.zub.bufToKonfigurationsRegister(image);
    IniDocument file = IniDocument::parse("[other]\r\nx=1\r\n[configuration register]\r\n99=1\r\n");
    r.zub.saveToDocument(file, true);
    const QStringList keys = file.keyNames(u"configuration register");
    ASSERT_EQ(keys.size(), 76);
    EXPECT_EQ(keys.first(), QStringLiteral("00"));
    EXPECT_EQ(keys[10], QStringLiteral("0A"));
    EXPECT_EQ(keys.last(), QStringLiteral("4B"));
    EXPECT_EQ(file.value(u"configuration register", u"0A"), QStringLiteral("0x0A"));
    EXPECT_EQ(file.value(u"configuration register", u"0B"), QStringLiteral("0xFE"));
    EXPECT_EQ(file.value(u"configuration register", u"00"), QStringLiteral("0x31"));
    EXPECT_EQ(file.value(u"configuration register", u"01"), QStringLiteral("0x38"));
    EXPECT_EQ(file.value(u"other", u"x"), QStringLiteral("1"));
    // The section was there before with a key 99. Saving replaces the section, so that key is
    // gone, while the section named other is kept.
    EXPECT_FALSE(file.value(u"configuration register", u"99"));

    Rig back;
    back.at(0x105);
    EXPECT_EQ(back.zub.loadFromDocument(file), 76);
    EXPECT_EQ(back.zub.image(), image);

    // The long image uses the keys up to "74".
    Rig l;
    l.at(0x106);
    l.fill();
    IniDocument longFile;
    l.zub.saveToDocument(longFile, false);
    EXPECT_EQ(longFile.keyNames(u"configuration register").last(), QStringLiteral("74"));
    EXPECT_EQ(longFile.keyNames(u"configuration register").size(), 117);
}

TEST(CZub, BodyLoadCountsWhatItTakes)
{
    struct Case
    {
        const char *text;
        qint32 count;
        quint8 byte15;
    };
    // Keys are hex without a prefix, so 15 means register 21 and byte 15 stays as it was, though
    // the key counts. Values may be hex or decimal and keep their low byte: 300 - 256 = 44. Text
    // that isn't a number counts as 0, but -1, the equal 0xFFFFFFFF and an empty value are
    // skipped. Of two equal keys the first decides, even when it is empty.
    const Case cases[] = {
        {"0F=0x80", 1, 0x80}, {"0f=200", 1, 200},   {"0F=0x1FF", 1, 0xFF},      {"0F=300", 1, 44},
        {"0F=abc", 1, 0},     {"0F=-1", 0, 0x55},   {"0F=0xFFFFFFFF", 0, 0x55}, {"0F=", 0, 0x55},
        {"15=0x80", 1, 0x55}, {"0f=1\n0F=2", 1, 1}, {"0F=\n0F=7", 0, 0x55},
    };
    for (const Case &c : cases) {
        Rig r;
        r.at(0x105);
        // The fill of 0x55 makes a skipped register different from one that was set to 0.
        r.zub.bufToKonfigurationsRegister(QByteArray(76, char(0x55)));
        // The section name is written with capitals here, unlike in a saved file, and is still
        // found.
        const IniDocument file =
            IniDocument::parse(QByteArray("[Configuration Register]\n") + c.text + "\n");
        EXPECT_EQ(r.zub.loadFromDocument(file), c.count) << c.text;
        EXPECT_EQ(quint8(r.zub.image()[15]), c.byte15) << c.text;
    }
}

} // namespace
