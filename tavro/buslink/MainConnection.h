#pragma once

#include "DestinationMenu.h"
#include "KelvoBus.h"
#include "KelvoConnectionState.h"
#include "KelvoTransportHost.h"
#include "MainConnectionState.h"
#include "MainWindowServices.h"
#include "MsgBox.h"
#include "PlainSerialPort.h"
#include "TcpConnectWait.h"
#include "xTimer.h"

#include <QObject>
#include <QString>

class CIniFile;
class CSender;
class ComPortMap;
class TcpConnectDialogs;
class UsbConnectFlow;
class WaitClock;

// The main window's connection handling, without the window: it owns the
// main bus (`dc`), the auxiliary bus (`KelvoAux`, "Auxiliary port") and the
// plain serial port of ASCII mode (`cp`), opens, closes, toggles and reopens
// the connection of every kind, keeps the port label, the destination label
// and the mode menus as data, and stores the connection keys. The window
// shows what it reports (portShown, dstShown, menusChanged) and forwards the
// operator's clicks.
//
// It is the bus's connection state and transport host: the bus control reads
// connectionOpen here, and a serial port that failed is closed through
// toggleComPort.
class MainConnection : public QObject, public KelvoConnectionState, public KelvoTransportHost
{
    Q_OBJECT

public:
    struct Services
    {
        CIniFile *ini = nullptr;        // the program's settings file (required)
        CSender *broadcaster = nullptr; // code 6 after a COM open
        MainWindowServices *window = nullptr;
        TcpConnectDialogs *tcp = nullptr; // none: the wait without windows
        UsbConnectFlow *usb = nullptr;    // none: no USB radio
        ComPortMap *portMap = nullptr;    // none: each port its own
        MsgBox::Presenter presenter;      // none: MsgBox::defaultPresenter()
        KelvoComm::Services bus;          // services of both bus controls
        // The operator's cancel and the clock of the connect wait without
        // windows.
        const bool *cancelRequested = nullptr;
        const WaitClock *clock = nullptr;
    };

    // Texts of the port label and the Port menu.
    static constexpr const char *kNoPort = "no port";

    // The port label, the Disconnect entry and the TCP/UDP check as shown.
    struct PortLabel
    {
        QString text = QString::fromLatin1(kNoPort);
        QString toolTip;
        bool disconnectVisible = false;
        QString disconnectCaption = QStringLiteral("Disconnect");
        bool tcpUdpChecked = false;
    };
    // The destination label.
    struct DstLabel
    {
        QString text;
        QString toolTip;
    };
    // The check marks and visibility of the mode entries of the Port menu.
    struct ModeMenus
    {
        bool kelvoChecked = true;    // "&Kelvo"
        bool kelvoVisible = false;   // hidden at load in bus mode
        bool settingsVisible = true; // "Settings..." only in bus mode
        bool bccChecked = false;     // "use &BCC"
    };

    explicit MainConnection(const Services &services, QObject *parent = nullptr);
    ~MainConnection() override;

    MainConnectionState state;

    KelvoBus &dcBus() { return m_dc; }
    KelvoComm &dc() { return m_dc.control(); }
    KelvoBus &auxBus() { return m_aux; }
    KelvoComm &KelvoAux() { return m_aux.control(); }
    PlainSerialPort &cp() { return m_cp; }
    // The stopwatch of the auxiliary port's time stamps (the monitor halts
    // it at each end of message).
    xTimer &auxStopwatch() { return m_auxStopwatch; }

    const PortLabel &portLabel() const { return m_portLabel; }
    const DstLabel &dstLabel() const { return m_dstLabel; }
    const ModeMenus &modeMenus() const { return m_modeMenus; }
    const DestinationMenu &dstMenu() const { return m_dstMenu; }

    // ---- Connections -----------------------------------------------------

