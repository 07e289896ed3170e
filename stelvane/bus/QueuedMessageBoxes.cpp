/*
 * Each call packs copies of the presenter and its arguments into a closure and posts that, so the
 * caller returns at once without waiting for the presenter to run.
 */
#include "QueuedMessageBoxes.h"

#include <QMetaObject>

QueuedMessageBoxes::QueuedMessageBoxes(QObject *context, BoxPresenter box, StatusPresenter status)
    : m_context(context)
    , m_box(std::move(box))
    , m_status(std::move(status))
{}

void QueuedMessageBoxes::showStatusAfter(const QString &text, int delayMs)
{
    // Dropped silently when no status presenter was given or the context object is already gone.
    if (m_context && m_status)
        QMetaObject::invokeMethod(
            m_context, [status = m_status, text, delayMs] { status(text, delayMs); },
            Qt::QueuedConnection);
}

void QueuedMessageBoxes::clearStatus()
{
    if (m_context && m_status)
        QMetaObject::invokeMethod(
            m_context, [status = m_status] { status(QString(), -1); }, Qt::QueuedConnection);
}

void QueuedMessageBoxes::messageBox(const QString &text, const QString &title)
{
    if (m_context && m_box)
        QMetaObject::invokeMethod(
            m_context, [box = m_box, text, title] { box(text, title); }, Qt::QueuedConnection);
}
