// The concentrator's configuration through the running program against a
// simulated concentrator: "Configuration" reads its values in the order its
// firmware has them, the scheme id brings up the settings window, SET writes
// what the operator entered, a concentrator that stays silent ends a run at
// the first value, and one of a newer scheme goes to the configuration
// program.

#include "CHob.h"
#include "Concentrator.h"
#include "KelvoComm.h"
#include "MainCommands.h"
#include "MainMenuBar.h"
#include "ProgramRig.h"
#include "RecordEntry.h"
#include "Recorder.h"
#include "ScopedEnv.h"
#include "ShowHideLog.h"
#include "SteppingClock.h"
#include "TestSupport.h"
#include "UserCommandWiring.h"
#include "frmErrorBox.h"
#include "frmHobSettings.h"
#include "frmMessage.h"
#include "modHob.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

using namespace kelvosim;

constexpr quint16 kConcentrator = 0x2046;
constexpr int kCmdConfig = 9;

DeviceConfig concentrator(int firmware, quint32 scheme = 0x20460110)
{
    DeviceConfig d;
    d.name = QStringLiteral("hob");
    d.deviceType = kConcentrator;
    d.firmwareMajor = quint8(firmware >> 8);
    d.firmwareMinor = quint8(firmware & 0xFF);
    ConcentratorConfig c;
    c.schemeId = scheme;
    c.readingTime = 6;
    c.filterTime = 25;
    c.activeReaders = 0x0B;
    d.concentrator = c;
    return d;
}

// The data of every command-9 frame the concentrator heard, in order.
QStringList configFrames(ProgramRig &p)
{
    QStringList out;
    // Start, destination, source, command, data, two CRC bytes, stop.
    constexpr int Head = 4;
    constexpr int Tail = 3;
    for (const RecordEntry &e : p.sim->recorder().frames(RecordEntry::Direction::Received))
        if (e.frame.size() > Head + Tail && quint8(e.frame[3]) == kCmdConfig)
            out << QString::fromLatin1(e.frame.mid(Head, e.frame.size() - Head - Tail).toHex(' '));
    return out;
}

// Closes the "configuration program not found" notice with Shift held.
struct ShiftCloser
{
    QString title;
    WhenAnyShown<frmMessage> closer{[this](frmMessage *box) {
        EXPECT_TRUE(box->OKButton()->isEnabled());
        title = box->windowTitle();
        QTest::keyPress(box->windowHandle(), Qt::Key_Shift, Qt::ShiftModifier);
        box->OKButton()->click();
        QTest::keyRelease(box->windowHandle(), Qt::Key_Shift);
    }};
};

// Closes the success and error boxes, keeping their texts.
struct ErrorBoxCloser
{
    QStringList texts;
    WhenAnyShown<frmErrorBox> closer{[this](frmErrorBox *box) {
        texts << box->Label1()->text();
        box->close();
    }};
};

struct HobRig
{
    explicit HobRig(const DeviceConfig &device, const QString &ini = QString(),
                    const WaitClock *clock = nullptr)
        : p(device, LinkKind::TcpServer, ini, QStringLiteral("hob"), clock)
    {
        QObject::connect(&p.app->hob, &CHob::configurationReceived, [this] { ++schemeReplies; });
    }
    void connect()
    {
        p.start();
        ASSERT_TRUE(p.waitFor([&] {
            return p.app->readerState.identity.deviceType == kConcentrator;
        })) << p.boxes.join('\n').toStdString();
    }
    QAction *configuration() const
    {
        return p.window->commands().menus().action(QStringLiteral("mnuConfig"));
    }
    frmHobSettings *window() const { return p.window->hobSettings().window(); }
    bool windowShown() const { return window() && window()->isVisible(); }

    ProgramRig p;
    int schemeReplies = 0;
};

} // namespace

