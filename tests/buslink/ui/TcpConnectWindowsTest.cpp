// The TCP connect dialogs as windows: the recent lists and the Connect rule
// of "TCP connect", then whole connects through the main window's
// connection handling against the simulator: connected, refused, and UDP.

#include "../ConnectionFixture.h"

#include "KelvoTransports.h"
#include "Simulator.h"
#include "TcpConnectWindows.h"
#include "TextBoxFilter.h"
#include "WaitUntil.h"
#include "frmTcpConnect.h"
#include "frmTcpLogin.h"
#include "modTcpSettings.h"
#include "modWinsock.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>

#include <functional>
#include <memory>

using namespace conntest;
using namespace kelvosim;

namespace {

// The tick given to the dialogs, short so that the tests do not wait long on it.
constexpr int kTickMs = 10;
// The longest wait for an event, and the interval of the watchdog that cancels a stuck progress
// dialog.
constexpr int kWaitMs = 5000;

// Starts a simulator with one device at address 0x3F, the `3f` in the request frames the tests
// look for, on the given link. A failed start is reported with `EXPECT_TRUE`, since `ASSERT_TRUE`
// cannot be used in a function that returns a value; the simulator is returned either way.
std::unique_ptr<Simulator> startSimulator(const LinkConfig &link)
{
    SimConfig config;
    DeviceConfig reader;
    reader.name = QStringLiteral("reader");
    reader.address = 0x3F;
    config.devices.push_back(reader);
    config.links.push_back(link);
    auto sim = std::make_unique<Simulator>(config);
    QString error;
    EXPECT_TRUE(sim->start(&error)) << error.toStdString();
    return sim;
}

// A port that is free now, below 32768: the dialog ignores higher ones,
// and the system hands out its free ports above that.
quint16 freeLowPort(QAbstractSocket::SocketType type, const QHostAddress &address)
{
    // Kept between calls, so later calls go on to new numbers instead of offering the last one
    // again. The process id spreads the starting points of test programs running side by side: id
    // 12345 gives 20000 + 4345 = 24345.
    static quint16 next = 20000 + quint16(QCoreApplication::applicationPid() % 8000);
    for (int tries = 0; tries < 4000; ++tries) {
        const quint16 port = next++;
        // After 31999 the count goes back to 20000, so the ports handed out lie between 20000 and
        // 31999.
        if (next >= 32000)
            next = 20000;
        bool free = false;
        // The port is tried by really binding it. The probe socket lives only in its own block, so
        // it has let go of the port by the time the caller gets the number.
        if (type == QAbstractSocket::TcpSocket) {
            QTcpServer server;
            free = server.listen(address, port);
        } else {
            QUdpSocket socket;
            free = socket.bind(address, port);
        }
        if (free)
            return port;
    }
    // The test is marked as failed and the caller gets 0, which the UDP test uses to leave its
    // search loop.
    ADD_FAILURE() << "no free port below 32000";
    return 0;
}

// Answers each modal dialog once, as the operator would, and remembers
// which ones appeared: every modal window's show event is seen, however
// briefly it stayed.
class ModalAnswers : public QObject
{
public:
    // Called with each login dialog that appears; while it is empty, login dialogs are only
    // recorded.
    std::function<void(frmTcpLogin &)> login;
    QStringList seen;

    // Filtering on the application object shows this class the events of all widgets, so the
    // dialogs need no hook of their own. It needs a `QApplication` to exist already; Qt drops the
    // filter when this object is destroyed.
    ModalAnswers() { qApp->installEventFilter(this); }

protected:
    // Returns false on every path, so the dialogs still receive the events it looks at. Modal
    // windows other than the login dialog are noted in `seen` but not answered.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (event->type() != QEvent::Show || !widget || !widget->isWindow() || !widget->isModal())
            return false;
        seen << widget->objectName();
        if (auto *loginDialog = qobject_cast<frmTcpLogin *>(widget); loginDialog && login) {
            // The show event comes before the dialog waits for input, so the answer is put off
            // until the event loop runs again. The dialog may be gone by then, which the
            // `QPointer` reveals, and with `this` as context the call is dropped if the answers
            // object has been destroyed.
            QPointer<frmTcpLogin> dialog(loginDialog);
            QTimer::singleShot(0, this, [this, dialog] {
                if (dialog)
                    login(*dialog);
            });
        }
        return false;
    }
};

