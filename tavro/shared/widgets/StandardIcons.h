#pragma once

#include <QIcon>
#include <QStyle>

// The style's standard icons, each made once per style. A style makes a
// standard icon anew on every ask, reading and decoding its picture files,
// and the windows ask for the same few each time they are built; the icons
// made are kept by an object the style owns, so they go with the style.
namespace standardicons {

QIcon icon(QStyle *style, QStyle::StandardPixmap which);

} // namespace standardicons
