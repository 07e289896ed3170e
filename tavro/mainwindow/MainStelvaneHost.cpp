/*
 * Gives the start of the configuration program its access to the running application: message
 * boxes, tool windows, the bus window, connection details and the external process itself. Most
 * methods forward to the application object or to the bus windows, so little state is held here.
 * The exception is whether the bus window was minimised, noted when it is unloaded and used when
 * it is shown again. The connection details are handed out as a copy, while the setters act on the
 * live connection.
 */
#include "MainStelvaneHost.h"

#include "BusDevicesWindows.h"
#include "KeyState.h"
#include "ProgramTitle.h"
#include "StartSequence.h"
#include "TavroApp.h"
#include "frmMessage.h"
#include "frmPolling.h"
#include "modFileVersion.h"
#include "modReaderName.h"
#include "modShellWait.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>

MainStelvaneHost::MainStelvaneHost(TavroApp &app, QWidget *mainWindow,
                                   BusDevicesWindows &busWindows)
    : m_app(app)
    , m_mainWindow(mainWindow)
    , m_busWindows(busWindows)
{}

bool MainStelvaneHost::stopping() const
{
    // Set by the stop signal's stop and by the main window's close alike.
    return m_app.readerState.appClosing;
}

bool MainStelvaneHost::shiftHeld()
{
    return KeyState::isShiftDown();
}

void MainStelvaneHost::sendBusCommand(quint8 command, const QByteArray &data)
{
    m_app.commandSender.sendBusCommandBytes(command, data);
}

bool MainStelvaneHost::showStelvaneNotice()
{
    // No default sound stands in for the missing system alert.
    frmMessage box(m_mainWindow);
    // The option box is shown because its tick is this method's result, whereas the box for a
    // missing program hides it and reports the shift key instead.
    box.chkOption()->setVisible(true);
    box.imgInfo()->setVisible(false);
    box.setTitle(programTitle() + QStringLiteral(" : start configuration program"));
    box.setText(programTitle() + QStringLiteral(" will now start the Stelvane application.\n") +
                QStringLiteral("Stelvane allows you to do the configuration.\n\n") +
                programTitle() +
                QStringLiteral(" will restart automatically when you close Stelvane."));
    // exec blocks until the operator closes the box; the tick is read afterwards, while the local
    // box still exists.
    box.exec();
    return box.optionChecked();
}

bool MainStelvaneHost::showConfigToolMissing()
{
    QApplication::beep();
    // Device type and region code together select the model name put into the text below.
    const ReaderIdentity &id = m_app.readerState.identity;
    // The file as it is named on this system, the one the start looks for.
    const QString stelvaneFile = QString::fromLatin1(StartSequence::StelvaneFileName);
    frmMessage box(m_mainWindow);
    box.chkOption()->setVisible(false);
    box.imgInfo()->setVisible(true);
    box.setTitle(programTitle() + QStringLiteral(" : configuration program not found"));
    box.setText(
        programTitle() + QStringLiteral(" could not find the Stelvane application.\n\n") +
        QStringLiteral("Stelvane is required to configure the ") +
        modReaderName::readerModelName(id.deviceType, id.regionCode) + QStringLiteral(".\n\n") +
        QStringLiteral("Copy ") + stelvaneFile + QStringLiteral(" to the ") + programTitle() +
        QStringLiteral(" folder and restart ") + programTitle() + QStringLiteral(".\n") +
        programTitle() + QStringLiteral(" may be able to configure the device") +
        QStringLiteral(" but it is recommended to use ") + stelvaneFile + QStringLiteral("."));
    box.exec();
    // Tells the caller whether shift was pressed, as recorded by the box rather than read from the
    // keyboard now.
    return box.shiftPressed();
}

void MainStelvaneHost::saveStelvaneSettings(const StelvaneSettings &settings)
{
    settings.save(m_app.iniFile);
}

void MainStelvaneHost::unloadToolWindows()
{
    // The configuration program takes over the reader: the windows that talk
    // to it go, in this order.
    for (const char *name : {"frmFFT", "frmNoiseMonitor", "frmHfDiagnostics", "frmReadUHF2",
                             "frmWriteUHF2", "frmZubSettings"})
        m_app.windowRegistry.unload(QLatin1String(name));
}

