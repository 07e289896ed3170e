#pragma once

#include "BusLinkSettings.h"

#include <QString>

class modTcpSettings;

// What program start and shutdown need of the connection side (the bus
// controls, the ports and their menus). The main window's start sequence
// calls these in its fixed order; the connection controller implements them.
class StartConnection
{
public:
    virtual ~StartConnection() = default;

    // ---- Load sequence ----------------------------------------------------
    // The auxiliary bus control is named "Auxiliary port".
    virtual void nameAuxiliaryPort() = 0;
    // The highest COM number is probed; the port menus are built now, or by
    // the scan timer when `useComportNames` is set.
    virtual void preparePortMenus(bool useComportNames) = 0;
    // The USB radio library initialises (the "USB..." item is enabled by it).
    virtual bool usbInit() = 0;
    virtual void loadUsbSettings() = 0;
    // [Options] "connectionType" into the connection state.
    virtual void loadConnectionType() = 0;
    // Opens the connection of the configured type, the first time only, and
    // the auxiliary port when `startAuxPort` is above 0.
    virtual void immidiateConnect(int startComPort, int startAuxPort) = 0;
    // The bridge's local port from the TCP settings, then its server mode.
    virtual void setServerMode(bool on) = 0;
    // [Options] "Kelvo" and "BCC" as the loader read them: the protocol
    // switch and its menu entries.
    virtual void setModeFromSettings(bool busMode, bool bcc)
    {
        (void)busMode;
        (void)bcc;
    }

    // ---- Settings loader --------------------------------------------------
    virtual void checkBcc() = 0;
    virtual void loadKelvoSettings() = 0;
    virtual void buildDstMenu() = 0;
    virtual modTcpSettings &tcpSettings() = 0;
    virtual void applyBusLinkSettings(const BusLinkSettings &settings) = 0;
    virtual void resetMsgCounter() = 0;

    // ---- Command line -----------------------------------------------------
    virtual void setConnectionType(int type) = 0;
    // The bus control's settings text ("115200,n,8,1"); false when refused.
    virtual bool setSettings(const QString &settings) = 0;
    // The bus control's destination address (txDST).
    virtual void setDestination(int address) = 0;

    // ---- Shutdown ---------------------------------------------------------
    virtual void stopMsgCountTimer() = 0;
    virtual void closeAllPorts() = 0;
};
