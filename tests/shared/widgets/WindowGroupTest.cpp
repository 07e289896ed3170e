#include "WindowGroup.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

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
    enum class Meanwhile {
        Nothing,
        OpenerMinimised,
        KeyboardToAnotherProgram,
        // Shown as the box closes, its activation still on its way.
        AWindowOpened
    };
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
        {"a window opened while the box showed", Opener::MainWindow, Meanwhile::AWindowOpened,
         false},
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
        auto *opened = new QDialog(&main);
        if (row.meanwhile == Meanwhile::OpenerMinimised) {
            opener->showMinimized();
        } else if (row.meanwhile == Meanwhile::KeyboardToAnotherProgram) {
            otherProgram.show();
            otherProgram.requestActivate();
            QCoreApplication::processEvents();
            ASSERT_EQ(QGuiApplication::focusWindow(), &otherProgram);
        } else if (row.meanwhile == Meanwhile::AWindowOpened) {
            opened->show();
        }
        box->reject();
        QCoreApplication::processEvents();
        if (row.meanwhile == Meanwhile::AWindowOpened)
            EXPECT_EQ(QApplication::activeWindow(), opened);
        if (row.keyboardBack)
            EXPECT_EQ(QApplication::activeWindow(), opener);
        else
            EXPECT_NE(QApplication::activeWindow(), opener);
    }
}

// What the window system tells, as a native event of this test's own type.
constexpr char FakeEventType[] = "WindowGroupTest";
struct FakeEvent
{
    enum Kind { ActiveWindow, MarkBack } kind;
    WId window;
};

// A window system with a window manager, whose events the test sends; it
// keeps the marks written.
class ManagedWindowSystem : public WindowGroup::WindowSystem
{
public:
    std::vector<WId> marks;

    bool managerRuns(WId) override { return true; }
    std::optional<WId> activeWindowChanged(WId, const QByteArray &eventType, void *message) override
    {
        const FakeEvent *event = told(eventType, message);
        if (!event || event->kind != FakeEvent::ActiveWindow)
            return std::nullopt;
        return event->window;
    }
    bool writeMark(WId window) override
    {
        marks.push_back(window);
        return true;
    }
    bool markCameBack(WId window, const QByteArray &eventType, void *message) override
    {
        const FakeEvent *event = told(eventType, message);
        return event && event->kind == FakeEvent::MarkBack && event->window == window;
    }

private:
    static const FakeEvent *told(const QByteArray &eventType, void *message)
    {
        return eventType == FakeEventType ? static_cast<const FakeEvent *>(message) : nullptr;
    }
};

