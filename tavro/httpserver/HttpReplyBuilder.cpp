/*
 * Turns request bytes into reply bytes: buildReply parses the request, lets resolve map its path
 * to a file that may be served, reads that file and puts the data list in place of the
 * placeholder. resolve reports a refusal and a missing file alike, as an empty string, and
 * buildReply answers both with the 404 page. Reply::ok is false when the request does not parse or
 * the file does not open.
 */
#include "HttpReplyBuilder.h"

#include "AnsiCodec.h"
#include "ErrorText.h"
#include "HttpDataList.h"
#include "HttpRequest.h"
#include "ProgramTitle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <sys/stat.h>

namespace {

bool isControl(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7F;
}

// The canonical form of a path that may not exist (then its clean absolute
// form), so refused names compare whatever way they were written.
QString canonicalOrClean(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : canonical;
}

} // namespace

HttpReplyBuilder::HttpReplyBuilder(Config config, HttpDataList &dataList)
    : m_config(std::move(config))
    , m_dataList(dataList)
{}

QByteArray HttpReplyBuilder::html404()
{
    const QString crlf = QStringLiteral("\r\n");
    const QStringList lines = {
        QStringLiteral("<html>"),
        QString(),
        QStringLiteral("<head>"),
        QStringLiteral("<style>"),
        QStringLiteral("a:link          {font:8pt/11pt verdana; color:red; text-decoration:none}"),
        QStringLiteral("a:visited       {font:8pt/11pt verdana; color:red; text-decoration:none}"),
        QStringLiteral(
            "a:hover          {font:8pt/11pt verdana; color:red; text-decoration:underline}"),
        QStringLiteral("</style>"),
        QStringLiteral(
            "<meta HTTP-EQUIV=\"Content-Type\" Content=\"text-html; charset=Windows-1252\">"),
        QStringLiteral("<title>HTTP 404 Not Found</title>"),
        QStringLiteral("</head>"),
        QString(),
        QStringLiteral("<body bgcolor=\"#FFFFFF\">"),
        QStringLiteral(
            "<p><font face=\"Verdana, Arial, Helvetica, sans-serif\" size=\"2\"><b><font "
            "color=\"#FF0000\">"),
        QStringLiteral("  ") + programTitle() +
            QStringLiteral(" HTTP-SERVER : The page cannot be found </font></b></font></p>"),
        QStringLiteral("<p align=\"center\"><font size=\"1\" face=\"Verdana, Arial, Helvetica, "
                       "sans-serif\" color=\"#0000FF\"><i><font color=\"#000000\">HTTP"),
        QStringLiteral("  404 - File not found</font></i></font></p>"),
        QStringLiteral("</body>"),
        QStringLiteral("</html>"),
    };
    QString page;
    for (const QString &line : lines)
        page += line + crlf;
    // With the last line's own CR LF the page ends in three, before HttpFileServer adds its
    // ReplyEnd.
    page += crlf + crlf;
    return ansi::fromText(page);
}

// Needs a canonical path: the tests then see what a link leads to and not its name, so a link
// "page.txt" to "x.ini" is refused.
bool HttpReplyBuilder::refused(const QString &canonicalPath) const
{
    if (canonicalPath.endsWith(QStringLiteral(".ini"), Qt::CaseInsensitive))
        return true;
    // The function may be unset, and calling an empty std::function throws.
    if (m_config.refusedFiles) {
        for (const QString &file : m_config.refusedFiles())
            if (!file.isEmpty() && canonicalOrClean(file) == canonicalPath)
                return true;
    }
    return false;
}

