// The simulator configurations shipped in tests/sim/configs, which
// `scripts/run.sh NAME` starts: each one, with the settings (NAME.ini) and
// the switches (NAME.args) the run gives Tavro, is started against the
// program as main() builds it, with Stelvane beside it as the run builds it,
// and the menu items and keys the README names for it open their windows.
// Every configuration of the folder has its case here.

#include "DiagnosticsWindows.h"
#include "MainCommands.h"
#include "MainMenuBar.h"
#include "ProgramRig.h"
#include "ShippedConfigs.h"
#include "SimConfigReader.h"
#include "SimSteppingClock.h"
#include "UserCommandWiring.h"
#include "ZubAccess.h"
#include "ZubSettingsWindow.h"
#include "frmDiagnostics.h"
#include "frmLogin.h"
#include "frmZubSettings.h"

#include "ShowHideLog.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace kelvosim;

// The test password the "uhf" configuration's settings hold the digest of;
// the README gives it to the operator.
const QString TestPassword = QStringLiteral("tavro-demo");

using shippedconfigs::optionalText;

// Records each widget of the named classes that shows (a window or a part of
// the main window), and answers a modal one with reject() once it showed, so
// the menu item that opened it returns.
class ShownWidgets : public QObject
{
public:
    ShownWidgets() { QCoreApplication::instance()->installEventFilter(this); }
    ~ShownWidgets() override { QCoreApplication::instance()->removeEventFilter(this); }

    QStringList classes;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        classes << QString::fromLatin1(watched->metaObject()->className());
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
};

struct Reach
{
    const char *item;        // the menu item, or
    char key;                // the key pressed on the main window
    const char *windowClass; // the window it opens
};

struct Shipped
{
    const char *name;
    quint16 deviceType;
    bool busMode;
    std::vector<Reach> windows;
};

void PrintTo(const Shipped &s, std::ostream *os)
{
    *os << s.name;
}

const Shipped shipped[] = {
    // Gen2 reader with the tag finder (-dowser) and the spectrum (-fft); the
    // spectrum restarts the reader into its measurement application, so it
    // comes last.
    {"gen2",
     0x2101,
     true,
     {{"mnuread", 0, "frmReadUHF2"},
      {"mnuWrite", 0, "frmWriteUHF2"},
      {"mnuTagFunctions", 0, "frmWriteEPCgen2"},
      {"mnuKillTag", 0, "frmKillTag"},
      {"mnuGen2Personalisieren", 0, "frmGen2Personalisieren"},
      {"mnuReaderStatusWindow", 0, "frmDiagnostics"},
      {"mnuViewHfDiagnostics", 0, "frmHfDiagnostics"},
      {"mnuPowerSweapReadTest", 0, "frmSweapTest"},
      {"mnuShowDowserWindow", 0, "frmDowser"},
      {"mnuShowFFT", 0, "frmFFT"}}},
    // Older UHF reader: the noise monitor, the EPC windows and, by "G", its
    // configuration window (the login comes after the table).
    {"uhf",
     0x2072,
     true,
     {{"mnuNoiseMonitor", 0, "frmNoiseMonitor"},
      {"mnuEpcRead", 0, "frmReadEPC"},
      {nullptr, 'G', "frmZubSettings"}}},
    {"hob", 0x2046, true, {{nullptr, 'G', "frmHobSettings"}}},
    {"epc", 0x2063, true, {{"mnuEpcRead", 0, "frmReadEPC"}, {"mnuEpcWrite", 0, "frmWriteEPC"}}},
    {"ascii", 0x2026, false, {{"mnuread", 0, "frmReadOrvik"}, {"mnuWrite", 0, "frmWriteOrvik"}}},
};

// The operator's key on the main window, where the focus is.
void pressOnMainWindow(ProgramRig &p, char key)
{
    p.window->activateWindow();
    QWidget *focus = QApplication::focusWidget();
    QTest::keyClick(focus && p.window->isAncestorOf(focus) ? focus : p.window, key);
}

// Stelvane beside Tavro, as the run builds it: the Reader menu gives way to
// it for the UHF readers and the concentrator.
void stelvaneBeside(ProgramRig &p)
{
    p.app->stelvaneAvailable = true;
    p.window->commands().updateUiState();
}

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

// A configuration added to the folder without a case here fails.
TEST(ShippedReaders, EveryShippedConfigurationHasItsCase)
{
    QStringList cases;
    for (const Shipped &s : shipped)
        cases << QLatin1String(s.name);
    cases.sort();
    EXPECT_EQ(shippedconfigs::names().join(' ').toStdString(), cases.join(' ').toStdString());
}

class ShippedReaders : public testing::TestWithParam<Shipped>
{};

TEST_P(ShippedReaders, OpenTheWindowsTheyAreShippedFor)
{
    const Shipped &s = GetParam();
    QString error;
    const std::optional<SimConfig> config =
        SimConfigReader::readFile(shippedconfigs::path(s.name, ".json"), &error);
    ASSERT_TRUE(config) << error.toStdString();
    // The program rig serves one device on one link, as the run does.
    ASSERT_EQ(config->devices.size(), 1u);
    ASSERT_EQ(config->links.size(), 1u);
    const DeviceConfig &device = config->devices.front();
    ASSERT_EQ(device.deviceType, s.deviceType);

    // The reader's restart (the spectrum's measurement application) passes
    // on the program's waits, not in real time.
    SimSteppingClock clock(1);
    ProgramRig p(device, config->links.front().kind, optionalText(s.name, ".ini"),
                 QStringLiteral("shipped %1").arg(QLatin1String(s.name)), &clock,
                 optionalText(s.name, ".args").trimmed());
    ASSERT_TRUE(p.started);
    p.sim->clock().setManual(true);
    clock.sim = p.sim.get();
    p.start();
    ASSERT_TRUE(p.waitFor([&] { return p.app->readerState.identity.deviceType == s.deviceType; }))
        << p.boxes.join('\n').toStdString();
    EXPECT_EQ(p.app->readerState.busMode, s.busMode);
    stelvaneBeside(p);
    if (s.busMode)
        p.settleOnTheLine(clock);

    for (const Reach &r : s.windows) {
        SCOPED_TRACE(r.item ? r.item : std::string(1, r.key));
        ShownWidgets shown;
        if (r.item) {
            QAction *item = p.window->commands().menus().action(QLatin1String(r.item));
            ASSERT_TRUE(item);
            EXPECT_TRUE(item->isVisible());
            ASSERT_TRUE(p.waitFor([&] { return item->isEnabled(); }));
            item->trigger();
        } else {
            pressOnMainWindow(p, r.key);
        }
        EXPECT_TRUE(p.waitFor([&] { return shown.classes.contains(QLatin1String(r.windowClass)); }))
            << r.windowClass << " not among " << shown.classes.join(' ').toStdString() << "; "
            << p.boxes.join('\n').toStdString();
    }
    // Nothing of it was handed to Stelvane.
    EXPECT_EQ(p.window->userCommands().lastStelvaneCommandLine(), QString());
}

INSTANTIATE_TEST_SUITE_P(Configs, ShippedReaders, testing::ValuesIn(shipped),
                         [](const testing::TestParamInfo<Shipped> &info) {
                             return std::string(info.param.name);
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
    pressOnMainWindow(p, 'G');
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
