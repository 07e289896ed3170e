/*
 * Reads and writes 32-bit window properties over Qt's own xcb connection and answers questions
 * about the window manager from them. A call first gets the connection, then turns a name into an
 * atom through a cache, then sends its request; readers wait for the reply, while setValues() only
 * flushes. Without xcb a second set of functions answers none or false. The last two functions
 * serve both builds, since they rest on values() alone.
 */
#include "X11Properties.h"

#include <QGuiApplication>
#include <QHash>
#include <QObject>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

#include <cstdlib>
#include <memory>

namespace x11props {

#if QT_CONFIG(xcb)

namespace {

// What xcb allocates for a reply or an error is freed with free().
struct Free
{
    void operator()(void *p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, Free>;

// The top bit of response_type marks an event that a client sent with SendEvent; the lower seven
// bits hold the event code.
constexpr quint8 SentEventBit = 0x80;

// The atoms looked up so far: a child of the application, so they are
// kept as long as its connection to the display lives, and no longer.
class AtomCache : public QObject
{
public:
    // The object name under which atomCache() finds the cache again among the application's
    // children.
    static constexpr char Name[] = "x11props atoms";

    QHash<QByteArray, xcb_atom_t> atoms;
};

QGuiApplication *application()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance());
}

xcb_connection_t *connection()
{
    const QGuiApplication *app = application();
    // Null when Qt runs on a platform other than X11, so callers stop before any request.
    const auto *x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Finds the cache or makes it on first use. It uses the application unchecked, so call it only
// after connection() has given a connection, as atom() does.
AtomCache *atomCache()
{
    QGuiApplication *app = application();
    const QLatin1String name(AtomCache::Name);
    // The class has no Q_OBJECT, so findChild() can't search for its type: the name finds a
    // QObject and dynamic_cast confirms what it is.
    if (auto *cache =
            dynamic_cast<AtomCache *>(app->findChild<QObject *>(name, Qt::FindDirectChildrenOnly)))
        return cache;
    auto *cache = new AtomCache;
    cache->setObjectName(name);
    cache->setParent(app);
    return cache;
}

} // namespace

std::optional<quint32> atom(const char *name)
{
    xcb_connection_t *c = connection();
    if (!c)
        return std::nullopt;
    AtomCache *cache = atomCache();
    const QByteArray key(name);
    const auto kept = cache->atoms.constFind(key);
    if (kept != cache->atoms.cend())
        return *kept;
    // The 0 is only_if_exists: the server creates an atom for a name not used so far, rather than
    // answering that there is none.
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, quint16(key.size()), key.constData()), nullptr));
    // A failure isn't cached, so the next call asks the server again.
    if (!reply || reply->atom == XCB_ATOM_NONE)
        return std::nullopt;
    cache->atoms.insert(key, reply->atom);
    return reply->atom;
}

std::optional<QList<quint32>> values(WId window, const char *name, int most, Type type)
{
    xcb_connection_t *c = connection();
    const std::optional<quint32> property = c ? atom(name) : std::nullopt;
    if (!property || most < 0)
        return std::nullopt;
    xcb_generic_error_t *error = nullptr;
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c,
        xcb_get_property(c, 0, xcb_window_t(window), *property, xcb_atom_t(type), 0, quint32(most)),
        &error));
    // A window that is gone is no fault here: its error is not reported on.
    std::free(error);
    // The server answers type None for an absent property, and the real type without data when
    // another type was asked for. Format 32 is what makes the cast to quint32 below valid.
    if (!reply || reply->type == XCB_ATOM_NONE || reply->format != 32 ||
        (type != Type::Any && reply->type != xcb_atom_t(type)))
        return std::nullopt;
    // The length is in bytes: 12 bytes give a count of 3.
    const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(quint32));
    const auto *v = static_cast<const quint32 *>(xcb_get_property_value(reply.get()));
    return QList<quint32>(v, v + qMin(count, most));
}

