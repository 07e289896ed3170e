#pragma once

#include "TcpConnectDialogs.h"
#include "TcpConnectProgress.h"

#include <QString>

#include <functional>

class CIniFile;
class QWidget;

// The TCP connect dialogs as windows: "TCP connect" to choose the remote
// host and port (frmTcpLogin), then the progress while the socket connects
// (frmTcpConnect). A failure goes to `showNetworkError`.
class TcpConnectWindows : public TcpConnectDialogs
{
public:
    explicit TcpConnectWindows(CIniFile &ini)
        : m_ini(ini)
    {}

    QWidget *parent = nullptr;
    std::function<void(const QString &errorText)> showNetworkError;
    // The progress dialog's refresh period (tests shorten it).
    int tickMs = TcpConnectProgress::kTickMs;

    bool tcpLoginDialog(modTcpSettings &settings, ConnectionType &type) override;
    void runTcpConnect(KelvoTransports &transports) override;

private:
    CIniFile &m_ini;
};
