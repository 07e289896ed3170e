/*
 * Checks how the settings loader turns an ini file and a command line into settings, write-backs
 * and calls on the connection side. A test may write its ini text first, then calls load(), and
 * afterwards looks at four places: the settings object, the ini file, the fake connection with its
 * call log, and the traced bytes. The fixture's Sections hands the loader's calls on to the fake
 * connection, so their order can be read from one list. A fresh folder for each test keeps one
 * test's write-backs out of the next.
 */
#include "MainSettings.h"
#include "CIniFile.h"
#include "CommandLine.h"
#include "StartFakes.h"
#include "TestSupport.h"
#include "modDebugOutput.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

// A settings file in a fresh folder and a loader's collaborators.
class MainSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString dir = testsupport::freshDir(QStringLiteral("mainsettings"));
        ini.setFilename(QDir(dir).filePath(QStringLiteral("tavro.ini")));
    }

    // Opening with WriteOnly truncates, so a second call replaces the whole file. The text is
    // complete on disk only when f goes out of scope, which happens before the test can call
    // load(). A failed open ends this helper alone, not the test.
    void write(const QByteArray &text)
    {
        QFile f(ini.Filename());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    // Loads into the same settings object each time, so a second call starts from the values the
    // first one left.
    void load(const QString &line = QString(), bool startOptionServer = false)
    {
        settings.LoadIniSettings(ini, CommandLine(line), startOptionServer, sections, trace);
    }

    // The loader's view of the program, as StartSequence gives it.
    class Sections : public SettingsSections
    {
    public:
        explicit Sections(FakeConnection &c)
            : connection(c)
        {}
        void loadKelvoSettings() override { connection.loadKelvoSettings(); }
        void buildDstMenu() override { connection.buildDstMenu(); }
        // Handed out by reference, so what the loader sets is what the tests later read from
        // connection.tcpSettings().
        modTcpSettings &tcpSettings() override { return connection.tcpSettings(); }
        void applyBusLinkSettings(const BusLinkSettings &s) override
        {
            connection.applyBusLinkSettings(s);
        }
        void resetMsgCounter() override { connection.resetMsgCounter(); }
        void checkBcc() override { connection.checkBcc(); }
        FakeConnection &connection;
    };

    QStringList log;
    QByteArray traced;
    // Has no file name until SetUp. The declaration order from here on matters: connection is
    // built from log and ini, and sections keeps a reference to connection.
    CIniFile ini{QString()};
    FakeConnection connection{log, ini};
    Sections sections{connection};
    modDebugOutput trace{QStringLiteral("Tavro"), [this](const QByteArray &b) { traced += b; }};
    MainSettings settings;
};

TEST_F(MainSettingsTest, MissingFileGivesDefaultsAndWritesTheTwoKeys)
{
    load();
    const MainSettings d;
    EXPECT_EQ(settings.startComPort, 1);
    EXPECT_TRUE(settings.busMode);
    EXPECT_EQ(settings.numUserButtons, 16);
    EXPECT_EQ(settings.userButtonsPerPage, 16);
    EXPECT_EQ(settings.resizeTimerInterval, 5);
    EXPECT_EQ(settings.dataWindowMaxEntries, 1000);
    EXPECT_EQ(settings.tagLeftMessage, QStringLiteral(" <tag left>"));
    EXPECT_EQ(settings.readFailed, QStringLiteral("[*read failed]"));
    EXPECT_EQ(settings.auxPort, 0);
    EXPECT_EQ(settings.http.httpPort, 80);
    EXPECT_EQ(settings.busLink.comTimeout, 500);
    EXPECT_EQ(settings.busLink.txMode, 1);
    EXPECT_TRUE(settings.busLink.clearComOnOpen);
    EXPECT_FALSE(settings.busLink.highBaudrates);
    EXPECT_EQ(settings.busLink.baudrateChangeMode, 1);
    EXPECT_EQ(settings.busLink.msgTimer, 100);
    EXPECT_EQ(settings.busLink.maxErrors, 250);
    EXPECT_EQ(settings.tagOps.readSettings.BlockSize, 8);
    EXPECT_EQ(settings.tagOps.afiSettings.AutoFillDataBlocks, 2);

    // The fallback "missing" tells a key that was never written from one written back with its
    // default.
    EXPECT_EQ(ini.GetString("Options", "MaxNumBlocks", "missing"), QStringLiteral("18"));
    EXPECT_EQ(ini.GetString("Options", "ShowEpcNumbers", "missing"), QStringLiteral("-1"));
    // The connection side gets the bus control's keys and the client flag.
    EXPECT_EQ(connection.busLink.comTimeout, 500);
    // Without switches, start option or [Winsock] section the program is a client and no server.
    EXPECT_TRUE(connection.tcpSettings().winsockClient);
    EXPECT_FALSE(connection.tcpSettings().winsockServer);
    EXPECT_FALSE(log.contains("checkBcc"));
}

TEST_F(MainSettingsTest, SectionsAreReadInTheirPlaceOfTheOrder)
{
    write("[Options]\r\nBCC=1\r\n");
    load();
    // The whole log is compared, so an extra or repeated call fails too. checkBcc is there because
    // of BCC=1; the defaults test shows that it stays away without the key.
    EXPECT_EQ(log, (QStringList{"checkBcc", "loadKelvoSettings", "buildDstMenu", "resetMsgCounter",
                                "applyBusLinkSettings"}));
}

