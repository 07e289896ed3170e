#include "KeyboardSinceHidden.h"
#include "WaitUntil.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// This platform gives a window the keyboard as it shows and tells nothing as
// it hides: Qt goes on naming a hidden window, as on X11 within the moment
// before the window system's word that the keyboard left.
TEST(KeyboardSinceHidden, CountsWhatQtNamesAfterTheWindowHidOnly)
{
    QWidget main;
    main.show();
    ASSERT_EQ(
        waitUntil([&] { return QGuiApplication::focusWindow() == main.windowHandle(); }, 5000),
        WaitResult::Satisfied);
    const KeyboardSinceHidden keyboard(&main);
    EXPECT_TRUE(keyboard.onOurs()) << "named as the watch began";

    // A notice takes the keyboard and gives it back before the window hides.
    {
        QWidget notice;
        notice.show();
        ASSERT_EQ(waitUntil([&] { return QGuiApplication::focusWindow() == notice.windowHandle(); },
                            5000),
                  WaitResult::Satisfied);
    }
    main.activateWindow();
    ASSERT_EQ(
        waitUntil([&] { return QGuiApplication::focusWindow() == main.windowHandle(); }, 5000),
        WaitResult::Satisfied);
    EXPECT_TRUE(keyboard.onOurs());

    main.hide();
    EXPECT_FALSE(keyboard.onOurs()) << "the window hidden is named still";
    main.show();
    QCoreApplication::processEvents();
    emit qGuiApp->focusWindowChanged(nullptr);
    EXPECT_FALSE(keyboard.onOurs()) << "the word that nothing has the keyboard";

    // A window of ours named after the hide.
    QWidget other;
    other.show();
    ASSERT_EQ(
        waitUntil([&] { return QGuiApplication::focusWindow() == other.windowHandle(); }, 5000),
        WaitResult::Satisfied);
    EXPECT_TRUE(keyboard.onOurs());
}

} // namespace
