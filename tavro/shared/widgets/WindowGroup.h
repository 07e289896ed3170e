#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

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
// When a modal box closes, the keyboard goes back to the window that had it
// as the box opened (the main window, a tool window, a box under it): a
// window manager gives the keyboard of a window that goes to a window of
// its own choosing, and for a window of the group xfwm4 chooses the group's
// top window (the tool window opened or raised last), openbox and metacity
// the window that had it last (a tool window the operator clicked while the
// box showed). It goes back only when the box had the keyboard as it closed
// (not when the operator had gone to another program meanwhile), the window
// still shows, not minimised, and has not hidden since (the main window
// hidden while the configuration program runs gets nothing, also once it
// shows again: the way back gives it the keyboard), and no window that
// takes the keyboard showed since (a box or a window the closing box led to
// keeps it; a box shown so gives it back to the same window in turn). Under
// a window manager the program asks for it only once the manager has moved
// the keyboard from the box, and with a time the window system gave after
// that move (a property of our own written on the window comes back with
// one): a request asked as the box hid carried the closing key's
// time, the manager mostly moved the keyboard later, and the window system
// ignores a request older than the keyboard's last move. The move is the
// manager's first change of the active window it names on the root
// (_NET_ACTIVE_WINDOW) after the box hid, or Qt's focus on a window of
// ours, whichever comes first: to a window of ours, to one of its own or to
// none (metacity gave it to nobody when the version tip, which takes no
// keyboard, showed as the box closed), which Qt does not tell. The manager
// may move it on before the mark comes back (xfwm4 named the window
// clicked last, the returning one at times, then gave the keyboard to the
// group's top window): where it is as the mark comes back decides, and the
// window that has it then is not asked again. A giving back not yet done
// when the operator acts (a key or a mouse button pressed in a window of
// ours) is dropped: the operator's choice stands.
//
// One per program, made after the application object; it watches every
// window's showing and hiding through an event filter on the application.
// Elsewhere than on X11 it only gives the keyboard back.
class WindowGroup : public QObject, public QAbstractNativeEventFilter
{
public:
    // What the giving back asks of the window system and hears from it: the
    // program's is X11's (x11props); a test brings its own.
    class WindowSystem
    {
    public:
        virtual ~WindowSystem() = default;
        // Whether a window manager runs on the screen of `window`.
        virtual bool managerRuns(WId window) = 0;
        // The window the manager now names active on the root of `window`'s
        // screen (0: none), when the native event `message` tells that it
        // changed; none for any other event.
        virtual std::optional<WId> activeWindowChanged(WId window, const QByteArray &eventType,
                                                       void *message) = 0;
        // Writes the mark on `window` whose change comes back with a fresh
        // time of the window system; false where it cannot.
        virtual bool writeMark(WId window) = 0;
        // Whether the native event `message` is the mark on `window` come
        // back.
        virtual bool markCameBack(WId window, const QByteArray &eventType, void *message) = 0;
    };

    WindowGroup();
    explicit WindowGroup(std::unique_ptr<WindowSystem> windowSystem);
    ~WindowGroup() override;

    WindowGroup(const WindowGroup &) = delete;
    WindowGroup &operator=(const WindowGroup &) = delete;

    // Whether `window` is kept transient for the group when it shows.
    static bool ofTheGroup(const QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    // The root window of `window`'s screen as a foreign window, made on
    // first use; null when there is none (not X11).
    QWindow *groupWindow(QWidget *window);
    // Notes the window that has the keyboard as the modal `box` opens.
    void noteOpener(QWidget *box);
    // Gives the keyboard back to the window that opened `box`, which closes.
    void giveKeyboardBack(QWidget *box);
    // Qt has given the keyboard to `window` (none: to no window of ours).
    void focusMoved(QWindow *window);
    // The window manager has moved the keyboard from the box that closed
    // (to any window, or none): the mark goes out.
    void keyboardMoved();
    // Activates the window the keyboard goes back to, if it still shows and
    // has not got it meanwhile.
    void activateReturning();

    std::unique_ptr<WindowSystem> m_windowSystem;
    std::unique_ptr<QWindow> m_group;
    // The modal boxes that show and the windows that opened them.
    struct Opened
    {
        QPointer<QWidget> box;
        QPointer<QWidget> opener;
    };
    std::vector<Opened> m_opened;
    // The window the keyboard goes back to once the window manager has moved
    // it from the box that closed, and that box's window (the manager may
    // still name it active as it hides); whether the manager has moved it;
    // and whether the mark that gets a fresh time of the window system is on
    // its way.
    QPointer<QWidget> m_returning;
    WId m_closedBox = 0;
    bool m_moved = false;
    bool m_marked = false;
};
