// The simulated readers `scripts/run.sh [NAME]` starts: the simulator's
// default reader, and each configuration shipped in tests/sim/configs with
// the settings (NAME.ini) and the switches (NAME.args) the run gives Tavro.
// Each is started against the program as main() builds it, with Stelvane
// beside it as the run builds it, and the menu items, keys and toolbar
// buttons the README names for it open their windows. Every configuration of
// the folder has its case here.

#include "DiagnosticsWindows.h"
#include "MainCommands.h"
#include "MainMenuBar.h"
#include "MainToolbar.h"
#include "ProgramRig.h"
#include "ScopedEnv.h"
#include "ShippedConfigs.h"
#include "SimConfigReader.h"
#include "SimSteppingClock.h"
#include "UserCommandWiring.h"
#include "ZubAccess.h"
#include "ZubSettingsWindow.h"
#include "frmDiagnostics.h"
#include "frmLogin.h"
#include "frmMessage.h"
#include "frmReadOrvik.h"
#include "frmZubSettings.h"

#include "ShowHideLog.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using namespace kelvosim;

// The test password the "uhf" configuration's settings hold the digest of;
// the README gives it to the operator.
const QString TestPassword = QStringLiteral("tavro-demo");

using shippedconfigs::optionalText;

// Records each widget that shows (a window or a part of the main window) and
// those of them that `wanted` looks for, and answers a modal one
// with reject() once it showed, so the command that opened it returns.
class ShownWidgets : public QObject
{
public:
    explicit ShownWidgets(std::function<bool(QWidget *)> wanted = {})
        : m_wanted(std::move(wanted))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~ShownWidgets() override { QCoreApplication::instance()->removeEventFilter(this); }

    QStringList classes;
    QList<QPointer<QWidget>> wanted;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        classes << QString::fromLatin1(watched->metaObject()->className());
        if (m_wanted && m_wanted(widget))
            wanted << widget;
        auto *dialog = qobject_cast<QDialog *>(watched);
        if (dialog && dialog->isModal()) {
            QPointer<QDialog> target(dialog);
            QTimer::singleShot(0, this, [target] {
                if (target)
                    target->reject();
            });
        }
        return false;
    }

private:
    std::function<bool(QWidget *)> m_wanted;
};

// How the operator reaches a window.
enum class Way {
    Item,   // a menu item, triggered
    Key,    // a key pressed on the main window
    Button, // a toolbar button's action, as its click triggers it
};

struct Reach
{
    Way way;
    // The menu item; the item a key is the shortcut of (none for the
    // single keys); the toolbar button's key.
    const char *name;
    QKeyCombination key;
    const char *windowClass; // the window it opens
    // The window's title, for a class other windows are of too.
    const char *title = nullptr;
    // The View → Buttons item that puts the button on the toolbar, which
    // is off until then.
    const char *buttonItem = nullptr;
    // What the window shows of the reach's own choice.
    bool (*shows)(QWidget *) = nullptr;
};

Reach menuItem(const char *name, const char *windowClass)
{
    return {Way::Item, name, {}, windowClass};
}

Reach keyPress(QKeyCombination key, const char *windowClass, const char *itemOfKey = nullptr,
               bool (*shows)(QWidget *) = nullptr)
{
    return {Way::Key, itemOfKey, key, windowClass, nullptr, nullptr, shows};
}

Reach toolbarButton(const char *key, const char *windowClass, const char *title = nullptr,
                    const char *buttonItem = nullptr)
{
    return {Way::Button, key, {}, windowClass, title, buttonItem};
}

// The ASCII read dialog with its read command `Command` chosen (0 simple,
// 1 standard, 2 multiple).
template <int Command>
bool readsWith(QWidget *w)
{
    auto *dialog = qobject_cast<frmReadOrvik *>(w);
    return dialog && dialog->optReadCommand[Command]->isChecked();
}

