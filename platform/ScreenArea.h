#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// The one rule that keeps a window on the screen, for both programs: its
// frame moved wholly into the screen's available area.
namespace screenarea {

// Where the frame `outer` goes so that it lies wholly in `area`: moved as
// little as that takes, never resized; a frame larger than the area keeps
// its top-left corner (and so its title bar) in it.
QPoint keptInside(const QRect &outer, const QRect &area);

// A frame handed over from outside, as the window can take it: its size cut
// to the area's but never below `smallest` (the smallest frame the window
// can have, which is what it gets for a smaller size), then moved by
// keptInside. So the window's real frame lies wholly in the area unless
// even its smallest frame is larger.
QRect fittedInside(const QRect &outer, const QSize &smallest, const QRect &area);

} // namespace screenarea
