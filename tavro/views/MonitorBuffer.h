#pragma once

#include <QList>
#include <QRgb>
#include <QString>

#include <deque>

// The monitor's text as the program counts it: line breaks are CR LF (two
// characters), every stretch of text carries its colour. Writers append at
// the end, cut the front and replace the end; the window renders the changes
// in batches from the journal, so the per-byte writers never touch a widget.
//
// The window's document holds one character per line break instead of CR LF
// (and one for a lone CR or LF); "display" positions count that way.
class MonitorBuffer
{
public:
    // One change for the renderer, in order.
    struct Op
    {
        enum Kind {
            Reset,        // rebuild everything from the buffer
            TrimFront,    // delete `count` display characters at the start
            TruncateTail, // delete `count` display characters at the end
            Append,       // append `text` in `colour`
        };
        Kind kind = Append;
        qsizetype count = 0;
        QString text;
        QRgb colour = 0;
    };

    // A stretch of text in one colour.
    struct Segment
    {
        QString text;
        QRgb colour = 0;
    };

    const QString &text() const { return m_text; }
    qsizetype length() const { return m_text.size(); }
    bool endsWithCrLf() const { return m_text.endsWith(QLatin1String("\r\n")); }

    void append(const QString &text, QRgb colour);
    // Deletes the first `count` characters (all of them when fewer).
    void removeFront(qsizetype count);
    // Replaces the last `count` characters by `text` in `colour`.
    void replaceEnd(qsizetype count, const QString &text, QRgb colour);
    void clear();

    // The colour of the character at `index`.
    QRgb colourAt(qsizetype index) const;
    // The stretches of [from, to) in their colours.
    QList<Segment> segments(qsizetype from, qsizetype to) const;

    // Display position of the model position `pos`, and back (a display
    // position inside a CR LF pair maps to the CR).
    qsizetype displayFromModel(qsizetype pos) const;
    qsizetype modelFromDisplay(qsizetype display) const;
    qsizetype displayLength() const { return displayFromModel(m_text.size()); }

    // The renderer's journal: recorded only while switched on. When it has
    // grown beyond what rebuilding would cost it collapses into one Reset.
    void setJournalling(bool on);
    bool journalling() const { return m_journalling; }
    QList<Op> takeJournal();
    bool hasJournal() const { return !m_journal.isEmpty(); }

private:
    struct Run
    {
        qsizetype start; // absolute position (m_front + index)
        QRgb colour;
    };

    qsizetype displayCount(qsizetype from, qsizetype to) const;
    void record(Op op);
    void addRun(qsizetype absStart, QRgb colour);

    QString m_text;
    // Colour changes by absolute position; the first run starts at or
    // before m_front.
    std::deque<Run> m_runs;
    qsizetype m_front = 0; // absolute position of m_text[0]

    bool m_journalling = false;
    QList<Op> m_journal;
    qsizetype m_journalChars = 0;
};
