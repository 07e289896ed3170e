/*
 * Paints a rectangular border and nothing inside it; the setters store colour or width and request
 * the repaint that paintEvent carries out.
 */
#include "FrameShape.h"

#include <QPainter>

FrameShape::FrameShape(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // No background is erased, so what lies beneath shows inside the border.
    setAttribute(Qt::WA_NoSystemBackground);
}

void FrameShape::setBorderColor(const QColor &colour)
{
    m_borderColor = colour;
    update();
}

void FrameShape::setBorderWidth(int width)
{
    m_borderWidth = qMax(0, width);
    update();
}

void FrameShape::paintEvent(QPaintEvent *)
{
    if (m_borderWidth <= 0)
        return;
    QPainter p(this);
    // The line lies inside the rectangle, as a solid border does.
    const int w = m_borderWidth;
    const QRect r = rect();
    p.fillRect(QRect(r.left(), r.top(), r.width(), w), m_borderColor);
    // bottom() is top + height - 1, hence the + 1: height 100 and width 3 start this strip at 97.
    p.fillRect(QRect(r.left(), r.bottom() - w + 1, r.width(), w), m_borderColor);
    p.fillRect(QRect(r.left(), r.top(), w, r.height()), m_borderColor);
    p.fillRect(QRect(r.right() - w + 1, r.top(), w, r.height()), m_borderColor);
}
