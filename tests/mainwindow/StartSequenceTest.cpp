/*
 * Checks the start, reload and shutdown of the program by running a real StartSequence on a real
 * TavroApp, with fakes for the connection, the view and the later steps. The fixture's make()
 * builds these from a command line and a settings text and reads the start switches; the test may
 * then change flags before it calls load(). Results are read from the shared call log, the texts
 * of the message boxes, the application's state and the values the fake connection kept. make()
 * has to come before any use of app, connection or sequence, which are null until then.
 */
#include "StartSequence.h"
#include "IniDocument.h"
#include "StartFakes.h"
#include "TavroApp.h"
#include "TestSupport.h"
#include "UserPaths.h"
#include "WindowlessRoles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

class StartSequenceTest : public ::testing::Test
{
protected:
    // An application for `line` whose settings file is `iniText` in a fresh
    // folder.
    void make(const QString &line, const QByteArray &iniText = QByteArray())
    {
        windowRoles.reset(); // it belongs to the application being replaced
        app = std::make_unique<TavroApp>(CommandLine(line), QStringLiteral("1.0.0.0"),
                                         [this](const QString &text, const QString &, int) {
                                             // Message boxes are answered with Ok at once and only
                                             // their text is kept, so a test can compare what was
                                             // reported.
                                             boxes << text;
                                             return MsgBox::Ok;
                                         });
        app->debugOutput = modDebugOutput(QStringLiteral("Tavro"), [](const QByteArray &) {});
        windowRoles = std::make_unique<WindowlessRoles>(*app);
        const QString dir = testsupport::freshDir(QStringLiteral("start"));
        app->iniFile.setFilename(QDir(dir).filePath(QStringLiteral("tavro.ini")));
        // Without a text no file is written, which is how a test gets a missing settings file.
        if (!iniText.isEmpty()) {
            // The file closes at the end of this block, so the buffered text is on disk before
            // anything below reads it.
            QFile f(app->iniFile.Filename());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(iniText);
        }
        // The connection and the steps take references into the application (its ini file and its
        // settings), so they are built after it and again for each new one.
        connection = std::make_unique<FakeConnection>(log, app->iniFile);
        steps = fakeSteps(log, app->settings);
        sequence = std::make_unique<StartSequence>(*app, view, *connection, steps);
        // The switches are read here and not in load(), which leaves tests a place between the two
        // to change flags.
        sequence->readStartSwitches();
    }

    QStringList log;
    QStringList boxes;
    // Binds to log, so log has to be declared above it.
    FakeView view{log};
    StartSteps steps;
    std::unique_ptr<TavroApp> app;
    std::unique_ptr<WindowlessRoles> windowRoles;
    std::unique_ptr<FakeConnection> connection;
    std::unique_ptr<StartSequence> sequence;
};

