// The bus devices' logic on a loopback bus control (each sent frame comes
// straight back as a command) with a stepping clock: baud codes, scan
// settings and their recent list, the set-address message, the polling
// slots, the detection loop, the bus window's status strip and the one-byte
// configuration request.

#include "BusDevices.h"
#include "BusWindowLogic.h"
#include "KelvoTestFrames.h"
#include "ReaderRig.h"
#include "SetAddressMessage.h"
#include "TestSupport.h"
#include "modPolling.h"

#include "CHob.h"
#include "CIniFile.h"
#include "modHob.h"

#include <gtest/gtest.h>

namespace {

// Joins the tested parts to one ReaderRig, so that frames, clock, cancel flag and message boxes
// can all be read or set from a test. The services and the presenter hold addresses inside this
// object, so a LogicRig must stay where it was built: a copy's services would still point into the
// first one.
struct LogicRig
{
    LogicRig()
        : ini(testsupport::freshDir(QStringLiteral("busdevices-logic")) +
              QStringLiteral("/tavro.ini"))
    {
        BusDevices::Services s;
        s.cancel = &rig.cancel;
        s.clock = &rig.clock;
        s.ini = &ini;
        hobConfig.setServices({.clock = &rig.clock});
        // Stands in for the message box: it records "title: text" and returns at once. answer is
        // read at the time of the call, so a test can change it between two questions.
        s.presenter = [this](const QString &text, const QString &title, int) {
            boxes << title + ": " + text;
            return answer;
        };
        devices.setServices(s);
    }

    // The commands sent, with their destination: "fd 3f 11 0b".
    QStringList sent() const { return rig.sentHex(); }

    // The order of the members matters. hobConfig and devices take references to rig.sender,
    // rig.commands and hob in their initializers, so those must be declared first; destruction
    // then runs in reverse, users before what they use.
    ReaderRig rig{25};
    CIniFile ini;
    CHob hob;
    modHob hobConfig{hob, rig.sender};
    BusDevices devices{rig.sender, rig.commands, hobConfig};
    QStringList boxes;
    int answer = MsgBox::Yes;
};

} // namespace

TEST(modPolling, BaudCodesAndTheirTexts)
{
    // The codes are not consecutive, and 0, 5 and 48 give the same 9600 as code 1, so a rate
    // cannot be turned back into the one code it came from.
    const QList<std::pair<int, QString>> table = {
        {0, "9600"}, {1, "9600"},  {2, "19200"},   {3, "28800"},   {4, "38400"},
        {5, "9600"}, {6, "57600"}, {12, "115200"}, {24, "230400"}, {48, "9600"}};
    for (const auto &[code, text] : table) {
        EXPECT_EQ(modPolling::baudText(code), text) << code;
        EXPECT_EQ(modPolling::baudRate(code), text.toInt()) << code;
    }
    EXPECT_EQ(modPolling::settingsText(2), QStringLiteral("19200,n,8,1"));
}

TEST(ScanSettings, StoredFormAndCaption)
{
    // The stored form is decimal and the caption shows the addresses in hex: 0x21 is stored as 33
    // and 0x3F as 63. The third value is the baud code, here 1 for 9600, and the last the interval
    // in ms.
    const ScanSettings s{0x21, 0x3F, 1, 250};
    EXPECT_EQ(s.toIniString(), QStringLiteral("33,63,1,250"));
    EXPECT_EQ(s.caption(), QStringLiteral("21 - 3F, 9600bps, 250ms"));
    const QList<std::pair<QString, QString>> table = {
        {"33,63,0,1000", "21 - 3F, all baudrates, 1000ms"},
        {"63,33,3,100", "3F - 21, 28800, 100ms"},
        {"33,63,24,5000", "21 - 3F, 230400bps, 5000ms"},
        {"33,63,7,250", "21 - 3F, ???, 250ms"},
        {"33,63", "21 - 3F, all baudrates, 0ms"},
        {" 33.6 , 63x,6", "22 - 3F, 57600, 0ms"},
    };
    for (const auto &[line, caption] : table)
        EXPECT_EQ(ScanSettings::iniStringToCaption(line), caption) << line.toStdString();
    EXPECT_EQ(ScanSettings::fromIniString(QStringLiteral("33,63,1,250")), s);
}

