/*
 * Stamps and stores log lines until a served page takes them as HTML.
 */
#include "HttpDataList.h"

HttpDataList::HttpDataList(std::function<QString()> now)
    : m_now(std::move(now))
{}

void HttpDataList::addDataString(const QString &text)
{
    // Tested before the append: at 1001 lines one goes and one comes, so the count stays there.
    if (m_lines.size() > TrimAbove)
        m_lines.removeFirst();
    m_lines.append((m_now ? m_now() : QString()) + u',' + text);
}

QString HttpDataList::getDataString(bool erase)
{
    QString out;
    for (const QString &line : std::as_const(m_lines))
        out += line + QStringLiteral("<br>\r\n");
    if (erase)
        m_lines.clear();
    return out;
}