// Sets the text directly rather than through key presses, so a filter on keys does not come into
// play. A missing box ends only this function; the caller carries on.
void typeInto(frmTcpLogin &dialog, const char *box, const QString &text)
{
    auto *combo = dialog.findChild<QComboBox *>(QString::fromLatin1(box));
    ASSERT_NE(combo, nullptr);
    combo->setEditText(text);
}

// A click on a disabled button does nothing, so the check reports a refused entry here rather than
// leaving it to show up later.
void clickConnect(frmTcpLogin &dialog)
{
    auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("cmdOK"));
    ASSERT_TRUE(ok && ok->isEnabled());
    ok->click();
}

// A simulated reader on a TCP port of its own.
std::unique_ptr<Simulator> startTcpSimulator()
{
    LinkConfig link;
    link.name = QStringLiteral("tcp");
    link.kind = LinkKind::TcpServer;
    link.port = freeLowPort(QAbstractSocket::TcpSocket, QHostAddress::LocalHost);
    return startSimulator(link);
}

// The login dialog answered with the simulator's address.
void loginTo(ModalAnswers &answers, Simulator &sim)
{
    // Holds the simulator by reference, so it must live as long as the answer can be called. The
    // port is looked up only when the dialog appears, under the link name `tcp` given in
    // `startTcpSimulator`.
    answers.login = [&sim](frmTcpLogin &dialog) {
        typeInto(dialog, "cbRemoteHost", QStringLiteral("127.0.0.1"));
        typeInto(dialog, "cbRemotePort", QString::number(sim.link(QStringLiteral("tcp"))->port()));
        clickConnect(dialog);
    };
}

struct WindowsRig
{
    WindowsRig()
        : windows(rig.ini)
    {
        windows.tickMs = kTickMs;
        // Asks the rig for its connection at the time of the error, so it still finds the right
        // one after `useWindows` has replaced it.
        windows.showNetworkError = [this](const QString &text) {
            rig.conn().showNetworkError(text);
        };
    }

    // The connection handling with the windows as its dialogs.
    void useWindows()
    {
        MainConnection::Services services;
        services.ini = &rig.ini;
        services.broadcaster = &rig.broadcaster;
        services.window = &rig.window;
        services.tcp = &windows;
        services.presenter = [this](const QString &text, const QString &title, int) {
            rig.boxes.push_back({text, title});
            return 1;
        };
        // Replaces the connection the rig came with. The window holds a plain pointer to it, so
        // that pointer has to be renewed straight afterwards.
        rig.connection = std::make_unique<MainConnection>(services);
        rig.window.connection = rig.connection.get();
        rig.conn().setModeFromSettings(true, false);
        rig.conn().loadKelvoSettings();
    }

    // Declared before `windows`, which is built on the rig's ini file and must not outlive it.
    ConnectionRig rig{QStringLiteral("tcpwindows")};
    TcpConnectWindows windows;
};

