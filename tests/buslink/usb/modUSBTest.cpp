/*
 * Checks how modUSB keeps its USB settings in the ini file and how it closes and reopens the
 * connection around a device reset. The reset runs through handlers that the fixture replaces:
 * closing and opening, sound and message are noted as events in one list, so their order can be
 * compared. A fake message window records times from the same clock the wait uses and plays the
 * operator. usbResetProcedure() returns when the message has ended, so what happens during the
 * wait has to be queued beforehand.
 */
#include "modUSB.h"
#include "CIniFile.h"
#include "CancelState.h"
#include "SteppingClock.h"
#include "TestSupport.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QObject>
#include <QTimer>

namespace {

// The content is written as raw bytes, so line ends stay as given. The file is closed when f goes
// out of scope, before a CIniFile is opened on the path.
QString freshIni(const QString &name, const QByteArray &content = {})
{
    const QString path = testsupport::freshDir(name) + QStringLiteral("/tavro.ini");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(content);
    return path;
}

// What the test saw of the reset message; it outlives the window.
struct ViewRecord
{
    UsbResetMessage shown;
    bool opened = false;
    bool open = false;
    bool checkedAtOk = false;
    qint64 openedAt = -1;
    qint64 okEnabledAt = -1;
    QString okCaption;
    // The operator: ticks (or not) the option and presses OK as soon as OK
    // may be pressed, unless told to wait.
    bool operatorTicks = false;
    bool operatorPresses = true;
};

// Stands in for the reset message. It holds the record by reference because the procedure owns the
// view and destroys it, while the test reads the record afterwards.
class FakeResetView : public UsbResetView
{
public:
    FakeResetView(const SteppingClock &clock, ViewRecord &record)
        : m_clock(clock)
        , m_record(record)
    {}

    void open(const UsbResetMessage &message) override
    {
        m_record.shown = message;
        // The tick starts from the option as stored, so pressing OK without touching it reports no
        // change.
        m_ticked = message.optionChecked;
        m_record.opened = m_record.open = true;
        m_record.openedAt = m_clock.peek();
    }
    bool isOpen() const override { return m_record.open; }
    void enableOk(const QString &caption) override
    {
        m_record.okCaption = caption;
        m_record.okEnabledAt = m_clock.peek();
        // The press is queued, not made here, so enableOk() returns to the procedure before the
        // window closes, as with a real operator.
        if (m_record.operatorPresses)
            QTimer::singleShot(0, &m_context, [this] {
                m_ticked = m_record.operatorTicks;
                pressOk();
            });
    }
    bool optionTicked() const override { return m_ticked; }
    void pressOk() override
    {
        // The tick is taken over at the press; optionChecked() answers from this value,
        // optionTicked() from the current state.
        m_record.checkedAtOk = m_ticked;
        m_record.open = false;
    }
    bool optionChecked() const override { return m_record.checkedAtOk; }

private:
    const SteppingClock &m_clock;
    ViewRecord &m_record;
    bool m_ticked = false;
    QObject m_context; // a press still queued dies with the window
};

struct ResetFixture : ::testing::Test
{
    CIniFile ini{freshIni(QStringLiteral("reset"))};
    modUSB usb{ini};
    SteppingClock clock;
    CancelState cancel;
    ViewRecord view;
    QStringList events;
    int connectionType = 4;
    bool connectionOpen = true;

    ResetFixture()
    {
        usb.clock = &clock;
        usb.cancel = &cancel;
        usb.connectionType = [this] { return connectionType; };
        usb.connectionOpen = [this] { return connectionOpen; };
        // One handler serves both directions: it turns the state over and notes the new one, so
        // "close" comes first from an open connection.
        usb.toggleComPort = [this] {
            connectionOpen = !connectionOpen;
            events << (connectionOpen ? "open" : "close");
        };
        usb.playSystemSound = [this](const QString &name) { events << name; };
        usb.makeResetView = [this] {
            events << "message";
            // The record passed in belongs to the fixture, and a test sets the operator's
            // behaviour there before the procedure creates the view.
            return std::make_unique<FakeResetView>(clock, view);
        };
    }
};

} // namespace

TEST(modUSBSettings, LoadsWithDefaultsAndLimits)
{
    CIniFile ini(freshIni(QStringLiteral("defaults")));
    modUSB usb(ini);
    // A value other than the default shows that loading overwrites the field even when the key is
    // absent.
    usb.usbDeviceID = 9;
    usb.loadUsbSettings();
    EXPECT_EQ(usb.usbDeviceID, 0);
    EXPECT_EQ(usb.usbResetDelay, 6000);
    EXPECT_FALSE(usb.usbResetAutoClose);
    EXPECT_EQ(usb.usbSerialNumber, QString());

    CIniFile stored(freshIni(QStringLiteral("stored"), "[USBdevices]\r\ndeviceID=3\r\n"
                                                       "SendResetDelay=40000\r\n"
                                                       "SendResetMessageAutoClose=-1\r\n"
                                                       "deviceSerialNumber=0815AB\r\n"));
    modUSB fromFile(stored);
    fromFile.loadUsbSettings();
    EXPECT_EQ(fromFile.usbDeviceID, 3);
    // The stored 40000 is above the upper limit and is cut to 32767.
    EXPECT_EQ(fromFile.usbResetDelay, 32767);
    // A true option is stored as -1.
    EXPECT_TRUE(fromFile.usbResetAutoClose);
    EXPECT_EQ(fromFile.usbSerialNumber, "0815AB");
}

