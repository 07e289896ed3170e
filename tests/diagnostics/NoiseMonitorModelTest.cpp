/*
 * Feeds hand-built reader records into the noise monitor's model and checks what comes out, with
 * no window involved. A sample starts in one of two records, picked by device type and firmware
 * version; the model copies the values, derives one number by the display mode and puts it in a
 * ring of forty. The chart reads that ring back as slots from oldest to newest, while texts and
 * alarm flags are refreshed beside it. The last test writes samples to a real log file under a
 * fixed clock and compares the bytes.
 */
#include "NoiseMonitorModel.h"
#include "../logfiles/FakeLogClock.h"
#include "AutoLog.h"
#include "CIniFile.h"
#include "LongRangeStatusRecord.h"
#include "TestSupport.h"
#include "ZubMeasurementRecord.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

constexpr qint32 LongRange = 0x2026;
constexpr qint32 UhfType = 8255; // in both UHF lists
constexpr qint32 OtherType = 0x2030;

// Supplies both records through one Sources object, so a test switches reader by changing only
// deviceType and firmwareVersion. The type starts as the long-range reader, which makes header the
// record that counts until a test says otherwise.
struct NoiseFixture : ::testing::Test
{
    NoiseFixture()
    {
        model.reset();
        sources.longRange = &header;
        sources.measurement = &measurement;
    }
    // Returns the number the current mode put in the ring. Flags, power and temperature in header
    // stay as the test left them.
    qint16 sample(int minimum, int average, int maximum)
    {
        header.minNoise = quint16(minimum);
        header.avgNoise = quint16(average);
        header.maxNoise = quint16(maximum);
        return model.takeSample(sources);
    }

    LongRangeStatusRecord header;
    ZubMeasurementRecord measurement;
    NoiseMonitorModel::Sources sources{LongRange, 0x0200, nullptr, nullptr};
    NoiseMonitorModel model{QLocale::c()};
};

TEST_F(NoiseFixture, BeforeTheFirstSampleEverySlotIsEmpty)
{
    for (int s = 0; s < NoiseMonitorModel::Slots; ++s) {
        EXPECT_EQ(model.slotValue(s), 0);
        EXPECT_EQ(model.redrawSlot(s).height, 0);
    }
    EXPECT_TRUE(model.sampleText.isEmpty());
    // After reset the held maximum is 2000 although no sample has been taken, so value texts are
    // not empty even while the ring is.
    EXPECT_EQ(model.valueText(0), "2000");
}

TEST_F(NoiseFixture, TheFortyFirstSampleOverwritesTheFirst)
{
    model.setDisplayMode(NoiseMonitorModel::ModeMaximum);
    // Sample 41 goes to ring index 0 and replaces sample 1. The oldest one left is then sample 2,
    // which slot 0 must show, and slots 38 and 39 hold samples 40 and 41.
    for (int i = 1; i <= 41; ++i)
        sample(0, 0, i);
    EXPECT_EQ(model.nextIndex(), 1);
    EXPECT_EQ(model.ringValue(0), 41);
    EXPECT_EQ(model.slotValue(39), 41);
    EXPECT_EQ(model.slotValue(0), 2);
    EXPECT_EQ(model.slotValue(38), 40);
}

TEST_F(NoiseFixture, NewestStandsAtTheRight)
{
    model.setDisplayMode(NoiseMonitorModel::ModeMaximum);
    // Three samples fill slots 37 to 39 with 10, 20 and 30. Slots to the left of them read as zero
    // until the ring has filled.
    for (int i = 1; i <= 3; ++i)
        sample(0, 0, i * 10);
    EXPECT_EQ(model.slotValue(39), 30);
    EXPECT_EQ(model.slotValue(37), 10);
    EXPECT_EQ(model.slotValue(36), 0);
}