struct Shipped
{
    // NAME of `scripts/run.sh NAME` (tests/sim/configs/NAME.*); none: the
    // simulator's default reader, which `scripts/run.sh` alone starts.
    const char *name;
    quint16 deviceType;
    bool busMode;
    std::vector<Reach> windows;
    // The arguments Stelvane beside Tavro is started with, %1 the
    // simulator's port; none: Stelvane is not started.
    const char *stelvaneArguments = nullptr;
};

std::string caseName(const Shipped &s)
{
    return s.name ? s.name : "default";
}

void PrintTo(const Shipped &s, std::ostream *os)
{
    *os << caseName(s);
}

const char *const StartNotice = "Tavro : start configuration program";

const Shipped shipped[] = {
    // The default HF reader with three tags on TCP.
    {nullptr,
     0x2026,
     true,
     {
         keyPress(Qt::Key_F3, "frmRead", "mnuread"),
         keyPress(Qt::Key_F4, "frmWrite", "mnuWrite"),
         menuItem("mnuLockBlock", "frmLock"),
         menuItem("mnuConfig", "frmReaderSettings"),
         keyPress(Qt::CTRL | Qt::Key_D, "frmDiagnostics", "mnuReaderStatusWindow"),
         menuItem("mnuNoiseMonitor", "frmNoiseMonitor"),
         menuItem("mnuShowPolling", "frmPolling"),
         // The notice, then Stelvane with the reader's connection.
         toolbarButton("stelvane", "frmMessage", StartNotice),
     },
     "/c3F@127.0.0.1:%1 -autostart -hidetree"},
    // Gen2 reader with the tag finder (-dowser) and the spectrum (-fft); the
    // spectrum restarts the reader into its measurement application, so it
    // comes last.
    {"gen2",
     0x2101,
     true,
     {
         menuItem("mnuread", "frmReadUHF2"),
         menuItem("mnuWrite", "frmWriteUHF2"),
         menuItem("mnuTagFunctions", "frmWriteEPCgen2"),
         menuItem("mnuKillTag", "frmKillTag"),
         menuItem("mnuGen2Personalisieren", "frmGen2Personalisieren"),
         menuItem("mnuReaderStatusWindow", "frmDiagnostics"),
         menuItem("mnuViewHfDiagnostics", "frmHfDiagnostics"),
         menuItem("mnuPowerSweapReadTest", "frmSweapTest"),
         menuItem("mnuShowDowserWindow", "frmDowser"),
         menuItem("mnuShowFFT", "frmFFT"),
     }},
    // Older UHF reader: the noise monitor, the UHF and EPC windows and, by
    // "G", its configuration window (the login comes after the table).
    {"uhf",
     0x2072,
     true,
     {
         menuItem("mnuNoiseMonitor", "frmNoiseMonitor"),
         menuItem("mnuread", "frmReadUHF2"),
         menuItem("mnuWrite", "frmWriteUHF2"),
         menuItem("mnuEpcRead", "frmReadEPC"),
         keyPress(Qt::Key_G, "frmZubSettings"),
     }},
    {"hob", 0x2046, true, {keyPress(Qt::Key_G, "frmHobSettings")}},
    // The EPC windows by the menu, then by their toolbar buttons once View
    // → Buttons has put them there.
    {"epc",
     0x2063,
     true,
     {
         menuItem("mnuEpcRead", "frmReadEPC"),
         menuItem("mnuEpcWrite", "frmWriteEPC"),
         toolbarButton("readEPC", "frmReadEPC", nullptr, "mnuButton(16)"),
         toolbarButton("writeEPC", "frmWriteEPC", nullptr, "mnuButton(17)"),
     }},
    // "L", "N" and "M" open the read dialog with their read command, each
    // after one that chose another.
    {"ascii",
     0x2026,
     false,
     {
         keyPress(Qt::Key_F3, "frmReadOrvik", "mnuread"),
         keyPress(Qt::Key_F4, "frmWriteOrvik", "mnuWrite"),
         keyPress(Qt::Key_N, "frmReadOrvik", nullptr, readsWith<1>),
         keyPress(Qt::Key_M, "frmReadOrvik", nullptr, readsWith<2>),
         keyPress(Qt::Key_L, "frmReadOrvik", nullptr, readsWith<0>),
         keyPress(Qt::Key_W, "frmWriteOrvik"),
     }},
};

