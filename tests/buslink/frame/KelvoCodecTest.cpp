#include "FrameTestUtil.h"
#include "KelvoCrc.h"
#include "KelvoDecoder.h"
#include "KelvoEncoder.h"
#include "KelvoFrame.h"

#include <gtest/gtest.h>

using namespace frametest;
using Step = KelvoDecoder::Step;

namespace {

struct WorkedExample
{
    const char *name;
    KelvoEncoder::Command command; // ignored when `body` is set
    const char *body;              // a device's reply, built by hand
    bool dummies;
    const char *wire;
};

KelvoEncoder::Command cmd(int c, QByteArray data = {}, bool routing = false, int adr = 0)
{
    KelvoEncoder::Command k;
    k.dst = 0x21;
    k.src = 0x11;
    k.cmd = c;
    k.data = data;
    k.routing = routing;
    k.adr = adr;
    return k;
}

const WorkedExample kExamples[] = {
    {"version request", cmd(2), nullptr, true, "FF FF FD 21 11 02 18 0A FE"},
    {"routed version request", cmd(2, {}, true, 5), nullptr, true,
     "FF FF FD 21 11 32 05 02 0F 2F FE"},
    {"data byte FE", cmd(0x0F, hex("FE")), nullptr, true, "FF FF FD 21 11 0F F8 03 4A 32 FE"},
    {"data bytes FB F8", cmd(0x0F, hex("FB F8")), nullptr, true,
     "FF FF FD 21 11 0F F8 01 F8 00 13 E8 FE"},
    {"CRC low byte stuffed", cmd(0x0F, hex("19")), nullptr, true,
     "FF FF FD 21 11 0F 19 F8 01 A1 FE"},
    {"plain reply", {}, "FB 11 21 02 00 01 02", false, "FB 11 21 02 00 01 02 21 CF FE"},
};

QByteArray bodyOf(const WorkedExample &e)
{
    return e.body ? hex(e.body) : *KelvoEncoder::buildCommandBody(e.command);
}

// The unstuffed frame a receiver must hand over: body, CRC low, high, stop.
QByteArray expectedFrame(const QByteArray &body)
{
    const quint16 crc = KelvoCrc::compute(body);
    return body + QByteArray(1, char(crc & 0xFF)) + QByteArray(1, char(crc >> 8)) + hex("FE");
}

struct Collected
{
    QList<QByteArray> frames;
    QList<Step> drops; // CrcError, TooShort, Oversized, BadEscape
};

Collected decodeChunks(const QList<QByteArray> &chunks,
                       KelvoDecoder::Options options = KelvoDecoder::Options())
{
    KelvoDecoder d(options);
    Collected out;
    for (const QByteArray &chunk : chunks) {
        for (char c : chunk) {
            const Step s = d.push(quint8(c));
            if (s == Step::Frame)
                out.frames.append(d.frame().toByteArray());
            else if (s == Step::CrcError || s == Step::TooShort || s == Step::Oversized ||
                     s == Step::BadEscape)
                out.drops.append(s);
        }
    }
    return out;
}

Collected decodeWhole(const QByteArray &wire,
                      KelvoDecoder::Options options = KelvoDecoder::Options())
{
    return decodeChunks({wire}, options);
}

} // namespace

TEST(KelvoCrc, CheckValueAndTableMatchTheBitwiseStep)
{
    EXPECT_EQ(KelvoCrc::compute("123456789"), 0x2189);
    for (int crc : {0x0000, 0x1234, 0xFFFF, 0x8408})
        for (int b = 0; b < 256; ++b)
            ASSERT_EQ(KelvoCrc::update(quint16(crc), quint8(b)),
                      KelvoCrc::updateBitwise(quint16(crc), quint8(b)));
}

