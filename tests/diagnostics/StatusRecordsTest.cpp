/*
 * Checks how raw status messages become records and how those records become report text. The
 * measurement record picks its layout purely by message length, and the reader-module status shows
 * dashes for fields the message is too short to hold. The reports then write headings, values and
 * error lines into a DiagnosticsText, whose plain text, tab stops and highlighted parts are
 * compared exactly. Records are often parsed into repeatedly, because what an earlier message left
 * behind is part of the behaviour.
 */
#include "CKIV20.h"
#include "DiagnosticsReports.h"
#include "DiagnosticsText.h"
#include "HexBytes.h"
#include "LongRangeStatusRecord.h"
#include "ZubMeasurementRecord.h"

#include <gtest/gtest.h>

namespace {

// The spaces in the literals only separate the bytes for the reader and are removed before
// decoding.
QByteArray fromHex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// A fixed locale keeps the decimal point a dot, so texts such as 27.5dBm do not depend on the
// machine.
const QLocale C = QLocale::c();

// ---- The measurement record ------------------------------------------------

TEST(ZubMeasurementRecord, TemperatureRoundsHalvesToEven)
{
    // Words count quarter degrees. 10 is 2.5 and goes to 2, 14 is 3.5 and goes to 4, and the
    // negative halves mirror them. The last case is the lowest 16-bit value, which must divide
    // without overflow.
    const struct
    {
        qint16 word;
        int degrees;
    } cases[] = {{10, 2},   {14, 4}, {-10, -2}, {-14, -4}, {11, 3}, {9, 2},    {-9, -2},
                 {-11, -3}, {0, 0},  {2, 0},    {6, 2},    {-2, 0}, {100, 25}, {-32768, -8192}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(ZubMeasurementRecord::quarterDegrees(c.word), c.degrees);
    }
}

TEST(ZubMeasurementRecord, FormsByLength)
{
    // status 0x40, flags 0x24, temperature 0x0064 (25), power -2 (FE FF),
    // setting 7, byte 8 = 9.
    const QByteArray basic = fromHex("40 24 64 00 FE FF 07 09");
    ZubMeasurementRecord r;
    r.parseZubStatus(basic);
    EXPECT_TRUE(r.valid);
    EXPECT_FALSE(r.extended);
    EXPECT_EQ(r.status, 0x40);
    EXPECT_EQ(r.errorFlags, 0x24);
    EXPECT_EQ(r.temperature, 25);
    EXPECT_EQ(r.currentPower, -2);
    EXPECT_EQ(r.powerSetting, 7);
    EXPECT_EQ(r.byte8, 9);
    EXPECT_TRUE(r.zubStatusAlarm());
    // Flags 0x24 do not contain 0x10, the bit for the temperature alarm.
    EXPECT_FALSE(r.temperatureAlarm());

    // Ten bytes is a form of its own: the two extra bytes are one little-endian word, 34 12 for
    // 0x1234.
    r.parseZubStatus(basic + fromHex("34 12"));
    EXPECT_EQ(r.successfulScans, 0x1234);

    // 14 to 21 bytes: the noise words, signed.
    for (int extra = 0; extra <= 7; ++extra) {
        SCOPED_TRACE(extra);
        ZubMeasurementRecord n;
        // The noise words occupy bytes 8 to 13, where the ten-byte form has its scan count, so
        // that count must stay 0. The 0x55 filler after them is ignored up to a length of 21; one
        // byte more would select the extended form.
        n.parseZubStatus(basic + fromHex("10 00 20 00 FF 7F") + QByteArray(extra, '\x55'));
        EXPECT_TRUE(n.valid);
        EXPECT_EQ(n.noiseMin, 16);
        EXPECT_EQ(n.noiseAvg, 32);
        EXPECT_EQ(n.noiseMax, 32767);
        EXPECT_EQ(n.successfulScans, 0);
    }
}

TEST(ZubMeasurementRecord, ExtendedFormKeepsNoiseAndScans)
{
    // The first two messages leave a scan count and noise values in the record. The extended
    // message carries neither, so the old ones must survive it.
    ZubMeasurementRecord r;
    r.parseZubStatus(fromHex("00 00 28 00 05 00 03 00 34 12"));
    r.parseZubStatus(fromHex("00 00 28 00 05 00 03 00 10 00 20 00 30 00"));
    const QByteArray ext =
        fromHex("40 01 0A 00 09 00 04 00 AA AA AA AA AA AA AA 0C 0D 0E 00 00 00 00");
    ASSERT_EQ(ext.size(), 22);
    r.parseZubStatus(ext);
    EXPECT_TRUE(r.valid);
    EXPECT_TRUE(r.extended);
    EXPECT_EQ(r.status, 0x40);
    EXPECT_EQ(r.errorFlags, 1);
    EXPECT_EQ(r.temperature, 2);
    EXPECT_EQ(r.currentPower, 9);
    EXPECT_EQ(r.powerSetting, 4);
    // The three channel and power bytes sit at offsets 15 to 17. The AA bytes before them have no
    // effect on the fields checked here.
    EXPECT_EQ(r.activeChannel, 12);
    EXPECT_EQ(r.preferredChannel, 13);
    EXPECT_EQ(r.lastPower, 14);
    // Neither the noise values nor the successful scans change.
    EXPECT_EQ(r.noiseMin, 16);
    EXPECT_EQ(r.noiseAvg, 32);
    EXPECT_EQ(r.noiseMax, 48);
    EXPECT_EQ(r.successfulScans, 0x1234);
}

TEST(ZubMeasurementRecord, UnknownLengthsChangeNothingElse)
{
    for (int n : {0, 1, 7, 9, 11, 12, 13, 23, 64}) {
        SCOPED_TRACE(n);
        ZubMeasurementRecord r;
        // Starting from a valid extended record makes both flags true beforehand, so the test sees
        // them being cleared and not merely never set.
        r.parseZubStatus(
            fromHex("40 01 0A 00 09 00 04 00 AA AA AA AA AA AA AA 0C 0D 0E 00 00 00 00"));
        const ZubMeasurementRecord before = r;
        // If any of these bytes were parsed, the 0x77 filler would show up as a changed status or
        // temperature.
        r.parseZubStatus(QByteArray(n, '\x77'));
        EXPECT_FALSE(r.valid);
        EXPECT_FALSE(r.extended);
        EXPECT_EQ(r.status, before.status);
        EXPECT_EQ(r.temperature, before.temperature);
        EXPECT_EQ(r.noiseMax, before.noiseMax);
        EXPECT_EQ(r.activeChannel, before.activeChannel);
    }
}

// ---- The reader-module status ------------------------------------------------

// A full message: status 0x20 (test mode), flags A 0x05, flags B 0x12, RF mode
// 8, byte 4, IO 0xA5, temperatures 25, -3, 40, transmit power 275, reverse
// power -15, resistance 47, jammer level -705.
const QByteArray FullKiv = fromHex("20 05 12 08 00 A5 19 FD 28 13 01 F1 FF 2F 00 00 00 3F FD");

TEST(CKIV20, SevenBytesRenderSixColumnsWithDashes)
{
    CKIV20 k(C);
    // Byte 6, the ambient temperature, is the last one present. All later columns show dashes, and
    // the jammer column is left out altogether, which leaves six tab stops. The PA column is
    // padded to ten characters even when it holds only dashes.
    k.fillStatusInfos(FullKiv.left(7));
    DiagnosticsText t;
    k.showStatus(t);
    EXPECT_EQ(t.tabStops(), 6);
    EXPECT_EQ(t.plainText(),
              "Ambient temp.\tPA temp.\tRF transc. temp.\tTransmit power\tReverse power\t"
              "Antenna DC resistance\t\r\n"
              "25\u00B0C\t---       \t---\t---\t---\t---"
              "\r\nTest Mode"
              "\r\nRF mode : Manual -> triggered by trigger command"
              "\r\nIO status out:4_2_ in:_3_1"
              "\r\nPLL not locked\r\nAntenna resistance too high or too low"
              "\r\nRF Transceiver communication error"
              "\r\nMessage Generation Error -> out of memory in polling mode");
    // Only the test mode and the error lines are highlighted; the RF mode and IO lines stay plain.
    // The two flag bytes have four bits set, giving four error lines.
    EXPECT_EQ(t.highlightedTexts(),
              QStringList({"Test Mode", "PLL not locked", "Antenna resistance too high or too low",
                           "RF Transceiver communication error",
                           "Message Generation Error -> out of memory in polling mode"}));
    // The number behind a missing field is 0, while the RF mode comes from byte 3, which is
    // present.
    EXPECT_EQ(k.registerTransmitPower(), 0);
    EXPECT_EQ(k.registerRfMode(), 8);
}

TEST(CKIV20, FullMessageValuesAndUnits)
{
    CKIV20 k(C);
    k.fillStatusInfos(FullKiv + fromHex("99 99")); // bytes past 19 are ignored
    // Bytes 13 01 are 0x0113 = 275 tenths, so 27.5dBm. Words are signed: F1 FF is -15 and 3F FD is
    // -705.
    EXPECT_EQ(k.transmitPower(), "27.5dBm");
    EXPECT_EQ(k.registerTransmitPower(), 275);
    EXPECT_EQ(k.ReversePower(), "-1.5dBm");
    EXPECT_EQ(k.AntennaDcResistance(), "47Ohms");
    EXPECT_EQ(k.JammerLevel(), "-70.5dBm");
    EXPECT_EQ(k.PATemperature(), "-3\u00B0C");
    DiagnosticsText t;
    k.showStatus(t);
    EXPECT_EQ(t.tabStops(), 7);
    EXPECT_TRUE(t.plainText().startsWith("Ambient temp.\tPA temp.\tRF transc. temp.\tTransmit "
                                         "power\tReverse power\tAntenna DC resistance\tJammer "
                                         "level\t\r\n25\u00B0C\t-3\u00B0C      \t40\u00B0C\t27."
                                         "5dBm\t-1.5dBm\t47Ohms\t-70.5dBm\r\n"));
}

TEST(CKIV20, FieldsNeedTheirLastByte)
{
    const struct
    {
        int length;
        const char *tx, *reverse, *resistance, *jammer;
    } cases[] = {
        {10, "---", "---", "---", "---"},
        {11, "27.5dBm", "---", "---", "---"},
        {13, "27.5dBm", "-1.5dBm", "---", "---"},
        {16, "27.5dBm", "-1.5dBm", "---", "---"},
        {17, "27.5dBm", "-1.5dBm", "47Ohms", "---"},
        {18, "27.5dBm", "-1.5dBm", "47Ohms", "---"},
    };
    // Each field appears only once its last byte has arrived. Transmit power ends at byte 10, so
    // length 10 is still one short and 11 is enough. The resistance takes four bytes, 13 to 16,
    // and needs length 17.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.length);
        CKIV20 k(C);
        k.fillStatusInfos(FullKiv.left(c.length));
        EXPECT_EQ(k.transmitPower(), c.tx);
        EXPECT_EQ(k.ReversePower(), c.reverse);
        EXPECT_EQ(k.AntennaDcResistance(), c.resistance);
        EXPECT_EQ(k.JammerLevel(), c.jammer);
    }
    CKIV20 empty(C);
    empty.fillStatusInfos({});
    DiagnosticsText t;
    empty.showStatus(t);
    // Nothing follows the row of dashes: with no bytes there is no mode, IO or error line.
    EXPECT_TRUE(t.plainText().endsWith("\r\n---\t---       \t---\t---\t---\t---"));
}

