// The joins between the subsystems, in the program as main() builds it,
// against the simulator: keys reach their commands, settings act at once,
// replies reach the log, the lists and the windows that show them.

#include "CSender.h"
#include "CommandTable.h"
#include "JoinRig.h"
#include "MDIForm1.h"
#include "MainCommands.h"
#include "MainMenuBar.h"
#include "MainToolbar.h"
#include "ModalAnswer.h"
#include "PortMenu.h"
#include "ReaderCommandsHeard.h"
#include "ShowHideLog.h"
#include "StartSequence.h"
#include "StartSteps.h"
#include "SteppingClock.h"
#include "ToolbarModel.h"
#include "UhfSimReader.h"
#include "ViewWindows.h"
#include "WindowRegistry.h"
#include "frmMonitor.h"
#include "frmPortCheck.h"
#include "frmPutTagsIntoAbox.h"
#include "frmReaderOptions.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <functional>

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

// The monitor's text goes with its window: hidden and shown again (F12), it
// starts empty, neither the frames from before the hide nor those while it
// was hidden.
TEST(ProgramJoins, AMonitorShownAgainStartsEmpty)
{
    JoinRig rig(readerWithTags(0x2026, 0), QStringLiteral("[Options]\nShowMonitor=1\n"),
                QStringLiteral("joins monitor again"));
    const auto version = [&] {
        rig.app->readerState.replyActivity.replySeen = false;
        rig.action("mnuVersion")->trigger();
        return rig.waitFor([&] { return rig.app->readerState.replyActivity.replySeen; });
    };
    const auto shownText = [&] {
        frmMonitor *m = rig.window->viewWindows()->monitor();
        return m && m->isVisible() ? m->txtMonitor()->toPlainText() : QStringLiteral("(none)");
    };
    rig.app->views.monitor.clearWindow();
    ASSERT_TRUE(version());
    ASSERT_TRUE(rig.waitFor([&] { return !shownText().isEmpty() && shownText() != "(none)"; }));

    rig.action("mnuHideMonitor")->trigger();
    ASSERT_FALSE(rig.app->settings.showMonitor);
    ASSERT_TRUE(version());
    ASSERT_TRUE(version());
    rig.key(Qt::Key_F12);
    ASSERT_TRUE(rig.app->settings.showMonitor);
    EXPECT_EQ(shownText(), QString());
    EXPECT_EQ(rig.app->views.monitorBuffer.length(), 0);
    // It collects again from here.
    ASSERT_TRUE(version());
    EXPECT_TRUE(rig.waitFor([&] { return !shownText().isEmpty(); }));
}

TEST(ProgramJoins, FrameWhileTheReplyHandlerRunsIsHeldBack)
{
    // The program's waits run on a clock the test reads: the bus control's
    // hold is measured on it.
    SteppingClock clock(1);
    JoinRig rig(readerWithTags(0x2026, 0), QString(), QStringLiteral("joins hold"),
                LinkKind::TcpServer, &clock);
    KelvoComm &dc = rig.app->connection.dc();
    qint64 lastByteAt = -1;
    QList<qint64> delays; // last byte of a reply to its delivery, per reply
    QByteArray replyBytes;
    QObject::connect(&dc, &KelvoComm::ByteReceived,
                     [&](quint8, bool) { lastByteAt = clock.peek(); });
    QObject::connect(&dc, &KelvoComm::transportBytesReceived,
                     [&](const QByteArray &bytes) { replyBytes += bytes; });
    // Connected after the program's handler: the clock when the control
    // handed the reply over, give or take the few steps of the handling.
    QObject::connect(&dc, &KelvoComm::MessageReceived,
                     [&](int) { delays << clock.peek() - lastByteAt; });

    // A version reply outside any handler is delivered at once.
    rig.app->commandSender.sendBusCommand(2, {});
    ASSERT_TRUE(rig.waitFor([&] { return delays.size() == 1; }));
    EXPECT_LT(delays.at(0), 100);
    const QByteArray oneReply = replyBytes;
    ASSERT_FALSE(oneReply.isEmpty());

    // While the program handles the next version reply (its broadcast
    // "version shown"), the same reply arrives again and completes: the
    // control holds it back 100 ms before it delivers it.
    bool handlerBusy = false;
    bool arrived = false;
    QObject::connect(&rig.app->broadcaster, &CSender::broadcast, [&](qint16 code) {
        if (code != CSender::VersionShown || arrived)
            return;
        arrived = true;
        handlerBusy = rig.app->readerState.replyActivity.handlerBusy;
        dc.receiveBytes(oneReply);
    });
    rig.app->commandSender.sendBusCommand(2, {});
    ASSERT_TRUE(rig.waitFor([&] { return delays.size() == 3; }));
    EXPECT_TRUE(handlerBusy);
    // The inner reply, delivered inside the outer handler, waited.
    EXPECT_GE(delays.at(1), 100) << delays.at(1);
}

