#include "WindowGroup.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace {

enum class Owner {
    None,
    MainWindow,
    ToolWindow,
    ModalBox,
    ModalBoxWithoutOwner,
};

// Which windows the window manager is told are transient for the program's
// window group, by the window's kind, modality and owner.
TEST(WindowGroup, WhoseWindowsAreTransientForTheGroup)
{
    QMainWindow main;
    auto *tool = new QDialog(&main);
    auto *box = new QDialog(&main);
    box->setWindowModality(Qt::ApplicationModal);
    // A box of its own: no owner above it, so only its modality tells it
    // from a window owned by the main window.
    QDialog unownedBox;
    unownedBox.setWindowModality(Qt::ApplicationModal);
    const auto ownerOf = [&](Owner owner) -> QWidget * {
        switch (owner) {
        case Owner::None:
            return nullptr;
        case Owner::MainWindow:
            return &main;
        case Owner::ToolWindow:
            return tool;
        case Owner::ModalBox:
            return box;
        case Owner::ModalBoxWithoutOwner:
            return &unownedBox;
        }
        return nullptr;
    };

    const struct
    {
        const char *window;
        Owner owner;
        Qt::WindowType type;
        Qt::WindowModality modality;
        bool ofTheGroup;
    } cases[] = {
        {"a tool window owned by the main window", Owner::MainWindow, Qt::Dialog, Qt::NonModal,
         true},
        {"a window owned by a tool window (the bus window's busy window)", Owner::ToolWindow,
         Qt::Dialog, Qt::NonModal, false},
        {"a window owned by a modal box", Owner::ModalBox, Qt::Dialog, Qt::NonModal, false},
        {"a window owned by a modal box without an owner", Owner::ModalBoxWithoutOwner, Qt::Dialog,
         Qt::NonModal, false},
        {"a dialog without an owner", Owner::None, Qt::Dialog, Qt::NonModal, false},
        {"an ordinary window owned by the main window", Owner::MainWindow, Qt::Window, Qt::NonModal,
         false},
        {"a Tool window", Owner::MainWindow, Qt::Tool, Qt::NonModal, false},
        {"a Popup window", Owner::MainWindow, Qt::Popup, Qt::NonModal, false},
        {"a modal box owned by the main window", Owner::MainWindow, Qt::Dialog,
         Qt::ApplicationModal, true},
        {"a modal box owned by a tool window", Owner::ToolWindow, Qt::Dialog, Qt::ApplicationModal,
         true},
        {"a modal box without an owner", Owner::None, Qt::Dialog, Qt::ApplicationModal, true},
        {"a window-modal box owned by a tool window", Owner::ToolWindow, Qt::Dialog,
         Qt::WindowModal, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.window);
        const auto window = std::make_unique<QWidget>(ownerOf(c.owner), c.type);
        window->setWindowModality(c.modality);
        EXPECT_EQ(WindowGroup::ofTheGroup(window.get()), c.ofTheGroup);
    }
    EXPECT_FALSE(WindowGroup::ofTheGroup(&main)) << "the main window";
    EXPECT_FALSE(WindowGroup::ofTheGroup(new QWidget(tool))) << "a control in a window";
}

// A modal box that closes gives the keyboard back to the window that had
// it as the box opened, while that window still shows and the box had the
// keyboard as it closed. (The test platform gives a window that shows the
// keyboard, and no window the keyboard as the active one hides.)
TEST(WindowGroup, AClosingBoxGivesTheKeyboardBackToTheWindowThatOpenedIt)
{
    enum class Opener { MainWindow, ToolWindow, Box };
    enum class Meanwhile { Nothing, OpenerMinimised, KeyboardToAnotherProgram };
    const struct
    {
        const char *row;
        Opener opener;
        Meanwhile meanwhile;
        bool keyboardBack;
    } rows[] = {
        {"opened by the main window", Opener::MainWindow, Meanwhile::Nothing, true},
        {"opened by a tool window over the main window", Opener::ToolWindow, Meanwhile::Nothing,
         true},
        {"opened by a box", Opener::Box, Meanwhile::Nothing, true},
        {"its opener minimised meanwhile", Opener::MainWindow, Meanwhile::OpenerMinimised, false},
        {"the keyboard gone to another program", Opener::ToolWindow,
         Meanwhile::KeyboardToAnotherProgram, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.row);
        WindowGroup group;
        QMainWindow main;
        auto *tool = new QDialog(&main);
        auto *outer = new QDialog(&main);
        outer->setWindowModality(Qt::ApplicationModal);
        // The windows show in turn, each taking the keyboard as it shows.
        const auto showActive = [](QWidget *window) {
            window->show();
            QCoreApplication::processEvents();
            return QApplication::activeWindow() == window;
        };
        ASSERT_TRUE(showActive(&main));
        QWidget *opener = &main;
        if (row.opener != Opener::MainWindow) {
            ASSERT_TRUE(showActive(tool));
            opener = tool;
        }
        if (row.opener == Opener::Box) {
            ASSERT_TRUE(showActive(outer));
            opener = outer;
        }
        auto *box = new QDialog(opener);
        box->setWindowModality(Qt::ApplicationModal);
        ASSERT_TRUE(showActive(box));
        // A window that is no widget of ours stands for another program's.
        QWindow otherProgram;
        if (row.meanwhile == Meanwhile::OpenerMinimised) {
            opener->showMinimized();
        } else if (row.meanwhile == Meanwhile::KeyboardToAnotherProgram) {
            otherProgram.show();
            otherProgram.requestActivate();
            QCoreApplication::processEvents();
            ASSERT_EQ(QGuiApplication::focusWindow(), &otherProgram);
        }
        box->reject();
        QCoreApplication::processEvents();
        if (row.keyboardBack)
            EXPECT_EQ(QApplication::activeWindow(), opener);
        else
            EXPECT_NE(QApplication::activeWindow(), opener);
    }
}

} // namespace
