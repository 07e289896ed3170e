// The main window's commands on real widgets: the program's window, start
// sequence and connection side against the device simulator.
#include "MainCommands.h"
#include "CommandTable.h"
#include "DeliveredWait.h"
#include "MDIForm1.h"
#include "MainKeyFilter.h"
#include "MainMenuBar.h"
#include "MainToolbar.h"
#include "OneReaderSim.h"
#include "ShortcutKeys.h"
#include "Simulator.h"
#include "StartSequence.h"
#include "TavroApp.h"
#include "TavroProgram.h"
#include "TestSupport.h"
#include "ToolbarModel.h"
#include "WindowKeys.h"
#include "frmAbout.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace {

using namespace kelvosim;

// Command 2 to the reader 3F from the default source 11.
const QByteArray kVersionRequestTo3F = QByteArray::fromHex("fd3f1102969ffe");

// Starts a simulator with one reader on a TCP port. The caller must keep the returned object for
// as long as the program is connected; the tests declare it before their Program, so it is
// destroyed after it.
std::unique_ptr<Simulator> startSimulator()
{
    LinkConfig link;
    link.name = QStringLiteral("tcp");
    link.kind = LinkKind::TcpServer;
    // Port 0 lets the system choose a free port, so tests running side by side do not collide; the
    // real number can be read from the link once it has started.
    link.port = 0;
    auto sim = std::make_unique<Simulator>(testsupport::oneReaderConfig(link));
    QString error;
    EXPECT_TRUE(sim->start(&error)) << error.toStdString();
    return sim;
}

// The program's own start-up, window and hooks, with the settings in a
// scratch folder.
struct Program
{
    // Reads the start switches but does not load, so a test can look at the program before loading
    // or put its own clock in first. Call sequence.load() to get the started program.
    explicit Program(const QString &line, const QByteArray &settings = {})
        : program(options(line, settings))
    {
        sequence.readStartSwitches();
    }

    // Runs while program is still being constructed, so it may use no member except boxes, which
    // is declared ahead of program. The presenter keeps this object's address, so a Program must
    // stay where it was created.
    TavroProgram::Options options(const QString &line, const QByteArray &settings)
    {
        const QString ini =
            QDir(testsupport::freshDir(QStringLiteral("commands"))).filePath("tavro.ini");
        // The file object ends with this block, which closes it and writes its content out before
        // the program reads the settings. With no settings given there is no file at all.
        if (!settings.isEmpty()) {
            QFile file(ini);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(settings);
        }
        TavroProgram::Options o;
        o.commandLine = CommandLine(line);
        o.fileVersionText = QStringLiteral("1.2.0.7");
        o.presenter = [this](const QString &text, const QString &, int) {
            boxes << text;
            return MsgBox::Ok;
        };
        o.iniFile = ini;
        o.debugSink = [](const QByteArray &) {};
        return o;
    }

    MainCommands &commands() { return window.commands(); }