TEST(ScanSettings, AValueOutside16BitsStopsWithTheErrorBox)
{
    QStringList boxes;
    const auto presenter = [&](const QString &text, const QString &, int) {
        boxes << text;
        return MsgBox::Ok;
    };
    // 70000 is above 32767, the largest signed 16-bit value. Parsing ends at that field: the 33
    // read before it is kept, while the valid 1 and 250 after it are not read and stay 0.
    const ScanSettings s = ScanSettings::fromIniString(QStringLiteral("33,70000,1,250"), presenter);
    EXPECT_EQ(s, (ScanSettings{33, 0, 0, 0}));
    EXPECT_EQ(boxes, QStringList{"Error 6 (Overflow) in iniStringToScanSettings(frmPolling)"});
}

TEST(RecentScanSettings, EqualSettingsMoveToTheTopAndTenAreStored)
{
    LogicRig r;
    RecentScanSettings &recent = r.devices.recent;
    recent.loadRecentScanSettings(r.ini);
    EXPECT_TRUE(recent.menuCaptions().isEmpty());
    // The same settings twice must leave one line, as the second call finds the entry and moves it
    // to the top instead of adding it.
    recent.rememberScanSettings({0x21, 0x3F, 1, 250}, r.ini);
    recent.rememberScanSettings({0x21, 0x3F, 1, 250}, r.ini);
    EXPECT_EQ(recent.lines(), QStringList{"33,63,1,250"});
    EXPECT_EQ(r.ini.GetString("ScanSettings", "Recent1", ""), QStringLiteral("33,63,1,250"));
    // Adds ten new entries ending at 0x22 to 0x2B. With the 21 - 3F entry from above the list
    // holds eleven, newest first, so that oldest one is now last.
    for (int i = 1; i <= 10; ++i)
        recent.rememberScanSettings({0x21, qint16(0x21 + i), 1, 250}, r.ini);
    EXPECT_EQ(recent.lines().size(), 11);
    EXPECT_EQ(recent.menuCaptions().first(), QStringLiteral("21 - 2B, 9600bps, 250ms"));
    EXPECT_EQ(recent.menuCaptions().last(), QStringLiteral("21 - 3F, 9600bps, 250ms"));
    // The tenth line is the loop's first entry, i = 1: 0x21 + 1 is 0x22, or 34. The eleventh stays
    // in memory only, so Recent11 has no key and the default "none" comes back.
    EXPECT_EQ(r.ini.GetString("ScanSettings", "Recent10", ""), QStringLiteral("33,34,1,250"));
    EXPECT_EQ(r.ini.GetString("ScanSettings", "Recent11", "none"), QStringLiteral("none"));
    // entry() counts from 1, so entry(1) is the newest line, the one menuCaptions() gives first.
    EXPECT_EQ(recent.entry(1), (ScanSettings{0x21, 0x2B, 1, 250}));

    // The window opened again reads the ten stored lines.
    RecentScanSettings reopened;
    reopened.loadRecentScanSettings(r.ini);
    EXPECT_EQ(reopened.lines().size(), 10);
    EXPECT_EQ(reopened.lines().first(), QStringLiteral("33,43,1,250"));
}

TEST(SetAddressMessage, SerialNumberAndTypeLeastSignificantFirst)
{
    // Seven bytes: four for the serial number, two for the type, one for the address. "12345678"
    // becomes 78 56 34 12 and "2046" becomes 46 20. Short texts are filled with zeros at the high
    // end, so "1234" gives 34 12 00 00. fromHex skips the spaces in the expected texts.
    const QList<std::tuple<QString, QString, int, QByteArray>> table = {
        {"12345678", "2046", 0x3F, QByteArray::fromHex("78563412462 03f")},
        {"1234", "2026", 0x21, QByteArray::fromHex("3412000026 2021")},
        {"", "", 0x01, QByteArray::fromHex("00000000 0000 01")},
        // Longer texts keep their least significant bytes: the fields never
        // shift into each other.
        {"AB12345678", "12046", 0x22, QByteArray::fromHex("78563412 4620 22")},
    };
    for (const auto &[serial, type, address, bytes] : table)
        EXPECT_EQ(SetAddressMessage::build(serial, type, address).toHex(' '), bytes.toHex(' '))
            << serial.toStdString();
}