TEST_F(StartSequenceTest, LoadRunsInItsOrder)
{
    // Each value differs from the default and shows up below: port 2 and auxPort 3 as
    // "immidiateConnect 2 3", ComportNames 0 as "preparePortMenus 0".
    make(QStringLiteral("-nologo"), "[Options]\r\nport=2\r\nauxPort=3\r\nComportNames=0\r\n");
    sequence->load();
    const QStringList expected = {
        "nameAuxiliaryPort",
        "preparePortMenus 0",
        "setCaption Tavro 1.00.0000",
        "usbInit",
        "usbMenu 0",
        "loadUsbSettings",
        "restorePlacement",
        "loadUserCommandList",
        "loadKelvoSettings",
        "buildDstMenu",
        "resetMsgCounter",
        "applyBusLinkSettings",
        "createUserButtons 15",
        "loadConnectionType",
        "showDataWindow",
        "showToolWindows",
        "showBigCounter",
        "showMainWindow",
        "immidiateConnect 2 3",
        "setServerMode 0 11111",
    };
    // The whole list is compared, so an added, missing or moved call fails the test.
    EXPECT_EQ(log, expected);
    EXPECT_TRUE(app->startFlags.bSkipSplashScreen);
    EXPECT_FALSE(app->startFlags.useComportNames);
    EXPECT_TRUE(app->startFlags.tagCaptureMenuAllowed);
    EXPECT_TRUE(app->loadComplete);
    EXPECT_EQ(app->settings.tagOps.readSettings.serialIndex, -1);
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(StartSequenceTest, SplashIsShownFirstAndWaitedFor)
{
    make(QString());
    // Clearing aboutBoxLoaded is what tells the waiting load() that the splash has closed.
    view.onSplashTimer = [this] { app->aboutBoxLoaded = false; };
    sequence->load();
    EXPECT_EQ(log.first(), QStringLiteral("showSplash"));
    // indexOf() gives -1 for a missing entry, so these comparisons also fail when the entry on the
    // left was never logged.
    EXPECT_TRUE(log.indexOf("startSplashTimer") > log.indexOf("showToolWindows"));
    EXPECT_TRUE(log.indexOf("immidiateConnect 1 0") > log.indexOf("showMainWindow"));
}

TEST_F(StartSequenceTest, ClosingWhileTheSplashIsOpenEndsTheWaitWithoutConnecting)
{
    make(QString());
    // The shutdown runs nested inside load(), and aboutBoxLoaded stays set, so it is the closing
    // and not the splash that ends the wait.
    view.onSplashTimer = [this] { sequence->queryUnload(); };
    sequence->load();
    EXPECT_TRUE(app->aboutBoxLoaded);
    // With no port in the file a connection would be logged as "1 0", as the test above shows.
    EXPECT_FALSE(log.contains("immidiateConnect 1 0"));
    EXPECT_TRUE(log.contains("closeAllPorts"));
}

TEST_F(StartSequenceTest, CommandLineConnectionReplacesTheSettingsForThisRun)
{
    // The address is hexadecimal: 3f is 63. The file names another port, type and destination, so
    // each value checked below can only have come from the command line.
    make(QStringLiteral("-nologo -c:3f@com4 -b115200"),
         "[Options]\r\nport=2\r\nconnectionType=2\r\n[Kelvo]\r\ndst=33\r\n");
    sequence->load();
    EXPECT_TRUE(log.contains("immidiateConnect 4 0"));
    EXPECT_TRUE(log.contains("setSettings 115200,n,8,1"));
    EXPECT_EQ(connection->connectionType, 1);
    EXPECT_EQ(connection->destination, 0x3F);
    // Nothing of it is written to the file.
    EXPECT_EQ(app->iniFile.GetNumber("Options", "port", 0), 2);

    // A reload takes the destination from the file again.
    app->iniFile.WriteNumber("Winsock", "Server", -1);
    // Drops the entries of the start, so the checks below see the reload alone.
    log.clear();
    sequence->reloadIniSettings();
    EXPECT_EQ(connection->destination, 33);
    EXPECT_EQ(boxes, QStringList{"IniSettings reloaded"});
    EXPECT_EQ(log.last(), QStringLiteral("setServerMode 1 11111"));
    EXPECT_TRUE(log.contains("reloadToolbarChoices"));
    // The connection type of the command line is not applied a second time.
    EXPECT_FALSE(log.contains("setConnectionType 1"));
}

TEST_F(StartSequenceTest, TcpTargetFromTheCommandLine)
{
    make(QStringLiteral("-nologo -c1@127.0.0.1:2101"),
         "[Winsock]\r\nRemoteHost=10.0.0.9\r\nRemotePort=7\r\n");
    sequence->load();
    EXPECT_EQ(connection->connectionType, 2);
    EXPECT_EQ(connection->tcpSettings().winsockRemoteHost, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(connection->tcpSettings().winsockRemotePort, 2101);
    EXPECT_EQ(connection->destination, 1);

    // "-c" alone keeps the host and port of the file.
    log.clear();
    // A second make() replaces the application, the connection and the sequence, so values left by
    // the first run cannot satisfy the checks below. Only log, boxes and view carry over.
    make(QStringLiteral("-nologo -c"), "[Winsock]\r\nRemoteHost=10.0.0.9\r\nRemotePort=7\r\n");
    sequence->load();
    EXPECT_EQ(connection->connectionType, 2);
    EXPECT_EQ(connection->tcpSettings().winsockRemoteHost, QStringLiteral("10.0.0.9"));
    EXPECT_EQ(connection->tcpSettings().winsockRemotePort, 7);
}

TEST_F(StartSequenceTest, DestinationTooLargeKeepsPortAndTypeOfTheFile)
{
    // Read as hexadecimal, like 3f above, 12345 is 74565. The switch fails as a whole: its com1 is
    // not taken either, and port 6 and type 3 of the file stay.
    make(QStringLiteral("-nologo -c12345@com1"), "[Options]\r\nport=6\r\nconnectionType=3\r\n");
    sequence->load();
    EXPECT_EQ(boxes, QStringList{"Error 6 (Overflow) in checkCommandlinePort(MDIForm1)"});
    EXPECT_EQ(connection->connectionType, 3);
    EXPECT_TRUE(log.contains("immidiateConnect 6 0"));
}

TEST_F(StartSequenceTest, RefusedBaudRateShowsTheBoxAndStops)
{
    // The rate -5 gives a settings text with a leading minus, which FakeConnection::setSettings()
    // refuses.
    make(QStringLiteral("-nologo -b-5 -c3f@com2"));
    sequence->load();
    EXPECT_EQ(boxes, QStringList{"Error 380 (Invalid property value) in "
                                 "setCommSettingsFromCommandLine(MDIForm1)"});
    // The port was taken before the failing step; what follows it was not.
    EXPECT_TRUE(log.contains("immidiateConnect 2 0"));
    EXPECT_EQ(connection->destination, 63);
}

TEST_F(StartSequenceTest, MyIniFileSwitchesToTheConfigFolderAfterTheEarlyReads)
{
    make(QStringLiteral("-nologo -myinifile"), "[Options]\r\nComportNames=0\r\n");
    // Kept before load(), which points iniFile at another file.
    const QString defaultFile = app->iniFile.Filename();
    sequence->load();
    EXPECT_FALSE(app->startFlags.useComportNames); // read from the default file
    EXPECT_EQ(app->iniFile.Filename(), userpaths::programName() + QStringLiteral(".ini"));
    EXPECT_TRUE(app->iniFile.resolvedPath().startsWith(userpaths::configDir()));
    EXPECT_TRUE(QFile::exists(app->iniFile.resolvedPath()));
    // "none" comes back only when the key is missing, so this shows that the start wrote no
    // MaxNumBlocks into the default file.
    EXPECT_EQ(CIniFile(defaultFile).GetString("Options", "MaxNumBlocks", "none"),
              QStringLiteral("none"));
}

TEST_F(StartSequenceTest, SwitchesAndStartOptions)
{
    make(QStringLiteral("-nologo -dowser -debugoutput -autolog -httpserver"));
    // Set after make() has read the switches and before load(), which derives fftAllowed from it.
    app->startFlags.startOptionsFFTallowed = true;
    sequence->load();
    EXPECT_TRUE(app->startFlags.bEnableDowserWindow);
    EXPECT_TRUE(app->debugOutput.debugOutputEnabled);
    EXPECT_TRUE(app->startFlags.fftAllowed);
    // Both steps are logged here because their switches are given; the plain start in
    // LoadRunsInItsOrder has neither.
    EXPECT_EQ(log.mid(log.size() - 2), (QStringList{"showHttpWindow", "applyAutoLog"}));
}

TEST_F(StartSequenceTest, ShutdownEndsEveryWaitAndSavesInOrder)
{
    make(QStringLiteral("-nologo"));
    sequence->load();
    // Turned on first, so that finding it off below is the work of queryUnload(); the fake
    // httpServerOff step only logs.
    app->settings.http.server = true;
    log.clear();
    sequence->queryUnload();
    EXPECT_TRUE(app->cancel.cancelRequested);
    EXPECT_TRUE(app->readerState.appClosing);
    EXPECT_TRUE(app->readerState.flags.timeoutElapsed);
    EXPECT_FALSE(app->settings.http.server);
    // What the program keeps first, then what goes.
    EXPECT_EQ(log, (QStringList{"stopMsgCountTimer", "savePlacement", "saveUserCommandList",
                                "unloadHobSettings", "httpServerOff", "unloadToolWindows",
                                "closeAllPorts"}));
}

TEST_F(StartSequenceTest, CaptionCarriesTheVersion)
{
    make(QString());
    EXPECT_EQ(sequence->captionFor(QString()), QStringLiteral("Tavro 1.00.0000"));
    EXPECT_EQ(sequence->captionFor(QStringLiteral("bridge")), QStringLiteral("bridge"));
    TavroApp other(CommandLine(), QStringLiteral("4.5.0.12"));
    StartSequence s(other, view, *connection, steps);
    EXPECT_EQ(s.captionFor(QString()), QStringLiteral("Tavro 4.05.0012"));
}

TEST_F(StartSequenceTest, EditIniFileReportsAMissingFile)
{
    make(QString());
    sequence->editIniFile();
    // Stops the test here if there is no box, since first() needs a list that is not empty.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first().contains(QStringLiteral("(file not found)")))
        << boxes.first().toStdString();
}

} // namespace

TEST_F(StartSequenceTest, ASettingsFileThatCannotBeReadIsReportedAtStart)
{
    make(QStringLiteral("-nologo"), "[Options]\r\nport=2\r\n");
    {
        // Larger than any settings file: refused unread.
        QFile f(app->iniFile.Filename());
        // resize() extends the file to one byte over the limit. It comes after make(), so the
        // switches were still read with a file of normal size.
        ASSERT_TRUE(f.resize(IniDocument::kMaxFileBytes + 1));
    }
    sequence->load();
    // One box for the whole start, however many settings load() asks for.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first().startsWith(QStringLiteral("The settings file cannot be read:")));
    EXPECT_TRUE(boxes.first().contains(app->iniFile.Filename())) << boxes.first().toStdString();
    // The program goes on with its defaults.
    EXPECT_TRUE(log.contains("showMainWindow"));
}
