#pragma once

#include <QObject>

#include <memory>

class QWidget;
class QWindow;

// How the program's windows stack under a window manager (X11).
//
// Every dialog-type window owned by the main window (the tool windows, the
// main window's busy window) and every modal box (message boxes, notices,
// the About box, file dialogs, the login and progress windows, with or
// without an owner) is transient for the program's window group:
// WM_TRANSIENT_FOR is the root window, which the extended window-manager
// hints define as transient for every window of the group. The window
// manager then keeps each of them above the main window, minimises a tool
// window alone (a window transient for the main window would take the main
// window and every other tool window with it), raises a window opened or
// brought back on top of the others, and, since a modal box is one of the
// same kind, raises a modal box above the tool windows; Qt hands the
// activation of a window that a modal box blocks on to the box, and the
// window manager raises the box again then, whatever the operator clicks.
//
// The owner is written before the window is mapped, each time it shows:
// Qt writes the window's transient parent into the property as it maps the
// window, so the transient parent is set to the group (the root window as a
// foreign window) as the window's show event arrives, which comes first. A
// window the manager had mapped with another owner would have been stacked
// by that one already.
//
// A window-modal box becomes application-modal: Qt blocks the windows of a
// window-modal box through its transient parent, which is no longer its
// owner. A non-modal window owned by a tool window (the bus window's busy
// window) or by a modal box keeps its owner: the window manager keeps it
// above that window, which it keeps in no order among the windows of the
// group, and a box does not block its own windows.
//
// One per program, made after the application object; it watches every
// window's showing through an event filter on the application. Elsewhere
// than on X11 it does nothing.
class WindowGroup : public QObject
{
public:
    WindowGroup();
    ~WindowGroup() override;

    WindowGroup(const WindowGroup &) = delete;
    WindowGroup &operator=(const WindowGroup &) = delete;

    // Whether `window` is kept transient for the group when it shows.
    static bool ofTheGroup(const QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The root window of `window`'s screen as a foreign window, made on
    // first use; null when there is none (not X11).
    QWindow *groupWindow(QWidget *window);

    std::unique_ptr<QWindow> m_group;
};
