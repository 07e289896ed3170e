/*
 * Checks the reader commands by what leaves them: bus frames caught on the loopback, ASCII lines
 * written to the fake port, and calls logged by the fake desk. A test builds a fresh ReaderRig,
 * sets the device type, protocol mode, keys or window answers, and then runs an operation, since
 * these settings decide what is sent. No reader answers by itself. Where an operation should see a
 * version reply, the test sets the flag from onSend; otherwise the wait has to run out on the
 * rig's clock.
 */
#include "CIniFile.h"
#include "ReaderRig.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Eight different bytes, so a shortened serial number can be recognised in a frame: the 0x203C
// write below carries just e0 04 01.
const QByteArray kSerial = QByteArray::fromHex("e004010203040506");

// The four numbers all differ, so two swapped fields would show in the frame: a write sends them
// as 02 01 03 04, in the order count, type, first block, block size. The data must fill the
// blocks, here 2 x 4 = 8 bytes.
TagCommand tagCommand()
{
    TagCommand c;
    c.blockCount = 2;
    c.tagType = 1;
    c.firstBlock = 3;
    c.blockSize = 4;
    c.serialNumber = kSerial;
    c.data = QByteArray::fromHex("a1a2a3a4b1b2b3b4");
    return c;
}

// Frames the text as the ASCII protocol sends it, with the start byte 02 in front and CR LF
// behind: "+" becomes 02 2b 0d 0a.
QByteArray asciiLine(const char *text)
{
    return QByteArray("\x02") + QByteArray(text) + QByteArray("\r\n");
}

