#include "WindowGroup.h"

#include "Windows.h"
#include "X11Properties.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <optional>

namespace {

// A property of our own, written on the window the keyboard goes back to:
// its change comes back with the window system's time.
constexpr char KeyboardBackMark[] = "_TAVRO_KEYBOARD_BACK";

bool modal(const QWidget *window)
{
    return window->windowModality() != Qt::NonModal;
}

// Whether a window manager holds `window` (it has given it a WM_STATE):
// never without one, or elsewhere than on X11.
bool managed(const QWidget *window)
{
    return window->windowHandle() && x11props::wmState(window->winId()).has_value();
}

} // namespace

WindowGroup::WindowGroup()
{
    QCoreApplication::instance()->installEventFilter(this);
    QCoreApplication::instance()->installNativeEventFilter(this);
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &WindowGroup::keyboardMoved);
}

WindowGroup::~WindowGroup()
{
    QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool WindowGroup::ofTheGroup(const QWidget *window)
{
    if (!window->isWindow())
        return false;
    const Qt::WindowType type = window->windowType();
    if (type != Qt::Dialog && type != Qt::Window)
        return false;
    if (modal(window))
        return true;
    if (type != Qt::Dialog || !window->parentWidget())
        return false;
    // Owned by the main window: a window without an owner, not a box.
    const QWidget *owner = window->parentWidget()->window();
    return !owner->parentWidget() && !modal(owner);
}

bool WindowGroup::eventFilter(QObject *watched, QEvent *event)
{
    // Both sent to the widget before its window is mapped or once it is
    // unmapped; a window minimised or brought back gets spontaneous ones.
    const QEvent::Type type = event->type();
    if ((type != QEvent::Show && type != QEvent::Hide) || !watched->isWidgetType())
        return false;
    auto *window = static_cast<QWidget *>(watched);
    if (!window->isWindow())
        return false;
    if (type == QEvent::Hide) {
        if (!event->spontaneous())
            giveKeyboardBack(window);
        return false;
    }
    if (!event->spontaneous() && modal(window) && ofTheGroup(window))
        noteOpener(window);
    else if (!event->spontaneous() && Windows::takesTheKeyboard(window))
        // The window that shows gets the keyboard instead.
        m_returning = nullptr;
    if (!ofTheGroup(window) || !window->windowHandle())
        return false;
    QWindow *group = groupWindow(window);
    if (!group)
        return false;
    if (window->windowModality() == Qt::WindowModal)
        window->setWindowModality(Qt::ApplicationModal);
    window->windowHandle()->setTransientParent(group);
    return false;
}

bool WindowGroup::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (!m_marked || !m_returning ||
        !x11props::propertyChanged(eventType, message, m_returning->winId(), KeyboardBackMark))
        return false;
    m_marked = false;
    // Once Qt has handled the change and taken its time as its own.
    QMetaObject::invokeMethod(this, &WindowGroup::activateReturning, Qt::QueuedConnection);
    return false;
}

void WindowGroup::noteOpener(QWidget *box)
{
    std::erase_if(m_opened, [box](const Opened &o) { return !o.box || o.box == box; });
    // A box that follows one that closed (whose window has not got the
    // keyboard back yet) goes back to that window in turn.
    QWidget *opener = QApplication::activeWindow();
    if (!opener)
        opener = m_returning;
    m_returning = nullptr;
    if (opener && opener != box)
        m_opened.push_back({box, opener});
}

void WindowGroup::giveKeyboardBack(QWidget *box)
{
    const auto it = std::find_if(m_opened.begin(), m_opened.end(),
                                 [box](const Opened &o) { return o.box == box; });
    if (it == m_opened.end())
        return;
    const QPointer<QWidget> opener = it->opener;
    m_opened.erase(it);
    // The window system has not yet told of the keyboard leaving the box,
    // which Qt takes to be the active window no longer as it hides it.
    const bool boxHadTheKeyboard =
        box->windowHandle() && QGuiApplication::focusWindow() == box->windowHandle();
    if (!boxHadTheKeyboard || !opener)
        return;
    m_returning = opener;
    m_marked = false;
    // Without a window manager the keyboard goes where the program puts it.
    if (!managed(box))
        activateReturning();
}

void WindowGroup::keyboardMoved(QWindow *window)
{
    if (!m_returning || m_marked)
        return;
    if (window && window == m_returning->windowHandle()) {
        m_returning = nullptr;
        return;
    }
    m_marked =
        x11props::setValues(m_returning->winId(), KeyboardBackMark, x11props::Type::Cardinal, {1});
    if (!m_marked)
        activateReturning();
}

void WindowGroup::activateReturning()
{
    const QPointer<QWidget> window = m_returning;
    m_returning = nullptr;
    m_marked = false;
    if (!window || !window->isVisible() || window->isMinimized() ||
        QGuiApplication::focusWindow() == window->windowHandle())
        return;
    window->activateWindow();
}

QWindow *WindowGroup::groupWindow(QWidget *window)
{
    if (m_group)
        return m_group.get();
    const std::optional<WId> root = x11props::rootOf(window->winId());
    if (!root)
        return nullptr;
    m_group.reset(QWindow::fromWinId(*root));
    return m_group.get();
}
