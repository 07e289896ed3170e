#pragma once

#include "BusLinkSettings.h"
#include "StartConnection.h"

class TavroApp;

// Start-up and shutdown's view of the connection side, answered by the
// application's connection handling (MainConnection), its USB radio access
// and its bus controls.
class MainConnectionStart : public StartConnection
{
public:
    explicit MainConnectionStart(TavroApp &app)
        : m_app(app)
    {}

    void nameAuxiliaryPort() override;
    void preparePortMenus(bool useComportNames) override;
    bool usbInit() override;
    void loadUsbSettings() override;
    void loadConnectionType() override;
    void immidiateConnect(int startComPort, int startAuxPort) override;
    void setServerMode(bool on) override;
    void setModeFromSettings(bool busMode, bool bcc) override;

    void checkBcc() override;
    void loadKelvoSettings() override;
    void buildDstMenu() override;
    modTcpSettings &tcpSettings() override;
    void applyBusLinkSettings(const BusLinkSettings &settings) override;
    void resetMsgCounter() override;

    void setConnectionType(int type) override;
    bool setSettings(const QString &settings) override;
    void setDestination(int address) override;

    void stopMsgCountTimer() override;
    void closeAllPorts() override;

    // What the loader last handed over.
    const BusLinkSettings &busLinkSettings() const { return m_busLink; }

private:
    TavroApp &m_app;
    BusLinkSettings m_busLink;
};
