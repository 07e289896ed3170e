// The tag-data replies: record walks of reply 65, reply 64, lock and AFI
// replies and the serial-number line of a finished tag command.

#include "ReaderTexts.h"
#include "ReplyRig.h"
#include "modDevProps.h"

#include <gtest/gtest.h>

namespace {

// Builds tag replies byte by byte, sends them through the dispatcher and checks the tag lines and
// status messages they leave in the host and desk logs. The three builders each make one record, a
// five-byte header and its payload; records are joined to form the body of reply 65, which is
// walked from front to back, so their order matters. The rig turns tag parsing on and sets the
// device type before a reply arrives, since the type decides how signal strength and type names
// are written.
QByteArray serialRecord(int tagType, const QByteArray &serial, int dataType = 1)
{
    // Starting from a QByteArray makes each + append a byte; chars alone would be added as
    // numbers. A 12-byte serial of type 16 starts 01 10 01 00 0C.
    return QByteArray(1, '\1') + char(tagType) + char(dataType) + char(0) + char(serial.size()) +
           serial;
}

QByteArray infoRecord(int flags, const QByteArray &info)
{
    // The leading 0 and the 0x80 in the data type place mark an info record; the flags stand where
    // other records have the tag type. Flags 1 with 32 03 give 00 01 80 00 02 32 03.
    return QByteArray(1, '\0') + char(flags) + char(0x80) + char(0) + char(info.size()) + info;
}

QByteArray blockRecord(int tagType, int first, int count, const QByteArray &data)
{
    // The header carries the size of one block, so count must not be 0 and must divide the data
    // evenly: 8 bytes in 2 blocks from 128 on give 02 10 02 80 04.
    return QByteArray(1, char(count)) + char(tagType) + char(2) + char(first) +
           char(data.size() / count) + data;
}

struct TagRig : ReplyRig
{
    explicit TagRig(qint32 deviceType = 0x2026)
    {
        useTagReplies();
        rig.state.identity.deviceType = deviceType;
    }
    QStringList lines() const
    {
        // Anchored at the start, so a call that merely contains one of these words further on is
        // left out.
        return host.calls.filter(QRegularExpression("^(serial|data|addSerial)"));
    }
    QStringList status() const { return rig.desk.calls.filter("show"); }
    void reply65(int rst, const QByteArray &records)
    {
        dispatcher.handleMessage(makeReply(65, 0, QByteArray(1, '\0') + char(rst) + records));
    }
};

// Twelve bytes; the first and last eight overlap by four but differ as a whole, so tests can use
// them as two different serials.
const QByteArray kUid = QByteArray::fromHex("E00401020304050607080910");

TEST(TagReplies, SerialNumberRecordWithTagLeft)
{
    TagRig t;
    t.reply65(0x40, serialRecord(16, kUid));
    EXPECT_EQ(t.lines(), QStringList{"serial 16 E00401020304050607080910 <tag left>"});
    // The number in brackets is the reply number in hex: 65 is 0x41.
    EXPECT_EQ(t.status(), QStringList{"showAck 'tag data received (41)' -1"});
    EXPECT_TRUE(t.rig.state.flags.readDone);
    EXPECT_TRUE(t.rig.state.flags.tagDataReceived);
    EXPECT_EQ(t.host.sweepReads, 1);
}

TEST(TagReplies, RssiForms)
{
    struct Case
    {
        qint32 type;
        QByteArray info;
        // Bit 1 stands for signal strength, bit 2 for a 16-bit value after it, bit 4 for a signed
        // 32-bit value.
        int flags;
        QString suffix;
    };
    // 0x2185 reports signed RSSI in tenths, 0x20D5 scaled RSSI, the HF
    // reader two raw bytes.
    const Case cases[] = {
        {0x2185, QByteArray::fromHex("7DFD"), 1, "{-64.3 dBm}"},
        {0x20D5, QByteArray::fromHex("3203"), 1, "{-65 dBm}"},
        {0x2026, QByteArray::fromHex("3203"), 1, "{50/3}"},
        {0x2026, QByteArray::fromHex("32031027"), 3, "{50/3}{10000}"},
        {0x2026, QByteArray::fromHex("FEFFFFFF"), 4, "{-2}"},
        {0x2026, QByteArray::fromHex("FEFF"), 4, "{0}"},
        {0x2026, QByteArray::fromHex("32"), 1, ""},
    };
    // Values come low byte first. 7D FD is 0xFD7D, as a signed number -643, so -64.3; 10 27 is
    // 0x2710 = 10000. Too few bytes for the 32-bit value give {0}, while half a signal strength
    // gives no suffix at all.
    for (const Case &c : cases) {
        TagRig t(c.type);
        t.reply65(0, serialRecord(3, kUid.left(8)) + infoRecord(c.flags, c.info));
        EXPECT_EQ(t.lines(), QStringList{"serial 3 E004010203040506" + c.suffix});
    }
}

TEST(TagReplies, InfoOfTheFirstTransponderStaysForTheNext)
{
    TagRig t;
    t.reply65(0x40, serialRecord(3, kUid.left(8)) + infoRecord(1, QByteArray::fromHex("3203")) +
                        serialRecord(3, kUid.right(8)));
    // The second serial has no info record of its own and still shows {50/3}. Neither line says
    // <tag left>, although 0x40 is set as in the single-serial test.
    EXPECT_EQ(t.lines(),
              (QStringList{"serial 3 E004010203040506{50/3}", "serial 3 0304050607080910{50/3}"}));
}

TEST(TagReplies, SerialWithBlocksTakesTheChipModel)
{
    TagRig t;
    const QByteArray tid = QByteArray::fromHex("E2801105AABBCCDD");
    t.reply65(0, serialRecord(16, kUid.left(8)) + blockRecord(16, 128, 2, tid));
    // In a tag identifier the model is the 12 bits after E2 and the 12-bit designer code: E2 801
    // 105 gives 0x105.
    EXPECT_EQ(t.rig.state.tagRecord.chipModel, 0x105);
    EXPECT_EQ(t.lines(), (QStringList{"addSerial E004010203040506 16",
                                      "data E004010203040506-E2801105AABBCCDD [BLOCK 128]"}));

    TagRig epc;
    epc.host.epc = "urn:epc";
    // Block 129 holds the model's two bytes directly, high byte first, so 01 05 gives the same
    // 0x105.
    epc.reply65(0, serialRecord(16, kUid.left(8)) +
                       blockRecord(16, 129, 1, QByteArray::fromHex("0105")));
    EXPECT_EQ(epc.rig.state.tagRecord.chipModel, 0x105);
    // The host's EPC text replaces the hex data, and the brackets hold a type name in place of the
    // block number.
    EXPECT_EQ(epc.lines().last(),
              "data E004010203040506-urn:epc [" + mox::tagTypeName(-1, 0x2026) + "]");
}

TEST(TagReplies, DataTypeZeroFollowsTheOption)
{
    TagRig on;
    on.reply65(0, serialRecord(3, kUid.left(8), 0));
    EXPECT_EQ(on.lines(), QStringList{"serial 3 E004010203040506"});
    TagRig off;
    off.settings.dataType0Like1 = false;
    off.reply65(0, serialRecord(3, kUid.left(8), 0));
    EXPECT_TRUE(off.lines().isEmpty());
    // With the option off the record is passed over entirely: not even an acknowledgement is
    // shown.
    EXPECT_TRUE(off.status().isEmpty());
}

TEST(TagReplies, BlockDataAlone)
{
    TagRig t;
    t.reply65(0, blockRecord(3, 5, 1, QByteArray::fromHex("41424344")));
    EXPECT_EQ(t.lines(), QStringList{"data 41424344 [BLOCK 5]"});
    TagRig a;
    a.settings.showAscii = true;
    a.reply65(0, blockRecord(3, 5, 1, QByteArray::fromHex("41420144")));
    // The control byte 0x01 becomes a dot, so each byte still takes one place in the text.
    EXPECT_EQ(a.lines(), QStringList{"data AB.D [BLOCK 5]"});
}

TEST(TagReplies, AsciiDisplayUsesTheProgramsCodePage)
{
    // 0x80 is the euro sign in the one code page of the program, not a
    // control character.
    TagRig a;
    a.settings.showAscii = true;
    a.reply65(0, blockRecord(3, 5, 1, QByteArray::fromHex("80E441FF")));
    // 0xE4 and 0xFF read the same in Latin-1; 0x80 is the byte that tells the two code pages
    // apart.
    EXPECT_EQ(a.lines(), QStringList{QStringLiteral("data \u20AC\u00E4A\u00FF [BLOCK 5]")});
}

TEST(TagReplies, Reply64Kinds)
{
    struct Case
    {
        QByteArray data;
        QStringList lines;
    };
    const Case cases[] = {
        {QByteArray::fromHex("0000004D0028") + QByteArray::fromHex("0102030405"),
         {"serial 77 0102030405"}},
        {QByteArray::fromHex("000000460018010203"), {"serial 70 010203"}},
        {QByteArray::fromHex("00000048001801020341424344FF"),
         {"data 010203-41424344FF [" + mox::tagTypeName('H', 0x2026) + "]"}},
        {QByteArray::fromHex("00000048001801020341424344"), {}},
        {QByteArray::fromHex("0000200000200A0B0C0D"),
         {"addSerial 0A0B0C0D 32", "data 0A0B0C0D [Mifare]"}},
        {QByteArray::fromHex("0000200000000A0B0C0D"), {}},
        {QByteArray::fromHex("00000058"), {}},
    };
    // In the rows that give a line, the two bytes before the serial are its length in bits, high
    // byte first: 0028 is 40 bits, so 5 bytes. A length of 0 gives no line, nor does type H with
    // four data bytes behind the serial in place of five.
    for (const Case &c : cases) {
        TagRig t;
        t.dispatcher.handleMessage(makeReply(64, 0, c.data));
        EXPECT_EQ(t.lines(), c.lines) << c.data.toHex().toStdString();
    }
}

TEST(TagReplies, LockAndAfiReplies)
{
    TagRig t;
    t.dispatcher.handleMessage(makeReply(134, 0, {}));
    t.dispatcher.handleMessage(makeReply(134, 0, QByteArray(1, '\1')));
    t.dispatcher.handleMessage(makeReply(134, 0, QByteArray(1, '\0')));
    t.dispatcher.handleMessage(makeReply(134, 0, QByteArray(2, '\0')));
    t.dispatcher.handleMessage(makeReply(135, 0, {}));
    // Five replies give four messages. Length decides first: no data means the lock succeeded, one
    // byte is the security status, and the reply with two bytes leaves no trace.
    EXPECT_EQ(t.status(), (QStringList{"showSuccess 'lock succesful' 7",
                                       "showAck 'security status received (86) LOCKED' 17",
                                       "showAck 'security status received (86) UNLOCKED' 17",
                                       "showSuccess 'AFI changed (87)' 18"}));
    EXPECT_EQ(t.lines(),
              (QStringList{"data security status : LOCKED", "data security status : UNLOCKED"}));
}

TEST(TagReplies, SerialNumberOfAFinishedTagCommand)
{
    TagRig t;
    t.dispatcher.handleMessage(makeReply(132, 0, QByteArray::fromHex("030401020304")));
    t.dispatcher.handleMessage(makeReply(65, 0x24, QByteArray::fromHex("030401020304")));
    t.dispatcher.handleMessage(makeReply(65, 0x83, QByteArray::fromHex("0305010203")));
    // The data is tag type, serial length, serial. The third reply announces five bytes but
    // carries three, so it adds no line.
    EXPECT_EQ(t.lines(),
              (QStringList{"serial 3 01020304[write SUCCESS]", "serial 3 01020304[*read failed]"}));
    TagRig off;
    off.settings.showErrorLines = false;
    off.dispatcher.handleMessage(makeReply(65, 0x24, QByteArray::fromHex("030401020304")));
    EXPECT_TRUE(off.lines().isEmpty());
}

} // namespace