    void activate()
    {
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Keys go where the operator's keys go: to the focus widget (a child
    // window such as the monitor once it is shown), else the main window.
    QWidget *keyTarget()
    {
        QWidget *focus = QApplication::focusWidget();
        return focus && window.isAncestorOf(focus) ? focus : &window;
    }

    // Keep this order: boxes has to exist before program can report a message, and the three
    // references below are taken from the finished program.
    QStringList boxes;
    TavroProgram program;
    TavroApp &app = program.app();
    MDIForm1 &window = program.window();
    StartSequence &sequence = program.sequence();
};

// Counts every place where needle begins, overlapping ones included, since the search goes on one
// byte after each hit: "aa" is found three times in "aaaa". An empty needle is not meant to be
// passed.
int count(const QByteArray &haystack, const QByteArray &needle)
{
    int n = 0;
    for (qsizetype at = haystack.indexOf(needle); at >= 0; at = haystack.indexOf(needle, at + 1))
        ++n;
    return n;
}

// Controls of other parts the rules also write (status panel, Port menu).
const QStringList kOtherPartsControls = {
    "Picture3",          "Label1",   "ButtonRefreshReaderStatusAnzeige", "mnuRescanPorts",
    "mnuRescanPortsSep", "mnuSep987"};

// Compares each menu item and toolbar button with what the rules in the model say about it. The
// text in what names the situation in a failure message. A missing action ends only this helper,
// not the test that called it.
void expectActionsMatchModel(MainCommands &commands, const char *what)
{
    const UiStateModel &model = commands.model();
    MainMenuBar &menus = commands.menus();
    for (const QString &name : model.itemNames()) {
        QAction *a = menus.action(name);
        // Skipped before the null check, because these controls need not have an action in the
        // menu bar.
        if (kOtherPartsControls.contains(name))
            continue;
        ASSERT_NE(a, nullptr) << what << ": no action " << name.toStdString();
        EXPECT_EQ(a->isVisible(), model.visible(name)) << what << ": " << name.toStdString();
        const bool ours = a->property("tavroCommand").toBool();
        // An item counts as present if it needs no command, as a submenu or a separator does, or
        // if its command is registered. Items without the tavroCommand property are taken as
        // present, so the model alone decides about them.
        const bool present =
            !ours || a->menu() || a->isSeparator() || commands.commands.available(name);
        // A hidden action also reads as disabled (its shortcut must not fire).
        if (a->isVisible()) {
            // Both conditions are needed: an item the rules allow stays disabled while its command
            // is not registered, and a registered command does not enable an item the rules
            // forbid.
            EXPECT_EQ(a->isEnabled(), model.enabled(name) && present)
                << what << ": " << name.toStdString();
        }
        if (!present) {
            EXPECT_EQ(a->statusTip(), QLatin1String(CommandTable::NotAvailableTip))
                << name.toStdString();
        }
    }
    // Buttons are looked up in the command table by the same key as in the toolbar, and each of
    // them needs a registered command to be enabled.
    for (const ToolbarModel::Command &c : ToolbarModel::commands()) {
        const QString key = QLatin1String(c.key);
        QAction *b = commands.toolbar().button(key);
        ASSERT_NE(b, nullptr) << key.toStdString();
        EXPECT_EQ(b->isVisible(), model.button(key).visible) << what << ": " << key.toStdString();
        if (b->isVisible()) {
            EXPECT_EQ(b->isEnabled(), model.button(key).enabled && commands.commands.available(key))
                << what << ": " << key.toStdString();
        }
    }
}

TEST(MainCommandsTest, AfterAVersionReplyTheActionsMatchTheModel)
{
    auto sim = startSimulator();
    Program p(QStringLiteral("-nologo -c3f@127.0.0.1:%1").arg(sim->link("tcp")->port()));
    p.sequence.load();
    ASSERT_TRUE(p.app.connection.state.connectionOpen) << p.boxes.join('\n').toStdString();
    expectActionsMatchModel(p.commands(), "after start");
    // The toolbar shows (logo mode by default) with the version button.
    EXPECT_TRUE(p.commands().toolbar().isVisible());
    EXPECT_TRUE(p.commands().toolbar().button("version")->isEnabled());

    struct Reply
    {
        const char *what;
        qint32 type;
        qint32 firmware;
    };
    // The types are run one after the other on the same window, so what one type hides or disables
    // must be set right again by the next.
    for (const Reply &r : {Reply{"gen2 20B3", 0x20B3, 0x111}, Reply{"HF 2026", 0x2026, 0x100},
                           Reply{"2036", 0x2036, 0x100}, Reply{"spectrum 204C", 0x204C, 0x100},
                           Reply{"older UHF 203F", 0x203F, 0x105}}) {
        // What the version reply does: the identity changes, the rules run
        // through the connection services.
        ReaderIdentity &id = p.app.readerState.identity;
        id.deviceType = r.type;
        id.firmwareVersion = r.firmware;
        // Writing the identity alone changes no action; this call runs the rules, and the
        // comparison has to come after it.
        p.app.connectionServices.updateUiState();
        expectActionsMatchModel(p.commands(), r.what);
    }
    EXPECT_FALSE(p.commands().menus().action("mnuInventory")->isEnabled() &&
                 p.commands().model().inputs.deviceType == 0x2036);

    // Closing keeps the last type's rules; the rules ran on the close.
    p.app.connection.toggleComPort();
    ASSERT_FALSE(p.app.connection.state.connectionOpen);
    expectActionsMatchModel(p.commands(), "closed");
    // With the connection closed there is no reader to ask for its version, while the quick
    // detection button stays in view.
    EXPECT_FALSE(p.commands().menus().action("mnuVersion")->isEnabled());
    EXPECT_TRUE(p.commands().toolbar().button("quickdetect")->isVisible());
}

TEST(MainCommandsTest, TheSimulatedReadersOwnVersionReplyDrivesTheActions)
{
    for (const quint16 type : {quint16(0x2026), quint16(0x20B3), quint16(0x2036)}) {
        LinkConfig link;
        link.name = QStringLiteral("tcp");
        link.kind = LinkKind::TcpServer;
        link.port = 0;
        SimConfig config = testsupport::oneReaderConfig(link);
        // Set before the simulator is built from the configuration, so the reader reports this
        // type in its version reply.
        config.devices[0].deviceType = type;
        Simulator sim(config);
        QString error;
        ASSERT_TRUE(sim.start(&error)) << error.toStdString();
        Program p(QStringLiteral("-nologo -c3f@127.0.0.1:%1").arg(sim.link("tcp")->port()));
        p.sequence.load();
        ASSERT_TRUE(p.app.connection.state.connectionOpen);
        // The start-up's version request is answered; the reply runs the rules.
        ASSERT_TRUE(testsupport::DeliveredWait::until([&] {
            // Waits for the model's input and not for the reader identity, because the input shows
            // that the rules have already taken the new type in.
            return p.commands().model().inputs.deviceType == type;
        })) << std::hex
            << type;
        expectActionsMatchModel(p.commands(), QString::number(type, 16).toStdString().c_str());
    }
}

TEST(MainCommandsTest, ItemsWithoutTheirCommandAreDisabledAndSaySo)
{
    Program p(QStringLiteral("-nologo"));
    p.sequence.load();
    // Without its command an item is unavailable and says so; registering
    // the command makes the item follow the rules again.
    p.commands().commands.remove("mnuEpcRead");
    // The actions take over a change of the command table when availability is refreshed, so the
    // call follows the removal here and the registration below.
    p.commands().refreshAvailability();
    EXPECT_FALSE(p.commands().menus().action("mnuEpcRead")->isEnabled());
    EXPECT_EQ(p.commands().menus().action("mnuEpcRead")->statusTip(),
              QLatin1String(CommandTable::NotAvailableTip));
    // An empty function is enough, since availability asks whether a command is registered and not
    // what it does.
    p.commands().commands.add("mnuEpcRead", [] {});
    p.commands().refreshAvailability();
    EXPECT_TRUE(p.commands().menus().action("mnuEpcRead")->isEnabled());
    EXPECT_TRUE(p.commands().menus().action("mnuLoadLogfile")->statusTip().isEmpty());
}

TEST(MainCommandsTest, F7ClearsTheWindowsButNotTheSerialNumberList)
{
    Program p(QStringLiteral("-nologo"));
    p.sequence.load();
    p.activate();
    int clears = 0;
    // The broadcast signal carries a code, and only the one for clearing the windows is counted.
    QObject::connect(&p.app.broadcaster, &CSender::broadcast, [&](qint16 code) {
        if (code == CSender::ClearWindows)
            ++clears;
    });
    // Both lists hold the same number, so the checks show which key empties which list: F7 the one
    // of the data window, Shift+F7 the other.
    p.app.serialNumberLists.lbSerialNumbers = {"E0040100AABBCCDD"};
    p.app.serialNumberLists.lbSerienNummernInDataWindow = {"E0040100AABBCCDD"};
    p.window.lblStatus()->setText("status");

    QTest::keyClick(p.keyTarget(), Qt::Key_F7);
    EXPECT_EQ(clears, 1);
    EXPECT_TRUE(p.app.serialNumberLists.lbSerienNummernInDataWindow.isEmpty());
    EXPECT_EQ(p.app.serialNumberLists.lbSerialNumbers.size(), 1);
    EXPECT_TRUE(p.window.lblStatus()->text().isEmpty());

    QTest::keyClick(p.keyTarget(), Qt::Key_F7, Qt::ShiftModifier);
    // Still 1: Shift+F7 empties the serial number list without sending the clear broadcast again.
    EXPECT_EQ(clears, 1);
    EXPECT_TRUE(p.app.serialNumberLists.lbSerialNumbers.isEmpty());
}

TEST(MainCommandsTest, KeyVSendsTheVersionRequest)
{
    auto sim = startSimulator();
    Program p(QStringLiteral("-nologo -c3f@127.0.0.1:%1").arg(sim->link("tcp")->port()));
    p.sequence.load();
    ASSERT_TRUE(p.app.connection.state.connectionOpen);
    p.activate();
    // Start-up asked once.
    ASSERT_TRUE(testsupport::DeliveredWait::until(
        [&] { return count(sim->recorder().receivedBytes(), kVersionRequestTo3F) >= 1; }));
    // Taken only after the start-up request has arrived; counted earlier, that request could come
    // in later and pass for the one sent by the key.
    const int before = count(sim->recorder().receivedBytes(), kVersionRequestTo3F);

    QTest::keyClick(p.keyTarget(), Qt::Key_V);
    EXPECT_TRUE(testsupport::DeliveredWait::until([&] {
        return count(sim->recorder().receivedBytes(), kVersionRequestTo3F) > before;
    })) << sim->recorder().receivedBytes().toHex(' ').toStdString();
}

TEST(MainCommandsTest, FiveEscPressesCloseTheSimulatorConnection)
{
    auto sim = startSimulator();
    Program p(QStringLiteral("-nologo -c3f@127.0.0.1:%1").arg(sim->link("tcp")->port()));
    qint64 now = 100'000;
    // The test's own time replaces the clock, so the gaps between key presses are exact however
    // slowly the machine runs.
    p.commands().setClock([&now] { return now; });
    p.sequence.load();
    ASSERT_TRUE(p.app.connection.state.connectionOpen);
    p.activate();

    // Four at 0.4 s, then a pause of 0.6 s: the count starts again.
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(p.keyTarget(), Qt::Key_Escape);
        now += 400;
    }
    // The last press was at 101200 and the loop left the time at 101600, so this makes 101800 and
    // a gap of 600 ms. The press below therefore counts as the first of a new series.
    now += 200;
    QTest::keyClick(p.keyTarget(), Qt::Key_Escape);
    EXPECT_TRUE(p.app.connection.state.connectionOpen);
    EXPECT_EQ(p.commands().keys().escCount(), 1);

