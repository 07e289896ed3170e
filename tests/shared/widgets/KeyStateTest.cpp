#include "KeyState.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <gtest/gtest.h>

namespace {
void send(QWidget *to, QEvent::Type type, int key, quint32 scan, bool repeat = false)
{
    QKeyEvent e(type, key, Qt::NoModifier, scan, 0, 0, QString(), repeat);
    QApplication::sendEvent(to, &e);
}
} // namespace

TEST(KeyState, RecordsHeldKeysUntilReleasedOrDeactivated)
{
    QWidget window;
    {
        KeyState keys;
        EXPECT_FALSE(keys.isKeyDown(Qt::Key_0));

        send(&window, QEvent::KeyPress, Qt::Key_0, 19);
        send(&window, QEvent::KeyPress, Qt::Key_0, 19, true);
        send(&window, QEvent::KeyPress, Qt::Key_A, 0);
        EXPECT_TRUE(keys.isKeyDown(Qt::Key_0));
        EXPECT_TRUE(keys.isKeyDown(Qt::Key_A));

        // The release of a key reports another symbol once Shift has
        // changed; the scan code still matches it to its press.
        send(&window, QEvent::KeyRelease, Qt::Key_ParenRight, 19);
        send(&window, QEvent::KeyRelease, Qt::Key_A, 0);
        EXPECT_FALSE(keys.isKeyDown(Qt::Key_0));
        EXPECT_FALSE(keys.anyKeyDown());

        send(&window, QEvent::KeyPress, Qt::Key_5, 14);
        QEvent deactivate(QEvent::ApplicationDeactivate);
        QApplication::sendEvent(qApp, &deactivate);
        EXPECT_FALSE(keys.isKeyDown(Qt::Key_5));
    }
    // Gone with its owner: no filter left behind to be called.
    send(&window, QEvent::KeyPress, Qt::Key_1, 2);
}
