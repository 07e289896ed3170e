#pragma once

#include <QByteArray>
#include <QList>
#include <QtGui/qwindowdefs.h>

#include <optional>

// Properties of windows on the X window system, read through the
// application's own connection to it (Qt's xcb platform). Where the
// program has no X display (another platform, or Qt built without xcb)
// every answer is none and nothing is asked. For the application's
// thread only.
namespace x11props {

// The types a property can be asked for as: X's predefined atoms, whose
// numbers the protocol fixes.
enum class Type : quint32 { Any = 0, Atom = 4, Cardinal = 6, Window = 33, WmHints = 35 };

// A window's state for the window manager, ICCCM's WM_STATE.
enum class WmState : quint32 { Withdrawn = 0, Normal = 1, Iconic = 3 };

// The atom named `name` on the program's display: asked of the X server
// the first time and kept for the application's life, so a check that
// runs often costs no round trip for it.
std::optional<quint32> atom(const char *name);

// Up to `most` 32-bit values of the property `name` of `window`, of type
// `type` (any type with Type::Any); none when the window has no such
// property, it is of another type or not of 32-bit values, or the window
// is gone.
std::optional<QList<quint32>> values(WId window, const char *name, int most, Type type = Type::Any);

// Writes `values` as the property `name` of `window`, of type `type`, in
// place of what it held; false where there is no X display to write to.
bool setValues(WId window, const char *name, Type type, const QList<quint32> &values);

// The same, of type CARDINAL (numbers: _NET_FRAME_EXTENTS, _NET_WORKAREA).
std::optional<QList<quint32>> cardinals(WId window, const char *name, int most);

// The state the window manager gives `window` in WM_STATE; none when the
// property is absent (no manager has taken the window, or it let it go by
// removing the property).
std::optional<WmState> wmState(WId window);

// Whether the native event `message` (of a native event filter, of type
// `eventType`) tells that the property `name` of `window` changed or was
// deleted.
bool propertyChanged(const QByteArray &eventType, const void *message, WId window,
                     const char *name);

// The root window of the screen `window` is on.
std::optional<WId> rootOf(WId window);

// Whether a window manager runs on the screen `window` is on: one owns the
// screen's WM_Sn selection (ICCCM), or the root names a check window that
// exists and names itself (_NET_SUPPORTING_WM_CHECK, EWMH: a name left by
// a manager that ended does not count); none without an X display to ask.
std::optional<bool> windowManagerRuns(WId window);

} // namespace x11props