TEST(KelvoCodec, WorkedExamplesEncodeByteForByte)
{
    for (const WorkedExample &e : kExamples) {
        SCOPED_TRACE(e.name);
        KelvoEncoder::Options o;
        o.leadingDummies = e.dummies;
        const QByteArray wire = e.body ? KelvoEncoder::encodeBody(hex(e.body), o)
                                       : *KelvoEncoder::encodeCommand(e.command, o);
        EXPECT_EQ(spaced(wire), spaced(hex(e.wire)));
    }
    // Without dummy bytes the frame begins with its start byte.
    KelvoEncoder::Options bare;
    bare.leadingDummies = false;
    EXPECT_EQ(spaced(*KelvoEncoder::encodeCommand(cmd(2), bare)),
              spaced(hex("FD 21 11 02 18 0A FE")));
}

TEST(KelvoCodec, WorkedExamplesDecodeInEveryChunking)
{
    for (const WorkedExample &e : kExamples) {
        SCOPED_TRACE(e.name);
        const QByteArray wire = hex(e.wire);
        const QByteArray want = expectedFrame(bodyOf(e));

        QList<QList<QByteArray>> chunkings;
        chunkings.append({wire});
        QList<QByteArray> single;
        for (char c : wire)
            single.append(QByteArray(1, c));
        chunkings.append(single);
        for (qsizetype cut = 1; cut < wire.size(); ++cut)
            chunkings.append({wire.left(cut), wire.mid(cut)});
        for (unsigned seed = 1; seed <= 50; ++seed)
            chunkings.append(randomChunks(wire + wire + wire, seed, 5));

        for (const auto &chunks : chunkings) {
            const Collected got = decodeChunks(chunks);
            ASSERT_FALSE(got.frames.isEmpty());
            for (const QByteArray &f : got.frames)
                ASSERT_EQ(spaced(f), spaced(want));
            ASSERT_TRUE(got.drops.isEmpty());
        }
    }
}

TEST(KelvoCodec, PlainReplyYieldsItsFields)
{
    const Collected got = decodeWhole(hex("FF FF FB 11 21 02 00 01 02 21 CF FE"));
    ASSERT_EQ(got.frames.size(), 1);
    const KelvoFrame f = KelvoFrame::decode(got.frames[0], false);
    EXPECT_EQ(f.layout, KelvoFrame::Layout::Plain);
    EXPECT_EQ(f.fields.rxDST, 0x11);
    EXPECT_EQ(f.fields.rxSRC, 0x21);
    EXPECT_EQ(f.fields.rxADR, 0x21);
    EXPECT_EQ(f.fields.rxCMD, 2);
    EXPECT_EQ(f.fields.rxERR, 0);
    EXPECT_EQ(f.fields.rxERR2, 0);
    EXPECT_FALSE(f.fields.RxRouting);
    EXPECT_FALSE(f.isCommand());
    EXPECT_EQ(spaced(f.data), "01 02");
}

TEST(KelvoCodec, EverySingleBitChangeOfAnInsideByteFailsTheCrc)
{
    for (const WorkedExample &e : kExamples) {
        SCOPED_TRACE(e.name);
        const QByteArray good = expectedFrame(bodyOf(e));
        // Inside bytes: DST through CRC high.
        for (qsizetype i = 1; i + 1 < good.size(); ++i) {
            for (int bit = 0; bit < 8; ++bit) {
                QByteArray bad = good;
                bad[i] = char(quint8(bad[i]) ^ (1 << bit));
                const Collected got = decodeWhole(stuffUnstuffedFrame(bad));
                ASSERT_TRUE(got.frames.isEmpty()) << "byte " << i << " bit " << bit;
                ASSERT_EQ(got.drops, QList<Step>{Step::CrcError}) << "byte " << i << " bit " << bit;
            }
        }
    }
}

