#include "StartupFrame.h"

#include "ScreenArea.h"
#include "WindowFrame.h"
#include "X11Properties.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMargins>
#include <QPointer>
#include <QWidget>
#include <QWindow>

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
//
// Openbox tells the normal state first, then sizes the window (or leaves it
// at its maximised size, with no resize or move), then writes the normal
// frame's measures, now and then only after the program has looked at the
// new size; metacity writes the measures and sizes the window before it
// tells the state. So after the window becomes normal each resize, move,
// exposure and change of the measures looks again, with the inside and the
// measures the window system reported last: the platform window's geometry
// (the widget takes a new size at the resize event and the new place only
// at the move event after it) and the measures read from the window system
// (Qt's copy of them is taken anew only once it has handled their change,
// which can come after the resize it belongs to). Measures that are still
// those that framed the maximised window to the whole available screen,
// and were not written again since, are not the normal state's yet: the
// manager's next change is waited for.
//
// The watch asks the manager once: a manager that puts the window elsewhere
// has refused, and asking again would keep the exchange going.
class FitWhenRestored : public QObject, public QAbstractNativeEventFilter
{
public:
    FitWhenRestored(QWidget *window, const QRect &frame, const std::optional<QRect> &area)
        : QObject(window)
        , m_window(window)
        , m_frame(frame)
        , m_area(area)
    {
        window->installEventFilter(this);
        // Looked up here, so that no event waits for the window system.
        if (x11props::atom(FrameExtents))
            QCoreApplication::instance()->installNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (x11props::propertyChanged(eventType, message, m_window->internalWinId(),
                                      FrameExtents)) {
            m_measuresWritten = true;
            QMetaObject::invokeMethod(this, &FitWhenRestored::look, Qt::QueuedConnection);
        }
        return false;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        // The frame is measured only once the window is on the screen,
        // which can come after the manager's last change.
        if (watched != m_window) {
            if (type == QEvent::Expose)
                look();
            return false;
        }
        if (type == QEvent::Show && !m_handle) {
            m_handle = m_window->windowHandle();
            if (m_handle)
                m_handle->installEventFilter(this);
        }
        // A minimised window hides too (spontaneously), in the same showing.
        if (type == QEvent::Hide && !event->spontaneous()) {
            finish();
            return false;
        }
        if (type == QEvent::Resize || type == QEvent::Move || type == QEvent::WindowStateChange)
            look();
        return false;
    }

private:
    static constexpr char FrameExtents[] = "_NET_FRAME_EXTENTS";
    static constexpr int ExtentsValues = 4; // left, right, top, bottom

    // The frame's measures as the window system has them now, else Qt's copy.
    std::optional<QMargins> frameMargins() const
    {
        const std::optional<QMargins> copy = windowframe::frameMargins(m_window);
        if (!copy)
            return copy;
        const std::optional<QList<quint32>> v =
            x11props::cardinals(m_window->internalWinId(), FrameExtents, ExtentsValues);
        if (!v || v->size() != ExtentsValues)
            return copy;
        return QMargins(int(v->at(0)), int(v->at(2)), int(v->at(1)), int(v->at(3)));
    }

    bool normal() const
    {
        return !(m_window->windowState() &
                 (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
    }

    // Done once the frame lies on the screen, the window is as fitted as
    // it gets, or the manager was asked to fit it.
    void look()
    {
        if (m_finished || !m_handle)
            return;
        const QRect inside = m_handle->geometry();
        if (!normal()) {
            // The window system can have the normal measures before Qt tells
            // the normal state: only measures that frame the window to the
            // whole available screen are the maximised ones.
            const std::optional<QMargins> m = frameMargins();
            if (!m_madeNormal && m && m_area && inside.marginsAdded(*m) == *m_area) {
                m_maximisedFrame = m;
                m_measuresWritten = false;
            }
            return;
        }
        m_madeNormal = true;
        const std::optional<QMargins> m =
            windowframe::exposedFrame(m_window) ? frameMargins() : std::nullopt;
        if (!m || (m == m_maximisedFrame && !m_measuresWritten))
            return;
        const QRect fitted = fittedInsideOf(m_window, m_frame, m_area, *m);
        const bool onScreen = !m_area || m_area->contains(inside.marginsAdded(*m));
        // Done first: the window's own events come back here at once.
        finish();
        if (!onScreen && fitted != inside)
            m_window->setGeometry(fitted);
    }

    void finish()
    {
        // A look asked for by a change of the measures can still be on its way.
        m_finished = true;
        QCoreApplication::instance()->removeNativeEventFilter(this);
        m_window->removeEventFilter(this);
        if (m_handle)
            m_handle->removeEventFilter(this);
        deleteLater();
    }

    QWidget *m_window;
    QPointer<QWindow> m_handle;
    QRect m_frame;
    std::optional<QRect> m_area;
    // The frame's measures while the window was last seen maximised, and
    // whether the manager has written the measures since.
    std::optional<QMargins> m_maximisedFrame;
    bool m_measuresWritten = false;
    bool m_madeNormal = false;
    bool m_finished = false;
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