// Tests the text of the path first and the canonical path afterwards, since a link can lead
// elsewhere than its name says. Repeated slashes vanish in the split: "/a//b.htm" becomes
// "a/b.htm" below the root.
QString HttpReplyBuilder::resolve(const QString &path) const
{
    if (!path.startsWith(u'/') || path.contains(u'\\'))
        return QString();
    // A NUL among them would end the name early in the C call to stat below.
    for (QChar c : path)
        if (isControl(c))
            return QString();
    const QStringList segments = path.split(u'/', Qt::SkipEmptyParts);
    if (segments.isEmpty())
        return QString();
    // "." and ".." would walk the tree; a leading point is a hidden file or
    // folder. None of them is served.
    for (const QString &segment : segments)
        if (segment.startsWith(u'.'))
            return QString();

    const QString root = QFileInfo(m_config.rootFolder).canonicalFilePath();
    // Empty when the folder does not exist; the joined path would then start at the root of the
    // file system.
    if (root.isEmpty())
        return QString();
    const QString canonical = QFileInfo(root + u'/' + segments.join(u'/')).canonicalFilePath();
    // Links are followed only as far as they stay inside the folder.
    const QString rootPrefix = root.endsWith(u'/') ? root : root + u'/';
    // The slash ending the prefix matters: for the root "/srv/web" the path "/srv/web2/a.htm"
    // begins with the root's name but not with "/srv/web/".
    if (canonical.isEmpty() || !canonical.startsWith(rootPrefix))
        return QString();
    // Hidden names are looked for again because a link "notes.txt" may lead to ".notes" inside the
    // folder. Only the part below the root is tested, so a root such as "/srv/.app" still works.
    for (const QString &segment : canonical.mid(rootPrefix.size()).split(u'/'))
        if (segment.startsWith(u'.'))
            return QString();
    if (refused(canonical))
        return QString();
    // Plain files only: a folder, a device or a pipe is no page (and reading
    // a pipe would hold the server).
    struct stat st
    {};
    if (::stat(QFile::encodeName(canonical).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return QString();
    return canonical;
}

HttpReplyBuilder::Reply HttpReplyBuilder::buildReply(const QByteArray &request)
{
    Reply reply;
    int error = 0;
    const std::optional<HttpRequest> parsed = HttpRequest::parse(request, &error);
    if (!parsed) {
        reply.ok = false;
        reply.errorNumber = error;
        return reply;
    }
    QString path = parsed->path;
    // The folder itself stands for index.html when resolve accepts that, otherwise for index.htm
    // without a test; with neither file present the log therefore names "/index.htm".
    if (path.isEmpty() || path == QStringLiteral("/"))
        path = resolve(QStringLiteral("/index.html")).isEmpty() ? QStringLiteral("/index.htm")
                                                                : QStringLiteral("/index.html");
    reply.logPath = path;
    // Another method, "get" in small letters included, leaves the body empty and ok true, so the
    // server sends its ReplyEnd alone and closes.
    if (parsed->method != QStringLiteral("GET"))
        return reply;

    const QString file = resolve(path);
    if (file.isEmpty()) {
        reply.body = html404();
        reply.logPath = QStringLiteral("URL not found : ") + path;
        return reply;
    }
    QFile f(file);
    // A file of exactly 16 MiB is still served.
    if (f.size() > MaxFileBytes) {
        reply.body = html404();
        reply.logPath = QStringLiteral("URL not found : ") + path;
        return reply;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        reply.ok = false;
        reply.errorNumber = errortext::PathFileAccessError;
        return reply;
    }
    // As much as the file holds (within the bound): a read of the bound
    // itself would reserve 16 MiB for every reply.
    QByteArray bytes = f.read(qMin<qint64>(f.size(), MaxFileBytes));
    // An empty placeholder must not get further, as an empty text is found in any file.
    if (!m_config.placeholder.isEmpty()) {
        const QByteArray placeholder = ansi::fromText(m_config.placeholder);
        // The list is asked only when the placeholder is there, since getDataString(true) empties
        // it; a page without one leaves the lines for a later reply. Several placeholders in one
        // page all get the same text.
        if (bytes.contains(placeholder))
            bytes.replace(placeholder, ansi::fromText(m_dataList.getDataString(true)));
    }
    reply.body = bytes;
    return reply;
}
