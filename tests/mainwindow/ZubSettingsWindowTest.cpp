// The UHF reader configuration window in the program as main() builds it,
// against a simulated UHF reader: "Configuration" (menu, key, toolbar) loads
// and fills it, an edit in a control is SET byte-exactly, the test start of
// test firmware sends command 12 only after the acknowledgement, the login
// decides the advanced area's level, and the main window unloads it.

#include "ZubSettingsWindow.h"
#include "CIniFile.h"
#include "MainCommands.h"
#include "MainMenuBar.h"
#include "MainToolbar.h"
#include "ProgramRig.h"
#include "RecordEntry.h"
#include "ShortcutKeys.h"
#include "ShowHideLog.h"
#include "SteppingClock.h"
#include "UhfSimReader.h"
#include "ZubAccess.h"
#include "frmLogin.h"
#include "frmMessage.h"
#include "frmReaderSettings.h"
#include "modZub.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

namespace {

using namespace kelvosim;

constexpr quint16 kUhfReader = 0x2063;
constexpr quint8 kReaderTestCommand = 12;

QByteArray image(quint8 operationMode)
{
    QByteArray out;
    for (int i = 0; i < CZub::LongLength; ++i)
        out.append(char(quint8(0x30 + i * 3)));
    out[15] = char(operationMode);
    out[33] = char(12); // Gen2 as older readers report it
    out[35] = char(0x01);
    return out;
}

DeviceConfig reader(qint32 firmware, quint8 operationMode = 0x80, bool withholdAck = false)
{
    DeviceConfig d = uhfSimReader(kUhfReader, firmware, image(operationMode));
    d.readerTest = true;
    d.withholdConfigAck = withholdAck;
    return d;
}

// Answers every modal dialog of type T that shows while it lives.
template <typename T>
using ModalAnswer = WhenAnyShown<T>;

struct Rig
{
    explicit Rig(const DeviceConfig &d, const QString &ini = QString(),
                 const QString &arguments = QString())
        : p(d, LinkKind::TcpServer, ini, QStringLiteral("zubwindow"), &clock, arguments)
    {
        EXPECT_TRUE(p.started);
        p.start();
        EXPECT_TRUE(
            p.waitFor([&] { return p.app->readerState.identity.deviceType == kUhfReader; }));
    }
    ZubSettingsWindow &host() { return p.window->zubSettings(); }
    frmZubSettings *window() { return host().window(); }
    CZub &zub() { return p.app->uhfConfiguration.zub(); }
    bool heard(const QByteArray &data)
    {
        for (const RecordEntry &e : p.sim->recorder().frames(RecordEntry::Direction::Received))
            if (e.frame.contains(data))
                return true;
        return false;
    }
    bool heardCommand(quint8 command)
    {
        for (const RecordEntry &e : p.sim->recorder().frames(RecordEntry::Direction::Received))
            if (e.frame.size() > 3 && quint8(e.frame[3]) == command)
                return true;
        return false;
    }
    // The window shown with the reader's configuration.
    bool shown()
    {
        return p.waitFor([&] {
            return window() && window()->isVisible() &&
                   zub().image() == p.sim->device(0)->uhfImage();
        });
    }
    // The configuration request as the reply side answers it, without the
    // version checks of the configuration command.
    void request() { p.app->commandSender.sendBusCommand(9, {2, 0x41}); }

    // The program's waits pass their idle time on it: an acknowledgement
    // the reader withholds costs no real second. Made before the program,
    // which reads it from its start on.
    SteppingClock clock{1};
    ProgramRig p;
};

TEST(ZubSettingsWindow, ConfigurationOpensTheWindowByMenuKeyAndToolbar)
{
    Rig r(reader(0x118));
    ASSERT_EQ(r.window(), nullptr) << "loaded by the first configuration reply";
    MainCommands &commands = r.p.window->commands();
    QAction *menu = commands.menus().action(QStringLiteral("mnuConfig"));
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->isEnabled());
    menu->trigger();
    ASSERT_TRUE(r.shown()) << r.p.boxes.join('\n').toStdString();
    frmZubSettings *w = r.window();
    EXPECT_EQ(w->windowTitle(), "Tavro : reader configuration");
    EXPECT_TRUE(w->optTag[1]->isChecked()) << "tag type 12 shows as GEN 2";
    EXPECT_EQ(w->optTag[1]->text(), "EPC class1 GEN 2");
    EXPECT_EQ(w->cbMode->currentText(), "read");
    EXPECT_EQ(w->cbTrigger->currentIndex(), 0);
    EXPECT_FALSE(w->advancedArea->isVisible());
    EXPECT_FALSE(w->cmdPowerTab->isVisible()) << "level 0";

