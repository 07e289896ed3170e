// The joins between the subsystems, in the program as main() builds it,
// against the simulator: keys reach their commands, settings act at once,
// replies reach the log, the lists and the windows that show them.

#include "CSender.h"
#include "JoinRig.h"
#include "MDIForm1.h"
#include "MainCommands.h"
#include "MainMenuBar.h"
#include "MainToolbar.h"
#include "StartSequence.h"
#include "frmReaderOptions.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

namespace {

using namespace kelvosim;
using namespace joins;

TEST(ProgramJoins, AltLSwitchesAutoLogOnAndTheInventoryReachesTheLogFile)
{
    const QString dir = testsupport::freshDir(QStringLiteral("joins autolog"));
    const QString logFile = dir + QStringLiteral("/auto.txt");
    JoinRig rig(readerWithTags(0x2026, 1), logIni(logFile, 0), QStringLiteral("joins autolog"));
    ASSERT_FALSE(rig.app->autoLog.autoLogOn);

    rig.key(Qt::Key_L, Qt::AltModifier);
    ASSERT_TRUE(rig.app->autoLog.autoLogOn);

    rig.action("mnuInventory")->trigger();
    EXPECT_TRUE(rig.waitFor([&] { return JoinRig::readAll(logFile).contains("E0040100AABBCC01"); }))
        << JoinRig::readAll(logFile).toStdString();
    // The data window's caption names the log while AutoLog is on.
    EXPECT_TRUE(rig.app->views.data.caption().contains(QStringLiteral("AutoLog : ")))
        << rig.app->views.data.caption().toStdString();

    rig.key(Qt::Key_L, Qt::AltModifier);
    EXPECT_FALSE(rig.app->autoLog.autoLogOn);
}

TEST(ProgramJoins, ReceivedFramesAreLoggedWithTheRxMarker)
{
    const QString dir = testsupport::freshDir(QStringLiteral("joins rx log"));
    const QString logFile = dir + QStringLiteral("/auto.txt");
    JoinRig rig(readerWithTags(0x2026, 0), logIni(logFile, 1), QStringLiteral("joins rx log"));
    rig.key(Qt::Key_L, Qt::AltModifier);
    ASSERT_TRUE(rig.app->autoLog.autoLogOn);

    rig.action("mnuVersion")->trigger();
    // The version reply from the reader 3F: "RX>" and its bytes, "-" between
    // them.
    EXPECT_TRUE(rig.waitFor([&] { return JoinRig::readAll(logFile).contains("RX>"); }))
        << JoinRig::readAll(logFile).toStdString();
    EXPECT_TRUE(JoinRig::readAll(logFile).contains(QStringLiteral("RX>FB-11-3F-02-")))
        << JoinRig::readAll(logFile).toStdString();
}

TEST(ProgramJoins, InventoryAnnouncesNewSerialNumbersToTheTagDialogs)
{
    JoinRig rig(readerWithTags(0x2026, 2), QString(), QStringLiteral("joins serials"));
    QList<qint16> codes;
    QObject::connect(&rig.app->broadcaster, &CSender::broadcast,
                     [&](qint16 code) { codes << code; });
    rig.action("mnuInventory")->trigger();
    EXPECT_TRUE(
        rig.waitFor([&] { return rig.app->serialNumberLists.lbSerialNumbers.size() == 2; }));
    EXPECT_EQ(codes.count(CSender::SerialNumberAdded), 2);
    EXPECT_GE(codes.count(CSender::SerialNumberListChanged), 2);
}

TEST(ProgramJoins, SerialNumberInVersionActsAtOnce)
{
    JoinRig rig(readerWithTags(0x2026, 0), QString(), QStringLiteral("joins version"));
    ASSERT_TRUE(rig.versionLine().contains(QStringLiteral("[#")))
        << rig.versionLine().toStdString();

    rig.action("mnuShowSerialNumberInVersion")->trigger();
    rig.window->lblVersion()->clear();
    rig.action("mnuVersion")->trigger();
    ASSERT_TRUE(rig.waitFor([&] { return !rig.versionLine().isEmpty(); }));
    EXPECT_FALSE(rig.versionLine().contains(QStringLiteral("[#")))
        << rig.versionLine().toStdString();
}

TEST(ProgramJoins, AMonitorShownFromTheViewMenuCollectsAtOnce)
{
    JoinRig rig(readerWithTags(0x2026, 0), QStringLiteral("[Options]\nShowMonitor=0\n"),
                QStringLiteral("joins monitor"));
    rig.app->views.monitor.clearWindow();
    rig.action("mnuVersion")->trigger();
    ASSERT_TRUE(rig.waitFor([&] { return rig.app->readerState.replyActivity.replySeen; }));
    const qsizetype hidden = rig.app->views.monitorBuffer.length();

    rig.action("mnuMonitor")->trigger();
    ASSERT_TRUE(rig.app->settings.showMonitor);
    rig.action("mnuVersion")->trigger();
    EXPECT_TRUE(rig.waitFor([&] { return rig.app->views.monitorBuffer.length() > hidden; }));

    // Hidden again through View: nothing more is collected.
    rig.action("mnuMonitor")->trigger();
    rig.app->views.monitor.clearWindow();
    rig.app->readerState.replyActivity.replySeen = false;
    rig.action("mnuVersion")->trigger();
    ASSERT_TRUE(rig.waitFor([&] { return rig.app->readerState.replyActivity.replySeen; }));
    EXPECT_EQ(rig.app->views.monitorBuffer.length(), 0);
}

TEST(ProgramJoins, FrameWhileTheReplyHandlerRunsIsHeldBack)
{
    JoinRig rig(readerWithTags(0x2026, 0), QString(), QStringLiteral("joins hold"));
    // The main bus control asks the program whether its handler runs.
    rig.app->readerState.replyActivity.handlerBusy = true;
    EXPECT_TRUE(rig.app->replyFlags.msgReceivedBusy());
    rig.app->readerState.replyActivity.handlerBusy = false;
    EXPECT_FALSE(rig.app->replyFlags.msgReceivedBusy());
}

TEST(ProgramJoins, VersionLabelDoubleClickInAsciiModeOpensTheReaderOptions)
{
    DeviceConfig d = readerWithTags(0x2026, 0);
    JoinRig rig(d, QStringLiteral("[Options]\nKelvo=0\n"), QStringLiteral("joins options"),
                LinkKind::Pty);
    ASSERT_FALSE(rig.app->connection.state.busMode);
    QString opened;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<frmReaderOptions *>(QApplication::activeModalWidget());
        opened = dialog ? QStringLiteral("frmReaderOptions") : QStringLiteral("none");
        if (dialog)
            dialog->accept();
    });
    QTest::mouseDClick(rig.window->lblVersion(), Qt::LeftButton);
    EXPECT_EQ(opened, QStringLiteral("frmReaderOptions"));
    EXPECT_NE(rig.app->iniFile.GetString("ReaderOptions", "TransmitsStatusByte", QString()),
              QString());
}

