// The main window's connection handling against the device simulator over
// loopback sockets and pseudo-terminals: opening, closing, toggling and
// reopening each kind of connection, the auxiliary port, the mode switch and
// the destination menu.

#include "ConnectionFixture.h"

#include "AsciiLine.h"
#include "KelvoTransports.h"
#include "PortError.h"
#include "Simulator.h"
#include "TcpConnectWait.h"
#include "TestSupport.h"
#include "UsbConnectFlow.h"
#include "WaitUntil.h"
#include "modWinsock.h"

#include <gtest/gtest.h>

#include <memory>

using namespace conntest;
using namespace kelvosim;

namespace {

// Upper limit handed to every waitUntil here. A wait that runs out does not return Satisfied, so
// the check around it fails instead of hanging.
constexpr int kWaitMs = 3000;
// AFailedComOpenShowsNoPortAndStillAnnouncesThePortChange looks for the literal COM9 in the
// warning title, so the two must change together.
constexpr int kMissingCom = 9;
// The mode switch test compares the label with the literal COM47, so the two must change together.
constexpr int kPtyCom = 47;
// A version request to the default destination 0x3F from 0x11.
const QByteArray kVersionRequestTo3F = QByteArray::fromHex("fd3f1102969ffe");

// A COM number that stands for a device that is not there.
void mapMissingPort(ConnectionRig &rig)
{
    rig.portMap.mapPort(kMissingCom, testsupport::missingDevicePath(QStringLiteral("ttyTavro")));
}

// Runs one device at address 0x3F behind the given link. The callers create the simulator before
// the rig, so it is destroyed after the rig and the connection under test keeps its peer to the
// end.
std::unique_ptr<Simulator> startSimulator(const LinkConfig &link)
{
    SimConfig config;
    DeviceConfig reader;
    reader.name = QStringLiteral("reader");
    // Must equal the destination in kVersionRequestTo3F and in the ":3F:" labels, since the tests
    // wait for a frame sent to this address.
    reader.address = 0x3F;
    config.devices.push_back(reader);
    config.links.push_back(link);
    auto sim = std::make_unique<Simulator>(config);
    QString error;
    // EXPECT rather than ASSERT, because the ASSERT macros return without a value and do not
    // compile in a function that returns one. A failed start is reported here, but the simulator
    // is still handed back and the test goes on.
    EXPECT_TRUE(sim->start(&error)) << error.toStdString();
    return sim;
}

LinkConfig tcpLink()
{
    LinkConfig c;
    // The name is the key that the tests pass to sim->link() to get the running link back.
    c.name = QStringLiteral("tcp");
    c.kind = LinkKind::TcpServer;
    // Port 0 lets the system pick a free port, so the tests read the real number from sim->link()
    // after the start.
    c.port = 0;
    return c;
}

LinkConfig udpLink()
{
    // A second loopback address, so our local port can equal the remote port.
    LinkConfig c;
    c.name = QStringLiteral("udp");
    c.kind = LinkKind::Udp;
    c.address = QStringLiteral("127.0.0.2");
    // Picked by the system as for TCP and read back from the running link.
    c.port = 0;
    return c;
}

LinkConfig ptyLink()
{
    LinkConfig c;
    c.name = QStringLiteral("pty");
    c.kind = LinkKind::Pty;
    // The same rate that the mode switch test expects in the tooltip, "9600,n,8,1".
    c.baudRate = 9600;
    return c;
}

// Polls the simulator's record until one received frame equals the given bytes from start to end;
// a frame that merely contains them does not count. The search covers the whole record, so an
// equal frame from an earlier step satisfies it as well. Use it where the frame has not been sent
// before.
bool simReceived(Simulator &sim, const QByteArray &frame)
{
    return waitUntil(
               [&] {
                   for (const RecordEntry &e :
                        sim.recorder().frames(RecordEntry::Direction::Received))
                       if (e.bytes == frame)
                           return true;
                   return false;
               },
               kWaitMs) == WaitResult::Satisfied;
}

TEST(MainConnectionTest, AFailedComOpenShowsNoPortAndStillAnnouncesThePortChange)
{
    ConnectionRig rig;
    mapMissingPort(rig);
    // The first argument turns bus mode on, so the click below opens the port through the bus
    // control and not through the plain serial port.
    rig.conn().setModeFromSettings(true, false);
    rig.conn().mnuPortClick(kMissingCom);

    EXPECT_FALSE(rig.state().connectionOpen);
    EXPECT_EQ(rig.state().connectionType, ConnectionSerial);
    EXPECT_EQ(rig.conn().portLabel().text, QStringLiteral("no port"));
    EXPECT_EQ(rig.conn().portLabel().disconnectCaption, QStringLiteral("Connect"));
    EXPECT_TRUE(rig.conn().portLabel().disconnectVisible);
    // The bus control's own warning, and code 6 all the same.
    ASSERT_EQ(rig.boxes.size(), 1u);
    EXPECT_TRUE(rig.boxes[0].title.contains(QStringLiteral("COM9")))
        << rig.boxes[0].title.toStdString();
    // The comparison is with the whole list, so a second broadcast would fail as well as a missing
    // one.
    EXPECT_EQ(rig.broadcasts, QList<int>{CSender::PortChanged});
    EXPECT_EQ(rig.window.versionRequests, 0);
    // The port number is stored for a port that opened, as the mode switch test shows with 47.
    // Here the default 0 comes back.
    EXPECT_EQ(rig.ini.GetNumber(QStringLiteral("Options"), QStringLiteral("port"), 0), 0);
}

TEST(MainConnectionTest, AFailedComOpenInAsciiModeIsReportedByTheProcedure)
{
    ConnectionRig rig;
    mapMissingPort(rig);
    rig.conn().setModeFromSettings(false, false);
    // The same missing port on the other path: in ASCII mode the failure arrives as an error
    // trapped inside mnuPortClick. The box text is made of its number, its description and the
    // name of the procedure.
    rig.conn().mnuPortClick(kMissingCom);

    EXPECT_FALSE(rig.state().connectionOpen);
    EXPECT_EQ(rig.conn().portLabel().text, QStringLiteral("no port"));
    ASSERT_EQ(rig.boxes.size(), 1u);
    EXPECT_EQ(rig.boxes[0].text,
              QStringLiteral("Error 8002 (Invalid port number) in mnuPortClick(MDIForm1)"));
    // The trapped error skips the rest of the procedure.
    EXPECT_TRUE(rig.broadcasts.isEmpty());
}

TEST(MainConnectionTest, TheLabelOfNoConnectionTypeHidesDisconnect)
{
    ConnectionRig rig;
    rig.ini.WriteNumber(QStringLiteral("Options"), QStringLiteral("connectionType"), 0);
    // Loading sets the type and showPort then redraws the label from it, so the label is checked
    // after both calls.
    rig.conn().loadConnectionType();
    rig.conn().showPort();
    EXPECT_EQ(rig.state().connectionType, ConnectionLoopback);
    EXPECT_EQ(rig.conn().portLabel().text, QStringLiteral("no port"));
    EXPECT_TRUE(rig.conn().portLabel().toolTip.isEmpty());
    // This differs from a COM port that failed to open, where the button stays visible with the
    // caption "Connect" because there is something to try again.
    EXPECT_FALSE(rig.conn().portLabel().disconnectVisible);
}

TEST(MainConnectionTest, AFailedTcpConnectKeepsTheTypeAndTheNextToggleTriesAgain)
{
    // With no listener on the port the connect fails on loopback alone, and no simulator is
    // needed.
    const quint16 port = testsupport::unusedPort();
    ConnectionRig rig;
    rig.conn().dcBus().tcpSettings().winsockRemoteHost = QStringLiteral("127.0.0.1");
    rig.conn().dcBus().tcpSettings().winsockRemotePort = port;
    rig.state().connectionType = ConnectionTcp;

    // The connection is closed, so the toggle opens it, and the type set above makes it take the
    // TCP route.
    rig.conn().toggleComPort();
    EXPECT_FALSE(rig.state().connectionOpen);
    EXPECT_EQ(rig.state().connectionType, ConnectionTcp);
    EXPECT_EQ(rig.conn().portLabel().text, QStringLiteral("no port"));
    EXPECT_EQ(rig.conn().portLabel().disconnectCaption, QStringLiteral("Connect"));
    // The menu check mark follows the chosen type and not the open state.
    EXPECT_TRUE(rig.conn().portLabel().tcpUdpChecked);
    EXPECT_EQ(rig.window.versionRequests, 0);
    ASSERT_EQ(rig.window.errorTitles.size(), 1);
    EXPECT_EQ(rig.window.errorTitles[0], QStringLiteral("CONNECTION ERROR"));
    // The default 1 differs from the expected 2, so a missing key would fail the check. The type
    // is stored even though the connect failed.
    EXPECT_EQ(rig.ini.GetNumber(QStringLiteral("Options"), QStringLiteral("connectionType"), 1), 2);

    rig.conn().toggleComPort();
    // A second title proves a second attempt. Had the failure reset the type, the toggle would
    // have had no TCP connection to try.
    EXPECT_EQ(rig.window.errorTitles.size(), 2);
    EXPECT_EQ(rig.state().connectionType, ConnectionTcp);
}

TEST(MainConnectionTest, ATcpConnectSendsTheVersionRequestToTheDevice)
{
    auto sim = startSimulator(tcpLink());
    ConnectionRig rig;
    rig.conn().setModeFromSettings(true, false);
    // This test writes no destination to the ini, so the default 0x3F applies, which is the
    // address in the frame expected below.
    rig.conn().loadKelvoSettings();
    rig.conn().dcBus().tcpSettings().winsockRemoteHost = QStringLiteral("127.0.0.1");
    // Can be read after the start only, because the link was configured with port 0.
    rig.conn().dcBus().tcpSettings().winsockRemotePort = sim->link(QStringLiteral("tcp"))->port();
    rig.state().connectionType = ConnectionTcp;

    rig.conn().immidiateConnect();
    EXPECT_TRUE(rig.state().connectedOnce);
    ASSERT_TRUE(rig.state().connectionOpen);
    EXPECT_EQ(rig.conn().portLabel().text, QStringLiteral("TCP"));
    EXPECT_EQ(rig.conn().portLabel().toolTip, QStringLiteral("Remote host : 127.0.0.1"));
    EXPECT_EQ(rig.conn().portLabel().disconnectCaption, QStringLiteral("Disconnect"));
    // Counts the requests made to the window. The next check proves that the frame also reached
    // the device.
    EXPECT_EQ(rig.window.versionRequests, 1);
    EXPECT_TRUE(simReceived(*sim, kVersionRequestTo3F));
    // No code 6 for a TCP connect.
    EXPECT_TRUE(rig.broadcasts.isEmpty());

    // The start connection is made once.
    rig.conn().immidiateConnect();
    // connectedOnce, set by the first call, is the latch. Without it the count would be 2 here.
    EXPECT_EQ(rig.window.versionRequests, 1);

    rig.conn().toggleComPort();
    EXPECT_FALSE(rig.state().connectionOpen);
    EXPECT_EQ(rig.conn().portLabel().toolTip, QStringLiteral("TCP disabled"));
    // The control's own type describes the live link: 3 in the UDP test, 4 in the USB test and 0
    // once closed. The type in state() is a separate value that outlives the link, so that a
    // toggle knows what to open.
    EXPECT_EQ(rig.conn().dc().connectionType(), 0);
}

TEST(MainConnectionTest, ChoosingAComPortWhileTcpIsOpenClosesTheSocketFirst)
{
    auto sim = startSimulator(tcpLink());
    ConnectionRig rig;
    mapMissingPort(rig);
    rig.conn().dcBus().tcpSettings().winsockRemoteHost = QStringLiteral("127.0.0.1");
    rig.conn().dcBus().tcpSettings().winsockRemotePort = sim->link(QStringLiteral("tcp"))->port();
    rig.conn().tcpConnect();
    ASSERT_TRUE(rig.state().connectionOpen);
    // Checked before the click, so that the Closed state below is known to be the click's doing.
    ASSERT_EQ(rig.conn().dcBus().transports().WinsockState(), modWinsock::Connected);

    // The socket is given up before the COM port is tried. When the port then fails, the user is
    // left with no connection at all, as TCP is not restored.
    rig.conn().mnuPortClick(kMissingCom);
    EXPECT_EQ(rig.conn().dcBus().transports().WinsockState(), modWinsock::Closed);
    EXPECT_FALSE(rig.state().connectionOpen);
    EXPECT_EQ(rig.conn().portLabel().text, QStringLiteral("no port"));
    // The failed COM port does not take over the type: the TCP connection
    // is what a toggle opens again.
    EXPECT_EQ(rig.state().connectionType, ConnectionTcp);
}

TEST(MainConnectionTest, ACancelledConnectWaitLeavesTheConnectionClosed)
{
    // The wait holds a pointer to this flag, so the flag has to outlive it, and a later change is
    // seen by the next run.
    bool cancel = true;
    TcpConnectWait wait;
    wait.cancelRequested = &cancel;
    QStringList errors;
    wait.showNetworkError = [&](const QString &text) { errors.append(text); };
    KelvoBus bus;
    bus.control().setRemoteHost(QStringLiteral("127.0.0.1"));
    // Nothing is expected to listen on port 1 of the loopback address, so the connect is refused
    // at once.
    bus.control().setRemotePort(1);
    bus.transports().WinsockConnect();
    // The cancel is already requested when the wait begins. It ends without a report, even though
    // the connect itself cannot succeed.
    wait.runTcpConnect(bus.transports());
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_NE(bus.control().connectionType(), 2);

    // Without the cancel the refused connection is reported.
    cancel = false;
    // runTcpConnect watches a connect that is already under way, so each run needs its own
    // WinsockConnect first.
    bus.transports().WinsockConnect();
    wait.runTcpConnect(bus.transports());
    ASSERT_EQ(errors.size(), 1);
    // 10061 is the Winsock code for a refused connection.
    EXPECT_EQ(errors[0], QStringLiteral("10061 Connection is forcefully rejected"));
}

// The USB radio access and its connect dialog, scripted.
struct FakeUsbFlow : UsbConnectFlow
{
    // One radio by default. With 0, usbReconnect stops before the dialog and reports attachResult.
    int devices = 1;
    qint32 attachResult = 0;
    // 0 lets the connect succeed; a failure code such as -9990 makes it fail and appears in the
    // error lines.
    qint32 connectResult = 0;
    bool dialogOk = true;
    // One entry for each dialog run, holding its autoConnect argument, so the list shows both how
    // often and how the dialog was opened.
    QList<bool> dialogs;
    // Source of the 2 in the expected "USB:2" and "USB2". A failed connect to the single radio
    // sets it to 0.
    qint32 deviceId = 2;
    int saves = 0;
    bool converter = false;