    // Four more presses, each 400 ms after the one before, bring the count from 1 to 5, and the
    // fifth closes the connection.
    for (int i = 0; i < 4; ++i) {
        now += 400;
        QTest::keyClick(p.keyTarget(), Qt::Key_Escape);
    }
    EXPECT_FALSE(p.app.connection.state.connectionOpen);
    EXPECT_EQ(p.app.connection.portLabel().text.isEmpty(), false);
}

TEST(MainCommandsTest, ABurstOfResizesGivesOneLayout)
{
    Program p(QStringLiteral("-nologo"));
    p.sequence.load();
    p.window.showNormal();
    ASSERT_EQ(p.commands().layout().debounce().interval(), 5);
    // Let the layouts of showing the window run first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p.window));
    // A layout still pending from showing the window would run during the resizes and spoil the
    // count taken next.
    ASSERT_TRUE(testsupport::DeliveredWait::until(
        [&] { return !p.commands().layout().debounce().pending(); }));
    const int before = p.commands().layout().layouts();
    // The sizes go from 600 x 400 to 690 x 445, each different from the one before, and no events
    // are processed by the loop itself.
    for (int i = 0; i < 10; ++i)
        p.window.resize(600 + 10 * i, 400 + 5 * i);
    // The resizes have only started the delay; the layout itself waits for the event loop.
    EXPECT_EQ(p.commands().layout().layouts(), before);
    EXPECT_TRUE(p.commands().layout().debounce().pending());
    EXPECT_TRUE(testsupport::DeliveredWait::until(
        [&] { return p.commands().layout().layouts() > before; }));
    // Nothing is left to lay out: no timer runs and the events waiting run
    // no second layout.
    EXPECT_FALSE(p.commands().layout().debounce().pending());
    QCoreApplication::processEvents();
    EXPECT_EQ(p.commands().layout().layouts(), before + 1);
}