TEST(TcpConnectWindowsTest, TheLoginDialogOffersTheTenRecentEntriesInOrder)
{
    CIniFile ini(testsupport::freshDir(QStringLiteral("tcplogindialog")) +
                 QStringLiteral("/tavro.ini"));
    for (int n = 1; n <= 10; ++n) {
        ini.WriteString("Winsock", QStringLiteral("RemoteHost%1").arg(n),
                        QStringLiteral("10.0.0.%1").arg(n));
        ini.WriteString("Winsock", QStringLiteral("RemotePort%1").arg(n),
                        QString::number(4000 + n));
    }
    modTcpSettings settings;
    // The third entry is made the current one. The boxes must show it as their text while the
    // lists keep the stored order.
    settings.winsockRemoteHost = QStringLiteral("10.0.0.3");
    settings.winsockRemotePort = 4003;
    frmTcpLogin dialog(ini, settings);
    dialog.show();
    auto *host = dialog.findChild<QComboBox *>(QStringLiteral("cbRemoteHost"));
    auto *port = dialog.findChild<QComboBox *>(QStringLiteral("cbRemotePort"));
    auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("cmdOK"));
    auto *hostHint = dialog.findChild<QLabel *>(QStringLiteral("lblInfoIpAdresse"));
    ASSERT_TRUE(host && port && ok && hostHint);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("TCP connect"));
    ASSERT_EQ(host->count(), 10);
    ASSERT_EQ(port->count(), 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(host->itemText(i), QStringLiteral("10.0.0.%1").arg(i + 1));
        EXPECT_EQ(port->itemText(i), QString::number(4001 + i));
    }
    EXPECT_EQ(host->currentText(), QStringLiteral("10.0.0.3"));
    EXPECT_EQ(port->currentText(), QStringLiteral("4003"));
    EXPECT_TRUE(ok->isEnabled());
    // The protocol is shown, not offered.
    EXPECT_FALSE(dialog.findChild<QRadioButton *>(QStringLiteral("optProtocol1"))->isEnabled());

    // The hint shows while its box has the focus.
    QFocusEvent focusIn(QEvent::FocusIn);
    // The focus events are sent by hand, so the check does not depend on the window system giving
    // the dialog the focus.
    QApplication::sendEvent(host->lineEdit(), &focusIn);
    EXPECT_TRUE(hostHint->isVisible());
    QFocusEvent focusOut(QEvent::FocusOut);
    QApplication::sendEvent(host->lineEdit(), &focusOut);
    EXPECT_FALSE(hostHint->isVisible());
    // Connect is offered only while the host box holds some text; a name will do as well as an
    // address.
    host->setEditText(QString());
    EXPECT_FALSE(ok->isEnabled());
    host->setEditText(QStringLiteral("reader"));
    EXPECT_TRUE(ok->isEnabled());

    // Only digits reach the port box; a letter beeps.
    int beeps = 0;
    dialog.portFilter()->setBeep([&] { ++beeps; });
    port->lineEdit()->setFocus();
    port->lineEdit()->selectAll();
    // With everything selected, the `2` replaces 4003, the `x` is refused with one beep and the
    // `1` is added, which leaves 21.
    QTest::keyClicks(port->lineEdit(), QStringLiteral("2x1"));
    EXPECT_EQ(port->currentText(), QStringLiteral("21"));
    EXPECT_EQ(beeps, 1);

    ok->click();
    EXPECT_TRUE(dialog.bOk);
    EXPECT_EQ(dialog.connectionType, ConnectionTcp);
    EXPECT_EQ(settings.winsockRemoteHost, QStringLiteral("reader"));
    EXPECT_EQ(settings.winsockRemotePort, 21);
    EXPECT_EQ(ini.GetString("Winsock", "RemoteHost1", QString()), QStringLiteral("reader"));
    EXPECT_EQ(ini.GetString("Winsock", "RemoteHost10", QString()), QStringLiteral("10.0.0.9"));
    EXPECT_EQ(ini.GetString("Winsock", "RemotePort1", QString()), QStringLiteral("21"));
}

TEST(TcpConnectWindowsTest, ConnectAgainstTheSimulatorOpensTheConnection)
{
    auto sim = startTcpSimulator();
    WindowsRig w;
    w.useWindows();
    ModalAnswers answers;
    loginTo(answers, *sim);

    // The login dialog is answered from inside this call, so the answer has to be set up
    // beforehand.
    w.rig.conn().tcpUdpConnect();
    EXPECT_EQ(answers.seen, QStringList({"frmTcpLogin", "frmTcpConnect"}));
    EXPECT_EQ(w.rig.conn().dcBus().tcpSettings().winsockRemotePort,
              sim->link(QStringLiteral("tcp"))->port());
    ASSERT_TRUE(w.rig.state().connectionOpen);
    EXPECT_EQ(w.rig.state().connectionType, ConnectionTcp);
    EXPECT_EQ(w.rig.conn().dcBus().transports().WinsockState(), modWinsock::Connected);
    EXPECT_EQ(w.rig.conn().portLabel().text, QStringLiteral("TCP"));
    EXPECT_EQ(w.rig.conn().portLabel().toolTip, QStringLiteral("Remote host : 127.0.0.1"));
    EXPECT_TRUE(w.rig.window.errorTitles.isEmpty());
    EXPECT_EQ(w.rig.window.versionRequests, 1);
    // The host is stored twice: as the current target and as the first entry of the recent list.
    EXPECT_EQ(w.rig.ini.GetString("Winsock", "RemoteHost", QString()), QStringLiteral("127.0.0.1"))
        << w.rig.ini.Filename().toStdString();
    EXPECT_EQ(w.rig.ini.GetString("Winsock", "RemoteHost1", QString()),
              QStringLiteral("127.0.0.1"));
    // TCP is stored as 2; the UDP test finds 3 under the same key.
    EXPECT_EQ(w.rig.ini.GetNumber("Options", "connectionType", 0), 2);
}

