// The Port menu's COM entries in the program: the port scanner finds a
// pseudo-terminal that the port map exposes, stores it, and the entry the
// menu then offers opens it.

#include "DeliveredWait.h"
#include "MDIForm1.h"
#include "MainConnectionStart.h"
#include "PortMenu.h"
#include "SerialPortProbe.h"
#include "Simulator.h"
#include "TavroApp.h"
#include "TestSupport.h"
#include "WindowlessRoles.h"
#include "frmPortCheck.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QPushButton>
#include <QTreeWidget>

namespace {

using namespace kelvosim;

// Must lie within the 1 to 16 that the scan covers, or the scanner never tries it.
constexpr int kPtyCom = 9;

// Sets an environment variable for the life of the guard.
class EnvGuard
{
public:
    // Keeps the pointer, not a copy, so the name must outlive the guard; a string literal does.
    // The old state is read in the initialisers, before the body overwrites it.
    EnvGuard(const char *name, const QByteArray &value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~EnvGuard()
    {
        // A variable that was set but empty is put back as empty, not removed, since the two can
        // mean different things to a reader of the environment.
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    // A copy would restore the variable a second time, at the wrong moment.
    EnvGuard(const EnvGuard &) = delete;
    EnvGuard &operator=(const EnvGuard &) = delete;

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

TEST(PortSearchTest, TheScannerFindsAPseudoTerminalAndTheMenuOpensIt)
{
    SimConfig config;
    DeviceConfig reader;
    reader.name = QStringLiteral("reader");
    reader.address = 0x3F;
    config.devices.push_back(reader);
    LinkConfig link;
    link.name = QStringLiteral("pty");
    link.kind = LinkKind::Pty;
    link.baudRate = 9600;
    config.links.push_back(link);
    Simulator sim(config);
    QString error;
    ASSERT_TRUE(sim.start(&error)) << error.toStdString();
    // The path of the pseudo-terminal is asked for only after the start has succeeded.
    const QString ptyPath = sim.link(QStringLiteral("pty"))->endpoint();

    // Every number the scan tries stands for a path of the test: the
    // pseudo-terminal, or nothing. No real port of the machine is opened.
    QStringList map;
    // This entry has to come first: the loop below lists COM9 again with a missing path, and the
    // test relies on the earlier one winning.
    map << QStringLiteral("COM%1=%2").arg(kPtyCom).arg(ptyPath);
    for (int n = 1; n <= 16; ++n)
        map << QStringLiteral("COM%1=%2")
                   .arg(n)
                   .arg(testsupport::missingDevicePath(QStringLiteral("ttyTavro%1").arg(n)));
    // Declared before the app, so the variable is set while the app is built and restored only
    // after the app is gone.
    const EnvGuard env("TAVRO_COMPORTS", map.join(QLatin1Char(';')).toLocal8Bit());

    QStringList boxes;
    TavroApp app(CommandLine(QStringLiteral("-nologo")), QStringLiteral("1.0.0.0"),
                 [&](const QString &text, const QString &, int) {
                     // Answers at once, so no message box waits for an operator; the texts are
                     // printed if the port fails to open.
                     boxes << text;
                     return MsgBox::Ok;
                 });
    WindowlessRoles windowRoles(app);
    app.debugOutput = modDebugOutput(QStringLiteral("Tavro"), [](const QByteArray &) {});
    app.iniFile.setFilename(
        QDir(testsupport::freshDir(QStringLiteral("portsearch"))).filePath("tavro.ini"));
    MDIForm1 window(app);
    ComPortMenus &menus = app.comPortMenus;
    menus.useComportNames = false;
    // The probe accepts the numbers below 255 but not 255 itself, and the limit comes out as 16.
    // That keeps the scan within the mapped numbers.
    menus.probeMaxComNumber([](int n) { return n < 255; });
    ASSERT_EQ(menus.maxComPort, 16);

    // "Start Scan", then keep the port and "Save".
    SerialPortProbe probe(&app.comPortMap);
    // The callback tells the scanner whether the menu already has an entry for a number.
    frmPortCheck scanner(app.iniFile, probe, menus.maxComPort,
                         [&](int n) { return menus.portElement(n) != nullptr; });
    bool noticed = false;
    scanner.savedNotice = [&] { noticed = true; };
    auto *list = scanner.findChild<QTreeWidget *>(QStringLiteral("lvPorts"));
    auto *scan = scanner.findChild<QPushButton *>(QStringLiteral("cmdScan"));
    auto *save = scanner.findChild<QPushButton *>(QStringLiteral("cmdSave"));
    // The widgets are found by object name; a renamed one gives null and stops the test here,
    // before it is used.
    ASSERT_TRUE(list && scan && save);
    scanner.show();
    scan->click();
    // No wait is needed: the scan has ended by the time click() returns. One row means the fifteen
    // missing paths were left out.
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("COM%1").arg(kPtyCom));
    EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("ok"));
    // Save stays disabled until a found port is ticked.
    EXPECT_FALSE(save->isEnabled());
    list->topLevelItem(0)->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(save->isEnabled());
    save->click();
    EXPECT_TRUE(noticed);
    EXPECT_EQ(app.iniFile.GetNumber("AddComPorts", "AddPort1", 0), kPtyCom);

    // The menus by number offer the port, with its path, and open it.
    menus.buildPortMenus();
    QAction *entry = nullptr;
    // The entry is found by the number in its data, as the caption has an ampersand in it:
    // "COM&9".
    for (QAction *a : window.portMenu()->mnuPort())
        if (a->data().toInt() == kPtyCom)
            entry = a;
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), QStringLiteral("COM&%1").arg(kPtyCom));
    EXPECT_EQ(entry->toolTip(), ptyPath);
    EXPECT_FALSE(window.portMenu()->mnuRescanPorts()->isVisible());
    EXPECT_TRUE(window.portMenu()->mnuPortSearch()->isVisible());
    entry->trigger();
    EXPECT_TRUE(app.connection.state.connectionOpen) << boxes.join('\n').toStdString();
    EXPECT_EQ(app.connection.state.comportIndex, kPtyCom);
    EXPECT_EQ(app.connection.portLabel().text, QStringLiteral("COM%1").arg(kPtyCom));
    EXPECT_TRUE(entry->isChecked());
    // Closes the port while the simulator still runs at the other end.
    app.connection.closeAllPorts();
}

