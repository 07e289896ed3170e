/*
 * The tests take a register image through the model of the settings window: show copies the
 * register to plain controls, a test changes a control or the register, and gather writes the
 * controls back so that single bytes can be compared. The model keeps its controls between shows,
 * so several tests first show a valid image, then a value that no control can hold, and check that
 * the earlier selection stays. Firmware gates, mode lists, tag enabling and power labels come from
 * static functions and are checked without an image.
 */
#include "ZubSettingsModel.h"

#include "CZub.h"
#include "ReaderState.h"

#include "DistinctBytes.h"

#include <gtest/gtest.h>

namespace {

QByteArray pattern(int length, int seed = 0x31)
{
    return distinctBytes(length, seed);
}

// identity is declared before zub because zub is constructed from it. The constructor sets the
// firmware before loading the image, so the register is not filled under another version; the
// place of some fields depends on it.
struct Rig
{
    ReaderIdentity identity;
    CZub zub{identity};
    ZubSettingsModel model;

    explicit Rig(qint32 firmware = 0x113, QByteArray image = {})
    {
        identity.firmwareVersion = firmware;
        if (image.isEmpty())
            image = pattern(CZub::LongLength);
        // ASSERT macros cannot be used in a constructor, so a refused image records a failure and
        // the test still goes on.
        EXPECT_TRUE(zub.bufToKonfigurationsRegister(image));
    }
    quint8 byte(int n) const { return quint8(zub.image().at(n)); }
    // The tests show with 0x2072, a number for which powerLabels returns the default labels.
    void show() { model.show(zub, 0x2072); }
    QByteArray showGather()
    {
        // gather writes whatever the controls hold, so the register has to be shown first;
        // otherwise the model's initial values would go into it.
        show();
        model.gather(zub);
        return zub.image();
    }
    ZubSettingsControls &c() { return model.controls(); }
};

// Works on its own copy, so the caller's image stays as it was. The pairs are position and value,
// and the position must lie inside the image. A case names the bytes it is about and leaves the
// rest to the background pattern.
QByteArray withBytes(QByteArray image, std::initializer_list<std::pair<int, int>> bytes)
{
    for (const auto &[at, value] : bytes)
        image[at] = char(value);
    return image;
}

} // namespace

TEST(ZubSettingsModel, ShowThenGatherWritesBackOnlyWhatTheControlsNormalise)
{
    // A register whose every byte the controls can hold as it is comes back
    // unchanged, bytes the window never touches included.
    for (const qint32 f : {0x101, 0x105, 0x113, 0xFFFF}) {
        QByteArray image(CZub::LongLength, '\0');
        for (int i = 0; i < image.size(); ++i)
            image[i] = char(0xA0 + i);
        // These values survive the trip because the controls can hold them. Tag code 12 would come
        // back as 16, a block count of 0 as 1, and a byte 6 above 0x3F would be limited; so 16,
        // counts of 4 and 18, and 0x13 are used.
        image =
            withBytes(image, {{1, 0x4B},  {2, 0x10},  {3, 0x02},  {4, 0x20}, {5, 0x88}, {6, 0x13},
                              {7, 50},    {8, 3},     {9, 20},    {10, 5},   {12, 7},   {13, 0x10},
                              {14, 0x27}, {15, 0xA9}, {16, 9},    {17, 80},  {23, 4},   {25, 30},
                              {32, 0xDF}, {33, 16},   {34, 0x3D}, {35, 0x14}});
        // The medium layout has four time bytes at 36 to 39, which moves the addresses and block
        // counts to 40 to 43.
        if (f >= CZub::MediumLayoutFrom)
            image = withBytes(
                image, {{36, 10}, {37, 0}, {38, 0}, {39, 0}, {40, 3}, {41, 4}, {42, 9}, {43, 18}});
        else
            image = withBytes(image, {{36, 3}, {37, 4}, {38, 9}, {39, 18}});
        Rig r(f, image);
        // Taken from the register after loading, so anything the loading itself changes is not
        // held against show and gather.
        const QByteArray before = r.zub.image();
        EXPECT_EQ(r.showGather(), before) << std::hex << f;
    }
}

