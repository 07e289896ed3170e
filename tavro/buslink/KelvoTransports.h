#pragma once

#include "ClientSocket.h"
#include "KelvoLink.h"
#include "SerialLink.h"
#include "ServerBridge.h"
#include "SocketLink.h"
#include "UsbLink.h"

#include <QPointer>

#include <array>

class ComPortMap;
class KelvoComm;
class KelvoTransportHost;
class UsbRadioPort;
class modTcpSettings;

// The real transports of one bus control (serial port, TCP client, UDP, USB
// radio) behind the control's link seam, and its TCP server bridge. It sets
// itself as the control's link. Its transports are one table of links indexed
// by ConnectionType (the loopback is the control's own); every operation of
// the seam goes to the link the control's connectionType names. The members
// below are the control's port, socket, server and USB members that act on a
// transport.
//
// The window that hosts the control owns this object next to it, hands it
// the settings it needs and opens and closes connections through it.
class KelvoTransports : public KelvoLink
{
    Q_OBJECT

public:
    explicit KelvoTransports(KelvoComm &control, QObject *parent = nullptr);
    ~KelvoTransports() override;

    void setHost(KelvoTransportHost *host);
    void setTcpSettings(modTcpSettings *settings);
    void setUsbRadio(UsbRadioPort *radio) { m_usb.setRadio(radio); }
    void setPortMap(ComPortMap *map) { m_serial.setPortMap(map); }

    KelvoComm &control() { return m_kc; }
    SerialLink &serial() { return *m_serialPtr; }
    ClientSocket &socket() { return m_socket; }
    UsbLink &usb() { return m_usb; }
    ServerBridge &bridge() { return m_bridge; }

    // ---- The link seam --------------------------------------------------

    ConnectionType connectionType() const override;
    Traits traits() const override { return current().traits(); }
    // Connections are opened through the members below; this reports
    // whether the transport in use is open.
    bool open() override { return isOpen(); }
    // Closes the transport in use.
    void close() override;
    bool isOpen() const override;
    void writeByte(quint8 b) override;
    void writeBytes(QByteArrayView bytes) override;
    void poll() override;
    qint64 bytesToWrite() const override { return current().bytesToWrite(); }
    bool canPauseReceiving() const override { return current().canPauseReceiving(); }
    void setReceivingPaused(bool paused) override;
    // Holds the transport in use; a release reaches every transport.
    void setInputHeld(bool held) override;

    // The link of one transport type.
    KelvoLink &link(ConnectionType type) const { return *m_links[connectionTypeFrom(type)]; }

    // ---- Serial port ----------------------------------------------------

    bool PortOpen() const { return m_serialPtr->PortOpen(); }
    void setPortOpen(bool open) { m_serialPtr->setPortOpen(open); }
    void setDTREnable(bool on) { m_serialPtr->setDTREnable(on); }
    void setRTSEnable(bool on) { m_serialPtr->setRTSEnable(on); }
    QString settings() { return m_serialPtr->settings(); }
    void setSettings(const QString &text) { m_serialPtr->setSettings(text); }
    qint32 baudRate() { return m_serialPtr->baudRate(); }

    // ---- Client socket --------------------------------------------------

    void WinsockConnect() { m_socket.WinsockConnect(); }
    // Binds for UDP and sets connection type 3; false (and a box) on failure.
    bool WinsockInitUDP();
    void WinsockClose() { m_socket.WinsockClose(); }
    int WinsockState() const { return m_socket.WinsockState(); }
    QString localIP() const { return m_socket.localIP(); }

    // ---- TCP server bridge ----------------------------------------------

    bool ServerMode() const { return m_bridge.ServerMode(); }
    void setServerMode(bool on) { m_bridge.setServerMode(on); }
    QString serverCaption() const { return m_bridge.serverCaption(); }

protected:
    // Tests put a serial link of their own (a slow one) in place of the
    // built-in one; it must live as long as this object.
    void useSerialLink(SerialLink *link);

private:
    void forward(KelvoLink *link);
    KelvoLink &current() const { return link(connectionType()); }
    bool connectionOpen() const;
    void writeFromBridge(const QByteArray &bytes);

    KelvoComm &m_kc;
    SerialLink m_serial;
    SerialLink *m_serialPtr = &m_serial;
    ClientSocket m_socket;
    SocketLink m_tcp;
    SocketLink m_udp;
    UsbLink m_usb;
    ServerBridge m_bridge;
    std::array<KelvoLink *, ConnectionTypeCount> m_links{};
};