    // GET hides the window until the reply shows it again.
    w->cmdRequest->click();
    EXPECT_FALSE(w->isVisible());
    ASSERT_TRUE(r.shown());
    EXPECT_EQ(r.window(), w) << "a hidden window is not loaded again";

    // The "G" key and the toolbar button do the same; the window comes to
    // the front again, still one window.
    w->hide();
    qint16 key = 'G';
    commands.keys().handleCommandKey(key);
    ASSERT_TRUE(r.shown());
    w->hide();
    QAction *button = commands.toolbar().button(QStringLiteral("configuration"));
    ASSERT_NE(button, nullptr);
    button->trigger();
    ASSERT_TRUE(r.shown());
    EXPECT_EQ(r.host().loads(), 1);
}

TEST(ZubSettingsWindow, AnEditIsSetByteExactlyAndTheMarkStays)
{
    Rig r(reader(0x118));
    r.request();
    ASSERT_TRUE(r.shown());
    frmZubSettings *w = r.window();
    w->txtTagTimeout->setFocus();
    w->txtTagTimeout->clear();
    QTest::keyClicks(w->txtTagTimeout, QStringLiteral("4x2"));
    EXPECT_EQ(w->txtTagTimeout->text(), "42") << "only digits are typed";
    EXPECT_EQ(w->windowTitle(), "Tavro : reader configuration*");
    // "read cycles" is limited without the mark; the mark is already there.
    w->txtReadCycles->clear();
    QTest::keyClicks(w->txtReadCycles, QStringLiteral("300"));
    EXPECT_EQ(w->txtReadCycles->text(), "255");
    w->cbGoodRead->setCurrentIndex(3);
    emit w->cbGoodRead->activated(3);

    r.p.app->readerState.flags.configAcknowledged = false;
    w->cmdSet->click();
    ASSERT_TRUE(r.p.waitFor([&] { return r.p.app->readerState.flags.configAcknowledged; }));
    // What the window gathered is what the reader holds now.
    const QByteArray expected = r.zub().image();
    EXPECT_EQ(quint8(expected[25]), 42);
    EXPECT_EQ(quint8(expected[10]), 255);
    EXPECT_EQ(quint8(expected[33]), 16) << "written as 16";
    EXPECT_EQ(quint8(expected[15]), 0x81) << "read mode, output on";
    EXPECT_EQ(quint8(expected[35]), 0x10) << "good read high, no trigger";
    EXPECT_EQ(expected.mid(50), image(0x80).mid(50)) << "write data and options untouched";
    EXPECT_EQ(r.p.sim->device(0)->uhfImage().toHex(), expected.toHex());
    EXPECT_TRUE(r.heard(QByteArray("\x02\x38", 2) + expected));
    EXPECT_EQ(w->windowTitle(), "Tavro : reader configuration*") << "SET keeps the mark";
    // The next show clears it.
    r.request();
    ASSERT_TRUE(r.p.waitFor([&] { return w->windowTitle() == "Tavro : reader configuration"; }));
}