TEST(ZubSettingsModel, TagTypes)
{
    struct Case
    {
        int code;
        int button;
        int written;
    };
    // Codes 12 and 16 share button 1, and gather writes 16 for both. Codes 15 and 0 have no
    // button: in a fresh model the selection is -1, and gather then leaves the byte alone.
    for (const Case c :
         {Case{10, 0, 10}, Case{12, 1, 16}, Case{16, 1, 16}, Case{11, 2, 11}, Case{9, 3, 9},
          Case{14, 4, 14}, Case{13, 5, 13}, Case{18, 6, 18}, Case{15, -1, 15}, Case{0, -1, 0}}) {
        Rig r(0x113, withBytes(pattern(117), {{33, c.code}}));
        r.show();
        EXPECT_EQ(r.c().tag, c.button) << c.code;
        r.model.gather(r.zub);
        EXPECT_EQ(r.byte(33), c.written) << c.code;
    }
    // An unknown code keeps the previous button, which the gather writes.
    Rig r(0x113, withBytes(pattern(117), {{33, 13}}));
    r.show();
    r.zub.setTagType(15);
    r.show();
    EXPECT_EQ(r.c().tag, 5);
    r.model.gather(r.zub);
    EXPECT_EQ(r.byte(33), 13);
}

TEST(ZubSettingsModel, ModesByFirmware)
{
    struct Case
    {
        qint32 f;
        int op;
        int data;
        int trigger;
    };
    // With 0x82 the read and test bits are both set: 0xFFFF takes test, 0x120 has no TEST entry
    // and takes read. With 0x44, firmware 0x101 knows portal, while 0x102 falls back to write. Bit
    // 0x02 also switches the trigger on, and the 2 in byte 35 then gives entry 3.
    for (const Case c : {Case{0x120, 0x82, ZubSettingsModel::ModeRead, 3},
                         Case{0xFFFF, 0x82, ZubSettingsModel::ModeTest, 3},
                         Case{0x101, 0x44, ZubSettingsModel::ModePortal, 0},
                         Case{0x102, 0x44, ZubSettingsModel::ModeWrite, 0},
                         Case{0x113, 0x40, ZubSettingsModel::ModeWrite, 0},
                         Case{0x113, 0x00, ZubSettingsModel::ModeSerialNumber, 0}}) {
        Rig r(c.f, withBytes(pattern(117), {{15, c.op}, {35, 0x02}}));
        r.show();
        // The mode is an index into modeEntries, so -1 must stop the test before the next line
        // uses it. The lists differ by firmware, which is why the entry's data is compared and not
        // the index.
        ASSERT_GE(r.c().mode, 0);
        EXPECT_EQ(r.c().modeEntries[size_t(r.c().mode)].second, c.data)
            << std::hex << c.f << " " << c.op;
        EXPECT_EQ(r.c().trigger, c.trigger);
    }
    EXPECT_EQ(ZubSettingsModel::modeEntries(0x101).size(), 4u);
    EXPECT_EQ(ZubSettingsModel::modeEntries(0x102).size(), 3u);
    EXPECT_EQ(ZubSettingsModel::modeEntries(0xFFFF).back().first, "TEST mode");
    EXPECT_EQ(ZubSettingsModel::modeEntries(0x113).front().first, "serial number");

    // Serial number: SET leaves read, write, portal and test bits clear.
    Rig s(0x113, withBytes(pattern(117), {{15, 0x00}}));
    s.showGather();
    // 0xC6 is 0x80, 0x40, 0x04 and 0x02 together.
    EXPECT_EQ(s.byte(15) & 0xC6, 0);

    // TEST mode with "no trigger": the test bit is cleared again.
    Rig t(0xFFFF, withBytes(pattern(117), {{15, 0x02}, {35, 0x01}}));
    t.show();
    // TEST mode and the trigger share bit 0x02 of byte 15, and in gather the trigger has the last
    // word.
    t.c().trigger = 0;
    t.model.gather(t.zub);
    EXPECT_EQ(t.byte(15) & 0x02, 0);
    EXPECT_EQ(t.byte(35) & 0x03, 0);
}