// The operator's key on the main window, where the focus is, once no modal
// window holds the keys (the connect progress stays a moment after the
// connection stands) and the main window is active (a menu item's key acts
// there only).
void pressOnMainWindow(ProgramRig &p, QKeyCombination key)
{
    EXPECT_TRUE(p.waitFor([] { return !QApplication::activeModalWidget(); }))
        << QApplication::activeModalWidget()->windowTitle().toStdString();
    p.window->activateWindow();
    EXPECT_TRUE(p.waitFor([&] { return QApplication::activeWindow() == p.window; }));
    QWidget *focus = QApplication::focusWidget();
    QTest::keyClick(focus && p.window->isAncestorOf(focus) ? focus : p.window, key.key(),
                    key.keyboardModifiers());
}

// Stelvane beside Tavro, as the run builds it: the Reader menu gives way to
// it for the UHF readers and the concentrator.
void stelvaneBeside(ProgramRig &p)
{
    p.app->stelvaneAvailable = true;
    p.window->commands().updateUiState();
}

// A program in Stelvane's place beside Tavro that notes the arguments it is
// started with. Made before the program and its simulator start their
// threads.
class StelvaneStandIn
{
public:
    explicit StelvaneStandIn(const QString &scratch)
        : m_folder(testsupport::freshDir(scratch))
        , m_out("STANDIN_OUT", argvFile().toUtf8())
    {
        copied = QFile::copy(QStringLiteral(STANDIN_PATH), program());
    }

    QString program() const { return m_folder + QStringLiteral("/stelvane"); }
    // What it was started with; empty when it was not.
    QStringList arguments() const
    {
        QFile file(argvFile());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
        // After them, its note of the reader's reply.
        if (!lines.isEmpty() && lines.last().startsWith(QStringLiteral("reply ")))
            lines.removeLast();
        return lines;
    }

    bool copied = false;

private:
    QString argvFile() const { return m_folder + QStringLiteral("/argv.txt"); }

    QString m_folder;
    ScopedEnv m_out;
};

// The shipped configuration `name` started as its run starts it (its first
// device on TCP, its settings and switches) into `rig`, once the reader's
// version has come in with the type `type`.
void startShipped(std::optional<ProgramRig> &rig, const char *name, const QString &label, int type)
{
    QString error;
    const std::optional<SimConfig> config =
        SimConfigReader::readFile(shippedconfigs::path(name, ".json"), &error);
    ASSERT_TRUE(config) << error.toStdString();
    rig.emplace(config->devices.front(), LinkKind::TcpServer, optionalText(name, ".ini"), label,
                nullptr, optionalText(name, ".args").trimmed());
    ProgramRig &p = *rig;
    ASSERT_TRUE(p.started);
    p.start();
    ASSERT_TRUE(p.waitFor([&] { return p.app->readerState.identity.deviceType == type; }));
}

// A configuration added to the folder without a case here fails; the
// default reader's case is the one without a file.
TEST(ShippedReaders, EveryShippedConfigurationHasItsCase)
{
    QStringList cases;
    for (const Shipped &s : shipped)
        if (s.name)
            cases << QLatin1String(s.name);
    cases.sort();
    EXPECT_EQ(shippedconfigs::names().join(' ').toStdString(), cases.join(' ').toStdString());
}

class ShippedReaders : public testing::TestWithParam<Shipped>
{};

// The window `r` looks for, as it shows.
bool isReached(const Reach &r, QWidget *w)
{
    return QLatin1String(w->metaObject()->className()) == r.windowClass &&
           (!r.title || w->windowTitle() == QLatin1String(r.title)) && (!r.shows || r.shows(w));
}

