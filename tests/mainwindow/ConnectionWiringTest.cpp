// Start-up with the program's own connection side: the real connection
// handling, bus control and reader commands against the device simulator.
#include "DeliveredWait.h"
#include "MainConnectionStart.h"
#include "Simulator.h"
#include "StartFakes.h"
#include "StartSequence.h"
#include "StartSteps.h"
#include "TavroApp.h"
#include "TestSupport.h"
#include "WindowlessRoles.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

using namespace kelvosim;

// Command 2 to the reader 3F from the default source 11.
const QByteArray kVersionRequestTo3F = QByteArray::fromHex("fd3f1102969ffe");

std::unique_ptr<Simulator> startReaderSimulator()
{
    SimConfig config;
    DeviceConfig reader;
    reader.name = QStringLiteral("reader");
    reader.address = 0x3F;
    config.devices.push_back(reader);
    LinkConfig link;
    link.name = QStringLiteral("tcp");
    link.kind = LinkKind::TcpServer;
    link.port = 0;
    config.links.push_back(link);
    auto sim = std::make_unique<Simulator>(config);
    QString error;
    EXPECT_TRUE(sim->start(&error)) << error.toStdString();
    return sim;
}

struct WiredStart
{
    explicit WiredStart(const QString &line)
        : app(CommandLine(line), QStringLiteral("1.0.0.0"),
              [this](const QString &text, const QString &, int) {
                  boxes << text;
                  return MsgBox::Ok;
              })
    {
        app.debugOutput = modDebugOutput(QStringLiteral("Tavro"), [](const QByteArray &) {});
        app.iniFile.setFilename(
            QDir(testsupport::freshDir(QStringLiteral("wiring"))).filePath("tavro.ini"));
        app.connectionServices.setCaptionHandler(
            [this](const QString &caption) { sequence.setCaption(caption); });
        sequence.readStartSwitches();
    }

    QStringList log;
    QStringList boxes;
    TavroApp app;
    WindowlessRoles windowRoles{app};
    FakeView view{log};
    StartSteps steps;
    MainConnectionStart connection{app};
    StartSequence sequence{app, view, connection, steps};
};

bool simReceived(Simulator &sim, const QByteArray &frame)
{
    return testsupport::DeliveredWait::until(
        [&] { return sim.recorder().receivedBytes().contains(frame); });
}

TEST(ConnectionWiringTest, StartConnectsOverTcpAndAsksTheReaderForItsVersion)
{
    auto sim = startReaderSimulator();
    const quint16 port = sim->link(QStringLiteral("tcp"))->port();
    WiredStart start(QStringLiteral("-nologo -c3f@127.0.0.1:%1").arg(port));

    start.sequence.load();

    MainConnection &connection = start.app.connection;
    EXPECT_EQ(connection.state.connectionType, ConnectionTcp);
    ASSERT_TRUE(connection.state.connectionOpen) << start.boxes.join('\n').toStdString();
    EXPECT_EQ(connection.portLabel().text, QStringLiteral("TCP"));
    EXPECT_EQ(connection.portLabel().toolTip, QStringLiteral("Remote host : 127.0.0.1"));
    EXPECT_EQ(connection.dstLabel().text, QStringLiteral(":3F:"));
    // The version request left through the reader commands, which started
    // the reply clock.
    EXPECT_TRUE(simReceived(*sim, kVersionRequestTo3F))
        << sim->recorder().receivedBytes().toHex(' ').toStdString();
    EXPECT_TRUE(start.app.replyClock.clockRunning());
    EXPECT_TRUE(start.boxes.isEmpty()) << start.boxes.join('\n').toStdString();

    // Shutdown closes the connection and writes its type.
    start.sequence.queryUnload();
    EXPECT_FALSE(connection.state.connectionOpen);
    EXPECT_EQ(start.app.iniFile.GetNumber("Options", "connectionType", 0), 2);
}

TEST(ConnectionWiringTest, ModeAndBccHaveOneOwnerBetweenConnectionAndCommands)
{
    WiredStart start(QStringLiteral("-nologo"));
    TavroApp &app = start.app;
    EXPECT_EQ(&app.readerState.busMode, &app.connection.state.busMode);

    // [Options] "Kelvo"=0 and "BCC": ASCII mode with the check character,
    // for the connection handling and the command writer alike.
    app.iniFile.WriteNumber("Options", "Kelvo", 0);
    app.iniFile.WriteNumber("Options", "BCC", -1);
    start.sequence.LoadIniSettings();
    EXPECT_FALSE(app.connection.state.busMode);
    EXPECT_FALSE(app.readerState.busMode);
    EXPECT_TRUE(app.connection.modeMenus().kelvoVisible);
    EXPECT_TRUE(app.readerState.useBcc);

    // The "&Kelvo" switch back to bus mode reaches the commands.
    app.connection.mnuKelvoClick();
    EXPECT_TRUE(app.readerState.busMode);
    app.connection.mnuBccClick();
    EXPECT_FALSE(app.readerState.useBcc);
}

} // namespace
