// The logic of the spectrum, HF diagnosis, reader test, power sweep and tag
// finder windows, without their widgets.

#include "FftModel.h"
#include "HfDiagnosisModel.h"
#include "ReaderTestLog.h"
#include "SweepTestModel.h"
#include "TagFinderModel.h"
#include "ZubMeasurementRecord.h"

#include <QList>

#include <utility>

#include <gtest/gtest.h>

namespace {

QByteArray hfReply(qint32 f, qint32 df, const QByteArray &levels, int countByte = -1)
{
    QByteArray d(1, char(0xFF));
    for (qint32 v : {f, df})
        for (int i = 0; i < 4; ++i)
            d.append(char((quint32(v) >> (8 * i)) & 0xFF));
    d.append(char(countByte >= 0 ? countByte : int(levels.size())));
    d.append(levels);
    return d;
}

QString hex(const QByteArray &b)
{
    return QString::fromLatin1(b.toHex(' ')).toUpper();
}

} // namespace

// ---- HF diagnosis ------------------------------------------------------------

TEST(HfDiagnosisModel, AcceptsOnlyRepliesWhoseCountMatchesTheirLength)
{
    HfDiagnosisModel m;
    // n = 0: exactly 10 bytes, too short.
    EXPECT_FALSE(m.accept(hfReply(1, 2, QByteArray())));
    // Byte 9 says 3, but 14 bytes in all.
    EXPECT_FALSE(m.accept(hfReply(1, 2, QByteArray(4, char(1)), 3)));
    // 65 channels.
    EXPECT_FALSE(m.accept(hfReply(1, 2, QByteArray(65, char(1)))));
    EXPECT_EQ(m.channelCount(), 0);
    // 12 bytes with n = 2: two channels.
    ASSERT_TRUE(m.accept(hfReply(865700000, 200000, QByteArray::fromHex("8000"))));
    EXPECT_EQ(m.channelCount(), 2);
    EXPECT_EQ(m.level(1), 128);
    EXPECT_EQ(m.level(2), 0);
    EXPECT_EQ(m.textList(u','), "F=865,70MHz\r\ndF=0,20MHz\r\n1,0\r\n2,-128\r\n");
    EXPECT_EQ(m.axisText(), "F=865.70MHz / dF=0.20MHz");
    // A dropped reply keeps the last accepted measurement.
    EXPECT_FALSE(m.accept(QByteArray(11, char(0xFF))));
    EXPECT_EQ(m.channelCount(), 2);
    EXPECT_TRUE(m.accept(hfReply(1, 2, QByteArray(64, char(1)))));
}

TEST(HfDiagnosisModel, FiveSilentTicksClearTheDisplayOnce)
{
    HfDiagnosisModel m;
    ASSERT_TRUE(m.accept(hfReply(1000000, 10000, QByteArray::fromHex("0A14"))));
    for (int tick = 1; tick <= 4; ++tick)
        EXPECT_FALSE(m.silentTick()) << tick;
    EXPECT_EQ(m.channelCount(), 2);
    EXPECT_TRUE(m.silentTick());
    EXPECT_EQ(m.channelCount(), 0);
    EXPECT_EQ(m.firstFrequency(), 0);
    // Further silent ticks leave the count at 5 and clear nothing again.
    EXPECT_FALSE(m.silentTick());
    EXPECT_EQ(m.silentTicks(), 5);
    // A reply restores the display and restarts the count.
    ASSERT_TRUE(m.accept(hfReply(1000000, 10000, QByteArray::fromHex("0A0B"))));
    EXPECT_EQ(m.silentTicks(), 0);
    EXPECT_EQ(m.channelCount(), 2);
}

// ---- Power sweep ---------------------------------------------------------------

TEST(SweepTestModel, StepsReadsAndTheirTable)
{
    SweepTestModel m;
    m.start();
    EXPECT_FALSE(m.newSweap(275));
    for (int i = 0; i < 12; ++i)
        EXPECT_FALSE(m.newRead());
    EXPECT_FALSE(m.newSweap(250));
    EXPECT_FALSE(m.stop(false).showError); // exactly two steps
    EXPECT_EQ(m.text(), "Scan\tdBm\treadings\r\n1\t27.5\t12\r\n2\t25\t0");
    EXPECT_EQ(m.maxCount(), 12);
    EXPECT_FALSE(m.running());
}

TEST(SweepTestModel, EarlyEndsShowTheErrorUnlessTheOperatorStopped)
{
    SweepTestModel m;
    m.start();
    EXPECT_TRUE(m.stop(false).showError); // RF off as the first message
    m.start();
    EXPECT_TRUE(m.newRead()); // a read before any step stops the test
    EXPECT_TRUE(m.stop(false).showError);
    m.start();
    EXPECT_FALSE(m.stop(true).showError);
    // All counters 0: the scale runs from 1.
    m.start();
    m.newSweap(100);
    EXPECT_EQ(m.maxCount(), 1);
}

