/*
 * Paints a small pin in two poses and packs both into one icon, whose on and off states let a
 * checkable button switch pictures by itself.
 */
#include "PinIcon.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

constexpr int kSide = 16;

QPixmap drawPin(bool standing)
{
    QPixmap pixmap(kSide, kSide);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    if (!standing) {
        // Lying: needle to the left, head to the right.
        p.translate(kSide / 2.0, kSide / 2.0);
        // The turn is made about the centre of the square, so the lying pin stays inside the
        // pixmap.
        p.rotate(-90);
        p.translate(-kSide / 2.0, -kSide / 2.0);
    }
    p.setPen(QPen(Qt::darkGray, 1.2));
    p.drawLine(QPointF(8, 9), QPointF(8, 15));
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(200, 30, 30));
    p.drawRect(QRectF(5, 5, 6, 4));
    p.drawEllipse(QRectF(4, 1, 8, 5));
    return pixmap;
}

} // namespace

namespace pinicon {

QIcon pinIcon()
{
    QIcon icon;
    icon.addPixmap(drawPin(false), QIcon::Normal, QIcon::Off);
    icon.addPixmap(drawPin(true), QIcon::Normal, QIcon::On);
    return icon;
}

void makePinButton(QAbstractButton *button, const QString &toolTip)
{
    // Without this the button could not enter the checked state that shows the icon's On picture.
    button->setCheckable(true);
    button->setIcon(pinIcon());
    button->setIconSize(QSize(kSide, kSide));
    button->setToolTip(toolTip);
}

} // namespace pinicon
