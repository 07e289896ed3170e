// The status replies: the long-range record in both forms, the 0x2026
// status panel, and what the ASCII "D" and bus 13 replies hand to the
// diagnostics windows and the noise monitor.

#include "StatusReplies.h"
#include "LongRangeStatusRecord.h"
#include "QuietDiagnosticsAndEpc.h"
#include "ReaderStatusPanel.h"
#include "ReplyRig.h"
#include "StatusReplyHost.h"

#include <gtest/gtest.h>

namespace {

// Feeds status replies in as raw ASCII frames, bus messages or direct calls and checks what comes
// out at the other end: the stored record, the panel and the calls made on the windows. The fake
// logs each call as a short string and answers questions about open windows and running tests from
// plain flags, so a test sets the flags first, sends a reply and then compares the log. The rig
// puts one StatusReplies behind both input paths, so they share one reader state. The record and
// the panel are also tested alone, without the rig.
class FakeDiagnostics : public StatusReplyHost, public QuietDiagnosticsAndEpc
{
public:
    QStringList calls;
    bool statusOption = true;
    bool noiseOpen = true;
    bool readerTest = false;
    bool sweep = false;
    bool finder = false;
    // Handed back whatever bytes are asked about, so a test sets the register values directly and
    // need not encode them in the reply.
    ModuleRegisters registers;