TEST(ZubSettingsModel, TriggerAndOutputEntries)
{
    struct Case
    {
        int entry;
        int bit15;
        int bits35;
    };
    // Entry n above 0 sets bit 0x02 of byte 15 and stores n - 1 in the two low bits of byte 35, so
    // entry 3 gives 2. Entry 0 and no selection both clear them. Byte 35 starts as 0xFF, so bits
    // that gather fails to clear would show.
    for (const Case c : {Case{0, 0, 0}, Case{1, 2, 0}, Case{2, 2, 1}, Case{3, 2, 2}, Case{4, 2, 3},
                         Case{-1, 0, 0}}) {
        Rig r(0x113, withBytes(pattern(117), {{15, 0x02}, {35, 0xFF}}));
        r.show();
        r.c().trigger = c.entry;
        r.model.gather(r.zub);
        EXPECT_EQ(r.byte(15) & 0x02, c.bit15) << c.entry;
        EXPECT_EQ(r.byte(35) & 0x03, c.bits35) << c.entry;
        EXPECT_EQ(r.byte(35) & 0xE8, 0) << "bits 3 and 7-5 cleared";
    }
    // Two separate bits carry the output entry: 0x04 for entry 2, 0x10 for entry 3 and both for
    // entry 4. Bit 0x08 lies between them inside the mask 0x1C and must come out clear.
    for (const Case c : {Case{0, 0, 0}, Case{1, 1, 0}, Case{2, 1, 0x04}, Case{3, 1, 0x10},
                         Case{4, 1, 0x14}, Case{-1, 0, 0}}) {
        Rig r(0x113, withBytes(pattern(117), {{15, 0x01}, {35, 0xFF}}));
        r.show();
        r.c().goodRead = c.entry;
        r.model.gather(r.zub);
        EXPECT_EQ(r.byte(15) & 0x01, c.bit15) << c.entry;
        EXPECT_EQ(r.byte(35) & 0x1C, c.bits35) << c.entry;
    }
    // Shown: the output entry by byte 35 AND 0x1C; another value keeps the
    // previous entry.
    struct Shown
    {
        int b15;
        int b35;
        int entry;
    };
    // The first show, with 0x10, selects entry 3. That is what the last row falls back on, because
    // 0x08 matches no entry. A clear bit 0x01 in byte 15 gives entry 0 whatever byte 35 holds.
    for (const Shown s : {Shown{0, 0x14, 0}, Shown{1, 0x00, 1}, Shown{1, 0x04, 2},
                          Shown{1, 0x10, 3}, Shown{1, 0x14, 4}, Shown{1, 0x08, 3}}) {
        Rig r(0x113, withBytes(pattern(117), {{15, 1}, {35, 0x10}}));
        r.show();
        r.zub.setOperationMode(s.b15);
        r.zub.setExternOptions(s.b35);
        r.show();
        EXPECT_EQ(r.c().goodRead, s.entry) << s.b35;
    }
}

