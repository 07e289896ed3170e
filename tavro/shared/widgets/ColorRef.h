#pragma once

#include <QColor>
#include <QtGlobal>

// Colours travel through the program's interfaces as 32-bit RGB values with
// red in the low byte (red + green * 256 + blue * 65536), the form settings
// files and callers were written in. These convert at the widget boundary.
namespace colorref {

QColor toQColor(qint32 rgb);
qint32 fromQColor(const QColor &colour);

// The system colour of the given classic system-colour number (0 scroll bar,
// 1 desktop, 2 active caption, … 5 window, 8 window text, 15 button face, …),
// taken from the application palette; -1 for numbers without a colour.
qint32 sysColor(int index);

} // namespace colorref
