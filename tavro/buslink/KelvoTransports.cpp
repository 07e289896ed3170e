/*
 * Routes each operation of the link seam to the transport that the control's connection type names
 * at that moment, and passes the transports' signals on as its own. Because the type is looked up
 * on every call, a change of type redirects the next write without any rewiring. The server bridge
 * feeds its clients' bytes into the same transport. Pausing and holding input act on the transport
 * in use, while a release also reaches the others.
 */
#include "KelvoTransports.h"

#include "KelvoComm.h"
#include "KelvoConnectionState.h"
#include "modWinsock.h"

KelvoTransports::KelvoTransports(KelvoComm &control, QObject *parent)
    : KelvoLink(parent)
    , m_kc(control)
    , m_serial(control)
    , m_socket(control)
    , m_tcp(m_socket, ConnectionTcp)
    , m_udp(m_socket, ConnectionUdp)
    , m_bridge(control)
{
    m_links[ConnectionLoopback] = &m_kc.loopbackLink();
    m_links[ConnectionSerial] = &m_serial;
    m_links[ConnectionTcp] = &m_tcp;
    m_links[ConnectionUdp] = &m_udp;
    m_links[ConnectionUsb] = &m_usb;
    // The loopback reports to the control itself.
    for (KelvoLink *l : m_links) {
        if (l != &m_kc.loopbackLink())
            forward(l);
    }
    connect(&m_bridge, &ServerBridge::clientBytes, this, &KelvoTransports::writeFromBridge);
    // The table is filled before the bridge and the control get this object, because their calls
    // are dispatched through it and an empty entry would be a null dereference.
    m_bridge.setLink(this);
    m_kc.setLink(this);
    m_kc.attachTransports(this);
}

KelvoTransports::~KelvoTransports()
{
    // Detaches only what still points here, so a link or transports object set on the control
    // later stays in place.
    if (m_kc.link() == this)
        m_kc.setLink(nullptr);
    if (m_kc.transports() == this)
        m_kc.attachTransports(nullptr);
}

void KelvoTransports::forward(KelvoLink *link)
{
    // Signal to signal, so a report made on the same thread is passed on inside the emit and keeps
    // its order.
    connect(link, &KelvoLink::bytesReceived, this, &KelvoLink::bytesReceived);
    connect(link, &KelvoLink::byteSent, this, &KelvoLink::byteSent);
    connect(link, &KelvoLink::bytesSent, this, &KelvoLink::bytesSent);
    connect(link, &KelvoLink::connectionTypeChanged, this, &KelvoLink::connectionTypeChanged);
    connect(link, &KelvoLink::closedByPeer, this, &KelvoLink::closedByPeer);
    connect(link, &KelvoLink::lineError, this, &KelvoLink::lineError);
    connect(link, &KelvoLink::backlogShrunk, this, &KelvoLink::backlogShrunk);
}

void KelvoTransports::useSerialLink(SerialLink *link)
{
    // Without this the replaced link would go on reporting through this object next to the new
    // one.
    m_serialPtr->disconnect(this);
    m_serialPtr = link;
    m_links[ConnectionSerial] = link;
    forward(link);
}

void KelvoTransports::setHost(KelvoTransportHost *host)
{
    m_serial.setHost(host);
    // A link put in by useSerialLink() gets the host only here, so setHost() has to be called
    // after it.
    if (m_serialPtr != &m_serial)
        m_serialPtr->setHost(host);
    m_bridge.setHost(host);
}

void KelvoTransports::setTcpSettings(modTcpSettings *settings)
{
    m_socket.setTcpSettings(settings);
    m_bridge.setTcpSettings(settings);
}

ConnectionType KelvoTransports::connectionType() const
{
    return m_kc.connectionType();
}

bool KelvoTransports::isOpen() const
{
    // Nothing open is no open connection, though the loopback always takes
    // bytes.
    return connectionType() != ConnectionLoopback && current().isOpen();
}

void KelvoTransports::close()
{
    current().close();
}

void KelvoTransports::writeByte(quint8 b)
{
    current().writeByte(b);
}

void KelvoTransports::writeBytes(QByteArrayView bytes)
{
    current().writeBytes(bytes);
}

void KelvoTransports::poll()
{
    m_usb.poll();
}

void KelvoTransports::setReceivingPaused(bool paused)
{
    // Released on every transport: the one in use may have changed since.
    for (KelvoLink *l : m_links) {
        // Pausing with TCP in use sends true to TCP and false to other links that can pause; a
        // release sends false to all links.
        if (l->canPauseReceiving() || !paused)
            l->setReceivingPaused(paused && l == &current());
    }
}

void KelvoTransports::setInputHeld(bool held)
{
    if (held == inputHeld())
        return;
    // The own flag is set first, so inputHeld() already gives the new state if a released link
    // reacts during the loop.
    KelvoLink::setInputHeld(held);
    for (KelvoLink *l : m_links) {
        if (l != &m_kc.loopbackLink())
            l->setInputHeld(held && l == &current());
    }
}

bool KelvoTransports::WinsockInitUDP()
{
    // Goes to the UDP link directly, since current() may still be another transport before the
    // bind.
    return m_udp.open();
}

bool KelvoTransports::connectionOpen() const
{
    // The window's state decides when there is one; otherwise the transport's own does, and that
    // is false for the loopback.
    if (const KelvoConnectionState *state = m_kc.services().connection)
        return state->connectionOpen();
    return isOpen();
}

void KelvoTransports::writeFromBridge(const QByteArray &bytes)
{
    // The client's bytes take the control's own way to the transport, without
    // framing: the network and radio links only while a connection is open;
    // a closed serial port and "nothing open" loop back into the receiver.
    if (traits().needsConnectionOpen && !connectionOpen())
        return;
    current().writeBytes(bytes);
}