// Under a window manager a closing box's opener gets the keyboard back only
// once the manager has moved it from the box, wherever to (another window
// of ours, none, one of its own), and with the time of a mark written on
// the opener after that move: asked only once the mark came back. A box
// that follows the closed one gives it back to the same window in turn;
// the operator's key or click before it went back wins, the manager's
// moving on before the mark came back does not.
TEST(WindowGroup, UnderAWindowManagerTheKeyboardGoesBackOnceTheManagerMovedIt)
{
    enum class Step {
        // The manager names on the root: the closing box, none, another
        // window of ours, the opener.
        ManagerNamesTheBox,
        ManagerNamesNone,
        ManagerNamesTheOther,
        ManagerNamesTheOpener,
        // ... and gives it the keyboard, which Qt tells.
        ManagerGivesTheOpenerTheKeyboard,
        // Qt gives another window of ours the keyboard (the manager's move,
        // or the operator's click on its title bar).
        OtherGetsTheFocus,
        KeyPressed,
        MousePressed,
        // A box that follows the closed one shows and closes.
        FollowingBox,
        // The opener hides (the main window, as the configuration program
        // starts) and shows again (the offscreen platform activates it).
        OpenerHides,
        OpenerShows,
        MarkBack,
    };
    const struct
    {
        const char *row;
        std::vector<Step> steps;
        int marks;
        bool keyboardBack;
    } rows[] = {
        {"moved to none", {Step::ManagerNamesNone, Step::MarkBack}, 1, true},
        {"the box named first, then none",
         {Step::ManagerNamesTheBox, Step::ManagerNamesNone, Step::MarkBack},
         1,
         true},
        {"moved to another window of ours, told by Qt",
         {Step::OtherGetsTheFocus, Step::MarkBack},
         1,
         true},
        {"moved to another window of ours, told by the manager, then by Qt",
         {Step::ManagerNamesTheOther, Step::OtherGetsTheFocus, Step::MarkBack},
         1,
         true},
        {"given back by the manager itself",
         {Step::ManagerNamesTheOpener, Step::ManagerGivesTheOpenerTheKeyboard, Step::MarkBack},
         1,
         true},
        // xfwm4: the window clicked last, then the group's top window.
        {"given to the opener by the manager, then on to another window of ours",
         {Step::ManagerNamesTheOpener, Step::ManagerGivesTheOpenerTheKeyboard,
          Step::OtherGetsTheFocus, Step::MarkBack},
         1,
         true},
        {"a box that follows",
         {Step::FollowingBox, Step::ManagerNamesNone, Step::MarkBack},
         1,
         true},
        {"a key pressed before the move",
         {Step::KeyPressed, Step::ManagerNamesNone, Step::MarkBack},
         0,
         false},
        {"a mouse button pressed after the move",
         {Step::ManagerNamesNone, Step::MousePressed, Step::MarkBack},
         1,
         false},
        {"moved to none, then on to another window of ours",
         {Step::ManagerNamesNone, Step::OtherGetsTheFocus, Step::MarkBack},
         1,
         true},
        // The manager's move comes once the opener has hidden: asked for
        // then, the activation would come as the opener shows again, after
        // whoever showed it had given the keyboard where it belongs.
        {"the opener hidden before the move and shown again",
         {Step::OpenerHides, Step::ManagerNamesNone, Step::OpenerShows, Step::OtherGetsTheFocus,
          Step::MarkBack},
         0,
         false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.row);
        auto system = std::make_unique<ManagedWindowSystem>();
        ManagedWindowSystem &windowSystem = *system;
        WindowGroup group(std::move(system));
        QMainWindow main;
        auto *other = new QDialog(&main);
        auto *opener = new QDialog(&main);
        auto *box = new QDialog(opener);
        box->setWindowModality(Qt::ApplicationModal);
        for (QWidget *window : {static_cast<QWidget *>(&main), static_cast<QWidget *>(other),
                                static_cast<QWidget *>(opener), static_cast<QWidget *>(box)}) {
            window->show();
            QCoreApplication::processEvents();
            ASSERT_EQ(QApplication::activeWindow(), window);
        }
        const WId boxWindow = box->winId();
        box->reject();
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::activeWindow(), nullptr);
        const auto tell = [&](FakeEvent::Kind kind, WId window) {
            FakeEvent event{kind, window};
            static_cast<QAbstractNativeEventFilter &>(group).nativeEventFilter(FakeEventType,
                                                                               &event, nullptr);
        };
        for (const Step step : row.steps) {
            switch (step) {
            case Step::ManagerNamesTheBox:
                tell(FakeEvent::ActiveWindow, boxWindow);
                break;
            case Step::ManagerNamesNone:
                tell(FakeEvent::ActiveWindow, 0);
                break;
            case Step::ManagerNamesTheOther:
                tell(FakeEvent::ActiveWindow, other->winId());
                break;
            case Step::ManagerNamesTheOpener:
                tell(FakeEvent::ActiveWindow, opener->winId());
                break;
            case Step::ManagerGivesTheOpenerTheKeyboard:
                opener->activateWindow();
                break;
            case Step::OtherGetsTheFocus:
                other->activateWindow();
                break;
            case Step::KeyPressed: {
                QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
                QCoreApplication::sendEvent(&main, &key);
                break;
            }
            case Step::MousePressed: {
                const QPointF at(5, 5);
                QMouseEvent press(QEvent::MouseButtonPress, at, main.mapToGlobal(at),
                                  Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(&main, &press);
                break;
            }
            case Step::FollowingBox: {
                auto *following = new QDialog(&main);
                following->setWindowModality(Qt::ApplicationModal);
                following->setAttribute(Qt::WA_DeleteOnClose);
                following->show();
                QCoreApplication::processEvents();
                ASSERT_EQ(QApplication::activeWindow(), following);
                following->reject();
                break;
            }
            case Step::OpenerHides:
                opener->hide();
                break;
            case Step::OpenerShows:
                opener->show();
                break;
            case Step::MarkBack:
                tell(FakeEvent::MarkBack, opener->winId());
                break;
            }
            QCoreApplication::processEvents();
            if (step != Step::MarkBack && step != Step::OpenerShows &&
                step != Step::ManagerGivesTheOpenerTheKeyboard)
                EXPECT_NE(QApplication::activeWindow(), opener)
                    << "asked before the mark came back";
        }
        EXPECT_EQ(windowSystem.marks, std::vector<WId>(row.marks, opener->winId()));
        if (row.keyboardBack)
            EXPECT_EQ(QApplication::activeWindow(), opener);
        else
            EXPECT_NE(QApplication::activeWindow(), opener);
    }
}

} // namespace
