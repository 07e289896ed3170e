// The UHF option dialogs without widgets: the Gen2 write order, the ISO-B
// bit mirror, TAGIDU's AFI gate, the LBT mask, the option templates in the
// settings file, the N-byte editor and the power table (marking, payload,
// preset files).

#include "ZubOptionForms.h"
#include "CIniFile.h"
#include "CZub.h"
#include "ProgDataModel.h"
#include "ReaderState.h"
#include "TestSupport.h"
#include "ZubPowerTable.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace zuboptions;

namespace {

// identity stands before zub because members are built in declaration order and zub is constructed
// from it. The firmware is set afterwards, in the constructor body, so the tests need zub to look
// it up through identity later instead of taking the number at construction.
struct Rig
{
    explicit Rig(qint32 firmware = 0x118) { identity.firmwareVersion = firmware; }
    ReaderIdentity identity;
    CZub zub{identity};
    // The image holds char, which may be signed; without the cast a byte such as 0xAF could
    // compare as a negative number.
    quint8 byte(int i) const { return quint8(zub.image().at(i)); }
};

TEST(Gen2Options, OkWritesTheTruncationBeforeTheMasksAndThePcBitsBeforeTheSelectionMask)
{
    struct Case
    {
        bool truncate;
        quint8 byte99, byte100, byte101, byte102, byte116;
    };
    // Without truncation selection boxes 16 and 17 land on the PC bits (bytes
    // 99 and 100) after them, and boxes 18.. on 101..; with it the PC bits
    // stay and the 16 prefix boxes fill 101 to 116 (the last two prefix boxes
    // always land on 115 and 116).
    for (const Case c :
         {Case{false, 0x12, 0x34, 0x56, 0x00, 0xAF}, Case{true, 0x30, 0x00, 0xA0, 0xA1, 0xAF}}) {
        // Box 19 is left as loaded from the fresh image, which is why byte 102 is 0x00 without
        // truncation. With it, prefix boxes 0 and 1 put 0xA0 and 0xA1 on bytes 101 and 102. Prefix
        // box 15 gives 0xA0 + 15 = 0xAF on byte 116 either way.
        Rig r;
        // Starting from the opposite flag makes the order visible: masks written before the new
        // flag would follow the old layout and land on the wrong bytes.
        r.zub.setGen2Truncate(!c.truncate); // the image's state before: the other one
        Gen2Controls g = gen2::load(r.zub);
        g.truncate = c.truncate;
        g.pcBits = QStringLiteral("3000");
        g.selectionMask[16] = QStringLiteral("12");
        g.selectionMask[17] = QStringLiteral("34");
        g.selectionMask[18] = QStringLiteral("56");
        for (int k = 0; k < 16; ++k)
            g.prefixMask[size_t(k)] = hexByte(0xA0 + k);
        gen2::write(g, r.zub);
        EXPECT_EQ(r.byte(99), c.byte99) << c.truncate;
        EXPECT_EQ(r.byte(100), c.byte100) << c.truncate;
        EXPECT_EQ(r.byte(101), c.byte101) << c.truncate;
        EXPECT_EQ(r.byte(102), c.byte102) << c.truncate;
        EXPECT_EQ(r.byte(116), c.byte116) << c.truncate;
        EXPECT_EQ(r.zub.Gen2Truncate(), c.truncate);
    }
}

TEST(Gen2Options, BoxesListsAndTheMaskLength)
{
    struct Pc
    {
        const char *text;
        quint8 high, low;
    };
    for (const Pc c : {Pc{"3000", 0x30, 0x00}, Pc{"FFFF", 0xFF, 0xFF}, Pc{"", 0, 0}}) {
        Rig r;
        // Truncation is on so that selection boxes 16 and 17 do not overwrite the PC bits before
        // they are read back. An empty text is written as two zero bytes.
        r.zub.setGen2Truncate(true);
        Gen2Controls g = gen2::load(r.zub);
        g.pcBits = QLatin1String(c.text);
        gen2::write(g, r.zub);
        EXPECT_EQ(r.zub.pcBitsHigh(), c.high) << c.text;
        EXPECT_EQ(r.zub.pcBitsLow(), c.low) << c.text;
    }
    // A number above 255 is replaced by 255, the largest a byte can hold, and not cut to its first
    // digits; 25 passes unchanged.
    EXPECT_EQ(gen2::limitMaskLength(QStringLiteral("300")), "255");
    EXPECT_EQ(gen2::limitMaskLength(QStringLiteral("25")), "25");

    Rig r;
    r.zub.setGen2Target(5);
    r.zub.setGen2Session(2);
    r.zub.setTimeslotsEpcGen2(4);
    r.zub.setEBVhigh(0xA);
    Gen2Controls g = gen2::load(r.zub);
    EXPECT_EQ(g.target, 5);
    EXPECT_EQ(g.session, 2);
    EXPECT_EQ(g.timeslots, 4);
    // The value 0xA is shown with two digits, so the text has a leading zero.
    EXPECT_EQ(g.ebvHigh, "0A");
    EXPECT_TRUE(g.timeslotsShown);
    // The temporary Rig lives until the end of the full expression, so its zub is still valid
    // while load reads it. Firmware 0x112 hides the time slots that 0x118 shows.
    EXPECT_FALSE(gen2::load(Rig(0x112).zub).timeslotsShown);
    // A list without a selection leaves its field alone; the mask length
    // keeps its low eight bits.
    g.target = -1;
    g.maskLength = QStringLiteral("255");
    gen2::write(g, r.zub);
    EXPECT_EQ(r.zub.Gen2Target(), 5);
    EXPECT_EQ(r.zub.MaskLength(), 255);

    const QStringList entries = gen2::timeslotEntries();
    ASSERT_EQ(entries.size(), 8);
    // The texts are compared with their padding. The leading number is two to the power Q, less
    // one: Q=0 gives 000 and Q=7 gives 127.
    EXPECT_EQ(entries.at(0), "000           (Q=0)");
    EXPECT_EQ(entries.at(7), "127           (Q=7)");
}

TEST(IsoBOptions, TheByteValueAndItsBitBoxesMirrorEachOther)
{
    const auto bits = isob::bitsOf(0xA5);
    // The array starts with the lowest bit, so 0xA5, binary 1010 0101, reads from right to left
    // here. Clearing box 0 takes away 1 and leaves 0xA4.
    const std::array<bool, 8> expected{true, false, true, false, false, true, false, true};
    EXPECT_EQ(bits, expected) << "A5 ticks 0, 2, 5 and 7";
    auto cleared = bits;
    cleared[0] = false;
    EXPECT_EQ(isob::byteOf(cleared), 0xA4);

    Rig r;
    IsoBControls c = isob::load(r.zub);
    c.rules = 3;
    c.byteMask = 0xA5;
    // Boxes count from 0 and the mask bytes of the image from 1, so box 7 is byte 8 and box 0 is
    // byte 1. An empty box is written as 0.
    c.mask[7] = QStringLiteral("7E");
    c.mask[0] = QString();
    // Set after the load and before the write, so a write that ran past the eight boxes would
    // overwrite this marker.
    r.zub.setIsoBSelectionMaskByte(9, 0x99);
    isob::write(c, r.zub);
    EXPECT_EQ(r.zub.IsoBSelectionRules(), 3);
    EXPECT_EQ(r.zub.IsoBSelectionByteMask(), 0xA5);
    EXPECT_EQ(r.zub.IsoBSelectionMaskByte(8), 0x7E);
    EXPECT_EQ(r.zub.IsoBSelectionMaskByte(1), 0);
    EXPECT_EQ(r.zub.IsoBSelectionMaskByte(9), 0x99) << "bytes beyond the eighth stay";
}

TEST(TagiduOptions, TheAfiFrameNeedsFirmwareAndTheCallersOption)
{
    // Both conditions are needed: 0x118 fails even with the caller's option, and 0x119 fails
    // without it.
    EXPECT_FALSE(tagidu::afiFrameEnabled(0x118, true));
    EXPECT_FALSE(tagidu::afiFrameEnabled(0x119, false));
    EXPECT_TRUE(tagidu::afiFrameEnabled(0x119, true));

    Rig r(0x119);
    r.zub.setTagiduMaskLength(40);
    TagiduControls c = tagidu::load(r.zub);
    EXPECT_EQ(c.maskLength, 16) << "held to 16 by the image";
    c.afi = 0x42;
    c.checkAfi = true;
    // As with ISO-B, the last box, 15, is mask byte 16.
    c.mask[15] = QStringLiteral("EE");
    tagidu::write(c, r.zub);
    EXPECT_EQ(r.zub.TagiduAFI(), 0x42);
    EXPECT_TRUE(r.zub.TagiduCheckAFI());
    EXPECT_EQ(r.zub.TagiduSelectionMaskByte(16), 0xEE);
    EXPECT_EQ(tagidu::maskLengthEntries().last(), "16");
}

TEST(LbtChannels, MaskAndTicks)
{
    struct Case
    {
        qint16 mask;
        std::array<bool, 12> ticks;
    };
    const std::array<bool, 12> all{true, true, true, true, true, true,
                                   true, true, true, true, true, true};
    // Bit n of the mask is tick n, so 0x0005 ticks 0 and 2. Array elements that are not listed are
    // false, and twelve ticks give 0x0FFF. Each case runs in both directions.
    for (const Case &c : {Case{0x0FFF, all}, Case{0x0005, {true, false, true}}, Case{0, {}}}) {
        EXPECT_EQ(lbt::ticksOf(c.mask), c.ticks) << c.mask;
        EXPECT_EQ(lbt::maskOf(c.ticks), c.mask) << c.mask;
    }
}

// SetUp creates a fresh directory and only tells ini the path; the file itself appears when a test
// calls write, which has to come before the templates are read.
class OptionTemplatesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = QDir(testsupport::freshDir(QStringLiteral("optiontemplates"))).filePath("t.ini");
        ini.setFilename(path);
    }
    // The QFile closes when it goes out of scope, so the text is on disk when this returns. A
    // failed ASSERT_TRUE leaves only this helper; the calling test goes on.
    void write(const QByteArray &text)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QString path;
    CIniFile ini;
};

