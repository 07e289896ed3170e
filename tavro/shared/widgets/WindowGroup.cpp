#include "WindowGroup.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

#include <cstdlib>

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
#if QT_CONFIG(xcb)
    if (m_group)
        return m_group.get();
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return nullptr;
    const auto id = static_cast<xcb_window_t>(window->winId());
    xcb_query_tree_reply_t *tree =
        xcb_query_tree_reply(connection, xcb_query_tree(connection, id), nullptr);
    if (!tree)
        return nullptr;
    const xcb_window_t root = tree->root;
    std::free(tree);
    m_group.reset(QWindow::fromWinId(WId(root)));
    return m_group.get();
#else
    Q_UNUSED(window);
    return nullptr;
#endif
}
