/*
 * Holds the lines of a data window for a list view and can fold repeated lines into one row with a
 * count. To find a repeat without scanning, lines are indexed by a hash of their first characters,
 * with one index per compare length, built on first use. The lines, these indexes and the set of
 * widths describe the same rows, so they have to change together. The indexes store a line's
 * sequence number, which stays the same when its row moves.
 */
#include "DataWindowModel.h"

#include "CSender.h"
#include "modBigCounter.h"

#include <QStringView>

#include <QSize>

#include <limits>

namespace {

// Room beside the widest line for the item's own margins.
constexpr int ExtentMargin = 8;

} // namespace

DataWindowModel::DataWindowModel(const DataWindowSettings &settings, modBigCounter &counter,
                                 QObject *parent)
    : QAbstractListModel(parent)
    , m_settings(settings)
    , m_counter(counter)
{}

int DataWindowModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant DataWindowModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const Line &line = m_lines[static_cast<size_t>(index.row())];
    if (role == Qt::DisplayRole)
        return line.text;
    if (role == CountRole)
        return line.count;
    if (role == Qt::SizeHintRole && m_rowHeight) {
        // Without a positive height no size is given, and the view's delegate works it out.
        const int height = m_rowHeight();
        if (height > 0)
            return QSize(horizontalExtent() + ExtentMargin, height);
    }
    return {};
}

void DataWindowModel::setMeasure(std::function<int(const QString &)> measure)
{
    m_measure = std::move(measure);
    updateHorizontalExtent();
}

void DataWindowModel::attachBroadcaster(CSender &broadcaster)
{
    connect(&broadcaster, &CSender::broadcast, this,
            [this](qint16 code) { broadcaster_broadcast(code); });
}

void DataWindowModel::broadcaster_broadcast(qint16 code)
{
    if (code == CSender::ClearWindows)
        clearWindow();
}

QString DataWindowModel::lineText(int row) const
{
    if (row < 0 || row >= count())
        return {};
    return m_lines[static_cast<size_t>(row)].text;
}

qint32 DataWindowModel::lineCount(int row) const
{
    if (row < 0 || row >= count())
        return 0;
    return m_lines[static_cast<size_t>(row)].count;
}

int DataWindowModel::measure(const QString &text) const
{
    // Until a measure function is set, the width is the number of characters.
    return m_measure ? m_measure(text) : static_cast<int>(text.size());
}

size_t DataWindowModel::prefixHash(const QString &text, qsizetype length)
{
    // A text shorter than length is hashed whole.
    return qHash(QStringView(text).left(length));
}

DataWindowModel::PrefixIndex &DataWindowModel::indexFor(qsizetype length)
{
    auto it = m_indexes.find(length);
    if (it == m_indexes.end()) {
        // An index for a new length replaces the one unused longest, which bounds the work in
        // indexLine and unindexLine.
        if (m_indexes.size() >= MaxIndexes) {
            auto oldest = m_indexes.begin();
            for (auto i = m_indexes.begin(); i != m_indexes.end(); ++i) {
                if (i->lastUsed < oldest->lastUsed)
                    oldest = i;
            }
            m_indexes.erase(oldest);
        }
        PrefixIndex built;
        for (const Line &line : m_lines)
            built.byHash[prefixHash(line.text, length)].insert(line.seq);
        it = m_indexes.insert(length, std::move(built));
    }
    it->lastUsed = ++m_useClock;
    return *it;
}

void DataWindowModel::indexLine(const Line &line)
{
    for (auto it = m_indexes.begin(); it != m_indexes.end(); ++it)
        it->byHash[prefixHash(line.text, it.key())].insert(line.seq);
}

void DataWindowModel::unindexLine(const Line &line)
{
    for (auto it = m_indexes.begin(); it != m_indexes.end(); ++it) {
        auto bucket = it->byHash.find(prefixHash(line.text, it.key()));
        if (bucket == it->byHash.end())
            continue;
        bucket->erase(line.seq);
        // Empty buckets go, or hashes of removed lines would pile up.
        if (bucket->empty())
            it->byHash.erase(bucket);
    }
}

