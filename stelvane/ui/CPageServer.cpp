/*
 * Turns raw socket bytes into page answers and form-post signals. Each accepted socket gets an
 * entry in m_connections, where arriving data gathers until the request can be judged; the answer
 * marks the entry and starts closing the socket. Page requests fetch their bytes through serve,
 * while a post to a stored page is answered first and then passed on by signal. An entry goes when
 * its socket disconnects or a newer connection pushes it out. Listen has to succeed before URLs
 * are handed out, because they contain the port.
 */
#include "CPageServer.h"

#include "CPageResources.h"
#include "CPageStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {
// Has to stay a multiple of 4, because the generator fills whole 32-bit words; 16 bytes become 32
// hex digits in the URL.
constexpr int SecretBytes = 16;

const char *reasonOf(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 413:
        return "Payload Too Large";
    default:
        return "Error";
    }
}

// Compares without stopping at the first difference, so the time taken says
// nothing about how much of a guessed secret was right.
bool sameSecret(const QByteArray &a, const QByteArray &b)
{
    // Also keeps b[i] in range below, since the loop counts by the size of a.
    if (a.size() != b.size())
        return false;
    // Collects every differing bit: 'a' ^ 'c' is 2, and once set, a later equal pair cannot clear
    // it.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}
} // namespace

const QStringList CPageServer::IncludeNames = {
    QStringLiteral("stelvane.css"), QStringLiteral("bg_logos.gif"),
    QStringLiteral("logo_tarnell.gif"), QStringLiteral("logo_rfid.gif")};

CPageServer::CPageServer(CPageStore &store, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_server(new QTcpServer(this))
{
    QByteArray random(SecretBytes, '\0');
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(random.data()),
                                         reinterpret_cast<quint32 *>(random.data() + SecretBytes));
    m_secret = QString::fromLatin1(random.toHex());
    connect(m_server, &QTcpServer::newConnection, this, &CPageServer::onConnection);
}

CPageServer::~CPageServer() = default;

// A second call keeps the port already in use and returns true. Port 0 lets the system choose, so
// port() and BaseUrl() are of use only after this succeeded.
bool CPageServer::Listen()
{
    return m_server->isListening() || m_server->listen(QHostAddress::LocalHost, 0);
}

quint16 CPageServer::port() const
{
    return m_server->serverPort();
}

QString CPageServer::BaseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/%2/").arg(port()).arg(m_secret);
}

void CPageServer::onConnection()
{
    // One signal can stand for several waiting connections, so the queue is emptied here.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        // Room is made before the insert, so the map never holds more than MaxConnections entries.
        if (m_connections.size() >= MaxConnections)
            dropOldestConnection();
        Connection c;
        c.order = ++m_accepted;
        m_connections.insert(socket, c);
        // Limits what Qt holds unread to the largest request accepted; the 4 is the blank line
        // "\r\n\r\n" between headers and body.
        socket->setReadBufferSize(MaxHeaderBytes + MaxBodyBytes + 4);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        // The socket is still emitting this signal, so it is deleted later from the event loop and
        // not here.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_connections.remove(socket);
            socket->deleteLater();
        });
        // A connection that is still open at its deadline (no complete
        // request, or an answer nobody reads) is closed.
        QTimer::singleShot(m_deadlineMs, socket, [socket] { socket->abort(); });
    }
}

void CPageServer::dropOldestConnection()
{
    // The oldest unanswered one; when all are answered, the oldest.
    QTcpSocket *oldest = nullptr;
    bool oldestAnswered = true;
    quint64 order = 0;
    for (auto it = m_connections.cbegin(); it != m_connections.cend(); ++it) {
        // Unanswered beats answered whatever the age; among equals the lower number wins. With 3
        // answered and 5 and 7 unanswered, 5 is dropped.
        const bool better = !oldest || (oldestAnswered && !it->answered) ||
                            (oldestAnswered == it->answered && it->order < order);
        if (better) {
            oldest = it.key();
            oldestAnswered = it->answered;
            order = it->order;
        }
    }
    if (!oldest)
        return;
    m_connections.remove(oldest);
    // Must come before abort(), which emits disconnected: the handler of onConnection would
    // otherwise run for an entry already removed.
    oldest->disconnect(this);
    oldest->abort();
    oldest->deleteLater();
}

void CPageServer::answer(QTcpSocket *socket, int status, const QByteArray &type,
                         const QByteArray &body)
{
    // One answer per connection: a later call finds the mark and writes nothing.
    Connection &c = m_connections[socket];
    if (c.answered)
        return;
    c.answered = true;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonOf(status) + "\r\n";
    if (!type.isEmpty())
        head += "Content-Type: " + type + "\r\n";
    head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    head += "Cache-Control: no-store, no-cache, must-revalidate\r\nPragma: no-cache\r\n"
            "Expires: 0\r\nX-Content-Type-Options: nosniff\r\nConnection: close\r\n\r\n";
    socket->write(head + body);
    // Closes only after the pending bytes are written, so the answer just queued is not cut off.
    socket->disconnectFromHost();
}