TEST(modUSBSettings, SavesThreeKeysInOrderAndNeverTheDelay)
{
    const QString path = freshIni(QStringLiteral("save"));
    CIniFile ini(path);
    modUSB usb(ini);
    usb.usbDeviceID = 2;
    usb.usbResetAutoClose = true;
    usb.usbSerialNumber = QStringLiteral("SN 7");
    // A changed delay must leave no trace in the file, which the comparison of the whole text
    // below checks.
    usb.usbResetDelay = 1234;
    usb.saveUsbSettings();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_EQ(text, "[USBdevices]\r\ndeviceID=2\r\nSendResetMessageAutoClose=-1\r\n"
                    "deviceSerialNumber=SN 7\r\n");
}

TEST_F(ResetFixture, DoesNothingUnlessAnOpenUsbConnectionAndADelay)
{
    struct Case
    {
        int type;
        bool open;
        qint32 delay;
    };
    // Each case breaks one condition and keeps the others: the type twice, then the open
    // connection, then the delay.
    for (const Case &c :
         {Case{1, true, 6000}, Case{2, true, 6000}, Case{4, false, 6000}, Case{4, true, 0}}) {
        connectionType = c.type;
        connectionOpen = c.open;
        usb.usbResetDelay = c.delay;
        usb.usbResetProcedure();
        EXPECT_TRUE(events.isEmpty()) << c.type << c.open << c.delay;
    }
}

TEST_F(ResetFixture, ClosesWaitsTheDelayAndConnectsAgain)
{
    usb.usbResetDelay = 6000;
    usb.usbResetProcedure();
    // The connection is closed before the message appears and opened after it has ended.
    EXPECT_EQ(events, (QStringList{"close", "SystemExclamation", "message", "open"}));
    ASSERT_TRUE(view.opened);
    // OK came only once the delay had run out on the wait's clock.
    EXPECT_GE(view.okEnabledAt - view.openedAt, 6000);
    // The 200 ms above the delay leave room for the steps of the wait.
    EXPECT_LT(view.okEnabledAt - view.openedAt, 6200);
    EXPECT_EQ(view.okCaption, "close this window");
    EXPECT_FALSE(view.open);

    const UsbResetMessage &m = view.shown;
    EXPECT_EQ(m.title, "Tavro : USB reset procedure");
    EXPECT_EQ(m.text, "\r\nAfter sending a reset command to an USB device \r\n"
                      "Tavro has to restart the USB connection.\r\n\r\n"
                      "This make take a few seconds.\r\n"
                      "When you close this window the USB connection will be reestablished.");
    EXPECT_EQ(m.optionCaption, "Close this window automatically");
    EXPECT_FALSE(m.optionChecked);
    EXPECT_TRUE(m.showInfoImage);
    EXPECT_EQ(m.okDelayMs, 6000);
}

TEST_F(ResetFixture, AutoCloseEndsTheMessageWhenTheDelayRunsOut)
{
    usb.usbResetDelay = 2000;
    usb.usbResetAutoClose = true;
    // The marker gives the section one known key, so a key added by a save would show in the list
    // below.
    ini.WriteString("USBdevices", "marker", "kept");
    usb.usbResetProcedure();
    ASSERT_TRUE(view.opened);
    EXPECT_TRUE(view.shown.optionChecked);
    // The fake operator would have unticked the option before pressing. That it is still ticked
    // shows that the procedure pressed OK itself.
    EXPECT_TRUE(view.checkedAtOk);
    EXPECT_GE(view.okEnabledAt - view.openedAt, 2000);
    EXPECT_EQ(events.last(), "open");
    // Unchanged option: nothing saved.
    EXPECT_EQ(ini.GetAllKeyNames("USBdevices"), (QStringList{"", "marker"}));
}

TEST_F(ResetFixture, AChangedOptionIsSaved)
{
    usb.usbResetDelay = 100;
    // The option starts unticked and the operator ticks it, so it differs at OK and is saved as
    // -1.
    view.operatorTicks = true;
    usb.usbResetProcedure();
    EXPECT_TRUE(usb.usbResetAutoClose);
    EXPECT_EQ(ini.GetNumber("USBdevices", "SendResetMessageAutoClose", 0), -1);
}

TEST_F(ResetFixture, ANegativeDelayHoldsNothingBack)
{
    // Unlike a delay of 0, which skips the procedure, a negative one runs it in full with a wait
    // of 0 ms.
    usb.usbResetDelay = -5;
    usb.usbResetProcedure();
    ASSERT_TRUE(view.opened);
    EXPECT_EQ(view.shown.okDelayMs, 0);
    EXPECT_EQ(events.last(), "open");
}

TEST_F(ResetFixture, ProgramClosingEndsTheWaitWithoutReconnecting)
{
    usb.usbResetDelay = 6000;
    // With no press from the operator, nothing but the cancel request can end the message.
    view.operatorPresses = false;
    // Queued before the blocking call, so it takes effect once the wait handles events.
    QTimer::singleShot(0, [this] { cancel.cancelRequested = true; });
    usb.usbResetProcedure();
    // No "open" follows: the connection stays closed when the program is ending.
    EXPECT_EQ(events, (QStringList{"close", "SystemExclamation", "message"}));
    EXPECT_TRUE(view.opened);
    EXPECT_FALSE(view.open);
}
