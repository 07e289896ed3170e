#include "cRTB.h"

#include "ColorRef.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace {

const QString kTab = QStringLiteral("\t");
const QString kCrLf = QStringLiteral("\r\n");

// Collected text beyond this is written at once, so a writer whose timer
// cannot run (a long nested wait without events) stays bounded.
constexpr qsizetype kFlushAtChars = 1 << 20;

// The box takes CR and LF each as a paragraph break; CR LF is one.
QString toBoxText(const QString &text)
{
    if (!text.contains(QLatin1Char('\r')))
        return text;
    QString out = text;
    out.replace(kCrLf, QStringLiteral("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

} // namespace

cRTB::cRTB()
{
    m_flushTimer.setSingleShot(true);
    QObject::connect(&m_flushTimer, &QTimer::timeout, &m_flushTimer, [this] { flush(); });
}

cRTB::~cRTB()
{
    flush();
}

void cRTB::init(QTextEdit *box)
{
    flush();
    m_box = box;
    if (m_box)
        m_box->document()->setUndoRedoEnabled(false);
}

void cRTB::Clear()
{
    m_pending.clear();
    m_pendingChars = 0;
    m_flushTimer.stop();
    if (m_box) {
        // Emptying the box keeps its last paragraph's format, tab stops
        // included: a window lays its stops once and redraws its table after
        // every Clear.
        const QTextBlockFormat block = m_box->document()->lastBlock().blockFormat();
        m_box->clear();
        QTextCursor(m_box->document()).setBlockFormat(block);
    }
    // The cleared box writes in its plain format again.
    m_format = QTextCharFormat();
    setHiLite(false);
}

void cRTB::insert(const QString &text)
{
    if (!m_box || text.isEmpty())
        return;
    const QString boxText = toBoxText(text);
    if (!m_pending.isEmpty() && m_pending.last().format == m_format)
        m_pending.last().text += boxText;
    else
        m_pending.append(Run{boxText, m_format});
    m_pendingChars += boxText.size();
    if (m_batchIntervalMs <= 0 || m_pendingChars >= kFlushAtChars)
        flush();
    else if (!m_flushTimer.isActive())
        m_flushTimer.start(m_batchIntervalMs);
}

void cRTB::flush()
{
    m_flushTimer.stop();
    if (m_pending.isEmpty())
        return;
    if (m_box)
        writeRuns();
    m_pending.clear();
    m_pendingChars = 0;
}

void cRTB::writeRuns()
{
    QTextDocument *doc = m_box->document();
    QTextCursor cursor(doc);
    cursor.movePosition(QTextCursor::End);
    // One edit for the whole batch: the box lays out the new paragraphs once
    // (and drops paragraphs beyond the cap once).
    cursor.beginEditBlock();
    for (const Run &run : std::as_const(m_pending))
        cursor.insertText(run.text, run.format);
    cursor.endEditBlock();
    trimHistory();

    // The caret follows the text to the end, which keeps the newest line in
    // view.
    QTextCursor caret = m_box->textCursor();
    caret.movePosition(QTextCursor::End);
    m_box->setTextCursor(caret);
}

void cRTB::appendText(const QString &text)
{
    insert(text);
}

void cRTB::appendTextB(const QString &text, qint32 backColour)
{
    if (backColour == 0) {
        appendText(text);
        return;
    }
    SetTextBackColor(backColour);
    appendText(text);
    SetTextBackColor(White);
}

void cRTB::appendTabText(const QString &text)
{
    insert(kTab + text);
}

void cRTB::appendTabTextB(const QString &text, qint32 backColour)
{
    if (backColour == 0) {
        insert(kTab + text);
        return;
    }
    // The TAB stays on the background before; only the text is coloured.
    insert(kTab);
    SetTextBackColor(backColour);
    insert(text);
    SetTextBackColor(White);
}

void cRTB::appendCrLfText(const QString &text)
{
    insert(kCrLf + text);
}

void cRTB::appendTexte(const QStringList &texts)
{
    for (const QString &t : texts)
        insert(t);
}

void cRTB::appendTexteTab(const QStringList &texts)
{
    for (const QString &t : texts)
        insert(t + kTab);
}

void cRTB::appendTextH(const QString &text)
{
    const bool before = m_hiLite;
    setHiLite(true);
    appendText(text);
    setHiLite(before);
}

void cRTB::appendCrLfTextH(const QString &text)
{
    appendTextH(kCrLf + text);
}

void cRTB::appendCrlf()
{
    insert(kCrLf);
}

void cRTB::appendTab()
{
    insert(kTab);
}

void cRTB::setHiLite(bool on)
{
    m_hiLite = on;
    m_format.setFontWeight(on ? QFont::Bold : QFont::Normal);
    if (on)
        m_format.setForeground(colorref::toQColor(HighlightColour));
    else if (m_box)
        m_format.setForeground(m_box->palette().color(QPalette::Text));
    else
        m_format.clearForeground();
}

void cRTB::SetTextBackColor(qint32 colour)
{
    // White is the box's own background: after a coloured run the text goes
    // back onto the box rather than onto a painted white.
    if (colour == White)
        m_format.clearBackground();
    else
        m_format.setBackground(colorref::toQColor(colour));
}

void cRTB::setTabStops(qint16 count)
{
    if (!m_box || count <= 0)
        return;
    flush();
    const qreal width = m_box->width();
    QList<QTextOption::Tab> tabs;
    tabs.reserve(count);
    for (int i = 0; i < count; ++i)
        tabs.append(QTextOption::Tab(static_cast<float>(width / count * i), QTextOption::LeftTab));
    // The stops belong to the paragraph at the end; paragraphs written after
    // it take them over.
    QTextCursor cursor(m_box->document());
    cursor.movePosition(QTextCursor::End);
    QTextBlockFormat block = cursor.blockFormat();
    block.setTabPositions(tabs);
    cursor.setBlockFormat(block);
}

void cRTB::setBatchInterval(int milliseconds)
{
    m_batchIntervalMs = qMax(0, milliseconds);
    if (m_batchIntervalMs == 0)
        flush();
}

void cRTB::setMaximumLines(int lines)
{
    flush();
    m_maxLines = qMax(0, lines);
    if (m_box)
        trimHistory();
}

void cRTB::trimHistory()
{
    QTextDocument *doc = m_box->document();
    const int count = doc->blockCount();
    if (m_maxLines <= 0 || count <= m_maxLines)
        return;
    const int keep = qMax(1, m_maxLines - m_maxLines / 10);
    // Positions straight from the block table: stepping a cursor block by
    // block would lay out every dropped line first.
    const int end = doc->findBlockByNumber(count - keep).position();
    QTextCursor cursor(doc);
    cursor.setPosition(0);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}
