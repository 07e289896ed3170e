// Every program-wide key, pressed where the operator's keys go, in the
// program as main() builds it against the simulator: each reaches its
// command and has its effect (the key handler's own table is tested on its
// own in tests/commands).

#include "ReachRig.h"

#include <gtest/gtest.h>

#include <QFile>

#include <functional>
#include <memory>

namespace {

using namespace kelvosim;
using namespace joins;
using reach::ReachRig;

// One press of a row. A row holds a list of them, so a command that takes repeated presses, such
// as the five Escapes that close the connection, is still one row with one effect.
struct Press
{
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// `before` may be left empty, since runKeys tests it. `effect` must be set, because it is called
// without a test and calling an empty std::function throws.
struct KeyRow
{
    const char *what;
    std::vector<Press> presses;
    // Runs before the keys (what the key acts on).
    std::function<void()> before;
    // The effect; `written`: the bytes the program wrote while the keys ran.
    std::function<bool(qsizetype written)> effect;
};

// Runs the rows in order: each after the reader heard everything before it.
void runKeys(ReachRig &r, const std::vector<KeyRow> &rows)
{
    for (const KeyRow &row : rows) {
        SCOPED_TRACE(row.what);
        // Settling comes ahead of `before` and of the byte count, so that traffic still under way
        // from the previous row is not taken for this row's.
        r.settle();
        if (row.before)
            row.before();
        // Done after `before` and just ahead of the presses, so that a modifier from an earlier
        // row does not turn a plain key into another command.
        r.releaseModifiers();
        // The count is final when this call returns. The effect is polled later with the same
        // number, so waiting cannot turn a row that wrote nothing into one that did.
        const qsizetype written = r.writtenWhile([&] {
            for (const Press &p : row.presses)
                r.rig.key(p.key, p.modifiers);
        });
        // An expectation, not an assertion: after a row fails the rest still run, though later
        // rows may then start from a state the failed one should have changed.
        EXPECT_TRUE(r.waitFor([&] { return row.effect(written); }));
    }
}

// One running program serves the whole table, so a row starts from what the earlier rows left
// behind: AutoLog stays on after Alt+L, and the second sound row undoes the first.
TEST(ProgramKeys, EveryKeyReachesItsCommandInBusMode)
{
    const QString dir = testsupport::freshDir(QStringLiteral("reach keys files"));
    const QString logFile = dir + QStringLiteral("/auto.txt");
    const QString helpFile = dir + QStringLiteral("/tavro.chm");
    {
        // The inner block closes the file before the program starts. It can stay empty, because
        // the Shift+F1 row compares just the path that was asked to be opened.
        QFile help(helpFile);
        ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    }
    ReachRig r(readerWithTags(0x2026, 1),
               logIni(logFile, 0) + QStringLiteral("[Options]\nHelpFile=%1\n").arg(helpFile),
               QStringLiteral("reach keys"));
    TavroApp &app = *r.rig.app;
    // Shows that the key made the program write something, not which command it was.
    auto sends = [](qsizetype written) { return written > 0; };
    // Gives the `before` and `effect` of a row that opens a modal dialog. Both closures outlive
    // this call, so the count they share lives in a shared_ptr.
    auto modal = [&](const char *dialogClass) {
        auto before = std::make_shared<qsizetype>(0);
        return std::make_pair(
            std::function<void()>([&r, before] { *before = r.modals.shown.size(); }),
            std::function<bool(qsizetype)>([&r, before, dialogClass](qsizetype) {
                // The count must have grown as well as the last name match. With one frmAbout
                // already listed, Ctrl+F1 passes when the list has two, not on the entry F1 left.
                return r.modals.shown.size() > *before &&
                       r.modals.shown.last() == QLatin1String(dialogClass);
            }));
    };
    auto opens = [&](const QString &path) {
        return std::make_pair(std::function<void()>([&r] { r.opened.clear(); }),
                              std::function<bool(qsizetype)>([&r, path](qsizetype) {
                                  // Exactly one request since `before` cleared the list: a key
                                  // that opened the file twice fails here.
                                  return r.opened.size() == 1 &&
                                         r.opened.first().toLocalFile() == path;
                              }));
    };
    auto fill = [&] {
        // An inventory is requested just when the data window is empty; lines left by an earlier
        // row are good enough to log or to clear.
        if (app.views.data.count() == 0) {
            app.readerCommands.requestInventory();
            EXPECT_TRUE(r.waitFor([&] { return app.views.data.count() > 0; }));
        }
    };
    const auto about = modal("frmAbout");
    const auto aboutCtrl = modal("frmAbout");
    const auto selectLog = modal("QFileDialog");
    const auto newLog = modal("QFileDialog");
    const auto write = modal("frmWrite");
    const auto help = opens(helpFile);
    const auto ini = opens(app.iniFile.resolvedPath());
    const auto iniAlt = opens(app.iniFile.resolvedPath());
    const auto launch = opens(logFile);
    // Taken before the first row runs. The first sound row expects the opposite and the second
    // this value again, so the pair works from either starting state.
    const bool soundWas = app.views.sounds.soundOn;

    // The order matters. V comes before Ctrl+Y so that there is a last command to repeat, and the
    // five Escapes come last because the rows that expect written bytes need the open connection.
    const std::vector<KeyRow> rows = {
        {"F1: About", {{Qt::Key_F1}}, about.first, about.second},
        {"Ctrl+F1: About", {{Qt::Key_F1, Qt::ControlModifier}}, aboutCtrl.first, aboutCtrl.second},
        {"Shift+F1: help file", {{Qt::Key_F1, Qt::ShiftModifier}}, help.first, help.second},
        {"Alt+L: AutoLog on",
         {{Qt::Key_L, Qt::AltModifier}},
         {},
         [&](qsizetype) { return app.autoLog.autoLogOn; }},
        {"Ctrl+L: data window to the log",
         {{Qt::Key_L, Qt::ControlModifier}},
         fill,
         [&](qsizetype) {
             return JoinRig::readAll(logFile).contains(QStringLiteral("E0040100AABBCC01"));
         }},
        {"Shift+Ctrl+L: launch the log file",
         {{Qt::Key_L, Qt::ShiftModifier | Qt::ControlModifier}},
         launch.first,
         launch.second},
        {"Shift+Ctrl+I: edit the settings",
         {{Qt::Key_I, Qt::ShiftModifier | Qt::ControlModifier}},
         ini.first,
         ini.second},
        {"Shift+Alt+I: edit the settings",
         {{Qt::Key_I, Qt::ShiftModifier | Qt::AltModifier}},
         iniAlt.first,
         iniAlt.second},
        {"Shift+Ctrl+S: sound",
         {{Qt::Key_S, Qt::ShiftModifier | Qt::ControlModifier}},
         {},
         [&](qsizetype) { return app.views.sounds.soundOn != soundWas; }},
        {"Shift+Alt+S: sound again",
         {{Qt::Key_S, Qt::ShiftModifier | Qt::AltModifier}},
         {},
         [&](qsizetype) { return app.views.sounds.soundOn == soundWas; }},
        {"F7: clear the windows",
         {{Qt::Key_F7}},
         fill,
         [&](qsizetype) {
             return app.views.data.count() == 0 && app.views.monitorBuffer.length() == 0;
         }},
        {"Alt+F7: choose a log file",
         {{Qt::Key_F7, Qt::AltModifier}},
         selectLog.first,
         selectLog.second},
        {"Ctrl+F7: new log file", {{Qt::Key_F7, Qt::ControlModifier}}, newLog.first, newLog.second},
        {"V: version", {{Qt::Key_V}}, {}, sends},
        {"Ctrl+Y: the last command again", {{Qt::Key_Y, Qt::ControlModifier}}, {}, sends},
        {"+: trigger on", {{Qt::Key_Plus}}, {}, sends},
        {"Space: trigger on", {{Qt::Key_Space}}, {}, sends},
        {"-: trigger off", {{Qt::Key_Minus}}, {}, sends},
        {"Esc: trigger off", {{Qt::Key_Escape}}, {}, sends},
        {"D: reader status", {{Qt::Key_D}}, {}, sends},
        {"H: free channels", {{Qt::Key_H}}, {}, sends},
        {"G: configuration", {{Qt::Key_G}}, {}, sends},
        {"I: inventory", {{Qt::Key_I}}, {}, sends},
        {"W: write dialog", {{Qt::Key_W}}, write.first, write.second},
        {"Esc five times: the connection closes",
         {{Qt::Key_Escape}, {Qt::Key_Escape}, {Qt::Key_Escape}, {Qt::Key_Escape}, {Qt::Key_Escape}},
         {},
         [&](qsizetype) { return !app.connection.state.connectionOpen; }},
    };
    runKeys(r, rows);
}

TEST(ProgramKeys, ReadKeysOpenTheReadDialogsInAsciiMode)
{
    ReachRig r(readerWithTags(0x2026, 1), QStringLiteral("[Options]\nKelvo=0\n"),
               QStringLiteral("reach ascii keys"), LinkKind::Pty);
    // The letters are tested for their meaning outside bus mode, so the test stops here if the ini
    // setting did not take effect.
    ASSERT_FALSE(r.rig.app->connection.state.busMode);
    auto opensRead = [&] {
        auto before = std::make_shared<qsizetype>(0);
        return std::make_pair(
            std::function<void()>([&r, before] { *before = r.modals.shown.size(); }),
            std::function<bool(qsizetype)>([&r, before](qsizetype) {
                // The prefix is enough: the three keys need not open the same dialog, and the test
                // does not tell which read dialog a key brought up.
                return r.modals.shown.size() > *before &&
                       r.modals.shown.last().startsWith(QLatin1String("frmRead"));
            }));
    };
    const auto l = opensRead();
    const auto n = opensRead();
    const auto m = opensRead();
    auto sends = [](qsizetype written) { return written > 0; };
    runKeys(r, {
                   {"L: read", {{Qt::Key_L}}, l.first, l.second},
                   {"N: read", {{Qt::Key_N}}, n.first, n.second},
                   {"M: read", {{Qt::Key_M}}, m.first, m.second},
                   {"V: version", {{Qt::Key_V}}, {}, sends},
                   {"I: inventory", {{Qt::Key_I}}, {}, sends},
               });
}

} // namespace
