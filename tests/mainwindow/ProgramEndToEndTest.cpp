#include "CIniFile.h"
#include "KelvoEncoder.h"
#include "Simulator.h"
#include "TestSupport.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>

#include <csignal>

namespace {

constexpr qint64 StartTimeoutMs = 60000;

// The real program against the simulator's reader, in a config folder of
// its own.
class ProgramEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kelvosim::SimConfig config = kelvosim::SimConfig::defaults();
        config.links[0].port = 0;
        sim = std::make_unique<kelvosim::Simulator>(config);
        QString error;
        ASSERT_TRUE(sim->start(&error)) << error.toStdString();

        configHome = testsupport::freshDir(QStringLiteral("e2e"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   QStringLiteral("detect_leaks=0:abort_on_error=1"));
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }

    void TearDown() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished();
        }
    }

    QString settingsFile() const
    {
        return QDir(configHome).filePath(QStringLiteral("tavro/tavro.ini"));
    }
    QString registryFile() const
    {
        return QDir(configHome).filePath(QStringLiteral("tavro/registry.ini"));
    }

    std::unique_ptr<kelvosim::Simulator> sim;
    QString configHome;
    QProcess program;
};

TEST_F(ProgramEndToEndTest, StartsConnectedAndWritesItsSettingsWhenClosed)
{
    const quint16 port = sim->link(0)->port();
    ASSERT_NE(port, 0);
    program.start(QStringLiteral(TAVRO_PROGRAM),
                  {QStringLiteral("-nologo"), QStringLiteral("-myinifile"),
                   QStringLiteral("-c3f@127.0.0.1:%1").arg(port)});
    ASSERT_TRUE(program.waitForStarted());

    // The settings are loaded (and their write-backs made) before the window
    // shows.
    ASSERT_EQ(waitUntil([&] { return QFile::exists(settingsFile()); }, StartTimeoutMs),
              WaitResult::Satisfied);
    ASSERT_EQ(program.state(), QProcess::Running);

    // SIGTERM closes the main window as the operator would.
    program.terminate();
    ASSERT_EQ(waitUntil([&] { return program.state() == QProcess::NotRunning; }, StartTimeoutMs),
              WaitResult::Satisfied);
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);

    const CIniFile settings(settingsFile());
    EXPECT_EQ(settings.GetString("Options", "MaxNumBlocks", "missing"), QStringLiteral("18"));
    EXPECT_EQ(settings.GetString("Options", "ShowEpcNumbers", "missing"), QStringLiteral("-1"));
    // The main window's placement, saved as it closed.
    const CIniFile registry(registryFile());
    EXPECT_NE(registry.GetString("Tavro\\MAINWINDOW", "windowState", "missing"),
              QStringLiteral("missing"))
        << QFile::exists(registryFile());
}

TEST_F(ProgramEndToEndTest, VersionRequestReachesTheSimulator)
{
    const quint16 port = sim->link(0)->port();
    program.start(QStringLiteral(TAVRO_PROGRAM),
                  {QStringLiteral("-nologo"), QStringLiteral("-myinifile"),
                   QStringLiteral("-c3f@127.0.0.1:%1").arg(port)});
    ASSERT_TRUE(program.waitForStarted());

    // Command 2 to the reader 3F from the default source 11, two dummies first.
    KelvoEncoder::Command version;
    version.dst = 0x3F;
    version.src = 0x11;
    version.cmd = 2;
    const QByteArray expected = KelvoEncoder::encodeCommand(version).value();
    EXPECT_EQ(waitUntil([&] { return sim->recorder().receivedBytes().contains(expected); },
                        StartTimeoutMs),
              WaitResult::Satisfied)
        << sim->recorder().receivedBytes().toHex(' ').toStdString();

    program.terminate();
    ASSERT_EQ(waitUntil([&] { return program.state() == QProcess::NotRunning; }, StartTimeoutMs),
              WaitResult::Satisfied);
    EXPECT_EQ(program.exitCode(), 0);
    // Closing wrote the settings, the connection's among them.
    const CIniFile settings(settingsFile());
    EXPECT_EQ(settings.GetString("Options", "connectionType", "missing"), QStringLiteral("2"));
}

// A stop signal ends the program within this long, whatever is open.
constexpr qint64 StopWithinMs = 2000;

// A loopback port nobody listens on.
quint16 closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

TEST_F(ProgramEndToEndTest, StopSignalEndsTheProgramWhileTheConnectionErrorBoxIsOpen)
{
    // The stored connection fails at start and its "CONNECTION ERROR" box
    // waits for the operator. The signal may come just before the box opens
    // or while it is open: either way the program ends.
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        QFile::remove(settingsFile());
        program.start(QStringLiteral(TAVRO_PROGRAM),
                      {QStringLiteral("-nologo"), QStringLiteral("-myinifile"),
                       QStringLiteral("-c3f@127.0.0.1:%1").arg(closedPort())});
        ASSERT_TRUE(program.waitForStarted());
        ASSERT_EQ(waitUntil([&] { return QFile::exists(settingsFile()); }, StartTimeoutMs),
                  WaitResult::Satisfied);
        ASSERT_EQ(program.state(), QProcess::Running);

        ::kill(pid_t(program.processId()), signal);
        EXPECT_EQ(waitUntil([&] { return program.state() == QProcess::NotRunning; }, StopWithinMs),
                  WaitResult::Satisfied);
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished();
            continue;
        }
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
    }
}

} // namespace
