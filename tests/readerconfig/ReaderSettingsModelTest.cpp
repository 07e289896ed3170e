/*
 * Checks the way from the register to the settings controls and back: show fills the controls,
 * device rules and checks adjust and mark them, and pack merges them into an existing register for
 * one reader type. What pack does not write has to survive it. The later tests drive
 * ReaderConfiguration through a view that records its calls, covering the stored tag option, the
 * pinned window and the modified mark.
 */
#include "ReaderSettingsModel.h"
#include "CIniFile.h"
#include "ProgDataModel.h"
#include "ReaderConfiguration.h"
#include "ReaderSettingsView.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {
// A register every control can show exactly.
ConfigurationRegister consistent()
{
    // show followed by pack returns the same bytes only if each field holds a value its control
    // offers; a power byte of 42, for instance, would come back as 16. Bytes 6 and 7 form one
    // number, high byte first, so 0x03 and 0xE8 mean 1000.
    ConfigurationRegister r;
    r.set(0, 0x21);
    r.set(1, 0x01 | 0x10 | 0x20 | 0x08);
    r.set(2, 0x01 | 0x02 | 0x08 | 0x10 | 0x40);
    r.set(3, 0x12);
    r.set(4, 0x99);
    r.set(5, 0x20 | 0x02 | 0x44);
    r.set(6, 0x03);
    r.set(7, 0xE8);
    r.set(8, 0x00);
    r.set(9, 0x10);
    r.set(10, 0);
    r.set(11, 5);
    r.set(12, 4);
    r.set(13, 0);
    r.set(14, 7);
    r.set(15, 18);
    for (int i = 16; i < 96; ++i)
        r.set(i, quint8(i * 7));
    r.set(96, 20);
    r.set(97, 0xAB);
    r.set(98, 33);
    r.set(99, 1);
    r.set(100, 8);
    r.set(101, 0xCD);
    r.set(102, 0x05);
    return r;
}
} // namespace

TEST(ReaderSettingsModel, PackAfterShowIsIdentical)
{
    for (qint32 type : {0x2026, 0x2029, 0x2036}) {
        const ConfigurationRegister original = consistent();
        ReaderSettingsModel m;
        m.show(original);
        ConfigurationRegister packed = original;
        m.pack(packed, type);
        EXPECT_EQ(packed.bytes().toHex(), original.bytes().toHex()) << type;
    }
}

TEST(ReaderSettingsModel, PackChangesOnlyTheEditedControl)
{
    const ConfigurationRegister original = consistent();
    ReaderSettingsModel m;
    m.show(original);
    // 1001 is 0x03E9, so only the low byte at index 7 moves. Power entry 0 is stored as 2 in byte
    // 96. Any further difference would mean that a control writes outside its own bits.
    m.controls().triggerTime = QStringLiteral("1001");
    m.controls().tag[5] = true; // byte 3 bit 7
    m.controls().power = 0;
    ConfigurationRegister packed = original;
    m.pack(packed, 0x2026);
    ConfigurationRegister expected = original;
    expected.set(7, 0xE9);
    expected.set(3, quint8(original.at(3) | 0x80));
    expected.set(96, 2);
    EXPECT_EQ(packed.bytes().toHex(), expected.bytes().toHex());
}

TEST(ReaderSettingsModel, ShowAndPackEdgeCases)
{
    ConfigurationRegister r;
    r.set(2, 0x10);
    r.set(5, 0x10);
    r.set(96, 42);
    r.set(14, 127);
    r.set(10, 0x40);
    r.set(11, 9);
    r.set(15, 0);
    r.set(100, 3);
    r.set(99, 7);
    r.set(1, 0x80);
    ReaderSettingsModel m;
    m.controls().goodRead = 2;
    m.show(r);
    EXPECT_EQ(m.controls().goodRead, 2); // unknown combination keeps the selection
    EXPECT_EQ(m.controls().power, -1);
    // The address is capped at 126, and pack later stores the capped value in byte 14 in place of
    // 127.
    EXPECT_EQ(m.controls().address[1], 126);
    EXPECT_EQ(m.controls().address[0], 0);
    EXPECT_EQ(m.controls().blocks[1], 0);
    // -1 means that no entry matches. pack treats it per field: power falls back to 16, while byte
    // 100 keeps its 3.
    EXPECT_EQ(m.controls().tagsInField, -1);
    EXPECT_EQ(m.controls().icodeMode, 1);
    m.controls().fsf = false;
    m.controls().triggerTime = QStringLiteral("1000");
    m.controls().goodReadTime.clear();
    ConfigurationRegister p = r;
    m.pack(p, 0x2026);
    EXPECT_EQ(p.at(5) & 0x10, 0);
    EXPECT_EQ(p.at(96), 16);
    EXPECT_EQ(p.at(14), 126);
    EXPECT_EQ(p.at(10), 0x40);
    EXPECT_EQ(p.at(11), 0);
    EXPECT_EQ(p.at(6), 0x03);
    EXPECT_EQ(p.at(7), 0xE8);
    EXPECT_EQ(p.at(8), 0);
    EXPECT_EQ(p.at(9), 0);
    EXPECT_EQ(p.at(100), 3);
    EXPECT_EQ(p.at(1) & 0x80, 0x80); // FSF is not written for this reader
    // Packing the same controls for 0x2036 does write the bit, so the unticked box now clears it.
    m.pack(p, 0x2036);
    EXPECT_EQ(p.at(1) & 0x80, 0);
}