TEST(SweepTestModel, TheTwentyNinthStepStopsAfterTwentyEight)
{
    SweepTestModel m;
    m.start();
    for (int i = 1; i <= SweepTestModel::MaxSteps; ++i)
        ASSERT_FALSE(m.newSweap(i * 10));
    m.newRead();
    EXPECT_TRUE(m.newSweap(300));
    EXPECT_FALSE(m.stop(false).showError);
    EXPECT_EQ(m.stepCount(), 28);
    EXPECT_TRUE(m.text().endsWith("\r\n28\t28\t1")) << m.text().toStdString();
}

// ---- Reader test ---------------------------------------------------------------

TEST(ReaderTestLog, ListKeepsThousandAndOneLinesTheEntryEveryRecord)
{
    ReaderTestLog log;
    ZubMeasurementRecord r;
    for (int i = 1; i <= 1002; ++i) {
        r.powerSetting = quint8(i % 256);
        r.currentPower = 27;
        r.successfulScans = quint16(i);
        log.addMeasurement(r);
    }
    ASSERT_EQ(log.lines().size(), 1001);
    EXPECT_EQ(log.lines().first(), "power setting:2\tcurrent power:27\tsuccesful scans:2");
    EXPECT_EQ(log.records().size(), 1002);
    const QString entry = log.logEntry("1.2.2026 10:00", QString(), "E0040100");
    EXPECT_TRUE(entry.startsWith("1.2.2026 10:00\r\nE0040100\r\n1\t1\r\n2\t2\r\n"));
    EXPECT_EQ(entry.count("\r\n"), 1004);
    // F7 empties the list, the records stay.
    log.clearList();
    EXPECT_TRUE(log.lines().isEmpty());
    EXPECT_EQ(log.successText("x.txt"), "1002 record(s) written to : \r\n\r\nx.txt");
    log.clear();
    EXPECT_EQ(log.logEntry("d", "my comment", QString()), "d\r\nmy comment\r\n\r\n");
    EXPECT_EQ(log.successText("x.txt"), "0 record(s) written to : \r\n\r\nx.txt");
}

// ---- Spectrum ------------------------------------------------------------------

TEST(FftModel, StoredSettingsAndRequests)
{
    EXPECT_EQ(FftModel::storedSampleRate(1000), 1040);
    EXPECT_EQ(FftModel::storedSampleRate(2080), 2080);
    EXPECT_EQ(FftModel::storedChannel(3), 3);
    EXPECT_EQ(FftModel::storedChannel(0), 1);
    EXPECT_EQ(FftModel::storedStyle("2"), 2);
    EXPECT_EQ(FftModel::storedStyle("7"), 3);
    EXPECT_EQ(FftModel::storedStyle("-1"), 0);
    EXPECT_EQ(FftModel::storedStyle("bars"), 0);
    EXPECT_EQ(hex(FftModel::startRequest(1040, 2)), "02 F0 00 02 10 04 02");
    EXPECT_EQ(hex(FftModel::blockRequest(16)), "04 F0 10 00");
}

TEST(FftModel, BlocksPeakAndFrequency)
{
    FftModel m;
    m.setAbtastRate(1040);
    EXPECT_FLOAT_EQ(m.khzPerPoint(), 2.03125f);
    // Block 9 holds points 129 to 144: -4 and 4 both give 2; big-endian
    // values after the little-endian count.
    QByteArray block = QByteArray::fromHex("04F0000010 00");
    for (qint32 v : {3000 * 3000, -4, 4, 0})
        for (int s = 24; s >= 0; s -= 8)
            block.append(char((quint32(v) >> s) & 0xFF));
    EXPECT_EQ(m.storeBlock(9, block), 16);
    EXPECT_EQ(m.fftPunkt(129), 3000);
    EXPECT_EQ(m.fftPunkt(130), 2);
    EXPECT_EQ(m.fftPunkt(131), 2);
    EXPECT_EQ(m.fftPunkt(132), 0);
    EXPECT_EQ(m.fftPunkt(144), 0); // beyond the reply: zeros
    EXPECT_EQ(m.drawnValue(132, true), 0.0);
    const FftModel::Peak peak = m.peak(false);
    EXPECT_EQ(peak.index, 129);
    EXPECT_EQ(m.frequencyText(peak.index), "260 kHz");
    // Equal largest values: the last one wins; point 1 never counts.
    FftModel e;
    e.setFftPunkt(1, 99);
    e.setFftPunkt(40, 7);
    e.setFftPunkt(90, 7);
    e.setFftPunkt(0, 50);
    e.setFftPunkt(257, 50);
    EXPECT_EQ(e.peak(false).index, 90);
    EXPECT_EQ(e.fftPunkt(257), 0);
}

