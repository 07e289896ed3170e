/*
 * Clamps a window frame into a screen area; the size is settled first because the allowed
 * positions depend on it.
 */
#include "ScreenArea.h"

#include <algorithm>

namespace screenarea {

QPoint keptInside(const QRect &outer, const QRect &area)
{
    // QRect's right() is left + width - 1, hence the + 1; the max keeps clamp's bounds in order
    // for an oversized frame.
    return {
        std::clamp(outer.x(), area.left(), std::max(area.left(), area.right() + 1 - outer.width())),
        std::clamp(outer.y(), area.top(),
                   std::max(area.top(), area.bottom() + 1 - outer.height()))};
}

QRect fittedInside(const QRect &outer, const QSize &smallest, const QRect &area)
{
    QRect fitted(outer.topLeft(), outer.size().boundedTo(area.size()).expandedTo(smallest));
    fitted.moveTopLeft(keptInside(fitted, area));
    return fitted;
}

} // namespace screenarea
