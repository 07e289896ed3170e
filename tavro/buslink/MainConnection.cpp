/*
 * Opens, closes and switches the main connection over COM, TCP, UDP or USB, and runs an auxiliary
 * serial port beside it. The connect paths first call closeAllPorts, then on success fill `state`
 * with the type, the open flag and the label texts. showPort turns that state into the label data,
 * emits the signals and writes the connection type to the settings file. state.connectionOpen
 * decides whether toggleComPort closes or connects, and state.connectionType selects the path
 * connectStoredType takes. The stored type must therefore be loaded before the first showPort, or
 * the default replaces it.
 */
#include "MainConnection.h"

#include "CIniFile.h"
#include "CSender.h"
#include "DestinationMenu.h"
#include "PortError.h"
#include "ProgramTitle.h"
#include "UsbConnectFlow.h"
#include "mox.h"

namespace {

const QString kOptions = QStringLiteral("Options");
const QString kKeyConnectionType = QStringLiteral("connectionType");
const QString kKeyPort = QStringLiteral("port");
const QString kKeyAuxPort = QStringLiteral("auxPort");
const QString kKeyKelvo = QStringLiteral("Kelvo");
const QString kKeyBcc = QStringLiteral("BCC");
const QString kKeyShowPollingWindow = QStringLiteral("ShowPollingWindow");
// These three keys are read from DestinationMenu::kSection, not from the Options section that the
// keys above belong to.
const QString kKeyDst = QStringLiteral("dst");
const QString kKeySrc = QStringLiteral("src");
const QString kKeySettings = QStringLiteral("settings");

constexpr int kDefaultConnectionType = 1;
constexpr int kDefaultSrc = 17;
// Baud rate, parity, data bits and stop bits, used when the settings file has no entry.
const QString kDefaultSettings = QStringLiteral("9600,n,8,1");

// The tag follows the line settings in the COM tooltip and tells the two modes apart, for example
// "9600,n,8,1 [Kelvo]".
const QString kBusTag = QStringLiteral("[Kelvo]");
const QString kAsciiTag = QStringLiteral("[VOQ/MOX]");
const QString kAuxName = QStringLiteral("Auxiliary port");

// Stored Booleans: -1 for true, 0 for false.
qint32 storedBool(bool on)
{
    return on ? -1 : 0;
}

QString trappedError(const PortError &e, const QString &procedure)
{
    // The text continues what errorPart() returns, so a failure in mnuPortClick ends with ") in
    // mnuPortClick(MDIForm1)".
    return e.errorPart() + QStringLiteral(") in ") + procedure + QStringLiteral("(MDIForm1)");
}

} // namespace

