/*
 * Presents a ClientSocket as a KelvoLink over TCP or UDP, as chosen at construction. The
 * constructor relays the signals of the chosen protocol, and the methods pick the matching socket
 * calls by m_type. The socket belongs to the caller and has to outlive the link.
 */
#include "SocketLink.h"

#include "ClientSocket.h"
#include "modWinsock.h"

SocketLink::SocketLink(ClientSocket &socket, ConnectionType type, QObject *parent)
    : KelvoLink(parent)
    , m_socket(socket)
    , m_type(type)
{
    if (type == ConnectionTcp) {
        connect(&socket, &ClientSocket::connected, this,
                [this] { emit connectionTypeChanged(ConnectionTcp); });
        connect(&socket, &ClientSocket::closedByPeer, this, &KelvoLink::closedByPeer);
        connect(&socket, &ClientSocket::tcpBytesReceived, this, &KelvoLink::bytesReceived);
        connect(&socket, &ClientSocket::tcpByteSent, this, &KelvoLink::byteSent);
        connect(&socket, &ClientSocket::tcpBytesSent, this, &KelvoLink::bytesSent);
        // Tells a waiting sender that the backlog went down; UDP needs no counterpart, as its
        // backlog is reported as 0.
        connect(&socket, &ClientSocket::tcpBytesWritten, this, &KelvoLink::backlogShrunk);
    } else {
        connect(&socket, &ClientSocket::datagramReceived, this, &KelvoLink::bytesReceived);
        connect(&socket, &ClientSocket::udpByteSent, this, &KelvoLink::byteSent);
    }
}

// For TCP false means not open yet: the connection is reported later through
// connectionTypeChanged. For UDP the result is final on return.
bool SocketLink::open()
{
    if (m_type == ConnectionTcp) {
        m_socket.WinsockConnect();
        return false;
    }
    if (!m_socket.WinsockInitUDP())
        return false;
    emit connectionTypeChanged(ConnectionUdp);
    return true;
}

void SocketLink::close()
{
    m_socket.WinsockClose();
}

// The two protocols are ready in different states: TCP has to be connected, UDP just open.
bool SocketLink::isOpen() const
{
    return m_socket.WinsockState() ==
           (m_type == ConnectionTcp ? modWinsock::Connected : modWinsock::Open);
}

void SocketLink::writeByte(quint8 b)
{
    if (m_type == ConnectionTcp)
        m_socket.txByteWinsockTCP(b);
    else
        m_socket.txByteWinsockUDP(b);
}

void SocketLink::writeBytes(QByteArrayView bytes)
{
    const QByteArray data = bytes.toByteArray();
    if (m_type == ConnectionTcp)
        m_socket.txBytesWinsockTCP(data);
    else
        m_socket.txBytesWinsockUDP(data);
}

// With 0 for UDP, ServerBridge does not hold its client back on such a link.
qint64 SocketLink::bytesToWrite() const
{
    return m_type == ConnectionTcp ? m_socket.tcpBytesToWrite() : 0;
}

// Has no effect on UDP.
void SocketLink::setReceivingPaused(bool paused)
{
    if (m_type == ConnectionTcp)
        m_socket.setTcpReceivingPaused(paused);
}

void SocketLink::setInputHeld(bool held)
{
    KelvoLink::setInputHeld(held);
    if (m_type == ConnectionTcp)
        m_socket.setTcpInputHeld(held);
    else
        m_socket.setUdpInputHeld(held);
}