bool DataWindowModel::SearchItem(const QString &text, qint16 compareLength)
{
    // Zero or less compares the whole incoming text. Stored lines are cut to the same length, so
    // "ABC" still finds "ABC (2)".
    const qsizetype length = compareLength > 0 ? compareLength : text.size();
    const QStringView key = QStringView(text).left(length);
    if (m_lines.empty())
        return false;
    PrefixIndex &index = indexFor(length);
    auto bucket = index.byHash.constFind(prefixHash(text, length));
    if (bucket == index.byHash.constEnd())
        return false;
    // Sequence numbers run without gaps, since lines leave at the front or all at once: with 40 in
    // front, 43 is row 3.
    const quint64 first = m_lines.front().seq;
    // Candidates in line order: the first equal line wins.
    int row = -1;
    for (quint64 seq : *bucket) {
        const int candidate = static_cast<int>(seq - first);
        // Different texts can share a hash, so the text itself decides.
        if (QStringView(m_lines[static_cast<size_t>(candidate)].text).left(length) == key) {
            row = candidate;
            break;
        }
    }
    if (row < 0)
        return false;
    Line &line = m_lines[static_cast<size_t>(row)];
    // This must come before the text changes, as the buckets are found by hashing the old text.
    unindexLine(line);
    // Erasing through the iterator removes one entry; other lines of the same width keep theirs.
    m_widths.erase(m_widths.find(line.width));
    if (line.count < std::numeric_limits<qint32>::max())
        ++line.count;
    // Built from the new text, so suffixes do not pile up: "ABC (2)" becomes "ABC (3)". Characters
    // past the compared length are those of the latest line.
    line.text = text + QStringLiteral(" (") + QString::number(line.count) + QLatin1Char(')');
    // The width set follows the line; the extent is announced with the next
    // added line, as the list's scroll extent was.
    line.width = measure(line.text);
    m_widths.insert(line.width);
    indexLine(line);
    const QModelIndex changed = createIndex(row, 0);
    emit dataChanged(changed, changed, {Qt::DisplayRole, CountRole});
    select(row);
    return true;
}

void DataWindowModel::addItem(const QString &text, qint16 compareLength)
{
    if (m_settings.searchDups && SearchItem(text, compareLength))
        return;
    // The emptiness test keeps removeFirst off an empty list when the limit is 0 or below.
    if (count() >= m_settings.entryLimit() && !m_lines.empty()) {
        if (m_settings.clearOnOverflow)
            removeAll();
        else
            removeFirst();
    }
    // Taken after room was made, because removal changes the count.
    const int row = count();
    beginInsertRows(QModelIndex(), row, row);
    Line line;
    line.text = text;
    line.seq = m_nextSeq++;
    line.width = measure(text);
    m_widths.insert(line.width);
    m_lines.push_back(line);
    indexLine(m_lines.back());
    endInsertRows();
    select(row);
    emit horizontalExtentChanged(horizontalExtent());
}

void DataWindowModel::removeFirst()
{
    beginRemoveRows(QModelIndex(), 0, 0);
    const Line &line = m_lines.front();
    unindexLine(line);
    m_widths.erase(m_widths.find(line.width));
    m_lines.pop_front();
    endRemoveRows();
    // The selected line has moved up a row; if it was row 0 itself, this gives -1 for none.
    if (m_selected >= 0)
        --m_selected;
}

void DataWindowModel::removeAll()
{
    // m_nextSeq runs on; rows are reckoned from the front line's number, so they start at 0 again.
    beginResetModel();
    m_lines.clear();
    m_indexes.clear();
    m_widths.clear();
    m_selected = -1;
    endResetModel();
}

void DataWindowModel::select(int row)
{
    m_selected = row;
    emit selectedRowChanged(row);
}

void DataWindowModel::clearWindow()
{
    // Counter and lines are cleared before setCaption, which reads both.
    m_counter.resetReadCounter();
    removeAll();
    emit horizontalExtentChanged(0);
    setCaption();
}

void DataWindowModel::updateHorizontalExtent()
{
    // Needed when the measure function changes; the indexes depend on the text alone and stay
    // valid.
    m_widths.clear();
    for (Line &line : m_lines) {
        line.width = measure(line.text);
        m_widths.insert(line.width);
    }
    emit horizontalExtentChanged(horizontalExtent());
}

void DataWindowModel::setCaption()
{
    const int lines = count();
    QString countText = QString::number(lines);
    if (m_counter.showNumReads)
        countText += QStringLiteral(" / ") + m_counter.readCounterText();
    m_countText = countText;

    const AutoLogState log = m_autoLog ? m_autoLog() : AutoLogState();
    QString caption = QStringLiteral("Transponder data");
    // Without logging, 12 lines give "Transponder data [12]" and an empty list leaves the bare
    // title.
    if (!log.on) {
        if (lines > 0)
            caption += QStringLiteral(" [%1]").arg(lines);
    } else {
        caption += lines > 0 ? QStringLiteral(" [%1] ").arg(lines) : QStringLiteral(" ");
        caption += QStringLiteral("AutoLog : %1 new lines in : %2 (%3 bytes)")
                       .arg(log.newLines)
                       .arg(log.file)
                       .arg(log.fileSize);
    }
    m_caption = caption;
    emit captionUpdated();
}