TEST(ZubSettingsWindow, TestStartSendsCommand12AfterTheAcknowledgement)
{
    // Test firmware is left to the configuration program by the configuration
    // command; the reply of a request still loads the window.
    Rig r(reader(0xFFFF, 0x82));
    EXPECT_FALSE(r.p.app->uhfConfiguration.configurationEnable());
    r.request();
    ASSERT_TRUE(r.shown());
    frmZubSettings *w = r.window();
    EXPECT_EQ(w->cbMode->currentText(), "TEST mode");
    EXPECT_EQ(w->cbTrigger->currentIndex(), 2) << "byte 35 AND 3, plus 1";
    ASSERT_TRUE(w->cmdStartTest->isVisible());
    ASSERT_TRUE(w->cmdStartTest->isEnabled());
    EXPECT_FALSE(w->cmdProgData->isVisible());
    EXPECT_TRUE(w->fraTestPower->isVisible());
    EXPECT_FALSE(w->cbAddress[0]->isVisible());
    w->cmdStartTest->click();
    EXPECT_TRUE(r.p.waitFor([&] { return r.heardCommand(kReaderTestCommand); }));
    EXPECT_TRUE(r.p.app->readerState.readerTestActive);
    EXPECT_FALSE(r.p.boxes.contains("error setting configuration"));
}

TEST(ZubSettingsWindow, TestFirmwareIsConfiguredHereWhenTheNoticeIsClosedWithShift)
{
    // Without Stelvane the configuration command shows its notice; closed
    // with Shift held, it asks the reader after all.
    Rig r(reader(0xFFFF, 0x82));
    ASSERT_FALSE(r.p.app->stelvaneAvailable);
    QWindow *handle = r.p.window->windowHandle();
    ASSERT_NE(handle, nullptr);
    ModalAnswer<frmMessage> notice([&](frmMessage *box) {
        QTest::keyPress(handle, Qt::Key_Shift, Qt::ShiftModifier);
        box->OKButton()->click();
        QTest::keyRelease(handle, Qt::Key_Shift, Qt::NoModifier);
    });
    r.p.window->commands().menus().action(QStringLiteral("mnuConfig"))->trigger();
    EXPECT_EQ(notice.shown, 1);
    ASSERT_TRUE(r.shown());
    EXPECT_EQ(r.window()->cbMode->currentText(), "TEST mode");
    EXPECT_TRUE(r.window()->cmdStartTest->isEnabled());
}

TEST(ZubSettingsWindow, TestStartWithoutAcknowledgementShowsTheErrorAndSendsNothing)
{
    Rig r(reader(0xFFFF, 0x82, true));
    r.request();
    ASSERT_TRUE(r.shown());
    frmZubSettings *w = r.window();
    ASSERT_TRUE(w->cmdStartTest->isEnabled());
    w->cmdStartTest->click();
    EXPECT_TRUE(r.p.boxes.contains("error setting configuration"));
    EXPECT_FALSE(r.p.app->readerState.readerTestActive);
    EXPECT_TRUE(r.heard(QByteArray("\x02\x38", 2)));
    EXPECT_FALSE(r.heardCommand(kReaderTestCommand));
}