TEST(SetAddressMessage, GoesToAddressZeroAndKeepsTheDestination)
{
    LogicRig r;
    SetAddressMessage::send(r.rig.sender, QStringLiteral("12345678"), QStringLiteral("2046"), 0x3F);
    // The second byte of a sent frame is its destination, here 00. Only this frame goes there: the
    // control's own destination reads 0x3F afterwards, so later commands are not sent to address
    // 0.
    EXPECT_EQ(r.sent(), QStringList{"fd 00 11 04 78 56 34 12 46 20 3f"});
    EXPECT_EQ(r.rig.dc.txDST(), 0x3F);
}

TEST(BusPolling, RoundRobinStartsAfterTheSlotPolledLast)
{
    LogicRig r;
    BusPolling &p = r.devices.polling;
    p.setSlotChecked(2, true);
    p.setSlotChecked(5, true);
    // A slot starts with an address of its own, 0x22 for slot 2 and 0x25 for slot 5.
    EXPECT_EQ(p.pollAddresses(2), 0x22);
    // Switching polling on sends the first poll at once, without waiting for the timer. That is
    // why the three ticks below end with four frames: 22, 25, 22, 25.
    p.setPolling(true);
    p.tick();
    p.tick();
    p.tick();
    EXPECT_EQ(r.sent(), (QStringList{"fd 22 11 0b", "fd 25 11 0b", "fd 22 11 0b", "fd 25 11 0b"}));
    EXPECT_FALSE(p.pollInProgress());
    // Unchecking the slot being polled clears its mark; only 2 is left.
    EXPECT_EQ(p.markedSlot(), 5);
    p.setSlotChecked(5, false);
    // With the mark at 0 the search for the next checked slot has no last slot to start after.
    // Slot 2 is the only one left, so both ticks poll 22.
    EXPECT_EQ(p.markedSlot(), 0);
    p.tick();
    p.tick();
    EXPECT_EQ(r.sent().mid(4), (QStringList{"fd 22 11 0b", "fd 22 11 0b"}));
    // No slot checked: nothing is sent, the mark stays off.
    p.setAllSlots(false);
    p.tick();
    EXPECT_EQ(r.sent().size(), 6);
    EXPECT_EQ(p.markedSlot(), 0);
    EXPECT_TRUE(p.selectAllEnabled());
    EXPECT_FALSE(p.unselectAllEnabled());
    p.setPolling(false);
    // A tick that arrives after polling was switched off must not start the timer again.
    p.tick();
    EXPECT_FALSE(p.timerPolling().isActive());
}

TEST(BusPolling, ThePollDoesNotStopTheUserSchedule)
{
    LogicRig r;
    BusPolling &p = r.devices.polling;
    p.setSlotChecked(1, true);
    // Drops what the set-up may have recorded, so the check below sees only calls made by the poll
    // itself.
    r.rig.desk.calls.clear();
    p.setPolling(true);
    EXPECT_FALSE(r.rig.desk.calls.contains(QStringLiteral("stopUserSchedule")));
    // A single poll asked for directly does stop the user schedule, unlike the poll of a slot.
    // CurrentDestination resolves to the control's destination, which is 3f in the second frame.
    modPolling::pollAddress(r.rig.sender, modPolling::CurrentDestination);
    EXPECT_TRUE(r.rig.desk.calls.contains(QStringLiteral("stopUserSchedule")));
    EXPECT_EQ(r.sent(), (QStringList{"fd 21 11 0b", "fd 3f 11 0b"}));
    p.stopPolling();
}