TEST(KelvoCodec, InsideFFIsSentRawAndReadBack)
{
    const QByteArray wire = *KelvoEncoder::encodeCommand(cmd(0xFF, hex("FF 00")));
    // The dummies, the command and the data carry FF; none of them is escaped.
    EXPECT_EQ(spaced(wire.left(8)), "FF FF FD 21 11 FF FF 00");

    const QByteArray reply = KelvoEncoder::encodeBody(hex("FB 11 21 02 00 FF FF 00"));
    const Collected got = decodeWhole(wire + reply);
    ASSERT_EQ(got.frames.size(), 2);
    EXPECT_EQ(KelvoFrame::decode(got.frames[0], false).fields.rxCMD, 0xFF);
    EXPECT_EQ(spaced(KelvoFrame::decode(got.frames[1], false).data), "FF FF 00");
}

TEST(KelvoCodec, EscapeIndexesAboveThreeByPolicy)
{
    // FB 11 21 02 00 F8 07: the escape stands for 0x07.
    const QByteArray frame = expectedFrame(hex("FB 11 21 02 00 07"));
    QByteArray wire = stuffUnstuffedFrame(frame);
    wire.replace(QByteArray::fromHex("0007"), QByteArray::fromHex("00F807"));
    ASSERT_EQ(wire.count(char(kelvo::Shift)), 1);

    const Collected tavro = decodeWhole(wire);
    ASSERT_EQ(tavro.frames.size(), 1);
    EXPECT_EQ(spaced(tavro.frames[0]), spaced(frame));

    const Collected stelvane = decodeWhole(wire, KelvoDecoder::Options::stelvane());
    EXPECT_TRUE(stelvane.frames.isEmpty());
    EXPECT_EQ(stelvane.drops, QList<Step>{Step::BadEscape});

    // Two shift bytes in a row: 0xF8 for Tavro, a dropped frame for Stelvane;
    // both find the next frame.
    const QByteArray twoShifts =
        stuffUnstuffedFrame(expectedFrame(hex("FB 11 21 02 00 F8")))
            .replace(QByteArray::fromHex("F800"), QByteArray::fromHex("F8F8"));
    const QByteArray next = hex("FB 11 21 02 00 01 02 21 CF FE");
    EXPECT_EQ(decodeWhole(twoShifts + next).frames.size(), 2);
    const Collected s2 = decodeWhole(twoShifts + next, KelvoDecoder::Options::stelvane());
    EXPECT_EQ(s2.drops, QList<Step>{Step::BadEscape});
    ASSERT_EQ(s2.frames.size(), 1);
    EXPECT_EQ(spaced(s2.frames[0]), spaced(next));

    // A frame cut off right after its shift byte, the next frame following at
    // once: Stelvane drops the broken one and reads the next.
    const QByteArray cut = hex("FB 11 21 02 00 F8");
    const Collected s3 = decodeWhole(cut + next, KelvoDecoder::Options::stelvane());
    ASSERT_EQ(s3.frames.size(), 1);
    EXPECT_EQ(spaced(s3.frames[0]), spaced(next));
    KelvoDecoder d(KelvoDecoder::Options::stelvane());
    for (char c : cut)
        d.push(quint8(c));
    EXPECT_EQ(d.push(0xFD), Step::Restarted);
    EXPECT_TRUE(d.inFrame());
    EXPECT_FALSE(d.shiftPending());
    EXPECT_EQ(d.counters().badEscapes, 1u);
}

TEST(KelvoCodec, EscapedStartAndStopBytesAreData)
{
    KelvoDecoder d;
    for (char c : hex("FB 11 F8"))
        d.push(quint8(c));
    EXPECT_TRUE(d.shiftPending());
    EXPECT_EQ(d.push(0xFD), Step::Unescaped); // not a restart
    EXPECT_EQ(d.lastValue(), 0xFD);
    EXPECT_TRUE(d.inFrame());
    EXPECT_EQ(d.counters().restarts, 0u);
}