TEST(CKIV20, TextsOfModesAndIo)
{
    EXPECT_EQ(CKIV20::rfModeText(0), "None -> carrier off");
    EXPECT_EQ(CKIV20::rfModeText(128), "Autotrigger");
    // A mode without a name is shown as its hexadecimal number in capitals.
    EXPECT_EQ(CKIV20::rfModeText(3), "3");
    EXPECT_EQ(CKIV20::rfModeText(0xAB), "AB");
    // The high half of the byte is the outputs and the low half the inputs, highest line first.
    // 0xA5 is 1010 0101: outputs 4 and 2, inputs 3 and 1.
    EXPECT_EQ(CKIV20::ioStatusText(0xA5), "IO status out:4_2_ in:_3_1");
    EXPECT_EQ(CKIV20::ioStatusText(0x00), "IO status out:____ in:____");
    EXPECT_EQ(CKIV20::ioStatusText(0xFF), "IO status out:4321 in:4321");
}

// ---- The other reports -------------------------------------------------------

TEST(DiagnosticsReports, MeasurementPlainAndExtended)
{
    ZubMeasurementRecord r;
    // The three set bits, 0x40 in the status and 0x41 in the flags, each yield one line.
    r.parseZubStatus(fromHex("40 41 64 00 00 00 00 00"));
    DiagnosticsText t;
    DiagnosticsReports::measurement(t, r);
    EXPECT_EQ(t.tabStops(), 5);
    EXPECT_EQ(
        t.plainText(),
        "Temp.\r\n25\u00B0C\r\nconfiguration invalid\r\nSelftest failed\r\nSynth lock failure");
    EXPECT_EQ(t.highlightedTexts(),
              QStringList({"configuration invalid", "Selftest failed", "Synth lock failure"}));

    r.parseZubStatus(fromHex("00 00 28 00 05 00 03 00 00 00 00 00 00 00 00 0C 0D 0E 00 00 00 00"));
    // The same text object is used again: a report replaces the earlier content and highlights
    // instead of adding to them.
    DiagnosticsReports::measurement(t, r);
    EXPECT_EQ(t.plainText(),
              "Temp.\tAct. Channel.\tPref. Channel.\tLast Power\t\r\n10\u00B0C\t12\t13\t14");
}

