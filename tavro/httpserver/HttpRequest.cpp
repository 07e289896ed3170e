/*
 * Cuts method and path out of the raw bytes and tells how much of a request has come.
 */
#include "HttpRequest.h"

#include "AnsiCodec.h"
#include "ErrorText.h"

std::optional<HttpRequest> HttpRequest::parse(const QByteArray &request, int *errorNumber)
{
    const QString text = ansi::toText(request.left(MaxRequestBytes));
    const qsizetype blank = text.indexOf(u' ');
    const qsizetype end = blank < 0 ? -1 : text.indexOf(QStringLiteral(" HTTP"), blank);
    // "GET /a HTTP/1.0" gives 3 and 6, so the path is "/a". "GET HTTP/1.0" gives 3 twice: the only
    // blank belongs to " HTTP", there is no path, and the request is refused.
    if (blank < 0 || end <= blank) {
        if (errorNumber)
            *errorNumber = errortext::InvalidProcedureCall;
        return std::nullopt;
    }
    HttpRequest r;
    r.method = text.left(blank);
    r.path = decodePath(text.mid(blank + 1, end - blank - 1));
    return r;
}

HttpRequest::Arrival HttpRequest::arrival(const QByteArray &received)
{
    if (received.contains("\r\n\r\n") || received.contains("\n\n"))
        return Arrival::Complete;
    if (received.contains('\n'))
        return Arrival::RequestLine;
    return Arrival::Partial;
}

QString HttpRequest::decodePath(const QString &raw)
{
    QString path = raw;
    path.replace(QStringLiteral("%20"), QStringLiteral(" "));
    return path;
}