TEST(ReaderSettingsModel, TimeValues)
{
    EXPECT_EQ(ReaderSettingsModel::timeValue(QStringLiteral("1000")), 1000);
    EXPECT_EQ(ReaderSettingsModel::timeValue(QStringLiteral("")), 0);
    // The number at the start counts and the rest is dropped. Halves go to the even neighbour, so
    // 2.5 gives 2 but 3.5 gives 4, and the result wraps at 16 bits: 65537 - 65536 = 1.
    EXPECT_EQ(ReaderSettingsModel::timeValue(QStringLiteral("12ab")), 12);
    EXPECT_EQ(ReaderSettingsModel::timeValue(QStringLiteral("2.5")), 2);
    EXPECT_EQ(ReaderSettingsModel::timeValue(QStringLiteral("3.5")), 4);
    EXPECT_EQ(ReaderSettingsModel::timeValue(QStringLiteral("x1")), 0);
    EXPECT_EQ(ReaderSettingsModel::timeValue(QStringLiteral("65537")), 1);
}

TEST(ReaderSettingsModel, Checks)
{
    struct Case
    {
        bool anti, single, preload;
        int trigger;
        const char *message;
        bool frameRed, antiRed, singleRed, preloadRed;
    };
    // One message is given even when several rules are broken: the first row also has
    // ANTICOLLISION without SINGLESHOT, as the fourth does, but reports the trigger conflict and
    // marks all four controls. Trigger 0 is none, 1 high level, 2 positive edge and 4
    // anticollision.
    const Case cases[] = {
        {true, false, true, 1, "ANTICOLLISION with Triggermode [high level] is not allowed", true,
         true, true, true},
        {false, false, true, 0, "PRELOAD without TRIGGER is not allowed", true, false, false, true},
        {false, true, false, 4, "Triggermode [Anticollision] without ANTICOLLISION is not allowed",
         true, true, false, false},
        {true, false, false, 0, "ANTICOLLISION without SINGLESHOT is not allowed", false, true,
         false, false},
        {false, false, false, 2, "Triggermode [positive edge] not allowed without SINGLESHOT", true,
         false, true, false},
        {false, true, false, 0, "", false, false, false, false},
    };
    for (const Case &c : cases) {
        ReaderSettingsModel m;
        auto &k = m.controls();
        k.antiCollision = c.anti;
        k.singleShot = c.single;
        k.preload = c.preload;
        k.trigger = c.trigger;
        k.tag[0] = true;
        const ReaderSettingsCheck r = m.check(0x2029);
        EXPECT_EQ(r.message, QString::fromLatin1(c.message)) << c.message;
        EXPECT_EQ(r.triggerFrameRed, c.frameRed) << c.message;
        EXPECT_EQ(r.antiCollisionRed, c.antiRed) << c.message;
        EXPECT_EQ(r.singleShotRed, c.singleRed) << c.message;
        EXPECT_EQ(r.preloadRed, c.preloadRed) << c.message;
    }
}

TEST(ReaderSettingsModel, TagColours)
{
    ReaderSettingsModel m;
    auto r = m.check(0x2029);
    // A missing tag type is shown by colour alone: all boxes turn red, but there is no message.
    for (bool red : r.tagRed)
        EXPECT_TRUE(red);
    EXPECT_TRUE(r.message.isEmpty());
    m.controls().tag[1] = m.controls().tag[3] = true;
    r = m.check(0x2029);
    EXPECT_FALSE(r.tagRed[1]); // several types are fine without anticollision
    m.controls().antiCollision = true;
    r = m.check(0x2029);
    EXPECT_TRUE(r.tagRed[1] && r.tagRed[3] && !r.tagRed[0]);
    m.controls().antiCollision = false;
    // The LF reader counts only its three shown boxes.
    r = m.check(0x2036);
    EXPECT_FALSE(r.tagRed[1] || r.tagRed[3]);
    // Box 3 is still ticked but not counted. Boxes 0 and 1 now make two, which is a conflict for
    // this reader even with anticollision off.
    m.controls().tag[0] = true;
    r = m.check(0x2036);
    EXPECT_TRUE(r.tagRed[0] && r.tagRed[1] && !r.tagRed[2] && !r.tagRed[3]);
}