// Every operation of the command library in each protocol mode: the exact
// frames (head without CRC and stop byte) or lines that go out.
TEST(ReaderCommands, EveryOperationSendsItsBytes)
{
    using Op = std::function<void(ReaderCommands &)>;
    // One operation in one mode. An empty frames or lines list is a demand too: nothing may go out
    // that way. With both empty, the operation must stay silent in that mode, as
    // requestFreeChannels does in ASCII mode.
    struct Case
    {
        const char *name;
        Op op;
        // Decides how much of a serial number goes into a tag frame: for 0x2026 a read carries all
        // eight bytes, for 0x203C none.
        qint32 deviceType;
        bool bus;
        QStringList frames;
        QList<QByteArray> lines;
    };
    // Three device types stand for the different frame shapes. A tag write carries the full serial
    // number for 0x2101 but three bytes for 0x203C, and the lock header value is padded to eight
    // bytes for 0x2026 and to three for 0x203C.
    const qint32 hf = 0x2026;
    const qint32 boj = 0x203C;
    const qint32 uhf = 0x2101;
    // Uses the same blank-separated form as sentHex, so it can be appended to an expected frame as
    // it is.
    const QString serial = QString::fromLatin1(kSerial.toHex(' '));
    // Some rows break the usual pattern of a frame in bus mode and a line in ASCII mode.
    // setReaderMode sends its bus frame in both modes, and sendAsciiL writes nothing in bus mode.
    // Its number goes out as two upper-case hex digits, so 5 gives "L05" and 0x1F gives "L1F". The
    // parameter reads send a version request first, so they expect two frames.
    const Case cases[] = {
        {"softTriggerOn",
         [](ReaderCommands &c) { c.softTriggerOn(); },
         hf,
         true,
         {"fd 3f 11 85 ff"},
         {}},
        {"softTriggerOn",
         [](ReaderCommands &c) { c.softTriggerOn(); },
         hf,
         false,
         {},
         {asciiLine("+")}},
        {"softTriggerOff",
         [](ReaderCommands &c) { c.softTriggerOff(); },
         hf,
         true,
         {"fd 3f 11 85 00"},
         {}},
        {"softTriggerOff",
         [](ReaderCommands &c) { c.softTriggerOff(); },
         hf,
         false,
         {},
         {asciiLine("-")}},
        {"requestReaderStatus",
         [](ReaderCommands &c) { c.requestReaderStatus(); },
         hf,
         true,
         {"fd 3f 11 0d"},
         {}},
        {"requestReaderStatus",
         [](ReaderCommands &c) { c.requestReaderStatus(); },
         hf,
         false,
         {},
         {asciiLine("D")}},
        {"requestFreeChannels",
         [](ReaderCommands &c) { c.requestFreeChannels(); },
         hf,
         true,
         {"fd 3f 11 11"},
         {}},
        {"requestFreeChannels",
         [](ReaderCommands &c) { c.requestFreeChannels(); },
         hf,
         false,
         {},
         {}},
        {"requestHfDiagnosis",
         [](ReaderCommands &c) { c.requestHfDiagnosis(5); },
         hf,
         true,
         {"fd 3f 11 11 05"},
         {}},
        {"requestHfDiagnosis",
         [](ReaderCommands &c) { c.requestHfDiagnosis(5); },
         hf,
         false,
         {},
         {}},
        {"requestVersion",
         [](ReaderCommands &c) { c.requestVersion(); },
         hf,
         true,
         {"fd 3f 11 02"},
         {}},
        {"requestVersion",
         [](ReaderCommands &c) { c.requestVersion(); },
         hf,
         false,
         {},
         {asciiLine("V")}},
        {"requestVersionAt",
         [](ReaderCommands &c) { c.requestVersionAt(0x25); },
         hf,
         true,
         {"fd 25 11 02"},
         {}},
        {"requestVersionAt",
         [](ReaderCommands &c) { c.requestVersionAt(0x25); },
         hf,
         false,
         {},
         {}},
        {"setReaderMode",
         [](ReaderCommands &c) { c.setReaderMode(2); },
         hf,
         true,
         {"fd 3f 11 0a 02"},
         {}},
        {"setReaderMode",
         [](ReaderCommands &c) { c.setReaderMode(2); },
         hf,
         false,
         {"fd 3f 11 0a 02"},
         {}},
        {"rfOn", [](ReaderCommands &c) { c.rfOn(); }, hf, true, {"fd 3f 11 81 ff"}, {}},
        {"rfOn", [](ReaderCommands &c) { c.rfOn(); }, hf, false, {}, {asciiLine("F1")}},
        {"rfOff", [](ReaderCommands &c) { c.rfOff(); }, hf, true, {"fd 3f 11 81 00"}, {}},
        {"rfOff", [](ReaderCommands &c) { c.rfOff(); }, hf, false, {}, {asciiLine("F2")}},
        {"rfReset", [](ReaderCommands &c) { c.rfReset(); }, hf, true, {"fd 3f 11 81 01"}, {}},
        {"rfReset", [](ReaderCommands &c) { c.rfReset(); }, hf, false, {}, {asciiLine("F3")}},
        {"digitalOutputOn",
         [](ReaderCommands &c) { c.digitalOutputOn(); },
         hf,
         true,
         {"fd 3f 11 0f ff 10"},
         {}},
        {"digitalOutputOn",
         [](ReaderCommands &c) { c.digitalOutputOn(); },
         hf,
         false,
         {},
         {asciiLine("A0FF")}},
        {"digitalOutputOff",
         [](ReaderCommands &c) { c.digitalOutputOff(); },
         hf,
         true,
         {"fd 3f 11 0f 00 10"},
         {}},
        {"digitalOutputOff",
         [](ReaderCommands &c) { c.digitalOutputOff(); },
         hf,
         false,
         {},
         {asciiLine("A000")}},
        {"sendAsciiL",
         [](ReaderCommands &c) { c.sendAsciiL(5); },
         boj,
         false,
         {},
         {asciiLine("L05")}},
        {"sendAsciiL",
         [](ReaderCommands &c) { c.sendAsciiL(0x1F); },
         boj,
         false,
         {},
         {asciiLine("L1F")}},
        {"sendAsciiL", [](ReaderCommands &c) { c.sendAsciiL(0x1F); }, boj, true, {}, {}},
        {"sendAsciiLAt0",
         [](ReaderCommands &c) { c.sendAsciiLAt0(); },
         boj,
         false,
         {},
         {asciiLine("L@0")}},
        {"sendAsciiLAt0", [](ReaderCommands &c) { c.sendAsciiLAt0(); }, boj, true, {}, {}},
        {"readParameters",
         [](ReaderCommands &c) { c.readParameters(5); },
         hf,
         true,
         {"fd 3f 11 02", "fd 3f 11 09 05 41"},
         {}},
        {"readParameters", [](ReaderCommands &c) { c.readParameters(5); }, hf, false, {}, {}},
        {"readParametersChecked",
         [](ReaderCommands &c) { c.readParametersChecked(7); },
         hf,
         true,
         {"fd 3f 11 02", "fd 3f 11 09 07 41"},
         {}},
        {"readConfiguration",
         [](ReaderCommands &c) { c.readConfiguration(); },
         hf,
         true,
         {"fd 3f 11 02", "fd 3f 11 09 02 41"},
         {}},
        {"readConfiguration",
         [](ReaderCommands &c) { c.readConfiguration(); },
         hf,
         false,
         {},
         {asciiLine("GFF00")}},
        {"resetToFactorySettings",
         [](ReaderCommands &c) { c.resetToFactorySettings(); },
         hf,
         true,
         {"fd 3f 11 09 02 3e"},
         {}},
        {"resetToFactorySettings",
         [](ReaderCommands &c) { c.resetToFactorySettings(); },
         hf,
         false,
         {},
         {asciiLine("R")}},
        {"resetReader", [](ReaderCommands &c) { c.resetReader(); }, hf, true, {"fd 3f 11 01"}, {}},
        {"resetReader", [](ReaderCommands &c) { c.resetReader(); }, hf, false, {}, {}},
        {"requestInventory",
         [](ReaderCommands &c) { c.requestInventory(); },
         hf,
         true,
         {"fd 3f 11 82 00"},
         {}},
        {"requestInventory",
         [](ReaderCommands &c) { c.requestInventory(); },
         hf,
         false,
         {},
         {asciiLine("I")}},
        {"busReadTag",
         [](ReaderCommands &c) { c.busReadTag(tagCommand()); },
         hf,
         true,
         {"fd 3f 11 83 02 01 03 " + serial},
         {}},
        {"busReadTag",
         [](ReaderCommands &c) { c.busReadTag(tagCommand()); },
         boj,
         true,
         {"fd 3f 11 83 02 01 03"},
         {}},
        {"busWriteTag",
         [](ReaderCommands &c) { c.busWriteTag(tagCommand()); },
         uhf,
         true,
         {"fd 3f 11 84 02 01 03 04 " + serial + " a1 a2 a3 a4 b1 b2 b3 b4"},
         {}},
        {"busWriteTag",
         [](ReaderCommands &c) { c.busWriteTag(tagCommand()); },
         boj,
         true,
         {"fd 3f 11 84 02 01 03 04 e0 04 01 a1 a2 a3 a4 b1 b2 b3 b4"},
         {}},
        {"busWriteLockHeader",
         [](ReaderCommands &c) { c.busWriteLockHeader(QStringLiteral("1234")); },
         hf,
         true,
         {"fd 3f 11 84 01 01 02 04 00 00 00 00 00 00 12 34"},
         {}},
        {"busWriteLockHeader",
         [](ReaderCommands &c) { c.busWriteLockHeader(QStringLiteral("1234")); },
         boj,
         true,
         {"fd 3f 11 84 01 01 02 04 00 12 34"},
         {}},
        {"busReadSub",
         [](ReaderCommands &c) { c.busReadSub(kSerial, 9); },
         hf,
         true,
         {"fd 3f 11 83 01 01 09 " + serial},
         {}},
        {"busReadSecurityStatus",
         [](ReaderCommands &c) { c.busReadSecurityStatus(kSerial); },
         hf,
         true,
         {"fd 3f 11 83 01 01 02 " + serial},
         {}},
        {"busReadAfi",
         [](ReaderCommands &c) { c.busReadAfi(kSerial); },
         hf,
         true,
         {"fd 3f 11 83 01 01 04 " + serial},
         {}},
        {"busSetModeValue",
         [](ReaderCommands &c) { c.busSetModeValue(7); },
         hf,
         true,
         {"fd 3f 11 0a 03 07"},
         {}},
        {"busResetBB",
         [](ReaderCommands &c) { c.busResetBB(); },
         uhf,
         true,
         {"fd 3f 11 01 bb bb"},
         {}},
        {"busTriggerOn",
         [](ReaderCommands &c) { c.busTriggerOn(); },
         hf,
         true,
         {"fd 3f 11 85 ff"},
         {}},
        {"busTriggerOff",
         [](ReaderCommands &c) { c.busTriggerOff(); },
         hf,
         true,
         {"fd 3f 11 85 00"},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.bus ? " bus" : " ascii"));
        // A new rig for each case keeps frames, lines and a set version flag from leaking into the
        // next one.
        ReaderRig rig(20);
        rig.state.identity.deviceType = c.deviceType;
        rig.state.busMode = c.bus;
        // A reader that answers the version request.
        rig.onSend = [&rig] {
            // Byte 3 is the command, as in "fd 3f 11 02". Setting the flag inside the send means
            // the reply is already there when the operation starts to wait, so the parameter reads
            // go straight on to their second frame.
            if (rig.dc.currentFrame().byteAt(3) == 2)
                rig.state.flags.versionReceived = true;
        };
        c.op(rig.commands);
        // The whole lists are compared, so an additional or repeated frame fails the case as much
        // as a wrong byte.
        EXPECT_EQ(rig.sentHex(), c.frames);
        EXPECT_EQ(rig.desk.asciiWritten, c.lines);
        // The destination must be the usual one after each operation, also after
        // requestVersionAt(0x25), whose frame went to 0x25. Otherwise the next command would go to
        // the wrong device.
        EXPECT_EQ(rig.dc.txDST(), 0x3F);
    }
}

