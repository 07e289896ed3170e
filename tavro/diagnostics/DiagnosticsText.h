#pragma once

#include <QList>
#include <QString>

// A report as the reader status window shows it, without widgets: evenly
// spaced tab stops and runs of text, each plain or highlighted (bold red).
// Line breaks are CR LF inside the runs. The window writes it into its
// rich-text box; tests read it as text.
class DiagnosticsText
{
public:
    struct Run
    {
        QString text;
        bool highlighted = false;
    };

    static constexpr char CrLf[] = "\r\n";

    void clear();
    void setTabStops(int count) { m_tabStops = count; }
    int tabStops() const { return m_tabStops; }

    void append(const QString &text, bool highlighted = false);
    void appendTab(const QString &text) { append(QLatin1Char('\t') + text); }
    // A new line, then the text.
    void appendLine(const QString &text, bool highlighted = false);

    const QList<Run> &runs() const { return m_runs; }
    QString plainText() const;
    // The highlighted runs' texts without their line breaks.
    QStringList highlightedTexts() const;

private:
    QList<Run> m_runs;
    int m_tabStops = 0;
};