    bool readerStatusWindowOption() const override { return statusOption; }
    bool noiseMonitorOpen() const override { return noiseOpen; }
    bool readerTestOpen() const override { return readerTest; }
    bool sweepTestRunning() const override { return sweep; }
    bool tagFinderRunning() const override { return finder; }
    void showDiagnosticsOrvik(const LongRangeStatusRecord &r) override
    {
        // The largest noise value stands for the whole record here; it is the last field, so a
        // right value shows that parsing reached the end.
        calls << QStringLiteral("orvik %1").arg(r.maxNoise);
    }
    void showDiagnosticsMox(const LongRangeStatusRecord &r) override
    {
        calls << QStringLiteral("mox %1").arg(r.maxNoise);
    }
    void showDiagnosticsJom() override { calls << "jom"; }
    void showDiagnosticsKiv(const QByteArray &d) override { calls << "kiv " + d.toHex(); }
    void setNoiseDiagString(const QString &text) override { calls << "diag " + text; }
    void showNoiseLevel(bool simulation) override
    {
        calls << QStringLiteral("noiseLevel %1").arg(simulation);
    }
    void parseZubStatus(const QByteArray &d) override
    {
        calls << QStringLiteral("zubStatus %1").arg(d.size());
    }
    void readerTestAddZubMessung() override { calls << "addZubMessung"; }
    ModuleRegisters moduleRegisters(const QByteArray &) override { return registers; }
    void sweepNewSweap(int p) override { calls << QStringLiteral("newSweap %1").arg(p); }
    void sweepStopTest(bool manual) override { calls << QStringLiteral("stopTest %1").arg(manual); }
    void tagFinderPowerOff(int p) override { calls << QStringLiteral("powerOff %1").arg(p); }
    void tagFinderPowerStep(int p) override { calls << QStringLiteral("powerStep %1").arg(p); }
};

struct StatusRig
{
    // The body runs after all members are built, so the addresses handed out below are valid. They
    // point into this object, so a copied or moved rig would still be wired to the old one.
    explicit StatusRig(qint32 type)
    {
        r.rig.state.identity.deviceType = type;
        replies.setServices({.windows = &diagnostics,
                             .data = &r.host,
                             .statusLine = &r.rig.desk,
                             .panel = &panel,
                             .diagnosticsAndEpc = &diagnostics});
        // Both the dispatcher here and the ASCII assembler below get the same StatusReplies as
        // their parser, while tag data and version replies stay with the objects of the inner rig.
        r.dispatcher.setServices({.host = &r.host,
                                  .statusLine = &r.rig.desk,
                                  .parsers = &replies,
                                  .tags = &r.parsers,
                                  .version = &r.version,
                                  .data = &r.host,
                                  .devices = &r.host,
                                  .diagnosticsAndEpc = &r.host});
        r.ascii.setServices({.host = &r.rig.desk,
                             .replyHost = &r.host,
                             .statusLine = &r.rig.desk,
                             .parsers = &replies,
                             .version = &r.version,
                             .data = &r.host,
                             .readerConfig = &r.host});
    }
    // Joins three separate logs in a fixed order: status line, windows, sound. The comparison
    // proves the order within each log, but not whether, for example, the sound came before or
    // after a window call.
    QStringList all() const
    {
        return r.rig.desk.calls.filter("show") + diagnostics.calls + r.host.only("sound");
    }
    ReplyRig r;
    FakeDiagnostics diagnostics;
    ReaderStatusPanel panel;
    // Declared after r because it is built on the reader state inside r; members are built in this
    // order and destroyed in reverse.
    StatusReplies replies{r.rig.state};
};

TEST(LongRangeStatusRecord, BusBytesLowFirstAsciiPairsHighFirst)
{
    LongRangeStatusRecord bus;
    // The full record is eleven bytes: five single bytes and three 16-bit noise values. Ten bytes
    // are refused, and status keeps its initial 0.
    EXPECT_FALSE(bus.fromBytes(QByteArray::fromHex("1122334455100020003000").left(10)));
    EXPECT_EQ(bus.status, 0);
    ASSERT_TRUE(bus.fromBytes(QByteArray::fromHex("1122334455100020003000")));
    EXPECT_EQ(bus.status, 0x11);
    EXPECT_EQ(bus.flags, 0x22);
    EXPECT_EQ(bus.power, 0x33);
    EXPECT_EQ(bus.modulation, 0x44);
    EXPECT_EQ(bus.temperature, 0x55);
    // Bytes 10 00 are read low byte first: 0x0010 = 16. Read the other way round they would give
    // 4096.
    EXPECT_EQ(bus.minNoise, 16);
    EXPECT_EQ(bus.avgNoise, 32);
    EXPECT_EQ(bus.maxNoise, 48);

    LongRangeStatusRecord ascii;
    // The same values as text, but with the noise digits as 0010, 0020, 0030, so the high pair
    // comes first.
    ascii.fromHexText(u"1122334455001000200030");
    EXPECT_EQ(ascii.minNoise, 16);
    EXPECT_EQ(ascii.avgNoise, 32);
    EXPECT_EQ(ascii.maxNoise, 48);
    EXPECT_EQ(ascii.temperature, 0x55);
    // Leading digits of a pair count; missing pairs read 0.
    ascii.fromHexText(u"000000001Z");
    EXPECT_EQ(ascii.temperature, 1);
    // The parse before left 48 here, so 0 shows that a short text resets the fields it does not
    // reach.
    EXPECT_EQ(ascii.maxNoise, 0);
}

TEST(ReaderStatusPanel, ShowsTheLongRangeReaderAndClearsOnTheTimer)
{
    struct Case
    {
        const char *name;
        quint8 status;
        // Bit 0x02 marks the noise field, 0x20 and 0x80 the temperature, and 0x01, 0x0C and 0x10
        // the power. Bit 0x40 alone is no error. Status is 0 in every row; the stage-down status
        // has its own test below.
        quint8 flags;
        const char *errorText;
        bool powerAlarm, temperatureAlarm, noiseAlarm;
    };
    const Case cases[] = {
        {"fine", 0, 0x00, "", false, false, false},
        {"flag 0x40 alone", 0, 0x40, "", false, false, false},
        {"noise", 0, 0x02, "RF-ERROR", false, false, true},
        {"rf hardware", 0, 0x01, "RF-ERROR", true, false, false},
        {"impedance", 0, 0x0C, "RF-ERROR", true, false, false},
        {"calibration", 0, 0x10, "RF-ERROR", true, false, false},
        {"temperature", 0, 0x20, "RF-ERROR", false, true, false},
        {"temperature alarm", 0, 0x80, "RF-ERROR", false, true, false},
    };
    for (const Case &c : cases) {
        ReaderStatusPanel panel;
        int redraws = 0;
        // Counts the redraw requests; one showStatus must ask for exactly one, although it changes
        // several fields.
        panel.changed = [&] { ++redraws; };
        LongRangeStatusRecord record;
        record.status = c.status;
        record.flags = c.flags;
        record.power = 25;
        record.temperature = 31;
        record.minNoise = 10;
        record.maxNoise = 75;
        panel.showStatus(record, 0x2026);
        EXPECT_EQ(panel.errorText, QString::fromLatin1(c.errorText)) << c.name;
        EXPECT_EQ(panel.errorPicture, !panel.errorText.isEmpty()) << c.name;
        // Power is held in tenths of a watt, so 25 reads 2.5W.
        EXPECT_EQ(panel.power.text, "2.5W") << c.name;
        EXPECT_EQ(panel.temperature.text, QStringLiteral("31\u00B0C")) << c.name;
        // The panel shows the spread and not a level: 75 - 10 = 65, which is what the caption
        // says.
        EXPECT_EQ(panel.noise.text, "65") << c.name;
        EXPECT_EQ(panel.noiseCaption, "max-min") << c.name;
        EXPECT_EQ(panel.power.alarm, c.powerAlarm) << c.name;
        EXPECT_EQ(panel.temperature.alarm, c.temperatureAlarm) << c.name;
        EXPECT_EQ(panel.noise.alarm, c.noiseAlarm) << c.name;
        EXPECT_EQ(panel.noiseCaptionBold, c.noiseAlarm) << c.name;
        EXPECT_TRUE(panel.timerEnabled);
        EXPECT_EQ(redraws, 1);

        // The tick is called by hand, so the test needs no event loop. It blanks the three values
        // and stops the timer, so old readings do not stay on display.
        panel.timerTick();
        EXPECT_FALSE(panel.timerEnabled);
        EXPECT_TRUE(panel.power.text.isEmpty());
        EXPECT_TRUE(panel.temperature.text.isEmpty());
        EXPECT_TRUE(panel.noise.text.isEmpty());
        // The error text and picture stay until the next status.
        EXPECT_EQ(panel.errorText, QString::fromLatin1(c.errorText)) << c.name;
    }
}

TEST(ReaderStatusPanel, RfStageDownKeepsTheValuesAndOtherReadersOnlyStartTheTimer)
{
    ReaderStatusPanel panel;
    LongRangeStatusRecord record;
    record.power = 30;
    panel.showStatus(record, 0x2026);
    // A whole number of watts is shown without a decimal: 30 tenths give 3W, not 3.0W.
    EXPECT_EQ(panel.power.text, "3W");

    record.status = LongRangeStatusRecord::StatusRfStageDown;
    record.flags = 0x40;
    // A new power of 10 would read 1W; the 3W expected below therefore proves that the old value
    // was kept.
    record.power = 10;
    panel.showStatus(record, 0x2026);
    EXPECT_EQ(panel.errorText, "");
    EXPECT_EQ(panel.power.text, "3W");
    // 0x41 is the harmless 0x40 plus the hardware bit 0x01, so the error text appears even while
    // the values stand still.
    record.flags = 0x41;
    panel.showStatus(record, 0x2026);
    EXPECT_EQ(panel.errorText, "RF-ERROR");
    EXPECT_EQ(panel.power.text, "3W");

    ReaderStatusPanel other;
    // The record still carries flags 0x41 and power 10. That neither shows up on this panel comes
    // from the device type, not from an empty record.
    record.status = 0;
    other.showStatus(record, 0x2029);
    EXPECT_TRUE(other.power.text.isEmpty());
    EXPECT_TRUE(other.errorText.isEmpty());
    EXPECT_TRUE(other.timerEnabled);
}

TEST(StatusReplies, AsciiStatusThroughTheAssembler)
{
    // The start byte is a literal of its own because a hex escape takes in every hex digit that
    // follows: written together, the D would become part of the number.
    StatusRig s(0x2026);
    // "D" and eleven pairs (odd length), then the same with the optional
    // character after the letter (even length).
    s.r.ascii.assembleAsciiFrame("\x02"
                                 "D1022334455001000200030\r\n");
    // The ASCII path opens the orvik window, while the bus path below opens mox for the same
    // device type. The noise monitor gets the text after the letter, with a comma in front.
    EXPECT_EQ(s.all(), (QStringList{"showAck 'status received' 64", "orvik 48",
                                    "diag ,1022334455001000200030", "noiseLevel 0", "sound 15"}));
    EXPECT_EQ(s.r.rig.state.longRangeStatus.power, 0x33);
    // Largest minus smallest noise: 0x30 - 0x10 = 48 - 16 = 32.
    EXPECT_EQ(s.panel.noise.text, "32");
    EXPECT_TRUE(s.panel.timerEnabled);

    StatusRig extra(0x2026);
    extra.diagnostics.statusOption = false;
    extra.diagnostics.noiseOpen = false;
    // After the D comes one extra 0, then the usual 22 digits. With the letter that makes 24
    // characters, and the even length tells this form from the 23 characters above.
    extra.r.ascii.assembleAsciiFrame("\x02"
                                     "D01122334455001000200031\r\n");
    // With both windows off, the acknowledgement and the sound remain, and the record is still
    // parsed, as the next check shows.
    EXPECT_EQ(extra.all(), (QStringList{"showAck 'status received' 64", "sound 15"}));
    EXPECT_EQ(extra.r.rig.state.longRangeStatus.maxNoise, 0x31);
    // A numbered reply hands its text from the second character on.
    extra.r.ascii.assembleAsciiFrame("\x02"
                                     "1D1122334455001000200030\r\n");
    // Going from 0x31 to 0x30 proves that this frame was parsed and that the value is not left
    // over from the frame before.
    EXPECT_EQ(extra.r.rig.state.longRangeStatus.maxNoise, 0x30);
}

TEST(StatusReplies, BusStatusOfAnHfReader)
{
    StatusRig s(0x2026);
    // A leading 00, then the eleven record bytes, then a 99 that belongs to no field. The record
    // reads status 0, flags 0x01, power 25, modulation 10, temperature 30 and noise 10, 20, 40.
    s.r.dispatcher.handleMessage(makeReply(13, 0,
                                           QByteArray::fromHex("00"
                                                               "0001190A1E"
                                                               "0A00"
                                                               "1400"
                                                               "2800"
                                                               "99")));
    // The diagnostic text holds the eleven record bytes alone, without the leading 00 and the
    // trailing 99.
    EXPECT_EQ(s.all(), (QStringList{"showAck 'status received' 64", "mox 40",
                                    "diag ,0001190A1E0A0014002800", "noiseLevel 0", "sound 15"}));
    EXPECT_EQ(s.panel.power.text, "2.5W");
    EXPECT_TRUE(s.panel.power.alarm) << "flag 0x01";
    EXPECT_EQ(s.panel.noise.text, "30");
    EXPECT_EQ(s.panel.errorText, "RF-ERROR");

    // Too short a record: the last one stays.
    s.r.dispatcher.handleMessage(makeReply(13, 0, QByteArray::fromHex("000102")));
    EXPECT_EQ(s.r.rig.state.longRangeStatus.maxNoise, 40);
    // Two bytes are too few for a record, yet the noise monitor still gets them as text, without
    // the leading byte.
    EXPECT_TRUE(s.diagnostics.calls.contains("diag ,0102"));
}

TEST(StatusReplies, OlderUhfReaderMeasurement)
{
    StatusRig s(0x2072); // JOM500, not a Gen2 type
    // Makes the reply also add a measurement to the open reader test, seen as addZubMessung below.
    s.diagnostics.readerTest = true;
    const QByteArray data = QByteArray::fromHex("0102030405060708090A0B0C0D0E0F");
    s.r.dispatcher.handleMessage(makeReply(13, 0, data));
    // This type takes another path: all 15 bytes go to the zub parser, and the text starts at the
    // very first byte and stops after 13, where the HF reader's text skips its first byte.
    EXPECT_EQ(s.all(),
              (QStringList{"showAck 'status received' 64", "zubStatus 15", "addZubMessung", "jom",
                           "diag ,0102030405060708090A0B0C0D", "noiseLevel 0", "sound 15"}));
    EXPECT_TRUE(s.panel.power.text.isEmpty());
}

TEST(StatusReplies, ReaderModuleStatusFeedsTheSweepTestAndTheTagFinder)
{
    StatusRig idle(0x20D5);
    idle.diagnostics.statusOption = false;
    idle.replies.uhfStatusReply(QByteArray::fromHex("0102"));
    // The noise monitor counts as open here, yet no diag or noiseLevel call follows: this reply
    // does not feed it.
    EXPECT_EQ(idle.all(), (QStringList{"showAck 'status received' 64", "sound 15"}));

    StatusRig on(0x20D5);
    on.diagnostics.sweep = true;
    on.diagnostics.finder = true;
    // The first value picks the branch, the second is the power passed on. A 1 leads to the next
    // sweep and finder step, both with 270.
    on.diagnostics.registers = {1, 270};
    on.replies.uhfStatusReply(QByteArray::fromHex("0102"));
    EXPECT_EQ(on.diagnostics.calls, (QStringList{"kiv 0102", "newSweap 270", "powerStep 270"}));

    StatusRig off(0x20D5);
    off.diagnostics.statusOption = false;
    off.diagnostics.sweep = true;
    off.diagnostics.finder = true;
    off.diagnostics.registers = {0, 150};
    off.replies.uhfStatusReply(QByteArray::fromHex("0102"));
    // A 0 in the first value ends the sweep, marked as not manual, and reports the power of 150 to
    // the finder as switched off.
    EXPECT_EQ(off.diagnostics.calls, (QStringList{"stopTest 0", "powerOff 150"}));
}

} // namespace