TEST(ZubSettingsModel, OptionsLedsAndRegulation)
{
    Rig r(0x113, withBytes(pattern(117), {{32, 0x20}, {34, 0x00}, {1, 0x00}}));
    r.show();
    EXPECT_FALSE(r.c().reportMode) << "report mode is on when bit 0x20 is clear";
    r.c().reportMode = true;
    // Byte 34 starts at 0, so the bits found in it afterwards come from the LED and beeper
    // selections made here.
    r.c().led = {1, 2, 0};
    r.c().beeper = 1;
    r.c().regulation = 2;
    r.model.gather(r.zub);
    EXPECT_EQ(r.byte(32) & 0x20, 0);
    EXPECT_EQ(r.byte(34), 0x20 | 0x08 | 0x10);
    EXPECT_EQ(r.byte(1) & 0xF0, 0x20);

    // Several regulation bits: the last one wins; none keeps the selection.
    Rig s(0x113, withBytes(pattern(117), {{1, 0xC0}}));
    s.show();
    EXPECT_EQ(s.c().regulation, 1);
    // With the high four bits clear, show finds no regulation to select and leaves entry 1 from
    // the show before.
    s.zub.setSynthOptions(0x00);
    s.show();
    EXPECT_EQ(s.c().regulation, 1);

    // Controls without a selection leave their bits alone; bits 0x10 and
    // 0x08 of byte 32 and 0x01 of byte 34 are kept.
    Rig t(0x113, withBytes(pattern(117), {{1, 0xF0}, {23, 12}, {32, 0x18}, {34, 0xAB}}));
    // Preset 12 has no entry, so the power selection is already -1 after show. The other
    // selections are set to -1 by hand, and gather must then leave byte 23 and the bits of the
    // others as they were.
    t.show();
    EXPECT_EQ(t.c().power, -1) << "preset 12 selects nothing";
    t.c().led = {-1, -1, -1};
    t.c().beeper = -1;
    t.c().regulation = -1;
    t.model.gather(t.zub);
    EXPECT_EQ(t.byte(23), 12);
    EXPECT_EQ(t.byte(34), 0xAB);
    EXPECT_EQ(t.byte(1) & 0xF0, 0xF0);
    EXPECT_EQ(t.byte(32) & 0x18, 0x18);
}

TEST(ZubSettingsModel, NumbersLimitsAndTimes)
{
    Rig r(0x113,
          withBytes(pattern(117), {{5, 0x20}, {6, 0x4E}, {7, 20}, {9, 30}, {37, 0}, {36, 0}}));
    r.show();
    // Bytes 5 and 6 hold 0x4E20, low byte first, which is 20000. The counter is limited to 16383,
    // or 0x3FFF, so gather writes 0xFF and 0x3F.
    EXPECT_EQ(r.c().refCounter, "16383");
    // Byte 9 asks for 30 but byte 7 allows 20. The maximum has to be shown first, or the limit
    // would come from an older value.
    EXPECT_EQ(r.c().channelSelect, "20") << "against the max channel just shown";
    r.c().hoppingInterval = "10000";
    r.c().triggerTime = "10";
    r.c().goodReadTime = "65000";
    r.model.gather(r.zub);
    EXPECT_EQ(r.byte(6), 0x3F);
    EXPECT_EQ(r.byte(5), 0xFF);
    // 10000 is 0x2710, stored low byte first.
    EXPECT_EQ(r.byte(13), 0x10);
    EXPECT_EQ(r.byte(14), 0x27);
    // A stored unit is worth 6.5 of the number typed: 65000 becomes 10000 exactly, while 10
    // becomes 1.54 and is rounded to 2. Shown again, that is 13, so a small time need not come
    // back as typed.
    EXPECT_EQ(r.byte(36) | r.byte(37) << 8, 2);
    EXPECT_EQ(r.byte(38) | r.byte(39) << 8, 10000);
    r.show();
    EXPECT_EQ(r.c().triggerTime, "13");
    EXPECT_EQ(r.c().goodReadTime, "65000");

    // Typing: the limit, and the mark except for "read cycles".
    r.model.editText(ZubTextBox::ReadCycles, "300");
    EXPECT_EQ(r.c().readCycles, "255");
    EXPECT_FALSE(r.model.modified());
    r.model.editText(ZubTextBox::MaxChannel, "300");
    EXPECT_EQ(r.c().maxChannel, "255");
    EXPECT_TRUE(r.model.modified());
    r.model.editText(ZubTextBox::MaxChannel, "20");
    // The limit is applied when this box is edited, so 25 becomes 20. Lowering the maximum to 10
    // afterwards does not touch the text already there.
    r.model.editText(ZubTextBox::ChannelSelect, "25");
    EXPECT_EQ(r.c().channelSelect, "20");
    r.model.editText(ZubTextBox::MaxChannel, "10");
    EXPECT_EQ(r.c().channelSelect, "20");
    // Text that is not a clean number stays in the box as typed; "12a" counts as 12 and is within
    // the limit.
    r.model.editText(ZubTextBox::ShutOffTemp, "12a");
    EXPECT_EQ(r.c().shutOffTemp, "12a");
    // Halves go to the even neighbour, so 12.5 gives 12 and 13.5 gives 14. Very long digits end at
    // ten to the fifteenth instead of overflowing.
    EXPECT_EQ(ZubSettingsModel::leadingNumber("12.5x"), 12);
    EXPECT_EQ(ZubSettingsModel::leadingNumber("13.5"), 14);
    EXPECT_EQ(ZubSettingsModel::leadingNumber("x1"), 0);
    EXPECT_EQ(ZubSettingsModel::leadingNumber("99999999999999999999999"), 1000000000000000);
}

