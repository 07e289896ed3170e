/*
 * Switches a window's updates off and filters the application's events until release is called or
 * another top-level window shows; m_used allows one hold per object, m_held marks its duration.
 */
#include "FirstPaintHold.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

FirstPaintHold::FirstPaintHold(QWidget &window)
    : m_window(window)
{}

FirstPaintHold::~FirstPaintHold()
{
    if (m_held)
        if (QCoreApplication *app = QCoreApplication::instance())
            app->removeEventFilter(this);
}

void FirstPaintHold::hold()
{
    if (m_used || m_window.isVisible())
        return;
    m_used = true;
    m_held = true;
    m_window.setUpdatesEnabled(false);
    QCoreApplication::instance()->installEventFilter(this);
}

void FirstPaintHold::release()
{
    if (!m_held)
        return;
    // Cleared first, so a nested call returns at once.
    m_held = false;
    QCoreApplication::instance()->removeEventFilter(this);
    // Enabling updates repaints the whole window.
    m_window.setUpdatesEnabled(true);
}

bool FirstPaintHold::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched != &m_window && watched->isWidgetType() &&
        static_cast<QWidget *>(watched)->isWindow())
        release();
    // The event is only watched, never consumed.
    return false;
}