TEST(ReaderCommands, VersionRequestWithTheZeroKeyGoesToAddressZero)
{
    ReaderRig rig;
    // The key is looked up when the request is made. Held down, it turns the address byte from 3f
    // to 00 for that request alone; the second one, after release, goes to 3f again.
    rig.desk.keysDown.insert(Qt::Key_0);
    rig.commands.requestVersion();
    rig.desk.keysDown.clear();
    rig.commands.requestVersion();
    EXPECT_EQ(rig.sentHex(), (QStringList{"fd 00 11 02", "fd 3f 11 02"}));
    EXPECT_EQ(rig.dc.txDST(), 0x3F);
    // The old version display is removed before anything else happens, so a missing answer cannot
    // leave a stale version on screen.
    EXPECT_EQ(rig.desk.calls.mid(0, 2), (QStringList{"versionsTipHide", "clearVersionLabel"}));
}

TEST(ReaderCommands, VersionRequestAtAnAddressWhileRouting)
{
    ReaderRig rig;
    // With routing on, the frame still goes to 3f and carries command 32, followed by the wanted
    // address 25 and the real command 02. Without routing the same call sends "fd 25 11 02".
    rig.state.routing = {true, 0x21};
    rig.commands.requestVersionAt(0x25);
    EXPECT_EQ(rig.sentHex(), QStringList{"fd 3f 11 32 25 02"});
    EXPECT_EQ(rig.dc.txDST(), 0x3F);
    // The address given to the call is used for that request alone, and the stored remote address
    // 0x21 has to survive it.
    EXPECT_EQ(rig.state.routing.remoteAddress, 0x21);
}

