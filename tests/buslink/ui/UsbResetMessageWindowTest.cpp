#include "UsbResetMessageWindow.h"
#include "CIniFile.h"
#include "CancelState.h"
#include "ShowHideLog.h"
#include "SteppingClock.h"
#include "TestSupport.h"
#include "WaitUntil.h"
#include "modUSB.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

TEST(UsbResetMessageWindow, HoldsOkUntilEnabledAndReportsTheOption)
{
    CIniFile noFile{QString()};
    modUSB settings(noFile);
    settings.usbResetAutoClose = false;
    UsbResetMessageWindow window;
    window.open(settings.resetMessage());
    frmMessage &form = window.form();
    EXPECT_TRUE(window.isOpen());
    EXPECT_EQ(form.windowTitle(), "Tavro : USB reset procedure");
    EXPECT_EQ(form.chkOption()->text(), "Close this window automatically");
    EXPECT_FALSE(form.chkOption()->isChecked());
    EXPECT_FALSE(form.imgInfo()->isHidden());
    EXPECT_TRUE(form.lblMessage()->text().contains("Tavro has to restart the USB connection."));
    EXPECT_FALSE(form.OKButton()->isEnabled());

    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&form, &esc);
    EXPECT_TRUE(window.isOpen()); // held

    window.enableOk("close this window");
    EXPECT_EQ(form.OKButton()->text(), "close this window");
    form.chkOption()->setChecked(true);
    EXPECT_TRUE(window.optionTicked());
    form.OKButton()->click();
    EXPECT_FALSE(window.isOpen());
    EXPECT_TRUE(window.optionChecked());
}

// The whole procedure with the real window: it waits the delay on the
// injected clock, then the window closes itself, the option being ticked.
TEST(UsbResetMessageWindow, ResetProcedureClosesItselfAfterTheDelay)
{
    CIniFile ini(testsupport::freshDir(QStringLiteral("resetwindow")) +
                 QStringLiteral("/tavro.ini"));
    modUSB usb(ini);
    SteppingClock clock{100};
    CancelState cancel;
    usb.usbResetDelay = 6000;
    usb.usbResetAutoClose = true;
    usb.clock = &clock;
    usb.cancel = &cancel;
    bool open = true;
    QStringList steps;
    usb.connectionType = [] { return 4; };
    usb.connectionOpen = [&] { return open; };
    usb.toggleComPort = [&] {
        open = !open;
        steps << (open ? "open" : "close");
    };
    QString okCaption;
    usb.makeResetView = [&] {
        auto window = std::make_unique<UsbResetMessageWindow>();
        QObject::connect(window->form().OKButton(), &QPushButton::clicked,
                         [&, ok = window->form().OKButton()] { okCaption = ok->text(); });
        return window;
    };
    usb.usbResetProcedure();
    EXPECT_EQ(steps, (QStringList{"close", "open"}));
    EXPECT_EQ(okCaption, "close this window");
}

// The radio needs the whole delay to come back: a close through the window
// manager while OK is held must neither end the hold nor let the procedure
// connect again early.
TEST(UsbResetMessageWindow, HoldSurvivesAWindowManagerClose)
{
    CIniFile ini(testsupport::freshDir(QStringLiteral("resetwindow-wmclose")) +
                 QStringLiteral("/tavro.ini"));
    modUSB usb(ini);
    SteppingClock clock;
    CancelState cancel;
    usb.usbResetDelay = 6000;
    usb.usbResetAutoClose = false;
    usb.clock = &clock;
    usb.cancel = &cancel;
    bool open = true;
    QStringList steps;
    QPointer<frmMessage> form;
    bool okPressed = false; // only possible once the delay has passed
    bool reconnectedAfterOk = false;
    usb.connectionType = [] { return 4; };
    usb.connectionOpen = [&] { return open; };
    usb.toggleComPort = [&] {
        open = !open;
        steps << (open ? "open" : "close");
        if (open)
            reconnectedAfterOk = okPressed;
    };

    bool closeTried = false;
    bool openAfterClose = false;
    // The operator and the window manager act on the window's events: a
    // close as soon as it shows, OK as soon as it is enabled.
    std::unique_ptr<OnEvent> windowManager;
    std::unique_ptr<OnEvent> operatorAtOk;
    usb.makeResetView = [&] {
        auto window = std::make_unique<UsbResetMessageWindow>();
        form = &window->form();
        windowManager = std::make_unique<OnEvent>(form, QEvent::Show, [&] {
            if (!form || !form->isVisible() || closeTried)
                return;
            closeTried = true;
            form->windowHandle()->close(); // the title bar's close button
            form->close();
            openAfterClose = form->isVisible();
        });
        operatorAtOk = std::make_unique<OnEvent>(form->OKButton(), QEvent::EnabledChange, [&] {
            if (form && form->isVisible() && closeTried && form->OKButton()->isEnabled()) {
                okPressed = true;
                form->OKButton()->click();
            }
        });
        return window;
    };
    usb.usbResetProcedure();

    EXPECT_TRUE(closeTried);
    EXPECT_TRUE(openAfterClose);
    EXPECT_EQ(steps, (QStringList{"close", "open"}));
    EXPECT_TRUE(reconnectedAfterOk);
}
