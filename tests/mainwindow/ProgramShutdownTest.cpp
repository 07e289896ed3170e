// Ending the program, built as main() builds it, whatever is open: the tag
// capture windows, a modal box.

#include "MDIForm1.h"
#include "MainCommands.h"
#include "MainMenuBar.h"
#include "ProgramRig.h"
#include "frmPutTagsIntoAbox.h"
#include "frmTagBox.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {

using namespace kelvosim;

DeviceConfig reader()
{
    DeviceConfig d;
    d.name = QStringLiteral("reader");
    d.address = 0x3F;
    d.deviceType = 0x2026;
    return d;
}

QStringList visibleTopLevels()
{
    QStringList out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            out << w->metaObject()->className() + (u' ' + w->windowTitle());
    return out;
}

// Tag Capture Control open with box A built.
struct CaptureOpen
{
    QPointer<frmPutTagsIntoAbox> control;
    QPointer<frmTagBox> boxA;

    explicit CaptureOpen(ProgramRig &rig)
    {
        QAction *item = rig.window->commands().menus().action(QStringLiteral("mnuPutTagsIntoAbox"));
        EXPECT_NE(item, nullptr);
        if (!item)
            return;
        item->trigger();
        control = rig.window->findChild<frmPutTagsIntoAbox *>();
        EXPECT_NE(control, nullptr);
        if (!control)
            return;
        control->boxButton(0)->click();
        boxA = control->box(0);
        EXPECT_NE(boxA, nullptr);
        EXPECT_TRUE(boxA && boxA->isVisible());
    }
};

TEST(ProgramShutdown, ClosingTheMainWindowTakesTheCaptureWindowsWithIt)
{
    ProgramRig rig(reader(), LinkKind::TcpServer, QString(), QStringLiteral("shutdown capture"));
    rig.start();
    CaptureOpen capture(rig);
    ASSERT_TRUE(capture.boxA);

    rig.window->close();
    // No window is left to keep the program running.
    EXPECT_TRUE(visibleTopLevels().isEmpty()) << visibleTopLevels().join(", ").toStdString();
    EXPECT_FALSE(capture.control);
    EXPECT_FALSE(capture.boxA);
}

TEST(ProgramShutdown, StopEndsAModalBoxAndEveryWindow)
{
    ProgramRig rig(reader(), LinkKind::TcpServer, QString(), QStringLiteral("shutdown modal"));
    rig.start();
    CaptureOpen capture(rig);
    ASSERT_TRUE(capture.boxA);

    // A box waits for the operator when the stop arrives.
    QMessageBox box(QMessageBox::Warning, QStringLiteral("CONNECTION ERROR"),
                    QStringLiteral("The follwing network error occured"), QMessageBox::Ok,
                    rig.window);
    bool stopped = false;
    QTimer::singleShot(0, &box, [&] {
        stopped = true;
        rig.program->stop();
    });
    box.exec();
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(rig.program->closing());
    EXPECT_FALSE(box.isVisible());
    EXPECT_TRUE(visibleTopLevels().isEmpty()) << visibleTopLevels().join(", ").toStdString();
    EXPECT_FALSE(capture.control);
    EXPECT_FALSE(capture.boxA);
    EXPECT_FALSE(rig.app->connection.state.connectionOpen);
}

} // namespace
