// The HF reader settings window in the whole program against the simulated
// long-range reader: what a change of reader kind does to it, the block-size
// choice and the counts SET sends, and the keys and focus of the window.

#include "MainCommands.h"
#include "MainMenuBar.h"
#include "ProgramRig.h"
#include "ReaderConfiguration.h"
#include "ReaderStatusPanelWidget.h"
#include "Simulator.h"
#include "frmReaderSettings.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

namespace {

using namespace kelvosim;

constexpr quint16 LongRangeReader = 0x2026;
constexpr quint16 UhfReader = 0x2063;

class SettingsRig : public ProgramRig
{
public:
    SettingsRig()
        : ProgramRig(reader(), LinkKind::TcpServer, QString(), QStringLiteral("readersettings"))
    {
        start();
        EXPECT_TRUE(waitFor([&] {
            return app->readerState.identity.deviceType == LongRangeReader;
        })) << boxes.join('\n').toStdString();
    }

    static DeviceConfig reader()
    {
        DeviceConfig d;
        d.name = QStringLiteral("reader");
        d.address = 0x3F;
        d.deviceType = LongRangeReader;
        return d;
    }

    frmReaderSettings *settingsWindow() const
    {
        return dynamic_cast<frmReaderSettings *>(app->readerConfiguration.view());
    }

    // GET through the window; true once the reply has shown it.
    bool get()
    {
        frmReaderSettings *w = settingsWindow();
        if (!w)
            return false;
        w->cmdRequest->click();
        return waitFor([&] { return w->isVisible(); });
    }

    // How many frames the reader received that hold `bytes`.
    int framesWith(const QByteArray &bytes) const
    {
        int n = 0;
        for (const RecordEntry &e : sim->recorder().frames(RecordEntry::Direction::Received))
            n += e.frame.contains(bytes) ? 1 : 0;
        return n;
    }
};

const QByteArray ReadConfiguration("\x09\x02\x41", 3);
const QByteArray WriteConfiguration("\x09\x02\x38", 3);

TEST(ReaderSettingsWindowEndToEnd, AUhfReaderClosesTheWindowSoNoHfRegisterReachesIt)
{
    SettingsRig p;
    ASSERT_TRUE(p.started);
    ASSERT_TRUE(p.get()) << p.boxes.join('\n').toStdString();
    frmReaderSettings *w = p.settingsWindow();

    // Another reader on the same address: its version reply closes the
    // window, so SET is out of the operator's reach.
    p.sim->device(0)->config().deviceType = UhfReader;
    p.app->readerCommands.requestVersion();
    ASSERT_TRUE(p.waitFor([&] { return p.app->readerState.identity.deviceType == UhfReader; }));
    EXPECT_TRUE(p.waitFor([&] { return !w->isVisible(); }));
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(p.framesWith(WriteConfiguration), 0);
}

TEST(ReaderSettingsWindowEndToEnd, EightByteBlocksShowAndSendTheLastCountTheListHolds)
{
    SettingsRig p;
    ASSERT_TRUE(p.started);
    QByteArray block = p.sim->device(0)->hfBlock();
    block[2] = char(quint8(block[2]) & ~0x20); // 4-byte blocks
    block[12] = 13;                            // read count
    block[15] = 13;                            // write count
    p.sim->device(0)->hfBlock() = block;
    ASSERT_TRUE(p.get()) << p.boxes.join('\n').toStdString();
    frmReaderSettings *w = p.settingsWindow();
    ASSERT_TRUE(w->optBlockSize[0]->isChecked());
    EXPECT_EQ(w->cbBytes[0]->currentText(), "13");
    EXPECT_EQ(w->cbBytes[1]->currentText(), "13");

    // "8 Bytes" offers 9 blocks at most: both boxes show the last entry, and
    // SET writes what they show.
    w->optBlockSize[1]->click();
    EXPECT_EQ(w->cbBytes[0]->count(), 9);
    EXPECT_EQ(w->cbBytes[0]->currentText(), "9");
    EXPECT_EQ(w->cbBytes[1]->currentText(), "9");
    w->cmdSet->click();
    ASSERT_TRUE(p.waitFor([&] { return p.framesWith(WriteConfiguration) == 1; }));
    ASSERT_TRUE(p.waitFor([&] { return quint8(p.sim->device(0)->hfBlock()[12]) == 9; }));
    EXPECT_EQ(quint8(p.sim->device(0)->hfBlock()[15]), 9);
    EXPECT_TRUE(quint8(p.sim->device(0)->hfBlock()[2]) & 0x20);
}

TEST(ReaderSettingsWindowEndToEnd, EnterAsksForTheConfigurationAndTheWindowKeepsItsHeight)
{
    SettingsRig p;
    ASSERT_TRUE(p.started);
    // A register the checks find nothing to say about: no trigger, no
    // preload, no anticollision.
    QByteArray block = p.sim->device(0)->hfBlock();
    block[1] = char(quint8(block[1]) & ~0x50);
    block[2] = char(quint8(block[2]) & ~0x02);
    p.sim->device(0)->hfBlock() = block;
    ASSERT_TRUE(p.get()) << p.boxes.join('\n').toStdString();
    frmReaderSettings *w = p.settingsWindow();
    ASSERT_EQ(p.framesWith(ReadConfiguration), 1);

    // Enter in a time box: GET, the default button.
    QTest::keyClick(w->txtTriggerZeit, Qt::Key_Return);
    ASSERT_TRUE(p.waitFor([&] { return p.framesWith(ReadConfiguration) == 2; }));
    ASSERT_TRUE(p.waitFor([&] { return w->isVisible(); }));

    // A check message comes and goes; the window keeps its height.
    const auto settle = [&] {
        w->layout()->activate();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return w->height();
    };
    const int height = settle();
    ASSERT_FALSE(w->StatusBar1->isVisible()) << w->StatusBar1->currentMessage().toStdString();
    w->chkVorspannen->click(); // preload without trigger
    ASSERT_TRUE(w->StatusBar1->isVisible());
    EXPECT_EQ(settle(), height);
    w->chkVorspannen->click();
    ASSERT_FALSE(w->StatusBar1->isVisible());
    EXPECT_EQ(settle(), height);

    // A time box that gets the focus selects its text.
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    w->txtGoodReadZeit->setText("1234");
    w->txtGoodReadZeit->deselect();
    w->txtGoodReadZeit->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(p.waitFor([&] { return w->txtGoodReadZeit->selectedText() == "1234"; }));
}

// Style changes of a window's controls, the window's own included.
class StyleChanges : public QObject
{
public:
    explicit StyleChanges(QWidget *window)
        : m_window(window)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~StyleChanges() override { QCoreApplication::instance()->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::StyleChange && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            if (w == m_window || m_window->isAncestorOf(w))
                ++count;
        }
        return false;
    }

private:
    QWidget *m_window;
};