TEST_F(OptionTemplatesTest, SaveListAndLoad)
{
    write("[ISOB-OPTIONS fast]\nSelectionRules=1\n[Other]\nx=1\n[IsoB-Options slow]\n"
          "SelectionRules=2\n");
    OptionTemplates t(ini, QLatin1String(IsoBPrefix), QStringLiteral("frmIsoBSettings"));
    // "[ISOB-OPTIONS fast]" counts although its case differs from the prefix, and "[Other]" is
    // passed over. The names keep the order of the file.
    EXPECT_EQ(t.names(), QStringList({"fast", "slow"}));

    IsoBControls c;
    c.rules = 2;
    c.startAddress = 0x10;
    // -1 means a list without a selection. It is saved as -1 and makes no select call when loaded.
    c.byteMask = -1;
    // The boxes hold 11, 22 and so on to 88; the file gets them joined without separators, 16
    // characters in all.
    for (int k = 0; k < 8; ++k)
        c.mask[size_t(k)] = hexByte(0x11 * (k + 1));
    t.save(QStringLiteral("mine"), isoBTemplateKeys(c));
    EXPECT_EQ(t.names(), QStringList({"fast", "slow", "mine"}));
    EXPECT_EQ(ini.GetString("IsoB-Options mine", "SelectionMask", ""), "1122334455667788");
    EXPECT_EQ(ini.GetNumber("IsoB-Options mine", "SelectionByteMask", 0), -1);

    std::vector<std::pair<QString, int>> selected;
    QStringList boxes(8);
    TemplateLoadSteps steps;
    // Stands in for the list controls: it records the call and returns false when the index is not
    // in the list, which the loader reports as an error. The rules list here accepts nothing above
    // 3.
    steps.select = [&](const QString &key, int index) {
        selected.emplace_back(key, index);
        return index < 256 && !(key == "SelectionRules" && index > 3);
    };
    steps.setMaskBox = [&](int box, const QString &text) { boxes[box] = text; };
    EXPECT_EQ(loadIsoBTemplate(t, QStringLiteral("mine"), steps), std::nullopt);
    EXPECT_EQ(selected,
              (std::vector<std::pair<QString, int>>{{"SelectionRules", 2}, {"StartAddress", 16}}))
        << "-1 leaves the list as it was";
    EXPECT_EQ(boxes.first(), "11");
    EXPECT_EQ(boxes.last(), "88");
    // Found without regard to case.
    selected.clear();
    EXPECT_EQ(loadIsoBTemplate(t, QStringLiteral("fast"), steps), std::nullopt);
    // The section "fast" has just SelectionRules, so the keys it lacks cause no select call.
    EXPECT_EQ(selected.size(), 1u);
}