namespace {

// A reader that answers the spectrum requests from a script.
struct ScriptedBus
{
    QList<QPair<int, QByteArray>> sent;
    // Replies in turn: command, data; an empty entry is a time-out.
    QList<std::optional<QPair<int, QByteArray>>> replies;
    QList<int> versionTypes; // device type after each version wait; -1 none
    qint32 type = 0;
    QByteArray last;

    FftMeasurement::Bus bus()
    {
        FftMeasurement::Bus b;
        b.send = [this](int cmd, const QByteArray &data) { sent.append({cmd, data}); };
        b.waitReplyMatch = [this](double, int cmd, int err) {
            if (replies.isEmpty())
                return -1;
            const auto r = replies.takeFirst();
            if (!r)
                return -1;
            last = r->second;
            if (cmd != -1 && r->first != cmd)
                return -2;
            // The error byte of a reply to command 1 stands in its data.
            if (err != -1 && (r->second.isEmpty() || quint8(r->second[0]) != err))
                return -3;
            return 0;
        };
        b.replyData = [this] { return last; };
        b.versionAndWait = [this](double) {
            if (versionTypes.isEmpty())
                return -1;
            const int t = versionTypes.takeFirst();
            if (t < 0)
                return -1;
            type = t;
            return 0;
        };
        b.deviceType = [this] { return type; };
        b.clearCancel = [] {};
        return b;
    }
};

QByteArray blockReply(int count)
{
    QByteArray d = QByteArray::fromHex("04F00000");
    d.append(char(count & 0xFF));
    d.append(char(count >> 8));
    for (int k = 0; k < 16; ++k)
        d.append(QByteArray::fromHex("00000010")); // 16 -> point 4
    return d;
}

} // namespace

TEST(FftMeasurement, ReadsEveryBlockTheFirstAnnounces)
{
    ScriptedBus s;
    FftMeasurement m(s.bus());
    FftModel model;
    s.replies.append(QPair<int, QByteArray>{16, QByteArray::fromHex("02F0")});
    for (int n = 1; n <= 16; ++n)
        s.replies.append(QPair<int, QByteArray>{16, blockReply(16)});
    EXPECT_TRUE(m.readFftBlocks(model, 1040, 1));
    ASSERT_EQ(s.sent.size(), 17);
    EXPECT_EQ(hex(s.sent.last().second), "04 F0 10 00");
    EXPECT_EQ(model.fftPunkt(1), 4);
    EXPECT_EQ(model.fftPunkt(256), 4);

    // A count of 1 ends after block 1 with a redraw; a wrong start reply
    // ends without one; a missing later block ends without one.
    s.sent.clear();
    s.replies = {QPair<int, QByteArray>{16, QByteArray::fromHex("02F0")},
                 QPair<int, QByteArray>{16, blockReply(1)}};
    EXPECT_TRUE(m.readFftBlocks(model, 1040, 1));
    EXPECT_EQ(s.sent.size(), 2);
    s.replies = {QPair<int, QByteArray>{16, QByteArray::fromHex("04F0")}};
    EXPECT_FALSE(m.readFftBlocks(model, 1040, 1));
    s.replies = {QPair<int, QByteArray>{16, QByteArray::fromHex("02F0")},
                 QPair<int, QByteArray>{16, blockReply(3)}, std::nullopt};
    EXPECT_FALSE(m.readFftBlocks(model, 1040, 1));
    // Block 1 not accepted: the points there are drawn.
    s.replies = {QPair<int, QByteArray>{16, QByteArray::fromHex("02F0")},
                 QPair<int, QByteArray>{9, QByteArray()}};
    EXPECT_TRUE(m.readFftBlocks(model, 1040, 1));
}

TEST(FftMeasurement, StartGoesThroughTheBootLoader)
{
    ScriptedBus s;
    FftMeasurement m(s.bus());
    // Silent once, then the boot loader's 52; two silent version waits,
    // then the measurement type.
    s.replies = {std::nullopt, QPair<int, QByteArray>{1, QByteArray(1, char(52))}};
    s.versionTypes = {-1, -1, 8268};
    EXPECT_TRUE(m.start());
    ASSERT_EQ(s.sent.size(), 3);
    EXPECT_EQ(hex(s.sent[0].second), "BB BB");
    EXPECT_EQ(hex(s.sent[2].second), "AA AA 01");
    // Another type in the first version reply fails at once.
    s.sent.clear();
    s.replies = {QPair<int, QByteArray>{1, QByteArray(1, char(52))}};
    s.versionTypes = {0x2080, 8268};
    EXPECT_FALSE(m.start());
    // Eight silent tries fail.
    s.sent.clear();
    s.replies.clear();
    EXPECT_FALSE(m.start());
    EXPECT_EQ(s.sent.size(), 8);
}

