/*
 * Checks how the TCP settings are loaded from the `Winsock` section of an ini file, how a
 * `-localport:` switch on the command line overrides the stored local port, and what saving writes
 * back. Each test works on an ini file in a fresh directory, so no test sees another's values.
 * Loading needs both the ini file and the command line, while saving needs only the ini file.
 */
#include "modTcpSettings.h"

#include "CIniFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

TEST(ModTcpSettingsTest, DefaultsWithAnEmptySection)
{
    CIniFile ini(testsupport::freshDir(QStringLiteral("winsock-empty")) +
                 QStringLiteral("/tavro.ini"));
    modTcpSettings s;
    // Preset to a value other than the default, so 2101 below proves that loading overwrites the
    // field even when the key is absent.
    s.winsockRemotePort = 1;
    s.loadWinsockSettings(ini, QStringLiteral("tavro"));
    EXPECT_FALSE(s.winsockServer);
    EXPECT_FALSE(s.winsockClient);
    EXPECT_EQ(s.winsockRemoteHost, QString());
    EXPECT_EQ(s.winsockRemotePort, 2101);
    EXPECT_EQ(s.winsockLocalIP, QString());
    EXPECT_EQ(s.winsockLocalPort, 11111);
    EXPECT_EQ(s.winsockServerAddress, QStringLiteral("127.0.0.1"));
    EXPECT_FALSE(s.winsockAnyUdpSender);
}

TEST(ModTcpSettingsTest, StoredValuesAndTheLocalPortSwitch)
{
    const QString path =
        testsupport::freshDir(QStringLiteral("winsock")) + QStringLiteral("/tavro.ini");
    {
        // The inner scope closes the file, and so flushes it, before `CIniFile` is given the path.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Winsock]\r\nServer=-1\r\nClient=1\r\nRemoteHost=reader.local\r\n"
                "RemotePort=10001\r\nLocalIP=127.0.0.1\r\nLocalPort=12000\r\nAnyUdpSender=1\r\n");
    }
    CIniFile ini(path);
    struct Case
    {
        QString commandLine;
        qint32 localPort;
    };
    // 40000 keeps only its low 15 bits: 40000 - 32768 = 7232. A space after the colon is skipped,
    // 12.7x is rounded to 13, and text without a number gives 0. The stored 12000 stays for a
    // negative number, for one too large to convert, and for a switch in capitals, which is not
    // recognised.
    const std::vector<Case> cases = {
        {QStringLiteral("tavro"), 12000},
        {QStringLiteral("tavro -localport:4000"), 4000},
        {QStringLiteral("tavro -localport:40000"), 7232},
        {QStringLiteral("tavro -localport: 2222 -server"), 2222},
        {QStringLiteral("tavro -localport:-1"), 12000},
        {QStringLiteral("tavro -localport:abc"), 0},
        {QStringLiteral("tavro -localport:12.7x"), 13},
        {QStringLiteral("tavro -LOCALPORT:4000"), 12000},
        {QStringLiteral("tavro -localport:99999999999999999999999"), 12000},
    };
    for (const Case &c : cases) {
        modTcpSettings s;
        s.loadWinsockSettings(ini, c.commandLine);
        EXPECT_EQ(s.winsockLocalPort, c.localPort) << c.commandLine.toStdString();
        // Stored as -1 and 1; both load as true.
        EXPECT_TRUE(s.winsockServer);
        EXPECT_TRUE(s.winsockClient);
        EXPECT_EQ(s.winsockRemoteHost, QStringLiteral("reader.local"));
        EXPECT_EQ(s.winsockRemotePort, 10001);
        EXPECT_EQ(s.winsockLocalIP, QStringLiteral("127.0.0.1"));
        EXPECT_TRUE(s.winsockAnyUdpSender);
    }
}

TEST(ModTcpSettingsTest, SavingWritesTheTargetOnly)
{
    const QString path =
        testsupport::freshDir(QStringLiteral("winsock-save")) + QStringLiteral("/tavro.ini");
    CIniFile ini(path);
    modTcpSettings s;
    s.winsockServer = true;
    s.winsockRemoteHost = QStringLiteral("10.0.0.5");
    s.winsockRemotePort = 2102;
    s.winsockLocalIP = QStringLiteral("10.0.0.1");
    s.saveWinsockSettings(ini);
    // The list starts with an empty string ahead of the keys. `Server` is not among them although
    // it was set to true, which is why `back` ends with it false.
    EXPECT_EQ(ini.GetAllKeyNames(QStringLiteral("Winsock")),
              (QStringList{QString(), QStringLiteral("RemoteHost"), QStringLiteral("RemotePort"),
                           QStringLiteral("LocalIP")}));
    modTcpSettings back;
    back.loadWinsockSettings(ini, QString());
    EXPECT_EQ(back.winsockRemoteHost, s.winsockRemoteHost);
    EXPECT_EQ(back.winsockRemotePort, 2102);
    EXPECT_EQ(back.winsockLocalIP, s.winsockLocalIP);
    EXPECT_FALSE(back.winsockServer);
}

} // namespace
