#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>

class HttpReplyBuilder;
class QTcpServer;
class QTcpSocket;
class QTimer;
class WaitClock;

// The listening side of the HTTP file server (frmHttp's socket): one
// connection at a time, one request per connection, the reply is the bytes
// the builder makes followed by CR LF CR LF (no status line, no header
// lines), then the server closes the connection.
//
// While one client is served, further clients wait in the listen queue and
// are served in turn. A client that has not sent a complete request within
// `requestTimeoutMs` is closed, so one stalled client cannot hold the others;
// so is one that does not take its reply within `replyTimeoutMs`.
// A request is complete when the blank line ending its header has come, or
// when a whole request line has come and nothing more follows for
// `requestLineQuietMs` (a bare "GET / HTTP/1.0" line is answered too).
//
// Listens on 127.0.0.1 unless the configured address says otherwise.
class HttpFileServer : public QObject
{
    Q_OBJECT

public:
    struct Config
    {
        QHostAddress address = QHostAddress::LocalHost;
        quint16 port = 80; // 0: any free port (tests)
        int requestTimeoutMs = 5000;
        int requestLineQuietMs = 200;
        // A reply that has not left within this time (a client that does
        // not read) is given up and the connection closed.
        int replyTimeoutMs = 30000;
        // How often the time limits are looked at.
        int tickMs = 100;
    };

    explicit HttpFileServer(HttpReplyBuilder &builder, const WaitClock *clock = nullptr,
                            QObject *parent = nullptr);
    ~HttpFileServer() override;

    void setConfig(const Config &config) { m_config = config; }
    const Config &config() const { return m_config; }

    // frmHttp.startServer: closes everything and listens again. False (and
    // startFailed) when it cannot listen.
    bool startServer();
    // Closes the listener and the connection.
    void stop();

    // The socket state as the program numbers it (modWinsock): 0 closed,
    // 2 listening, 7 connected (a client is being served).
    int socketState() const;
    // The listener's port (the chosen one when configured as 0).
    quint16 serverPort() const;
    QString localAddressText() const;
    // The client being served; empty when none.
    QString remoteAddressText() const;

    // The path of the last request, as the event log shows it.
    QString lastRequestPath() const { return m_requestPath; }

    static constexpr const char *ReplyEnd = "\r\n\r\n";

signals:
    // One entry of the event log: up to three texts (black, red, blue).
    void logEntry(const QString &black, const QString &red, const QString &blue);
    void startFailed(int number, const QString &description);
    // A request that could not be handled: no reply is sent.
    void requestFailed(int number, const QString &description);
    void stateChanged();

private:
    void serveNext();
    void onReadyRead();
    void onTick();
    void handleRequest();
    void onBytesWritten();
    void finishConnection();
    qint64 nowMs() const;

    HttpReplyBuilder &m_builder;
    const WaitClock *m_clock;
    Config m_config;
    QTcpServer *m_server;
    QTimer *m_tick;
    QPointer<QTcpSocket> m_client;
    QByteArray m_received;
    bool m_handled = false;
    bool m_replying = false;
    qint64 m_connectedAt = 0;
    qint64 m_lastDataAt = 0;
    qint64 m_replyStartedAt = 0;
    QString m_requestPath;
};
