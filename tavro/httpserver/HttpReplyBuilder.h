#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class HttpDataList;

// Builds the reply to one request (frmHttp.buildReply): the bytes of a file
// from the program folder, the placeholder in it replaced by the data list,
// or the 404 page.
//
// Only files inside the folder are served: a path that would leave it
// (".." and "." segments, backslashes, control characters, a link pointing
// outside) and the files that must never leave the machine (settings files
// "*.ini" with their secrets, the log files the caller names, hidden files
// and folders) get the 404 page like a missing file.
class HttpReplyBuilder
{
public:
    struct Config
    {
        QString rootFolder;  // the program folder
        QString placeholder; // [Http] "TextToReplaceInFiles"; empty: no replacement
        // Files that are never served (the log files), asked at each request
        // since their names can change while the server runs.
        std::function<QStringList()> refusedFiles;
    };

    struct Reply
    {
        // False: the request could not be handled (no reply is sent).
        bool ok = true;
        int errorNumber = 0;
        QByteArray body;
        // What the event log shows after the reply: the path, or "URL not
        // found : " and the path.
        QString logPath;
    };

    HttpReplyBuilder(Config config, HttpDataList &dataList);

    void setConfig(const Config &config) { m_config = config; }
    const Config &config() const { return m_config; }

    Reply buildReply(const QByteArray &request);

    // The file a decoded request path names, when it may be served; empty
    // otherwise.
    QString resolve(const QString &path) const;

    // frmHttp.html_404error.
    static QByteArray html404();

    // Larger files are not served (each request reads its file whole).
    static constexpr qint64 MaxFileBytes = 16 * 1024 * 1024;

private:
    bool refused(const QString &canonicalPath) const;

    Config m_config;
    HttpDataList &m_dataList;
};