// Every version reply refreshes the window; controls that stay red (the
// tag types, none ticked) are not styled again.
TEST(ReaderSettingsWindowEndToEnd, VersionRepliesLeaveTheColoursOfTheControlsAlone)
{
    SettingsRig p;
    ASSERT_TRUE(p.get()) << p.boxes.join('\n').toStdString();
    frmReaderSettings *w = p.settingsWindow();
    for (QCheckBox *tag : w->chkTag)
        if (tag->isChecked())
            tag->click();
    ASSERT_EQ(w->chkTag[0]->styleSheet(), QStringLiteral("color: red"));
    StyleChanges changes(w);
    constexpr int Replies = 5;
    for (int i = 0; i < Replies; ++i) {
        const quint64 before = p.app->readerState.replyActivity.messageCount;
        p.app->commandSender.sendBusCommand(2, {});
        ASSERT_TRUE(
            p.waitFor([&] { return p.app->readerState.replyActivity.messageCount > before; }));
    }
    EXPECT_EQ(changes.count, 0);
    EXPECT_EQ(w->chkTag[0]->styleSheet(), QStringLiteral("color: red"));
}

TEST(ReaderSettingsWindowEndToEnd, AMinimisedWindowTakesNoDeviceRules)
{
    SettingsRig p;
    ASSERT_TRUE(p.started);
    ASSERT_TRUE(p.get()) << p.boxes.join('\n').toStdString();
    frmReaderSettings *w = p.settingsWindow();
    ASSERT_TRUE(w->frameLongRange->isVisibleTo(w));

    // An HF reader of another family answers while the window is minimised:
    // the window stays as it was until it is restored.
    w->showMinimized();
    ASSERT_TRUE(w->isMinimized());
    p.sim->device(0)->config().deviceType = 0x2029;
    p.app->readerCommands.requestVersion();
    ASSERT_TRUE(p.waitFor([&] { return p.app->readerState.identity.deviceType == 0x2029; }));
    EXPECT_TRUE(w->frameLongRange->isVisibleTo(w));
    w->showNormal();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    EXPECT_FALSE(w->frameLongRange->isVisibleTo(w));
}

TEST(ReaderSettingsWindowEndToEnd, ReaderStatusFillsTheStatusPanel)
{
    SettingsRig p;
    ASSERT_TRUE(p.started);
    ReaderStatusPanelWidget *panel = p.window->statusPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisibleTo(p.window));
    ASSERT_TRUE(panel->valueLabel(1)->text().isEmpty());

    // Reader -> "&Status": the reply's power and temperature show in the
    // panel.
    QAction *status = p.window->commands().menus().action(QStringLiteral("mnuDiagnostics"));
    ASSERT_TRUE(status && status->isEnabled());
    status->trigger();
    ASSERT_TRUE(p.waitFor([&] { return !panel->valueLabel(1)->text().isEmpty(); }));
    EXPECT_TRUE(panel->valueLabel(1)->text().endsWith("W"));
    EXPECT_TRUE(panel->valueLabel(2)->text().endsWith("\u00B0C"));

    // The panel empties itself on its clear timer's tick (run out by the
    // test); its "refresh" asks again.
    QTimer &clear = p.app->replyWiring.statusPanelTimer();
    ASSERT_TRUE(clear.isActive());
    clear.stop();
    QMetaObject::invokeMethod(&clear, "timeout");
    EXPECT_TRUE(panel->valueLabel(1)->text().isEmpty());
    panel->refreshButton()->click();
    EXPECT_TRUE(p.waitFor([&] { return !panel->valueLabel(1)->text().isEmpty(); }));
}

} // namespace
