#pragma once

// The loopback HTTP server behind the HTML view. It listens on 127.0.0.1 on a
// port the system picks and serves the pages of a CPageStore, the built-in
// resources and the "htmlincl" overrides from memory. Every URL begins with
// a secret made for this run ("/<secret>/<name>"); any other request gets
// 403, so no other program or web page on the machine can read the pages or
// post into the configuration model. Form posts (text/plain) are handed on
// byte for byte and answered with 204, so the browser stays on its page
// until the view shows the next one.
//
// Requests are bounded: 16 KiB of request line and headers, 1 MiB of body;
// every connection closes after its answer. Connections are bounded too: one
// that has not been answered within RequestDeadlineMs is closed, and at most
// MaxConnections are open (a new one closes the oldest unanswered one), so
// idle connections cannot use up the program's file descriptors. A request
// with two Content-Length headers gets 400, a post to a name the page store
// does not hold 404. No response is cached.

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>

class CPageStore;
class QTcpServer;
class QTcpSocket;

class CPageServer : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxHeaderBytes = 16 * 1024;
    static constexpr int MaxBodyBytes = 1024 * 1024;
    static constexpr int MaxConnections = 16;
    static constexpr int RequestDeadlineMs = 10000;
    // Names served from the include folder when a file is there.
    static const QStringList IncludeNames;

    explicit CPageServer(CPageStore &store, QObject *parent = nullptr);
    ~CPageServer() override;

    bool Listen();
    quint16 port() const;
    const QString &secret() const { return m_secret; }
    // "http://127.0.0.1:<port>/<secret>/".
    QString BaseUrl() const;
    QUrl PageUrl(const QString &name) const { return QUrl(BaseUrl() + name); }
    // The folder whose files replace built-in items (empty: none).
    void SetIncludeFolder(const QString &folder) { m_includeFolder = folder; }
    // The deadline of a connection (tests shorten it).
    void SetRequestDeadline(int ms) { m_deadlineMs = ms; }
    int openConnections() const { return int(m_connections.size()); }

signals:
    // A form post to one of the pages: its URL and its body as sent.
    void postReceived(const QUrl &url, const QByteArray &body);

private:
    struct Connection
    {
        QByteArray buffer;
        bool answered = false;
        quint64 order = 0; // accepted as the n-th connection
    };

    void onConnection();
    void onReadyRead(QTcpSocket *socket);
    void dropOldestConnection();
    void answer(QTcpSocket *socket, int status, const QByteArray &type = {},
                const QByteArray &body = {});
    bool serve(const QString &name, QByteArray &type, QByteArray &body) const;

    CPageStore &m_store;
    QTcpServer *m_server;
    QString m_secret;
    QString m_includeFolder;
    QHash<QTcpSocket *, Connection> m_connections;
    quint64 m_accepted = 0;
    int m_deadlineMs = RequestDeadlineMs;
};
