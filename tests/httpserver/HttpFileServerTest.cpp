/*
 * Runs the file server on a loopback port and checks what a client gets byte for byte, along with
 * the log lines and state changes on the way. A server test usually writes its pages under the
 * fixture's root, calls startServer, then sends raw requests through HttpTestClient and reads
 * until the server closes the connection. The server's time limits run on the fixture's manual
 * clock, so a timeout happens only after a test adds to clock.now. The data list and caption tests
 * need no server at all.
 */
#include "HttpServerFixture.h"

#include "modWinsock.h"

#include <QTcpServer>

namespace {

const QByteArray End("\r\n\r\n");

// The page a missing file gets, written out here on its own so that a
// change of the builder's text shows.
const QByteArray Page404 =
    "<html>\r\n"
    "\r\n"
    "<head>\r\n"
    "<style>\r\n"
    "a:link          {font:8pt/11pt verdana; color:red; text-decoration:none}\r\n"
    "a:visited       {font:8pt/11pt verdana; color:red; text-decoration:none}\r\n"
    "a:hover          {font:8pt/11pt verdana; color:red; text-decoration:underline}\r\n"
    "</style>\r\n"
    "<meta HTTP-EQUIV=\"Content-Type\" Content=\"text-html; charset=Windows-1252\">\r\n"
    "<title>HTTP 404 Not Found</title>\r\n"
    "</head>\r\n"
    "\r\n"
    "<body bgcolor=\"#FFFFFF\">\r\n"
    "<p><font face=\"Verdana, Arial, Helvetica, sans-serif\" size=\"2\"><b><font "
    "color=\"#FF0000\">\r\n"
    "  Tavro HTTP-SERVER : The page cannot be found </font></b></font></p>\r\n"
    "<p align=\"center\"><font size=\"1\" face=\"Verdana, Arial, Helvetica, sans-serif\" "
    "color=\"#0000FF\"><i><font color=\"#000000\">HTTP\r\n"
    "  404 - File not found</font></i></font></p>\r\n"
    "</body>\r\n"
    "</html>\r\n"
    "\r\n"
    "\r\n";

TEST_F(HttpServerFixture, IndexPageIsItsBytesAndTheEndMarkOnly)
{
    // The explicit length keeps the zero byte in the middle; without it the array would stop
    // there, after seven bytes. The 17 counts 6 + 3 + 7 characters plus the literal's own closing
    // zero, so the page ends in a zero byte too.
    const QByteArray page("<html>\x80\x00\xff</html>", 17);
    write(QStringLiteral("index.html"), page);
    // Both index files exist here, so the reply also shows that index.html is preferred to
    // index.htm.
    write(QStringLiteral("index.htm"), "other");
    startServer();
    EXPECT_EQ(server->socketState(), modWinsock::Listening);
    EXPECT_EQ(get("GET / HTTP/1.1\r\nHost: localhost\r\n\r\n"), page + End);
    // The fixture joins the three parts of a log entry with bars, so an empty middle part shows as
    // two bars in a row.
    EXPECT_EQ(log, (QStringList{"ConnectionRequest, RemoteHostIP : |127.0.0.1|",
                                "Clients Http Header : |GET / HTTP/1.1\r\nHost: localhost\r\n\r\n|",
                                "Start reply||/index.html", "event||sckServer_SendComplete"}));
}

TEST_F(HttpServerFixture, IndexFallbackAndMissingPage)
{
    write(QStringLiteral("index.htm"), "htm page");
    startServer();
    EXPECT_EQ(get("GET / HTTP/1.0\r\n\r\n"), QByteArray("htm page") + End);
    QFile::remove(root + QStringLiteral("/index.htm"));
    EXPECT_EQ(get("GET / HTTP/1.0\r\n\r\n"), Page404 + End);
    // The last entry reports the end of sending, so the reply's own entry is the one before it.
    // With neither index file present, the name logged is the fallback, index.htm.
    EXPECT_EQ(log.last(2).first(), QStringLiteral("Start reply||URL not found : /index.htm"));
    EXPECT_EQ(HttpReplyBuilder::html404(), Page404);
}

TEST_F(HttpServerFixture, MethodsPathsAndQueries)
{
    write(QStringLiteral("my page.html"), "spaced");
    write(QStringLiteral("x.html"), "x");
    startServer();
    struct Case
    {
        const char *request;
        QByteArray reply;
    };
    // The method is compared by case: HEAD and get receive the bare end mark even where the file
    // exists. A query is not cut off, so "/x.html?a=1" is looked up as a file name and missed. %20
    // becomes a space, while %2e stays as written.
    const Case cases[] = {
        {"HEAD / HTTP/1.1\r\n\r\n", End},
        {"get /x.html HTTP/1.1\r\n\r\n", End},
        {"GET /my%20page.html HTTP/1.1\r\n\r\n", QByteArray("spaced") + End},
        {"GET /x.html?a=1 HTTP/1.1\r\n\r\n", Page404 + End},
        {"GET /x%2ehtml HTTP/1.1\r\n\r\n", Page404 + End},
        // A bare request line is answered once nothing more follows.
        {"GET /x.html HTTP/1.0\r\n", QByteArray("x") + End},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.request);
        HttpTestClient client(server->serverPort());
        client.send(c.request);
        // The outcome is not checked, because the bare request line in the last case may still be
        // unanswered here. Moving the clock by 1000 afterwards is what lets the server treat that
        // line as the whole request.
        waitUntil([&] { return client.closed(); }, 200);
        clock.now += 1000;
        EXPECT_EQ(client.replyAfterClose(), c.reply);
    }
}