TEST(MainCommandsTest, NoPlacementIsSavedBeforeLoadingCompletes)
{
    Program p(QStringLiteral("-nologo"));
    const QString key = QString::fromLatin1(windowkeys::MDIForm1);
    ASSERT_FALSE(p.app.loadComplete);
    // The per-user store outlives one test: a marker no saving writes.
    p.app.windows.saveSettingNumber(key, QStringLiteral("width"), -7);
    p.window.show();
    p.window.resize(500, 300);
    // Called directly and not through the delay, so the check that follows needs no waiting.
    p.commands().layout().layoutMainWindow();
    EXPECT_EQ(p.app.windows.getSettingNumber(key, QStringLiteral("width"), -7), -7);

    // Set by hand in place of a full load, so that this flag is the only difference between the
    // two layouts.
    p.app.loadComplete = true;
    p.commands().layout().layoutMainWindow();
    EXPECT_NE(p.app.windows.getSettingNumber(key, QStringLiteral("width"), -7), -7);
}

TEST(MainCommandsTest, CopyInfoEndsWithTheSettingsTextPasswordMasked)
{
    const QByteArray settings = "[Options]\r\nKelvo=1\r\n[KillTag]\r\nConfirm=1\r\n"
                                "PassWord=5E7A9C3B\r\n";
    Program p(QStringLiteral("-nologo"), settings);
    frmAbout about(p.app, false, &p.window);
    EXPECT_TRUE(p.app.aboutBoxLoaded);
    // No Stelvane and no USB library: the list is empty.
    EXPECT_EQ(about.lbInstallInfos()->count(), 0);
    const QString text = about.copyInstallInfo();
    // The settings text comes last in the copied text, so its end shows the masked password while
    // the lines before it are unchanged.
    EXPECT_TRUE(text.endsWith(QStringLiteral("[KillTag]\r\nConfirm=1\r\nPassWord=********\r\n")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("5E7A9C3B")));
    // The path of the settings file stands on the line directly above its content.
    EXPECT_TRUE(text.contains(p.app.iniFile.resolvedPath() + QStringLiteral("\r\n[Options]")));
    // The text is both returned and placed on the clipboard, and the two must be the same.
    EXPECT_EQ(QApplication::clipboard()->text(), text);
}

