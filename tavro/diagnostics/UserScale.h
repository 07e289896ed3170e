#pragma once

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>

// The drawing coordinates of a picture area: the left, top, right and bottom
// edges in the caller's units (a y axis may grow upwards: top above bottom),
// mapped onto the area's device pixels. Boxes snap to whole device pixels so
// that neighbouring boxes share an edge and nothing blurs on HiDPI screens.
class UserScale
{
public:
    UserScale() = default;
    UserScale(double left, double top, double right, double bottom)
        : m_left(left)
        , m_top(top)
        , m_right(right)
        , m_bottom(bottom)
    {}

    void setScale(double left, double top, double right, double bottom);
    // The area in device pixels (logical size times the device pixel ratio).
    void setDeviceSize(QSize size) { m_size = size; }
    QSize deviceSize() const { return m_size; }

    // A point in user units to device pixels (unrounded), and rounded.
    QPointF mapF(double x, double y) const;
    QPoint map(double x, double y) const;
    // The box with corners (x1, y1) and (x2, y2): the device pixels it
    // covers, normalised (an empty box when both corners map to one pixel
    // column or row).
    QRect box(double x1, double y1, double x2, double y2) const;
    // Device pixels back to user units.
    QPointF unmap(QPointF devicePoint) const;

    double left() const { return m_left; }
    double top() const { return m_top; }
    double right() const { return m_right; }
    double bottom() const { return m_bottom; }

private:
    double m_left = 0;
    double m_top = 0;
    double m_right = 1;
    double m_bottom = 1;
    QSize m_size;
};