TEST(BusPolling, SlotsAndIntervalSurviveAReopenThroughKelvo)
{
    LogicRig r;
    BusPolling &p = r.devices.polling;
    p.selectSlotAddress(3, 0x3A);
    p.setSlotChecked(3, true);
    p.setSlotChecked(16, true);
    // Takes the number at the start of the text and leaves the unit, so the file later holds
    // "2000".
    p.applyPollCycle(QStringLiteral("2000 ms"));
    EXPECT_EQ(p.pollCycleMs(), 2000);
    p.savePollSlots(r.ini);
    p.savePollCycle(r.ini);
    EXPECT_EQ(r.ini.GetString("Kelvo", "pAddress3", ""), QStringLiteral("3A"));
    // Slot 16 was never given an address, so 31 is its default. 0x30 is passed over, as its low
    // nibble is zero.
    EXPECT_EQ(r.ini.GetString("Kelvo", "pAddress16", ""), QStringLiteral("31"));
    EXPECT_EQ(r.ini.GetNumber("Kelvo", "pReader3", 0), 1);
    // A slot that is not checked leaves no pReader key, so the default "gone" comes back.
    EXPECT_EQ(r.ini.GetString("Kelvo", "pReader4", "gone"), QStringLiteral("gone"));
    EXPECT_EQ(r.ini.GetString("Kelvo", "PollCycle", ""), QStringLiteral("2000"));

    // A new object on the same sender: it shares no slot state with p, so the values checked below
    // can only come from the ini file.
    BusPolling again(r.rig.sender);
    again.loadPollSlots(r.ini);
    again.loadPollCycle(r.ini);
    EXPECT_EQ(again.pollAddresses(3), 0x3A);
    EXPECT_EQ(again.pollAddresses(16), 0x31);
    EXPECT_EQ(again.countCheckedSlots(), 2);
    EXPECT_EQ(again.pollCycleMs(), 2000);
    // A text without a number keeps the interval.
    again.applyPollCycle(QStringLiteral("fast"));
    EXPECT_EQ(again.pollCycleMs(), 2000);
}

TEST(BusPolling, TheDetectionListFillsTheSlots)
{
    LogicRig r;
    BusPolling &p = r.devices.polling;
    p.setSlotChecked(9, true);
    p.takeDetectionList({"2B", "3A", "40"});
    EXPECT_EQ(p.pollAddresses(1), 0x2B);
    EXPECT_EQ(p.pollAddresses(2), 0x3A);
    // 40 is no list entry: slot 3 stays unchecked.
    EXPECT_EQ(p.pollAddresses(3), 0);
    // The two are slots 1 and 2. Slot 9, checked before the call, is no longer among them: taking
    // over a list replaces the earlier choice instead of adding to it.
    EXPECT_EQ(p.countCheckedSlots(), 2);
    p.dropOnSlot(7, QStringLiteral("25"));
    EXPECT_EQ(p.pollAddresses(7), 0x25);
}

TEST(DeviceDetection, AddressesWithLowNibbleZeroAreSkippedAndRangesMayRunDown)
{
    LogicRig r;
    DeviceDetection &d = r.devices.detection;
    // The range holds one address and its low nibble is zero, so nothing is left to ask and the
    // scan ends without a frame.
    d.scanDevices(0x30, 0x30, 0, 1, 1);
    EXPECT_TRUE(r.sent().isEmpty());
    EXPECT_FALSE(d.detectionRunning());
    // Runs down from 0x32 to 0x2E: five addresses less 0x30 give four frames. The scan changes the
    // destination for its requests and puts 0x3F back at the end.
    d.scanDevices(0x32, 0x2E, 0, 1, 1);
    EXPECT_EQ(r.sent(), (QStringList{"fd 32 11 02", "fd 31 11 02", "fd 2f 11 02", "fd 2e 11 02"}));
    EXPECT_EQ(r.rig.dc.txDST(), 0x3F);
    EXPECT_EQ(d.baudCodeAt(0), 0);
    // The argument is a position in the list of rates, not a baud code: position 5 gives code 12,
    // which is 115200. Position 6 gives code 24 only once the high rates are switched on, and 0
    // before that.
    EXPECT_EQ(d.baudCodeAt(5), 12);
    EXPECT_EQ(d.baudCodeAt(6), 0);
    d.setHighBaudrates(true);
    EXPECT_EQ(d.baudCodeAt(6), 24);
}

TEST(BusWindowLogic, TheStatusStripShowsRateAndDestination)
{
    LogicRig r;
    BusWindowLogic logic(r.devices, {&r.ini, &r.rig.desk, {}});
    r.rig.dc.setTxDST(0x2A);
    BusWindowLogic::Status s = logic.showBusStatus();
    // The loopback control keeps its stored settings text.
    EXPECT_EQ(s.baudLabel, QStringLiteral("baud rate : 9600bps"));
    EXPECT_EQ(s.checkedSpeed, QStringLiteral("9600"));
    EXPECT_EQ(s.deviceLabel, QStringLiteral("current device : 2A"));
    EXPECT_EQ(s.checkedAddress, QStringLiteral("2A"));
    // 0x21 to 0x3F are 31 addresses; without 0x30 there are 30.
    EXPECT_EQ(BusWindowLogic::addressCaptions().size(), 30);
    EXPECT_EQ(BusWindowLogic::speedCaptions(false).size(), 5);
    EXPECT_EQ(BusWindowLogic::speedCaptions(true).last(), QStringLiteral("230400"));

    // A change of device must reach three places: the ini file, the bus control and the desk's
    // display.
    logic.setCurrentDevice(0x2B);
    EXPECT_EQ(r.ini.GetNumber("Kelvo", "dst", 0), 0x2B);
    EXPECT_EQ(r.rig.dc.txDST(), 0x2B);
    EXPECT_TRUE(r.rig.desk.calls.contains(QStringLiteral("showDst")));
}

