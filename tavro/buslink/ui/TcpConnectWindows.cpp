#include "TcpConnectWindows.h"

#include "KelvoComm.h"
#include "KelvoTransports.h"
#include "frmTcpConnect.h"
#include "frmTcpLogin.h"
#include "modTcpSettings.h"

#include <QLineEdit>
#include <QPointer>
#include <QTcpSocket>

bool TcpConnectWindows::tcpLoginDialog(modTcpSettings &settings, ConnectionType &type)
{
    frmTcpLogin dialog(m_ini, settings, parent);
    dialog.txtLocalIP()->setText(settings.winsockLocalIP);
    dialog.exec();
    if (dialog.bOk)
        type = dialog.connectionType;
    return dialog.bOk;
}

TcpConnectWindows::~TcpConnectWindows()
{
    delete m_closing.data();
}

void TcpConnectWindows::runTcpConnect(KelvoTransports &transports)
{
    // One from the connect before that has not closed yet goes now.
    delete m_closing.data();
    auto *dialog = new frmTcpConnect([&transports] { return transports.WinsockState(); },
                                     [&transports] { return transports.control().remoteHost(); },
                                     parent, tickMs);
    // The socket's events end the wait at once (the connections go with the
    // dialog); its tick animates and catches any other change.
    ClientSocket &socket = transports.socket();
    QObject::connect(&socket, &ClientSocket::connected, dialog, &frmTcpConnect::socketChanged);
    QObject::connect(&socket, &ClientSocket::closedByPeer, dialog, &frmTcpConnect::socketChanged);
    QObject::connect(&socket.tcpSocket(), &QAbstractSocket::errorOccurred, dialog,
                     &frmTcpConnect::socketChanged);
    const QPointer<frmTcpConnect> guard(dialog);
    const TcpConnectProgress::Outcome outcome = dialog->wait();
    if (!guard)
        return;
    if (outcome == TcpConnectProgress::Outcome::Connected && dialog->isVisible()) {
        // The connection is used at once; the window closes by itself a
        // moment later and then goes.
        m_closing = dialog;
        QObject::connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
        return;
    }
    delete dialog;
    switch (outcome) {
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