    bool connectionOpen() const override { return state.connectionOpen; }
    // Opens COM port n as the main connection: on the bus control in bus
    // mode, on the plain serial port in ASCII mode.
    void mnuPortClick(int n);
    // Closes the open connection, or opens the closed one again by its type.
    void toggleComPort() override;
    // Closes every transport of the main connection (not the auxiliary port,
    // not the USB library).
    void closeAllPorts();
    // closeAllPorts, then the connection of the current type opens again.
    void ComReOpen();
    // The one connect at start.
    void immidiateConnect();
    // The main connection's port is open: the bus control's in bus mode, the
    // plain port's in ASCII mode.
    bool PortOpen() const;
    // Refreshes the port label and the Port menu, then the destination label,
    // and stores the connection type.
    void showPort() override;

    // "TCP/UDP...": the connection dialog, then TCP or UDP.
    void tcpUdpConnect();
    void tcpConnect();
    void udpConnect();
    // Connects the USB radio again, automatically where possible.
    void usbReconnect();
    // "USB...": the connect dialog without automatic choice.
    void usbMenuClick();
    void usbConnect(qint32 n);
    void showUsbError(qint32 code);
    // The network error window: a failed or remotely closed TCP connect.
    void showNetworkError(const QString &errorText);

    void openAuxPort(int n);
    void closeAuxPort();
    void saveAuxPort();
    void startAuxTimestamps();
    void stopAuxTimestamps();

    void loadConnectionType();
    void saveConnectionType();

    // ---- Bus mode, BCC, destination --------------------------------------

    // "&Kelvo": switches between bus and ASCII mode; the connection closes and
    // opens again on the other port.
    void mnuKelvoClick();
    // "use &BCC".
    void mnuBccClick();
    // Applies [Options] "Kelvo" and "BCC" as the settings loader read them.
    void setModeFromSettings(bool busMode, bool bcc);
    // [Kelvo] "dst", "src", "settings" into the bus controls.
    void loadKelvoSettings();
    void buildDstMenu();
    void showDst();
    // "Settings...": in bus mode a Shift-click brings "&Kelvo" back. The
    // window then shows the bus settings dialog and calls showDst.
    void settingsClick(bool shiftHeld);
    // The destination popup opens (right click on the destination label).
    bool dstPopupAllowed() const;
    // Marks the current destination in the popup's entries.
    void prepareDstPopup();
    // A popup entry was chosen: the destination until the next load.
    void mnuDstClick(int index);
    // The configured destination, [Kelvo] dst (a popup choice leaves it).
    int configuredDst() const;
    // The bus control's TCP server bridge on the [Winsock] local port (or
    // the "-localport:" switch), switched on or off.
    void setServerMode(bool on);

    // The remote side closed the TCP connection: the image beside the port
    // label shows it until the Port menu or the image is clicked.
    bool portClosedImageVisible() const { return m_portClosedImage; }
    void hidePortClosedImage();

    // The hourglass pointer on or off (dialogs that work on the connection).
    void hourglassOn(bool on) { hourglass(on); }

    // KelvoTransportHost
    void clearPortLabel() override;
    void startUhr(bool clearLabel) override;
    void setCaption(const QString &caption) override;

signals:
    void portShown();
    void dstShown();
    void menusChanged();
    // The remote side closed the connection (the window plays its warning).
    void closedByRemote();

private:
    // Opens the connection of the stored type; a serial port opens on
    // `comPort`.
    void connectStoredType(int comPort);

    void openTarget(int n);
    void onPortStatusChanged();
    void showBox(const QString &text, const QString &title, int style);
    MainWindowServices &window() { return m_services.window ? *m_services.window : m_noWindow; }
    void hourglass(bool on);

    Services m_services;
    KelvoBus m_dc;
    KelvoBus m_aux;
    PlainSerialPort m_cp;
    xTimer m_auxStopwatch;
    MainWindowServices m_noWindow;
    TcpConnectWait m_defaultTcp;

    PortLabel m_portLabel;
    DstLabel m_dstLabel;
    ModeMenus m_modeMenus;
    DestinationMenu m_dstMenu;
    bool m_portClosedImage = false;
};
