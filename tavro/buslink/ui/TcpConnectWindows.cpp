#include "TcpConnectWindows.h"

#include "KelvoComm.h"
#include "KelvoTransports.h"
#include "frmTcpConnect.h"
#include "frmTcpLogin.h"
#include "modTcpSettings.h"

#include <QLineEdit>

bool TcpConnectWindows::tcpLoginDialog(modTcpSettings &settings, ConnectionType &type)
{
    frmTcpLogin dialog(m_ini, settings, parent);
    dialog.txtLocalIP()->setText(settings.winsockLocalIP);
    dialog.exec();
    if (dialog.bOk)
        type = dialog.connectionType;
    return dialog.bOk;
}

void TcpConnectWindows::runTcpConnect(KelvoTransports &transports)
{
    frmTcpConnect dialog([&transports] { return transports.WinsockState(); },
                         [&transports] { return transports.control().remoteHost(); }, parent,
                         tickMs);
    dialog.exec();
    switch (dialog.outcome()) {
    case TcpConnectProgress::Outcome::Failed:
        if (showNetworkError)
            showNetworkError(transports.control().winsockErrorDescription());
        break;
    case TcpConnectProgress::Outcome::Closed:
        transports.WinsockClose();
        if (showNetworkError)
            showNetworkError(TcpConnectProgress::closedByRemoteText());
        break;
    default:
        break;
    }
}
