#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

#include <deque>

class KelvoComm;
class QHostInfo;
class QTcpSocket;
class QUdpSocket;
class modTcpSettings;

// The bus control's client socket: a TCP connection to a reader or a
// serial-to-network adapter, or UDP datagrams to one. One object for both,
// as the program always uses one of the two at a time; its state and last
// error are in the numbering the connect dialogs show. The remote host and
// port and the last error live here; the bus control's members of the same
// names forward to them.
//
// UDP takes datagrams only from the target host and port (unless the
// settings allow any sender); a target given by name is looked up in the
// background once per change, and a failed look-up is reported once.
//
// Reports through signals raised from inside the socket events, one set per
// protocol, so each of the two links over this socket (SocketLink) passes on
// only its own.
class ClientSocket : public QObject
{
    Q_OBJECT

public:
    explicit ClientSocket(KelvoComm &control, QObject *parent = nullptr);
    ~ClientSocket() override;

    // The [Winsock] settings: the UDP target is read from them before every
    // datagram, the local address when binding.
    void setTcpSettings(const modTcpSettings *settings) { m_settings = settings; }

    // The socket's state as the bus control's members read it.
    struct State
    {
        QString remoteHost;
        int remotePort = 0;
        int lastWinsockError = 0; // the last error event: number and text
        QString lastWinsockErrorText;
    };
    const State &state() const { return m_st; }

    QString remoteHost() const { return m_st.remoteHost; }
    void setRemoteHost(const QString &host) { m_st.remoteHost = host; }
    int remotePort() const { return m_st.remotePort; }
    void setRemotePort(int port) { m_st.remotePort = port; }
    int lastWinsockError() const { return m_st.lastWinsockError; }
    QString lastWinsockErrorText() const { return m_st.lastWinsockErrorText; }
    void setLastWinsockError(int number, const QString &text)
    {
        m_st.lastWinsockError = number;
        m_st.lastWinsockErrorText = text;
    }

    // The local address of the socket; this machine's address while the
    // socket is not bound.
    QString localIP() const;

    // Closes, then starts a TCP connection to remoteHost:remotePort. The
    // connection completes later (connected).
    void WinsockConnect();
    // Closes, then binds a UDP socket to local port = remotePort on the local
    // address of the settings (empty: any). A failure is shown; false.
    bool WinsockInitUDP();
    // Closes the socket. Raises nothing.
    void WinsockClose();
    // 0 closed, 1 open (UDP bound), 4 resolving host, 6 connecting,
    // 7 connected, 8 closing (the peer has gone), 9 error.
    int WinsockState() const { return m_state; }

    // The writers. TCP bytes go out only while connected; otherwise they are
    // dropped and the failure recorded as error 10057. UDP writes re-read the
    // target first; a failure is shown.
    void txByteWinsockTCP(quint8 b);
    void txBytesWinsockTCP(const QByteArray &bytes);
    void txByteWinsockUDP(quint8 b);
    void txBytesWinsockUDP(const QByteArray &bytes);

    // Flow control of the TCP connection (see KelvoLink): what is still to
    // be sent, and holding back what the peer sends. While held back the
    // socket reads nothing, so the peer's sends block once the system's
    // buffers are full.
    qint64 tcpBytesToWrite() const;
    void setTcpReceivingPaused(bool paused);
    bool tcpReceivingPaused() const { return m_tcpPaused; }
    // The bus control's hold on the input (see KelvoLink), for the
    // connection and for datagrams: held, nothing more is handed on.
    void setTcpInputHeld(bool held);
    void setUdpInputHeld(bool held);
    // The most a socket keeps read but not yet handed on.
    static constexpr qint64 kReadBufferBytes = 256 * 1024;

    // Datagrams dropped because they came from another sender than the
    // target (see modTcpSettings::winsockAnyUdpSender).
    int foreignDatagrams() const { return m_foreignDatagrams; }
    // A look-up of the UDP target's name is on its way (its answer sends
    // what waits for it, or reports the failure).
    bool lookupPending() const { return m_lookupId >= 0; }

    QTcpSocket &tcpSocket() { return *m_tcp; }
    QUdpSocket &udpSocket() { return *m_udp; }

signals:
    // TCP: the connection is made; the peer or the network ended it.
    void connected();
    void closedByPeer();
    void tcpBytesReceived(const QByteArray &bytes);
    void tcpByteSent(quint8 b);
    void tcpBytesSent(const QByteArray &bytes);
    // UDP: a datagram of the target; a byte write went out (array writes
    // raise nothing).
    void datagramReceived(const QByteArray &bytes);
    void udpByteSent(quint8 b);
    // Bytes of the TCP write buffer went out.
    void tcpBytesWritten();

private:
    void onTcpState(int state);
    void onTcpError(int error);
    void onTcpDisconnected();
    void onTcpReadyRead();
    void onUdpReadyRead();
    // Posts one more receive event while input waits (see KelvoLink).
    void postTcpRead();
    void postUdpRead();
    // Received datagrams go on in an event of their own (see the
    // constructor).
    void postUdpDelivery();
    void deliverDatagrams();
    void setError(int number, const QString &description);
    enum class Lookup { Resolved, Pending, Failed };
    struct PendingDatagram
    {
        QByteArray bytes;
        bool single = false; // a byte write: ByteSent once it has gone
    };
    // Datagrams kept while the target's name is looked up.
    static constexpr int kMaxPendingDatagrams = 4096;

    bool sendTcp(const QByteArray &bytes);
    // False when nothing went out now (failed, or waiting for the look-up).
    bool sendUdp(const QByteArray &bytes, bool single);
    void readUdpTarget(QString &host, int &port) const;
    Lookup resolveUdpHost(const QString &host, QHostAddress &address);
    void onLookupDone(const QHostInfo &info);
    bool acceptedSender(const QHostAddress &sender, quint16 senderPort);
    void showBox(const QString &text);

    KelvoComm &m_kc;
    QTcpSocket *m_tcp;
    QUdpSocket *m_udp;
    const modTcpSettings *m_settings = nullptr;
    State m_st;
    int m_state = 0;
    bool m_closing = false; // our own close: not the peer's
    bool m_tcpPaused = false;
    bool m_tcpHeld = false;
    bool m_udpHeld = false;
    bool m_tcpReadPosted = false;
    // The slice read last; its storage is read into again once the
    // receivers have let go of it (a receiver that keeps the bytes keeps
    // its own copy).
    QByteArray m_tcpSlice;
    bool m_udpReadPosted = false;
    // Datagrams of the target read but not yet delivered.
    std::deque<QByteArray> m_udpInbox;
    bool m_udpDeliveryPosted = false;
    static constexpr size_t kMaxUdpInbox = 4096;
    // The UDP target's name, looked up once per change of the setting.
    QString m_lookupName;
    QHostAddress m_resolvedAddress;
    int m_lookupId = -1;
    bool m_lookupFailed = false;
    QList<PendingDatagram> m_pending;
    int m_foreignDatagrams = 0;
};
