// A window manager whose steps a test chooses, for the orders and answers
// real managers give only now and then:
//   scripted_window_manager [--late-extents] [--same-extents] [--refuse]
// It manages the screen without frames of its own (the frame's measures are
// only written, _NET_FRAME_EXTENTS, as a reparenting manager writes them),
// maps a window asking to be maximised over the whole screen with the
// maximised measures, and makes it normal on the extended hints' request
// (wmctrl -b remove,maximized_vert,maximized_horz) as openbox does: the
// normal state first, then the window back at its normal inside (its place,
// then its size), then the normal measures. It prints "ready" once it manages the screen.
//
// --late-extents: the normal measures are written only once the program
//   has handled the manager's first steps (three settles, see below: the
//   program answers a ping as it reads the window system's events, and it
//   delivers the events it read to its windows once it has read all that
//   came).
// --same-extents: the normal measures are those of the maximised window
//   (written all the same).
// --refuse: each request to move or resize a window made normal is answered
//   with a frame 10 px further up and left than asked.
//
// It prints "settled <requests>" once the program has handled everything
// the manager did (two ping round trips with no request in between) after
// it mapped a window maximised, and again after it made it normal; from
// then on it prints "request <window> <x> <y> <width> <height>" for each
// request of that window, and <requests> counts them.

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Free
{
    void operator()(void *p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, Free>;

// left, right, top, bottom, as _NET_FRAME_EXTENTS lists them
using Extents = std::vector<uint32_t>;
const Extents MaximisedExtents = {0, 0, 19, 0};
const Extents NormalExtents = {1, 1, 20, 5};
constexpr int RefusedShift = 10;
// Settles before the late measures: the program reads the events that came
// while it was reading on in the same pass, so one settle can end before it
// has handed the first steps to its windows; one of several hardly.
constexpr int LateSettles = 3;

struct Window
{
    int16_t x = 0, y = 0;
    uint16_t width = 1, height = 1; // the normal inside
    bool maximised = false;
};

class Manager
{
public:
    Manager(xcb_connection_t *c, xcb_screen_t *screen, bool lateExtents, bool sameExtents,
            bool refuse)
        : m_c(c)
        , m_screen(screen)
        , m_root(screen->root)
        , m_lateExtents(lateExtents)
        , m_normalExtents(sameExtents ? MaximisedExtents : NormalExtents)
        , m_refuse(refuse)
    {}

    bool start()
    {
        const uint32_t mask =
            XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        Reply<xcb_generic_error_t> error(xcb_request_check(
            m_c, xcb_change_window_attributes_checked(m_c, m_root, XCB_CW_EVENT_MASK, &mask)));
        if (error) {
            std::fprintf(stderr, "another window manager runs\n");
            return false;
        }
        const xcb_window_t check = xcb_generate_id(m_c);
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, check, m_root, -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        setWindows(m_root, "_NET_SUPPORTING_WM_CHECK", {check});
        setWindows(check, "_NET_SUPPORTING_WM_CHECK", {check});
        const std::string name = "scripted";
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, check, atom("_NET_WM_NAME"),
                            atom("UTF8_STRING"), 8, uint32_t(name.size()), name.data());
        std::vector<uint32_t> supported;
        for (const char *n : {"_NET_SUPPORTED", "_NET_SUPPORTING_WM_CHECK", "_NET_WM_STATE",
                              "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ",
                              "_NET_FRAME_EXTENTS", "_NET_WORKAREA"})
            supported.push_back(atom(n));
        setAtoms(m_root, "_NET_SUPPORTED", supported);
        setCardinals(m_root, "_NET_WORKAREA",
                     {0, 0, m_screen->width_in_pixels, m_screen->height_in_pixels});
        xcb_flush(m_c);
        say("ready");
        return true;
    }

    int run()
    {
        while (Reply<xcb_generic_event_t> event{xcb_wait_for_event(m_c)}) {
            switch (event->response_type & ~0x80) {
            case XCB_MAP_REQUEST:
                mapRequest(reinterpret_cast<xcb_map_request_event_t *>(event.get()));
                break;
            case XCB_CONFIGURE_REQUEST:
                configureRequest(reinterpret_cast<xcb_configure_request_event_t *>(event.get()));
                break;
            case XCB_CLIENT_MESSAGE:
                clientMessage(reinterpret_cast<xcb_client_message_event_t *>(event.get()));
                break;
            case XCB_DESTROY_NOTIFY:
                m_windows.erase(
                    reinterpret_cast<xcb_destroy_notify_event_t *>(event.get())->window);
                break;
            default:
                break;
            }
            xcb_flush(m_c);
        }
        return 0;
    }

private:
    xcb_atom_t atom(const char *name)
    {
        const auto kept = m_atoms.find(name);
        if (kept != m_atoms.end())
            return kept->second;
        Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            m_c, xcb_intern_atom(m_c, 0, uint16_t(std::strlen(name)), name), nullptr));
        const xcb_atom_t a = reply ? reply->atom : XCB_ATOM_NONE;
        m_atoms[name] = a;
        return a;
    }

    void setValues(xcb_window_t w, const char *name, xcb_atom_t type,
                   const std::vector<uint32_t> &values)
    {
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, w, atom(name), type, 32,
                            uint32_t(values.size()), values.data());
    }
    void setWindows(xcb_window_t w, const char *name, const std::vector<uint32_t> &v)
    {
        setValues(w, name, XCB_ATOM_WINDOW, v);
    }
    void setAtoms(xcb_window_t w, const char *name, const std::vector<uint32_t> &v)
    {
        setValues(w, name, XCB_ATOM_ATOM, v);
    }
    void setCardinals(xcb_window_t w, const char *name, const std::vector<uint32_t> &v)
    {
        setValues(w, name, XCB_ATOM_CARDINAL, v);
    }

    static void say(const std::string &line)
    {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }

    void configure(xcb_window_t w, int x, int y, int width, int height)
    {
        const uint32_t values[] = {uint32_t(x), uint32_t(y), uint32_t(width), uint32_t(height)};
        xcb_configure_window(m_c, w,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                 XCB_CONFIG_WINDOW_HEIGHT,
                             values);
    }

    bool maximisedAsked(xcb_window_t w)
    {
        Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            m_c, xcb_get_property(m_c, 0, w, atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 32),
            nullptr));
        if (!reply || reply->format != 32)
            return false;
        const auto *v = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
        const int n = xcb_get_property_value_length(reply.get()) / 4;
        bool vert = false, horz = false;
        for (int i = 0; i < n; ++i) {
            vert = vert || v[i] == atom("_NET_WM_STATE_MAXIMIZED_VERT");
            horz = horz || v[i] == atom("_NET_WM_STATE_MAXIMIZED_HORZ");
        }
        return vert && horz;
    }

    // The window's present place and inside, where the server still knows it.
    void readGeometry(xcb_window_t id, Window &window)
    {
        if (Reply<xcb_get_geometry_reply_t> g{
                xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, id), nullptr)}) {
            window.x = g->x;
            window.y = g->y;
            window.width = g->width;
            window.height = g->height;
        }
    }

    void mapRequest(const xcb_map_request_event_t *e)
    {
        Window &window = m_windows[e->window];
        readGeometry(e->window, window);
        window.maximised = maximisedAsked(e->window);
        if (window.maximised) {
            const Extents &m = MaximisedExtents;
            configure(e->window, int(m[0]), int(m[2]), m_screen->width_in_pixels - int(m[0] + m[1]),
                      m_screen->height_in_pixels - int(m[2] + m[3]));
            setCardinals(e->window, "_NET_FRAME_EXTENTS", m);
        } else {
            setCardinals(e->window, "_NET_FRAME_EXTENTS", NormalExtents);
        }
        setValues(e->window, "WM_STATE", atom("WM_STATE"), {1, XCB_WINDOW_NONE});
        xcb_map_window(m_c, e->window);
        if (window.maximised)
            settle(e->window);
    }

    void configureRequest(const xcb_configure_request_event_t *e)
    {
        const auto known = m_windows.find(e->window);
        Window current;
        if (known != m_windows.end())
            current = known->second;
        readGeometry(e->window, current);
        const int x = (e->value_mask & XCB_CONFIG_WINDOW_X) ? e->x : current.x;
        const int y = (e->value_mask & XCB_CONFIG_WINDOW_Y) ? e->y : current.y;
        const int width = (e->value_mask & XCB_CONFIG_WINDOW_WIDTH) ? e->width : current.width;
        const int height = (e->value_mask & XCB_CONFIG_WINDOW_HEIGHT) ? e->height : current.height;
        if (e->window != m_restored) {
            configure(e->window, x, y, width, height);
            return;
        }
        ++m_requests;
        say("request " + std::to_string(e->window) + ' ' + std::to_string(x) + ' ' +
            std::to_string(y) + ' ' + std::to_string(width) + ' ' + std::to_string(height));
        const int shift = m_refuse ? RefusedShift : 0;
        configure(e->window, x - shift, y - shift, width, height);
        settle(e->window);
    }

    void clientMessage(const xcb_client_message_event_t *e)
    {
        if (e->format != 32)
            return;
        if (e->type == atom("WM_PROTOCOLS") && e->data.data32[0] == atom("_NET_WM_PING")) {
            pong(e->data.data32[1]);
            return;
        }
        if (e->type != atom("_NET_WM_STATE"))
            return;
        const auto known = m_windows.find(e->window);
        constexpr uint32_t Remove = 0;
        if (known == m_windows.end() || !known->second.maximised || e->data.data32[0] != Remove)
            return;
        // Openbox's order: the state, the inside, the measures.
        Window &window = known->second;
        window.maximised = false;
        m_restored = e->window;
        m_requests = 0;
        setAtoms(e->window, "_NET_WM_STATE", {});
        // The place, then the size, as a reparenting manager's frame moves
        // and its inside is sized.
        const uint32_t place[] = {uint32_t(window.x), uint32_t(window.y)};
        xcb_configure_window(m_c, e->window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place);
        const uint32_t size[] = {window.width, window.height};
        xcb_configure_window(m_c, e->window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                             size);
        m_extentsDue = true;
        m_lateSettles = 0;
        if (!m_lateExtents)
            writeNormalExtents();
        settle(e->window);
    }

    void writeNormalExtents()
    {
        setCardinals(m_restored, "_NET_FRAME_EXTENTS", m_normalExtents);
        m_extentsDue = false;
    }

    // Two ping round trips with the program of `window`; a request in
    // between starts them again.
    void settle(xcb_window_t window)
    {
        m_settling = window;
        ++m_settle;
        m_pongs = 0;
        ping();
    }

    void ping()
    {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = m_settling;
        message.type = atom("WM_PROTOCOLS");
        message.data.data32[0] = atom("_NET_WM_PING");
        message.data.data32[1] = m_settle;
        message.data.data32[2] = m_settling;
        xcb_send_event(m_c, 0, m_settling, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char *>(&message));
    }

    void pong(uint32_t round)
    {
        if (round != m_settle)
            return;
        if (++m_pongs < 2) {
            ping();
            return;
        }
        if (m_extentsDue) {
            if (++m_lateSettles >= LateSettles)
                writeNormalExtents();
            settle(m_settling);
            return;
        }
        say("settled " + std::to_string(m_requests));
    }

    xcb_connection_t *m_c;
    xcb_screen_t *m_screen;
    xcb_window_t m_root;
    bool m_lateExtents;
    Extents m_normalExtents;
    bool m_refuse;
    std::map<std::string, xcb_atom_t> m_atoms;
    std::map<xcb_window_t, Window> m_windows;
    xcb_window_t m_restored = XCB_WINDOW_NONE;
    xcb_window_t m_settling = XCB_WINDOW_NONE;
    int m_requests = 0;
    bool m_extentsDue = false;
    int m_lateSettles = 0;
    uint32_t m_settle = 0;
    int m_pongs = 0;
};

} // namespace

int main(int argc, char **argv)
{
    bool late = false, same = false, refuse = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--late-extents")
            late = true;
        else if (a == "--same-extents")
            same = true;
        else if (a == "--refuse")
            refuse = true;
        else {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
    }
    int screenNumber = 0;
    xcb_connection_t *c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    Manager manager(c, screens.data, late, same, refuse);
    const int result = manager.start() ? manager.run() : 1;
    xcb_disconnect(c);
    return result;
}
