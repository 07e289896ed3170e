/*
 * Drawing calls paint at once into a QImage held in device pixels, and paintEvent merely copies
 * that image to the widget. User coordinates go through m_scale, whose device size makeImage sets
 * together with the image, so each drawing method calls ensureImage before it maps or paints.
 * Rebuilding the image discards the drawing, which is why resizeEvent emits resized for the owner
 * to draw again.
 */
#include "ScaleCanvas.h"

#include <QPainter>
#include <QResizeEvent>

#include <cmath>

ScaleCanvas::ScaleCanvas(QWidget *parent)
    : QWidget(parent)
{
    // Qt need not erase the widget first, because paintEvent covers all of it with an opaque
    // image.
    setAttribute(Qt::WA_OpaquePaintEvent);
    makeImage();
}

void ScaleCanvas::makeImage()
{
    m_ratio = devicePixelRatioF();
    const QSize device(int(std::lround(width() * m_ratio)), int(std::lround(height() * m_ratio)));
    // At least 1x1, since a QPainter cannot paint on a null image.
    m_image = QImage(device.expandedTo({1, 1}), QImage::Format_RGB32);
    m_image.fill(m_background);
    m_scale.setDeviceSize(device);
}

void ScaleCanvas::ensureImage()
{
    // A hidden widget gets its resize event only when shown; drawing
    // follows its size at once.
    const qreal ratio = devicePixelRatioF();
    const QSize device(int(std::lround(width() * ratio)), int(std::lround(height() * ratio)));
    // The same 1x1 minimum as in makeImage; without it an empty widget would never match and would
    // lose its picture on each call.
    if (!qFuzzyCompare(ratio, m_ratio) || device.expandedTo({1, 1}) != m_image.size())
        makeImage();
}

void ScaleCanvas::setScale(double left, double top, double right, double bottom)
{
    m_scale.setScale(left, top, right, bottom);
}

void ScaleCanvas::setBackground(const QColor &colour)
{
    // Shows only after the next cls or image rebuild.
    m_background = colour;
}

void ScaleCanvas::cls()
{
    ensureImage();
    m_image.fill(m_background);
    update();
}

void ScaleCanvas::fillBox(double x1, double y1, double x2, double y2, const QColor &fill)
{
    ensureImage();
    const QRect r = m_scale.box(x1, y1, x2, y2) & m_image.rect();
    if (r.isEmpty())
        return;
    QPainter p(&m_image);
    p.fillRect(r, fill);
    update();
}

void ScaleCanvas::box(double x1, double y1, double x2, double y2, const QColor &fill,
                      const QColor &outline)
{
    ensureImage();
    // Left unclipped, so an edge outside the image stays outside instead of being drawn along the
    // canvas border.
    const QRect r = m_scale.box(x1, y1, x2, y2);
    if (r.isEmpty() || !r.intersects(m_image.rect()))
        return;
    QPainter p(&m_image);
    p.fillRect(r & m_image.rect(), fill);
    const int w = qMax(1, int(std::lround(m_ratio)));
    p.fillRect(QRect(r.left(), r.top(), r.width(), qMin(w, r.height())), outline);
    p.fillRect(QRect(r.left(), r.bottom() - w + 1, r.width(), qMin(w, r.height())), outline);
    p.fillRect(QRect(r.left(), r.top(), qMin(w, r.width()), r.height()), outline);
    // QRect::right() is the last column inside: with right 29 and w 2 the strip starts at 28 and
    // covers 28 and 29.
    p.fillRect(QRect(r.right() - w + 1, r.top(), qMin(w, r.width()), r.height()), outline);
    update();
}

void ScaleCanvas::polyline(const QList<QPoint> &points, const QColor &colour)
{
    if (points.size() < 2)
        return;
    ensureImage();
    QPainter p(&m_image);
    p.scale(m_ratio, m_ratio);
    QPen pen(colour);
    // Cosmetic keeps the pen one device pixel wide despite the painter's scaling.
    pen.setCosmetic(true);
    p.setPen(pen);
    p.drawPolyline(points.constData(), int(points.size()));
    update();
}

void ScaleCanvas::line(double x1, double y1, double x2, double y2, const QColor &colour, int width)
{
    ensureImage();
    QPainter p(&m_image);
    p.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(colour);
    // This painter is unscaled, so the width is converted here: 3 at ratio 2 gives 6.
    pen.setWidthF(qMax(1.0, width * m_ratio));
    p.setPen(pen);
    p.drawLine(m_scale.mapF(x1, y1), m_scale.mapF(x2, y2));
    update();
}

void ScaleCanvas::point(double x, double y, const QColor &colour, int width)
{
    ensureImage();
    QPainter p(&m_image);
    const double w = qMax(1.0, width * m_ratio);
    const QPointF c = m_scale.mapF(x, y);
    p.fillRect(QRectF(c.x() - w / 2, c.y() - w / 2, w, w), colour);
    update();
}

void ScaleCanvas::text(double x, double y, const QString &text, const QColor &colour, bool bold,
                       QPoint offset)
{
    ensureImage();
    QPainter p(&m_image);
    QFont f = font();
    f.setBold(bold);
    p.setFont(f);
    p.setPen(colour);
    // Back to logical pixels, as the offset and the scaled painter expect.
    const QPointF at = m_scale.mapF(x, y) / m_ratio + QPointF(offset);
    p.scale(m_ratio, m_ratio);
    const QFontMetrics m(f);
    // drawText takes the baseline; adding the ascent puts the text's top at y.
    p.drawText(QPointF(at.x(), at.y() + m.ascent()), text);
    update();
}

QSize ScaleCanvas::textSize(const QString &text, bool bold) const
{
    QFont f = font();
    f.setBold(bold);
    const QFontMetrics m(f);
    return {m.horizontalAdvance(text), m.height()};
}

void ScaleCanvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(QRectF(QPointF(0, 0), QSizeF(size())), m_image);
}

void ScaleCanvas::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Before the signal, so that slots draw into the new image.
    makeImage();
    emit resized();
}
