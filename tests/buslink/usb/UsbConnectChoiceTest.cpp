/*
 * Drives the choice of a USB radio over a fake library: start() either settles on a radio at once
 * or leaves it to select() and connect(), and cancel() ends the choice without one. The outcome is
 * read from bOk and closed on the choice, and from the device id and serial number it leaves in
 * modUSB. The library, the ini file and the modUSB object are shared by the parts under test, so
 * radios and stored values have to be in place before start() is called.
 */
#include "UsbConnectChoice.h"
#include "CIniFile.h"
#include "FakeUsbLibrary.h"
#include "TestSupport.h"
#include "modSarn.h"
#include "modUSB.h"

#include <gtest/gtest.h>

namespace {

struct ChoiceFixture : ::testing::Test
{
    FakeUsbLibrary lib;
    modSarn sarn{lib};
    CIniFile ini{testsupport::freshDir(QStringLiteral("choice")) + QStringLiteral("/tavro.ini")};
    modUSB usb{ini};
    bool connectionOpen = false;
    // The lambda reads connectionOpen at each call, so a test can open or close the connection
    // between start() and search().
    UsbConnectChoice choice{sarn, usb, [this] { return connectionOpen; }};

    ChoiceFixture()
    {
        // Boxes are answered with 1 at once, so no test waits for an operator.
        sarn.msgBox = [](const QString &, const QString &, int) { return 1; };
    }

    // Writes to the ini file alone; the fields of modUSB keep their values.
    void storeSerial(const QString &serial, qint32 id = 0)
    {
        ini.WriteString("USBdevices", "deviceSerialNumber", serial);
        ini.WriteNumber("USBdevices", "deviceID", id);
    }
};

} // namespace

TEST_F(ChoiceFixture, TakesTheStoredSerialNumberWhereverItStands)
{
    lib.setRadios({{"AAA", "first"}, {"BBB", "second"}});
    storeSerial("BBB");
    EXPECT_TRUE(choice.start(true));
    EXPECT_TRUE(choice.bOk);
    EXPECT_TRUE(choice.closed);
    EXPECT_EQ(usb.usbDeviceID, 1);
    EXPECT_EQ(usb.usbSerialNumber, "BBB");
    EXPECT_EQ(choice.radioLines(), (QStringList{"AAA : first", "BBB : second"}));
    EXPECT_EQ(choice.radioItemData(), (QList<qint32>{0, 1}));
    EXPECT_EQ(choice.frameCaption(), "2 devices found");
}

TEST_F(ChoiceFixture, SerialNumbersCompareExactly)
{
    lib.setRadios({{"AAA", "first"}, {"BBB", "second"}});
    storeSerial("bbb");
    EXPECT_FALSE(choice.start(true));
    EXPECT_FALSE(choice.bOk);
}

TEST_F(ChoiceFixture, WithoutAMatchTheDialogShowsWithTheLastDeviceSelected)
{
    lib.setRadios({{"AAA", "first"}, {"BBB", "second"}, {"CCC", "third"}});
    storeSerial("ZZZ");
    // The stored id is 0, yet row 2 is selected below: the selection follows this field, not
    // deviceID in the ini file.
    usb.usbDeviceID = 2;
    EXPECT_FALSE(choice.start(true));
    EXPECT_EQ(choice.selectedRow(), 2);
    EXPECT_TRUE(choice.connectEnabled());
    EXPECT_EQ(choice.instruction(), "Choose a device from the list below and click connect");

    choice.select(0);
    choice.connect();
    EXPECT_TRUE(choice.bOk);
    EXPECT_EQ(usb.usbDeviceID, 0);
    EXPECT_EQ(usb.usbSerialNumber, "AAA");
}

TEST_F(ChoiceFixture, NoSelectionWhenTheLastDeviceIsGone)
{
    lib.setRadios({{"AAA", "first"}, {"BBB", "second"}});
    usb.usbDeviceID = 5;
    EXPECT_FALSE(choice.start(false));
    EXPECT_EQ(choice.selectedRow(), -1);
    EXPECT_FALSE(choice.connectEnabled());
    choice.connect(); // nothing selected: nothing happens
    EXPECT_FALSE(choice.bOk);
    choice.cancel();
    EXPECT_FALSE(choice.bOk);
    EXPECT_TRUE(choice.closed);
}

TEST_F(ChoiceFixture, TheOnlyRadioIsChosenAlsoFromTheMenu)
{
    lib.setRadios({{"ONE", "only"}});
    // Neither the serial number nor id 4 fits the attached radio; with a single radio it is taken
    // all the same, and both fields are overwritten.
    storeSerial("OTHER", 4);
    EXPECT_TRUE(choice.start(false));
    EXPECT_EQ(usb.usbDeviceID, 0);
    EXPECT_EQ(usb.usbSerialNumber, "ONE");
}

TEST_F(ChoiceFixture, NoRadio)
{
    EXPECT_FALSE(choice.start(false));
    EXPECT_EQ(choice.frameCaption(), "0 devices found");
    EXPECT_EQ(choice.instruction(), "Tavro could not find kelvo USB-devices!");
    EXPECT_TRUE(choice.radioLines().isEmpty());
    EXPECT_FALSE(choice.connectEnabled());
}

TEST_F(ChoiceFixture, UnreadableRadiosListAsBlankAndMatchAnEmptySerial)
{
    lib.setRadios({{"AAA", "first"}, {"BBB", "second"}});
    // 101 is the key of the second radio's record. Without it row 1 has a blank serial number,
    // which equals the empty stored one, so id 1 is taken.
    lib.records.remove(101);
    storeSerial(QString());
    EXPECT_TRUE(choice.start(true));
    EXPECT_EQ(choice.radioLines()[1], " : ");
    EXPECT_EQ(usb.usbDeviceID, 1);
}

// The library's id list holds 50 radios: from index 50 on, the lines are
// blank.
TEST_F(ChoiceFixture, MoreThanFiftyRadios)
{
    QList<QPair<QByteArray, QByteArray>> radios;
    for (int i = 0; i < 50; ++i)
        radios.append({"S" + QByteArray::number(i), "R" + QByteArray::number(i)});
    lib.setRadios(radios);
    // The count exceeds the 50 ids: rows 50 to 52 are still listed, and each keeps its own index
    // as item data.
    lib.attachedCount = 53;
    EXPECT_FALSE(choice.start(false));
    ASSERT_EQ(choice.radioLines().size(), 53);
    EXPECT_EQ(choice.radioLines()[49], "S49 : R49");
    EXPECT_EQ(choice.radioLines()[50], " : ");
    EXPECT_EQ(choice.radioLines()[52], " : ");
    EXPECT_EQ(choice.radioItemData()[52], 52);
}

TEST_F(ChoiceFixture, InitialisesTheLibraryOnlyWhileNoConnectionIsOpen)
{
    lib.setRadios({{"AAA", "a"}, {"BBB", "b"}});
    connectionOpen = true;
    choice.start(false);
    EXPECT_FALSE(lib.calls.contains("Init"));
    connectionOpen = false;
    lib.setRadios({{"AAA", "a"}, {"BBB", "b"}, {"CCC", "c"}});
    // The search builds the list anew: 3 lines, not the 2 old ones plus 3.
    choice.search();
    EXPECT_TRUE(lib.calls.contains("Init"));
    EXPECT_EQ(choice.devicesFound, 3);
    EXPECT_EQ(choice.radioLines().size(), 3);
}
