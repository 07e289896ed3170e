/*
 * Turns each start-up and shutdown step into calls on the application's connection, port menus,
 * USB access and bus devices. The only state kept here is a copy of the last bus link settings;
 * everything else lives behind m_app. Some steps only store a value in the shared connection state
 * and others act on a port at once, so the order in which the caller runs them matters.
 */
#include "MainConnectionStart.h"

#include "KelvoTransports.h"
#include "SerialLink.h"
#include "TavroApp.h"

void MainConnectionStart::nameAuxiliaryPort()
{
    m_app.connection.KelvoAux().setAngezeigterName(QStringLiteral("Auxiliary port"));
}

// The order matters: the naming flag is set first, an open bus port is closed, the highest port
// number is probed, and only then are the menus built. The port is not reopened here.
void MainConnectionStart::preparePortMenus(bool useComportNames)
{
    ComPortMenus &menus = m_app.comPortMenus;
    menus.useComportNames = useComportNames;
    // The bus control's port closes for the probe; the serial layer takes
    // every number up to 255.
    KelvoTransports &dc = m_app.connection.dcBus().transports();
    if (dc.PortOpen())
        dc.setPortOpen(false);
    menus.probeMaxComNumber([](int number) { return number <= PlainSerialPort::kMaxComNumber; });
    menus.prepareMenus();
}

bool MainConnectionStart::usbInit()
{
    return m_app.usbFlow.usbInit();
}

void MainConnectionStart::loadUsbSettings()
{
    m_app.usb.loadUsbSettings();
}

void MainConnectionStart::loadConnectionType()
{
    m_app.connection.loadConnectionType();
}

void MainConnectionStart::immidiateConnect(int startComPort, int startAuxPort)
{
    // The connect call takes no arguments, so both start ports have to be in the shared state
    // before it runs.
    MainConnectionState &state = m_app.connection.state;
    state.startComPort = startComPort;
    state.startAuxPort = startAuxPort;
    m_app.connection.immidiateConnect();
}

void MainConnectionStart::setServerMode(bool on)
{
    m_app.connection.setServerMode(on);
}

void MainConnectionStart::setModeFromSettings(bool busMode, bool bcc)
{
    m_app.connection.setModeFromSettings(busMode, bcc);
}

void MainConnectionStart::checkBcc()
{
    // Passes the stored bus mode back unchanged, so only the bcc argument is forced to true.
    m_app.connection.setModeFromSettings(m_app.connection.state.busMode, true);
}

void MainConnectionStart::loadKelvoSettings()
{
    m_app.connection.loadKelvoSettings();
}

void MainConnectionStart::buildDstMenu()
{
    m_app.connection.buildDstMenu();
}

modTcpSettings &MainConnectionStart::tcpSettings()
{
    return m_app.connection.dcBus().tcpSettings();
}

void MainConnectionStart::applyBusLinkSettings(const BusLinkSettings &settings)
{
    m_busLink = settings;
    // Both bus controls write the same way; the auxiliary port only listens
    // but opens with the same serial options.
    for (KelvoBus *bus : {&m_app.connection.dcBus(), &m_app.connection.auxBus()}) {
        bus->control().setTxMode(settings.txMode);
        SerialLink &serial = bus->transports().serial();
        serial.comTimeout = settings.comTimeout;
        serial.clearComOnOpen = settings.clearComOnOpen;
        serial.highBaudrates = settings.highBaudrates;
    }
    modMessages::Settings numbering;
    // The handler number becomes a plain switch: 0 turns it off, and any other value, such as 2,
    // turns it on.
    numbering.handler = settings.msgCountHandler != 0;
    numbering.msgTimer = settings.msgTimer;
    numbering.msgBurstLen = settings.msgBurstLen;
    numbering.msgBurstLenAuto = settings.msgBurstLenAuto;
    numbering.maxErrors = settings.maxErrors;
    m_app.busDevices.applySettings(numbering, settings.highBaudrates, settings.baudrateChangeMode);
}

void MainConnectionStart::resetMsgCounter()
{
    m_app.busDevices.messages.resetMsgCounter();
}

void MainConnectionStart::setConnectionType(int type)
{
    // Only converts and stores the type; no port is opened or closed by this step.
    m_app.connection.state.connectionType = connectionTypeFrom(type);
}

bool MainConnectionStart::setSettings(const QString &settings)
{
    KelvoBus &bus = m_app.connection.dcBus();
    // An open port gets the settings through its transports, a closed one through the bus control.
    // The result is true on both paths.
    if (bus.transports().PortOpen())
        bus.transports().setSettings(settings);
    else
        bus.control().setSettings(settings);
    return true;
}

void MainConnectionStart::setDestination(int address)
{
    m_app.connection.dc().setTxDST(address);
}

void MainConnectionStart::stopMsgCountTimer()
{
    m_app.connection.dc().TimerMsgCountStop();
}

void MainConnectionStart::closeAllPorts()
{
    m_app.connection.closeAllPorts();
    // The auxiliary port closes too, without storing that it is closed: the
    // next start opens it again.
    m_app.connection.auxBus().closeAll();
}