TEST(TcpConnectWindowsTest, TheConnectionIsTakenWhenItStandsNotOnTheNextTick)
{
    auto sim = startTcpSimulator();
    WindowsRig w;
    // A tick far beyond the test: only the socket's own event can end the
    // progress dialog; the watchdog cancels it otherwise.
    w.windows.tickMs = 600000;
    w.useWindows();
    ModalAnswers answers;
    loginTo(answers, *sim);
    bool cancelledByWatchdog = false;
    QTimer watchdog;
    watchdog.setInterval(kWaitMs);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        // The timer fires inside the dialog's own event loop, even though the connect call has not
        // returned. Only the progress dialog is cancelled; if another window is in front, the
        // repeating timer tries again after the next interval.
        if (auto *dialog = qobject_cast<frmTcpConnect *>(QApplication::activeModalWidget())) {
            cancelledByWatchdog = true;
            dialog->reject();
        }
    });
    watchdog.start();

    w.rig.conn().tcpUdpConnect();
    EXPECT_FALSE(cancelledByWatchdog);
    EXPECT_EQ(answers.seen, QStringList({"frmTcpLogin", "frmTcpConnect"}));
    ASSERT_TRUE(w.rig.state().connectionOpen);
    EXPECT_EQ(w.rig.conn().dcBus().transports().WinsockState(), modWinsock::Connected);
    EXPECT_EQ(w.rig.window.versionRequests, 1);
}

// The connection is taken, and the version request sent, the moment the
// socket stands; the progress window closes by itself a moment later.
TEST(TcpConnectWindowsTest, TheVersionRequestLeavesBeforeTheProgressWindowCloses)
{
    auto sim = startTcpSimulator();
    WindowsRig w;
    w.useWindows();
    ModalAnswers answers;
    loginTo(answers, *sim);
    // Goes by visibility, because a closed window may still exist as an object for a while.
    const auto progressShown = [] {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (qobject_cast<frmTcpConnect *>(window) && window->isVisible())
                return true;
        return false;
    };

    w.rig.conn().tcpUdpConnect();
    EXPECT_EQ(answers.seen, QStringList({"frmTcpLogin", "frmTcpConnect"}));
    ASSERT_TRUE(w.rig.state().connectionOpen);
    EXPECT_EQ(w.rig.window.versionRequests, 1);
    EXPECT_EQ(w.rig.conn().portLabel().text, QStringLiteral("TCP"));
    // The connect call has already returned with the request sent, yet the progress window is
    // still up.
    EXPECT_TRUE(progressShown());
    // The window goes by itself, and nothing else is said.
    EXPECT_EQ(waitUntil([&] { return !progressShown(); }, kWaitMs), WaitResult::Satisfied);
    EXPECT_TRUE(w.rig.window.errorTitles.isEmpty());
    // Checked again after the window has gone, so that its closing cannot have caused a second
    // request.
    EXPECT_EQ(w.rig.window.versionRequests, 1);
    EXPECT_TRUE(w.rig.state().connectionOpen);
    // The request reached the device.
    EXPECT_EQ(waitUntil(
                  [&] {
                      return sim->recorder().receivedBytes().contains(
                          QByteArray::fromHex("fd3f1102969ffe"));
                  },
                  kWaitMs),
              WaitResult::Satisfied);
}

TEST(TcpConnectWindowsTest, ARefusedPortShowsTheNetworkErrorAndStaysClosed)
{
    // The probe has released the port and nothing listens on it, so the loopback address refuses
    // the connection.
    const quint16 port = freeLowPort(QAbstractSocket::TcpSocket, QHostAddress::LocalHost);
    WindowsRig w;
    w.useWindows();
    ModalAnswers answers;
    answers.login = [&](frmTcpLogin &dialog) {
        typeInto(dialog, "cbRemoteHost", QStringLiteral("127.0.0.1"));
        typeInto(dialog, "cbRemotePort", QString::number(port));
        clickConnect(dialog);
    };

    w.rig.conn().tcpUdpConnect();
    EXPECT_EQ(answers.seen, QStringList({"frmTcpLogin", "frmTcpConnect"}));
    // The address entered and the TCP type are kept although the connect failed; only the open
    // flag and the label show the failure.
    EXPECT_EQ(w.rig.conn().dcBus().tcpSettings().winsockRemotePort, port);
    EXPECT_FALSE(w.rig.state().connectionOpen);
    EXPECT_EQ(w.rig.state().connectionType, ConnectionTcp);
    EXPECT_EQ(w.rig.conn().portLabel().text, QStringLiteral("no port"));
    EXPECT_EQ(w.rig.conn().portLabel().disconnectCaption, QStringLiteral("Connect"));
    ASSERT_EQ(w.rig.window.errorTitles, QStringList({"CONNECTION ERROR"}));
    ASSERT_EQ(w.rig.window.errorLines[0].size(), 1);
    const QString text = w.rig.window.errorLines[0][0];
    EXPECT_TRUE(text.startsWith(QStringLiteral("The follwing network error occured :\n\n")))
        << text.toStdString();
    // Longer than the fixed opening, so some text about the error itself must follow it.
    EXPECT_GT(text.size(), QStringLiteral("The follwing network error occured :\n\n").size());
    EXPECT_EQ(w.rig.window.versionRequests, 0);
}