TEST(KelvoCodec, StartByteMidFrameDropsThePartialFrame)
{
    const QByteArray good = hex("FB 11 21 02 00 01 02 21 CF FE");
    for (const char *partial : {"FB 11 21 02 00", "FD 21", "FB", "FB 11 F8"}) {
        SCOPED_TRACE(partial);
        KelvoDecoder d;
        int frames = 0;
        d.feed(hex(partial) + good, [&](QByteArrayView f) {
            ++frames;
            EXPECT_EQ(spaced(f.toByteArray()), spaced(good));
        });
        // After an escape byte the start byte is data, so that frame goes on
        // and fails its CRC at the stop byte instead.
        if (QByteArray(partial).endsWith("F8")) {
            EXPECT_EQ(frames, 0);
            EXPECT_EQ(d.counters().crcErrors, 1u);
        } else {
            EXPECT_EQ(frames, 1);
            EXPECT_EQ(d.counters().restarts, 1u);
        }
    }
}

TEST(KelvoCodec, MinimumLengths)
{
    struct Case
    {
        const char *body;
        bool tavro;
        bool stelvane;
    };
    const Case cases[] = {
        {"FD 21 11", false, false},    // 6 bytes
        {"FD 21 11 02", true, true},   // 7 bytes
        {"FB 11 21 02", false, true},  // 7 bytes: no error byte
        {"FB 11 21 02 00", true, true} // 8 bytes
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        const QByteArray wire = KelvoEncoder::encodeBody(hex(c.body));
        const Collected t = decodeWhole(wire);
        EXPECT_EQ(t.frames.size(), c.tavro ? 1 : 0);
        EXPECT_EQ(t.drops, c.tavro ? QList<Step>{} : QList<Step>{Step::TooShort});
        EXPECT_EQ(decodeWhole(wire, KelvoDecoder::Options::stelvane()).frames.size(),
                  c.stelvane ? 1 : 0);
    }
}

TEST(KelvoCodec, RoutedRepliesOfTenAndElevenBytes)
{
    // 11 bytes: every field, no data.
    KelvoFrame f = KelvoFrame::decode(expectedFrame(hex("FB 11 21 32 07 05 02 09")), false);
    ASSERT_EQ(f.raw.size(), 11);
    EXPECT_EQ(f.layout, KelvoFrame::Layout::Routed);
    EXPECT_TRUE(f.fields.RxRouting);
    EXPECT_EQ(f.fields.rxMSG, 0x32);
    EXPECT_EQ(f.fields.rxERR, 7);
    EXPECT_EQ(f.fields.rxADR, 5);
    EXPECT_EQ(f.fields.rxCMD, 2);
    EXPECT_EQ(f.fields.rxERR2, 9);
    EXPECT_TRUE(f.data.isEmpty());

    // 10 bytes: the fields are read (ERR2 from the CRC's place), no data.
    f = KelvoFrame::decode(expectedFrame(hex("FB 11 21 32 07 05 02")), false);
    ASSERT_EQ(f.raw.size(), 10);
    EXPECT_TRUE(f.fields.RxRouting);
    EXPECT_EQ(f.fields.rxADR, 5);
    EXPECT_EQ(f.fields.rxCMD, 2);
    EXPECT_EQ(f.fields.rxERR2, f.byteAt(7));
    EXPECT_TRUE(f.data.isEmpty());

    // With data; tagged decoding does not apply to routed frames.
    f = KelvoFrame::decode(expectedFrame(hex("FB 11 21 32 00 05 02 00 AA BB")), true);
    EXPECT_EQ(f.layout, KelvoFrame::Layout::Routed);
    EXPECT_EQ(spaced(f.data), "AA BB");
}