TEST(ZubSettingsModel, BlockCountsAndAddresses)
{
    struct Case
    {
        int count;
        int shown;
        int written;
    };
    // The list index is the count less one, so 18 is shown as 17. A count of 0 selects the first
    // entry and is written back as 1. A count of 200 is not in the list, so index 4 from the first
    // show, with count 5, stays and overwrites it.
    for (const Case c : {Case{0, 0, 1}, Case{1, 0, 1}, Case{18, 17, 18}, Case{200, 4, 5}}) {
        Rig r(0x113, withBytes(pattern(117), {{41, 5}, {40, 77}}));
        r.show();
        r.zub.setBlocksToRead(c.count);
        r.show();
        EXPECT_EQ(r.c().blocks[0], c.shown) << c.count;
        EXPECT_EQ(r.c().address[0], 77);
        r.model.gather(r.zub);
        EXPECT_EQ(r.byte(41), c.written) << c.count;
    }
    // The short layout keeps them at 36 to 39.
    Rig s(0x101, withBytes(pattern(117), {{36, 1}, {37, 2}, {38, 3}, {39, 4}}));
    s.show();
    // The bytes alternate between address and count: addresses 1 and 3 are shown as they are,
    // counts 2 and 4 as indexes 1 and 3.
    EXPECT_EQ(s.c().address, (std::array<int, 2>{1, 3}));
    EXPECT_EQ(s.c().blocks, (std::array<int, 2>{1, 3}));
}

TEST(ZubSettingsModel, ChannelsAllAndModifiedMark)
{
    // Read low byte first, 0xFF and 0x0F make 0xFFF, twelve set bits, which ticks "all".
    Rig r(0x113, withBytes(pattern(117), {{20, 0xFF}, {21, 0x0F}}));
    r.show();
    EXPECT_TRUE(r.c().channelsAll);
    r.model.setChannelsAll(r.zub, false);
    EXPECT_EQ(r.zub.ChannelSelection(), 0xFFF) << "unchecking keeps the mask";
    r.zub.setChannelSelection(0x00F);
    r.show();
    EXPECT_FALSE(r.c().channelsAll);
    r.model.setChannelsAll(r.zub, true);
    EXPECT_EQ(r.zub.ChannelSelection(), 0xFFF);
    // setChannelsAll changes the register directly and leaves the modified mark alone, so a caller
    // that wants the mark has to call markModified. The next show clears it.
    EXPECT_FALSE(r.model.modified());
    r.model.markModified();
    EXPECT_TRUE(r.model.modified());
    r.show();
    EXPECT_FALSE(r.model.modified());
}

