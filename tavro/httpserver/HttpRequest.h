#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What the file server reads of a request: the method (the text before the
// first blank) and the path (from after that blank up to the first
// " HTTP"), with every "%20" decoded to a blank and nothing else decoded; a
// query part stays part of the path.
struct HttpRequest
{
    QString method;
    QString path;

    // How much of a request has arrived.
    enum class Arrival {
        Partial,     // not even a whole request line
        RequestLine, // a line has ended, the header's end has not come
        Complete,    // the blank line that ends the header has come
    };

    // The request bytes as the program's code page. No value (and
    // `errorNumber` set) for a request without a blank or whose path is not
    // followed by " HTTP".
    static std::optional<HttpRequest> parse(const QByteArray &request, int *errorNumber = nullptr);
    static Arrival arrival(const QByteArray &received);
    // Only "%20" is decoded.
    static QString decodePath(const QString &raw);

    // Requests are read up to this size; a client that sends more without
    // ending its header is closed.
    static constexpr qsizetype MaxRequestBytes = 16 * 1024;
};