TEST(KelvoCodec, TaggedLayout)
{
    struct Case
    {
        const char *name;
        const char *body;
        bool number;
        int messageNumber, cmd, err, err2;
        const char *data;
    };
    const Case cases[] = {
        {"no element", "FB 11 21 02 03 AA", false, 0, 2, 3, 3, "AA"},
        {"number", "FB 11 21 37 04 09 02 00 AA BB", true, 9, 2, 4, 0, "AA BB"},
        {"'4'", "FB 11 21 34 06 01 02 03 04 02 00 AA", false, 0, 2, 6, 0, "AA"},
        {"number and '4'", "FB 11 21 37 04 09 34 06 01 02 03 04 02 05 AA", true, 9, 2, 6, 5, "AA"},
        // Announced number element without room: fields before it, no data.
        {"number cut short", "FB 11 21 37 04", false, 0, 0, 4, 0, ""},
        // '4' element without room after a number element.
        {"'4' cut short", "FB 11 21 37 04 09 34 06 01 02", true, 9, 0, 4, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const KelvoFrame f = KelvoFrame::decode(expectedFrame(hex(c.body)), true);
        EXPECT_EQ(f.layout, KelvoFrame::Layout::Tagged);
        EXPECT_EQ(f.fields.rxDST, 0x11);
        EXPECT_EQ(f.fields.rxSRC, 0x21);
        EXPECT_EQ(f.fields.rxADR, 0);
        EXPECT_FALSE(f.fields.startIsCommand);
        EXPECT_EQ(f.fields.hasMessageNumber, c.number);
        EXPECT_EQ(f.fields.messageNumber, c.messageNumber);
        EXPECT_EQ(f.fields.rxCMD, c.cmd);
        EXPECT_EQ(f.fields.rxERR, c.err);
        EXPECT_EQ(f.fields.rxERR2, c.err2);
        EXPECT_EQ(spaced(f.data), spaced(hex(c.data)));
    }
    // A command of another master sets the start-is-command flag.
    const KelvoFrame cmdFrame =
        KelvoFrame::decode(expectedFrame(hex("FD 21 11 37 00 01 02 00")), true);
    EXPECT_TRUE(cmdFrame.fields.startIsCommand);
    EXPECT_TRUE(cmdFrame.fields.hasMessageNumber);
}

TEST(KelvoCodec, CommandFrameOfAnotherMaster)
{
    // FD 21 11 0F AA BB: no error byte, so AA is taken as ERR and the data
    // begin at BB.
    const Collected got = decodeWhole(*KelvoEncoder::encodeCommand(cmd(0x0F, hex("AA BB"))));
    ASSERT_EQ(got.frames.size(), 1);
    const KelvoFrame f = KelvoFrame::decode(got.frames[0], false);
    EXPECT_TRUE(f.isCommand());
    EXPECT_FALSE(f.fields.startIsCommand); // only the tagged layout sets it
    EXPECT_EQ(f.fields.rxDST, 0x21);
    EXPECT_EQ(f.fields.rxSRC, 0x11);
    EXPECT_EQ(f.fields.rxMSG, 0x0F);
    EXPECT_EQ(f.fields.rxCMD, 0x0F);
    EXPECT_EQ(f.fields.rxERR, 0xAA);
    EXPECT_EQ(spaced(f.data), "BB");

    // The shortest command: data length would be negative, so none.
    const KelvoFrame bare = KelvoFrame::decode(expectedFrame(hex("FD 21 11 02")), false);
    EXPECT_TRUE(bare.data.isEmpty());
}

TEST(KelvoCodec, OversizedFrameIsDroppedAndCounted)
{
    KelvoDecoder::Options o;
    o.maxFrameBytes = 64;
    KelvoDecoder d(o);
    // A start byte and then no stop byte for far longer than the bound.
    QByteArray noise(1, char(kelvo::StartMessage));
    noise.append(QByteArray(10000, char(0x55)));
    int frames = 0;
    d.feed(noise, [&](QByteArrayView) { ++frames; });
    EXPECT_EQ(d.counters().oversized, 1u);
    EXPECT_FALSE(d.inFrame()); // waits for the next start byte

    // A frame of exactly the bound (start through CRC) still passes; the next
    // one up is dropped. Stuffed bytes count once.
    const QByteArray fits =
        KelvoEncoder::encodeBody(hex("FB 11 21 02 00") + QByteArray(64 - 7, char(kelvo::Stop)));
    const QByteArray tooBig =
        KelvoEncoder::encodeBody(hex("FB 11 21 02 00") + QByteArray(64 - 6, char(kelvo::Stop)));
    d.feed(fits + tooBig + fits, [&](QByteArrayView f) {
        ++frames;
        EXPECT_EQ(f.size(), 65);
    });
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(d.counters().oversized, 2u);

    // The default bound lets the largest message of the system through.
    KelvoDecoder normal;
    const QByteArray big = KelvoEncoder::encodeBody(hex("FB 11 21 02 00") + QByteArray(4096, 'x'));
    EXPECT_EQ(normal.feed(big, nullptr), 1);
}

// Pushing runs of bytes at once stops after each byte whose step is
// reported, with the decoder where single pushes leave it.
TEST(KelvoCodec, RunsStopAtEveryReportedStep)
{
    const QByteArray good = KelvoEncoder::encodeBody(hex("FB 11 21 02 00 FE 05"));
    QByteArray bad = good;
    bad[6] = char(0x06); // a data byte changed: CRC error
    const QByteArray wire = hex("FF 55") + good + bad + hex("FB 11 21") + good.mid(2);
    for (bool reportUnescaped : {false, true}) {
        SCOPED_TRACE(reportUnescaped);
        KelvoDecoder single;
        QList<std::pair<qsizetype, Step>> expected;
        for (qsizetype i = 0; i < wire.size(); ++i) {
            const Step s = single.push(quint8(wire[i]));
            if (s == Step::Frame || s == Step::CrcError ||
                (reportUnescaped && s == Step::Unescaped))
                expected.append({i, s});
        }
        KelvoDecoder runs;
        QList<std::pair<qsizetype, Step>> got;
        QList<QByteArray> frames;
        for (qsizetype at = 0; at < wire.size();) {
            Step s = Step::Ignored;
            at += runs.pushUntilReported(QByteArrayView(wire).sliced(at), s, reportUnescaped);
            if (s == Step::Frame)
                frames.append(runs.frame().toByteArray());
            if (s == Step::Frame || s == Step::CrcError || s == Step::Unescaped)
                got.append({at - 1, s});
        }
        EXPECT_EQ(got, expected);
        EXPECT_EQ(frames, (QList<QByteArray>{expectedFrame(hex("FB 11 21 02 00 FE 05")),
                                             expectedFrame(hex("FB 11 21 02 00 FE 05"))}));
        EXPECT_EQ(runs.counters().crcErrors, 1u);
        EXPECT_EQ(runs.counters().restarts, 1u);
    }
}

TEST(KelvoCodec, EncoderRefusesValuesOutsideAByte)
{
    for (auto change : {+[](KelvoEncoder::Command &c) { c.dst = 256; },
                        +[](KelvoEncoder::Command &c) { c.src = -1; },
                        +[](KelvoEncoder::Command &c) { c.cmd = 300; },
                        +[](KelvoEncoder::Command &c) {
                            c.routing = true;
                            c.adr = 256;
                        }}) {
        KelvoEncoder::Command c = cmd(2);
        change(c);
        EXPECT_FALSE(KelvoEncoder::encodeCommand(c).has_value());
    }
    // A routing address outside a byte does not matter while routing is off.
    KelvoEncoder::Command c = cmd(2);
    c.adr = 999;
    EXPECT_TRUE(KelvoEncoder::encodeCommand(c).has_value());

    // Raw addresses (the configuration program's form) cannot carry a value
    // that must be stuffed.
    KelvoEncoder::Options raw;
    raw.stuffAddresses = false;
    c = cmd(2);
    EXPECT_EQ(spaced(*KelvoEncoder::encodeCommand(c, raw)), "FF FF FD 21 11 02 18 0A FE");
    c.dst = 0xFE;
    EXPECT_FALSE(KelvoEncoder::encodeCommand(c, raw).has_value());
    EXPECT_TRUE(KelvoEncoder::encodeCommand(c).has_value());
    EXPECT_TRUE(KelvoEncoder::encodeBody(QByteArray()).isEmpty());
}
