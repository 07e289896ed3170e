// The version reply: the reader identity, the version line and where it goes.

#include "CIniFile.h"
#include "ReplyRig.h"
#include "modReaderName.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Sends version replies through the dispatcher and checks three results: the reader identity, the
// version line and the calls that spread it to the windows. The tests start from one ten-byte
// reply and vary its type, length or error code. For a Gen2 reader the line can wait for a second
// exchange that fetches the region, so those tests answer the request from inside the send hook.
// Settings, the mimicry table and the host's polling or search mode must be set before the reply,
// because they are applied while it is handled.
const QByteArray kMox210 = QByteArray::fromHex("78563412262023010102");

// The base reply holds, each low byte first, the serial number 0x12345678, type 0x2026, firmware
// 0x0123 and hardware 0x0201. The type sits in bytes 4 and 5. Writing to d detaches the copy, so
// the shared constant stays as it is.
QByteArray withType(quint16 type)
{
    QByteArray d = kMox210;
    d[4] = char(type & 0xFF);
    d[5] = char(type >> 8);
    return d;
}

TEST(VersionReply, FillsTheIdentityAndShowsTheLine)
{
    ReplyRig r;
    r.dispatcher.handleMessage(makeReply(2, 0, kMox210));
    const ReaderIdentity &id = r.rig.state.identity;
    EXPECT_TRUE(r.rig.state.flags.versionReceived);
    EXPECT_EQ(id.deviceType, 0x2026);
    EXPECT_EQ(id.deviceTypeHex, "2026");
    EXPECT_EQ(id.firmwareVersion, 0x0123);
    EXPECT_EQ(id.hardwareVersion, 0x0201);
    EXPECT_EQ(id.serialNumberHex, "12345678");
    EXPECT_EQ(id.serialNumberDec, "305419896");
    EXPECT_EQ(id.regionCode, -1);
    // The bracket shows the last five digits of the decimal serial number: 305419896 becomes
    // 19896.
    EXPECT_EQ(r.host.label, "2026-V01.23-02.01 [#19896] MOX210");
    EXPECT_EQ(r.rig.desk.calls.filter("show"), QStringList{"showAck 'version received' 16"});
    // The long-range reader keeps its status window and noise monitor.
    EXPECT_EQ(r.host.calls.mid(1),
              (QStringList{"label 2026-V01.23-02.01 [#19896] MOX210", "updateUiState",
                           "applyStatusWindow", "filter 0", "makeInvalid", "unload 1", "tip MOX210",
                           "unload 2", "broadcast 3"}));
    // The change flag is down again once the reply is handled; the identical reply below must not
    // count as a new type.
    EXPECT_FALSE(id.deviceTypeChanged);

    // The same reply again changes nothing: no enabling rules, no invalidation.
    r.host.calls.clear();
    // The log was cleared just before, so what is missing below is missing from this second reply
    // and not from the first.
    r.dispatcher.handleMessage(makeReply(2, 0, kMox210));
    EXPECT_FALSE(r.host.calls.contains("updateUiState"));
    EXPECT_FALSE(r.host.calls.contains("makeInvalid"));
}

TEST(VersionReply, LineVariants)
{
    struct Case
    {
        QByteArray data;
        int err;
        bool serial;
        QString line;
        qint32 subType;
    };
    // A model name follows the ten fixed bytes. All eight characters give the full name and
    // sub-type 2; cut by one, to 17 bytes, the reply falls back to BOJ90 and sub-type 0.
    QByteArray boj = withType(0x203C) + QByteArray("BOJ90H64");
    const Case cases[] = {
        {withType(0x1234), 0, true, "1234-V01.23-02.01 [#19896] ", 0},
        {withType(0x2026), 0x34, false, "BOOTLOADER!2026-V01.23-02.01 MOX210", 0},
        {boj, 0, false, "203C-V01.23-02.01 BOJ90H64", 2},
        {boj.left(17), 0, false, "203C-V01.23-02.01 BOJ90", 0},
        {withType(0x20BB), 0, false, "20BB-V01.23-02.01 QN2", 0},
    };
    for (const Case &c : cases) {
        ReplyRig r;
        r.settings.showSerialNumberInVersion = c.serial;
        r.dispatcher.handleMessage(makeReply(2, c.err, c.data));
        // An unknown type such as 0x1234 has no name, so its line ends in the blank that would
        // stand before it.
        EXPECT_EQ(r.host.label, c.line);
        EXPECT_EQ(r.rig.state.identity.deviceSubType, c.subType) << c.line.toStdString();
        if (c.err == 0x34) {
            EXPECT_EQ(r.rig.desk.calls.filter("show"),
                      QStringList{"showAck 'bootloader version received' 16"});
        }
    }
}

TEST(VersionReply, ShortReplyIsIgnored)
{
    ReplyRig r;
    // Nine bytes, one fewer than the fixed part needs: the whole reply is dropped, and no field is
    // filled from the bytes that did arrive.
    r.dispatcher.handleMessage(makeReply(2, 0, kMox210.left(9)));
    EXPECT_FALSE(r.rig.state.flags.versionReceived);
    EXPECT_TRUE(r.host.label.isEmpty());
    EXPECT_EQ(r.rig.state.identity.deviceType, 0);
}