// Looks in the include folder, the built-in resources and the page store, in that order, so a
// stored page named like a resource is never reached. The type and body count only when the result
// is true.
bool CPageServer::serve(const QString &name, QByteArray &type, QByteArray &body) const
{
    if (name.startsWith(QLatin1String("htmlincl/"))) {
        const QString file = name.mid(9);
        // Only the known names: a path in the URL never reaches the disk.
        if (!IncludeNames.contains(file) || m_includeFolder.isEmpty())
            return false;
        QFile include(QDir(m_includeFolder).filePath(file));
        // An empty file counts as absent, so the built-in item stays in use when the bare name is
        // asked for.
        if (!include.open(QIODevice::ReadOnly) || include.size() == 0)
            return false;
        body = include.readAll();
        type = file.endsWith(QLatin1String(".css")) ? "text/css" : "image/gif";
        return true;
    }
    const auto resource = CPageResources::Find(name.toStdString());
    if (resource != CHtmlWriter::ResourceCount) {
        // The include folder's logos replace the built-in ones.
        QByteArray replaced, ignored;
        // Calls itself once at most: the prefixed name ends in the first branch, which returns in
        // either case. The type found there is dropped in favour of the resource's own.
        if (IncludeNames.contains(name) &&
            serve(QStringLiteral("htmlincl/") + name, ignored, replaced)) {
            body = replaced;
        } else {
            const std::string &bytes = CPageResources::Bytes(resource);
            body = QByteArray(bytes.data(), qsizetype(bytes.size()));
        }
        type = CPageResources::ContentType(resource);
        return true;
    }
    const auto page = m_store.Get(name.toStdString());
    if (!page)
        return false;
    body = QByteArray(page->data(), qsizetype(page->size()));
    type = "text/html; charset=windows-1252";
    return true;
}

// Runs again for each piece that arrives and parses the headers anew from the buffer until the
// body is complete.
void CPageServer::onReadyRead(QTcpSocket *socket)
{
    Connection &c = m_connections[socket];
    // Late bytes are read and thrown away, so they cannot start a second request.
    if (c.answered) {
        socket->readAll();
        return;
    }
    c.buffer += socket->readAll();
    const qsizetype headerEnd = c.buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        if (c.buffer.size() > MaxHeaderBytes)
            answer(socket, 400);
        return;
    }
    if (headerEnd > MaxHeaderBytes)
        return answer(socket, 400);
    const QList<QByteArray> lines = c.buffer.left(headerEnd).split('\n');
    const QList<QByteArray> request = lines.value(0).trimmed().split(' ');
    if (request.size() != 3)
        return answer(socket, 400);
    const QByteArray &method = request[0];
    const QByteArray path = QUrl::fromPercentEncoding(request[1]).toUtf8();
    // "/<secret>/<name>"
    const qsizetype slash = path.indexOf('/', 1);
    // The second slash ends the secret: in "/ab/pagea.htm" it is at 3, so "ab" is compared and
    // "pagea.htm" is the name.
    if (!path.startsWith('/') || slash < 0 ||
        !sameSecret(path.mid(1, slash - 1), m_secret.toLatin1()))
        return answer(socket, 403);
    QString name = QString::fromUtf8(path.mid(slash + 1));
    const qsizetype query = name.indexOf(QLatin1Char('?'));
    if (query >= 0)
        name.truncate(query);

    if (method == "GET" || method == "HEAD") {
        QByteArray type, body;
        if (!serve(name, type, body))
            return answer(socket, 404);
        return answer(socket, 200, type, method == "HEAD" ? QByteArray() : body);
    }
    if (method != "POST")
        return answer(socket, 405);
    // Resources can be fetched but not posted to; only names in the store pass.
    if (!m_store.Get(name.toStdString()))
        return answer(socket, 404);
    // -1 means no length seen yet, which keeps a missing header apart from a valid length of 0.
    qint64 length = -1;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length") {
            // Two lengths: which one the sender meant cannot be known.
            if (length >= 0)
                return answer(socket, 400);
            bool ok = false;
            length = line.mid(colon + 1).trimmed().toLongLong(&ok);
            if (!ok || length < 0)
                return answer(socket, 400);
        }
    }
    if (length < 0)
        return answer(socket, 400);
    // Judged from the header alone, before waiting for a body that would be refused anyway.
    if (length > MaxBodyBytes)
        return answer(socket, 413);
    const qsizetype bodyStart = headerEnd + 4;
    if (c.buffer.size() - bodyStart < length)
        return; // more to come
    const QByteArray body = c.buffer.mid(bodyStart, length);
    const QUrl url(BaseUrl() + name);
    // The answer goes first, so the browser's request is settled before the receivers of the
    // signal run. The URL and body are local copies and do not depend on the connection entry any
    // more.
    answer(socket, 204);
    emit postReceived(url, body);
}