TEST(BusWindowLogic, SetAsCurrentDeviceAsksOnlyWhenTheRatesDiffer)
{
    LogicRig r;
    BusWindowLogic logic(r.devices, {&r.ini, &r.rig.desk, r.devices.services().presenter});
    // A row as the version parser hands it over, found at 9600 from 0x21.
    r.rig.dc.receiveBytes(testsupport::plainReply(2, QByteArray(10, '\0')));
    // No argument carries the address 0x21, so the reply has to be received before this call for
    // the row to show it.
    r.devices.pollingShowVersion(0x2026, 0, "00000001", "00001", "line");
    DeviceDetection &d = r.devices.detection;
    ASSERT_EQ(d.rows().size(), 1);
    EXPECT_EQ(d.rows().first().adr, QStringLiteral("21"));
    EXPECT_EQ(d.rows().first().bps, QStringLiteral("9600"));

    // The same rate: nothing is asked, the destination changes.
    logic.setAsCurrentDevice(0);
    EXPECT_TRUE(r.boxes.isEmpty());
    EXPECT_EQ(r.rig.dc.txDST(), 0x21);

    // Another rate asks; No keeps the rate, the destination changes.
    r.rig.dc.setTxDST(0x3F);
    r.rig.dc.keepSettings(QStringLiteral("19200,n,8,1"), false);
    ASSERT_EQ(r.rig.dc.settings(), QStringLiteral("19200,n,8,1"));
    r.answer = MsgBox::No;
    // The destination changes although the rates still differ. The missing settings key shows that
    // neither keepSettings() with false nor the answer No wrote a rate.
    logic.setAsCurrentDevice(0);
    ASSERT_EQ(r.boxes.size(), 1);
    EXPECT_EQ(r.boxes.first(), QStringLiteral("warning : baudrate conflict: ") +
                                   BusWindowLogic::baudConflictText("9600", "19200"));
    EXPECT_EQ(r.rig.dc.txDST(), 0x21);
    EXPECT_EQ(r.ini.GetString("Kelvo", "settings", "none"), QStringLiteral("none"));
    // Cancel changes nothing at all.
    r.rig.dc.setTxDST(0x3F);
    r.answer = MsgBox::Cancel;
    logic.setAsCurrentDevice(0);
    EXPECT_EQ(r.rig.dc.txDST(), 0x3F);
    // Yes stores the row's rate and reloads the bus settings.
    r.answer = MsgBox::Yes;
    logic.setAsCurrentDevice(0);
    EXPECT_EQ(r.ini.GetString("Kelvo", "settings", ""), QStringLiteral("9600,n,8,1"));
    EXPECT_TRUE(r.rig.desk.calls.contains(QStringLiteral("loadKelvoSettings")));
    EXPECT_EQ(
        BusWindowLogic::baudConflictText("9600", "19200"),
        QStringLiteral("The selected device uses a baudrate of 9600 bps.\t\t\r\nTavro "
                       "currently uses 19200 bps.\r\n\r\nChange baudrate of Tavro to 9600 ?"));
}

TEST(ConfigReaderChange, NothingChangedSendsNothing)
{
    LogicRig r;
    ConfigReaderChange &cfg = r.devices.configReader;
    cfg.load();
    cfg.currentAddress = 0x22;
    cfg.currentBaudrate = 1;
    // Both values equal the present ones, so there is nothing to ask or send, and bOk stays false.
    cfg.ok(0x22, 1);
    EXPECT_FALSE(cfg.bOk);
    EXPECT_TRUE(r.sent().isEmpty());
    EXPECT_TRUE(r.boxes.isEmpty());
    // A present rate the list lacks selects nothing: no baud-rate change.
    cfg.currentBaudrate = 24;
    cfg.ok(0x22, -1);
    EXPECT_TRUE(r.sent().isEmpty());
    EXPECT_EQ(cfg.currentBaudrate, 24);
}