// ---- Tag finder ----------------------------------------------------------------

TEST(TagFinderModel, ToneTable)
{
    const struct
    {
        int power;
        int key;
        int hz;
    } cases[] = {{270, 18, 87}, {0, 72, 1972}, {310, 10, 55}, {400, 10, 55}};
    for (const auto &c : cases) {
        EXPECT_EQ(TagFinderModel::toneKey(c.power), c.key) << c.power;
        EXPECT_EQ(TagFinderModel::keyFrequency(c.key), c.hz) << c.power;
    }
    EXPECT_EQ(TagFinderModel::keyFrequency(36), 246);
    EXPECT_EQ(TagFinderModel::keyFrequency(12), 62); // 493 / 8 = 61.6
    EXPECT_EQ(TagFinderModel::noteFrequency(13, 3), 0);
    EXPECT_EQ(TagFinderModel::noteFrequency(10, 9), 440);
}

TEST(TagFinderModel, MessagesByteForByte)
{
    QStringList full;
    for (const auto &m : TagFinderModel::fullPowerMessages())
        full << hex(m.data);
    EXPECT_EQ(full, QStringList({"8A 16 04", "8A 1C 03 01 1B"}));
    QStringList step;
    for (const auto &m : TagFinderModel::stepMessages(TagFinderModel::defaultSteps()[0]))
        step << QString::number(m.cmd) + ":" + hex(m.data);
    EXPECT_EQ(step, QStringList({"9:8A 1C 10 01 14", "9:8A 1C 11 01 02", "9:8A 1C 12 01 1B",
                                 "9:8A 1C 05 02 C8 00", "9:80 1C 03 02 A0 0F", "9:8A 12 04"}));
    EXPECT_EQ(hex(TagFinderModel::selectionMessage(QByteArray(1, '\0'), 0).data),
              "99 1C 00 09 00 00 04 00 01 20 00 01 00");
    EXPECT_EQ(hex(TagFinderModel::selectionMessage(QByteArray::fromHex("E00401"), 6).data),
              "99 1C 00 0B 18 00 04 00 01 20 00 01 E0 04 01");
    EXPECT_EQ(hex(TagFinderModel::selectionOptionMessage().data), "A0 1C 0A 04 00 06 01 00");
}

TEST(TagFinderModel, TransitionsWithTheDefaults)
{
    TagFinderModel m;
    const auto switchFor = [&m](int state, bool read, int power) {
        m.setState(state);
        m.tagRead = read;
        return m.powerOff(power).switchTo;
    };
    using S = TagFinderModel;
    // Two steps (the default).
    EXPECT_EQ(switchFor(S::SearchFull, true, 270), 1);
    EXPECT_EQ(switchFor(S::RunStep1, true, 209), 2);
    EXPECT_EQ(switchFor(S::RunStep1, true, 210), 0);
    EXPECT_EQ(switchFor(S::RunStep2, true, 50), 0); // a third step is not chosen
    EXPECT_EQ(switchFor(S::RunStep2, false, 200), 1);
    EXPECT_EQ(switchFor(S::RunStep1, false, 270), -1);
    EXPECT_EQ(switchFor(S::SearchFull, false, 270), 0);
    EXPECT_TRUE(m.powerOff(-1).ignored);
    // One step: a read in step 1 goes no further; no read returns to full.
    m.setStepCount(1);
    EXPECT_EQ(switchFor(S::RunStep1, true, 50), 0);
    EXPECT_EQ(switchFor(S::RunStep1, false, 270), -1);
    EXPECT_EQ(switchFor(S::RunStep3, false, 270), -1);
    m.setStepCount(3);
    EXPECT_EQ(switchFor(S::RunStep2, true, 109), 3);
    EXPECT_EQ(switchFor(S::RunStep3, false, 100), 2);
    // The bar: full at 5 dBm, empty at 30 dBm, beyond it cannot be shown.
    m.tagRead = true;
    EXPECT_DOUBLE_EQ(m.powerOff(50).barFraction, 1.0);
    EXPECT_DOUBLE_EQ(m.powerOff(300).barFraction, 0.0);
    EXPECT_LT(m.powerOff(310).barFraction, 0.0);
    // Only the far side turns the bar red; closer than 5 dBm it stands full.
    for (const auto &[power, red] :
         {std::pair{20, false}, {0, false}, {50, false}, {300, false}, {301, true}, {310, true}})
        EXPECT_EQ(m.powerOff(power).barRed, red) << power;
}