TEST_F(HttpServerFixture, PlaceholderFilledWithTheDataListThenEmpty)
{
    write(QStringLiteral("live.html"),
          "<p>*hier*stehen*tavro*daten*</p><i>*hier*stehen*tavro*daten*</i>");
    write(QStringLiteral("plain.html"), "plain");
    startServer();
    dataList.addDataString(QStringLiteral("E0040100 [ISO]"));
    dataList.addDataString(QStringLiteral("E0040200 [ISO]"));
    // The character goes in as Unicode and must come out as the single byte C4, as the expected
    // lines below show.
    dataList.addDataString(QString::fromUtf8("\u00c4 tag"));
    // A page without the placeholder leaves the list alone.
    EXPECT_EQ(get("GET /plain.html HTTP/1.1\r\n\r\n"), QByteArray("plain") + End);
    EXPECT_EQ(dataList.count(), 3);
    const QByteArray lines = "14 Dec 2026 14:05:09,E0040100 [ISO]<br>\r\n"
                             "14 Dec 2026 14:05:09,E0040200 [ISO]<br>\r\n"
                             "14 Dec 2026 14:05:09,\xc4 tag<br>\r\n";
    // Both placeholders receive the same three lines, so the list is read once for a page and not
    // once for each placeholder. Serving the page empties the list, and the next request fills
    // both places with nothing.
    EXPECT_EQ(get("GET /live.html HTTP/1.1\r\n\r\n"),
              "<p>" + lines + "</p><i>" + lines + "</i>" + End);
    EXPECT_EQ(dataList.count(), 0);
    EXPECT_EQ(get("GET /live.html HTTP/1.1\r\n\r\n"), QByteArray("<p></p><i></i>") + End);
}

