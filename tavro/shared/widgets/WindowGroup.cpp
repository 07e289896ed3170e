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
// The window the window manager names active, on the root (EWMH).
constexpr char ActiveWindow[] = "_NET_ACTIVE_WINDOW";

bool modal(const QWidget *window)
{
    return window->windowModality() != Qt::NonModal;
}

// The program's window system: X11's, through Qt's connection (no manager
// and nothing heard elsewhere). Qt watches the root's properties itself.
class X11WindowSystem final : public WindowGroup::WindowSystem
{
public:
    bool managerRuns(WId window) override
    {
        return x11props::windowManagerRuns(window).value_or(false);
    }

    std::optional<WId> activeWindowChanged(WId window, const QByteArray &eventType,
                                           void *message) override
    {
        if (!m_root)
            m_root = x11props::rootOf(window);
        if (!m_root || !x11props::propertyChanged(eventType, message, *m_root, ActiveWindow))
            return std::nullopt;
        const std::optional<QList<quint32>> active =
            x11props::values(*m_root, ActiveWindow, 1, x11props::Type::Window);
        return active && !active->isEmpty() ? WId(active->first()) : WId(0);
    }

    bool writeMark(WId window) override
    {
        return x11props::setValues(window, KeyboardBackMark, x11props::Type::Cardinal, {1});
    }

    bool markCameBack(WId window, const QByteArray &eventType, void *message) override
    {
        return x11props::propertyChanged(eventType, message, window, KeyboardBackMark);
    }

private:
    std::optional<WId> m_root;
};

} // namespace

WindowGroup::WindowGroup()
    : WindowGroup(std::make_unique<X11WindowSystem>())
{}

WindowGroup::WindowGroup(std::unique_ptr<WindowSystem> windowSystem)
    : m_windowSystem(std::move(windowSystem))
{
    QCoreApplication::instance()->installEventFilter(this);
    QCoreApplication::instance()->installNativeEventFilter(this);
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &WindowGroup::focusMoved);
}

WindowGroup::~WindowGroup()
{
    // The group's window goes before the members its events are looked at
    // with: destroyed with them, it would send its own through this filter.
    QCoreApplication::instance()->removeEventFilter(this);
    QCoreApplication::instance()->removeNativeEventFilter(this);
    m_group.reset();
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
    const QEvent::Type type = event->type();
    if (m_returning && (type == QEvent::KeyPress || type == QEvent::MouseButtonPress ||
                        type == QEvent::NonClientAreaMouseButtonPress)) {
        // The operator acts before the keyboard went back: that stands.
        m_returning = nullptr;
        return false;
    }
    // Both sent to the widget before its window is mapped or once it is
    // unmapped; a window minimised or brought back gets spontaneous ones.
    if ((type != QEvent::Show && type != QEvent::Hide) || !watched->isWidgetType())
        return false;
    auto *window = static_cast<QWidget *>(watched);
    if (!window->isWindow())
        return false;
    if (type == QEvent::Hide) {
        // The window the keyboard was to go back to hides first (the main
        // window, as the configuration program starts): whoever shows it
        // again decides where the keyboard goes.
        if (window == m_returning)
            m_returning = nullptr;
        if (!event->spontaneous())
            giveKeyboardBack(window);
        return false;
    }
    if (!event->spontaneous() && modal(window) && ofTheGroup(window))
        noteOpener(window);
    else if (!event->spontaneous() && Windows::takesTheKeyboard(window)) {
        // The window that shows gets the keyboard instead, also when a box
        // that shows now closes before the window system has given it.
        m_returning = nullptr;
        for (Opened &o : m_opened)
            if (o.box != window)
                o.opener = nullptr;
    }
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
    if (!m_returning)
        return false;
    const WId returning = m_returning->winId();
    if (!m_moved) {
        const std::optional<WId> active =
            m_windowSystem->activeWindowChanged(returning, eventType, message);
        // The manager may name the box as it hides: not yet moved.
        if (active && *active != m_closedBox)
            keyboardMoved();
        return false;
    }
    if (!m_marked || !m_windowSystem->markCameBack(returning, eventType, message))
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
    m_closedBox = box->winId();
    m_moved = false;
    m_marked = false;
    // Without a window manager the keyboard goes where the program puts it.
    if (!m_windowSystem->managerRuns(opener->winId()))
        activateReturning();
}

void WindowGroup::focusMoved(QWindow *window)
{
    if (!m_returning || !window)
        return;
    // The first word of the move sends the mark. A move on before the mark
    // came back is still the manager's (xfwm4 named the window clicked
    // last, at times the returning one, then gave the keyboard to the
    // group's top window): the mark's time is later than both, and where
    // the keyboard is then decides.
    if (!m_moved)
        keyboardMoved();
}

void WindowGroup::keyboardMoved()
{
    if (!m_returning || m_moved)
        return;
    m_moved = true;
    m_marked = m_windowSystem->writeMark(m_returning->winId());
    if (!m_marked)
        activateReturning();
}

void WindowGroup::activateReturning()
{
    const QPointer<QWidget> window = m_returning;
    m_returning = nullptr;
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