TEST(MainCommandsTest, AboutOpensOnceAndF1OpensIt)
{
    Program p(QStringLiteral("-nologo"));
    p.sequence.load();
    p.activate();
    // The timer has to be set before the key is pressed: the modal box keeps the key press from
    // returning, and only the timer, run by the box's own event loop, can close it.
    int opened = 0;
    // The modal box closes itself as soon as it shows.
    QTimer::singleShot(0, [&] {
        if (frmAbout *box = p.commands().aboutBox()) {
            ++opened;
            // A second request while it is open is ignored.
            p.commands().showAbout();
            box->accept();
        }
    });
    QTest::keyClick(p.keyTarget(), Qt::Key_F1);
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(p.app.aboutBoxLoaded);
}

} // namespace

namespace {

TEST(MainCommandsTest, ToolbarChoicesAndAlignmentAreSavedAndApplied)
{
    Program p(QStringLiteral("-nologo"), "[Options]\r\nShowToolbarLogo=0\r\n");
    p.sequence.load();
    MainMenuBar &menus = p.commands().menus();
    MainToolbar &toolbar = p.commands().toolbar();
    // Without the logo the View items show and the logo buttons do not.
    EXPECT_TRUE(menus.action("mnuShowToolbar")->isVisible());
    EXPECT_FALSE(toolbar.findChild<QWidget *>("PicToolbarLogo")->isVisible());

    // "Inventory" is not chosen by default; choosing it shows the button
    // (type 0 allows it) and writes the choice.
    EXPECT_FALSE(toolbar.button("inventory")->isVisible());
    // Run before and after the choice, because a button that only now becomes visible needs its
    // picture too.
    const auto everyShownButtonHasItsPicture = [&toolbar] {
        for (const ToolbarModel::Command &c : ToolbarModel::commands()) {
            const QAction *a = toolbar.button(QLatin1String(c.key));
            if (a->isVisible()) {
                EXPECT_FALSE(a->icon().isNull()) << c.key;
            }
        }
    };
    everyShownButtonHasItsPicture();
    menus.action("mnuButton(1)")->trigger();
    EXPECT_TRUE(toolbar.button("inventory")->isVisible());
    everyShownButtonHasItsPicture();
    EXPECT_FALSE(toolbar.button("inventory")->icon().isNull());
    // A chosen button is stored as -1. The default 0 would be returned if nothing had been
    // written, so it cannot be mistaken for the choice.
    EXPECT_EQ(p.app.iniFile.GetNumber("Toolbar", "buttonInventory", 0), -1);
    EXPECT_TRUE(menus.action("mnuButton(1)")->isChecked());

    // Alignment 3 is the left side; it must both move the toolbar and be stored as that number.
    menus.action("mnuAlignToolbar(3)")->trigger();
    EXPECT_EQ(p.window.toolBarArea(&toolbar), Qt::LeftToolBarArea);
    EXPECT_EQ(p.app.iniFile.GetNumber("Toolbar", "align", 0), 3);

    menus.action("mnuShowToolbar")->trigger();
    EXPECT_FALSE(toolbar.isVisible());
    EXPECT_FALSE(menus.action("mnuButtons")->isEnabled());
    // The default 7 tells a written 0 from an entry that is missing.
    EXPECT_EQ(p.app.iniFile.GetNumber("Options", "ShowToolbar", 7), 0);
}

} // namespace

