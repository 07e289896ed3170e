#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QString>

#include <deque>
#include <functional>
#include <set>

class CSender;
class modBigCounter;

// The data window's settings ([DataWindow]).
struct DataWindowSettings
{
    static constexpr qint32 EntriesMask = 0x7FFF; // only the low 15 bits count

    qint32 maxEntries = 1000;     // "MaxEntries"
    bool clearOnOverflow = false; // "ClearOnOverflow"
    bool searchDups = true;       // "SearchDups"

    qint32 entryLimit() const { return maxEntries & EntriesMask; }
};

// The transponder data window's list and its rules: one line per message,
// repeated lines counted (" (n)") instead of added, at most MaxEntries lines,
// the count text and caption. The list view shows it as its model.
//
// Speed: each add finds its duplicate through an index of line prefixes (one
// per compare length in use) instead of comparing every line, and the widest
// line is kept in an ordered set of widths instead of measuring every line.
class DataWindowModel : public QAbstractListModel
{
    Q_OBJECT

public:
    static constexpr int CountRole = Qt::UserRole;
    // Prefix indexes kept at once; a further compare length evicts the
    // least recently used one.
    static constexpr int MaxIndexes = 8;

    // The AutoLog's state for the caption.
    struct AutoLogState
    {
        bool on = false;
        qint64 newLines = 0;
        QString file;
        qint64 fileSize = 0;
    };

    DataWindowModel(const DataWindowSettings &settings, modBigCounter &counter,
                    QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // Width of a line in pixels in the list's font (the default counts
    // characters, for headless use).
    void setMeasure(std::function<int(const QString &)> measure);
    // Row height in pixels for the view's size hint (none, or 0: no hint),
    // asked when a row's hint is: a font's height loads the font, which an
    // empty list never needs. The hint's width is the widest line, which is
    // the list's horizontal extent.
    void setRowHeight(std::function<int()> pixels) { m_rowHeight = std::move(pixels); }
    void setAutoLogState(std::function<AutoLogState()> state) { m_autoLog = std::move(state); }
    // Clears the window on the broadcaster's code 5.
    void attachBroadcaster(CSender &broadcaster);

    // Counts up and rewrites the first line that begins like `text`; false
    // when there is none.
    bool SearchItem(const QString &text, qint16 compareLength);
    void addItem(const QString &text, qint16 compareLength);
    void clearWindow();
    // Recomputes the count text and the caption (captionUpdated).
    void setCaption();
    void broadcaster_broadcast(qint16 code);
    // Measures every line again (after a font change).
    void updateHorizontalExtent();

    int count() const { return static_cast<int>(m_lines.size()); }
    QString lineText(int row) const;
    qint32 lineCount(int row) const;
    int selectedRow() const { return m_selected; }
    QString selectedText() const { return lineText(m_selected); }
    QString countText() const { return m_countText; }
    QString caption() const { return m_caption; }
    int horizontalExtent() const { return m_widths.empty() ? 0 : *m_widths.rbegin(); }

signals:
    void selectedRowChanged(int row);
    void captionUpdated();
    void horizontalExtentChanged(int pixels);

private:
    struct Line
    {
        QString text;
        qint32 count = 1;
        quint64 seq = 0;
        int width = 0;
    };
    using Index = QHash<size_t, std::set<quint64>>;
    struct PrefixIndex
    {
        Index byHash;
        quint64 lastUsed = 0;
    };

    static size_t prefixHash(const QString &text, qsizetype length);
    PrefixIndex &indexFor(qsizetype length);
    void indexLine(const Line &line);
    void unindexLine(const Line &line);
    void removeFirst();
    void removeAll();
    void select(int row);
    int measure(const QString &text) const;

    const DataWindowSettings &m_settings;
    modBigCounter &m_counter;
    std::function<int(const QString &)> m_measure;
    std::function<AutoLogState()> m_autoLog;

    std::deque<Line> m_lines;
    quint64 m_nextSeq = 0; // seq of the next line; m_lines.front().seq is the first row
    QHash<qsizetype, PrefixIndex> m_indexes;
    quint64 m_useClock = 0;
    std::multiset<int> m_widths;
    int m_selected = -1;
    std::function<int()> m_rowHeight;
    QString m_countText;
    QString m_caption = QStringLiteral("Transponder Data");
};