TEST(ReaderCommands, ReadingParametersFollowsShiftTypeAndConfigurationProgram)
{
    // The inputs that decide where a parameter read ends up: the device type, the shift key, and
    // three answers the fake windows give.
    struct Case
    {
        const char *name;
        qint32 type;
        bool shift;
        // Whether the windows report the configuration program as available.
        bool stelvane;
        // What the "tool missing" message returns; true lets the read go on all the same.
        bool goOn;
        // What configurationEnable returns. It opens the direct way for 0x2072, but not for 0x2101
        // or 0x20A6.
        bool configEnable;
        QStringList frames;
        QString call; // a call that must have happened
    };
    // Shift skips the version request and reads at once; the other rows send it first. After that
    // 0x2026 is read directly, 0x2046 asks for the concentrator configuration, and 0x2101 starts
    // the program or, if there is none, shows the message. When a row expects one frame, the
    // parameter read must not follow.
    const Case cases[] = {
        {"shift: at once", 0x2101, true, false, false, false, {"fd 3f 11 09 02 41"}, {}},
        {"hf reader", 0x2026, false, false, false, false, {"fd 3f 11 02", "fd 3f 11 09 02 41"}, {}},
        {"uhf: configuration program",
         0x2101,
         false,
         true,
         false,
         false,
         {"fd 3f 11 02"},
         "startStelvane"},
        {"uhf: program missing",
         0x2101,
         false,
         false,
         false,
         false,
         {"fd 3f 11 02"},
         "showConfigToolMissing"},
        {"uhf: missing, shift at the message",
         0x2101,
         false,
         false,
         true,
         false,
         {"fd 3f 11 02", "fd 3f 11 09 02 41"},
         "showConfigToolMissing"},
        {"uhf: configured directly",
         0x2072,
         false,
         true,
         false,
         true,
         {"fd 3f 11 02", "fd 3f 11 09 02 41"},
         {}},
        // The Gen2 readers' configuration has no window here.
        {"gen2: configuration program though the firmware allows direct configuration",
         0x2101,
         false,
         true,
         false,
         true,
         {"fd 3f 11 02"},
         "startStelvane"},
        {"gen2: program missing though the firmware allows direct configuration",
         0x2101,
         false,
         false,
         false,
         true,
         {"fd 3f 11 02"},
         "showConfigToolMissing"},
        {"hf puck", 0x20A6, false, true, false, true, {"fd 3f 11 02"}, "startStelvane"},
        {"concentrator",
         0x2046,
         false,
         false,
         false,
         true,
         {"fd 3f 11 02"},
         "requestHobConfiguration"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // No onSend is set, so the version request stays unanswered and the rows also show that
        // the operation goes on without a reply.
        ReaderRig rig(50);
        rig.state.identity.deviceType = c.type;
        rig.desk.shift = c.shift;
        rig.desk.stelvane = c.stelvane;
        rig.desk.configToolGoOn = c.goOn;
        rig.desk.configEnable = c.configEnable;
        rig.commands.readParameters(2);
        EXPECT_EQ(rig.sentHex(), c.frames);
        // A named call just has to be somewhere in the log; its position and the other calls are
        // not compared.
        if (!c.call.isEmpty()) {
            EXPECT_TRUE(rig.desk.calls.contains(c.call));
        }
    }
}

TEST(ReaderCommands, VersionAndWaitGivesUpSilentlyAfterOneSecond)
{
    ReaderRig rig(50);
    rig.state.identity.deviceType = 0x2026;
    rig.commands.requestVersionAndWait();
    // The wait is measured on the rig's clock, not in real time. The upper bound leaves room for a
    // few steps of 50 beyond the 1000 ms at which it gives up.
    EXPECT_GE(rig.clock.peek(), 1000);
    EXPECT_LT(rig.clock.peek(), 1200);
    // Without a reply the known device type must stay, because later commands choose their frames
    // by it.
    EXPECT_EQ(rig.state.identity.deviceType, 0x2026);
    EXPECT_TRUE(rig.desk.calls.contains(QStringLiteral("busyCursor 1")));
    // The busy cursor has to be taken back on the timeout path as well, and as the last call, so
    // nothing is reported after giving up.
    EXPECT_EQ(rig.desk.calls.last(), QStringLiteral("busyCursor 0"));
}

TEST(ReaderCommands, ResetOverUsbRunsTheResetProcedure)
{
    ReaderRig rig;
    // The connection type alone adds the extra step: the reset frame goes out as usual, and the
    // USB procedure comes last in the log.
    rig.desk.type = ConnectionUsb;
    rig.commands.resetReader();
    EXPECT_EQ(rig.sentHex(), QStringList{"fd 3f 11 01"});
    EXPECT_EQ(rig.desk.calls.last(), QStringLiteral("usbResetProcedure"));
}

TEST(ReaderCommands, StatusRequestClearsTheStatusWindowUnlessTheNoiseMonitorRuns)
{
    for (bool noise : {false, true}) {
        ReaderRig rig;
        // The status window must count as shown, or there would be no text to clear in either
        // round and the noise monitor would make no difference.
        rig.desk.statusShown = true;
        rig.desk.noiseOpen = noise;
        rig.commands.requestReaderStatus();
        // An open noise monitor keeps the window text, while the reader status is cleared first in
        // both rounds.
        EXPECT_EQ(rig.desk.calls.contains(QStringLiteral("clearStatusWindowText")), !noise);
        EXPECT_EQ(rig.desk.calls.first(), QStringLiteral("clearReaderStatus"));
    }
}

TEST(ReaderCommands, HexToTagBlock)
{
    struct Case
    {
        qint32 type;
        int tagType;
        const char *hex;
        const char *block;
    };
    // Device type and tag type together give the block length, and short input is filled with
    // zeros. For 0x2026 "1234" is filled on the left to 8 bytes, or to 4 for tag type 20. For
    // 0x2101 types 16 and 11 are filled on the right to 12 bytes, while 13 and 18 are filled on
    // the left to 16 and 6. Tag type 16 means 8 bytes on 0x2046. Input that is too long loses its
    // end: nine bytes become the first eight.
    const Case cases[] = {
        {0x2026, 0, "1234", "0000000000001234"},
        {0x2026, 20, "1234", "00001234"},
        {0x2026, 0, "112233445566778899", "1122334455667788"},
        {0x2101, 16, "1234", "123400000000000000000000"},
        {0x2101, 11, "1234", "123400000000000000000000"},
        {0x2101, 13, "1234", "00000000000000000000000000001234"},
        {0x2101, 18, "1234", "000000001234"},
        {0x203F, 1, "1234", "0000000000001234"},
        {0x203C, 0, "11223344", "112233"},
        {0x2036, 0, "12", "000012"},
        {0x2046, 16, "1234", "0000000000001234"},
    };
    for (const Case &c : cases) {
        ReaderRig rig;
        rig.state.identity.deviceType = c.type;
        EXPECT_EQ(rig.commands.hexToTagBlock(QString::fromLatin1(c.hex), c.tagType).toHex(),
                  QByteArray(c.block))
            << c.type << " " << c.tagType << " " << c.hex;
    }
}

TEST(ReaderCommands, QuickSearchAndAdoptingAFoundDevice)
{
    ReaderRig rig;
    CIniFile ini(testsupport::freshDir(QStringLiteral("adopt")) + QStringLiteral("/tavro.ini"));
    // These services replace the rig's set: the host stays the same desk, and the ini file is
    // added, which the rig does not supply.
    ReaderCommands::Services s;
    s.host = &rig.desk;
    s.ini = &ini;
    rig.commands.setServices(s);
    // Drops what was logged so far, because the whole list is compared at the end.
    rig.desk.calls.clear();
    rig.commands.setBusDestination(0x2A);
    EXPECT_EQ(rig.dc.txDST(), 0x2A);
    // The fallback is 0, so 0x2A can come from the file alone. The destination has to change both
    // in the control and in the stored settings.
    EXPECT_EQ(ini.GetNumber(QStringLiteral("Kelvo"), QStringLiteral("dst"), 0), 0x2A);
    rig.commands.setBusBaudRate(QStringLiteral("38400"));
    EXPECT_EQ(ini.GetString(QStringLiteral("Kelvo"), QStringLiteral("settings"), QString()),
              QStringLiteral("38400,n,8,1"));
    // The tip still reads 9600 although 38400 was stored, because the fake loadKelvoSettings logs
    // the call and loads nothing.
    EXPECT_EQ(rig.desk.calls,
              (QStringList{"showDst", "loadKelvoSettings", "tip 9600,n,8,1 [Kelvo]", "showPort"}));
}

TEST(ReaderCommands, CommandNames)
{
    EXPECT_EQ(ReaderCommands::commandName(2), QStringLiteral("version"));
    EXPECT_EQ(ReaderCommands::commandName(136), QStringLiteral("tag functions"));
    // A number without a name gives an empty string, even for a command in use: 13 is 0x0d, the
    // status request.
    EXPECT_EQ(ReaderCommands::commandName(13), QString());
}

} // namespace