TEST_F(HttpServerFixture, DataListKeepsAtMost1001Lines)
{
    for (int i = 0; i < 1005; ++i)
        dataList.addDataString(QString::number(i));
    // Of the 1005 lines numbered 0 to 1004, the oldest four are dropped, which leaves 4 to 1004.
    // Passing false to getDataString reads the text without emptying the list, as the last count
    // confirms.
    EXPECT_EQ(dataList.count(), 1001);
    const QString text = dataList.getDataString(false);
    EXPECT_TRUE(text.startsWith(QStringLiteral("14 Dec 2026 14:05:09,4<br>\r\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral(",1004<br>\r\n")));
    EXPECT_EQ(dataList.count(), 1001);
}

TEST_F(HttpServerFixture, SecondClientWaitsWhileOneIsServed)
{
    write(QStringLiteral("a.html"), "A");
    write(QStringLiteral("b.html"), "B");
    startServer();
    HttpTestClient first(server->serverPort());
    // The first client must hold the server before the second connects, or it would be open which
    // of them is served.
    waitUntil([&] { return server->socketState() == modWinsock::Connected; }, 5000);
    HttpTestClient second(server->serverPort());
    second.send("GET /b.html HTTP/1.1\r\n\r\n");
    // The second is not answered while the first one holds the server: the
    // server has taken its connection and left it waiting.
    ASSERT_TRUE(waitUntil([&] { return heldConnection(); }, 5000) == WaitResult::Satisfied);
    // The second connection is not logged as a request while it waits; a count of 2 would mean the
    // server had begun to serve it.
    EXPECT_EQ(log.count(QStringLiteral("ConnectionRequest, RemoteHostIP : |127.0.0.1|")), 1);
    EXPECT_TRUE(second.received.isEmpty());
    EXPECT_FALSE(second.closed());
    first.send("GET /a.html HTTP/1.1\r\n\r\n");
    EXPECT_EQ(first.replyAfterClose(), QByteArray("A") + End);
    EXPECT_EQ(second.replyAfterClose(), QByteArray("B") + End);
}

TEST_F(HttpServerFixture, StalledClientIsClosedAndTheNextServed)
{
    write(QStringLiteral("b.html"), "B");
    startServer();
    HttpTestClient stalled(server->serverPort());
    stalled.send("GET /b.ht"); // never completes its request line
    waitUntil([&] { return server->socketState() == modWinsock::Connected; }, 5000);
    HttpTestClient next(server->serverPort());
    next.send("GET /b.html HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(waitUntil([&] { return heldConnection(); }, 5000) == WaitResult::Satisfied);
    EXPECT_FALSE(stalled.closed());
    // Moving the clock by the full limit stands in for a real wait. The stalled client is closed
    // without a single byte, not even the end mark, and the waiting one then gets its page.
    clock.now += server->config().requestTimeoutMs;
    EXPECT_EQ(stalled.replyAfterClose(), QByteArray());
    EXPECT_EQ(next.replyAfterClose(), QByteArray("B") + End);
    EXPECT_TRUE(log.contains(QStringLiteral("Request timeout, closed : |127.0.0.1|")));
}

TEST_F(HttpServerFixture, RequestWithoutPathEndIsAFailureWithoutReply)
{
    startServer();
    int failed = 0;
    QObject::connect(server.get(), &HttpFileServer::requestFailed,
                     [&](int number, const QString &) { failed = number; });
    HttpTestClient client(server->serverPort());
    client.send("GARBAGE\r\n\r\n");
    waitUntil([&] { return failed != 0; }, 5000);
    // This is the same number that HttpRequest::parse reports for a line it cannot split. The
    // failure alone does not close the connection; the request time limit does.
    EXPECT_EQ(failed, 5);
    EXPECT_FALSE(client.closed());
    clock.now += server->config().requestTimeoutMs;
    EXPECT_EQ(client.replyAfterClose(), QByteArray());
}

TEST_F(HttpServerFixture, PortInUseFailsToStart)
{
    QTcpServer other;
    ASSERT_TRUE(other.listen(QHostAddress::LocalHost, 0));
    // A server of its own is needed because the fixture's startServer asserts success. The handler
    // is connected before the start, since the number is checked as soon as startServer returns.
    HttpFileServer s(builder, &clock);
    HttpFileServer::Config config;
    config.port = other.serverPort();
    s.setConfig(config);
    int number = 0;
    QObject::connect(&s, &HttpFileServer::startFailed, [&](int n, const QString &) { number = n; });
    EXPECT_FALSE(s.startServer());
    // 10048 is the Winsock number for an address already in use.
    EXPECT_EQ(number, 10048);
    EXPECT_EQ(s.socketState(), modWinsock::Closed);
}

TEST_F(HttpServerFixture, ListensOnLoopbackByDefault)
{
    EXPECT_EQ(HttpFileServer::Config().address, QHostAddress(QHostAddress::LocalHost));
    // The fixture sets only the port and the tick, so the running server shows the default
    // address.
    startServer();
    EXPECT_EQ(server->localAddressText(), QStringLiteral("127.0.0.1"));
}

} // namespace

#include "HttpCaption.h"

TEST(HttpCaptionTest, CaptionByState)
{
    // The number in round brackets is the state passed in, followed by its name. The remote
    // address appears in square brackets in the connected case and is left out here, where it is
    // empty.
    EXPECT_EQ(httpcaption::captionText(8080, "127.0.0.1", 2, QString()),
              QStringLiteral("Tavro-HTTP(8080/127.0.0.1):(2)Listening"));
    EXPECT_EQ(httpcaption::captionText(80, "127.0.0.1", 7, "127.0.0.1"),
              QStringLiteral("Tavro-HTTP(80/127.0.0.1):(7)Connected [127.0.0.1]"));
    EXPECT_EQ(httpcaption::initialCaption(), QStringLiteral("HTTPserver"));
}

namespace {

TEST_F(HttpServerFixture, ClientThatDoesNotReadItsReplyIsDroppedAndTheNextServed)
{
    // Twelve megabytes are meant to exceed what the socket buffers on both sides take up, so the
    // reply cannot finish while the client does not read.
    write(QStringLiteral("big.bin"), QByteArray(12 * 1024 * 1024, 'b'));
    write(QStringLiteral("b.html"), "B");
    startServer();
    HttpTestClient slow(server->serverPort());
    slow.socket.setReadBufferSize(1);
    // The client's constructor connected a handler that drains the socket on each readyRead. Left
    // in place, it would keep emptying the one-byte buffer and the reply would move on.
    QObject::disconnect(&slow.socket, &QTcpSocket::readyRead, nullptr, nullptr);
    slow.send("GET /big.bin HTTP/1.1\r\n\r\n");
    // Once this entry is logged the server is busy with a reply and no longer waiting for a
    // request, so the reply limit is the one under test.
    waitUntil([&] { return log.contains(QStringLiteral("Start reply||/big.bin")); }, 5000);
    HttpTestClient next(server->serverPort());
    next.send("GET /b.html HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(waitUntil([&] { return heldConnection(); }, 5000) == WaitResult::Satisfied);
    EXPECT_FALSE(log.contains(QStringLiteral("Start reply||/b.html")));
    EXPECT_TRUE(next.received.isEmpty());
    clock.now += server->config().replyTimeoutMs;
    EXPECT_EQ(next.replyAfterClose(), QByteArray("B") + End);
    EXPECT_TRUE(log.contains(QStringLiteral("Reply timeout, closed : |127.0.0.1|")));
}

} // namespace