TEST(ProgramJoins, ReloadKeepsUseBccTickedAndTicksTheAnimateItemFromTheFile)
{
    JoinRig rig(readerWithTags(0x2026, 0), QStringLiteral("[Options]\nBCC=-1\n"),
                QStringLiteral("joins reload"));
    ASSERT_TRUE(rig.app->connection.modeMenus().bccChecked);
    rig.app->iniFile.WriteNumber("Options", "BCC", 0);
    rig.app->iniFile.WriteNumber("RouterPanel", "AnimateRouting", 0);
    rig.program->sequence().reloadIniSettings();
    EXPECT_TRUE(rig.app->connection.modeMenus().bccChecked);
    auto *blink = rig.window->findChild<QAction *>(QStringLiteral("mnuPopUpRouterPanelBlink"));
    ASSERT_NE(blink, nullptr);
    EXPECT_FALSE(blink->isChecked());
}

TEST(ProgramJoins, EveryBuiltProgrammingItemHasItsCommand)
{
    JoinRig rig(readerWithTags(0x2026, 0), QString(), QStringLiteral("joins commands"));
    for (const char *name : {"mnuGetReaderProgramming", "frmReaderOptions", "mnuLoadLogfile",
                             "mnuNewLogfile", "mnuLogOptions", "mnuPutTagsIntoAbox"})
        EXPECT_TRUE(rig.window->commands().commands.available(QLatin1String(name))) << name;
}

