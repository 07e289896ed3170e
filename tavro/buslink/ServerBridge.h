#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

class KelvoComm;
class KelvoLink;
class KelvoTransportHost;
class QTcpServer;
class modTcpSettings;

// The TCP server bridge of the bus control: while ServerMode is on it listens
// on LocalPort and hands its bus link to one TCP client at a time. What the
// client sends goes to the transport in use unchanged (clientBytes); what the
// transport receives goes to the client unchanged (forwardToServerClient,
// fed by the control's transportBytesReceived). ServerMode, LocalPort,
// lastServerState and TimerServer live here; the bus control's members of
// the same names forward to them.
//
// A second client is not served while one is connected: its connection is
// closed at once and nothing it sent reaches the bus. The
// bridge listens on the address of the settings ([Winsock] "ServerAddress",
// 127.0.0.1 unless the operator widens it), because whoever connects gets raw
// access to the bus. Port 80 is refused (it belongs to the HTTP file server).
//
// Both ways are flow-controlled, so neither a client nor a device that stops
// reading makes the program buffer without bound: while the transport holds
// more than kBacklogBytes to send, the client is not read (its sends block);
// while the client holds more than kBacklogBytes, the transport stops reading
// where it can (TCP), and a client whose queue passes kMaxClientQueueBytes
// anyway (a transport that cannot wait) is dropped. Both resume as the
// backlog goes out; nothing is lost for a peer that reads again.
class ServerBridge : public QObject
{
    Q_OBJECT

public:
    explicit ServerBridge(KelvoComm &control, QObject *parent = nullptr);
    ~ServerBridge() override;

    // The caption and the reply clock go to the host.
    void setHost(KelvoTransportHost *host) { m_host = host; }
    // The [Winsock] settings: the listening address is read from them, and
    // the refusal of port 80 clears their "Server" flag.
    void setTcpSettings(modTcpSettings *settings) { m_settings = settings; }
    // The transport the client's bytes go to: its backlog holds the client
    // back, and it is held back while the client is behind.
    void setLink(KelvoLink *link);

    // The flow-control bounds (see above).
    static constexpr qint64 kBacklogBytes = 64 * 1024;
    static constexpr qint64 kMaxClientQueueBytes = 4 * 1024 * 1024;

    // The bridge's state as the bus control's members read it.
    struct State
    {
        bool serverMode = false;
        int localPort = 11111;    // only kept until the server starts
        int lastServerState = -1; // the state the caption shows; -1: none yet
    };
    const State &state() const { return m_st; }

    bool ServerMode() const { return m_st.serverMode; }
    int LocalPort() const { return m_st.localPort; }
    void setLocalPort(int port) { m_st.localPort = port; }
    int lastServerState() const { return m_st.lastServerState; }
    void setLastServerState(int state) { m_st.lastServerState = state; }
    // 500 ms while the bridge is on: renews the caption on a new state.
    QTimer &TimerServer() { return m_timerServer; }
    // Switches the bridge on (listen on the control's LocalPort, start the
    // caption timer) or off (close, caption back to the default). Failures
    // are shown in a box.
    void setServerMode(bool on);

    // Sends the bytes to the client while one is connected; else drops them.
    void forwardToServerClient(const QByteArray &bytes);

    // "Tavro-TCP(11111/127.0.0.1):(7)Connected [127.0.0.1]".
    QString serverCaption() const;
    // The server socket's state: 0 closed, 2 listening, 7 connected,
    // 8 closing, 9 error.
    int serverState() const { return m_state; }
    // The port actually listened on (differs from LocalPort only for 0).
    quint16 listeningPort() const;
    bool hasClient() const { return m_client != nullptr; }
    // What the bridge holds for the client: read but not yet passed on
    // (bytesAvailable) and written but not yet sent (bytesToWrite).
    qint64 clientBytesHeld() const;

    // (Re)starts listening on LocalPort, dropping a client; port 80 is
    // refused. Raises PortError when the port cannot be listened on.
    void startServer();
    void stopServer();

    // A tick of the control's TimerServer (500 ms): a changed state renews
    // the caption.
    void timerServerTick();

signals:
    // The client's bytes, for the transport in use.
    void clientBytes(const QByteArray &bytes);

private:
    void onNewConnection();
    void takeClient(QTcpSocket *client);
    void onClientReadyRead();
    void postClientRead();
    void onClientBytesWritten();
    void onLinkBacklogShrunk();
    void holdLink(bool hold);
    void onClientDisconnected();
    void onSocketError(int error);
    void dropClient();
    QHostAddress listenAddress() const;
    void setCaption(const QString &caption);
    void showBox(const QString &text, int style);

    KelvoComm &m_kc;
    KelvoTransportHost *m_host = nullptr;
    QTcpServer *m_server = nullptr; // the server socket while the bridge is on
    QPointer<QTcpSocket> m_client;
    modTcpSettings *m_settings = nullptr;
    KelvoLink *m_link = nullptr;
    bool m_clientReadPosted = false;
    bool m_linkHeld = false; // the transport waits for the client
    int m_state = 0;
    State m_st;
    static constexpr int kTimerServerMs = 500;
    QTimer m_timerServer;
};