TEST(TcpConnectWindowsTest, CancelInTheLoginDialogChangesNothing)
{
    WindowsRig w;
    w.useWindows();
    ModalAnswers answers;
    answers.login = [](frmTcpLogin &dialog) {
        dialog.findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
    };
    w.rig.conn().tcpUdpConnect();
    // The progress dialog never appears, and neither the connection type nor the recent list is
    // touched.
    EXPECT_EQ(answers.seen, QStringList({"frmTcpLogin"}));
    EXPECT_FALSE(w.rig.state().connectionOpen);
    EXPECT_EQ(w.rig.state().connectionType, ConnectionSerial);
    EXPECT_TRUE(w.rig.ini.GetString("Winsock", "RemoteHost1", QString()).isEmpty());
}

TEST(TcpConnectWindowsTest, UdpBindsTheLocalPortEqualToTheRemotePort)
{
    // The device on a second loopback address, so both ends can use one port.
    LinkConfig link;
    // The loop below goes on until one number is free on both loopback addresses. It also stops at
    // port 0, which `freeLowPort` returns when it finds none.
    link.name = QStringLiteral("udp");
    link.kind = LinkKind::Udp;
    link.address = QStringLiteral("127.0.0.2");
    // Free on both addresses: our end binds the same number on 127.0.0.1.
    do
        link.port = freeLowPort(QAbstractSocket::UdpSocket, QHostAddress(link.address));
    while (link.port && !QUdpSocket().bind(QHostAddress::LocalHost, link.port));
    auto sim = startSimulator(link);
    const quint16 port = sim->link(QStringLiteral("udp"))->port();
    WindowsRig w;
    w.useWindows();
    w.rig.conn().dcBus().tcpSettings().winsockLocalIP = QStringLiteral("127.0.0.1");
    ModalAnswers answers;
    answers.login = [&](frmTcpLogin &dialog) {
        EXPECT_EQ(dialog.txtLocalIP()->text(), QStringLiteral("127.0.0.1"));
        typeInto(dialog, "cbRemoteHost", QStringLiteral("127.0.0.2"));
        typeInto(dialog, "cbRemotePort", QString::number(port));
        // The operator cannot choose UDP here; the stored protocol can.
        dialog.findChild<QRadioButton *>(QStringLiteral("optProtocol1"))->setChecked(true);
        EXPECT_TRUE(dialog.txtLocalIP()->isEnabled());
        clickConnect(dialog);
    };

    w.rig.conn().tcpUdpConnect();
    // UDP has no connection to wait for, so no progress dialog follows the login dialog.
    EXPECT_EQ(answers.seen, QStringList({"frmTcpLogin"}));
    ASSERT_TRUE(w.rig.state().connectionOpen);
    EXPECT_EQ(w.rig.state().connectionType, ConnectionUdp);
    EXPECT_EQ(w.rig.conn().portLabel().text, QStringLiteral("UDP"));
    QUdpSocket &socket = w.rig.conn().dcBus().transports().socket().udpSocket();
    // Our end takes the remote port's number as its own, so both ends use the same one on
    // different addresses.
    EXPECT_EQ(socket.localPort(), port);
    EXPECT_EQ(w.rig.ini.GetNumber("Options", "connectionType", 0), 3);

    // The datagrams reach the device.
    w.rig.window.requestVersion();
    // A sent datagram gives no sign that it arrived, so the simulator's record is polled for the
    // request.
    EXPECT_EQ(waitUntil(
                  [&] {
                      return sim->recorder().receivedBytes().contains(
                          QByteArray::fromHex("fd3f1102969ffe"));
                  },
                  kWaitMs),
              WaitResult::Satisfied);
}

} // namespace