TEST(ProgramJoins, EveryToolbarPictureHasTheToolbarsSize)
{
    JoinRig rig(readerWithTags(0x2026, 0), QString(), QStringLiteral("joins toolbar"));
    auto *toolbar = rig.window->findChild<MainToolbar *>();
    ASSERT_NE(toolbar, nullptr);
    const QSize large(MainToolbar::LargeIcon, MainToolbar::LargeIcon);
    int pictures = 0;
    for (QAction *a : toolbar->actions()) {
        if (a->icon().isNull())
            continue;
        ++pictures;
        // The longer side fills the button; a picture that is not square keeps
        // its shape.
        const QSize shown = a->icon().pixmap(large).size();
        EXPECT_EQ(qMax(shown.width(), shown.height()), MainToolbar::LargeIcon)
            << a->objectName().toStdString();
    }
    EXPECT_GT(pictures, 0);
}

// The menu and popup items whose windows or functions are not built yet:
// they stay disabled, and the README's "not yet" list names them.
const QStringList kNotYetBuilt = {
    "mnuEpcRead",      "mnuEpcWrite",           "mnuGen2Personalisieren",  "mnuKillTag",
    "mnuPortSearch",   "mnuPowerSweapReadTest", "mnuShowDowserWindow",     "mnuShowFFT",
    "mnuTagFunctions", "mnuViewHfDiagnostics",  "mnuZubSelectTransponder",
};

// The captions the README's "not yet" section lists as disabled: one item a
// line, its caption the last quoted text of the line.
QStringList notYetListedInReadme()
{
    QFile file(QStringLiteral(TAVRO_README));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    QStringList out;
    bool inList = false;
    for (const QString &line : lines) {
        if (line.contains(QStringLiteral("<!-- disabled items -->"))) {
            inList = true;
            continue;
        }
        if (line.contains(QStringLiteral("<!-- end of disabled items -->")))
            break;
        const qsizetype last = line.lastIndexOf(u'"');
        const qsizetype first = last > 0 ? line.lastIndexOf(u'"', last - 1) : -1;
        if (inList && first >= 0)
            out << line.mid(first + 1, last - first - 1);
    }
    return out;
}

TEST(ProgramJoins, EveryBuiltItemHasItsCommandAndTheRestAreListedAsNotYet)
{
    JoinRig rig(readerWithTags(0x2026, 0), QString(), QStringLiteral("joins reachable"));
    MainCommands &commands = rig.window->commands();
    QStringList missing;
    for (auto it = commands.menus().actions().cbegin(); it != commands.menus().actions().cend();
         ++it) {
        QAction *a = it.value();
        if (!a || a->menu() || a->isSeparator() || !a->property("tavroCommand").toBool())
            continue;
        // The Buttons entries of the buttons that are always shown: no
        // caption, never visible.
        if (a->text().isEmpty())
            continue;
        if (!commands.commands.available(it.key())) {
            missing << it.key();
            // Disabled whatever the rules say.
            EXPECT_FALSE(a->isEnabled()) << it.key().toStdString();
        }
    }
    missing.sort();
    EXPECT_EQ(missing.join(QStringLiteral(", ")).toStdString(),
              kNotYetBuilt.join(QStringLiteral(", ")).toStdString());

    // The README names each of them by its caption.
    QStringList captions;
    for (const QString &name : std::as_const(missing))
        captions << commands.menus().action(name)->text();
    captions.sort();
    QStringList listed = notYetListedInReadme();
    listed.sort();
    EXPECT_EQ(captions.join(QStringLiteral(" | ")).toStdString(),
              listed.join(QStringLiteral(" | ")).toStdString());
}

} // namespace