MainConnection::MainConnection(const Services &services, QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_dc(services.bus)
    , m_aux(services.bus)
{
    // The settings file has no fallback, unlike the window, the TCP dialogs and the presenter, and
    // the methods below use it without a check.
    Q_ASSERT(m_services.ini);
    if (!m_services.presenter)
        m_services.presenter = MsgBox::defaultPresenter();
    // Passed twice because this object fills both roles: the connection state the bus control
    // reads and the host its transports call back.
    m_dc.attach(this, this);
    m_dc.setPortMap(services.portMap);
    m_aux.setPortMap(services.portMap);
    m_cp.setPortMap(services.portMap);
    // Works on a copy so that the presenter fallback reaches both buses, while the reply flags can
    // be cleared for the auxiliary one after the main bus has received them.
    KelvoComm::Services busServices = services.bus;
    if (!busServices.presenter)
        busServices.presenter = m_services.presenter;
    m_dc.setServices(busServices);
    // Only the main window's reply handler holds replies back.
    busServices.replyFlags = nullptr;
    m_aux.setServices(busServices);
    // The auxiliary port only listens: what arrives goes to the monitor,
    // its errors to the error-message window.
    KelvoAux().setAngezeigterName(kAuxName);
    connect(&KelvoAux(), &KelvoComm::ByteReceived, this,
            [this](quint8 b, bool) { window().monitorAppendAuxByte(b); });
    connect(&KelvoAux(), &KelvoComm::errorDetected, this, [this](int errnum) {
        window().addErrorLine(KelvoComm::errorText(errnum) + QStringLiteral(" (aux port)"));
    });
    connect(&dc(), &KelvoComm::PortStatusChanged, this, &MainConnection::onPortStatusChanged);
    // m_defaultTcp stands in when no TCP dialogs were supplied. It has no window of its own, so
    // its cancel flag, clock and error display are wired in here.
    m_defaultTcp.cancelRequested = services.cancelRequested;
    m_defaultTcp.clock = services.clock;
    m_defaultTcp.showNetworkError = [this](const QString &text) { showNetworkError(text); };
}

MainConnection::~MainConnection()
{
    // The buses outlive this object's own part: nothing may call back into it
    // while they close.
    m_dc.attach(nullptr, nullptr);
    m_aux.attach(nullptr, nullptr);
    disconnect(&KelvoAux(), nullptr, this, nullptr);
    disconnect(&dc(), nullptr, this, nullptr);
}

void MainConnection::showBox(const QString &text, const QString &title, int style)
{
    m_services.presenter(text, title, style);
}

void MainConnection::hourglass(bool on)
{
    // window() falls back to a do-nothing object when no window was supplied, so neither this call
    // nor the others through it need a null check.
    window().setHourglass(on);
}

// ---- Connections ----------------------------------------------------------

void MainConnection::mnuPortClick(int n)
{
    try {
        // Closing first also clears state.connectionOpen, so an attempt that fails below leaves
        // the connection marked closed.
        closeAllPorts();
        window().checkMnuComPort();
        const bool bus = state.busMode;
        const QString tag = bus ? kBusTag : kAsciiTag;
        hourglass(true);
        openTarget(n);
        hourglass(false);
        // openTarget returns no result, and in bus mode a failed open shows a warning of its own.
        // Success is therefore read from the port that belongs to the mode.
        if (bus ? m_dc.transports().PortOpen() : m_cp.PortOpen()) {
            // The number is remembered and stored after a successful open, so a failed attempt on
            // COM5 keeps COM3 as the port to reconnect and to open at the next start.
            state.comportIndex = n;
            window().checkMnuComPort();
            m_services.ini->WriteNumber(kOptions, kKeyPort, n);
            hourglass(true);
            window().requestVersion();
            hourglass(false);
            state.connectionType = ConnectionSerial;
            state.connectionOpen = true;
            state.portLabelText = QStringLiteral("COM") + QString::number(n);
            const QString settings =
                bus ? m_dc.transports().settings() : PlainSerialPort::settings();
            state.portToolTip = settings + QLatin1Char(' ') + tag;
            // Prepared while the number is at hand: showPort uses it later, once the connection
            // has closed.
            state.portClosedToolTip = QStringLiteral("COM%1 disabled").arg(n);
        }
    } catch (const PortError &e) {
        // The exception may have skipped the matching call above, which would leave the hourglass
        // showing.
        hourglass(false);
        showBox(trappedError(e, QStringLiteral("mnuPortClick")), programTitle(), MsgBox::OkOnly);
        return;
    }
    showPort();
    window().updateUiState();
    // This point is reached whenever nothing was thrown, so the message also goes out when the bus
    // port stayed closed.
    if (m_services.broadcaster)
        m_services.broadcaster->send(CSender::PortChanged);
}

void MainConnection::openTarget(int n)
{
    if (state.busMode) {
        // The bus control shows its own warning when the port does not open.
        m_dc.control().setCommPort(n);
        m_dc.transports().setPortOpen(true);
    } else {
        m_cp.setCommPort(n);
        m_cp.setPortOpen(true);
    }
}

void MainConnection::toggleComPort()
{
    if (state.connectionOpen) {
        closeAllPorts();
    } else {
        // The type survives a close, so the same kind of connection comes back. The port number
        // matters to the serial case alone.
        connectStoredType(state.comportIndex);
    }
    // mnuPortClick refreshes the label itself, but not after an exception, and the close, TCP and
    // UDP paths rely on this call.
    showPort();
    window().updateUiState();
    window().checkMnuComPort();
}

void MainConnection::connectStoredType(int comPort)
{
    switch (state.connectionType) {
    case ConnectionTcp:
        tcpConnect();
        break;
    case ConnectionUdp:
        // Closing released the socket and reset the control's transport, so
        // marking the state open alone would send into the loopback: bind
        // again to the stored target.
        udpConnect();
        break;
    case ConnectionUsb:
        usbReconnect();
        break;
    default:
        // Serial and loopback both end up here. A successful open then sets the type to serial.
        mnuPortClick(comPort);
        break;
    }
}

void MainConnection::closeAllPorts()
{
    // Both serial ports are checked whatever state.busMode says, so nothing stays open across a
    // mode switch. The connection type and the label texts are left alone because reconnecting and
    // the closed tooltip need them.
    KelvoTransports &t = m_dc.transports();
    if (t.PortOpen())
        t.setPortOpen(false);
    m_dc.control().TimerMsgCountStop();
    if (m_cp.PortOpen())
        m_cp.setPortOpen(false);
    t.WinsockClose();
    m_dc.control().TimerUsbStop();
    state.connectionOpen = false;
}

void MainConnection::ComReOpen()
{
    // Closing clears state.connectionOpen, which makes the toggle below take its connect branch.
    // Without this line an open connection would merely be closed.
    closeAllPorts();
    toggleComPort();
}

void MainConnection::immidiateConnect()
{
    if (state.connectedOnce)
        return;
    // A start port of 0 or less falls back to COM1.
    connectStoredType(state.startComPort > 0 ? state.startComPort : 1);
    // Set whether or not the connect succeeded, so a failed start is not repeated by a later call.
    state.connectedOnce = true;
    showPort();
    window().updateUiState();
    if (state.startAuxPort > 0)
        openAuxPort(state.startAuxPort);
}

bool MainConnection::PortOpen() const
{
    return state.busMode ? m_dc.transports().PortOpen() : m_cp.PortOpen();
}

void MainConnection::showPort()
{
    // Starts from a fresh label, so fields a branch does not set return to their defaults. After
    // COM3 closes, the result is "no port" with the tooltip "COM3 disabled" and the caption
    // "Connect".
    PortLabel label;
    if (state.connectionType == ConnectionLoopback) {
        label.text = QString::fromLatin1(kNoPort);
        label.disconnectVisible = false;
    } else {
        label.disconnectVisible = true;
        if (state.connectionOpen) {
            label.text = state.portLabelText;
            label.toolTip = state.portToolTip;
            label.disconnectCaption = QStringLiteral("Disconnect");
        } else {
            label.text = QString::fromLatin1(kNoPort);
            label.toolTip = state.portClosedToolTip;
            label.disconnectCaption = QStringLiteral("Connect");
        }
        label.tcpUdpChecked =
            state.connectionType == ConnectionTcp || state.connectionType == ConnectionUdp;
        if (label.tcpUdpChecked)
            window().checkMnuComPort();
    }
    m_portLabel = label;
    emit portShown();
    showDst();
    saveConnectionType();
}

void MainConnection::tcpUdpConnect()
{
    TcpConnectDialogs &dialogs = m_services.tcp ? *m_services.tcp : m_defaultTcp;
    // The dialog edits a copy, so cancelling leaves the current type untouched.
    ConnectionType chosen = state.connectionType;
    if (!dialogs.tcpLoginDialog(m_dc.tcpSettings(), chosen))
        return;
    // Type and address are kept before the attempt. If it fails, "Connect" tries the same target
    // again.
    state.connectionType = chosen;
    m_dc.tcpSettings().saveWinsockSettings(*m_services.ini);
    if (state.connectionType == ConnectionTcp)
        tcpConnect();
    else
        udpConnect();
    showPort();
    window().updateUiState();
}

void MainConnection::tcpConnect()
{
    closeAllPorts();
    const modTcpSettings &settings = m_dc.tcpSettings();
    m_dc.control().setRemoteHost(settings.winsockRemoteHost);
    m_dc.control().setRemotePort(settings.winsockRemotePort);
    m_dc.transports().WinsockConnect();
    TcpConnectDialogs &dialogs = m_services.tcp ? *m_services.tcp : m_defaultTcp;
    // Runs the wait for the connect started above. It returns nothing used here, so the check
    // below asks the control which transport it ended up with.
    dialogs.runTcpConnect(m_dc.transports());
    if (m_dc.control().connectionType() != connectionTypeNumber(ConnectionTcp))
        return;
    state.connectionType = ConnectionTcp;
    state.portLabelText = QStringLiteral("TCP");
    state.portToolTip = QStringLiteral("Remote host : ") + settings.winsockRemoteHost;
    state.portClosedToolTip = QStringLiteral("TCP disabled");
    // Must be set before the version request, because the bus control sends over TCP only while
    // this flag is true.
    state.connectionOpen = true;
    window().requestVersion();
}

void MainConnection::udpConnect()
{
    closeAllPorts();
    const modTcpSettings &settings = m_dc.tcpSettings();
    m_dc.control().setRemoteHost(settings.winsockRemoteHost);
    m_dc.control().setRemotePort(settings.winsockRemotePort);
    // On failure all transports stay closed and the labels keep their earlier texts; the callers'
    // showPort then displays the closed state.
    if (!m_dc.transports().WinsockInitUDP())
        return;
    state.connectionType = ConnectionUdp;
    state.portLabelText = QStringLiteral("UDP");
    state.portToolTip = QStringLiteral("Remote host : ") + settings.winsockRemoteHost;
    state.portClosedToolTip = QStringLiteral("UDP disabled");
    state.connectionOpen = true;
}

void MainConnection::usbReconnect()
{
    UsbConnectFlow *usb = m_services.usb;
    if (!usb)
        return;
    // Runs before the count and the attach result are read, so that both describe the present
    // devices.
    usb->usbInit();
    if (usb->usbDeviceCount() > 0) {
        // With true the dialog may choose a device automatically; usbMenuClick passes false so
        // that the operator chooses. Declining leaves the connection as it was.
        if (usb->runConnectDialog(true))
            usbConnect(usb->usbDeviceID());
        return;
    }
    const qint32 code = usb->usbLastAttachResult();
    // An attach error is reported when no device was found. No device and a code of 0 or more ends
    // silently.
    if (code < 0)
        showUsbError(code);
}

void MainConnection::usbMenuClick()
{
    if (m_services.usb && m_services.usb->runConnectDialog(false))
        usbConnect(m_services.usb->usbDeviceID());
}

void MainConnection::usbConnect(qint32 n)
{
    UsbConnectFlow *usb = m_services.usb;
    if (!usb)
        return;
    closeAllPorts();
    window().checkMnuComPort();
    hourglass(true);
    const qint32 result = usb->usbConnect(n);
    hourglass(false);
    if (result < 0) {
        window().showErrorLines(QStringLiteral("USB error"),
                                {QStringLiteral("connection failed (USB device %1)").arg(n),
                                 QStringLiteral("return code : ") + usb->usbErrorText(result)});
        // With at most one device present, the stored ID goes back to 0 after a failure. With two
        // or more it is kept, since another device failing says nothing about it.
        if (usb->usbDeviceCount() < 2) {
            usb->setUsbDeviceID(0);
            usb->saveUsbSettings();
        }
    } else {
        usb->setUsbDeviceID(n);
        usb->saveUsbSettings();
        state.connectionType = ConnectionUsb;
        // As with TCP, the flag has to be set before the version request below can be sent.
        state.connectionOpen = true;
        state.portLabelText = QStringLiteral("USB:%1").arg(n);
        state.portToolTip =
            usb->isUsbBaudConverter() ? m_dc.control().settings() : QStringLiteral("USB%1").arg(n);
        state.portClosedToolTip = QStringLiteral("USB%1 disabled").arg(n);
        // Runs until closeAllPorts stops it.
        m_dc.control().TimerUsbStart();
        window().requestVersion();
    }
    showPort();
    window().updateUiState();
}

void MainConnection::showUsbError(qint32 code)
{
    const QString text =
        m_services.usb ? m_services.usb->usbErrorText(code) : QString::number(code);
    window().showErrorLines(QStringLiteral("USB error"), {QStringLiteral("operation failed"),
                                                          QStringLiteral("return code : ") + text});
}

void MainConnection::showNetworkError(const QString &errorText)
{
    window().showErrorLines(
        QStringLiteral("CONNECTION ERROR"),
        {QStringLiteral("The follwing network error occured :\n\n") + errorText});
}

void MainConnection::openAuxPort(int n)
{
    stopAuxTimestamps();
    KelvoTransports &aux = m_aux.transports();
    if (aux.PortOpen())
        aux.setPortOpen(false);
    // Cleared before the attempt, so an invalid number or a failed open leaves -1. For n = 0 the
    // box appears and -1 is saved.
    state.auxComportIndex = -1;
    if (n < 1 || n > PlainSerialPort::kMaxComNumber) {
        showBox(QStringLiteral("COM%1\nInvalid port number").arg(n),
                QStringLiteral("AUX port error"), MsgBox::OkOnly);
    } else {
        // The bus control shows its own box when the port does not open.
        m_aux.control().setCommPort(n);
        aux.setPortOpen(true);
    }
    if (aux.PortOpen()) {
        state.auxComportIndex = n;
        startAuxTimestamps();
    }
    // Saved after failures too. The stored -1 then keeps immidiateConnect from trying the port at
    // the next start, as it requires a number above 0.
    saveAuxPort();
    window().checkMnuComPort();
}

void MainConnection::closeAuxPort()
{
    if (m_aux.transports().PortOpen())
        m_aux.transports().setPortOpen(false);
    state.auxComportIndex = -1;
    saveAuxPort();
    window().checkMnuComPort();
}

void MainConnection::saveAuxPort()
{
    m_services.ini->WriteNumber(kOptions, kKeyAuxPort, state.auxComportIndex);
}

void MainConnection::startAuxTimestamps()
{
    m_auxStopwatch.Start();
    state.auxTimestamps = true;
}

void MainConnection::stopAuxTimestamps()
{
    m_auxStopwatch.Halt();
    state.auxTimestamps = false;
}

void MainConnection::loadConnectionType()
{
    // Has to run before showPort, which writes state.connectionType back under the same key.
    state.connectionType = connectionTypeFrom(
        m_services.ini->GetNumber(kOptions, kKeyConnectionType, kDefaultConnectionType));
}

void MainConnection::saveConnectionType()
{
    m_services.ini->WriteNumber(kOptions, kKeyConnectionType,
                                connectionTypeNumber(state.connectionType));
}

// ---- Bus mode, BCC, destination --------------------------------------------

void MainConnection::mnuKelvoClick()
{
    m_modeMenus.kelvoChecked = !m_modeMenus.kelvoChecked;
    m_services.ini->WriteNumber(kOptions, kKeyKelvo, storedBool(m_modeMenus.kelvoChecked));
    // Clears state.connectionOpen, so the toggle further down connects in the new mode, even if
    // the connection was closed before the click.
    closeAllPorts();
    state.busMode = m_modeMenus.kelvoChecked;
    m_modeMenus.settingsVisible = state.busMode;
    // "&Kelvo" stays where the operator found it: visible, now checked or not.
    m_modeMenus.kelvoVisible = true;
    emit menusChanged();
    window().applyMenuVisibility();
    toggleComPort();
    window().loadUserButtons();
    if (state.busMode) {
        window().switchRouterPanel(window().routerPanelChecked());
    } else {
        // Any nonzero value counts as on, which covers a true stored as -1.
        if (m_services.ini->GetNumber(kOptions, kKeyShowPollingWindow, 0) != 0)
            window().unloadPollingWindow();
        window().switchRouterPanel(false);
    }
}

void MainConnection::mnuBccClick()
{
    m_modeMenus.bccChecked = !m_modeMenus.bccChecked;
    m_services.ini->WriteNumber(kOptions, kKeyBcc, storedBool(m_modeMenus.bccChecked));
    emit menusChanged();
}

void MainConnection::setModeFromSettings(bool busMode, bool bcc)
{
    // Changes the mode and menus in memory without touching ports or the settings file. Changing
    // it while a port is open would make PortOpen() ask the other port.
    state.busMode = busMode;
    m_modeMenus.kelvoChecked = busMode;
    // Bus mode is the normal case: its switch is hidden until a Shift-click
    // on "Settings..." brings it back.
    m_modeMenus.kelvoVisible = !busMode;
    m_modeMenus.settingsVisible = busMode;
    // The key ticks "use BCC"; a 0 leaves the tick as it is.
    if (bcc)
        m_modeMenus.bccChecked = true;
    emit menusChanged();
}

void MainConnection::loadKelvoSettings()
{
    if (state.busMode)
        m_modeMenus.kelvoChecked = true;
    const CIniFile &ini = *m_services.ini;
    KelvoComm &control = m_dc.control();
    // Replaces a destination picked from the popup with the configured one.
    control.setTxDST(
        ini.GetNumber(DestinationMenu::kSection, kKeyDst, DestinationMenu::kDefaultDst));
    control.setTxSRC(ini.GetNumber(DestinationMenu::kSection, kKeySrc, kDefaultSrc));
    const QString settings =
        ini.GetString(DestinationMenu::kSection, kKeySettings, kDefaultSettings);
    // An open port takes the new settings through the transports, while a closed one just has them
    // set on the control.
    if (m_dc.transports().PortOpen())
        m_dc.transports().setSettings(settings);
    else
        control.setSettings(settings);
    m_modeMenus.settingsVisible = state.busMode;
    // The auxiliary port follows the main port's line settings.
    const QString applied = control.settings();
    if (m_aux.transports().PortOpen())
        m_aux.transports().setSettings(applied);
    else
        KelvoAux().setSettings(applied);
    emit menusChanged();
}

void MainConnection::buildDstMenu()
{
    m_dstMenu.build(*m_services.ini);
    emit menusChanged();
}

void MainConnection::showDst()
{
    if (state.busMode) {
        m_dstLabel.text =
            QLatin1Char(':') + mox::hex2(static_cast<qint16>(dc().txDST())) + QLatin1Char(':');
        m_dstLabel.toolTip = QStringLiteral("current reader address");
    } else {
        // ASCII mode has no destination, so both text and tooltip are emptied.
        m_dstLabel = DstLabel();
    }
    emit dstShown();
}

void MainConnection::settingsClick(bool shiftHeld)
{
    if (state.busMode && shiftHeld) {
        m_modeMenus.kelvoVisible = true;
        emit menusChanged();
    }
}

bool MainConnection::dstPopupAllowed() const
{
    return state.busMode && m_dstMenu.hasChoice();
}

void MainConnection::prepareDstPopup()
{
    // Uses the address now in effect, which can differ from configuredDst() after a popup choice.
    m_dstMenu.markCurrent(dc().txDST());
    emit menusChanged();
}

void MainConnection::mnuDstClick(int index)
{
    const int address = m_dstMenu.address(index);
    // A negative address means the index has no usable entry, and the destination stays unchanged.
    if (address < 0)
        return;
    // Set on the control but not written to the settings file, so loadKelvoSettings restores the
    // configured value.
    dc().setTxDST(address);
    showDst();
}

int MainConnection::configuredDst() const
{
    return m_services.ini->GetNumber(DestinationMenu::kSection, kKeyDst,
                                     DestinationMenu::kDefaultDst);
}

void MainConnection::setServerMode(bool on)
{
    // The port number has to be in place before the server is switched on.
    dc().setLocalPort(m_dc.tcpSettings().winsockLocalPort);
    m_dc.transports().setServerMode(on);
}

void MainConnection::onPortStatusChanged()
{
    // The type is kept, so the "Connect" entry that showPort now offers reaches the same kind of
    // target.
    state.connectionOpen = false;
    showPort();
    // Set after showPort, whose portShown signal therefore still sees the old value;
    // closedByRemote tells the window that the image is due.
    m_portClosedImage = true;
    emit closedByRemote();
    window().updateUiState();
}

void MainConnection::hidePortClosedImage()
{
    m_portClosedImage = false;
    emit portShown();
}

// ---- Transport host --------------------------------------------------------

void MainConnection::clearPortLabel()
{
    // Clears the displayed copy only. state.portLabelText is untouched, so the next showPort on an
    // open connection brings the text back.
    m_portLabel.text.clear();
    m_portLabel.toolTip.clear();
    emit portShown();
    window().clearPortLabel();
}

void MainConnection::startUhr(bool clearLabel)
{
    window().startUhr(clearLabel);
}

void MainConnection::setCaption(const QString &caption)
{
    window().setCaption(caption);
}