TEST_F(NoiseFixture, ModeChoosesTheRingValue)
{
    const struct
    {
        int mode;
        qint16 value;
    } cases[] = {{0, 90}, {1, 50}, {2, 20}, {3, 70}, {7, 90}};
    // With 20, 50 and 90, mode 3 gives 90 - 20 = 70. Mode 7 is unknown and falls back to the
    // maximum. The four value texts do not depend on the mode.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        model.setDisplayMode(c.mode);
        EXPECT_EQ(sample(20, 50, 90), c.value);
        EXPECT_EQ(model.sampleText, QString::number(c.value));
        EXPECT_EQ(model.valueText(0), "90");
        EXPECT_EQ(model.valueText(1), "50");
        EXPECT_EQ(model.valueText(2), "20");
        EXPECT_EQ(model.valueText(3), "70");
    }
}

TEST_F(NoiseFixture, ModeChangeClearsLimitChangeKeeps)
{
    for (int i = 1; i <= 5; ++i)
        sample(0, 0, i * 100);
    // Drawing every slot once makes the model remember the heights on screen. Without this pass
    // there would be nothing for the later erase height to report.
    for (int s = 0; s < NoiseMonitorModel::Slots; ++s)
        model.redrawSlot(s);
    model.setLimit(4000);
    EXPECT_EQ(model.slotValue(39), 500);
    // The old bar of 500 must still be known after a limit change, or the chart could not wipe it
    // before drawing at the new scale.
    EXPECT_EQ(model.redrawSlot(39).erase, 500);
    model.setDisplayMode(NoiseMonitorModel::ModeAverage);
    for (int s = 0; s < NoiseMonitorModel::Slots; ++s) {
        EXPECT_EQ(model.slotValue(s), 0);
        EXPECT_EQ(model.shownHeight(s), 0);
    }
}

TEST_F(NoiseFixture, GroupsFlagsAndLabels)
{
    // Long-range reader: values, power in W, temperature, flag texts.
    header.flags = 0x22;
    // Power counts in tenths of a watt here, so 25 reads as 2.5W. The measurement record's power
    // further down is shown as a bare number.
    header.power = 25;
    header.temperature = 41;
    sample(10, 20, 30);
    EXPECT_EQ(model.powerText, "2.5W");
    EXPECT_EQ(model.temperatureText, "41\u00B0C");
    EXPECT_EQ(model.flagText, "TOO NOISY\r\nTemperature warning\r\n");
    EXPECT_TRUE(model.currentFlags.errorWithNoise);
    EXPECT_FALSE(model.currentFlags.errorWithoutNoise);
    EXPECT_TRUE(model.currentFlags.temperatureAlarm);

    // UHF reader above 0x110: the measurement record.
    sources.deviceType = UhfType;
    sources.firmwareVersion = 0x111;
    // Little-endian words: 28 00 is 40 quarter degrees, hence 10 degrees, and 64 00, 65 00, 66 00
    // are the noise values 100, 101 and 102. Flag 0x20 means noise here but a temperature warning
    // in the long-range record.
    measurement.parseZubStatus(QByteArray::fromHex("0020280005000300640065006600"));
    model.takeSample(sources);
    EXPECT_EQ(model.minimum, 100);
    EXPECT_EQ(model.maximum, 102);
    EXPECT_EQ(model.powerText, "5");
    EXPECT_EQ(model.temperatureText, "10\u00B0C");
    EXPECT_EQ(model.flagText, "TOO NOISY\r\nTemperature warning\r\n"); // unchanged
    EXPECT_TRUE(model.currentFlags.errorWithNoise);                    // 0x20
    EXPECT_FALSE(model.currentFlags.temperatureAlarm);
}

