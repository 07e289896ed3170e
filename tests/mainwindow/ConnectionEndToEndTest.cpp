// The main window's connection in the running program against the simulated
// reader: the remote side's close, the port menu's entries, the error
// windows, the set-address dialog and the bus window across a mode switch.

#include "BusDevicesWindows.h"
#include "ComPortMenus.h"
#include "JoinRig.h"
#include "ModalAnswer.h"
#include "PortMenu.h"
#include "RecordEntry.h"
#include "Recorder.h"
#include "frmMessage.h"
#include "frmPolling.h"
#include "frmSetAddress.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

namespace {

using namespace joins;
using namespace kelvosim;

TEST(ConnectionEndToEnd, RemoteCloseShowsTheClosedImageUntilThePortMenuOpens)
{
    JoinRig rig(readerWithTags(0x2026, 0), QString(), QStringLiteral("connection remote close"));
    QLabel *image = rig.window->imgPortClosed();
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(image->isVisibleTo(rig.window));
    EXPECT_EQ(image->toolTip(), QStringLiteral("connection closed by remote computer"));

    ASSERT_TRUE(rig.waitFor([&] { return !rig.sim->link(0)->peers().empty(); }));
    rig.sim->link(0)->closePeer(rig.sim->link(0)->peers().front());
    ASSERT_TRUE(rig.waitFor([&] { return !rig.app->connection.state.connectionOpen; }));
    EXPECT_TRUE(image->isVisibleTo(rig.window));

    // Opening the Port menu hides it again.
    emit rig.window->mnuPortS()->aboutToShow();
    EXPECT_FALSE(image->isVisibleTo(rig.window));
}

TEST(ConnectionEndToEnd, APortEntryOutOfRangeKeepsTheOpenConnection)
{
    JoinRig rig(readerWithTags(0x2026, 0), QStringLiteral("[Options]\nComportNames=1\n"),
                QStringLiteral("connection port out of range"));
    ASSERT_TRUE(rig.app->connection.state.connectionOpen);
    ComPortMenus &menus = rig.app->comPortMenus;
    // The first entry: without a number when no port is listed; where this
    // machine lists ports, its number lies above the highest port number.
    ASSERT_FALSE(menus.mnuPort().isEmpty());
    const ComPortMenus::MenuEntry first = menus.mnuPort().first();
    const int n = menus.comNumberOf(first);
    if (n > 0)
        menus.maxComPort = n - 1;
    for (const bool aux : {false, true}) {
        SCOPED_TRACE(aux);
        auto *item = rig.window->findChild<QAction *>(
            (aux ? QStringLiteral("mnuAuxPort%1") : QStringLiteral("mnuPort%1")).arg(first.index));
        ASSERT_NE(item, nullptr);
        item->trigger();
        EXPECT_TRUE(rig.app->connection.state.connectionOpen);
        EXPECT_TRUE(rig.boxes.isEmpty()) << rig.boxes.join('\n').toStdString();
        EXPECT_FALSE(item->isChecked());
    }
    EXPECT_EQ(rig.app->connection.state.auxComportIndex, -1);
}

TEST(ConnectionEndToEnd, AFailedStoredConnectionShowsTheCommonErrorWindow)
{
    ProgramRig rig(readerWithTags(0x2026, 0), LinkKind::TcpServer, QString(),
                   QStringLiteral("connection error window"));
    // Nobody listens on the stored port any more, and no other process's
    // socket takes it over while the program connects.
    const quint16 port = rig.sim->link(0)->port();
    rig.sim->link(0)->close();
    const testsupport::PortHold hold(port);
    ASSERT_TRUE(hold.held());
    QString title, text;
    ModalAnswer<frmMessage> answer([&](frmMessage *box) {
        title = box->windowTitle();
        text = box->message();
    });
    rig.start();
    ASSERT_TRUE(rig.waitFor([&] { return answer.shown > 0 && !title.isEmpty(); }));
    EXPECT_EQ(title, QStringLiteral("Tavro: CONNECTION ERROR"));
    // The window's text begins on a new line.
    ASSERT_TRUE(text.startsWith(QStringLiteral("\r\n")));
    const QStringList lines = text.mid(2).split(QRegularExpression(QStringLiteral("\r?\n")));
    ASSERT_GE(lines.size(), 3) << text.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("The follwing network error occured :")))
        << text.toStdString();
    EXPECT_TRUE(lines[1].isEmpty());
    EXPECT_TRUE(rig.boxes.isEmpty()) << rig.boxes.join('\n').toStdString();
}

