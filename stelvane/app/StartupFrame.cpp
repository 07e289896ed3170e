#include "StartupFrame.h"

#include "ScreenArea.h"
#include "WindowFrame.h"

#include <QEvent>
#include <QLayout>
#include <QMargins>
#include <QWidget>

#include <optional>

namespace {

// The window's inside that gives up the frame's measures `m`: the frame
// ends where `frame` does, and a frame grown to the window's smallest inside
// and the frame round it stays on the screen too.
QRect fittedInsideOf(const QWidget *window, const QRect &frame, const std::optional<QRect> &area,
                     const QMargins &m)
{
    QRect fitted = frame;
    if (area)
        fitted = screenarea::fittedInside(fitted, window->minimumSize().grownBy(m), *area);
    return fitted.marginsRemoved(m);
}

// Gives the window's inside the frame's measures once the window manager
// has framed it, during this showing.
class FitOnceFramed : public windowframe::FramedOnce
{
public:
    FitOnceFramed(QWidget *window, const QRect &frame, const std::optional<QRect> &area)
        : FramedOnce(window)
        , m_frame(frame)
        , m_area(area)
    {}

protected:
    void framed(const QMargins &m) override
    {
        window()->setGeometry(fittedInsideOf(window(), m_frame, m_area, m));
    }

private:
    QRect m_frame;
    std::optional<QRect> m_area;
};

// A window shown maximised has the whole rectangle as its normal inside,
// since the frame's measures are known only once it is framed, and a
// maximised window keeps the size the manager gives it. Openbox gives that
// inside back as it was when it makes the window normal, so the frame
// round it stands off the screen: when the window first becomes normal
// (in this showing) and its frame is then off the available screen, the
// inside gives up the frame's measures as it does after a normal showing.
// A manager that restores to a frame on the screen (metacity) keeps it.
class FitWhenRestored : public QObject
{
public:
    FitWhenRestored(QWidget *window, const QRect &frame, const std::optional<QRect> &area)
        : QObject(window)
        , m_window(window)
        , m_frame(frame)
        , m_area(area)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        const bool resized = type == QEvent::Resize || type == QEvent::Move;
        // A minimised window hides too (spontaneously), in the same showing.
        if (type == QEvent::Hide && !event->spontaneous()) {
            finish();
            return false;
        }
        const bool normal = !(m_window->windowState() &
                              (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
        if (!m_madeNormal) {
            if (resized && !normal)
                m_maximised = m_window->geometry();
            if (type != QEvent::WindowStateChange || !normal)
                return false;
            m_madeNormal = true;
            // Openbox tells the state before it gives the normal size: the
            // window still has its maximised one, and the next resize or
            // move brings the normal one.
            if (m_window->geometry() == m_maximised)
                return false;
        } else if (!resized) {
            return false;
        }
        fitOnScreen();
        return false;
    }

private:
    // Done once the frame lies on the screen or the window is as fitted as
    // it gets. The frame's measures can still be the maximised window's when
    // the normal size comes (openbox writes them after it sized the window):
    // the window is looked at again after each resize this asks for.
    void fitOnScreen()
    {
        const std::optional<QMargins> m = windowframe::exposedFrame(m_window);
        if (!m)
            return;
        const QRect inside = fittedInsideOf(m_window, m_frame, m_area, *m);
        if (!m_area || m_area->contains(m_window->geometry().marginsAdded(*m)) ||
            inside == m_window->geometry()) {
            finish();
            return;
        }
        m_window->setGeometry(inside);
    }

    void finish()
    {
        m_window->removeEventFilter(this);
        deleteLater();
    }

    QWidget *m_window;
    QRect m_frame;
    std::optional<QRect> m_area;
    // The inside while the window was last seen maximised.
    QRect m_maximised;
    bool m_madeNormal = false;
};

} // namespace

void showAtStartupPlacement(QWidget *window, const startupplacement::Placement &placement)
{
    // The smallest inside the window takes, which its layout sets as it
    // shows: a smaller size handed over gives it that one.
    window->ensurePolished();
    if (QLayout *layout = window->layout())
        layout->activate();
    QRect frame = placement.geometry;
    const std::optional<QRect> area = windowframe::availableArea(window, frame.topLeft());
    if (area)
        frame = screenarea::fittedInside(frame, window->minimumSize(), *area);
    // Not shown yet, the window's position is its frame's (the window
    // manager is asked to put the frame there).
    window->resize(frame.size());
    window->move(frame.topLeft());
    if (placement.maximised()) {
        // The window manager places a maximised window; moving it would make
        // it normal.
        new FitWhenRestored(window, frame, area);
        window->showMaximized();
        return;
    }
    new FitOnceFramed(window, frame, area);
    window->show();
}
