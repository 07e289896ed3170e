/*
 * Measures window frames and screen areas, and runs a one-shot watch for a window's frame. The
 * watch filters events of the widget and of its platform window, and both lead to the same look.
 * The first look that finds a complete frame ends the watch and only then calls the subclass.
 */
#include "WindowFrame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace windowframe {

void useQtsOwnDialogs()
{
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

std::optional<QMargins> frameMargins(const QWidget *w)
{
    if (!w->isWindow() || !w->testAttribute(Qt::WA_WState_Created))
        return std::nullopt;
    const QWindow *handle = w->windowHandle();
    if (!handle)
        return std::nullopt;
    const QMargins m = handle->frameMargins();
    if (m.isNull() || m.left() < 0 || m.top() < 0 || m.right() < 0 || m.bottom() < 0)
        return std::nullopt;
    return m;
}

std::optional<QMargins> exposedFrame(const QWidget *w)
{
    const QWindow *handle = w->windowHandle();
    if (!w->isVisible() || !handle || !handle->isExposed())
        return std::nullopt;
    return frameMargins(w);
}

std::optional<QRect> availableArea(const QWidget *w, const QPoint &at)
{
    const QScreen *screen = QGuiApplication::screenAt(at);
    // screenAt() gives null for a point on no screen, such as a gap between two monitors.
    if (!screen)
        screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    return screen->availableGeometry();
}

FramedOnce::FramedOnce(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    window->installEventFilter(this);
    // Covers a window that already has its platform window; otherwise the Show event hooks it.
    watchPlatformWindow();
}

bool FramedOnce::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == m_window) {
        if (type == QEvent::Hide) {
            finish();
            return false;
        }
        if (type == QEvent::Show)
            watchPlatformWindow();
        if (type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize)
            look();
    } else if (watched == m_handle && type == QEvent::Expose) {
        look();
    }
    // False lets the event go on to its receiver: the watch only observes.
    return false;
}

// The platform window is made as the window first shows: its exposure is
// watched from then on.
void FramedOnce::watchPlatformWindow()
{
    QWindow *handle = m_window->windowHandle();
    if (!handle || handle == m_handle)
        return;
    // The platform window can be replaced by a new one; m_handle is null if the old one was
    // destroyed.
    if (m_handle)
        m_handle->removeEventFilter(this);
    m_handle = handle;
    m_handle->installEventFilter(this);
}

void FramedOnce::look()
{
    const std::optional<QMargins> m = exposedFrame(m_window);
    if (!m)
        return;
    // Done first: what the window is made to do sends events again.
    finish();
    // `m` is a local copy, and finish() only schedules the deletion, so both are still valid here.
    framed(*m);
}

void FramedOnce::finish()
{
    m_window->removeEventFilter(this);
    if (m_handle)
        m_handle->removeEventFilter(this);
    m_handle = nullptr;
    // A watch that is done is no longer found by its name.
    setObjectName(QString());
    // Deferred, because this runs inside the object's own event filter.
    deleteLater();
}

} // namespace windowframe
