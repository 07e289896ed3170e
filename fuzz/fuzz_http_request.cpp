// Arbitrary request bytes through the file server's request reading and
// reply building: nothing may crash, and whatever the request, no file
// outside the served folder and no settings file is ever read.

#include "HttpDataList.h"
#include "HttpReplyBuilder.h"
#include "HttpRequest.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace {

struct Folder
{
    QString base;
    QString root;
    Folder()
    {
        base =
            QDir::tempPath() + QStringLiteral("/fuzz_http_request_") + QString::number(::getpid());
        root = base + QStringLiteral("/prog");
        QDir().mkpath(root + QStringLiteral("/sub"));
        put(root + QStringLiteral("/index.html"), "<p>*hier*stehen*tavro*daten*</p>");
        put(root + QStringLiteral("/sub/a b.html"), "page");
        put(root + QStringLiteral("/tavro.ini"), "SECRET");
        put(root + QStringLiteral("/TavroLog.txt"), "SECRET");
        put(root + QStringLiteral("/.hidden"), "SECRET");
        put(base + QStringLiteral("/outside.txt"), "SECRET");
        QFile::link(base + QStringLiteral("/outside.txt"), root + QStringLiteral("/link.txt"));
    }
    ~Folder() { QDir(base).removeRecursively(); }
    static void put(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Folder folder;
    // Everything else lives for one input only: state that grew from input
    // to input would make every run a leak check, and the runs slow.
    HttpDataList list([] { return QStringLiteral("now"); });
    HttpReplyBuilder builder(
        {folder.root, QStringLiteral("*hier*stehen*tavro*daten*"),
         [] { return QStringList{folder.root + QStringLiteral("/TavroLog.txt")}; }},
        list);

    const QByteArray request(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)HttpRequest::arrival(request);
    list.addDataString(QStringLiteral("line"));
    const HttpReplyBuilder::Reply reply = builder.buildReply(request);
    if (reply.body.contains("SECRET"))
        std::abort();
    return 0;
}