TEST(ProgramJoins, AsciiBlockDataSplitOffTheSerialNumberWithTheRegistersSnrOption)
{
    DeviceConfig d = readerWithTags(0x2026, 1);
    d.tags[0].memory = QByteArrayLiteral("TAVR");
    d.hfBlock = QByteArray(103, '\0');
    d.hfBlock[2] = 0x01; // SNR
    // The reader numbers its data replies: they are shown in display form.
    d.asciiExtraCharacter = true;
    JoinRig rig(d, QStringLiteral("[Options]\nKelvo=0\nShowAscii=-1\n"),
                QStringLiteral("joins snr"), LinkKind::Pty);
    ASSERT_FALSE(rig.app->connection.state.busMode);
    // The reader's register reaches the program with its configuration.
    rig.app->readerCommands.readConfiguration();
    ASSERT_TRUE(
        rig.waitFor([&] { return rig.app->readerConfiguration.configurationRegister().snr(); }));

    const int before = rig.app->views.data.count();
    rig.app->commandSender.sendAsciiCommand(QStringLiteral("L00"));
    ASSERT_TRUE(rig.waitFor([&] { return rig.app->views.data.count() > before; }));
    const QString line = rig.app->views.data.lineText(before);
    EXPECT_TRUE(line.contains(QStringLiteral("E0040100AABBCC01-TAVR"))) << line.toStdString();

    // "Display Hex" acts on the next reply: the data stays hexadecimal.
    rig.action("mnuOptionsBlockDataHex")->trigger();
    const int next = rig.app->views.data.count();
    rig.app->commandSender.sendAsciiCommand(QStringLiteral("L00"));
    ASSERT_TRUE(rig.waitFor([&] { return rig.app->views.data.count() > next; }));
    const QString hexLine = rig.app->views.data.lineText(next);
    EXPECT_TRUE(hexLine.contains(QStringLiteral("E0040100AABBCC0154415652")))
        << hexLine.toStdString();
}

TEST(ProgramJoins, EveryStartStepIsTakenExceptThoseOfLaterParts)
{
    JoinRig rig(readerWithTags(0x2026, 0), QString(), QStringLiteral("joins steps"));
    // A subsystem that drops out of the assembly leaves its steps idle.
    EXPECT_EQ(rig.program->steps().idleSteps(),
              (QStringList{"createConcentrator", "createTagCaptureTable"}));
}

TEST(ProgramJoins, SingleWindowsAreOneEachAndTheVersionReplyUnloadsWhatDoesNotFit)
{
    JoinRig rig(readerWithTags(0x2072, 0), QString(), QStringLiteral("joins windows"));
    WindowRegistry &windows = rig.app->windowRegistry;
    auto captureWindows = [] {
        int n = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            n += qobject_cast<frmPutTagsIntoAbox *>(w) ? 1 : 0;
        return n;
    };
    // The menu item and the registry bring up the one capture window.
    rig.action("mnuPutTagsIntoAbox")->trigger();
    ASSERT_TRUE(windows.show(QStringLiteral("frmPutTagsIntoAbox")));
    EXPECT_EQ(captureWindows(), 1);
    EXPECT_TRUE(windows.openWindows().contains(QStringLiteral("frmPutTagsIntoAbox")));
    windows.unload(QStringLiteral("frmPutTagsIntoAbox"));
    EXPECT_FALSE(windows.isOpen(QStringLiteral("frmPutTagsIntoAbox")));

    // A version of a reader other than 0x2026 unloads the noise monitor.
    ASSERT_TRUE(windows.show(QStringLiteral("frmNoiseMonitor")));
    ASSERT_TRUE(windows.isOpen(QStringLiteral("frmNoiseMonitor")));
    rig.app->commandSender.sendBusCommand(2, {});
    EXPECT_TRUE(rig.waitFor([&] { return !windows.isOpen(QStringLiteral("frmNoiseMonitor")); }));
}

// The stand-in (which ends at once) as the configuration program, started
// by the Reader menu's item; returns once it has ended.
void startConfigurationProgram(JoinRig &rig)
{
    rig.app->stelvanePath = QStringLiteral(STANDIN_PATH);
    rig.app->stelvaneAvailable = true;
    rig.window->commands().applyMenuVisibility();
    rig.window->commands().updateUiState();
    ASSERT_TRUE(rig.action("mnuReaderStartStelvane")->isVisible());
    rig.action("mnuReaderStartStelvane")->trigger();
}

