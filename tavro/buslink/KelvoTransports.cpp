#include "KelvoTransports.h"

#include "KelvoComm.h"
#include "KelvoConnectionState.h"
#include "modWinsock.h"

KelvoTransports::KelvoTransports(KelvoComm &control, QObject *parent)
    : KelvoLink(parent)
    , m_kc(control)
    , m_serial(control)
    , m_socket(control)
    , m_bridge(control)
{
    connectSerial(&m_serial);

    connect(&m_socket, &ClientSocket::connected, this, [this] { emit connectionTypeChanged(2); });
    connect(&m_socket, &ClientSocket::closedByPeer, this, &KelvoLink::closedByPeer);
    connect(&m_socket, &ClientSocket::dataReceived, this, &KelvoLink::bytesReceived);
    connect(&m_socket, &ClientSocket::byteSent, this, &KelvoLink::byteSent);
    connect(&m_socket, &ClientSocket::bytesSent, this, &KelvoLink::bytesSent);

    connect(&m_usb, &UsbLink::dataReceived, this, &KelvoLink::bytesReceived);
    connect(&m_usb, &UsbLink::byteSent, this, &KelvoLink::byteSent);
    connect(&m_usb, &UsbLink::bytesSent, this, &KelvoLink::bytesSent);

    connect(&m_bridge, &ServerBridge::clientBytes, this, &KelvoTransports::writeFromBridge);

    m_kc.setLink(this);
}

KelvoTransports::~KelvoTransports()
{
    if (m_kc.link() == this)
        m_kc.setLink(nullptr);
}

void KelvoTransports::connectSerial(SerialLink *link)
{
    connect(link, &SerialLink::dataReceived, this, &KelvoLink::bytesReceived);
    connect(link, &SerialLink::errorDetected, this, &KelvoLink::lineError);
    connect(link, &SerialLink::byteSent, this, &KelvoLink::byteSent);
    connect(link, &SerialLink::bytesSent, this, &KelvoLink::bytesSent);
    connect(link, &SerialLink::portOpenChanged, this,
            [this](bool open) { emit connectionTypeChanged(open ? 1 : 0); });
}

void KelvoTransports::useSerialLink(SerialLink *link)
{
    m_serialPtr->disconnect(this);
    m_serialPtr = link;
    connectSerial(link);
}

void KelvoTransports::setHost(KelvoTransportHost *host)
{
    m_serial.setHost(host);
    if (m_serialPtr != &m_serial)
        m_serialPtr->setHost(host);
    m_bridge.setHost(host);
}

void KelvoTransports::setTcpSettings(modTcpSettings *settings)
{
    m_socket.setTcpSettings(settings);
    m_bridge.setTcpSettings(settings);
}

int KelvoTransports::connectionType() const
{
    return m_kc.connectionType();
}

bool KelvoTransports::isOpen() const
{
    switch (m_kc.connectionType()) {
    case 1:
        return m_serialPtr->PortOpen();
    case 2:
        return m_socket.WinsockState() == modWinsock::Connected;
    case 3:
        return m_socket.WinsockState() == modWinsock::Open;
    case 4:
        return m_usb.radio() != nullptr;
    default:
        return false;
    }
}

void KelvoTransports::close()
{
    switch (m_kc.connectionType()) {
    case 1:
        m_serialPtr->setPortOpen(false);
        break;
    case 2:
    case 3:
        m_socket.WinsockClose();
        break;
    case 4:
        m_usb.disconnectRadio();
        break;
    default:
        break;
    }
}

void KelvoTransports::writeByte(quint8 b)
{
    switch (m_kc.connectionType()) {
    case 1:
        m_serialPtr->txByteCom(b);
        break;
    case 2:
        m_socket.txByteWinsockTCP(b);
        break;
    case 3:
        m_socket.txByteWinsockUDP(b);
        break;
    case 4:
        m_usb.txByteUSB(b);
        break;
    default:
        m_kc.loopbackLink().writeByte(b);
        break;
    }
}

void KelvoTransports::writeBytes(QByteArrayView bytes)
{
    const QByteArray data = bytes.toByteArray();
    switch (m_kc.connectionType()) {
    case 1:
        m_serialPtr->txBytesCom(data);
        break;
    case 2:
        m_socket.txBytesWinsockTCP(data);
        break;
    case 3:
        m_socket.txBytesWinsockUDP(data);
        break;
    case 4:
        m_usb.txBytesUSB(data);
        break;
    default:
        m_kc.loopbackLink().writeBytes(data);
        break;
    }
}

void KelvoTransports::poll()
{
    m_usb.poll();
}

bool KelvoTransports::WinsockInitUDP()
{
    if (!m_socket.WinsockInitUDP())
        return false;
    emit connectionTypeChanged(3);
    return true;
}

bool KelvoTransports::connectionOpen() const
{
    if (const KelvoConnectionState *state = m_kc.services().connection)
        return state->connectionOpen();
    return isOpen();
}

void KelvoTransports::writeFromBridge(const QByteArray &bytes)
{
    // The client's bytes take the control's own way to the transport, without
    // framing: the network transports only while a connection is open, a
    // closed serial port and "nothing open" loop back into the receiver.
    switch (m_kc.connectionType()) {
    case 1:
        writeBytes(bytes);
        break;
    case 2:
    case 3:
    case 4:
        if (connectionOpen())
            writeBytes(bytes);
        break;
    default:
        m_kc.loopbackLink().writeBytes(bytes);
        break;
    }
}
