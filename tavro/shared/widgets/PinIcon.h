#pragma once

#include <QIcon>

class QAbstractButton;

// The picture of the pin boxes ("stay on top", "keep window open"): a pin
// lying down while the box is clear and standing while it is ticked, drawn
// here so no image file has to ship.
namespace pinicon {

QIcon pinIcon();
// Makes `button` a push-like, checkable pin button with `toolTip`.
void makePinButton(QAbstractButton *button, const QString &toolTip);

} // namespace pinicon