// The UHF read and write dialogs, open beside the main window, close on a
// version reply of the reader type 0x20BB and when the configuration program
// starts (a stand-in that ends at once).
TEST(ProgramJoins, UhfReadAndWriteDialogsCloseOnTheirTypesVersionAndForTheConfigurationProgram)
{
    JoinRig rig(readerWithTags(0x20BB, 0), QStringLiteral("[Stelvane]\nShowStartMessage=0\n"),
                QStringLiteral("joins uhf dialogs"));
    ASSERT_EQ(rig.app->readerState.identity.deviceType, 0x20BB);
    const QStringList both{"frmReadUHF2", "frmWriteUHF2"};
    // Which of the two show (the connection's own window may come and go
    // beside them).
    const auto shown = [&rig, &both] {
        QStringList out;
        for (QDialog *d : rig.window->findChildren<QDialog *>(Qt::FindDirectChildrenOnly)) {
            const QString name = QString::fromLatin1(d->metaObject()->className());
            if (d->isVisible() && both.contains(name))
                out << name;
        }
        out.sort();
        return out;
    };
    const struct
    {
        const char *what;
        std::function<void()> act;
    } cases[] = {
        {"version reply", [&rig] { rig.action("mnuVersion")->trigger(); }},
        {"configuration program", [&rig] { startConfigurationProgram(rig); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        rig.action("mnuread")->trigger();
        rig.action("mnuWrite")->trigger();
        ASSERT_EQ(shown(), both);
        for (const QString &name : both)
            EXPECT_TRUE(rig.app->windowRegistry.isOpen(name)) << name.toStdString();
        c.act();
        EXPECT_TRUE(rig.waitFor([&] { return shown().isEmpty(); }))
            << shown().join(' ').toStdString();
    }
    EXPECT_TRUE(rig.boxes.isEmpty()) << rig.boxes.join('\n').toStdString();
}

// The configuration program (a stand-in that ends at once) had the TCP
// connection: the main window's windows are cleared before the connection
// opens again, so the monitor holds the reopen's version request.
TEST(ProgramJoins, TheMonitorKeepsTheVersionRequestOfTheReopenAfterTheConfigurationProgram)
{
    JoinRig rig(readerWithTags(0x20BB, 0),
                QStringLiteral("[Stelvane]\nShowStartMessage=0\n[Options]\nShowMonitor=1\n"),
                QStringLiteral("joins stelvane monitor"));
    // The version request as the monitor shows it.
    rig.app->views.monitor.clearWindow();
    rig.app->readerState.replyActivity.replySeen = false;
    rig.action("mnuVersion")->trigger();
    ASSERT_TRUE(rig.waitFor([&] { return rig.app->readerState.replyActivity.replySeen; }));
    const QString request = rig.app->views.monitorBuffer.text().section(u'\n', 0, 0).trimmed();
    ASSERT_FALSE(request.isEmpty());
    rig.app->views.monitor.clearWindow();

    startConfigurationProgram(rig);
    ASSERT_TRUE(rig.window->isVisible());
    ASSERT_TRUE(rig.app->connection.state.connectionOpen);
    EXPECT_TRUE(rig.waitFor([&] { return rig.app->views.monitorBuffer.text().contains(request); }))
        << "monitor: " << rig.app->views.monitorBuffer.text().toStdString() << "; request "
        << request.toStdString();
}

// A Gen2 reader's connection, over TCP and over a serial line, was closed for
// the configuration program (a stand-in that ends at once) and opens again:
// the reader's reply to the reopen's version request is handled as after the
// first connection. The version line is shown again, and the region query
// (command 9) that follows a handled Gen2 version reply reaches the reader.
TEST(ProgramJoins, TheReplyToTheReopensVersionRequestIsHandledAfterTheConfigurationProgram)
{
    for (const LinkKind kind : {LinkKind::TcpServer, LinkKind::Pty}) {
        SCOPED_TRACE(kind == LinkKind::Pty ? "serial line" : "TCP");
        JoinRig rig(gen2SimReader(0x2101, QByteArray::fromHex("300833B2DDD9014000000001")),
                    QStringLiteral("[Stelvane]\nShowStartMessage=0\n"),
                    QStringLiteral("joins stelvane version"), kind);
        // (The line shows once the region step has run.)
        const QString version = rig.versionLine();
        rig.sim->recorder().clear();

        startConfigurationProgram(rig);
        ASSERT_TRUE(rig.window->isVisible());
        ASSERT_TRUE(rig.app->connection.state.connectionOpen);
        // What the reader heard since: the region query after the version
        // request.
        const auto trace = [&] { return testsupport::traceOf(rig.sim->recorder()); };
        EXPECT_TRUE(rig.waitFor([&] {
            return testsupport::regionQueryFollowsVersionRequest(trace());
        })) << "commands heard: "
            << testsupport::commandsHeard(trace()).join(QStringLiteral(", ")).toStdString();
        EXPECT_TRUE(rig.waitFor([&] { return rig.versionLine() == version; }))
            << "version field: \"" << rig.versionLine().toStdString() << "\", before: \""
            << version.toStdString() << '"';
        EXPECT_TRUE(rig.boxes.isEmpty()) << rig.boxes.join('\n').toStdString();
    }
}

TEST(ProgramJoins, VersionLabelDoubleClickInAsciiModeOpensTheReaderOptions)
{
    DeviceConfig d = readerWithTags(0x2026, 0);
    JoinRig rig(d, QStringLiteral("[Options]\nKelvo=0\n"), QStringLiteral("joins options"),
                LinkKind::Pty);
    ASSERT_FALSE(rig.app->connection.state.busMode);
    QString opened = QStringLiteral("none");
    WhenAnyShown<frmReaderOptions> answer([&](frmReaderOptions *dialog) {
        EXPECT_TRUE(dialog->isModal());
        opened = QStringLiteral("frmReaderOptions");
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
    auto *blink = rig.window->findChild<QAction *>(QStringLiteral("mnuPopUpRouterPanelBlink"));
    ASSERT_NE(blink, nullptr);
    // Animated by default.
    ASSERT_TRUE(blink->isChecked());
    rig.app->iniFile.WriteNumber("Options", "BCC", 0);
    rig.app->iniFile.WriteNumber("RouterPanel", "AnimateRouting", 0);
    rig.program->sequence().reloadIniSettings();
    EXPECT_TRUE(rig.app->connection.modeMenus().bccChecked);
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

TEST(ProgramJoins, NoMenuItemOrToolbarButtonIsLeftWithoutItsCommand)
{
    // Every item the program shows can be shown: the port search listed
    // in Special Functions too, which appears without port names.
    JoinRig rig(readerWithTags(0x2026, 0), QStringLiteral("[Options]\nComportNames=0\n"),
                QStringLiteral("joins reachable"));
    MainCommands &commands = rig.window->commands();
    const QLatin1String notYet(CommandTable::NotAvailableTip);
    QStringList missing;
    for (auto it = commands.menus().actions().cbegin(); it != commands.menus().actions().cend();
         ++it) {
        QAction *a = it.value();
        if (!a || a->menu() || a->isSeparator())
            continue;
        // The Buttons entries of the buttons that are always shown: no
        // caption, never visible.
        if (a->text().isEmpty())
            continue;
        if (a->statusTip() == notYet)
            missing << it.key();
        else if (a->property("tavroCommand").toBool() && !commands.commands.available(it.key()))
            missing << it.key();
    }
    for (const ToolbarModel::Command &c : ToolbarModel::commands()) {
        const QString key = QLatin1String(c.key);
        QAction *b = commands.toolbar().button(key);
        if (b && (b->toolTip().contains(notYet) || !commands.commands.available(key)))
            missing << QStringLiteral("toolbar ") + key;
    }
    EXPECT_EQ(missing.join(QStringLiteral(", ")).toStdString(), "");
    // The one item the rules never show stays hidden.
    EXPECT_FALSE(commands.menus().action(QStringLiteral("mnuZubSelectTransponder"))->isVisible());
}

TEST(ProgramJoins, SpecialFunctionsSearchForSerialPortsOpensThePortScanner)
{
    JoinRig rig(readerWithTags(0x2026, 0), QStringLiteral("[Options]\nComportNames=0\n"),
                QStringLiteral("joins port search"));
    QAction *item = rig.action("mnuPortSearch");
    ASSERT_NE(item, nullptr);
    // The Special Functions item, not the Port menu's of the same name.
    ASSERT_NE(item, rig.window->portMenu()->mnuPortSearch());
    ASSERT_TRUE(item->isVisible());
    ASSERT_TRUE(item->isEnabled()) << item->statusTip().toStdString();
    ModalAnswer<frmPortCheck> scanner([](frmPortCheck *) {});
    item->trigger();
    EXPECT_EQ(scanner.shown, 1);
}

TEST(ProgramJoins, ClosingTheConnectionEmptiesTheReaderStatusPanel)
{
    JoinRig rig(readerWithTags(0x2026, 0), QString(), QStringLiteral("joins status clear"));
    ReaderStatusPanel &panel = rig.app->readerStatusPanel;
    panel.power.text = QStringLiteral("27.5");
    panel.temperature.text = QStringLiteral("41");
    // The port label's click closes the open connection.
    rig.app->connection.toggleComPort();
    ASSERT_FALSE(rig.app->connection.connectionOpen());
    EXPECT_TRUE(panel.power.text.isEmpty());
    EXPECT_TRUE(panel.temperature.text.isEmpty());
}

} // namespace
