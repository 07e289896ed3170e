#include "WindowGroup.h"

#include "X11Properties.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <optional>

namespace {

bool modal(const QWidget *window)
{
    return window->windowModality() != Qt::NonModal;
}

} // namespace

WindowGroup::WindowGroup()
{
    QCoreApplication::instance()->installEventFilter(this);
}

WindowGroup::~WindowGroup() = default;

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
    // Sent to the widget before its window is mapped.
    if (event->type() != QEvent::Show || !watched->isWidgetType())
        return false;
    auto *window = static_cast<QWidget *>(watched);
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
