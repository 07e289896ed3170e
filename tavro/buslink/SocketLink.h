#pragma once

#include "KelvoLink.h"

class ClientSocket;

// One of the two transports over the bus control's client socket: the TCP
// client or UDP. Both share the one socket, as the program uses one of the
// two at a time; each passes on only the reports of its own protocol.
class SocketLink : public KelvoLink
{
    Q_OBJECT

public:
    // `type` is ConnectionTcp or ConnectionUdp.
    SocketLink(ClientSocket &socket, ConnectionType type, QObject *parent = nullptr);

    ConnectionType connectionType() const override { return m_type; }
    // TCP: starts the connection, which completes later (connectionTypeChanged
    // then); UDP: binds, false (and a box) on failure.
    bool open() override;
    void close() override;
    bool isOpen() const override;
    void writeByte(quint8 b) override;
    void writeBytes(QByteArrayView bytes) override;
    // TCP holds its input back and reports its write buffer; UDP writes
    // through.
    qint64 bytesToWrite() const override;
    bool canPauseReceiving() const override { return m_type == ConnectionTcp; }
    void setReceivingPaused(bool paused) override;
    void setInputHeld(bool held) override;

private:
    ClientSocket &m_socket;
    ConnectionType m_type;
};
