// The real program on a virtual display without a window manager, against a
// simulated Gen2 reader (a bus reader on a serial line): each window one of
// the main window's keys opens, and a tool window opened by its menu item,
// has the keyboard (X's input focus) once the program has handled the key,
// at the first key. Without a manager nobody else gives it: the program
// does, as the window shows.

#include "DeliveredWait.h"
#include "InstalledTavro.h"
#include "ManagedDisplay.h"
#include "ProgramCaughtUp.h"
#include "ReaderCommandsHeard.h"
#include "TavroOnDisplay.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

using installedtavro::StandInRig;
using testsupport::ManagedDisplay;
using testsupport::TavroOnDisplay;
// Only ends a wait that failed.
constexpr int StartTimeoutMs = testsupport::DisplayStartTimeoutMs;

TEST(ProgramKeyWindows, WithoutAWindowManagerEachWindowTakesTheKeyboardAtTheFirstKey)
{
    const ManagedDisplay::WindowManager manager = ManagedDisplay::WindowManager::None;
    const QString missing = ManagedDisplay::missingFor(manager);
    if (!missing.isEmpty())
        GTEST_SKIP() << missing.toStdString() << " is not installed (scripts/deps.sh installs it)";
    ManagedDisplay display;
    ASSERT_TRUE(display.start(manager)) << "no display: " << display.startError.toStdString();
    StandInRig rig;
    QString error;
    ASSERT_TRUE(rig.set(testsupport::freshDir(QStringLiteral("key windows")), display.env, error))
        << error.toStdString();
    TavroOnDisplay tavro(display);
    ASSERT_TRUE(tavro.start(rig.program(), rig.arguments(), rig.env, StartTimeoutMs, error))
        << error.toStdString() << "; " << tavro.output.toStdString();
    // The reader's menu items are on once it has answered the region query
    // that follows the version reply.
    ASSERT_TRUE(testsupport::DeliveredWait::until(
        [&] { return testsupport::regionQueryAnswered(rig.trace()); }, StartTimeoutMs))
        << "the reader heard " << testsupport::commandsHeard(rig.trace()).join(u' ').toStdString();
    const qint64 pid = tavro.pid;
    ASSERT_TRUE(display.watchProperties(tavro.mainWindow));
    const auto screen = [&] { return display.shownText(pid, tavro.mainWindow).toStdString(); };

    // The boxes first (closed again by Escape), then the tool windows, which
    // stay open: each opens over the ones before.
    const struct
    {
        const char *what;
        QStringList keys;
        const char *title;
        bool box;
    } rows[] = {
        {"F1: the About box", {"F1"}, "^Info about Tavro$", true},
        {"Ctrl+B: the Command Builder", {"ctrl+b"}, "^Command Builder$", true},
        {"W: WRITE Command as a box", {"w"}, "^WRITE Command$", true},
        {"F3: READ Command", {"F3"}, "^READ Command$", false},
        {"F4: WRITE Command", {"F4"}, "^WRITE Command$", false},
        {"Shift+F12: the bus window", {"shift+F12"}, "^Tavro : Kelvo", false},
        {"View, HF Diagnosis: its window", {"alt+v", "h"}, "^HF Diagnosis", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        const QString title = QString::fromLatin1(row.title);
        // The keys go once, to the main window with the keyboard.
        ASSERT_TRUE(tavro.keysToMain(row.keys)) << "the main window took no keys; " << screen();
        QString opened;
        ASSERT_TRUE(display.changesUntil(
            [&] {
                opened = display.windowNamed(pid, title);
                return !opened.isEmpty();
            },
            StartTimeoutMs))
            << "no window opened; " << screen();
        // The program has handled the window's mapping and what it asked
        // for then: the keyboard is where it put it.
        ASSERT_TRUE(testsupport::programCaughtUp(display.env, tavro.mainWindow, StartTimeoutMs))
            << "the program did not answer the ping; " << screen();
        EXPECT_EQ(display.activeWindow().toStdString(), opened.toStdString())
            << "the window opened without the keyboard; " << screen();
        if (row.box) {
            display.xdo({QStringLiteral("key"), QStringLiteral("Escape")});
            ASSERT_TRUE(display.changesUntil(
                [&] { return display.windowNamed(pid, title).isEmpty(); }, StartTimeoutMs))
                << "the box did not close; " << screen();
        }
    }
    // File, Exit, with the keyboard on the main window.
    ASSERT_TRUE(tavro.keysToMain({QStringLiteral("alt+f"), QStringLiteral("x")}));
    EXPECT_TRUE(tavro.ended(StartTimeoutMs));
}

} // namespace
