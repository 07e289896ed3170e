#include "StartupFrame.h"

#include "ScreenArea.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <optional>

namespace {

// The frame round a shown window once the window manager has framed it:
// none while the window is not on the screen or not framed, nor while the
// manager is still building the frame (partial margins can be negative).
std::optional<QMargins> frameOnScreen(const QWidget *w)
{
    const QWindow *handle = w->windowHandle();
    if (!w->isVisible() || !handle || !handle->isExposed())
        return std::nullopt;
    const QMargins m = handle->frameMargins();
    if (m.isNull() || m.left() < 0 || m.top() < 0 || m.right() < 0 || m.bottom() < 0)
        return std::nullopt;
    return m;
}

// The available area of the screen the rectangle's corner is on, else of
// the window's screen.
std::optional<QRect> availableArea(const QWidget *w, const QPoint &at)
{
    const QScreen *screen = QGuiApplication::screenAt(at);
    if (!screen)
        screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    return screen->availableGeometry();
}

// Gives the window's inside the frame's measures once the window manager
// has framed it, during this showing: the manager tells so by moving or
// resizing the window, or by exposing it; each of these events looks.
// Removes itself when done or when the window hides.
class FitOnceFramed : public QObject
{
public:
    FitOnceFramed(QWidget *window, const QRect &frame)
        : QObject(window)
        , m_window(window)
        , m_frame(frame)
    {
        window->installEventFilter(this);
        watchPlatformWindow();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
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
                fit();
        } else if (watched == m_handle && type == QEvent::Expose) {
            fit();
        }
        return false;
    }

private:
    void watchPlatformWindow()
    {
        QWindow *handle = m_window->windowHandle();
        if (!handle || handle == m_handle)
            return;
        if (m_handle)
            m_handle->removeEventFilter(this);
        m_handle = handle;
        m_handle->installEventFilter(this);
    }

    void fit()
    {
        const std::optional<QMargins> m = frameOnScreen(m_window);
        if (!m)
            return;
        const QRect inside = m_frame.marginsRemoved(*m);
        // Done first: the new geometry sends events again.
        finish();
        m_window->setGeometry(inside);
    }

    void finish()
    {
        m_window->removeEventFilter(this);
        if (m_handle)
            m_handle->removeEventFilter(this);
        m_handle = nullptr;
        deleteLater();
    }

    QWidget *m_window;
    QPointer<QWindow> m_handle;
    QRect m_frame;
};

} // namespace

void showAtStartupPlacement(QWidget *window, const startupplacement::Placement &placement)
{
    QRect frame = placement.geometry;
    if (const std::optional<QRect> area = availableArea(window, frame.topLeft()))
        frame.moveTopLeft(screenarea::keptInside(frame, *area));
    // Not shown yet, the window's position is its frame's (the window
    // manager is asked to put the frame there).
    window->resize(frame.size());
    window->move(frame.topLeft());
    if (placement.maximised()) {
        // The window manager places a maximised window; moving it would make
        // it normal.
        window->showMaximized();
        return;
    }
    new FitOnceFramed(window, frame);
    window->show();
}
