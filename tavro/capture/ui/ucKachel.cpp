/*
 * Paints one tile: a framed caption, a bold count in the middle and, when there is one, an extra
 * text below it. The setters return at once when nothing changes, so a box can refresh all its
 * tiles cheaply. Otherwise they store the value and ask for a repaint, of just the label's
 * rectangle where that is enough. layoutLabels works out the two label rectangles that painting
 * and mouse handling rely on.
 */
#include "ucKachel.h"

#include "ColorRef.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int CountPointSize = 12;
constexpr int FrameInset = 1;
constexpr Qt::Alignment Centred = Qt::AlignCenter;

} // namespace

ucKachel::ucKachel(QWidget *parent)
    : QWidget(parent)
    , m_countFont(font())
{
    m_countFont.setPointSize(CountPointSize);
    m_countFont.setBold(true);
    // Qt no longer clears the background, so paintEvent has to fill the whole tile itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    layoutLabels();
}

QSize ucKachel::countSize() const
{
    const QFontMetrics fm(m_countFont);
    return fm.boundingRect(QRect(), Centred, m_text).size();
}

QSize ucKachel::extraSize() const
{
    if (m_addText.isEmpty())
        return {};
    return fontMetrics().boundingRect(QRect(), Centred, m_addText).size();
}

void ucKachel::setCaption(const QString &text)
{
    if (text == m_caption)
        return;
    m_caption = text;
    update();
}

void ucKachel::setBackColor(qint32 colour)
{
    if (colour == m_backColor)
        return;
    m_backColor = colour;
    update();
}

// The rectangle changes its size but keeps its top left corner until the next layoutLabels, which
// saves a full layout for each read. Old and new area are repainted together, so nothing is left
// over when the text gets shorter.
void ucKachel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    const QRect old = m_countRect;
    m_countRect.setSize(countSize());
    update(old.united(m_countRect));
}

void ucKachel::setAddText(const QString &text)
{
    if (text == m_addText)
        return;
    const bool wasEmpty = m_addText.isEmpty();
    m_addText = text;
    const QRect old = m_extraRect;
    m_extraRect.setSize(extraSize());
    // The count moves up or down only when the extra text appears or disappears, so other changes
    // need no new layout.
    if (wasEmpty != text.isEmpty())
        layoutLabels();
    else
        update(old.united(m_extraRect));
}

void ucKachel::setBackColorCounter(qint32 colour)
{
    if (colour == m_backColorCounter)
        return;
    m_backColorCounter = colour;
    update(m_countRect);
}

void ucKachel::setBackStyleNumber(qint16 style)
{
    if (style == m_backStyleNumber)
        return;
    m_backStyleNumber = style;
    update(m_countRect);
}

// The labels are centred as one block: in a height of 100, a count of 20 and an extra text of 16
// start at 32 and 52. Without extra text the count starts at 40.
void ucKachel::layoutLabels()
{
    ++m_layoutCount;
    const QSize c = countSize();
    const QSize e = extraSize();
    const int w = width();
    const int h = height();
    if (!m_addText.isEmpty()) {
        const int top = (h - (e.height() + c.height())) / 2;
        m_countRect = QRect(QPoint((w - c.width()) / 2, top), c);
        m_extraRect = QRect(QPoint((w - e.width()) / 2, top + c.height()), e);
    } else {
        m_countRect = QRect(QPoint((w - c.width()) / 2, (h - c.height()) / 2), c);
        m_extraRect = QRect(m_countRect.bottomLeft() + QPoint(0, 1), QSize());
    }
    update();
}

void ucKachel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QColor back = colorref::toQColor(m_backColor);
    p.fillRect(rect(), back);
    // The frame: a line round the tile, broken by the caption at its top.
    const QFontMetrics fm = fontMetrics();
    const int titleY = fm.height() / 2;
    p.setPen(palette().color(QPalette::Mid));
    // The top line runs through the middle of the caption's height. drawRect reaches one pixel
    // further right and down than its rectangle, hence the extra -1: in a width of 100 the side
    // lines are at 1 and 98.
    p.drawRect(rect().adjusted(FrameInset, titleY, -FrameInset - 1, -FrameInset - 1));
    if (!m_caption.isEmpty()) {
        const QRect title(8, 0, fm.horizontalAdvance(m_caption) + 4, fm.height());
        p.fillRect(title, back);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(title, Centred, m_caption);
    }
    p.setPen(palette().color(QPalette::WindowText));
    if (m_backStyleNumber == 1)
        p.fillRect(m_countRect, colorref::toQColor(m_backColorCounter));
    p.setFont(m_countFont);
    p.drawText(m_countRect, Centred, m_text);
    if (!m_addText.isEmpty()) {
        p.setFont(font());
        p.drawText(m_extraRect, Centred, m_addText);
    }
}

void ucKachel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutLabels();
}

void ucKachel::mouseMoveEvent(QMouseEvent *event)
{
    // Pointer events over the extra text are not passed on.
    if (!m_extraRect.contains(event->position().toPoint()))
        emit MouseMove();
    QWidget::mouseMoveEvent(event);
}