    bool usbInit() override { return true; }
    int usbDeviceCount() override { return devices; }
    qint32 usbLastAttachResult() const override { return attachResult; }
    bool runConnectDialog(bool autoConnect) override
    {
        dialogs.append(autoConnect);
        return dialogOk;
    }
    qint32 usbDeviceID() const override { return deviceId; }
    void setUsbDeviceID(qint32 number) override { deviceId = number; }
    void saveUsbSettings() override { ++saves; }
    qint32 usbConnect(qint32) override { return connectResult; }
    bool isUsbBaudConverter() const override { return converter; }
    // Turns -9990 into "-9990 text", which lets a test see that the code went through this
    // function on its way to the window.
    QString usbErrorText(qint32 code) const override { return QString::number(code) + " text"; }
};

struct UsbRig : ConnectionRig
{
    // Replaces the connection built by the base rig with one that has the USB service. The member
    // usb is constructed before this body runs, so its address can be handed over here.
    UsbRig()
    {
        MainConnection::Services services;
        services.ini = &ini;
        services.window = &window;
        services.usb = &usb;
        // Answers each message box with 1 and records nothing, so rig.boxes says nothing about
        // this connection.
        services.presenter = [](const QString &, const QString &, int) { return 1; };
        connection = std::make_unique<MainConnection>(services);
        // The assignment above destroyed the base rig's connection; without this line the window
        // would keep a pointer to it.
        window.connection = connection.get();
        state().connectionType = ConnectionUsb;
    }
    FakeUsbFlow usb;
};

TEST(MainConnectionTest, AUsbConnectOpensTheRadioAndAsksForTheVersion)
{
    UsbRig rig;
    rig.conn().immidiateConnect();
    // One dialog, opened with autoConnect set, because this is the connection made at start.
    EXPECT_EQ(rig.usb.dialogs, QList<bool>{true});
    EXPECT_TRUE(rig.state().connectionOpen);
    EXPECT_EQ(rig.state().connectionType, ConnectionUsb);
    EXPECT_EQ(rig.conn().portLabel().text, QStringLiteral("USB:2"));
    EXPECT_EQ(rig.conn().portLabel().toolTip, QStringLiteral("USB2"));
    EXPECT_EQ(rig.conn().dc().connectionType(), 4);
    // The timer belongs to the open radio: it runs from the connect on and has to stop with the
    // toggle below.
    EXPECT_TRUE(rig.conn().dc().TimerUSB().isActive());
    EXPECT_EQ(rig.window.versionRequests, 1);
    EXPECT_EQ(rig.usb.saves, 1);

    rig.conn().toggleComPort();
    EXPECT_FALSE(rig.state().connectionOpen);
    EXPECT_FALSE(rig.conn().dc().TimerUSB().isActive());
    EXPECT_EQ(rig.conn().portLabel().toolTip, QStringLiteral("USB2 disabled"));
}

TEST(MainConnectionTest, UsbFailuresAreShownAndASingleRadioIsForgotten)
{
    {
        // Each block has its own rig, so error lines, saves and the device number start afresh.
        UsbRig rig;
        rig.usb.connectResult = -9990;
        // Called directly with the number, past the dialog. The 2 comes back in the first error
        // line.
        rig.conn().usbConnect(2);
        EXPECT_FALSE(rig.state().connectionOpen);
        ASSERT_EQ(rig.window.errorLines.size(), 1);
        EXPECT_EQ(rig.window.errorTitles[0], QStringLiteral("USB error"));
        EXPECT_EQ(rig.window.errorLines[0],
                  (QStringList{"connection failed (USB device 2)", "return code : -9990 text"}));
        // With one radio attached, its number goes from 2 to 0, and the save below makes that
        // last.
        EXPECT_EQ(rig.usb.deviceId, 0);
        EXPECT_EQ(rig.usb.saves, 1);
    }
    {
        UsbRig rig;
        rig.usb.devices = 0;
        rig.usb.attachResult = -9999;
        rig.conn().usbReconnect();
        // With no device there is nothing to choose, so the dialog is skipped and the last attach
        // result, -9999, is shown instead.
        EXPECT_TRUE(rig.usb.dialogs.isEmpty());
        ASSERT_EQ(rig.window.errorLines.size(), 1);
        EXPECT_EQ(rig.window.errorLines[0],
                  (QStringList{"operation failed", "return code : -9999 text"}));
    }
}

TEST(MainConnectionTest, ARemoteCloseClosesTheConnectionAndShowsTheImage)
{
    LinkConfig link = tcpLink();
    // The simulator hangs up after one frame, and the version request sent on connecting is that
    // frame. Bus mode and the settings must be in place first, or the request would not go out as
    // expected.
    link.closeAfterFrames = 1;
    auto sim = startSimulator(link);
    ConnectionRig rig;
    rig.conn().setModeFromSettings(true, false);
    rig.conn().loadKelvoSettings();
    rig.conn().dcBus().tcpSettings().winsockRemoteHost = QStringLiteral("127.0.0.1");
    rig.conn().dcBus().tcpSettings().winsockRemotePort = sim->link(QStringLiteral("tcp"))->port();
    rig.state().connectionType = ConnectionTcp;
    int remoteCloses = 0;
    QObject::connect(&rig.conn(), &MainConnection::closedByRemote, [&] { ++remoteCloses; });

    rig.conn().immidiateConnect();
    ASSERT_EQ(rig.window.versionRequests, 1);
    // The close arrives as an event from the socket, so it has to be waited for.
    ASSERT_EQ(waitUntil([&] { return !rig.state().connectionOpen; }, kWaitMs),
              WaitResult::Satisfied);
    // One hang-up gives one signal; the image and the labels are checked as they stand after it.
    EXPECT_EQ(remoteCloses, 1);
    EXPECT_TRUE(rig.conn().portClosedImageVisible());
    EXPECT_EQ(rig.conn().portLabel().text, QStringLiteral("no port"));
    EXPECT_EQ(rig.conn().portLabel().toolTip, QStringLiteral("TCP disabled"));
    // The type survives the remote close too, which leaves TCP as the connection a toggle would
    // open.
    EXPECT_EQ(rig.state().connectionType, ConnectionTcp);
    // The image stays until it is hidden by this call; the close itself does not time it out
    // within the test.
    rig.conn().hidePortClosedImage();
    EXPECT_FALSE(rig.conn().portClosedImageVisible());
}

TEST(MainConnectionTest, UdpClosesAndReopensThroughTheToggle)
{
    auto sim = startSimulator(udpLink());
    ConnectionRig rig;
    rig.conn().setModeFromSettings(true, false);
    rig.conn().loadKelvoSettings();
    modTcpSettings &tcp = rig.conn().dcBus().tcpSettings();
    tcp.winsockRemoteHost = QStringLiteral("127.0.0.2");
    tcp.winsockRemotePort = sim->link(QStringLiteral("udp"))->port();
    tcp.winsockLocalIP = QStringLiteral("127.0.0.1");
    rig.state().connectionType = ConnectionUdp;

    rig.conn().immidiateConnect();
    ASSERT_TRUE(rig.state().connectionOpen);
    EXPECT_EQ(rig.conn().portLabel().text, QStringLiteral("UDP"));
    // Unlike TCP and USB, a UDP connect asks for no version, so the simulator has no request on
    // record yet.
    EXPECT_EQ(rig.window.versionRequests, 0);

    rig.conn().toggleComPort();
    EXPECT_FALSE(rig.state().connectionOpen);
    EXPECT_EQ(rig.conn().portLabel().text, QStringLiteral("no port"));
    EXPECT_EQ(rig.conn().portLabel().toolTip, QStringLiteral("UDP disabled"));

    rig.conn().toggleComPort();
    ASSERT_TRUE(rig.state().connectionOpen);
    EXPECT_EQ(rig.conn().portLabel().text, QStringLiteral("UDP"));
    // The reopened connection reaches the device, not the loopback.
    EXPECT_EQ(rig.conn().dc().connectionType(), 3);
    // Made by hand, as UDP sends none by itself. Since no request went out before, the frame found
    // below must come from the reopened connection.
    rig.window.requestVersion();
    EXPECT_TRUE(simReceived(*sim, kVersionRequestTo3F));
}

TEST(MainConnectionTest, TheAuxiliaryPortSavesMinusOneWhenClosedOrFailed)
{
    auto sim = startSimulator(ptyLink());
    ConnectionRig rig;
    // The endpoint of the pseudo-terminal exists once the simulator runs, so the mapping follows
    // the start.
    rig.portMap.mapPort(kPtyCom, sim->link(QStringLiteral("pty"))->endpoint());
    mapMissingPort(rig);
    const QString options = QStringLiteral("Options");
    const QString auxPort = QStringLiteral("auxPort");

    rig.conn().openAuxPort(kPtyCom);
    EXPECT_EQ(rig.state().auxComportIndex, kPtyCom);
    EXPECT_TRUE(rig.state().auxTimestamps);
    // The default 0 is neither 47 nor -1, so a missing key cannot pass for either result.
    EXPECT_EQ(rig.ini.GetNumber(options, auxPort, 0), kPtyCom);
    EXPECT_EQ(rig.conn().KelvoAux().angezeigterName(), QStringLiteral("Auxiliary port"));

    rig.conn().closeAuxPort();
    EXPECT_EQ(rig.state().auxComportIndex, -1);
    EXPECT_EQ(rig.ini.GetNumber(options, auxPort, 0), -1);

    rig.conn().openAuxPort(kMissingCom);
    EXPECT_EQ(rig.state().auxComportIndex, -1);
    EXPECT_FALSE(rig.state().auxTimestamps);
    EXPECT_EQ(rig.ini.GetNumber(options, auxPort, 0), -1);
    // One box in the whole test: the failed open reports itself, while the good open and the close
    // stay silent.
    EXPECT_EQ(rig.boxes.size(), 1u);
    // The main connection is not touched.
    EXPECT_FALSE(rig.state().connectionOpen);
}

TEST(MainConnectionTest, TheAuxiliaryPortFeedsOnlyTheMonitorAndTheErrorWindow)
{
    ConnectionRig rig;
    KelvoComm &aux = rig.conn().KelvoAux();
    // The bytes are put straight into the auxiliary control, so no port has to be open.
    aux.receiveBytes(QByteArray::fromHex("fdfe"));
    emit aux.errorDetected(KelvoComm::ErrFraming);
    // 0xFD and 0xFE are the bytes that open and close the version request frame. Both reach the
    // monitor one by one, so nothing is taken out as framing on the way.
    EXPECT_EQ(rig.window.auxBytes, (QList<quint8>{0xFD, 0xFE}));
    // The suffix tells the user which of the two ports the error belongs to.
    EXPECT_EQ(rig.window.errorWindowLines, QStringList{"Framing Error (1004) (aux port)"});
    // Nothing of it reaches the main connection.
    EXPECT_TRUE(rig.broadcasts.isEmpty());
    EXPECT_EQ(rig.window.versionRequests, 0);
}

TEST(MainConnectionTest, TheModeSwitchMovesTheSerialPortBetweenBusControlAndPlainPort)
{
    auto sim = startSimulator(ptyLink());
    ConnectionRig rig;
    rig.portMap.mapPort(kPtyCom, sim->link(QStringLiteral("pty"))->endpoint());
    rig.conn().setModeFromSettings(true, false);
    rig.conn().loadKelvoSettings();
    rig.conn().mnuPortClick(kPtyCom);
    ASSERT_TRUE(rig.state().connectionOpen);
    EXPECT_TRUE(rig.conn().dcBus().transports().PortOpen());
    EXPECT_EQ(rig.conn().portLabel().text, QStringLiteral("COM47"));
    // The bracket names the protocol in use and is the part that changes when the mode is switched
    // below.
    EXPECT_EQ(rig.conn().portLabel().toolTip, QStringLiteral("9600,n,8,1 [Kelvo]"));
    EXPECT_EQ(rig.conn().dstLabel().text, QStringLiteral(":3F:"));
    EXPECT_EQ(rig.ini.GetNumber(QStringLiteral("Options"), QStringLiteral("port"), 0), kPtyCom);
    EXPECT_TRUE(simReceived(*sim, kVersionRequestTo3F));
    int busReplies = 0;
    QObject::connect(&rig.conn().dc(), &KelvoComm::MessageReceived, [&](int) { ++busReplies; });
    // The way back is proved as well: the device's answer comes in as a bus message.
    EXPECT_EQ(waitUntil([&] { return busReplies > 0; }, kWaitMs), WaitResult::Satisfied);

    // One click moves the open port over. The bus control gives up COM47 and the plain port takes
    // it, while connectionOpen stays true and the line settings stay the same.
    rig.conn().mnuKelvoClick();
    EXPECT_FALSE(rig.state().busMode);
    EXPECT_FALSE(rig.conn().dcBus().transports().PortOpen());
    EXPECT_TRUE(rig.conn().cp().PortOpen());
    // The connection answers for the plain port, now that the bus control's port is closed.
    EXPECT_TRUE(rig.conn().PortOpen());
    EXPECT_TRUE(rig.state().connectionOpen);
    EXPECT_EQ(rig.conn().portLabel().toolTip, QStringLiteral("9600,n,8,1 [VOQ/MOX]"));
    EXPECT_TRUE(rig.conn().dstLabel().text.isEmpty());
    EXPECT_FALSE(rig.conn().modeMenus().kelvoChecked);
    EXPECT_FALSE(rig.conn().modeMenus().settingsVisible);
    // Read with default 1, so the 0 must have been written by the switch.
    EXPECT_EQ(rig.ini.GetNumber(QStringLiteral("Options"), QStringLiteral("Kelvo"), 1), 0);
    EXPECT_EQ(rig.window.menuVisibility, 1);
    EXPECT_EQ(rig.window.userButtons, 1);
    // One call, with false: leaving bus mode turns the router panel off.
    EXPECT_EQ(rig.window.routerPanel, QList<bool>{false});

    // The plain port carries the ASCII protocol both ways.
    QByteArray reply;
    // A reply may arrive in several pieces, so they are joined and the wait below looks for the
    // closing CR LF.
    QObject::connect(&rig.conn().cp(), &PlainSerialPort::bytesReceived,
                     [&](const QByteArray &b) { reply += b; });
    EXPECT_TRUE(rig.conn().cp().write(AsciiLine::frame("V", false)));
    EXPECT_EQ(waitUntil([&] { return reply.endsWith("\r\n"); }, kWaitMs), WaitResult::Satisfied);
    // 0x02 is the ASCII control character STX, which opens the reply.
    EXPECT_TRUE(reply.startsWith('\x02')) << reply.toHex(' ').toStdString();

    rig.conn().mnuKelvoClick();
    EXPECT_TRUE(rig.state().busMode);
    EXPECT_FALSE(rig.conn().cp().PortOpen());
    EXPECT_TRUE(rig.conn().dcBus().transports().PortOpen());
    // The destination is back although the test has not loaded the settings again.
    EXPECT_EQ(rig.conn().dstLabel().text, QStringLiteral(":3F:"));
    // A flag that is on is stored as -1 and one that is off as 0, as with BCC.
    EXPECT_EQ(rig.ini.GetNumber(QStringLiteral("Options"), QStringLiteral("Kelvo"), 1), -1);
}

TEST(MainConnectionTest, TheDestinationMenuListsEachAddressOnceAndAChoiceLastsUntilReload)
{
    ConnectionRig rig;
    const QString kelvo = QStringLiteral("Kelvo");
    rig.ini.WriteNumber(kelvo, QStringLiteral("dst"), 63);
    rig.conn().setModeFromSettings(true, false);
    rig.conn().loadKelvoSettings();
    rig.conn().buildDstMenu();
    // The current destination alone makes no menu; the popup needs listed addresses.
    EXPECT_FALSE(rig.conn().dstPopupAllowed());

    rig.ini.WriteNumber(kelvo, QStringLiteral("dst1"), 63);
    rig.ini.WriteNumber(kelvo, QStringLiteral("dst2"), 35);
    rig.ini.WriteNumber(kelvo, QStringLiteral("dst3"), -4);
    // Of the four entries two are listed: 63 (3F) once, although dst holds it too, and 35 (23).
    // The negative number and the 40 under this key are left out.
    rig.ini.WriteNumber(kelvo, QStringLiteral("Dst4"), 40);
    rig.conn().buildDstMenu();
    const QList<DestinationMenu::Entry> expected = {
        {QStringLiteral("3F"), QStringLiteral("63"), true},
        {QStringLiteral("23"), QStringLiteral("35"), false},
    };
    EXPECT_EQ(rig.conn().dstMenu().entries(), expected);
    EXPECT_TRUE(rig.conn().dstPopupAllowed());

    // The index counts menu entries from 0, so 1 is address 35, shown in hex as 23.
    rig.conn().mnuDstClick(1);
    EXPECT_EQ(rig.conn().dc().txDST(), 35);
    EXPECT_EQ(rig.conn().dstLabel().text, QStringLiteral(":23:"));
    EXPECT_EQ(rig.conn().dstLabel().toolTip, QStringLiteral("current reader address"));
    // The choice is not written back, so loading the settings again would return to 63.
    EXPECT_EQ(rig.ini.GetNumber(kelvo, QStringLiteral("dst"), 0), 63);
    // Moves the check mark to the address in use, so it has to run before the menu is shown.
    rig.conn().prepareDstPopup();
    EXPECT_FALSE(rig.conn().dstMenu().entries()[0].checked);
    EXPECT_TRUE(rig.conn().dstMenu().entries()[1].checked);

    // No popup in ASCII mode.
    rig.conn().setModeFromSettings(false, false);
    // The two entries are still in the menu; the mode alone forbids the popup.
    EXPECT_FALSE(rig.conn().dstPopupAllowed());
}

TEST(MainConnectionTest, RouterAddressesRunFromTheFirstToTheLast)
{
    ConnectionRig rig;
    // Builds the list anew on each call, so the ini changes made between the checks take effect.
    const auto texts = [&] {
        QStringList list;
        for (const auto &e : RouterAddressList::build(rig.ini))
            list.append(e.text);
        return list;
    };
    // Without ini entries the range is 0x21 to 0x24. The texts are two-digit hex, as the FF for
    // 255 below shows.
    EXPECT_EQ(texts(), (QStringList{"21", "22", "23", "24"}));
    rig.ini.WriteNumber(QStringLiteral("RouterPanel"), QStringLiteral("FirstAddress"), 40);
    // The last address lies below the first, 39 against 40, which gives an empty list.
    rig.ini.WriteNumber(QStringLiteral("RouterPanel"), QStringLiteral("LastAddress"), 39);
    EXPECT_TRUE(texts().isEmpty());
    // An edited range is cut to bus addresses.
    rig.ini.WriteNumber(QStringLiteral("RouterPanel"), QStringLiteral("FirstAddress"), -5);
    // -5 is raised to 0 and 2000000000 lowered to 255, which makes 256 entries. Without the cut
    // the loop would run through two billion numbers.
    rig.ini.WriteNumber(QStringLiteral("RouterPanel"), QStringLiteral("LastAddress"), 2000000000);
    const QStringList all = texts();
    ASSERT_EQ(all.size(), 256);
    EXPECT_EQ(all.first(), QStringLiteral("00"));
    EXPECT_EQ(all.last(), QStringLiteral("FF"));
}

TEST(MainConnectionTest, BccAndSettingsShiftClickUpdateTheirMenus)
{
    ConnectionRig rig;
    rig.conn().setModeFromSettings(true, false);
    EXPECT_FALSE(rig.conn().modeMenus().kelvoVisible);
    rig.conn().settingsClick(false);
    EXPECT_FALSE(rig.conn().modeMenus().kelvoVisible);
    // The argument stands for the Shift key: a plain click leaves the Kelvo menu entry hidden, a
    // shifted one reveals it.
    rig.conn().settingsClick(true);
    EXPECT_TRUE(rig.conn().modeMenus().kelvoVisible);

    rig.conn().mnuBccClick();
    EXPECT_TRUE(rig.conn().modeMenus().bccChecked);
    EXPECT_EQ(rig.ini.GetNumber(QStringLiteral("Options"), QStringLiteral("BCC"), 0), -1);
    rig.conn().mnuBccClick();
    // Each read uses a default that differs from the expected value, 0 before and 1 here, so both
    // clicks must have written the key.
    EXPECT_EQ(rig.ini.GetNumber(QStringLiteral("Options"), QStringLiteral("BCC"), 1), 0);
}

} // namespace

namespace {

TEST(PlainSerialPortTest, RefusesNumbersOutsideTheControlsRange)
{
    PlainSerialPort cp;
    // The two values just outside the range 1 to 255, and a negative one.
    for (const int n : {0, -1, 256}) {
        try {
            cp.setCommPort(n);
            // Reached when setCommPort does not throw, which would otherwise pass unnoticed.
            ADD_FAILURE() << n;
        } catch (const PortError &e) {
            EXPECT_EQ(e.number(), PortError::InvalidPortNumber) << n;
        }
    }
    // A refused number leaves the old one in place, here the initial 1.
    EXPECT_EQ(cp.CommPort(), 1);
    cp.setCommPort(255);
    EXPECT_EQ(cp.CommPort(), 255);
    // Writing to a port that is not open returns false and does not throw.
    EXPECT_FALSE(cp.write(QByteArrayLiteral("V")));
}

} // namespace
