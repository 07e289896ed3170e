/*
 * Waits for a socket connect without any window and reports how it failed. runTcpConnect stays in
 * waitUntil until the state settles or the wait is cancelled, then reads the state again to choose
 * the error text.
 */
#include "TcpConnectWait.h"

#include "KelvoComm.h"
#include "KelvoTransports.h"
#include "WaitUntil.h"
#include "modWinsock.h"

bool TcpConnectWait::tcpLoginDialog(modTcpSettings &, ConnectionType &)
{
    return false;
}

void TcpConnectWait::runTcpConnect(KelvoTransports &transports)
{
    const auto settled = [&] {
        const int state = transports.WinsockState();
        // Closed ends the wait too, but like Connected it falls to the default case below and
        // reports nothing.
        return state == modWinsock::Connected || state == modWinsock::Closing ||
               state == modWinsock::Error || state == modWinsock::Closed;
    };
    // No deadline: the socket itself gives up on a host that does not answer,
    // and the operator may cancel.
    if (waitUntil(settled, -1, cancelRequested, clock) != WaitResult::Satisfied)
        return;
    switch (transports.WinsockState()) {
    case modWinsock::Error:
        if (showNetworkError)
            showNetworkError(transports.control().winsockErrorDescription());
        break;
    case modWinsock::Closing:
        transports.WinsockClose();
        if (showNetworkError)
            showNetworkError(QStringLiteral("connection closed by remote computer"));
        break;
    default:
        break;
    }
}
