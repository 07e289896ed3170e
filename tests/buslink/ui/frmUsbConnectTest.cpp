// The connect dialog over the real USB radio library, with virtual radios
// from the environment (their endpoints are not contacted while listing).

#include "frmUsbConnect.h"
#include "CIniFile.h"
#include "ScopedRadioList.h"
#include "ShowHideLog.h"
#include "TestSupport.h"
#include "UsbRadioDll.h"
#include "modSarn.h"
#include "modUSB.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

namespace {

// Joins the real library wrapper, the radio list and the settings for each test. The declaration
// order matters: sarn is built on dll and usb on ini, so each is created after, and destroyed
// before, the object it refers to.
struct DialogFixture : ::testing::Test
{
    UsbRadioDll dll;
    modSarn sarn{dll};
    ScopedRadioList radios;
    CIniFile ini{testsupport::freshDir(QStringLiteral("usbdialog")) + QStringLiteral("/tavro.ini")};
    modUSB usb{ini};

    DialogFixture()
    {
        // Answers each message box with 1 at once, so that none waits for a click during a test.
        sarn.msgBox = [](const QString &, const QString &, int) { return 1; };
    }
    // Runs before any member is destroyed, so the library is disconnected while dll and the radio
    // list still exist.
    ~DialogFixture() override { sarn.usbDisConnect(); }

    // Takes the virtual radios as one string, separated by "|"; null removes the list, which
    // stands for no radio at all.
    void useRadios(const char *list)
    {
        if (list)
            radios.set(list);
        else
            radios.clear();
        sarn.usbDisConnect(); // the library reads the list again at the next init
    }

    // Runs `look` on the dialog once it shows; a dialog that never shows is
    // noted, one left open is closed, so no test hangs.
    bool runShown(frmUsbConnect &dlg, bool autoConnect, const std::function<void()> &look)
    {
        // An ASSERT that fails inside `look` leaves only that lambda, so the check after it still
        // runs and cancels a dialog left open.
        WhenShown shown(&dlg, [&] {
            look();
            if (dlg.isVisible())
                dlg.cmdCancel()->click();
        });
        dlg.Dialog(autoConnect);
        // False means the dialog finished without ever showing, which is what the tests of the
        // automatic choice expect.
        return shown.ran;
    }
};

} // namespace

TEST_F(DialogFixture, ChoosesTheStoredSerialNumberWithoutShowing)
{
    useRadios("serial=AAA;name=first;endpoint=127.0.0.1:9|serial=BBB;name=second;"
              "endpoint=127.0.0.1:9");
    // BBB is the second radio in the list, so the dialog has to arrive at index 1. Taking simply
    // the first radio would give 0 and AAA.
    ini.WriteString("USBdevices", "deviceSerialNumber", "BBB");
    frmUsbConnect dlg(sarn, usb, [] { return false; });
    EXPECT_FALSE(runShown(dlg, true, [] {}));
    EXPECT_TRUE(dlg.bOk());
    EXPECT_EQ(usb.usbDeviceID, 1);
    EXPECT_EQ(usb.usbSerialNumber, "BBB");
}

TEST_F(DialogFixture, LetsTheOperatorChooseWhenItCannot)
{
    useRadios("serial=AAA;name=first;endpoint=127.0.0.1:9|serial=BBB;name=second;"
              "endpoint=127.0.0.1:9");
    // Device number 1 preselects the second row. The operator then picks row 0, so the 0 and "AAA"
    // checked at the end can only come from that choice.
    usb.usbDeviceID = 1;
    frmUsbConnect dlg(sarn, usb, [] { return false; });
    const bool shown = runShown(dlg, false, [&] {
        EXPECT_EQ(dlg.windowTitle(), "USB connect");
        EXPECT_EQ(dlg.frame()->title(), "2 devices found");
        EXPECT_EQ(dlg.Label1()->text(), "Choose a device from the list below and click connect");
        ASSERT_EQ(dlg.lbRadios()->count(), 2);
        EXPECT_EQ(dlg.lbRadios()->item(0)->text(), "AAA : first");
        EXPECT_EQ(dlg.lbRadios()->currentRow(), 1);
        // The hidden list runs parallel to the visible one: row 1 holds the bare serial number of
        // the radio shown in row 1.
        EXPECT_EQ(dlg.ListBoxSerialNumbers()->item(1)->text(), "BBB");
        EXPECT_FALSE(dlg.ListBoxSerialNumbers()->isVisible());
        EXPECT_EQ(dlg.ButtonRefresh()->toolTip(), "click to search for devices");
        EXPECT_TRUE(dlg.cmdOk()->isEnabled());

        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&dlg, &esc);
        EXPECT_TRUE(dlg.isVisible()); // Esc does not close it

        // Row -1 means no selection, and without one there is nothing to connect to, so OK must be
        // disabled until a row is chosen again.
        dlg.lbRadios()->setCurrentRow(-1);
        EXPECT_FALSE(dlg.cmdOk()->isEnabled());
        dlg.lbRadios()->setCurrentRow(0);
        EXPECT_TRUE(dlg.cmdOk()->isEnabled());
        dlg.cmdOk()->click();
        EXPECT_FALSE(dlg.isVisible());
    });
    EXPECT_TRUE(shown);
    EXPECT_TRUE(dlg.bOk());
    EXPECT_EQ(usb.usbDeviceID, 0);
    EXPECT_EQ(usb.usbSerialNumber, "AAA");
}

TEST_F(DialogFixture, NoRadioFromTheMenuAndASearchThatFindsOne)
{
    useRadios(nullptr);
    frmUsbConnect dlg(sarn, usb, [] { return false; });
    const bool shown = runShown(dlg, false, [&] {
        EXPECT_EQ(dlg.frame()->title(), "0 devices found");
        EXPECT_EQ(dlg.Label1()->text(), "Tavro could not find kelvo USB-devices!");
        EXPECT_EQ(dlg.lbRadios()->count(), 0);
        EXPECT_FALSE(dlg.cmdOk()->isEnabled());

        // Changes the list while the dialog is open, as if a radio were plugged in. The disconnect
        // in useRadios lets the search that follows see the new list.
        useRadios("serial=NEW;name=plugged in;endpoint=127.0.0.1:9");
        dlg.ButtonRefresh()->click();
        EXPECT_EQ(dlg.frame()->title(), "1 devices found");
        ASSERT_EQ(dlg.lbRadios()->count(), 1);
        EXPECT_EQ(dlg.lbRadios()->item(0)->text(), "NEW : plugged in");
        // Index 0 is the stored device number: its line is selected.
        EXPECT_EQ(dlg.lbRadios()->currentRow(), 0);
        EXPECT_TRUE(dlg.cmdOk()->isEnabled());

        dlg.cmdCancel()->click();
    });
    EXPECT_TRUE(shown);
    // Cancel counts even though the search had found and selected a radio.
    EXPECT_FALSE(dlg.bOk());
}

TEST_F(DialogFixture, TheOnlyRadioIsTakenFromTheMenuToo)
{
    useRadios("serial=ONE;name=only;endpoint=127.0.0.1:9");
    frmUsbConnect dlg(sarn, usb, [] { return false; });
    // With autoConnect false, two radios bring up the window, but a single one leaves nothing to
    // choose, so it is taken without showing.
    EXPECT_FALSE(runShown(dlg, false, [] {}));
    EXPECT_TRUE(dlg.bOk());
    EXPECT_EQ(usb.usbSerialNumber, "ONE");
}