bool setValues(WId window, const char *name, Type type, const QList<quint32> &values)
{
    xcb_connection_t *c = connection();
    const std::optional<quint32> property = c ? atom(name) : std::nullopt;
    if (!property)
        return false;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window), *property, xcb_atom_t(type),
                        32, quint32(values.size()), values.constData());
    // xcb buffers requests, so without the flush the change could wait for a later one. True means
    // the request was passed on; the server's verdict isn't read.
    xcb_flush(c);
    return true;
}

bool propertyChanged(const QByteArray &eventType, const void *message, WId window, const char *name)
{
    if (eventType != "xcb_generic_event_t" || !message)
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // For example, 0x9C is a sent event: without the top bit it is 0x1C, or 28, the code of
    // PropertyNotify.
    if ((event->response_type & ~SentEventBit) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto *notify = static_cast<const xcb_property_notify_event_t *>(message);
    if (notify->window != xcb_window_t(window))
        return false;
    // Looked up last, so that events of other kinds or windows cost no lookup.
    const std::optional<quint32> property = atom(name);
    return property && notify->atom == *property;
}

std::optional<WId> rootOf(WId window)
{
    xcb_connection_t *c = connection();
    if (!c)
        return std::nullopt;
    xcb_generic_error_t *error = nullptr;
    const Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, xcb_window_t(window)), &error));
    std::free(error);
    if (!tree)
        return std::nullopt;
    return WId(tree->root);
}

std::optional<bool> windowManagerRuns(WId window)
{
    xcb_connection_t *c = connection();
    const std::optional<WId> root = rootOf(window);
    if (!c || !root)
        return std::nullopt;
    // The screen's number: its place among the display's roots.
    int screen = 0;
    // Counts the roots before the matching one: a window on the second screen leaves `screen` at
    // 1, and the selection asked for is WM_S1.
    for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
         it.rem && it.data->root != xcb_window_t(*root); xcb_screen_next(&it))
        ++screen;
    const std::optional<quint32> selection =
        atom(QByteArray("WM_S" + QByteArray::number(screen)).constData());
    if (!selection)
        return std::nullopt;
    const Reply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
        c, xcb_get_selection_owner(c, xcb_atom_t(*selection)), nullptr));
    if (!owner)
        return std::nullopt;
    if (owner->owner != XCB_WINDOW_NONE)
        return true;
    // A manager that owns no selection: its check window names itself
    // (EWMH). One left on the root by a manager that ended is gone, or is
    // another's now.
    constexpr char Check[] = "_NET_SUPPORTING_WM_CHECK";
    const std::optional<QList<quint32>> check = values(*root, Check, 1, Type::Window);
    if (!check || check->isEmpty())
        return false;
    // Asks the named window for the same property. If the root says 0x400001, that window must say
    // 0x400001 as well; if it is gone, values() gives none and the answer is false.
    const std::optional<QList<quint32>> itself = values(check->first(), Check, 1, Type::Window);
    return itself && !itself->isEmpty() && itself->first() == check->first();
}

#else

std::optional<quint32> atom(const char *)
{
    return std::nullopt;
}

std::optional<QList<quint32>> values(WId, const char *, int, Type)
{
    return std::nullopt;
}

bool setValues(WId, const char *, Type, const QList<quint32> &)
{
    return false;
}

bool propertyChanged(const QByteArray &, const void *, WId, const char *)
{
    return false;
}

std::optional<WId> rootOf(WId)
{
    return std::nullopt;
}

std::optional<bool> windowManagerRuns(WId)
{
    return std::nullopt;
}

#endif

std::optional<QList<quint32>> cardinals(WId window, const char *name, int most)
{
    return values(window, name, most, Type::Cardinal);
}

std::optional<WmState> wmState(WId window)
{
    // ICCCM: the state, then the icon window.
    const std::optional<QList<quint32>> state = values(window, "WM_STATE", 1);
    // A property can exist with no values, and first() needs at least one.
    if (!state || state->isEmpty())
        return std::nullopt;
    return WmState(state->first());
}

} // namespace x11props