TEST_F(NoiseFixture, OldFirmwareAndOtherTypesRepeatHeldValues)
{
    measurement.parseZubStatus(QByteArray::fromHex("0010280005000300640065006600"));
    // Firmware 0x110 is just below the first version whose noise values are read, so the record's
    // 100 to 102 must not appear. The UHF type still takes the temperature alarm from the record;
    // the other type does not.
    for (const auto &[type, firmware, alarm] :
         {std::tuple{UhfType, 0x110, true}, std::tuple{OtherType, 0x300, false}}) {
        SCOPED_TRACE(type);
        NoiseMonitorModel m(QLocale::c());
        m.reset();
        m.powerText = "p";
        NoiseMonitorModel::Sources s{type, firmware, &header, &measurement};
        EXPECT_EQ(m.takeSample(s), 2000); // max-min of 2000 and 0
        EXPECT_EQ(m.valueText(0), "2000");
        EXPECT_EQ(m.valueText(2), "0");
        EXPECT_EQ(m.powerText, "p");
        EXPECT_EQ(m.currentFlags.temperatureAlarm, alarm); // 0x10 of the measurement
        EXPECT_FALSE(m.currentFlags.errorWithNoise);
    }
}

TEST(NoiseMonitorModel, ChoicesAndStoredIndexes)
{
    ASSERT_EQ(NoiseMonitorModel::intervals().size(), 7u);
    EXPECT_EQ(NoiseMonitorModel::intervals()[0].data, 500);
    EXPECT_EQ(NoiseMonitorModel::intervals()[6].data, 30000);
    ASSERT_EQ(NoiseMonitorModel::limits().size(), 8u);
    EXPECT_EQ(NoiseMonitorModel::limits()[3].data, 1000);
    EXPECT_STREQ(NoiseMonitorModel::limits()[7].text, "100 mV");
    // A stored index may come from a hand-edited file, so -1 and the list size itself both lead to
    // entry 0, while 7 is the last valid index of eight.
    EXPECT_EQ(NoiseMonitorModel::indexOrFirst(-1, 8), 0);
    EXPECT_EQ(NoiseMonitorModel::indexOrFirst(8, 8), 0);
    EXPECT_EQ(NoiseMonitorModel::indexOrFirst(7, 8), 7);
    EXPECT_EQ(NoiseMonitorModel::frameCaption(3), "Max - Min");
    EXPECT_EQ(NoiseMonitorModel::frameCaption(9), "Maximum");
}

TEST_F(NoiseFixture, LogLineIsExact)
{
    const QString folder = testsupport::freshDir(QStringLiteral("noiselog"));
    CIniFile ini(folder + QStringLiteral("/t.ini"));
    FakeLogClock clock;
    AutoLog log(ini, folder, clock);
    log.setLocale(QLocale::c());
    log.initLogFileNames();
    ASSERT_TRUE(log.noiseLogFile.endsWith("/noiselog.txt"));

    // The string brings its own leading comma, because it is appended to the line as it stands.
    model.diagString = QStringLiteral(",00001019");
    sample(16, 32, 48);
    const qint32 first = model.writeLog(log, sources);
    // UHF types of the log's list take the measurement record's numbers.
    measurement.parseZubStatus(QByteArray::fromHex("0000280005000300FBFF65006600"));
    sources.deviceType = UhfType;
    model.diagString = QStringLiteral(",AB");
    const qint32 second = model.writeLog(log, sources);
    // Closing first makes sure the lines are on disk before the file is read back.
    log.closeFiles();
    QFile f(log.noiseLogFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray expected = "14 Dec 2026 14:05:09,16,32,48,00001019\r\n"
                                "14 Dec 2026 14:05:09,-5,101,102,AB\r\n";
    EXPECT_EQ(f.readAll(), expected);
    EXPECT_EQ(first, 40);
    // The result is the size of the whole file, not of the line: 40 bytes after the first call, 76
    // after a second line of 36.
    EXPECT_EQ(second, expected.size());
    EXPECT_EQ(NoiseMonitorModel::logCaption(39, "/x/noiselog.txt"),
              "log : 39 bytes in /x/noiselog.txt");
}

} // namespace