TEST(ConnectionEndToEnd, SetAddressStartsOnTheConfiguredDestination)
{
    JoinRig rig(readerWithTags(0x2026, 0), QStringLiteral("[Kelvo]\ndst=63\ndst1=5\n"),
                QStringLiteral("connection set address"));
    rig.app->connection.prepareDstPopup();
    rig.app->connection.mnuDstClick(1);
    ASSERT_EQ(rig.app->connection.dc().txDST(), 5);
    int preselected = -1;
    ModalAnswer<frmSetAddress> answer(
        [&](frmSetAddress *dialog) { preselected = dialog->cbAddress()->currentData().toInt(); });
    QTest::mouseDClick(rig.window->lblVersion(), Qt::LeftButton);
    ASSERT_EQ(answer.shown, 1);
    EXPECT_EQ(preselected, 63);
}

TEST(ConnectionEndToEnd, SwitchingToAsciiModeUnloadsTheBusWindow)
{
    JoinRig rig(readerWithTags(0x2026, 0), QStringLiteral("[Options]\nShowPollingWindow=1\n"),
                QStringLiteral("connection ascii unloads bus window"));
    ASSERT_TRUE(rig.app->connection.state.busMode);
    rig.action("mnuShowPolling")->trigger();
    QPointer<frmPolling> polling = rig.window->busDevicesWindows()->pollingWindow();
    ASSERT_TRUE(polling && polling->isVisible());
    EXPECT_FALSE(polling->windowIcon().isNull());
    rig.window->findChild<QAction *>(QStringLiteral("mnuKelvo"))->trigger();
    ASSERT_FALSE(rig.app->connection.state.busMode);
    // Unloaded: gone from the owner, hidden, deleted later.
    EXPECT_EQ(rig.window->busDevicesWindows()->pollingWindow(), nullptr);
    EXPECT_TRUE(!polling || !polling->isVisible());
}

// The bus window opened while the port is closed; once the port is open
// again, "Kelvo &Polling" (Shift+F12) brings it up with "&Detect Device(s)"
// enabled, and Enter in the window, its default button, detects the reader.
TEST(ConnectionEndToEnd, BusWindowFromShiftF12DetectsOnEnterOnceConnected)
{
    JoinRig rig(readerWithTags(0x2026, 0), QString(), QStringLiteral("connection bus window keys"));
    // "Kelvo &Polling" (Shift+F12).
    QAction *showPolling = rig.action("mnuShowPolling");
    ASSERT_EQ(showPolling->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F12));
    rig.app->connection.toggleComPort();
    ASSERT_FALSE(rig.app->connection.state.connectionOpen);
    showPolling->trigger();
    QPointer<frmPolling> polling = rig.window->busDevicesWindows()->pollingWindow();
    ASSERT_TRUE(polling && polling->isVisible());
    EXPECT_FALSE(polling->detectButton()->isEnabled());

    rig.app->connection.toggleComPort();
    ASSERT_TRUE(rig.waitFor([&] { return rig.app->connection.state.connectionOpen; }));
    showPolling->trigger();
    ASSERT_TRUE(polling && polling->isVisible());
    EXPECT_TRUE(polling->detectButton()->isEnabled());

    // One address; the scan runs inside the key, for the whole dwell, which
    // the reply comes well within.
    for (QComboBox *address : {polling->firstAddress(), polling->lastAddress()})
        address->setCurrentIndex(address->findData(0x3F));
    polling->intervalList()->setCurrentIndex(polling->intervalList()->findData(2500));
    ASSERT_GE(polling->intervalList()->currentIndex(), 0);
    const size_t heard = rig.sim->recorder().frames(RecordEntry::Direction::Received).size();
    QTest::keyClick(polling->firstAddress(), Qt::Key_Return);
    EXPECT_GT(rig.sim->recorder().frames(RecordEntry::Direction::Received).size(), heard);
    ASSERT_GE(polling->lv()->topLevelItemCount(), 1) << rig.boxes.join('\n').toStdString();
    EXPECT_EQ(polling->lv()->topLevelItem(0)->text(0), QStringLiteral("3F"));
}

TEST(ConnectionEndToEnd, AnAsciiCommandThatCannotGoOutSaysSo)
{
    // ASCII mode runs on a serial port; this connection is TCP.
    JoinRig rig(readerWithTags(0x2026, 0), QString(), QStringLiteral("connection ascii over tcp"));
    rig.window->findChild<QAction *>(QStringLiteral("mnuKelvo"))->trigger();
    ASSERT_FALSE(rig.app->connection.state.busMode);
    EXPECT_EQ(rig.app->connection.portLabel().text, QStringLiteral("TCP"));
    const size_t heard = rig.sim->recorder().frames(RecordEntry::Direction::Received).size();
    rig.action("mnuVersion")->trigger();
    EXPECT_TRUE(rig.window->lblStatus()->text().contains(
        QStringLiteral("ASCII command not sent: no serial port is open")))
        << rig.window->lblStatus()->text().toStdString();
    EXPECT_EQ(rig.sim->recorder().frames(RecordEntry::Direction::Received).size(), heard);
}

} // namespace
