#pragma once

#include <QString>

namespace testsupport {

// Asks the window manager of the X display `display` (":5") to close
// `window` (its id in decimal, as xdotool names it), as the window's close
// box does: the _NET_CLOSE_WINDOW message to the root window, which the
// window manager answers with the close request to the window's program.
// False when the display could not be opened or the message not sent.
bool requestWindowClose(const QString &display, const QString &window);

} // namespace testsupport