// The toolbar button of `r`, put on the toolbar first where it is off.
void useButton(ProgramRig &p, const Reach &r)
{
    QAction *button = p.window->commands().toolbar().button(QLatin1String(r.name));
    ASSERT_TRUE(button);
    if (r.buttonItem) {
        QAction *choice = p.window->commands().menus().action(QLatin1String(r.buttonItem));
        ASSERT_TRUE(choice);
        EXPECT_FALSE(choice->isChecked());
        EXPECT_FALSE(button->isVisible());
        ASSERT_TRUE(p.waitFor([&] { return choice->isEnabled(); }));
        choice->trigger();
        EXPECT_TRUE(choice->isChecked());
    }
    ASSERT_TRUE(button->isVisible());
    ASSERT_TRUE(p.waitFor([&] { return button->isEnabled(); }));
    // The button's action, which its click and its entry in the toolbar's
    // overflow menu (in a narrow window) trigger alike.
    button->trigger();
}

// `r` done as the operator does it.
void reach(ProgramRig &p, const Reach &r)
{
    if (r.way == Way::Button)
        return useButton(p, r);
    QAction *item = nullptr;
    if (r.name) {
        item = p.window->commands().menus().action(QLatin1String(r.name));
        ASSERT_TRUE(item);
        EXPECT_TRUE(item->isVisible());
        ASSERT_TRUE(p.waitFor([&] { return item->isEnabled(); }));
    }
    if (r.way == Way::Item) {
        item->trigger();
        return;
    }
    if (item) {
        EXPECT_EQ(item->shortcut(), QKeySequence(r.key));
    }
    pressOnMainWindow(p, r.key);
}

TEST_P(ShippedReaders, OpenTheWindowsTheyAreShippedFor)
{
    const Shipped &s = GetParam();
    QString error;
    const std::optional<SimConfig> config =
        s.name ? SimConfigReader::readFile(shippedconfigs::path(s.name, ".json"), &error)
               : SimConfig::defaults();
    ASSERT_TRUE(config) << error.toStdString();
    // The program rig serves one device on one link, as the run does.
    ASSERT_EQ(config->devices.size(), 1u);
    ASSERT_EQ(config->links.size(), 1u);
    const DeviceConfig &device = config->devices.front();
    ASSERT_EQ(device.deviceType, s.deviceType);

    const QString label = QStringLiteral("shipped %1").arg(QString::fromStdString(caseName(s)));
    StelvaneStandIn stelvane(label + QStringLiteral(" stelvane"));
    ASSERT_TRUE(stelvane.copied);
    // The reader's restart (the spectrum's measurement application) passes
    // on the program's waits, not in real time.
    SimSteppingClock clock(1);
    const QString settings = s.name ? optionalText(s.name, ".ini") : QString();
    const QString switches = s.name ? optionalText(s.name, ".args").trimmed() : QString();
    ProgramRig p(device, config->links.front().kind, settings, label, &clock, switches);
    ASSERT_TRUE(p.started);
    p.sim->clock().setManual(true);
    clock.sim = p.sim.get();
    p.start();
    ASSERT_TRUE(p.waitFor([&] { return p.app->readerState.identity.deviceType == s.deviceType; }))
        << p.boxes.join('\n').toStdString();
    EXPECT_EQ(p.app->readerState.busMode, s.busMode);
    p.app->stelvanePath = stelvane.program();
    stelvaneBeside(p);
    if (s.busMode)
        p.settleOnTheLine(clock);

    for (const Reach &r : s.windows) {
        SCOPED_TRACE(r.way == Way::Key ? QKeySequence(r.key).toString().toStdString()
                                       : std::string(r.name));
        ShownWidgets shown([&r](QWidget *w) { return isReached(r, w); });
        ASSERT_NO_FATAL_FAILURE(reach(p, r));
        EXPECT_TRUE(p.waitFor([&] { return !shown.wanted.isEmpty(); }))
            << r.windowClass << (r.title ? " " : "") << (r.title ? r.title : "") << " not among "
            << shown.classes.join(' ').toStdString() << "; " << p.boxes.join('\n').toStdString();
        // A window of its own is closed again, as the operator closes it, so
        // that the next reach opens its own.
        for (const QPointer<QWidget> &w : shown.wanted)
            if (w && w->isWindow() && w->isVisible())
                w->close();
    }
    // Stelvane was started as the run starts it, or not at all.
    const QString expected =
        s.stelvaneArguments ? QString::fromLatin1(s.stelvaneArguments).arg(p.sim->link(0)->port())
                            : QString();
    EXPECT_EQ(stelvane.arguments().join(' ').toStdString(), expected.toStdString())
        << p.boxes.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Configs, ShippedReaders, testing::ValuesIn(shipped),
                         [](const testing::TestParamInfo<Shipped> &info) {
                             return caseName(info.param);
                         });