TEST(ZubSettingsWindow, TheLoginDecidesTheAdvancedArea)
{
    const QString ini = QStringLiteral("[AdvancedLogin]\nPasswordDigest=") +
                        ZubAccess::digestOf(QStringLiteral("secret")) + QLatin1Char('\n');
    struct Case
    {
        const char *arguments;
        bool ctrl;
        const char *user; // null: Cancel
        const char *password;
        int level;
        bool asked;
    };
    const Case cases[] = {
        // The switch alone opens nothing: the login comes up with the name.
        {"-mirsekvoto", false, "", "secret", ZubAccess::Developer, true},
        {"-mirsekvoto", false, nullptr, "", ZubAccess::Everybody, true},
        {"-mirsekvoto", false, "", "wrong", ZubAccess::Everybody, true},
        {"", false, nullptr, "", ZubAccess::Everybody, false},
        {"", true, "KERST", "SeCrEt", ZubAccess::Service, true},
        {"", true, "somebody", "secret", ZubAccess::Everybody, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.arguments << " ctrl " << c.ctrl << " user "
                                        << (c.user ? c.user : "(cancel)") << " " << c.password);
        Rig r(reader(0x118), ini, QLatin1String(c.arguments));
        r.host().services().ctrlHeld = [&c] { return c.ctrl; };
        r.request();
        ASSERT_TRUE(r.shown());
        frmZubSettings *w = r.window();
        EXPECT_EQ(w->cmdAdvanced->text(), "&Advanced >>");
        QString preset;
        ModalAnswer<frmLogin> answer([&](frmLogin *login) {
            preset = login->txtUserName->text();
            if (!c.user) {
                login->cmdCancel->click();
                return;
            }
            if (*c.user)
                login->txtUserName->setText(QLatin1String(c.user));
            login->txtPassword->setText(QLatin1String(c.password));
            login->cmdOK->click();
        });
        w->cmdAdvanced->click();
        EXPECT_EQ(answer.shown > 0, c.asked);
        if (c.asked && QLatin1String(c.arguments).isEmpty()) {
            EXPECT_EQ(preset, "");
        } else if (c.asked) {
            EXPECT_EQ(preset, "mirsek");
        }
        EXPECT_EQ(w->access().level(), c.level);
        EXPECT_TRUE(w->advancedArea->isVisible());
        EXPECT_EQ(w->cmdAdvanced->text(), "<< normal");
        const ZubAccessEnabling e = ZubAccess::enablingOf(c.level);
        EXPECT_EQ(w->cmdPowerTab->isVisible(), e.powerTabShown);
        EXPECT_EQ(w->cbLedControl[0]->isEnabled(), e.canChangeLeds());
        EXPECT_EQ(w->txtChannelSelect->isEnabled(), e.canChangeChannelSelect());
        EXPECT_EQ(w->txtRefCounter->isEnabled(), e.canChangeSynthNumbers());
        EXPECT_EQ(w->optRead[0]->isEnabled(), e.canChangeRegulation());
        // Closing keeps the level.
        w->cmdAdvanced->click();
        EXPECT_FALSE(w->advancedArea->isVisible());
        EXPECT_EQ(w->cmdAdvanced->text(), "&advanced >>");
        EXPECT_EQ(w->access().level(), c.level);
    }
}

TEST(ZubSettingsWindow, TheWindowUnloadsAndLoadsAfresh)
{
    Rig r(reader(0x118));
    r.request();
    ASSERT_TRUE(r.shown());
    frmZubSettings *w = r.window();
    // The close box only hides.
    w->close();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(r.window(), w);
    w->show();
    // "Close this window" unloads; the next reply loads it again, with the
    // advanced area closed.
    w->cmdAdvanced->click();
    ASSERT_TRUE(w->advancedArea->isVisible());
    w->mnuClose->trigger();
    EXPECT_EQ(r.window(), nullptr);
    r.request();
    ASSERT_TRUE(r.shown());
    EXPECT_EQ(r.host().loads(), 2);
    EXPECT_EQ(r.window()->access().level(), ZubAccess::Everybody);
    EXPECT_FALSE(r.window()->advancedArea->isVisible());
    EXPECT_EQ(r.window()->cmdAdvanced->text(), "&Advanced >>");
    // The pin: pressed in, owned by the main window; released, unloaded.
    w = r.window();
    w->chkOnTop->click();
    EXPECT_EQ(w->parentWidget(), r.p.window);
    EXPECT_TRUE(w->isVisible());
    w->chkOnTop->click();
    EXPECT_EQ(r.window(), nullptr);

    // A UHF reader's version reply closes the HF settings window, and the
    // configuration program's start unloads this one.
    r.request();
    ASSERT_TRUE(r.shown());
    auto *hf = dynamic_cast<frmReaderSettings *>(r.p.app->readerConfiguration.view());
    if (!hf)
        hf = frmReaderSettings::attach(r.p.app->readerConfiguration, r.p.window);
    hf->showAndRaise();
    ASSERT_TRUE(hf->isVisible());
    r.p.app->readerCommands.requestVersion();
    EXPECT_TRUE(r.p.waitFor([&] { return !hf->isVisible(); }));
    EXPECT_TRUE(r.window() && r.window()->isVisible()) << "the UHF window stays";
    r.p.app->uhfConfiguration.unloadView();
    EXPECT_EQ(r.window(), nullptr);
}

} // namespace
