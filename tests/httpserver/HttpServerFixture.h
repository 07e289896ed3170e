#pragma once

#include "HttpDataList.h"
#include "HttpFileServer.h"
#include "HttpReplyBuilder.h"
#include "HttpRequest.h"
#include "TestSupport.h"
#include "WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <memory>

// A clock the test moves by hand: the server's time limits pass only when
// the test says so.
class ManualClock : public WaitClock
{
public:
    qint64 now = 1000;
    qint64 nowMs() const override { return now; }
};

// A client of the server on the loopback interface.
class HttpTestClient
{
public:
    explicit HttpTestClient(quint16 port)
    {
        socket.connectToHost(QHostAddress::LocalHost, port);
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll(); });
        waitUntil([this] { return socket.state() == QAbstractSocket::ConnectedState; }, 5000);
    }
    void send(const QByteArray &bytes)
    {
        socket.write(bytes);
        socket.flush();
    }
    // Waits until the server closed the connection; what it sent.
    QByteArray replyAfterClose()
    {
        waitUntil([this] { return socket.state() == QAbstractSocket::UnconnectedState; }, 5000);
        received += socket.readAll();
        return received;
    }
    bool closed() const { return socket.state() == QAbstractSocket::UnconnectedState; }

    QTcpSocket socket;
    QByteArray received;
};

class HttpServerFixture : public ::testing::Test
{
protected:
    HttpServerFixture()
        : base(testsupport::scratchDir() + QStringLiteral("/http-") +
               QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()))
        , root(base + QStringLiteral("/prog"))
        , dataList([] { return QStringLiteral("14 Dec 2026 14:05:09"); })
        , builder(
              {root, QStringLiteral("*hier*stehen*tavro*daten*"), [this] { return refusedFiles; }},
              dataList)
    {
        QDir(base).removeRecursively();
        QDir().mkpath(root);
    }

    void write(const QString &relative, const QByteArray &bytes)
    {
        const QString path = root + u'/' + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // The server has taken a connection that it leaves waiting: it decided
    // not to serve it yet.
    bool heldConnection() const
    {
        const QTcpServer *listener = server->findChild<QTcpServer *>();
        return listener && listener->hasPendingConnections();
    }

    // Starts the server on a free loopback port.
    void startServer()
    {
        server = std::make_unique<HttpFileServer>(builder, &clock);
        HttpFileServer::Config config;
        config.port = 0;
        config.tickMs = 5;
        server->setConfig(config);
        QObject::connect(server.get(), &HttpFileServer::logEntry,
                         [this](const QString &a, const QString &b, const QString &c) {
                             log << (a + u'|' + b + u'|' + c);
                         });
        ASSERT_TRUE(server->startServer());
    }

    // One request on its own connection; the whole reply.
    QByteArray get(const QByteArray &request)
    {
        HttpTestClient client(server->serverPort());
        client.send(request);
        return client.replyAfterClose();
    }

    QString base;
    QString root;
    QStringList refusedFiles;
    HttpDataList dataList;
    HttpReplyBuilder builder;
    ManualClock clock;
    std::unique_ptr<HttpFileServer> server;
    QStringList log;
};