TEST(VersionReply, MimicryKeepsTheOwnDigitsAndBorrowsTypeAndName)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("tavro.ini");
    {
        // The file object lives in its own block so that it is closed, and its text written to
        // disk, before the ini reader opens the same path.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Mimicry]\n4711=2026\nzz=1\n");
    }
    ReplyRig r;
    // The table must be loaded before the reply arrives. Key and value are hex types: a reader
    // that reports 0x4711 is treated as 0x2026.
    r.mimic.load(CIniFile(path));
    r.settings.showSerialNumberInVersion = false;
    r.dispatcher.handleMessage(makeReply(2, 0, withType(0x4711)));
    EXPECT_EQ(r.rig.state.identity.deviceType, 0x2026);
    // The number type is the borrowed one, but the hex text, and with it the start of the line,
    // keeps what the reader really sent.
    EXPECT_EQ(r.rig.state.identity.deviceTypeHex, "4711");
    EXPECT_EQ(r.host.label, "4711-V01.23-02.01 MOX210");
}

TEST(VersionReply, Gen2ReaderWaitsForItsRegion)
{
    ReplyRig r;
    r.dispatcher.handleMessage(makeReply(2, 0, withType(0x20D5)));
    // The label stays empty and a timer is started instead; the line is shown once the region is
    // known.
    EXPECT_TRUE(r.host.label.isEmpty());
    EXPECT_EQ(r.host.calls.filter("region"), QStringList{"regionTimer"});
    EXPECT_EQ(r.rig.desk.calls.filter("show"), QStringList{"showAck 'version received' 16"});
    EXPECT_FALSE(r.host.calls.contains("broadcast 3"));

    // The region reply comes while the request waits.
    r.rig.onSend = [&] {
        r.dispatcher.handleMessage(makeReply(9, 0, QByteArray::fromHex("8f0341")));
    };
    r.version.queryRegionCode();
    EXPECT_EQ(r.rig.sentHex(), QStringList{"fd 3f 11 09 8f 41"});
    EXPECT_EQ(r.rig.state.identity.regionCode, 3);
    // Region 3 adds the name at the end. This form of the line also drops the V and the hardware
    // version, unlike the one shown when no region is requested.
    EXPECT_EQ(r.host.label, "20D5-01.23 [#19896] JOM250  /  YEQ25 (Singapore)");
    EXPECT_TRUE(r.host.calls.contains("uhfConfig 20d5 123"));

    // Two bytes are no region.
    r.rig.onSend = [&] {
        r.dispatcher.handleMessage(makeReply(9, 0, QByteArray::fromHex("8f00")));
    };
    r.version.queryRegionCode();
    // The code was 3 before, so -1 shows that an answer without a region clears the old value and
    // does not keep it.
    EXPECT_EQ(r.rig.state.identity.regionCode, -1);
    EXPECT_EQ(r.host.label, "20D5-01.23 [#19896] JOM250  /  YEQ25");
}

TEST(VersionReply, Gen2WithoutRegionRequestShowsTheLineAtOnce)
{
    ReplyRig r;
    r.settings.requestRegionCode = false;
    r.dispatcher.handleMessage(makeReply(2, 0, withType(0x20D5)));
    EXPECT_EQ(r.host.label, "20D5-V01.23-02.01 [#19896] JOM250  /  YEQ25");
    EXPECT_TRUE(r.host.calls.contains("unload 0")) << "UHF type closes the reader settings";
}

TEST(VersionReply, PollingRunAndQuickSearchLeaveTheWindowsAlone)
{
    ReplyRig r;
    r.host.pollingRun = true;
    r.dispatcher.handleMessage(makeReply(2, 0, kMox210));
    // The filter would also let broadcast, unload and tip through; their absence is the point: a
    // polling run gets its own entry and leaves the windows alone.
    EXPECT_EQ(r.host.calls.filter(QRegularExpression("^(label|polling|broadcast|unload|tip)")),
              (QStringList{"label 2026-V01.23-02.01 [#19896] MOX210",
                           "polling 2026 0 12345678 19896 2026-V01.23-02.01 [#19896] MOX210"}));

    ReplyRig q;
    q.host.quickSearch = true;
    q.dispatcher.handleMessage(makeReply(2, 0, kMox210));
    // Quick search goes further than a polling run: the label is not set either, and no
    // acknowledgement is shown.
    EXPECT_EQ(q.host.calls.filter(QRegularExpression("^(label|quick|broadcast|unload|tip)")),
              QStringList{"quick 2026 0 63 2026-V01.23-02.01 [#19896] MOX210"});
    EXPECT_TRUE(q.rig.desk.calls.filter("show").isEmpty());
}

TEST(VersionReply, AsciiVersionText)
{
    ReplyRig r;
    // The first six digits are the firmware, 0x010203, the next four the type, 0x2026. The label
    // takes the text unchanged.
    r.version.versionAnzeigen("0102032026 HF");
    EXPECT_EQ(r.rig.state.identity.firmwareVersion, 0x010203);
    EXPECT_EQ(r.rig.state.identity.deviceType, 0x2026);
    EXPECT_EQ(r.host.label, "0102032026 HF");
    r.version.versionAnzeigen("short");
    // A text too short for these fields still replaces the label, but the type known from before
    // stays.
    EXPECT_EQ(r.rig.state.identity.deviceType, 0x2026);
    EXPECT_EQ(r.host.label, "short");
}

TEST(ReaderModelName, NamesAndRegions)
{
    EXPECT_EQ(modReaderName::readerModelName(0x2026, 0), "MOX210");
    // Region 0 is a real region, Europe, and not a sign for none; that is -1. A code without a
    // name, such as 7 below, leaves the plain model name, and so does a reader that has no region.
    EXPECT_EQ(modReaderName::readerModelName(0x20D5, 0), "JOM250  /  YEQ25 (Europe)");
    EXPECT_EQ(modReaderName::readerModelName(0x21F3, 6), "ZUB100 (Korea)");
    EXPECT_EQ(modReaderName::readerModelName(0x21F3, 7), "ZUB100");
    EXPECT_EQ(modReaderName::readerModelName(0x204C, 0), "");
    EXPECT_EQ(modReaderName::regionSuffix(-1), "");
}

} // namespace