// The "uhf" run: "-mirsekvoto" fills in the level-7 user name, and the
// documented test password, whose digest the run's settings hold, opens the
// advanced area at that level with the power presets.
TEST(ShippedReaders, UhfLoginTakesTheDocumentedTestPassword)
{
    std::optional<ProgramRig> rig;
    ASSERT_NO_FATAL_FAILURE(startShipped(rig, "uhf", QStringLiteral("shipped uhf login"), 0x2072));
    ProgramRig &p = *rig;
    stelvaneBeside(p);
    pressOnMainWindow(p, Qt::Key_G);
    ZubSettingsWindow &host = p.window->zubSettings();
    ASSERT_TRUE(p.waitFor([&] { return host.window() && host.window()->isVisible(); }));
    frmZubSettings *w = host.window();

    QString preset;
    WhenAnyShown<frmLogin> login([&](frmLogin *l) {
        preset = l->txtUserName->text();
        l->txtPassword->setText(TestPassword);
        l->cmdOK->click();
    });
    w->cmdAdvanced->click();
    EXPECT_EQ(login.shown, 1);
    EXPECT_EQ(preset, QLatin1String(ZubAccess::DeveloperUser));
    EXPECT_EQ(w->access().level(), ZubAccess::Developer);
    ASSERT_TRUE(w->cmdPowerTab->isVisible());
    ShownWidgets shown;
    w->cmdPowerTab->click();
    EXPECT_TRUE(p.waitFor([&] { return shown.classes.contains(QLatin1String("frmZubPowerTab")); }))
        << shown.classes.join(' ').toStdString();
}

// The "gen2" run: the reader status window shows the reader module's status
// as the reader sends it, a module at rest with no fault.
TEST(ShippedReaders, Gen2ReaderStatusWindowShowsTheModuleStatus)
{
    std::optional<ProgramRig> rig;
    ASSERT_NO_FATAL_FAILURE(
        startShipped(rig, "gen2", QStringLiteral("shipped gen2 status"), 0x2101));
    ProgramRig &p = *rig;
    QAction *item = p.window->commands().menus().action(QStringLiteral("mnuReaderStatusWindow"));
    ASSERT_TRUE(item);
    ASSERT_TRUE(p.waitFor([&] { return item->isEnabled(); }));
    item->trigger();
    frmDiagnostics *w = p.window->diagnostics().statusWindow();
    ASSERT_TRUE(w);
    ASSERT_TRUE(p.waitFor([&] { return !w->text()->toPlainText().isEmpty(); }));
    const QStringList lines = w->text()->toPlainText().split(u'\n');
    ASSERT_GE(lines.size(), 2) << w->text()->toPlainText().toStdString();
    const QStringList values = lines[1].split(u'\t');
    const QStringList expected = {QStringLiteral("25\u00B0C"), QStringLiteral("31\u00B0C      "),
                                  QStringLiteral("33\u00B0C"), QStringLiteral("27dBm"),
                                  QStringLiteral("8.5dBm"),    QStringLiteral("47Ohms"),
                                  QStringLiteral("-70dBm")};
    EXPECT_EQ(values, expected) << lines[1].toStdString();
    EXPECT_EQ(lines.mid(2), (QStringList{QStringLiteral("RF mode : None -> carrier off"),
                                         QStringLiteral("IO status out:____ in:____")}))
        << w->text()->toPlainText().toStdString();
}

} // namespace