TEST(ReaderSettingsModel, DeviceRules)
{
    ReaderSettingsModel m;
    // applyDeviceRules returns what to show and also changes the controls, so the model carries
    // ticks from one call to the next. Firmware limits are tried on both sides: FSF is hidden at
    // 0x40408 and shown at 0x40409.
    EXPECT_FALSE(m.applyDeviceRules(0x2036, 0x40408, true, false).fsfShown);
    EXPECT_TRUE(m.applyDeviceRules(0x2036, 0x40409, true, false).fsfShown);
    auto v = m.applyDeviceRules(0x2036, 0, true, false);
    EXPECT_TRUE(m.controls().snr);
    EXPECT_FALSE(v.snrEnabled);
    EXPECT_EQ(v.tagCaption[1], QStringLiteral("EM 4002"));
    EXPECT_FALSE(v.tagShown[3]);
    // Ticked beforehand to prove that firmware 0x108 not only disables these boxes but also clears
    // them.
    m.controls().tag[6] = m.controls().tag[7] = true;
    v = m.applyDeviceRules(0x2026, 0x108, true, true);
    EXPECT_FALSE(v.tagEnabled[6] || v.tagEnabled[7] || m.controls().tag[6] || m.controls().tag[7]);
    EXPECT_TRUE(v.longRangeFrame);
    v = m.applyDeviceRules(0x2026, 0x109, true, true);
    EXPECT_TRUE(v.tagEnabled[6] && v.tagEnabled[7] && v.tagShown[7]);
    EXPECT_FALSE(m.applyDeviceRules(0x2029, 0x116, true, false).mod100PercentShown);
    EXPECT_TRUE(m.applyDeviceRules(0x2029, 0x117, true, false).mod100PercentShown);
    EXPECT_FALSE(m.applyDeviceRules(0x2029, 0x117, true, false).tagEnabled[2]);
    EXPECT_TRUE(m.applyDeviceRules(0x2029, 0x117, false, false).bccShown);
}

TEST(ReaderSettingsModel, BlockSizeRefillsCountLists)
{
    ReaderSettingsModel m;
    // Indices into lists of 18 entries. The larger block size cuts the list to 9, so 12 falls back
    // to the last index, 8, while 3 still fits.
    m.controls().blocks = {12, 3};
    m.controls().blockListCount = {18, 18};
    m.setBlockSize8(true);
    EXPECT_EQ(m.controls().blocks[0], 8);
    EXPECT_EQ(m.controls().blocks[1], 3);
    EXPECT_EQ(m.controls().blockListCount[0], 9);
}

TEST(ReaderConfiguration, SaveFileNames)
{
    // A name without a dot gets .cfg; a trailing dot is already enough to keep the name as typed.
    EXPECT_EQ(ReaderConfiguration::saveFileName(QStringLiteral("/t/conf")),
              QStringLiteral("/t/conf.cfg"));
    EXPECT_EQ(ReaderConfiguration::saveFileName(QStringLiteral("/t/conf.")),
              QStringLiteral("/t/conf."));
    EXPECT_EQ(ReaderConfiguration::saveFileName(QStringLiteral("/t/conf.bin")),
              QStringLiteral("/t/conf.bin"));
}

TEST(ProgDataModel, HexAndCharactersInStep)
{
    ConfigurationRegister r;
    // Entry 0 of the model is register byte 16, so the edits to entries 4 and 5 below land in
    // bytes 20 and 21.
    r.set(16, 0x41);
    r.set(17, 0x42);
    r.set(18, 0x00);
    r.set(19, 0x80);
    ProgDataModel m(r);
    EXPECT_EQ(m.hexText(0), QStringLiteral("41"));
    EXPECT_EQ(m.charText(1), QStringLiteral("B"));
    EXPECT_EQ(m.charText(2), QString(QChar(0)));
    EXPECT_EQ(m.charText(3), QString(QChar(0x20AC))); // Windows-1252 euro sign
    m.setChar(4, QStringLiteral("z"));
    EXPECT_EQ(m.hexText(4), QStringLiteral("7A"));
    m.setHex(5, QString());
    // A null QChar rejects the key; an accepted letter comes back in upper case.
    EXPECT_EQ(ProgDataModel::filterHexKey(QLatin1Char('g')), QChar());
    EXPECT_EQ(ProgDataModel::filterHexKey(QLatin1Char('b')), QLatin1Char('B'));
    ConfigurationRegister out = r;
    // Changed after the model was built, so apply would put the old 0 back if it wrote more than
    // its own bytes.
    out.set(101, 5);
    m.apply(out);
    EXPECT_EQ(out.at(20), 0x7A);
    EXPECT_EQ(out.at(21), 0);
    EXPECT_EQ(out.at(101), 5);
    EXPECT_EQ(out.at(16), 0x41);
}

