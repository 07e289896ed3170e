#pragma once

#include <QPoint>
#include <QRect>

// The one rule that keeps a window on the screen, for both programs: its
// frame moved wholly into the screen's available area.
namespace screenarea {

// Where the frame `outer` goes so that it lies wholly in `area`: moved as
// little as that takes, never resized; a frame larger than the area keeps
// its top-left corner (and so its title bar) in it.
QPoint keptInside(const QRect &outer, const QRect &area);

} // namespace screenarea