TEST_F(OptionTemplatesTest, ALoadStopsAtTheFirstErrorWithItsMessage)
{
    // The first mask has eight full pairs and then "a9b", so its ninth pair has no box. The TagIdu
    // mask has 17 pairs for 16 boxes.
    write("[IsoB-Options long]\nSelectionRules=1\nSelectionMask=0102030405060708a9b\n"
          "[IsoB-Options badRule]\nSelectionRules=9\nSelectionMask=FF\n"
          "[TagIdu-Options long]\nSelectionMask=0102030405060708090A0B0C0D0E0F1011\nAFI=3\n");
    OptionTemplates isoB(ini, QLatin1String(IsoBPrefix), QStringLiteral("frmIsoBSettings"));
    // There are 16 boxes even for ISO-B, so the limit of eight has to come from the loader and not
    // from the size of this list.
    QStringList boxes(16);
    int selects = 0;
    TemplateLoadSteps steps;
    steps.select = [&](const QString &key, int index) {
        // Counted before the check, so a rejected index counts too.
        ++selects;
        return !(key == "SelectionRules" && index > 3);
    };
    steps.setMaskBox = [&](int box, const QString &text) { boxes[box] = text; };
    steps.setCheckAfi = [](bool) {};

    EXPECT_EQ(loadIsoBTemplate(isoB, QStringLiteral("long"), steps),
              "Error 340 (Control array element doesn't exist) in loadOptions(frmIsoBSettings)");
    EXPECT_EQ(boxes.mid(0, 8), QStringList({"01", "02", "03", "04", "05", "06", "07", "08"}))
        << "eight boxes filled, upper-cased, before the error";

    // Emptied so that boxes filled by the previous load cannot be taken for this one's. Rule 9 is
    // refused by select, and the load ends before the mask "FF".
    boxes = QStringList(16);
    EXPECT_EQ(loadIsoBTemplate(isoB, QStringLiteral("badRule"), steps),
              "Error 380 (Invalid property value) in loadOptions(frmIsoBSettings)");
    EXPECT_EQ(boxes.first(), QString()) << "nothing after the failed step";

    OptionTemplates tagidu(ini, QLatin1String(TagiduPrefix), QStringLiteral("frmTagiduSettings"));
    // The two ISO-B loads have already counted, so the counter must restart before the check that
    // AFI is not reached.
    selects = 0;
    EXPECT_EQ(loadTagiduTemplate(tagidu, QStringLiteral("long"), steps),
              "Error 340 (Control array element doesn't exist) in loadOptions(frmTagiduSettings)");
    EXPECT_EQ(boxes.at(15), "10");
    EXPECT_EQ(selects, 0) << "the AFI after the mask is not reached";
}

