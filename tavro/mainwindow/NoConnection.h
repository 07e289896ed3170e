#pragma once

#include "StartConnection.h"
#include "modTcpSettings.h"

// The connection side as start-up sees it while no connection controller is
// plugged in: it keeps the TCP settings and the values the command line
// hands over, and opens nothing.
class NoConnection : public StartConnection
{
public:
    void nameAuxiliaryPort() override {}
    void preparePortMenus(bool) override {}
    bool usbInit() override { return false; }
    void loadUsbSettings() override {}
    void loadConnectionType() override {}
    void fillRouterAddressList() override {}
    void immidiateConnect(int, int) override {}
    void setServerMode(bool) override {}
    void checkBcc() override {}
    void loadKelvoSettings() override {}
    void buildDstMenu() override {}
    modTcpSettings &tcpSettings() override { return m_tcp; }
    void applyBusLinkSettings(const BusLinkSettings &) override {}
    void resetMsgCounter() override {}
    void setConnectionType(int) override {}
    bool setSettings(const QString &) override { return true; }
    void setDestination(int) override {}
    void stopMsgCountTimer() override {}
    void closeAllPorts() override {}

private:
    modTcpSettings m_tcp;
};
