#include "ScaleCanvas.h"

#include <QPainter>
#include <QResizeEvent>

#include <cmath>

ScaleCanvas::ScaleCanvas(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    makeImage();
}

void ScaleCanvas::makeImage()
{
    m_ratio = devicePixelRatioF();
    const QSize device(int(std::lround(width() * m_ratio)), int(std::lround(height() * m_ratio)));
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
    if (!qFuzzyCompare(ratio, m_ratio) || device.expandedTo({1, 1}) != m_image.size())
        makeImage();
}

void ScaleCanvas::setScale(double left, double top, double right, double bottom)
{
    m_scale.setScale(left, top, right, bottom);
}

void ScaleCanvas::setBackground(const QColor &colour)
{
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
    const QRect r = m_scale.box(x1, y1, x2, y2);
    if (r.isEmpty() || !r.intersects(m_image.rect()))
        return;
    QPainter p(&m_image);
    p.fillRect(r & m_image.rect(), fill);
    const int w = qMax(1, int(std::lround(m_ratio)));
    p.fillRect(QRect(r.left(), r.top(), r.width(), qMin(w, r.height())), outline);
    p.fillRect(QRect(r.left(), r.bottom() - w + 1, r.width(), qMin(w, r.height())), outline);
    p.fillRect(QRect(r.left(), r.top(), qMin(w, r.width()), r.height()), outline);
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
    pen.setCosmetic(true);
    p.setPen(pen);
    p.drawPolyline(points.constData(), int(points.size()));
    update();
}

void ScaleCanvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(QRectF(QPointF(0, 0), QSizeF(size())), m_image);
}

void ScaleCanvas::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    makeImage();
    emit resized();
}
