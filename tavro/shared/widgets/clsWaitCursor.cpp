#include "clsWaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

void clsWaitCursor::Show()
{
    // The pointer in force before stays below on the application's pointer
    // stack; a second Show keeps one hourglass for this object.
    if (m_shown)
        return;
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    m_shown = true;
}

clsWaitCursor::~clsWaitCursor()
{
    if (m_shown) {
        QGuiApplication::restoreOverrideCursor();
        return;
    }
    // Never shown: the remembered pointer is still the default one.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}
