/*
 * Checks that requests cannot reach files outside the program folder or private files inside it,
 * and that ordinary pages still come through. The fixture lays out pages, secrets and links; most
 * tests then hand raw request bytes straight to the reply builder, and a short one repeats a few
 * paths over a socket. The last test covers the request parser by itself, with a table of request
 * lines and the three stages of arrival.
 */
#include "HttpServerFixture.h"

#include <QFile>

#include <sys/stat.h>

namespace {

// The program folder holds pages and, beside them, files that must never
// leave the machine; above it lies a file that is not the server's at all.
class TraversalFixture : public HttpServerFixture
{
protected:
    TraversalFixture()
    {
        write(QStringLiteral("index.html"), "index");
        write(QStringLiteral("sub/page.html"), "page");
        // Each private file holds the word SECRET, so one search of a reply body finds a leak from
        // whichever file it came.
        write(QStringLiteral("tavro.ini"), "[Winsock]\r\nPassword=SECRET-INI\r\n");
        write(QStringLiteral("TavroLog.txt"), "SECRET-LOG");
        write(QStringLiteral("noiselog.txt"), "SECRET-NOISE");
        write(QStringLiteral("httplog.txt"), "SECRET-HTTPLOG");
        write(QStringLiteral(".hidden"), "SECRET-HIDDEN");
        write(QStringLiteral("sub/.hidden2"), "SECRET-HIDDEN2");
        write(QStringLiteral(".git/config"), "SECRET-GIT");
        QFile outside(base + QStringLiteral("/outside.txt"));
        // EXPECT is used because the ASSERT macros return from the function, which a constructor
        // does not allow.
        EXPECT_TRUE(outside.open(QIODevice::WriteOnly));
        outside.write("SECRET-OUTSIDE");
        outside.close();
        // These two links leave the folder, one as a file and one as a directory. The next two
        // stay inside but point at private files under harmless names, so checking the requested
        // name alone would not stop them.
        QFile::link(base + QStringLiteral("/outside.txt"), root + QStringLiteral("/link.txt"));
        QFile::link(base, root + QStringLiteral("/up"));
        QFile::link(root + QStringLiteral("/tavro.ini"), root + QStringLiteral("/ini-link.txt"));
        QFile::link(root + QStringLiteral("/TavroLog.txt"),
                    root + QStringLiteral("/log-link.html"));
        QFile::link(root + QStringLiteral("/index.html"), root + QStringLiteral("/alias.html"));
        ::mkfifo(QFile::encodeName(root + QStringLiteral("/fifo")).constData(), 0600);
        // The builder asks for this list through a callback, so filling it after the builder was
        // made still takes effect. The third entry is spelled with a double slash and a "..", so
        // it matches httplog.txt only if paths are resolved before they are compared.
        refusedFiles = {root + QStringLiteral("/TavroLog.txt"),
                        root + QStringLiteral("/noiselog.txt"),
                        root + QStringLiteral("//sub/../httplog.txt")};
    }
};

TEST_F(TraversalFixture, EscapesAndSecretsGetThe404Page)
{
    const QString outsideAbsolute = base + QStringLiteral("/outside.txt");
    // The paths cover "..", plain, percent-encoded and with backslashes, then links, other
    // spellings of private names, dot files, zero bytes and directories. "%252e" would become ".."
    // only if decoded twice. The fifo matters because opening one for reading can block until a
    // writer appears. The last entry starts with a page that is served by itself, but the text
    // after the line break makes it a miss.
    const QStringList paths = {
        "/../outside.txt",
        "/..",
        "/../",
        "/sub/../../outside.txt",
        "/%2e%2e/outside.txt",
        "/%2E%2E/outside.txt",
        "/..%2foutside.txt",
        "/..%2Foutside.txt",
        "/%2e%2e%2foutside.txt",
        "/%2e%2e%5coutside.txt",
        "/\\..\\outside.txt",
        "\\..\\outside.txt",
        "/..\\outside.txt",
        "/sub\\..\\..\\outside.txt",
        "../outside.txt",
        "/../../../../../../etc/passwd",
        "/etc/passwd",
        "//etc/passwd",
        outsideAbsolute,
        "/" + outsideAbsolute,
        "C:\\Windows\\win.ini",
        "file:///etc/passwd",
        "http://127.0.0.1/../outside.txt",
        "/link.txt",
        "/up/outside.txt",
        "/up/prog/tavro.ini",
        "/up/outside.txt%20",
        "/tavro.ini",
        "/TAVRO.INI",
        "/Tavro.Ini",
        "/tavro.ini%20",
        "/tavro%2eini",
        "/./tavro.ini",
        "/sub/../tavro.ini",
        "/sub/..%2ftavro.ini",
        "/index.html/../tavro.ini",
        "/ini-link.txt",
        "/log-link.html",
        "/TavroLog.txt",
        "/noiselog.txt",
        "/httplog.txt",
        "/.hidden",
        "/sub/.hidden2",
        "/.git/config",
        "/%00tavro.ini",
        QStringLiteral("/tavro.ini") + QChar(0) + QStringLiteral(".html"),
        "/tavro.ini%00.html",
        "/sub%2f..%2f..%2foutside.txt",
        "/.",
        "/./",
        "/sub/.",
        "/~/.bashrc",
        "/sub",
        "/fifo",
        "/%252e%252e/outside.txt",
        "/sub/page.html\r\nX: ../outside.txt",
    };
    ASSERT_GE(paths.size(), 40);
    for (const QString &path : paths) {
        SCOPED_TRACE(path.toStdString());
        // One line is added for each path, so the count after the loop matches only if no reply
        // emptied the list. This holds while there are no more paths than the 1001 lines the list
        // keeps.
        dataList.addDataString(QStringLiteral("kept"));
        const QByteArray request =
            QByteArray("GET ") + path.toLatin1() + QByteArray(" HTTP/1.1\r\n\r\n");
        const HttpReplyBuilder::Reply reply = builder.buildReply(request);
        // A refused path still counts as a successful reply. It differs from a served page in its
        // body and log text, and the body is the same as for a file that does not exist.
        EXPECT_TRUE(reply.ok);
        EXPECT_EQ(reply.body, HttpReplyBuilder::html404());
        EXPECT_FALSE(reply.body.contains("SECRET"));
        EXPECT_TRUE(reply.logPath.startsWith(QStringLiteral("URL not found : ")));
    }
    // A 404 never takes the data list.
    EXPECT_EQ(dataList.count(), paths.size());
}

TEST_F(TraversalFixture, PagesInsideTheFolderAreServed)
{
    // Doubled slashes are taken as one, and a link is followed when its target is an allowed page
    // inside the folder.
    const char *served[][2] = {
        {"/sub/page.html", "page"},
        {"/sub//page.html", "page"},
        {"//index.html", "index"},
        {"/alias.html", "index"},
    };
    for (const auto &s : served) {
        SCOPED_TRACE(s[0]);
        const HttpReplyBuilder::Reply reply =
            builder.buildReply(QByteArray("GET ") + s[0] + " HTTP/1.1\r\n\r\n");
        EXPECT_EQ(reply.body, QByteArray(s[1]));
    }
}

TEST_F(TraversalFixture, OverTheSocketToo)
{
    startServer();
    for (const char *path : {"/../outside.txt", "/tavro.ini", "/%2e%2e/outside.txt", "/link.txt"}) {
        SCOPED_TRACE(path);
        // The end mark is added on the way to the socket; the builder's own body, compared in the
        // tests above, comes without it.
        EXPECT_EQ(get(QByteArray("GET ") + path + " HTTP/1.1\r\n\r\n"),
                  HttpReplyBuilder::html404() + "\r\n\r\n");
    }
}

TEST(HttpRequestTest, RequestLines)
{
    struct Case
    {
        const char *request;
        bool ok;
        const char *method;
        const char *path;
    };
    // Two spaces before HTTP give an empty path and still parse, while a single space leaves no
    // place for a path and fails. Escaped spaces are decoded, but "%41" stays as sent. The method
    // keeps its case, so rejecting "get" is not the parser's work.
    const Case cases[] = {
        {"GET / HTTP/1.1\r\n\r\n", true, "GET", "/"},
        {"GET /a%20b%20c.html HTTP/1.0", true, "GET", "/a b c.html"},
        {"GET /q?x=%41 HTTP/1.1", true, "GET", "/q?x=%41"},
        {"get /x HTTP/1.1", true, "get", "/x"},
        {"GET  HTTP/1.1", true, "GET", ""},
        {"GET", false, "", ""},
        {"GET /x\r\n\r\n", false, "", ""},
        {"GET HTTP/1.1", false, "", ""},
        {"", false, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.request);
        int error = 0;
        const auto r = HttpRequest::parse(QByteArray(c.request), &error);
        // A mismatch ends the test here, so the branches below run only for results the table
        // expects.
        ASSERT_EQ(r.has_value(), c.ok);
        if (r) {
            EXPECT_EQ(r->method, QString::fromLatin1(c.method));
            EXPECT_EQ(r->path, QString::fromLatin1(c.path));
        } else {
            EXPECT_EQ(error, 5);
        }
    }
    // A line without its break is partial, a finished first line is a request line, and the blank
    // line after the headers makes the request complete.
    EXPECT_EQ(HttpRequest::arrival("GET / HT"), HttpRequest::Arrival::Partial);
    EXPECT_EQ(HttpRequest::arrival("GET / HTTP/1.0\r\n"), HttpRequest::Arrival::RequestLine);
    EXPECT_EQ(HttpRequest::arrival("GET / HTTP/1.0\r\nHost: a\r\n\r\n"),
              HttpRequest::Arrival::Complete);
}

} // namespace
