#pragma once

#include "TcpConnectDialogs.h"
#include "TcpConnectProgress.h"

#include <QPointer>
#include <QString>

#include <functional>

class CIniFile;
class frmTcpConnect;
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
    ~TcpConnectWindows() override;

    TcpConnectWindows(const TcpConnectWindows &) = delete;
    TcpConnectWindows &operator=(const TcpConnectWindows &) = delete;

    QWidget *parent = nullptr;
    std::function<void(const QString &errorText)> showNetworkError;
    // The progress dialog's refresh period (tests shorten it).
    int tickMs = TcpConnectProgress::kTickMs;

    bool tcpLoginDialog(modTcpSettings &settings, ConnectionType &type) override;
    // Returns as soon as the connection stands; the progress window then
    // still shows for a moment (kSettledShowMs) and closes by itself.
    void runTcpConnect(KelvoTransports &transports) override;

private:
    CIniFile &m_ini;
    // The progress window of a connection that stands, until it has closed.
    QPointer<frmTcpConnect> m_closing;
};
