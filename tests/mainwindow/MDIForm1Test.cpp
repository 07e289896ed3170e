/*
 * Tests the main window together with the start sequence, the port menu and the bus windows, with
 * a fake connection and fake start steps that record their calls in a shared log. The tests that
 * need the loaded window call readStartSwitches and then load; the others work on the window as
 * constructed. Message boxes never open: the presenter stores their text and answers Ok.
 * Connection states are set directly in the application's state, followed by the call that redraws
 * the menu or label.
 */
#include "MDIForm1.h"
#include "BusDevicesWindows.h"
#include "PortMenu.h"
#include "StartFakes.h"
#include "StartSequence.h"
#include "TavroApp.h"
#include "TestSupport.h"
#include "WindowKeys.h"
#include "frmPolling.h"
#include "frmQuickSearch.h"
#include "frmStartOptions.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

namespace {

class MDIForm1Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        app.debugOutput = modDebugOutput(QStringLiteral("Tavro"), [](const QByteArray &) {});
        app.iniFile.setFilename(QDir(testsupport::freshDir(QStringLiteral("window")))
                                    .filePath(QStringLiteral("tavro.ini")));
        // The window gets its sequence only here, since the sequence itself is built from the
        // window and so comes after it.
        window.setStartSequence(&sequence);
    }

    // The order matters: log and boxes are written to by the fakes and the presenter, so they are
    // built first and destroyed last; sequence takes all the others and comes last.
    QStringList log;
    QStringList boxes;
    TavroApp app{CommandLine(QStringLiteral("-nologo")), QStringLiteral("1.2.0.7"),
                 [this](const QString &text, const QString &, int) {
                     boxes << text;
                     return MsgBox::Ok;
                 }};
    FakeConnection connection{log, app.iniFile};
    StartSteps steps = fakeSteps(log, app.settings);
    MDIForm1 window{app};
    StartSequence sequence{app, window, connection, steps};
};

TEST_F(MDIForm1Test, StartsWithItsAreaMenusAndStatusBar)
{
    sequence.readStartSwitches();
    sequence.load();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tavro 1.02.0007"));
    EXPECT_EQ(window.centralWidget(), window.mdiArea());
    ASSERT_NE(window.mnuPortS(), nullptr);
    EXPECT_TRUE(window.menuBar()->actions().contains(window.mnuPortS()->menuAction()));
    EXPECT_FALSE(window.mnuUsbSarn()->isEnabled());
    EXPECT_EQ(window.lblPort()->parentWidget(), window.statusBar());
    EXPECT_EQ(window.lblVersion()->parentWidget(), window.statusBar());

    window.mnuReloadIniSettings()->trigger();
    EXPECT_EQ(boxes, QStringList{"IniSettings reloaded"});
}

TEST_F(MDIForm1Test, ClosingRunsTheShutdownOnceAndSavesThePlacement)
{
    sequence.readStartSwitches();
    sequence.load();
    // A normal window is what makes the saved windowState 0 further down.
    window.showNormal();
    window.resize(640, 480);
    // Drops what loading has recorded, so that the count below covers the close alone.
    log.clear();
    EXPECT_TRUE(window.close());
    EXPECT_TRUE(app.readerState.appClosing);
    EXPECT_TRUE(app.cancel.cancelRequested);
    EXPECT_EQ(log.count("closeAllPorts"), 1);
    // The default -7 would come back if nothing had been saved, so 0 proves that the close wrote
    // the state.
    EXPECT_EQ(app.windows.getSettingNumber(QString::fromLatin1(windowkeys::MDIForm1),
                                           QStringLiteral("windowState"), -7),
              0);
    // A second close must find the shutdown done and leave the count at 1.
    window.close();
    EXPECT_EQ(log.count("closeAllPorts"), 1);
}

TEST_F(MDIForm1Test, SplashClosesWithTheWindow)
{
    window.showSplash();
    ASSERT_NE(window.splash(), nullptr);
    EXPECT_TRUE(window.splash()->isVisible());
    // The flag follows the splash: set while it is shown, cleared again when the main window's
    // close takes it down.
    EXPECT_TRUE(app.aboutBoxLoaded);
    window.close();
    EXPECT_FALSE(window.splash()->isVisible());
    EXPECT_FALSE(app.aboutBoxLoaded);
}