namespace {
// Records what the reader configuration asks of its window.
struct RecordingView : ReaderSettingsView
{
    QStringList calls;
    void refresh() override { calls << QStringLiteral("refresh"); }
    void showAndRaise() override { calls << QStringLiteral("show"); }
    void hideWindow() override { calls << QStringLiteral("hide"); }
    void unload() override { calls << QStringLiteral("unload"); }
    void warn(const QString &text) override { calls << text; }
};
} // namespace

TEST(ReaderConfiguration, GetHidesTheWindowUnlessPinned)
{
    ReaderConfiguration config;
    RecordingView view;
    config.setView(&view);
    config.requestConfiguration();
    EXPECT_EQ(view.calls, QStringList{QStringLiteral("hide")});
    view.calls.clear();
    // Once pinned, the same request makes no view call at all.
    config.setPinned(true);
    config.requestConfiguration();
    EXPECT_TRUE(view.calls.isEmpty());
}

TEST(ReaderConfiguration, TheStoredMiscTagsSettingIsTheOneTheRulesAndTheTickRead)
{
    const QString path = testsupport::freshDir(QStringLiteral("readerconfig-misc-stored")) +
                         QStringLiteral("/tavro.ini");
    CIniFile ini(path);
    // -1 stands for true. It is written before the configuration reads the file, so the stored
    // value alone must bring up box 7.
    ini.WriteNumber(QStringLiteral("Options"), QStringLiteral("ShowMiscTagsButton"), -1);
    ReaderConfiguration config;
    RecordingView view;
    config.setServices({.ini = &ini, .view = &view});
    config.showKonfigurationsRegister();
    EXPECT_TRUE(config.miscTagsButton());
    EXPECT_TRUE(config.visibility().tagShown[7]);
}

TEST(ReaderConfiguration, AllowOtherTagsButtonTogglesTheSettingAndTheBox)
{
    const QString path =
        testsupport::freshDir(QStringLiteral("readerconfig-misc")) + QStringLiteral("/tavro.ini");
    CIniFile ini(path);
    ReaderConfiguration config;
    RecordingView view;
    config.setServices({.ini = &ini, .view = &view});
    config.showKonfigurationsRegister();
    EXPECT_FALSE(config.visibility().tagShown[7]);

    config.toggleMiscTagsButton();
    // The default passed in is the opposite of the expected value, so a key that was not written
    // would fail the check.
    EXPECT_EQ(ini.GetNumber(QStringLiteral("Options"), QStringLiteral("ShowMiscTagsButton"), 0),
              -1);
    EXPECT_TRUE(config.miscTagsButton());
    EXPECT_TRUE(config.visibility().tagShown[7]);
    // The toggle changes a program option and not the register, so the modified mark must stay
    // off.
    EXPECT_FALSE(config.modified());
    EXPECT_EQ(view.calls.last(), QStringLiteral("refresh"));

    // A value another instance wrote counts: the toggle inverts what is stored.
    ini.WriteNumber(QStringLiteral("Options"), QStringLiteral("ShowMiscTagsButton"), 0);
    // The stored 0 turns into -1 although the configuration last held true; inverting a remembered
    // value would have given 0.
    config.toggleMiscTagsButton();
    EXPECT_EQ(ini.GetNumber(QStringLiteral("Options"), QStringLiteral("ShowMiscTagsButton"), 0),
              -1);
    config.toggleMiscTagsButton();
    EXPECT_EQ(ini.GetNumber(QStringLiteral("Options"), QStringLiteral("ShowMiscTagsButton"), -1),
              0);
    EXPECT_FALSE(config.visibility().tagShown[7]);
}

TEST(ReaderConfiguration, ActivationAppliesTheRulesWithoutTheModifiedMark)
{
    ReaderConfiguration config;
    RecordingView view;
    config.setView(&view);
    config.showKonfigurationsRegister();
    // Drops the calls made while showing, so that the list compared below holds only what
    // activation does.
    view.calls.clear();
    config.activated();
    EXPECT_FALSE(config.modified());
    EXPECT_EQ(view.calls, QStringList{QStringLiteral("refresh")});
    // An operator edit afterwards still marks it.
    config.checkSettings(true);
    EXPECT_TRUE(config.modified());
}