TEST(ConfigReaderChange, AFailedAddressChangeSkipsTheBaudChange)
{
    LogicRig r;
    ConfigReaderChange &cfg = r.devices.configReader;
    cfg.load();
    cfg.currentAddress = 0x22;
    cfg.currentBaudrate = 1;
    cfg.serialNumberHex = QStringLiteral("1234");
    cfg.DeviceType = QStringLiteral("2026");
    cfg.ok(0x2A, 2);
    // The set-address message goes to the present address 22 here, not to address 0, and carries
    // the new address 2a as its last byte. The loopback returns only the frame itself and no
    // device confirms it, so the change counts as failed and no baud-rate frame follows.
    EXPECT_EQ(r.sent(), QStringList{"fd 22 11 04 34 12 00 00 26 20 2a"});
    EXPECT_EQ(r.boxes, (QStringList{"change address: ok to change address to 2A?",
                                    "ERROR: failed to change address !"}));
    // The requested address and rate are taken over and bOk is set even though the device did not
    // confirm the change.
    EXPECT_EQ(cfg.currentAddress, 0x2A);
    EXPECT_EQ(cfg.currentBaudrate, 2);
    EXPECT_TRUE(cfg.bOk);
}

TEST(ConfigReaderChange, AnAddressChangeAnsweredNoStillSendsTheBaudChangeToTheNewAddress)
{
    LogicRig r;
    ConfigReaderChange &cfg = r.devices.configReader;
    cfg.load();
    cfg.BaudrateChangeMode = 1;
    cfg.currentAddress = 0x22;
    cfg.currentBaudrate = 1;
    int asked = 0;
    // Changes the presenter alone and keeps the other services, by working on a copy. The new
    // presenter uses r and asked by reference, which live until the test ends; s is gone once the
    // outer lambda returns and must not be used inside it.
    r.devices.setServices([&] {
        BusDevices::Services s = r.devices.services();
        s.presenter = [&](const QString &text, const QString &title, int) {
            r.boxes << title + ": " + text;
            // The first question is the address change and gets No; the baud-rate question after
            // it gets Yes.
            return ++asked == 1 ? MsgBox::No : MsgBox::Yes;
        };
        return s;
    }());
    cfg.ok(0x2A, 3);
    // The frame goes out twice because the first try gets no confirmation. After the second the
    // error box comes, and the destination is set back to 0x3F.
    EXPECT_EQ(r.sent(), (QStringList{"fd 2a 11 0a 03 03", "fd 2a 11 0a 03 03"}));
    EXPECT_EQ(r.boxes.last(), QStringLiteral("ERROR: failed to change baudrate !"));
    EXPECT_EQ(r.rig.dc.txDST(), 0x3F);
}

TEST(modHob, TheOneByteRequestTriesAsOftenAsAskedAndRefusesANestedCall)
{
    LogicRig r;
    modHob &req = r.hobConfig;
    EXPECT_FALSE(req.requestConfigByte(6, 0x40, 300, 0));
    EXPECT_TRUE(r.sent().isEmpty());
    // Starts as true, so that false below proves that the nested call really ran and was refused.
    bool nested = true;
    // Runs inside the send of the outer request, while that one is still waiting. A nested request
    // that got through would add its own frames to the three expected below.
    r.rig.onSend = [&] { nested = req.requestConfigByte(6, 0x40, 300, 5); };
    EXPECT_FALSE(req.requestConfigByte(6, 0x40, 300, 3));
    EXPECT_FALSE(nested);
    EXPECT_EQ(r.sent(),
              (QStringList{"fd 3f 11 09 06 40", "fd 3f 11 09 06 40", "fd 3f 11 09 06 40"}));
    // Each try waited its time-out on the clock.
    const QList<qint64> at = r.rig.sendTimes();
    EXPECT_GE(at[1] - at[0], 300);
    EXPECT_LT(at[1] - at[0], 400);
    // A reply of another index keeps it waiting; its own index ends it.
    int replies = 0;
    // The first reply carries index 2 and the second index 6. configReceived is reset before each,
    // so a value left by an earlier reply cannot end the wait. Two sends are enough although
    // twenty are allowed: three frames from above and these two make five.
    r.rig.onSend = [&] {
        r.rig.state.lastReply.configReceived = -1;
        r.rig.dc.receiveBytes(
            testsupport::plainReply(9, QByteArray::fromHex(++replies == 1 ? "0203" : "0604")));
    };
    EXPECT_TRUE(req.requestConfigByte(6, 0x40, 300, 20));
    EXPECT_EQ(r.sent().size(), 5);
}

