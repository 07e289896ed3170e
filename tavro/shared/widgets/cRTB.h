#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTextCharFormat>
#include <QTimer>

class QTextEdit;

// Writes formatted text into a rich-text box: appends at the end, optionally
// after a TAB or a line break, on a background colour or highlighted (bold
// red), lays tab stops evenly across the box and clears it. Appended text
// carries the highlight state and background colour set before it.
//
// Line breaks may be written as CR LF or LF; either becomes one paragraph
// break in the box.
//
// For boxes that take many lines a second (the monitor) the writer can
// collect appends and write them in one edit (setBatchInterval, flush) and
// cap the box at a number of paragraphs, dropping the oldest
// (setMaximumLines). The box's undo history is switched off on attach: a
// writer's box is an output view.
class cRTB
{
public:
    // Colours are 32-bit RGB values with red in the low byte; 0 means none.
    static constexpr qint32 HighlightColour = 255;
    static constexpr qint32 White = 0xFFFFFF;

    cRTB();
    ~cRTB();
    cRTB(const cRTB &) = delete;
    cRTB &operator=(const cRTB &) = delete;

    void init(QTextEdit *box);
    QTextEdit *box() const { return m_box; }

    void Clear();
    void appendText(const QString &text);
    void appendTextB(const QString &text, qint32 backColour);
    void appendTabText(const QString &text);
    void appendTabTextB(const QString &text, qint32 backColour);
    void appendCrLfText(const QString &text);
    void appendTexte(const QStringList &texts);
    void appendTexteTab(const QStringList &texts);
    void appendTextH(const QString &text);
    void appendCrLfTextH(const QString &text);
    void appendCrlf();
    void appendTab();
    void setTabStops(qint16 count);
    bool hiLite() const { return m_hiLite; }
    void setHiLite(bool on);
    void SetTextBackColor(qint32 colour);

    // 0 (the default) writes every append at once; more collects appends and
    // writes them together at most that many milliseconds later (or on
    // flush(), or when much has piled up).
    void setBatchInterval(int milliseconds);
    int batchInterval() const { return m_batchIntervalMs; }
    // Writes what has been collected.
    void flush();
    // Keeps at most `lines` paragraphs, dropping the oldest; 0 keeps all.
    // The oldest are dropped a tenth of the cap at a time (the box then holds
    // between nine tenths and all of the cap): every drop lays the whole box
    // out again, so it must not happen on every append.
    void setMaximumLines(int lines);
    int maximumLines() const { return m_maxLines; }

private:
    struct Run
    {
        QString text;
        QTextCharFormat format;
    };

    void insert(const QString &text);
    void writeRuns();
    void trimHistory();

    QPointer<QTextEdit> m_box;
    bool m_hiLite = false;
    // What the next append carries.
    QTextCharFormat m_format;
    QList<Run> m_pending;
    qsizetype m_pendingChars = 0;
    int m_batchIntervalMs = 0;
    int m_maxLines = 0;
    QTimer m_flushTimer;
};