TEST(HobSettingsEndToEnd, ConfigurationReadsTheValuesTheFirmwareHasAndShowsTheWindow)
{
    struct Case
    {
        int firmware;
        QStringList frames;
        int readingTime;
        int filterTime;
        bool readers;
    };
    const Case cases[] = {
        {0x105, {"81 40", "80 40", "00 40"}, 6 * 250, 250, false},
        {0x109, {"81 40", "80 40", "82 40", "00 40"}, 6 * 250, 250, true},
        {0x118, {"81 40", "80 40", "82 40", "00 40"}, 6 * 250, 250, true},
        {0x119, {"81 40", "80 40", "82 40", "00 40"}, 6 * 250, 250, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "firmware 0x" << std::hex << c.firmware);
        HobRig r(concentrator(c.firmware));
        r.connect();
        EXPECT_EQ(r.p.app->hob.FirmwareVersion(), c.firmware);
        ASSERT_TRUE(r.configuration()->isEnabled());
        // Above 1.18 the reader family's rule hands the device to the
        // configuration program first; without it, its "not found" notice
        // closed with Shift held goes on.
        ShiftCloser closer;
        r.configuration()->trigger();
        EXPECT_EQ(closer.title.isEmpty(), c.firmware <= 0x118) << closer.title.toStdString();
        ASSERT_TRUE(r.p.waitFor([&] { return r.windowShown(); }))
            << configFrames(r.p).join(" / ").toStdString();
        EXPECT_EQ(configFrames(r.p), c.frames);
        EXPECT_EQ(r.schemeReplies, 1);
        const CHob &hob = r.p.app->hob;
        EXPECT_EQ(hob.ConfigurationScheme(), 0x20460110u);
        EXPECT_EQ(hob.Reading_Time(), c.readingTime);
        EXPECT_EQ(hob.Filter_Time(), c.filterTime);
        EXPECT_EQ(hob.Active_Readers(), c.readers ? 0x0B : 0);
        frmHobSettings *w = r.window();
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Tavro : HOB configuration"));
        EXPECT_EQ(w->txtReading_Time->text(), QString::number(c.readingTime));
        EXPECT_EQ(w->txtFilter_Time->text(), QString::number(c.filterTime));
        EXPECT_EQ(w->fraActive_Readers->isEnabled(), c.readers);
        EXPECT_EQ(w->chkActiveReaders[1]->isChecked(), c.readers);
        EXPECT_TRUE(w->cmdSet->isEnabled());
        EXPECT_FALSE(w->cmdReset->isVisible());
    }
}

TEST(HobSettingsEndToEnd, TheOldestFirmwareIsAskedNoSchemeAndNoWindowFollows)
{
    HobRig r(concentrator(0x100));
    r.connect();
    const int heard = int(r.p.sim->recorder().frames(RecordEntry::Direction::Received).size());
    r.configuration()->trigger();
    EXPECT_EQ(configFrames(r.p), QStringList{"80 40"});
    EXPECT_GT(int(r.p.sim->recorder().frames(RecordEntry::Direction::Received).size()), heard);
    EXPECT_EQ(r.schemeReplies, 0);
    EXPECT_EQ(r.window(), nullptr);
    EXPECT_EQ(r.p.app->hob.Reading_Time(), 6 * 250);
}

TEST(HobSettingsEndToEnd, SetWritesTheEntriesAndGetBringsTheWindowBack)
{
    HobRig r(concentrator(0x118), QStringLiteral("[Options]\nShowSuccessBox=1\n"));
    r.connect();
    r.configuration()->trigger();
    ASSERT_TRUE(r.p.waitFor([&] { return r.windowShown(); }));
    ErrorBoxCloser boxes;
    frmHobSettings *w = r.window();
    w->txtReading_Time->setText(QStringLiteral("70000"));
    EXPECT_EQ(w->txtReading_Time->text(), QStringLiteral("65000"));
    w->txtReading_Time->setText(QStringLiteral("2000"));
    w->txtFilter_Time->setText(QStringLiteral("70000"));
    EXPECT_EQ(w->txtFilter_Time->text(), QStringLiteral("60000"));
    w->txtFilter_Time->setText(QStringLiteral("300"));
    w->chkActiveReaders[3]->setChecked(false);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Tavro : HOB configuration*"));
    const int before = int(configFrames(r.p).size());
    w->cmdSet->click();
    // 2000 ms in 250 ms units (one byte up to 1.18), 300 ms in 10 ms
    // units, readers 1 and 2.
    EXPECT_EQ(configFrames(r.p).mid(before), (QStringList{"80 38 08", "81 38 1e 00", "82 38 03"}));
    const ConcentratorConfig &c = r.p.sim->device(0)->concentrator()->config();
    EXPECT_EQ(c.readingTime, 8);
    EXPECT_EQ(c.filterTime, 30);
    EXPECT_EQ(c.activeReaders, 0x03);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Tavro : HOB configuration*"))
        << "SET keeps the mark";
    // The acknowledges' own notices stay quiet during the run: one box
    // after it.
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("configuration updated")});

    // GET closes the window; the scheme id brings it back, unmarked.
    w->cmdRequest->click();
    ASSERT_TRUE(r.p.waitFor([&] { return r.schemeReplies == 2 && r.windowShown(); }));
    EXPECT_EQ(r.window()->txtReading_Time->text(), QStringLiteral("2000"));
    EXPECT_EQ(r.window()->windowTitle(), QStringLiteral("Tavro : HOB configuration"));
}

