#include "DiagnosticsText.h"

#include <QStringList>

void DiagnosticsText::clear()
{
    m_runs.clear();
    m_tabStops = 0;
}

void DiagnosticsText::append(const QString &text, bool highlighted)
{
    if (!m_runs.isEmpty() && m_runs.back().highlighted == highlighted)
        m_runs.back().text += text;
    else
        m_runs.append({text, highlighted});
}

void DiagnosticsText::appendLine(const QString &text, bool highlighted)
{
    append(QString::fromLatin1(CrLf), false);
    append(text, highlighted);
}

QString DiagnosticsText::plainText() const
{
    QString out;
    for (const Run &r : m_runs)
        out += r.text;
    return out;
}

QStringList DiagnosticsText::highlightedTexts() const
{
    QStringList out;
    for (const Run &r : m_runs)
        if (r.highlighted)
            out << QString(r.text).remove(QLatin1String(CrLf));
    return out;
}
