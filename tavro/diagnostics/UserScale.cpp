/*
 * Converts between the caller's units and device pixels, in both directions. The device size must
 * be set before mapping, since a default QSize is -1 by -1. map() rounds what mapF() computes, and
 * box() builds on map().
 */
#include "UserScale.h"

#include <cmath>

void UserScale::setScale(double left, double top, double right, double bottom)
{
    m_left = left;
    m_top = top;
    m_right = right;
    m_bottom = bottom;
}

QPointF UserScale::mapF(double x, double y) const
{
    const double w = m_right - m_left;
    const double h = m_bottom - m_top;
    // A scale without extent maps to 0 instead of dividing by zero. A reversed axis needs no
    // special case: top 100, bottom 0 and y = 75 give -25 / -100, a quarter of the height.
    const double px = w == 0 ? 0 : (x - m_left) / w * m_size.width();
    const double py = h == 0 ? 0 : (y - m_top) / h * m_size.height();
    return {px, py};
}

QPoint UserScale::map(double x, double y) const
{
    const QPointF p = mapF(x, y);
    return {int(std::lround(p.x())), int(std::lround(p.y()))};
}

QRect UserScale::box(double x1, double y1, double x2, double y2) const
{
    const QPoint a = map(x1, y1);
    const QPoint b = map(x2, y2);
    // The corners may come in either order or on a reversed axis, so they are sorted after
    // mapping.
    const int l = qMin(a.x(), b.x());
    const int r = qMax(a.x(), b.x());
    const int t = qMin(a.y(), b.y());
    const int bt = qMax(a.y(), b.y());
    // Right and bottom edges are exclusive: a box from 0 to 1 and one from 1
    // to 2 meet without overlapping.
    return QRect(QPoint(l, t), QPoint(r - 1, bt - 1));
}

QPointF UserScale::unmap(QPointF p) const
{
    const double x =
        m_size.width() == 0 ? m_left : m_left + p.x() / m_size.width() * (m_right - m_left);
    const double y =
        m_size.height() == 0 ? m_top : m_top + p.y() / m_size.height() * (m_bottom - m_top);
    return {x, y};
}
