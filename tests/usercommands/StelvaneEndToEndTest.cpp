// Starting the configuration program end to end: a stand-in program gets the
// command line, reaches the simulator through Tavro's bridge and exits; the
// bridge is back as it was afterwards.

#include "OneReaderSim.h"
#include "ReaderRig.h"
#include "SimTcpConnection.h"
#include "Simulator.h"
#include "StelvaneRun.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

using namespace kelvosim;

namespace {

// The main window's side of a run, on the real bus control.
struct BridgeRunHost : StelvaneRunHost
{
    // Both objects belong to the test and are only referred to here, so they have to outlive the
    // host.
    KelvoComm &dc;
    SimTcpConnection &conn;
    qint32 localPort = 11111;
    bool started = false;

    BridgeRunHost(KelvoComm &c, SimTcpConnection &sc)
        : dc(c)
        , conn(sc)
    {}

    bool stopping() const override { return false; }
    bool shiftHeld() override { return false; }
    void sendBusCommand(quint8, const QByteArray &) override {}
    bool showStelvaneNotice() override { return false; }
    void saveStelvaneSettings(const StelvaneSettings &) override {}
    void unloadToolWindows() override {}
    bool pollingWindowOpen() const override { return false; }
    void unloadPollingWindow() override {}
    void showPollingWindow() override {}
    // Chooses the newer argument form, the one with the address 3F that the test looks for.
    bool fileVersionAbove24(const QString &) override { return true; }
    void debugPrint(const QString &) override {}
    StelvaneConnection connection() const override
    {
        StelvaneConnection c;
        c.open = conn.connectionOpen();
        // A plain cast, so the bus control's type numbers and ConnectionType have to agree.
        c.type = ConnectionType(dc.connectionType());
        c.remoteHost = dc.remoteHost();
        c.remotePort = dc.remotePort();
        c.txDst = quint8(dc.txDST());
        return c;
    }
    qint32 localPortGlobal() const override { return localPort; }
    void setLocalPortGlobal(qint32 p) override { localPort = p; }
    bool serverMode() const override { return dc.ServerMode(); }
    // The port is passed on before the mode, so that switching on opens the bridge at the port the
    // run has just set.
    void setServerMode(bool on) override
    {
        dc.setLocalPort(localPort);
        dc.setServerMode(on);
    }
    void toggleComPort() override { conn.toggleComPort(); }
    bool shellAndWait(const QString &program, const QStringList &arguments, const QString &, qint16,
                      const std::function<void()> &programEnded) override
    {
        QProcess p;
        p.start(program, arguments);
        // A failed start returns before programEnded is called, and started stays false, which the
        // test checks first.
        if (!p.waitForStarted())
            return false;
        started = true;
        // The bridge needs the event loop while the program runs.
        const QDeadlineTimer deadline(10000);
        // Each turn handles events for up to 10 ms and then waits up to 10 ms for the exit. After
        // 10 seconds the loop ends even if the program still runs, so a hanging program cannot
        // block the test for good.
        while (p.state() != QProcess::NotRunning && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            p.waitForFinished(10);
        }
        if (programEnded)
            programEnded();
        return true;
    }
};

TEST(StelvaneEndToEnd, StandInReachesTheDeviceThroughTheBridgeAndTheBridgeIsRestored)
{
    LinkConfig link;
    link.name = QStringLiteral("tcp");
    link.kind = LinkKind::TcpServer;
    // Port 0 leaves the choice of a free port to the system; the connection is later given the
    // simulator itself and no port number.
    link.port = 0;
    Simulator sim(testsupport::oneReaderConfig(link));
    QString error;
    ASSERT_TRUE(sim.start(&error)) << error.toStdString();
    // The connection refers to the rig's bus control, so the rig is declared first and destroyed
    // last.
    ReaderRig rig{0};
    SimTcpConnection connection{rig.dc};
    ASSERT_TRUE(connection.connect(sim));

    QTemporaryDir dir;
    // The program inherits the environment when it starts, so the path of its output file has to
    // be set before the run.
    qputenv("STANDIN_OUT", dir.filePath(QStringLiteral("argv.txt")).toLocal8Bit());
    BridgeRunHost host(rig.dc, connection);
    host.localPort = 11112; // the bridge's own port, off
    StelvaneSettings settings;
    settings.showStartMessage = false;
    // The link is TCP, and sharing sends the program to the bridge's port and not straight to the
    // simulator, which is the path under test.
    settings.transportALL = true;
    settings.transportPort = testsupport::unusedPort();
    settings.params = QStringLiteral("-x");
    StelvaneRun run(host, settings, QStringLiteral(STANDIN_PATH));
    // Returns once the program has ended and the bridge is restored, so its output can be read at
    // once.
    run.startStelvane();
    ASSERT_TRUE(host.started);

    QFile out(dir.filePath(QStringLiteral("argv.txt")));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QStringList lines =
        QString::fromUtf8(out.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QString expectedConnect = QStringLiteral("/c3F@127.0.0.1:%1").arg(settings.transportPort);
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines.mid(0, 4), (QStringList{"-x", expectedConnect, "-autostart", "-hidetree"}));
    // The device's version reply, from 3F to 11.
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("reply fb113f02"))) << lines[4].toStdString();
    // The simulated device has handled command 2 itself, the same 02 that ends the reply's
    // expected start, so the answer came through the bridge.
    EXPECT_GE(sim.device(0)->handledCount(2), 1);

    // Restored: the bridge off again on its old port, the link still open.
    EXPECT_FALSE(rig.dc.ServerMode());
    // The run had set transportPort here; 11112 shows that the old value was put back.
    EXPECT_EQ(host.localPort, 11112);
    EXPECT_TRUE(connection.connectionOpen());
    EXPECT_EQ(rig.dc.connectionType(), ConnectionTcp);
}

} // namespace