TEST(HobSettingsEndToEnd, ARunStopsAtTheFirstValueWithoutAReply)
{
    // The waits run on a stepping clock that moves on only once the
    // concentrator heard every frame and its every answer came in.
    SteppingClock clock(1);
    HobRig r(concentrator(0x109), QStringLiteral("[Options]\nShowSuccessBox=1\n"), &clock);
    int written = 0;
    int replies = 0;
    KelvoComm &dc = r.p.app->connection.dc();
    QObject::connect(&dc, &KelvoComm::BytesSent, [&](const QByteArray &) { ++written; });
    QObject::connect(&dc, &KelvoComm::MessageReceived, [&](int) { ++replies; });
    clock.settled = [&] {
        const Recorder &rec = r.p.sim->recorder();
        return rec.frames(RecordEntry::Direction::Received).size() == size_t(written) &&
               rec.frames(RecordEntry::Direction::Sent).size() == size_t(replies);
    };
    r.connect();
    // Every configuration request is refused with a reader error, which
    // sets no flag: the request waits out its second and the run ends.
    r.p.sim->device(0)->config().commandErrors[kCmdConfig] = 0x35;
    ErrorBoxCloser boxes;
    const qint64 start = clock.peek();
    r.configuration()->trigger();
    EXPECT_EQ(configFrames(r.p), QStringList{"81 40"});
    EXPECT_GE(clock.peek() - start, modHob::ReplyTimeoutMs);
    EXPECT_EQ(r.schemeReplies, 0);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('\n').toStdString();

    // A set run stops at the first value without an acknowledge, silently.
    r.p.sim->device(0)->config().commandErrors.remove(kCmdConfig);
    r.configuration()->trigger();
    ASSERT_TRUE(r.windowShown());
    r.p.sim->device(0)->config().commandErrors[kCmdConfig] = 0x35;
    boxes.texts.clear();
    const int before = int(configFrames(r.p).size());
    r.window()->cmdSet->click();
    EXPECT_EQ(configFrames(r.p).mid(before), QStringList{"80 38 06"});
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('\n').toStdString();
}

TEST(HobSettingsEndToEnd, ANewerSchemeGoesToTheConfigurationProgram)
{
    const quint16 bridge = testsupport::unusedPort();
    const QString folder = testsupport::freshDir(QStringLiteral("hob stelvane"));
    const QString program = folder + QStringLiteral("/stelvane");
    ASSERT_TRUE(QFile::copy(QStringLiteral(STANDIN_PATH), program));
    const QString argvFile = folder + QStringLiteral("/argv.txt");
    ScopedEnv out("STANDIN_OUT", argvFile.toUtf8());
    HobRig r(concentrator(0x110, 0x20460120),
             QStringLiteral("[Stelvane]\nShowStartMessage=0\nTransportALL=1\nTransportPort=%1\n")
                 .arg(bridge));
    r.connect();
    r.p.app->stelvanePath = program;
    r.p.app->stelvaneAvailable = true;

    r.configuration()->trigger();
    ASSERT_TRUE(r.p.waitFor([&] { return r.schemeReplies == 1 && !r.windowShown(); }));
    EXPECT_FALSE(r.p.app->hob.configurationEnable());
    const QString commandLine = r.p.window->userCommands().lastStelvaneCommandLine();
    EXPECT_TRUE(commandLine.startsWith(program)) << commandLine.toStdString();
    EXPECT_TRUE(commandLine.contains(QStringLiteral("-autostart"))) << commandLine.toStdString();
    QFile argv(argvFile);
    ASSERT_TRUE(argv.open(QIODevice::ReadOnly)) << r.p.boxes.join('\n').toStdString();
    const QByteArray lines = argv.readAll();
    EXPECT_TRUE(lines.contains("-autostart"));
    // It was started from inside the scheme's reply, and still reached the
    // concentrator through the bridge: its version reply, from 3F to 11.
    EXPECT_TRUE(lines.contains("\nreply fb113f02")) << lines.toStdString();
}

TEST(HobSettingsEndToEnd, WithoutTheConfigurationProgramTheNoticeStaysWithSetDisabled)
{
    HobRig r(concentrator(0x110, 0x20460123));
    r.connect();
    r.p.app->stelvaneAvailable = false;
    r.configuration()->trigger();
    ASSERT_TRUE(r.p.waitFor([&] { return r.windowShown(); }));
    frmHobSettings *w = r.window();
    EXPECT_FALSE(w->cmdSet->isEnabled());
    EXPECT_TRUE(w->lblInfo->isVisible());
    EXPECT_TRUE(w->imgInfo->isVisible());
    EXPECT_TRUE(w->lblInfo->text().startsWith(QStringLiteral("HOB config scheme : \r\n20460123")));
    EXPECT_TRUE(w->cmdReset->isVisible());
    // RESET asks first; Yes sends 9 [02 3E].
    r.p.boxAnswer = MsgBox::Yes;
    w->cmdReset->click();
    EXPECT_TRUE(r.p.waitFor([&] { return configFrames(r.p).contains(QStringLiteral("02 3e")); }));
    // The program's end unloads it.
    r.p.program->stop();
    EXPECT_FALSE(r.windowShown());
}
