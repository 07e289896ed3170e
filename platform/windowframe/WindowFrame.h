#pragma once

#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>

#include <optional>

class QWidget;
class QWindow;

// The frame a window manager draws round a top-level window.
namespace windowframe {

// The frame round the made window `w` once a window manager has framed it:
// the platform window's margins, which it takes from the window system when
// asked. Until the frame is there the margins are null, and while the
// manager builds it they can be partial (a frame still 1x1 gives negative
// ones): neither counts. The widget's own frameGeometry() and pos() are no
// measure here: they use a copy of the margins taken at the window's last
// move or resize, which may be from before the frame was complete.
std::optional<QMargins> frameMargins(const QWidget *w);

// The frame round a window that is framed and on the screen in this
// showing: its measures are the window system's, not those of an earlier
// showing.
std::optional<QMargins> exposedFrame(const QWidget *w);

// The available area of the screen the point `at` is on (or of the
// window's own screen, or of the primary screen).
std::optional<QRect> availableArea(const QWidget *w, const QPoint &at);

// Every file, colour and font dialog shown from now on is Qt's own: a
// window of the program, framed, owned and stacked as its other boxes are.
// A desktop's native dialog is no Qt window and stacks as the desktop
// likes. Part of each program's start-up (TavroProgram, StelvaneProgram),
// before any dialog shows; Qt reads the setting as a dialog shows.
void useQtsOwnDialogs();

// Acts once the window manager has framed a window during this showing:
// the manager frames a shown window some time after the show and tells so
// by moving or resizing it, or by exposing it; each of these events looks.
// Without a window manager there is no frame and nothing is done. Removes
// itself when done or when the window hides (one showing only).
class FramedOnce : public QObject
{
public:
    explicit FramedOnce(QWidget *window);

protected:
    // The window is framed with `m`; the watch has finished already (what
    // this does to the window sends events again).
    virtual void framed(const QMargins &m) = 0;

    QWidget *window() const { return m_window; }
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchPlatformWindow();
    void look();
    void finish();

    QWidget *m_window;
    QPointer<QWindow> m_handle;
};

} // namespace windowframe