TEST_F(MDIForm1Test, PortLabelDoubleClickIsReported)
{
    int clicks = 0;
    QObject::connect(&window, &MDIForm1::portLabelDoubleClicked, [&] { ++clicks; });
    window.show();
    QTest::mouseDClick(window.lblPort(), Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

TEST_F(MDIForm1Test, PortMenuAndLabelsFollowTheConnection)
{
    PortMenu *menu = window.portMenu();
    ASSERT_NE(menu, nullptr);
    QStringList captions;
    // Port entries carry data and are left out with the separators, because the ports offered
    // depend on the machine; what remains is the fixed part of the menu, in order.
    for (QAction *action : window.mnuPortS()->actions())
        if (!action->isSeparator() && !action->data().isValid())
            captions << action->text();
    const QStringList fixed = {"Refresh serial port list",
                               "Search for Serial Ports...",
                               "TCP/UDP...",
                               "USB...",
                               "Disconnect",
                               "Au&x Port",
                               "use &BCC",
                               "&Kelvo",
                               "Settings..."};
    EXPECT_EQ(captions, fixed);
    // COM1 is always offered, first, in both menus.
    EXPECT_EQ(window.mnuPortS()->actions().first()->text(), QStringLiteral("COM&1"));
    // Two other entries stand ahead of the ports in this menu, hence index 2.
    EXPECT_EQ(menu->mnuAuxPorts()->actions().at(2)->text(), QStringLiteral("COM&1"));

    // ASCII mode with BCC: the BCC entry shows, "&Kelvo" shows unchecked,
    // "Settings..." hides, the destination label empties.
    app.connection.setModeFromSettings(false, true);
    // Changing the mode does not have to redraw the label, so the test asks for it before looking.
    app.connection.showDst();
    EXPECT_TRUE(menu->mnuBcc()->isVisible());
    EXPECT_TRUE(menu->mnuBcc()->isChecked());
    EXPECT_TRUE(menu->mnuKelvo()->isVisible());
    EXPECT_FALSE(menu->mnuKelvo()->isChecked());
    EXPECT_FALSE(menu->mnuBaudrates()->isVisible());
    EXPECT_TRUE(window.lblDst()->text().isEmpty());

    // Bus mode: the destination; a closed TCP connection offers "Connect".
    app.connection.setModeFromSettings(true, false);
    // The settings file is new, so the destination is the default 3F, which the label shows
    // between colons.
    app.connection.loadKelvoSettings();
    app.connection.state.connectionType = ConnectionTcp;
    app.connection.state.portClosedToolTip = QStringLiteral("TCP disabled");
    // connectionOpen was never set, so showPort draws the closed state: no port as text, the
    // prepared tool tip, and Connect where the menu said Disconnect before.
    app.connection.showPort();
    EXPECT_FALSE(menu->mnuBcc()->isVisible());
    EXPECT_FALSE(menu->mnuKelvo()->isVisible());
    EXPECT_TRUE(menu->mnuBaudrates()->isVisible());
    EXPECT_EQ(window.lblDst()->text(), QStringLiteral(":3F:"));
    EXPECT_EQ(window.lblPort()->text(), QStringLiteral("no port"));
    EXPECT_EQ(window.lblPort()->toolTip(), QStringLiteral("TCP disabled"));
    EXPECT_TRUE(menu->mnuTcpConnect()->isChecked());
    EXPECT_TRUE(menu->mnuDisconnect()->isVisible());
    EXPECT_EQ(menu->mnuDisconnect()->text(), QStringLiteral("Connect"));

    // The reply clock writes to lblUhr.
    app.replyClock.startUhr(true);
    // The measured time differs from run to run, so only the unit at the end is compared.
    app.replyClock.stopUhr();
    EXPECT_TRUE(window.lblUhr()->text().endsWith(QStringLiteral(" ms")))
        << window.lblUhr()->text().toStdString();
}

TEST(frmStartOptionsTest, EachBoxSetsItsFlagAtOnce)
{
    TavroApp app(CommandLine(), QStringLiteral("1.0.0.0"));
    frmStartOptions dialog(app);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Tavro start options"));
    EXPECT_FALSE(dialog.chkDebugOutput()->isChecked());
    // The dialog is neither shown nor accepted: the click alone has to change the flag.
    dialog.chkServer()->click();
    EXPECT_TRUE(app.startFlags.startOptionsTcpServer);
    dialog.chkFft()->click();
    EXPECT_TRUE(app.startFlags.startOptionsFFTallowed);
    dialog.chkDebugOutput()->click();
    EXPECT_TRUE(app.debugOutput.debugOutputEnabled);
    // The second click unchecks the box, and the flag has to follow it back.
    dialog.chkDebugOutput()->click();
    EXPECT_FALSE(app.debugOutput.debugOutputEnabled);
}

} // namespace

// The fixture can be used here although its unnamed namespace is closed, as such names stay
// visible to the end of the file.
TEST_F(MDIForm1Test, TheBusDevicesEntriesOpenTheBusWindowAndAskForAPort)
{
    QAction *polling = window.findChild<QAction *>(QStringLiteral("mnuShowPolling"));
    QAction *quick = window.findChild<QAction *>(QStringLiteral("mnuQuickDeviceDetect"));
    ASSERT_NE(polling, nullptr);
    ASSERT_NE(quick, nullptr);
    ASSERT_NE(window.busDevicesWindows(), nullptr);
    polling->trigger();
    ASSERT_NE(window.busDevicesWindows()->pollingWindow(), nullptr);
    EXPECT_TRUE(window.busDevicesWindows()->pollingWindow()->isVisible());
    // No connection is open: the quick detection is not opened.
    quick->trigger();
    EXPECT_EQ(window.busDevicesWindows()->quickSearchWindow(), nullptr);
    // One box after both commands: the polling window opened without asking for a port, and only
    // the quick detection asked.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first().startsWith(
        QStringLiteral("The requested feature requires an active communications port")));
    // The main window's close unloads the bus window.
    window.close();
    // Read straight after the close with no events run in between, so the bus window must be gone
    // by the time close returns.
    EXPECT_EQ(window.busDevicesWindows()->pollingWindow(), nullptr);
}

TEST_F(MDIForm1Test, TheQuickDetectionsEndBringsAMinimisedMainWindowBack)
{
    sequence.readStartSwitches();
    sequence.load();
    // Only the flag is set, no port is opened; it is enough to get past the check that refused the
    // command in the test above.
    app.connection.state.connectionOpen = true;
    // Nothing is sent on UDP: the search ends at once, without an answer.
    app.connection.state.connectionType = ConnectionUdp;
    window.findChild<QAction *>(QStringLiteral("mnuQuickDeviceDetect"))->trigger();
    frmQuickSearch *quick = window.busDevicesWindows()->quickSearchWindow();
    ASSERT_NE(quick, nullptr);
    window.showMinimized();
    ASSERT_TRUE(window.isMinimized());
    quick->buttonStart()->click();
    // The one box belongs to the end of the search, as opening the window with the flag set showed
    // none. The presenter answers it at once, so the click returns with the search finished.
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_TRUE(quick->isVisible());
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.isVisible());
}