bool MainStelvaneHost::pollingWindowOpen() const
{
    // The operator's close only hides the bus window: a hidden one is closed.
    const frmPolling *polling = m_busWindows.pollingWindow();
    // The pointer may be null, which counts as closed just like a hidden window.
    return polling && polling->isVisible();
}

void MainStelvaneHost::unloadPollingWindow()
{
    // It comes back as it goes: a minimised one stays minimised.
    const frmPolling *polling = m_busWindows.pollingWindow();
    // Must be read before the unload, since the window's state goes with it. Without a window the
    // flag becomes false, which also clears a value left from an earlier round.
    m_pollingWindowMinimised = polling && polling->isMinimized();
    m_busWindows.unloadPollingWindow();
}

void MainStelvaneHost::showPollingWindow()
{
    // Relies on the flag noted by unloadPollingWindow; calling this first would use whatever the
    // flag held before.
    m_busWindows.restorePollingWindow(m_pollingWindowMinimised);
}

bool MainStelvaneHost::fileVersionAbove24(const QString &path)
{
    // The check yields a number, and anything but 0 counts as yes.
    return modFileVersion::isFileVersionAbove24(path) != 0;
}

void MainStelvaneHost::debugPrint(const QString &text)
{
    m_app.debugOutput.debugPrint(text);
}

StelvaneConnection MainStelvaneHost::connection() const
{
    // The result is filled field by field and returned by value, so it describes the connection at
    // this moment. Later changes to the port, the host or the routing do not show in it; a caller
    // that needs them has to ask again.
    const MainConnectionState &state = m_app.connection.state;
    KelvoBus &bus = m_app.connection.dcBus();
    const modTcpSettings &tcp = bus.tcpSettings();
    StelvaneConnection c;
    c.open = state.connectionOpen;
    c.type = state.connectionType;
    c.remoteHost = tcp.winsockRemoteHost;
    c.remotePort = tcp.winsockRemotePort;
    c.currentComPort = state.comportIndex;
    c.settings = bus.control().settings();
    // Narrowed to one byte, so only the low 8 bits of the destination are kept.
    c.txDst = quint8(bus.control().txDST());
    c.localIP = bus.transports().localIP();
    c.routingEnabled = m_app.readerState.routing.routingEnabled;
    c.remoteAddress = m_app.readerState.routing.remoteAddress;
    return c;
}

qint32 MainStelvaneHost::localPortGlobal() const
{
    return m_app.connection.dcBus().tcpSettings().winsockLocalPort;
}

void MainStelvaneHost::setLocalPortGlobal(qint32 port)
{
    // Writes to the live TCP settings, the same field that localPortGlobal reads, so the new port
    // is visible there at once.
    m_app.connection.dcBus().tcpSettings().winsockLocalPort = port;
}

bool MainStelvaneHost::serverMode() const
{
    return m_app.connection.dc().ServerMode();
}

void MainStelvaneHost::setServerMode(bool on)
{
    m_app.connection.setServerMode(on);
}

void MainStelvaneHost::toggleComPort()
{
    m_app.connection.toggleComPort();
}

bool MainStelvaneHost::shellAndWait(const QString &program, const QStringList &arguments,
                                    const QString &commandLine, qint16 showCode,
                                    const std::function<void()> &programEnded)
{
    modShellWait::Hooks hooks;
    // Read through a lambda each time it is asked for, so a change of the setting during the wait
    // is noticed. The lambdas capture this object, which therefore has to live until the wait is
    // over.
    hooks.tavroVisible = [this] { return m_app.stelvaneSettings.tavroVisible; };
    hooks.clearWindows = clearWindows;
    hooks.presenter = m_app.presenter;
    // Also asked anew on each call, so a close of the main window that begins during the wait can
    // be seen.
    hooks.stopping = [this] { return stopping(); };
    hooks.programEnded = programEnded;
    hooks.trace = [this](const QString &text) { debugPrint(text); };
    // The hooks are moved into the local shell object and must not be used after this line; they
    // go away with it when the method returns.
    modShellWait shell(m_mainWindow, std::move(hooks));
    return shell.shellAndWait(program, arguments, commandLine, showCode);
}
