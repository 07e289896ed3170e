#pragma once

#include "TcpConnectDialogs.h"

#include <QString>

#include <functional>

class WaitClock;

// The connect dialogs without windows: no login dialog (nothing is confirmed,
// so the stored settings stay), and a connect wait that lets events run until
// the socket is connected, has failed or closed, or the operator cancels. A
// failure goes to `showNetworkError` with the text the progress dialog shows.
// The program hands the windows in (TcpConnectWindows); a connection
// handling without them, as in tests, uses this.
class TcpConnectWait : public TcpConnectDialogs
{
public:
    // The socket state is looked at this often, as the progress dialog does.
    static constexpr int kPollMs = 500;

    const bool *cancelRequested = nullptr;
    const WaitClock *clock = nullptr;
    std::function<void(const QString &errorText)> showNetworkError;

    bool tcpLoginDialog(modTcpSettings &settings, ConnectionType &type) override;
    void runTcpConnect(KelvoTransports &transports) override;
};