TEST(DiagnosticsReports, LongRange)
{
    LongRangeStatusRecord r;
    // 0x12 is 0x02 for the noise line and 0x10 for the calibration line. These lines are not
    // highlighted, unlike those of the other two reports.
    r.flags = 0x12;
    r.power = 25;
    r.modulation = 100;
    r.temperature = 31;
    r.minNoise = 16;
    r.avgNoise = 32;
    r.maxNoise = 48;
    DiagnosticsText t;
    DiagnosticsReports::longRange(t, r, 0x2026, C);
    EXPECT_EQ(t.tabStops(), 7);
    EXPECT_EQ(t.plainText(), "Errors/warnings :\r\nNoise level\tTOO NOISY\r\nRF power calibration "
                             "error\r\nPower\tMod.\tTemp.\tmin noise\tavg\tmax\tmax-min\r\n"
                             "2.5W\t100%\t31\u00B0C\t16mV\t32mV\t48mV\t32mV");
    EXPECT_TRUE(t.highlightedTexts().isEmpty());

    r.flags = 0;
    DiagnosticsReports::longRange(t, r, 0x2026, C);
    EXPECT_TRUE(t.plainText().startsWith("Errors/warnings :\r\nnone\r\nPower"));

    // A set status replaces the whole report, so the values still in the record are not shown.
    r.status = 1;
    DiagnosticsReports::longRange(t, r, 0x2026, C);
    EXPECT_EQ(t.plainText(), "FATAL ERROR : RF-STAGE NOT WORKING");
    EXPECT_EQ(t.highlightedTexts(), QStringList({"FATAL ERROR : RF-STAGE NOT WORKING"}));

    // For any type but the long-range reader the report still clears the text, even the fatal
    // error just written.
    DiagnosticsReports::longRange(t, r, 0x2027, C);
    EXPECT_TRUE(t.plainText().isEmpty());
}

} // namespace
