/*
 * Follows key presses and releases through an event filter on the application object and answers
 * from two records, one by scan code and one by key. A press goes into one of them, its release
 * takes it out, and losing the application's active state empties both. Events are only observed
 * and travel on to their receivers.
 */
#include "KeyState.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>

KeyState::KeyState(QObject *parent)
    : QObject(parent)
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

KeyState::~KeyState()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool KeyState::isKeyDown(int key) const
{
    if (m_byKey.contains(key))
        return true;
    // The keys are the values of this hash, so they are searched. Two physical keys that report
    // the same key under different scan codes have an entry each, and it counts as held until both
    // are released.
    for (const int held : m_byScanCode) {
        if (held == key)
            return true;
    }
    return false;
}

Qt::KeyboardModifiers KeyState::modifiers()
{
    return QGuiApplication::queryKeyboardModifiers();
}

bool KeyState::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto *key = static_cast<const QKeyEvent *>(event);
        // Auto-repeat can send releases while the key is still down, which would clear it too
        // early.
        if (key->isAutoRepeat() || key->key() == 0 || key->key() == Qt::Key_unknown)
            break;
        const quint32 scan = key->nativeScanCode();
        if (event->type() == QEvent::KeyPress) {
            if (scan != 0)
                m_byScanCode.insert(scan, key->key());
            else
                m_byKey.insert(key->key());
        } else if (scan != 0) {
            m_byScanCode.remove(scan);
            m_byKey.remove(key->key());
        } else {
            m_byKey.remove(key->key());
        }
        break;
    }
    case QEvent::ApplicationDeactivate:
        m_byScanCode.clear();
        m_byKey.clear();
        break;
    case QEvent::ApplicationStateChange:
        if (QGuiApplication::applicationState() != Qt::ApplicationActive) {
            m_byScanCode.clear();
            m_byKey.clear();
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
