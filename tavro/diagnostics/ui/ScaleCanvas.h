#pragma once

#include "UserScale.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QWidget>

// A picture area for the charts: it keeps what was drawn (in an image of the
// screen's device pixels, so lines and boxes stay crisp on HiDPI screens)
// and draws in the user-scale coordinates set by setScale. A resize starts
// with an empty picture and announces itself, so the owner draws again.
class ScaleCanvas : public QWidget
{
    Q_OBJECT

public:
    explicit ScaleCanvas(QWidget *parent = nullptr);

    // The left, top, right and bottom edges in user units.
    void setScale(double left, double top, double right, double bottom);
    const UserScale &scale() const { return m_scale; }

    void setBackground(const QColor &colour);
    QColor background() const { return m_background; }

    // Empties the picture (background colour).
    void cls();
    // A filled box without outline, and a filled box with an outline one
    // device pixel wide (rounded to the screen's ratio).
    void fillBox(double x1, double y1, double x2, double y2, const QColor &fill);
    void box(double x1, double y1, double x2, double y2, const QColor &fill, const QColor &outline);
    // A polyline through points in logical pixels of the widget.
    void polyline(const QList<QPoint> &points, const QColor &colour);
    // A line between two user points, a point (a dot as wide as the pen) and
    // a text whose top left corner is at a user point; pen widths and text
    // offsets in logical pixels.
    void line(double x1, double y1, double x2, double y2, const QColor &colour, int width = 1);
    void point(double x, double y, const QColor &colour, int width = 1);
    void text(double x, double y, const QString &text, const QColor &colour, bool bold = false,
              QPoint offset = {});
    // The size of a text in logical pixels, in the canvas's font.
    QSize textSize(const QString &text, bool bold = false) const;

    // The picture as drawn (device pixels), for tests and screenshots.
    const QImage &picture() const { return m_image; }
    // Device pixels per logical pixel.
    qreal ratio() const { return m_ratio; }

signals:
    void resized();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void makeImage();
    void ensureImage();

    UserScale m_scale;
    QImage m_image;
    QColor m_background = Qt::black;
    qreal m_ratio = 1;
};