namespace {

// Records the windows and boxes the quick search asks for, in order, so a test can compare the
// whole sequence. type and open are plain fields that a test sets before start(); by default a UDP
// connection is open.
struct LogicQuickHost : QuickSearchHost
{
    QStringList calls;
    ConnectionType type = ConnectionUdp;
    bool open = true;
    bool connectionOpen() const override { return open; }
    ConnectionType connectionType() const override { return type; }
    QString portToolTip() const override { return QStringLiteral("tip"); }
    void showNoPortSelected() override { calls << "noPort"; }
    void showNoAnswer() override { calls << "noAnswer"; }
    void showQuickDetectError() override { calls << "quickDetectError"; }
    void hideSearchWindow() override { calls << "hide"; }
    void showSearchWindow() override { calls << "show"; }
    void closeSearchWindow() override { calls << "close"; }
};

void useHost(LogicRig &r, LogicQuickHost &host)
{
    BusDevices::Services s = r.devices.services();
    // Only the pointer is stored, so the host must still exist whenever a search runs. The other
    // services are kept, as s is a copy of the present ones.
    s.quickSearchHost = &host;
    r.devices.setServices(s);
}

} // namespace

TEST(QuickSearch, UdpSendsNothingAndReportsNoAnswerEvenAfterACancelledScan)
{
    LogicRig r;
    LogicQuickHost host;
    useHost(r, host);
    r.rig.cancel.cancelRequested = true; // left by a cancelled detection
    r.devices.quickSearch.start();
    EXPECT_TRUE(r.sent().isEmpty());
    // The search window is hidden while the search runs and shown again after a failure. The
    // cancel flag left over must not cut this sequence short.
    EXPECT_EQ(host.calls, (QStringList{"hide", "noAnswer", "show"}));
}

TEST(QuickSearch, NoConnectionOrLoopbackShowsTheNoPortBox)
{
    LogicRig r;
    LogicQuickHost host;
    useHost(r, host);
    host.open = false;
    r.devices.quickSearch.start();
    host.open = true;
    host.type = ConnectionLoopback;
    r.devices.quickSearch.start();
    // Both starts end at the first check: no "hide" is recorded, so the search window is left as
    // it was.
    EXPECT_EQ(host.calls, (QStringList{"noPort", "noPort"}));
    EXPECT_TRUE(r.sent().isEmpty());
}

TEST(QuickSearch, TcpAsksOnceAndStoresNoRate)
{
    LogicRig r;
    LogicQuickHost host;
    useHost(r, host);
    host.type = ConnectionTcp;
    // The device answers during the wait.
    r.rig.onSend = [&] {
        // onSend also runs for the version request sent after the search. The check keeps the
        // device from being added a second time then.
        if (r.devices.quickSearch.quickSearchRunning())
            r.devices.quickSearchAddDevice(0x2026, 0, 0x2C, QStringLiteral("line"));
    };
    // The rates run from the highest to the lowest. Over TCP they are not tried one by one: a
    // single request goes to address 0.
    const QList<int> rates = QuickSearch::rates(true);
    EXPECT_EQ(rates.first(), 230400);
    EXPECT_EQ(rates.last(), 9600);
    r.devices.quickSearch.start();
    EXPECT_EQ(r.sent().first(), QStringLiteral("fd 00 11 02"));
    EXPECT_EQ(r.rig.dc.txDST(), 0x2C);
    EXPECT_TRUE(r.rig.desk.calls.contains(QStringLiteral("showDst")));
    EXPECT_FALSE(r.rig.desk.calls.contains(QStringLiteral("loadKelvoSettings")));
    // The 2 s wait ran on the clock: the version request to the device
    // followed it.
    const QList<qint64> at = r.rig.sendTimes();
    ASSERT_EQ(at.size(), 2);
    // Shows that the search waits the full time even though the device answered at once.
    EXPECT_GE(at[1] - at[0], QuickSearch::TcpWaitMs);
    EXPECT_EQ(r.sent().last(), QStringLiteral("fd 2c 11 02"));
    EXPECT_EQ(host.calls.last(), QStringLiteral("close"));
}
