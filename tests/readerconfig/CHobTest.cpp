// The concentrator's configuration values: payloads by firmware, units by
// scheme, the decisions, the replies and the parameter-file body.

#include "CHob.h"
#include "HobSettingsForm.h"
#include "IniDocument.h"

#include <gtest/gtest.h>

namespace {

// Joins the payloads as spaced hex so that one string comparison covers their number, order and
// bytes. Positions run from 1 to the count, not from 0. With sets true the set strings are read,
// and the payload test calls initCfgSetStrings before asking for them.
QString hexList(const CHob &hob, bool sets)
{
    QStringList out;
    const int n = sets ? hob.cfgSetStringsCount() : hob.cfgRequestStringsCount();
    for (int i = 1; i <= n; ++i)
        out << QString::fromLatin1(
            (sets ? hob.cfgSetString(i) : hob.cfgRequestString(i)).toHex(' '));
    return out.join(QStringLiteral(" | "));
}

// A concentrator's configuration at a firmware.
struct HobAt : CHob
{
    explicit HobAt(qint32 firmware) { setFirmwareVersion(firmware); }
};

// Turns the listed values into bytes in the given order, so the caller writes a number low byte
// first: {0x1F, 0x01, 0x46, 0x20} is the scheme 0x2046011F.
QByteArray le(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

} // namespace

TEST(CHob, PayloadsFollowTheFirmware)
{
    struct Row
    {
        qint32 firmware;
        const char *requests;
        const char *sets;
    };
    // The rows sit on the firmware steps: 0x104 adds the request 00 40, which has no set payload,
    // 0x105 adds index 81, 0x109 adds index 82, and 0x119 widens the value of index 80 from one
    // byte to two. Two-byte values go low byte first, so 100 units become 64 00.
    const Row rows[] = {
        {0x100, "80 40", "80 38 04"},
        {0x104, "80 40 | 00 40", "80 38 04"},
        {0x105, "81 40 | 80 40 | 00 40", "80 38 04 | 81 38 64 00"},
        {0x109, "81 40 | 80 40 | 82 40 | 00 40", "80 38 04 | 81 38 64 00 | 82 38 05"},
        {0x119, "81 40 | 80 40 | 82 40 | 00 40", "80 38 04 00 | 81 38 64 00 | 82 38 05"},
    };
    for (const Row &r : rows) {
        CHob hob;
        hob.setFirmwareVersion(r.firmware);
        hob.setReading_Time(1000); // 4 units of 250 ms
        hob.setFilter_Time(1000);  // 100 units of 10 ms
        hob.setActive_Readers(0x05);
        hob.initCfgSetStrings();
        SCOPED_TRACE(r.firmware);
        EXPECT_EQ(hexList(hob, false), QLatin1String(r.requests));
        EXPECT_EQ(hexList(hob, true), QLatin1String(r.sets));
        // One past the last position gives an empty payload. Lookup by index does the same for an
        // index that can't be set (0) or isn't known (0x83), even at a firmware that has all the
        // others.
        EXPECT_TRUE(hob.cfgRequestString(hob.cfgRequestStringsCount() + 1).isEmpty());
        EXPECT_TRUE(hob.cfgSet(0).isEmpty());
        EXPECT_TRUE(hob.cfgRequest(0x83).isEmpty());
    }
}

// Steps through neighbouring schemes: 0x2046011F can still be configured, 0x20460120 is locked and
// counts the reading time in 10 ms units, and 0x20460123 also offers the factory reset. Before a
// scheme has arrived, configuration is allowed.
TEST(CHob, SchemeDecidesUnitsConfigurabilityAndReset)
{
    HobAt hob(0x119);
    EXPECT_TRUE(hob.configurationEnable()) << "no scheme reported yet";
    hob.cfgReceived(CHob::IdxSchemeId, le({0x1F, 0x01, 0x46, 0x20}));
    EXPECT_EQ(hob.ConfigurationScheme(), 0x2046011Fu);
    EXPECT_TRUE(hob.configurationEnable());
    EXPECT_FALSE(hob.resetToFactorySettingsEnabled());

    hob.cfgReceived(CHob::IdxSchemeId, le({0x20, 0x01, 0x46, 0x20}));
    EXPECT_FALSE(hob.configurationEnable());
    EXPECT_FALSE(hob.enable_Reading_Time());
    EXPECT_FALSE(hob.enable_Filter_Time());
    EXPECT_FALSE(hob.resetToFactorySettingsEnabled());
    // The setter still works on a locked scheme; the lock shows in the enable queries. 1000 ms /
    // 10 ms = 100 = 0x64, where the 250 ms unit would have given 4.
    hob.setReading_Time(1000);
    EXPECT_EQ(hob.cfgSet_IDX_READING_TIME().toHex(' '), "80 38 64 00") << "10 ms units";
    EXPECT_EQ(hob.Reading_Time(), 1000);
    hob.setConfigureAlways(true);
    EXPECT_TRUE(hob.configurationEnable());

    hob.cfgReceived(CHob::IdxSchemeId, le({0x23, 0x01, 0x46, 0x20}));
    EXPECT_TRUE(hob.resetToFactorySettingsEnabled());
    // Compared unsigned: a scheme with the top bit set is a new one.
    hob.setConfigureAlways(false);
    // The bytes make 0x90000000. As a signed number it would be negative, fall below 0x20460120
    // and count as configurable. The override has to be off by now, or it would hide the result.
    hob.cfgReceived(CHob::IdxSchemeId, le({0, 0, 0, 0x90}));
    EXPECT_FALSE(hob.configurationEnable());
}

TEST(CHob, RepliesAreStoredByIndexAndFirmware)
{
    HobAt wide(0x119);
    int received = 0;
    // Counts the events, which shows that the reading time, filter time and active reader replies
    // raise none and that a complete scheme reply raises one.
    QObject::connect(&wide, &CHob::configurationReceived, [&received] { ++received; });
    // Low byte first: 0x0110 = 272 units of 250 ms, or 68000 ms. The filter time below is 0x012C =
    // 300 units of 10 ms, or 3000 ms.
    wide.cfgReceived(CHob::IdxReadingTime, le({0x10, 0x01}));
    wide.cfgReceived(CHob::IdxFilterTime, le({0x2C, 0x01}));
    wide.cfgReceived(CHob::IdxActiveReaders, le({0x0A}));
    EXPECT_EQ(wide.Reading_Time(), 0x110 * 250);
    EXPECT_EQ(wide.Filter_Time(), 3000);
    EXPECT_EQ(wide.Active_Readers(), 0x0A);
    // Readers are numbered from 1 and reader n is bit n - 1: 0x0A has bits 1 and 3 set, so readers
    // 2 and 4 are on. Number 0 reads as off, and switching on number 5 leaves the mask as it was.
    EXPECT_TRUE(wide.activeReader(2));
    EXPECT_FALSE(wide.activeReader(1));
    EXPECT_FALSE(wide.activeReader(0));
    wide.setActiveReader(5, true);
    EXPECT_EQ(wide.Active_Readers(), 0x0A);
    // Too short for its index: nothing stored, no event.
    wide.cfgReceived(CHob::IdxReadingTime, le({0x01}));
    wide.cfgReceived(CHob::IdxSchemeId, le({1, 2, 3}));
    EXPECT_EQ(wide.Reading_Time(), 0x110 * 250);
    EXPECT_EQ(received, 0);
    wide.cfgReceived(CHob::IdxSchemeId, le({1, 2, 3, 4}));
    EXPECT_EQ(received, 1);

    HobAt old(0x104);
    // At 0x104 the reading time is one byte, so the second byte is left out: 7 units, not 0x0107.
    // The replies for the filter time and the active readers belong to later firmware and are
    // dropped.
    old.cfgReceived(CHob::IdxReadingTime, le({0x07, 0x01}));
    old.cfgReceived(CHob::IdxFilterTime, le({0x2C, 0x01}));
    old.cfgReceived(CHob::IdxActiveReaders, le({0x0A}));
    EXPECT_EQ(old.Reading_Time(), 7 * 250) << "one byte";
    EXPECT_EQ(old.Filter_Time(), 0);
    EXPECT_EQ(old.Active_Readers(), 0);
    EXPECT_FALSE(old.enable_Filter_Time());
    EXPECT_FALSE(old.enable_Active_Readers());
}

TEST(CHob, AReadingTimeBeyondItsFieldIsHeldAtTheLimit)
{
    HobAt narrow(0x110);
    // 650000 ms / 250 ms = 2600 = 0x0A28. Cutting that to one byte would send 0x28, a much shorter
    // time, so the value is held at 0xFF.
    narrow.setReading_Time(65000 * 10); // 2600 units do not fit one byte
    EXPECT_EQ(narrow.cfgSet_IDX_READING_TIME().toHex(' '), "80 38 ff");
    HobAt wide(0x119);
    wide.cfgReceived(CHob::IdxSchemeId, le({0x20, 0x01, 0x46, 0x20}));
    // In 10 ms units this is 200000000, held at 0x7FFF and not at 0xFFFF, so the two-byte field
    // stays positive when read as signed. A negative time becomes 0.
    wide.setReading_Time(2000000000);
    EXPECT_EQ(wide.cfgSet_IDX_READING_TIME().toHex(' '), "80 38 ff 7f");
    wide.setReading_Time(-50);
    EXPECT_EQ(wide.Reading_Time(), 0);
}

TEST(CHob, TheParameterFileBodyFollowsTheGates)
{
    HobAt hob(0x109);
    hob.setReading_Time(1500);
    hob.setFilter_Time(200);
    hob.setActive_Readers(0x09);
    IniDocument doc;
    hob.saveToDocument(doc, true);
    EXPECT_EQ(doc.value(QStringLiteral("HOB-Settings"), QStringLiteral("Reading_Time"))
                  .value_or(QString()),
              "1500");
    EXPECT_EQ(
        doc.value(QStringLiteral("HOB-Settings"), QStringLiteral("FilterTime")).value_or(QString()),
        "200");
    EXPECT_EQ(doc.value(QStringLiteral("HOB-Settings"), QStringLiteral("ActiveReaders"))
                  .value_or(QString()),
              "9");

    HobAt back(0x109);
    // The load returns how many values it took. Firmware 0x109 has all three; 0x104 takes the
    // reading time and passes over the other two keys, although they are in the same document.
    EXPECT_EQ(back.loadFromDocument(doc), 3);
    EXPECT_EQ(back.Reading_Time(), 1500);
    EXPECT_EQ(back.Filter_Time(), 200);
    EXPECT_EQ(back.Active_Readers(), 0x09);

    HobAt older(0x104);
    EXPECT_EQ(older.loadFromDocument(doc), 1) << "only what its firmware has";
    IniDocument olderDoc;
    older.saveToDocument(olderDoc, true);
    EXPECT_EQ(olderDoc.keyNames(QStringLiteral("HOB-Settings")),
              QStringList{QStringLiteral("Reading_Time")});

    // -1 and a mask beyond one byte are not taken.
    IniDocument odd = IniDocument::parse(
        "[HOB-Settings]\r\nReading_Time=-1\r\nFilterTime=30\r\nActiveReaders=300\r\n");
    HobAt taken(0x109);
    // A starting mask of 0x03 tells a refused value from a stored one: 300 cut to a byte would
    // leave 0x2C. Only the filter time is taken, hence the count of 1.
    taken.setActive_Readers(0x03);
    EXPECT_EQ(taken.loadFromDocument(odd), 1);
    EXPECT_EQ(taken.Filter_Time(), 30);
    EXPECT_EQ(taken.Active_Readers(), 0x03);
}

TEST(HobSettingsForm, ClampsGatesAndTheNotice)
{
    // A number above the limit is replaced by the limit, and one within it comes back unchanged.
    // Text without a number counts as 0.
    EXPECT_EQ(HobSettingsForm::clampText(QStringLiteral("70000"), HobSettingsForm::ReadingTimeMax),
              "65000");
    EXPECT_EQ(HobSettingsForm::clampText(QStringLiteral("70000"), HobSettingsForm::FilterTimeMax),
              "60000");
    EXPECT_EQ(HobSettingsForm::clampText(QStringLiteral("1234"), HobSettingsForm::FilterTimeMax),
              "1234");
    EXPECT_EQ(HobSettingsForm::leadingNumber(QString()), 0);

    HobAt old(0x104);
    // Scheme 0x20460110 lies below the locked ones, so setting stays possible and no notice
    // appears. The two disabled boxes follow from the firmware, not from the scheme.
    old.cfgReceived(CHob::IdxSchemeId, le({0x10, 0x01, 0x46, 0x20}));
    HobSettingsForm f = HobSettingsForm::fill(old);
    EXPECT_TRUE(f.readingTimeEnabled);
    EXPECT_FALSE(f.filterTimeEnabled);
    EXPECT_FALSE(f.activeReadersEnabled);
    EXPECT_EQ(f.filterTime, "0");
    EXPECT_TRUE(f.setEnabled);
    EXPECT_FALSE(f.resetVisible);
    EXPECT_FALSE(f.noticeShown);

    HobAt locked(0x119);
    locked.cfgReceived(CHob::IdxSchemeId, le({0x2A, 0x01, 0x46, 0x20}));
    f = HobSettingsForm::fill(locked);
    EXPECT_FALSE(f.setEnabled);
    EXPECT_TRUE(f.resetVisible);
    EXPECT_TRUE(f.noticeShown);
    EXPECT_EQ(f.notice, QStringLiteral("HOB config scheme : \r\n2046012A\r\n\r\nTavro can't "
                                       "configure this HOB.Dedicated configuration utility "
                                       "required"));

    // An empty box counts as 0.
    HobAt taken(0x109);
    HobSettingsForm entries;
    entries.readingTime = QStringLiteral("750");
    // The first and fourth boxes are bits 0 and 3, so the mask becomes 0x09. The filter time is
    // left empty on purpose of the check below.
    entries.activeReaders = {true, false, false, true};
    entries.take(taken);
    EXPECT_EQ(taken.Reading_Time(), 750);
    EXPECT_EQ(taken.Filter_Time(), 0);
    EXPECT_EQ(taken.Active_Readers(), 0x09);
}
