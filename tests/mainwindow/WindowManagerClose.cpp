#include "WindowManagerClose.h"

// Xlib's macros (None, Bool, Status) stay in this file.
#include <X11/Xlib.h>

namespace testsupport {

bool requestWindowClose(const QString &display, const QString &window)
{
    bool numeric = false;
    const ::Window target = ::Window(window.toULongLong(&numeric));
    if (!numeric)
        return false;
    ::Display *connection = XOpenDisplay(display.toLocal8Bit().constData());
    if (!connection)
        return false;
    // Source 2: a request of the operator's (a pager or task bar), which the
    // window manager carries out as a click on the close box.
    constexpr long OperatorsRequest = 2;
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = target;
    message.xclient.message_type = XInternAtom(connection, "_NET_CLOSE_WINDOW", False);
    message.xclient.format = 32;
    message.xclient.data.l[0] = CurrentTime;
    message.xclient.data.l[1] = OperatorsRequest;
    const Status sent = XSendEvent(connection, DefaultRootWindow(connection), False,
                                   SubstructureRedirectMask | SubstructureNotifyMask, &message);
    XSync(connection, False);
    XCloseDisplay(connection);
    return sent != 0;
}

} // namespace testsupport