namespace {

TEST(MainCommandsTest, KeyFilterLeavesTextEntriesAndTheMenuBarAlone)
{
    // Counts the calls in place of the real commands and reports an open connection, so a key that
    // is refused below is refused by the filter and not for want of a reader.
    struct Keys : KeyCommands
    {
        int versions = 0;
        int clears = 0;
        bool readerConnectionOpen() const override { return true; }
        void requestVersion() override { ++versions; }
        void clearWindows() override { ++clears; }
    } commands;
    QMainWindow window;
    auto *edit = new QLineEdit(&window);
    auto *list = new QListWidget(&window);
    window.setCentralWidget(list);
    window.menuBar()->addMenu("&View");
    ShortcutKeys keys(commands, [] { return qint64(0); });
    MainKeyFilter filter(window, keys);
    // The events are handed straight to the filter, so no window needs to be shown or have the
    // focus. A result of true means that the filter has used the key.
    QKeyEvent v(QEvent::KeyPress, Qt::Key_V, Qt::NoModifier, "v");
    QKeyEvent f7(QEvent::KeyPress, Qt::Key_F7, Qt::NoModifier);

    EXPECT_TRUE(filter.handleKey(list, &v));
    EXPECT_EQ(commands.versions, 1);
    // Typing in an entry field stays text; function keys still count.
    EXPECT_FALSE(filter.handleKey(edit, &v));
    EXPECT_EQ(commands.versions, 1);
    EXPECT_TRUE(filter.handleKey(edit, &f7));
    EXPECT_EQ(commands.clears, 1);
    // In the menu bar a letter chooses a menu, and V is the letter of the View menu added above,
    // so the filter must leave it there.
    EXPECT_FALSE(filter.handleKey(window.menuBar(), &v));
    // A window outside the main window takes keys once it asks for them.
    QWidget dialog;
    EXPECT_FALSE(filter.handleKey(&dialog, &v));
    // With false the dialog passes on its function keys but keeps its letters, as an entry field
    // does; with true, further down, the letters count as well.
    MainKeyFilter::forwardKeys(&dialog, false);
    EXPECT_FALSE(filter.handleKey(&dialog, &v));
    EXPECT_TRUE(filter.handleKey(&dialog, &f7));
    MainKeyFilter::forwardKeys(&dialog, true);
    EXPECT_TRUE(filter.handleKey(&dialog, &v));
    // Two in all: one from the list and one from the dialog after it had asked for letters too.
    EXPECT_EQ(commands.versions, 2);
}

} // namespace