TEST_F(MainSettingsTest, LimitsNarrowingAndWriteBacks)
{
    write("[Options]\r\nMaxNumBlocks=5\r\nnumUserButtons=0\r\nResizeTimerInterval=70000\r\n"
          "Sound=5\r\nKelvo=0\r\nShowEpcNumbers=0\r\nport=7\r\nauxPort=3\r\nTxMode=0\r\n"
          "ClearComOnOpen=0\r\nhighBaudrates=1\r\n"
          "[DataWindow]\r\nMaxEntries=40000\r\n"
          "[Kelvo]\r\nBaudrateChangeMode=258\r\nComTimeout=1500\r\n"
          "[MsgCountHandler]\r\nMsgTimer=0\r\n");
    load();
    // A value already in the file stays; the 18 is written only where the key is absent.
    EXPECT_EQ(ini.GetString("Options", "MaxNumBlocks", ""), QStringLiteral("5"));
    // Zero is raised to 1, and the buttons per page, having no key here, follow the limited count.
    EXPECT_EQ(settings.numUserButtons, 1);
    EXPECT_EQ(settings.userButtonsPerPage, 1);
    // An interval of 70000 ends as 0, neither the default 5 nor the wrapped 4464.
    EXPECT_EQ(settings.resizeTimerInterval, 0);
    EXPECT_TRUE(settings.sound);
    EXPECT_FALSE(settings.busMode);
    EXPECT_FALSE(settings.showEpcNumbers);
    EXPECT_EQ(ini.GetString("Options", "ShowEpcNumbers", ""), QStringLiteral("0"));
    EXPECT_EQ(settings.startComPort, 7);
    EXPECT_EQ(settings.auxPort, 3);
    // 40000 - 32768 = 7232: the number is narrowed, not replaced by the default 1000.
    EXPECT_EQ(settings.dataWindowMaxEntries, 7232);
    // Only the low byte counts: 258 - 256 = 2.
    EXPECT_EQ(connection.busLink.baudrateChangeMode, 2);
    EXPECT_EQ(connection.busLink.comTimeout, 1500);
    EXPECT_EQ(connection.busLink.txMode, 0);
    EXPECT_FALSE(connection.busLink.clearComOnOpen);
    EXPECT_TRUE(connection.busLink.highBaudrates);
    EXPECT_EQ(connection.busLink.msgTimer, 0);
}

TEST_F(MainSettingsTest, UserButtonsPerPageDefaultsToTheButtonCount)
{
    write("[Options]\r\nnumUserButtons=24\r\n");
    load();
    EXPECT_EQ(settings.numUserButtons, 24);
    EXPECT_EQ(settings.userButtonsPerPage, 24);
    write("[Options]\r\nnumUserButtons=24\r\nuserButtonsPerPage=40\r\n");
    load();
    EXPECT_EQ(settings.userButtonsPerPage, 40); // not limited to the count
}

TEST_F(MainSettingsTest, NumbersOutsideSixteenBitsFallBackAndAreTraced)
{
    trace.debugOutputEnabled = true;
    // These three numbers fit neither a signed nor an unsigned 16-bit range, unlike the 40000
    // above, which is narrowed instead.
    write("[Options]\r\nport=70000\r\nMaxNumBlocks=-40000\r\nnumUserButtons=99999\r\n");
    load();
    EXPECT_EQ(settings.startComPort, 1);
    // Left in the file for the operator to mend, not replaced by 18.
    EXPECT_EQ(ini.GetString("Options", "MaxNumBlocks", ""), QStringLiteral("-40000"));
    // A later row keeps its previous value (its default at the first load).
    EXPECT_EQ(settings.numUserButtons, 16);
    EXPECT_TRUE(traced.contains("[Options] port=70000 is no 16-bit number")) << traced.constData();
    EXPECT_TRUE(traced.contains("MaxNumBlocks=-40000"));
}

TEST_F(MainSettingsTest, ServerAndHttpSwitches)
{
    write("[Winsock]\r\nServer=0\r\nLocalPort=4000\r\n[Http]\r\nhttpPort=8080\r\n");
    // The switches win over the file: -server over Server=0, and 5000 over LocalPort=4000.
    load(QStringLiteral("-server -httpserver -httpport:70000 -localport:5000"));
    EXPECT_TRUE(connection.tcpSettings().winsockServer);
    EXPECT_EQ(connection.tcpSettings().winsockLocalPort, 5000);
    EXPECT_TRUE(settings.http.server);
    // A port on the command line wraps instead of falling back: 70000 - 65536 = 4464.
    EXPECT_EQ(settings.http.httpPort, 4464);

    // A new settings object and connection, so that nothing kept from the first load can pass for
    // a result of the second.
    MainSettings other;
    FakeConnection c2(log, ini);
    Sections s2(c2);
    other.LoadIniSettings(ini, CommandLine(QStringLiteral("-SERVER -HTTPSERVER")), true, s2, trace);
    EXPECT_TRUE(c2.tcpSettings().winsockServer); // the start option
    // The upper-case switch is not recognised. The port still comes from the file, where 8080
    // stands unchanged by the earlier switch.
    EXPECT_FALSE(other.http.server);
    EXPECT_EQ(other.http.httpPort, 8080);
}

} // namespace