TEST(ZubSettingsModel, FirmwareGatesModeVisibilityAndTagEnabling)
{
    struct Gate
    {
        qint32 f;
        bool offTime, tagOptions, skipGen1, uid, startTest;
    };
    // Neighbouring rows differ where a gate opens or closes: off time gives way to the portal
    // frame after 0x101, tag options appear by 0x106, the Gen1 setting by 0x110, UID and channels
    // by 0x113, and the test button for 0xFFFF.
    for (const Gate g :
         {Gate{0x101, true, false, false, false, false},
          Gate{0x102, false, false, false, false, false},
          Gate{0x106, false, true, false, false, false},
          Gate{0x110, false, true, true, false, false}, Gate{0x113, false, true, true, true, false},
          Gate{0xFFFF, false, true, true, true, true}}) {
        const auto v = ZubSettingsModel::gates(g.f);
        EXPECT_EQ(v.offTimeShown, g.offTime) << std::hex << g.f;
        EXPECT_EQ(v.portalFrameShown, !g.offTime);
        EXPECT_EQ(v.tagOptionsShown, g.tagOptions);
        EXPECT_EQ(v.skipGen1CrcShown, g.skipGen1);
        EXPECT_EQ(v.tagWithUidShown, g.uid);
        EXPECT_EQ(v.channelsFrameShown, g.uid);
        EXPECT_EQ(v.startTestEnabled, g.startTest);
        EXPECT_FALSE(v.suidShown);
        EXPECT_FALSE(v.reverseDataBytesEnabled);
    }

    struct Mode
    {
        int op;
        bool read, write, enabled, progData, test;
    };
    // 0xFFFF is used because 0x02 selects TEST mode there. In the last row, serial number, the
    // read boxes stay visible but disabled, so shown and enabled must be checked apart.
    for (const Mode m :
         {Mode{0x80, true, false, true, false, false}, Mode{0x40, false, true, true, true, false},
          Mode{0x02, false, false, true, false, true},
          Mode{0x00, true, false, false, false, false}}) {
        Rig r(0xFFFF, withBytes(pattern(117), {{15, m.op}}));
        r.show();
        const auto v = r.model.modeVisibility();
        EXPECT_EQ(v.readBoxesShown, m.read) << m.op;
        EXPECT_EQ(v.writeBoxesShown, m.write) << m.op;
        EXPECT_EQ(v.boxesEnabled, m.enabled) << m.op;
        EXPECT_EQ(v.progDataEnabled, m.progData) << m.op;
        EXPECT_EQ(v.startTestShown, m.test) << m.op;
        EXPECT_EQ(v.testPowerShown, m.test) << m.op;
    }

    struct Tag
    {
        int button;
        qint32 f, hw;
        bool options, fast, suid, skip;
    };
    // Options depend on the firmware and fast mode on the hardware: button 5 gains fast mode
    // between hardware 0x111 and 0x112 with the same firmware, and button 6 gains its options
    // between firmware 0x110 and 0x113. Button 1 has fast mode even with hardware 0.
    for (const Tag t :
         {Tag{1, 0x105, 0, false, true, true, false}, Tag{1, 0x106, 0, true, true, true, false},
          Tag{0, 0x106, 0, false, false, false, false}, Tag{0, 0x110, 0, true, false, false, false},
          Tag{5, 0x110, 0x111, true, false, false, false},
          Tag{5, 0x110, 0x112, true, true, false, false},
          Tag{6, 0x110, 0x112, false, true, false, false},
          Tag{6, 0x113, 0, true, false, false, false},
          Tag{2, 0x113, 0, false, false, false, true}}) {
        const auto e = ZubSettingsModel::tagEnabling(t.button, t.f, t.hw);
        EXPECT_EQ(e.tagOptionsEnabled, t.options) << t.button << " " << std::hex << t.f;
        EXPECT_EQ(e.fastModeEnabled, t.fast) << t.button;
        EXPECT_EQ(e.suidEnabled, t.suid);
        EXPECT_EQ(e.skipGen1CrcEnabled, t.skip);
    }
}

TEST(ZubSettingsModel, PowerLabels)
{
    EXPECT_EQ(ZubSettingsModel::powerLabels(0x2089).at(1), "45 mW");
    EXPECT_EQ(ZubSettingsModel::powerLabels(0x2072), ZubSettingsModel::defaultPowerLabels());
    // The callback receives the label's index as text and the built-in label as fallback.
    // Returning the fallback keeps it, so label 3 changes and label 4 does not.
    const auto labels =
        ZubSettingsModel::powerLabels(0x2072, [](const QString &key, const QString &fallback) {
            return key == "3" ? QStringLiteral("1 W") : fallback;
        });
    EXPECT_EQ(labels.at(3), "1 W");
    EXPECT_EQ(labels.at(4), "1.25 W");
}
