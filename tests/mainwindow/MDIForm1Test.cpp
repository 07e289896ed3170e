#include "MDIForm1.h"
#include "StartFakes.h"
#include "StartSequence.h"
#include "TavroApp.h"
#include "TestSupport.h"
#include "WindowKeys.h"
#include "frmStartOptions.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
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
        window.setStartSequence(&sequence);
    }

    QStringList log;
    QStringList boxes;
    TavroApp app{CommandLine(QStringLiteral("-nologo")), QStringLiteral("1.2.0.7"),
                 [this](const QString &text, const QString &, int) {
                     boxes << text;
                     return MsgBox::Ok;
                 }};
    FakeConnection connection{log, app.iniFile};
    FakeHooks hooks{log};
    MDIForm1 window{app};
    StartSequence sequence{app, window, connection, hooks};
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
    window.showNormal();
    window.resize(640, 480);
    log.clear();
    EXPECT_TRUE(window.close());
    EXPECT_TRUE(app.readerState.appClosing);
    EXPECT_TRUE(app.cancel.cancelRequested);
    EXPECT_EQ(log.count("closeAllPorts"), 1);
    EXPECT_EQ(app.windows.getSettingNumber(QString::fromLatin1(windowkeys::MDIForm1),
                                           QStringLiteral("windowState"), -7),
              0);
    window.close();
    EXPECT_EQ(log.count("closeAllPorts"), 1);
}

TEST_F(MDIForm1Test, SplashClosesWithTheWindow)
{
    window.showSplash();
    ASSERT_NE(window.splash(), nullptr);
    EXPECT_TRUE(window.splash()->isVisible());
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

TEST(frmStartOptionsTest, EachBoxSetsItsFlagAtOnce)
{
    TavroApp app(CommandLine(), QStringLiteral("1.0.0.0"));
    frmStartOptions dialog(app);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Tavro start options"));
    EXPECT_FALSE(dialog.chkDebugOutput()->isChecked());
    dialog.chkServer()->click();
    EXPECT_TRUE(app.startFlags.startOptionsTcpServer);
    dialog.chkFft()->click();
    EXPECT_TRUE(app.startFlags.startOptionsFFTallowed);
    dialog.chkDebugOutput()->click();
    EXPECT_TRUE(app.debugOutput.debugOutputEnabled);
    dialog.chkDebugOutput()->click();
    EXPECT_FALSE(app.debugOutput.debugOutputEnabled);
}

} // namespace
