/*
 * Keeps one flag current from two sources: the watched window's hide event, which clears it, and
 * the application's focus changes, which set it to whether any focus window is named.
 */
#include "KeyboardSinceHidden.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

KeyboardSinceHidden::KeyboardSinceHidden(QWidget *window)
    : m_window(window)
    , m_onOurs(QGuiApplication::focusWindow() != nullptr)
{
    window->installEventFilter(this);
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this,
            [this](QWindow *focus) { m_onOurs = focus != nullptr; });
}

bool KeyboardSinceHidden::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Hide)
        m_onOurs = false;
    return false;
}