TEST(WriteDataModel, AnyNumberOfBytesMirrorHexAndCharacters)
{
    ProgDataModel m(QByteArray::fromHex("41000102030405060708090A"));
    ASSERT_EQ(m.count(), 12);
    EXPECT_EQ(m.charText(0), "A");
    m.setHex(1, QStringLiteral("42"));
    EXPECT_EQ(m.charText(1), "B");
    // An empty character or hex text sets its byte to 00. Byte 1 goes from 00 to 42, byte 2 from
    // 01 to 00 and byte 11 from 0A to 00, while the length stays 12.
    m.setChar(2, QString());
    EXPECT_EQ(m.hexText(2), "00");
    m.setHex(11, QString());
    m.setHex(12, QStringLiteral("FF")); // beyond the end: nothing
    EXPECT_EQ(m.bytes(), QByteArray::fromHex("414200020304050607080900"));
}

TEST(ZubPowerTable, MarkingAndTheSetPayload)
{
    struct Mark
    {
        int preset, mod;
        std::optional<int> power, modBox;
    };
    // A preset owns five boxes in a row, power first and then mod1 to mod4, so preset 3 starts at
    // box 15 and its mod3 is box 18. Mod 0 marks no modulation box, and preset 10 lies beyond the
    // ten presets and marks nothing.
    for (const Mark c : {Mark{3, 3, 15, 18}, Mark{3, 0, 15, std::nullopt},
                         Mark{10, 1, std::nullopt, std::nullopt}}) {
        const zubpower::Marking m = zubpower::marking(c.preset, c.mod);
        EXPECT_EQ(m.powerBox, c.power) << c.preset << ' ' << c.mod;
        EXPECT_EQ(m.modBox, c.modBox) << c.preset << ' ' << c.mod;
    }
    // The leading number is taken and rounded, so "12.6x" gives 13, and text without a leading
    // number gives 0. The slider value is held at 255.
    EXPECT_EQ(zubpower::boxNumber(QStringLiteral("12.6x")), 13);
    EXPECT_EQ(zubpower::boxNumber(QStringLiteral("abc")), 0);
    EXPECT_EQ(zubpower::sliderValue(QStringLiteral("300")), 255);

    // The values run from 0 to 245, so none is refused until 300 is put in below.
    QStringList boxes;
    for (int i = 0; i < 50; ++i)
        boxes << QString::number(i * 5);
    boxes[7] = QString();
    const zubpower::Payload p = zubpower::setPayload(boxes);
    ASSERT_EQ(p.badBox, -1);
    // Two leading bytes are followed by one byte for each of the 50 boxes, so box n is at position
    // 2 + n.
    ASSERT_EQ(p.data.size(), 52);
    EXPECT_EQ(p.data.left(2), QByteArray("\x80\x29", 2));
    EXPECT_EQ(quint8(p.data.at(2 + 49)), 245);
    EXPECT_EQ(quint8(p.data.at(2 + 7)), 0) << "an empty box sends 0";

    boxes[15] = QStringLiteral("300");
    const zubpower::Payload refused = zubpower::setPayload(boxes);
    EXPECT_EQ(refused.badBox, 15) << "300 is refused, not sent as 44";
    EXPECT_TRUE(refused.data.isEmpty());
    // Box 15 divided by 5 is preset 3 with remainder 0, and remainder 0 is the power box.
    EXPECT_EQ(zubpower::outOfRangeText(15, boxes[15]),
              "preset 3, power: the value 300 is out of range (0 to 255); nothing was sent.");
}

