#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcessEnvironment>
#include <QString>
#include <QtGui/qtguiglobal.h>

#if QT_CONFIG(xcb)
#include <poll.h>
#include <xcb/xcb.h>
#endif

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace testsupport {

// Whether the program that owns the X window `window` (a decimal id, as
// xdotool names it) on the display of `env` has handled every event the
// window system sent it before the call: the window manager's ping
// (_NET_WM_PING) is answered as the program comes to it in its queue of X
// events, and a second ping, sent once the first is answered, comes to it
// only after the program has also dealt with what that turn of its event
// loop left to do (an exposure, a move, and the requests they make). What the
// program asked of the window manager then is on its way to the manager
// before anything the test asks afterwards. Where Qt has no X11 platform
// there is no program on an X display to ask, and the answer is no.
inline bool programCaughtUp(const QProcessEnvironment &env, const QString &window, int ms)
{
#if QT_CONFIG(xcb)
    const QByteArray display = env.value(QStringLiteral("DISPLAY")).toLocal8Bit();
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t *)> c(
        xcb_connect(display.constData(), nullptr), xcb_disconnect);
    if (xcb_connection_has_error(c.get()))
        return false;
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c.get())).data;
    bool ok = false;
    const uint32_t id = window.toUInt(&ok);
    if (!screen || !ok)
        return false;
    // The answer goes to the root with the structure mask.
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c.get(), screen->root, XCB_CW_EVENT_MASK, &mask);
    const auto atom = [&](const char *name) -> xcb_atom_t {
        const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(
                c.get(), xcb_intern_atom(c.get(), 0, uint16_t(std::strlen(name)), name), nullptr),
            &std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    };
    const xcb_atom_t protocols = atom("WM_PROTOCOLS");
    const xcb_atom_t ping = atom("_NET_WM_PING");
    if (protocols == XCB_ATOM_NONE || ping == XCB_ATOM_NONE)
        return false;

    const QDeadlineTimer deadline(ms);
    // The ping's time field carries a number of its own, so that its answer
    // is told from any other.
    constexpr uint32_t FirstMark = 0x7e57'0001;
    for (uint32_t mark = FirstMark; mark < FirstMark + 2; ++mark) {
        xcb_client_message_event_t event;
        std::memset(&event, 0, sizeof event);
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = id;
        event.type = protocols;
        event.data.data32[0] = ping;
        event.data.data32[1] = mark;
        event.data.data32[2] = id;
        xcb_send_event(c.get(), 0, id, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char *>(&event));
        xcb_flush(c.get());
        bool answered = false;
        while (!answered) {
            while (xcb_generic_event_t *e = xcb_poll_for_event(c.get())) {
                if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                    const auto *m = reinterpret_cast<const xcb_client_message_event_t *>(e);
                    answered = answered || (m->type == protocols && m->data.data32[0] == ping &&
                                            m->data.data32[1] == mark);
                }
                std::free(e);
            }
            if (answered)
                break;
            if (xcb_connection_has_error(c.get()) || deadline.hasExpired())
                return false;
            pollfd fd{xcb_get_file_descriptor(c.get()), POLLIN, 0};
            ::poll(&fd, 1, int(deadline.remainingTime()));
        }
    }
    return true;
#else
    Q_UNUSED(env);
    Q_UNUSED(window);
    Q_UNUSED(ms);
    return false;
#endif
}

} // namespace testsupport
