#include "TcpConnectWindows.h"

#include "KelvoComm.h"
#include "KelvoTransports.h"
#include "frmTcpConnect.h"
#include "frmTcpLogin.h"
#include "modTcpSettings.h"

#include <QLineEdit>
#include <QTcpSocket>
#include <QTimer>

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
    // The socket's events end the dialog at once (the connections go with
    // it); its tick animates and catches any other change.
    ClientSocket &socket = transports.socket();
    QObject::connect(&socket, &ClientSocket::connected, &dialog, &frmTcpConnect::socketChanged);
    QObject::connect(&socket, &ClientSocket::closedByPeer, &dialog, &frmTcpConnect::socketChanged);
    QObject::connect(&socket.tcpSocket(), &QAbstractSocket::errorOccurred, &dialog,
                     &frmTcpConnect::socketChanged);
    // A state that settled before the dialog came up is taken at its start.
    QTimer::singleShot(0, &dialog, &frmTcpConnect::socketChanged);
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