TEST(ZubPowerTable, PresetFilesRoundTripAndForeignFilesAreRefused)
{
    const QDir dir(testsupport::freshDir(QStringLiteral("powerpresets")));
    // The ending is added only when the file name itself has no dot. "powers." has one and stays
    // as it is; the dot in the directory "a.b" does not count.
    EXPECT_EQ(zubpower::presetFileName(dir.filePath("powers")), dir.filePath("powers.ini"));
    EXPECT_EQ(zubpower::presetFileName(dir.filePath("powers.")), dir.filePath("powers."));
    EXPECT_EQ(zubpower::presetFileName(QStringLiteral("/a.b/powers")), "/a.b/powers.ini");

    QStringList boxes;
    // The values fall from 200 to 151 without repeating, so two swapped boxes would show up in the
    // round trip.
    for (int i = 0; i < 50; ++i)
        boxes << QString::number(200 - i);
    const QString file = dir.filePath("powers.ini");
    ASSERT_EQ(zubpower::savePresets(
                  file, boxes, QString(),
                  {QStringLiteral("Tavro"), QStringLiteral("1.2.3"), QDate(2026, 12, 15)}),
              std::nullopt);
    CIniFile written(file);
    EXPECT_EQ(written.GetString("FileType", "Generator", ""), "Tavro");
    EXPECT_EQ(written.GetString("FileType", "GeneratorVersion", ""), "1.2.3");
    EXPECT_EQ(written.GetNumber("FileType", "Type", 0), 1);
    EXPECT_EQ(written.GetString("FileType", "Description", ""), "zub power settings");
    // Preset 9, mod4 is box 9 * 5 + 4 = 49, which holds 200 - 49 = 151.
    EXPECT_EQ(written.GetNumber("preset9", "mod4", 0), 151);
    // The key list starts with an empty entry before the real names, which follow in the order of
    // the boxes.
    EXPECT_EQ(written.GetAllKeyNames("preset0"),
              QStringList({"", "power", "mod1", "mod2", "mod3", "mod4"}));

    const zubpower::LoadResult back = zubpower::loadPresets(file, QStringLiteral("Tavro"));
    EXPECT_EQ(back.boxes, boxes);
    EXPECT_EQ(back.message, "50 value loaded");

    // A refused file gives no boxes at all, and the message names the generator and type found in
    // the file, not the ones expected.
    const zubpower::LoadResult foreign = zubpower::loadPresets(file, QStringLiteral("tavro"));
    EXPECT_TRUE(foreign.boxes.isEmpty()) << "the generator compares with its case";
    EXPECT_EQ(foreign.message, "wrong file format !\r\ngenerator=Tavro\r\nfiletype=1");

    const QString sparse = dir.filePath("sparse.ini");
    QFile f(sparse);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[FileType]\nGenerator=Tavro\nType=1\n[preset2]\npower=17\n");
    // Closed explicitly, because the file is read again while f is still in scope and buffered
    // text might not have reached the disk.
    f.close();
    const zubpower::LoadResult missing = zubpower::loadPresets(sparse, QStringLiteral("Tavro"));
    ASSERT_EQ(missing.boxes.size(), 50);
    // Box 10 is the power of preset 2. Box 11 is its mod1, which the file lacks. The result still
    // has all 50 boxes.
    EXPECT_EQ(missing.boxes.at(10), "17");
    EXPECT_EQ(missing.boxes.at(11), "255") << "a missing key loads as 255";
}

} // namespace

namespace {

TEST(OptionTemplateMask, BoxesGetTwoCharactersUpperCasedEachAlone)
{
    QStringList parts;
    // The mask is cut into pairs and the odd last character gets a box to itself. Upper-casing a
    // whole text would turn each sharp s into "SS" and make the part longer than two characters;
    // taken singly, it stays as it is.
    EXPECT_TRUE(OptionTemplates::splitMask(QStringLiteral("0a\u00DF\u00DFf"), 3, parts));
    EXPECT_EQ(parts, QStringList({"0A", QStringLiteral("\u00DF\u00DF"), "F"}));
    // Too many pairs return false, yet the boxes that exist are filled. The list is replaced and
    // not added to, since it still held three parts from the call before.
    EXPECT_FALSE(OptionTemplates::splitMask(QStringLiteral("010203"), 2, parts));
    EXPECT_EQ(parts, QStringList({"01", "02"}));
}

} // namespace