TEST(PortSearchTest, StartBuildsTheNumberMenusAtOnceAndTheNameMenusAfterTheLoad)
{
    TavroApp app(CommandLine(QStringLiteral("-nologo")), QStringLiteral("1.0.0.0"));
    app.debugOutput = modDebugOutput(QStringLiteral("Tavro"), [](const QByteArray &) {});
    app.iniFile.setFilename(
        QDir(testsupport::freshDir(QStringLiteral("portstart"))).filePath("tavro.ini"));
    // COM240 stands for nothing on any machine; the scanner stored it.
    app.iniFile.WriteString("AddComPorts", "AddPort1", "240");
    MDIForm1 window(app);
    MainConnectionStart start(app);

    start.preparePortMenus(false);
    EXPECT_EQ(app.comPortMenus.maxComPort, 255);
    // Reads the menu anew at each call, because a later build changes its entries.
    const auto captions = [&] {
        QStringList out;
        for (QAction *a : window.portMenu()->mnuPort())
            out << a->text();
        return out;
    };
    EXPECT_EQ(captions().first(), QStringLiteral("COM&1"));
    // The stored port comes after the regular numbers and carries a star. COM9 in the test above
    // was stored too but has none.
    EXPECT_EQ(captions().last(), QStringLiteral("*COM&240"));
    EXPECT_TRUE(window.portMenu()->mnuPortSearch()->isVisible());

    int builds = 0;
    // Connected before the second call, so that a build made inside it would be counted and fail
    // the check for 0.
    QObject::connect(&app.comPortMenus, &ComPortMenus::menusBuilt, [&] { ++builds; });
    start.preparePortMenus(true);
    // The listing by name waits until the load handling has returned.
    EXPECT_EQ(builds, 0);
    EXPECT_TRUE(app.comPortMenus.TimerScanComPorts.isActive());
    // Waiting lets the event loop run, and with it the timer that starts the build.
    ASSERT_TRUE(testsupport::DeliveredWait::until([&] { return builds == 1; }));
    // The listing by name drops the stored number, and the two menu items change places: rescan
    // shows and port search hides.
    EXPECT_FALSE(captions().contains(QStringLiteral("*COM&240")));
    EXPECT_TRUE(window.portMenu()->mnuRescanPorts()->isVisible());
    EXPECT_FALSE(window.portMenu()->mnuPortSearch()->isVisible());
}

} // namespace
