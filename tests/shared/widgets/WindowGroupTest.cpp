#include "WindowGroup.h"

#include <QDialog>
#include <QMainWindow>
#include <QWidget>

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

} // namespace
