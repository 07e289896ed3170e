/*
 * Paints a two-pixel separator and pulls its own height back to two after a resize.
 */
#include "uc3DLinie.h"

#include <QPainter>
#include <QResizeEvent>

uc3DLinie::uc3DLinie(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize uc3DLinie::sizeHint() const
{
    return QSize(100, 2);
}

void uc3DLinie::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Whatever height the host gives it, the line is two pixels high.
    if (height() != 2)
        resize(width(), 2);
    update();
}

void uc3DLinie::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Light));
    p.setPen(palette().color(QPalette::Dark));
    // Ends one pixel short: at width 10 the dark row covers 0 to 8 and pixel 9 stays light.
    if (width() > 1)
        p.drawLine(0, 0, width() - 2, 0);
}
