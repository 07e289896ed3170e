// The bus devices' windows over their logic on a loopback bus control: what
// the controls show and what a click sends or stores.

#include "BusDevicesWindows.h"
#include "BusDevices.h"
#include "BusyDialogView.h"
#include "CHob.h"
#include "CIniFile.h"
#include "CancelState.h"
#include "ReaderRig.h"
#include "TestSupport.h"
#include "frmConfigReader.h"
#include "frmPolling.h"
#include "frmQuickSearch.h"
#include "frmSetAddress.h"
#include "modHob.h"

#include <gtest/gtest.h>

#include <QDrag>
#include <QMimeData>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

namespace {

struct WindowRig
{
    WindowRig()
        : ini(testsupport::freshDir(QStringLiteral("busdevices-ui")) + QStringLiteral("/tavro.ini"))
    {
        BusDevices::Services s;
        s.cancel = &rig.cancel;
        s.clock = &rig.clock;
        s.ini = &ini;
        devices.setServices(s);
    }

    frmPolling::Services pollingServices()
    {
        frmPolling::Services s;
        s.ini = &ini;
        s.host = &rig.desk;
        s.connectionOpen = [this] { return connected; };
        return s;
    }

    ReaderRig rig{25};
    CIniFile ini;
    CHob hob;
    modHob hobConfig{hob, rig.sender};
    BusDevices devices{rig.sender, rig.commands, hobConfig};
    bool connected = true;
};

struct MainHost : QuickSearchHost
{
    QStringList calls;
    bool open = true;
    bool connectionOpen() const override { return open; }
    ConnectionType connectionType() const override { return ConnectionSerial; }
    QString portToolTip() const override { return QString(); }
    void showNoPortSelected() override { calls << "noPort"; }
};

} // namespace

TEST(frmSetAddress, OkSendsTheMessageToAddressZero)
{
    WindowRig r;
    frmSetAddress dialog(r.rig.sender, QStringLiteral("12345678"), QStringLiteral("2046"), 0x3F);
    EXPECT_EQ(dialog.cbAddress()->currentText(), QStringLiteral("3F"));
    EXPECT_EQ(dialog.cbAddress()->count(), 255);
    EXPECT_EQ(dialog.txtDeviceType()->maxLength(), 4);
    dialog.okButton()->click();
    EXPECT_EQ(r.rig.sentHex(), QStringList{"fd 00 11 04 78 56 34 12 46 20 3f"});
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    frmSetAddress low(r.rig.sender, QString(), QString(), 0x01);
    EXPECT_EQ(low.cbAddress()->currentText(), QStringLiteral("01"));
}

TEST(frmConfigReader, TheListsSelectTheDevicesPresentValues)
{
    WindowRig r;
    ConfigReaderChange &cfg = r.devices.configReader;
    cfg.load();
    cfg.ReaderInfo = QStringLiteral("2026-V01.23-02.01 MOX210");
    cfg.currentAddress = 0x2A;
    cfg.currentBaudrate = 3;
    frmConfigReader dialog(cfg);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Tavro : edit device settings"));
    EXPECT_EQ(dialog.infoLabel()->text(), cfg.ReaderInfo);
    EXPECT_EQ(dialog.cbAddress()->currentText(), QStringLiteral("2A"));
    EXPECT_EQ(dialog.cbBaudrate()->currentText(), QStringLiteral("28800"));
    EXPECT_EQ(dialog.cbBaudrate()->count(), 6);
    // Unchanged: Ok sends nothing.
    dialog.okButton()->click();
    EXPECT_TRUE(r.rig.sentHex().isEmpty());
    EXPECT_FALSE(cfg.bOk);

    // A rate the list lacks selects nothing.
    cfg.currentBaudrate = 24;
    frmConfigReader high(cfg);
    EXPECT_EQ(high.cbBaudrate()->currentIndex(), -1);
}

TEST(frmPolling, LoadsItsListsAndClosingOnlyHidesIt)
{
    WindowRig r;
    r.ini.WriteString("Kelvo", "pAddress2", "3A");
    r.ini.WriteNumber("Kelvo", "pReader2", 1);
    r.ini.WriteString("Kelvo", "PollCycle", "2000");
    r.ini.WriteString("ScanSettings", "Recent1", "33,63,0,1000");
    auto *window = new frmPolling(r.devices, r.pollingServices());
    window->show();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tavro : Kelvo"));
    EXPECT_EQ(r.ini.GetNumber("Options", "ShowPollingWindow", 0), -1);
    EXPECT_EQ(window->firstAddress()->currentText(), QStringLiteral("21"));
    EXPECT_EQ(window->lastAddress()->currentText(), QStringLiteral("3F"));
    EXPECT_EQ(window->firstAddress()->count(), 240);
    EXPECT_EQ(window->baudList()->currentText(), QStringLiteral("9600bps"));
    EXPECT_EQ(window->baudList()->count(), 6);
    EXPECT_EQ(window->intervalList()->currentText(), QStringLiteral("250ms"));
    EXPECT_EQ(window->slotList(1)->currentText(), QStringLiteral("21"));
    EXPECT_EQ(window->slotList(16)->currentText(), QStringLiteral("31"));
    EXPECT_EQ(window->slotList(2)->currentText(), QStringLiteral("3A"));
    EXPECT_TRUE(window->slotCheck(2)->isChecked());
    EXPECT_EQ(r.devices.polling.pollAddresses(2), 0x3A);
    EXPECT_EQ(window->pollCycle()->currentText(), QStringLiteral("2000"));
    EXPECT_EQ(window->baudLabel()->text(), QStringLiteral("baud rate : 9600bps"));
    EXPECT_EQ(window->deviceLabel()->text(), QStringLiteral("current device : 3F"));
    ASSERT_EQ(window->recentMenu()->actions().size(), 1);
    EXPECT_EQ(window->recentMenu()->actions().first()->text(),
              QStringLiteral("21 - 3F, all baudrates, 1000ms"));
    EXPECT_TRUE(window->detectButton()->isEnabled());

    // Choosing the recent entry puts its values into the lists.
    window->recentMenu()->actions().first()->trigger();
    EXPECT_EQ(window->baudList()->currentText(), QStringLiteral("all"));
    EXPECT_EQ(window->intervalList()->currentText(), QStringLiteral("1000ms"));
    EXPECT_EQ(r.devices.detection.dwell(), 1000);

    // A slot checked by hand, polling on: the title-bar close hides the
    // window, stops polling and stores the slots.
    window->slotCheck(5)->click();
    EXPECT_EQ(r.devices.polling.pollAddresses(5), 0x25);
    window->pollingButton()->click();
    EXPECT_TRUE(r.devices.polling.pollingActive());
    EXPECT_TRUE(window->close() == false || window->isHidden());
    EXPECT_TRUE(window->isHidden());
    EXPECT_FALSE(r.devices.polling.pollingActive());
    EXPECT_FALSE(window->showPollingWindow());
    EXPECT_EQ(r.ini.GetNumber("Options", "ShowPollingWindow", -1), 0);
    EXPECT_EQ(r.ini.GetNumber("Kelvo", "pReader5", 0), 1);
    window->unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Reopened, the slots are back.
    frmPolling again(r.devices, r.pollingServices());
    EXPECT_TRUE(again.slotCheck(5)->isChecked());
    EXPECT_TRUE(again.slotCheck(2)->isChecked());
}

TEST(frmPolling, DetectRemembersTheSettingsAndListsTheRows)
{
    WindowRig r;
    frmPolling window(r.devices, r.pollingServices());
    EXPECT_FALSE(window.recentButton()->isVisibleTo(&window));
    window.firstAddress()->setCurrentIndex(window.firstAddress()->findText("3E"));
    window.intervalList()->setCurrentIndex(0);
    window.detectButton()->click();
    EXPECT_EQ(r.ini.GetString("ScanSettings", "Recent1", ""), QStringLiteral("62,63,1,100"));
    EXPECT_TRUE(window.recentButton()->isVisibleTo(&window));
    EXPECT_EQ(r.rig.sentHex(), (QStringList{"fd 3e 11 02", "fd 3f 11 02"}));
    EXPECT_EQ(window.lv()->topLevelItemCount(), 0);
}

TEST(frmPolling, ADraggedAddressShowsTheWindowsDragIconOverASlot)
{
    WindowRig r;
    frmPolling window(r.devices, r.pollingServices());
    ASSERT_FALSE(window.windowIcon().isNull());
    QDrag *drag = window.dragFor(QStringLiteral("21"));
    EXPECT_EQ(drag->mimeData()->text(), QStringLiteral("21"));
    EXPECT_FALSE(drag->dragCursor(Qt::CopyAction).isNull());
    // Elsewhere the system's own pointer shows.
    EXPECT_TRUE(drag->dragCursor(Qt::IgnoreAction).isNull());
    delete drag;
}

TEST(frmQuickSearch, TextsAndOptions)
{
    WindowRig r;
    MainHost main;
    frmQuickSearch window(r.devices.quickSearch, main, false);
    EXPECT_EQ(window.buttonStart()->text(), QStringLiteral("Start detection"));
    EXPECT_TRUE(window.lblMessage()->text().contains(
        QStringLiteral("Tavro will search for a single device connected to the active "
                       "communications port")));
    EXPECT_FALSE(window.checkBoxHighBaudrates()->isVisibleTo(&window));
    window.checkBoxAutoStart()->click();
    EXPECT_TRUE(r.devices.quickSearch.autoStart);

    // Without a connection the entry point shows the box instead.
    main.open = false;
    BusDevicesWindows::Services s;
    s.mainHost = &main;
    BusDevicesWindows windows(r.devices, s);
    windows.showQuickSearch();
    EXPECT_EQ(main.calls, QStringList{"noPort"});
    EXPECT_EQ(windows.quickSearchWindow(), nullptr);
}

TEST(frmPolling, BusSettingsLabelUnderTheButtonAndThePinBox)
{
    WindowRig r;
    int opened = 0;
    frmPolling::Services s = r.pollingServices();
    s.openBusSettings = [&opened] { ++opened; };
    frmPolling window(r.devices, s);
    window.show();
    QLabel *label = window.busSettingsLabel();
    EXPECT_EQ(label->text(), QStringLiteral("bus settings "));
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(2, 2), label->mapToGlobal(QPointF(2, 2)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(label, &twice);
    EXPECT_EQ(opened, 1);

    // The pin box is a picture button, clear at first; clearing it asks for
    // the unload.
    QAbstractButton *pin = window.onTopBox();
    EXPECT_TRUE(pin->isCheckable());
    EXPECT_FALSE(pin->icon().isNull());
    EXPECT_EQ(pin->toolTip(), QStringLiteral("stay on top"));
    int unloads = 0;
    QObject::connect(&window, &frmPolling::unloadRequested, [&unloads] { ++unloads; });
    pin->click();
    EXPECT_EQ(unloads, 0);
    pin->click();
    EXPECT_EQ(unloads, 1);
}

TEST(BusDevicesWindows, MainWindowGoesBehindWhenActivatedDuringADetection)
{
    WindowRig r;
    QWidget main;
    BusDevicesWindows::Services s;
    s.mainWindow = &main;
    BusDevicesWindows windows(r.devices, s);
    QStringList lowered;
    windows.setMainWindowLowering([&](QWidget *w) {
        lowered
            << QStringLiteral("%1:%2").arg(w == &main).arg(r.devices.detection.detectionRunning());
    });
    auto activate = [&main] {
        QEvent e(QEvent::WindowActivate);
        QCoreApplication::sendEvent(&main, &e);
    };

    // Outside a scan an activation leaves it where it is.
    activate();
    EXPECT_TRUE(lowered.isEmpty());

    // During the scan (the wait lets events run) every activation sends it
    // behind; the end of the scan enables it again.
    main.setEnabled(false);
    int activations = 0;
    QObject::connect(&r.devices.detection, &DeviceDetection::scanStarted, &main, [&] {
        QMetaObject::invokeMethod(
            &main,
            [&] {
                ++activations;
                activate();
                activate();
            },
            Qt::QueuedConnection);
    });
    r.devices.detection.setDwell(100);
    r.devices.detection.scanDevices(0x21, 0x21, 1, 1, 1);
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(lowered, (QStringList{"1:1", "1:1"}));
    EXPECT_TRUE(main.isEnabled());
    activate();
    EXPECT_EQ(lowered.size(), 2);
}

namespace {

// The busy window shown now, or null.
QWidget *shownBusyWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->inherits("frmInfo"))
            return w;
    return nullptr;
}

} // namespace

// Each scan's busy window is owned by the window whose work it shows: the
// detection's by the bus window, whichever window was opened last; the quick
// detection's by its own window, which hides while it searches, so by the
// window that one belongs to, the main window. Never by a hidden window, nor
// by none: when its owner hides while it shows, it goes to the next shown
// window its owner belongs to, and comes back when the owner shows again.
TEST(BusDevicesWindows, TheBusyWindowIsOwnedByTheWindowWhoseWorkItShows)
{
    WindowRig r;
    MainHost mainHost;
    QWidget main;
    main.show();
    BusDevicesWindows::Services s;
    s.ini = &r.ini;
    s.host = &r.rig.desk;
    s.cancel = &r.rig.cancel;
    s.mainWindow = &main;
    s.mainHost = &mainHost;
    s.connectionOpen = [] { return true; };
    BusDevicesWindows windows(r.devices, s);
    windows.setMainWindowLowering([](QWidget *) {});
    r.devices.detection.setDwell(1000);

    const auto nameOf = [&](const QWidget *w) {
        QString name = QStringLiteral("none");
        if (w && w == &main)
            name = QStringLiteral("main");
        else if (w && w == windows.pollingWindow())
            name = QStringLiteral("bus");
        else if (w && w == windows.quickSearchWindow())
            name = QStringLiteral("quick");
        else if (w)
            name = QStringLiteral("another");
        return w && !w->isVisible() ? name + QStringLiteral(" (hidden)") : name;
    };
    // Runs the scan; as it waits the busy window's owner is noted and the
    // scan cancelled.
    enum class Scan { Detection, QuickSearch };
    const auto ownerDuring = [&](Scan scan) {
        QString seen = QStringLiteral("no scan");
        QTimer::singleShot(0, [&] {
            QWidget *busy = shownBusyWindow();
            seen = busy ? nameOf(busy->parentWidget()) : QStringLiteral("no busy window");
            r.rig.cancel.cancelRequested = true;
        });
        if (scan == Scan::Detection) {
            r.devices.detection.scanDevices(0x21, 0x21, 1, 1, 1);
        } else if (windows.quickSearchWindow()) {
            windows.quickSearchWindow()->buttonStart()->click();
            // Cancelled, it closes its window.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return seen.toStdString();
    };
    // The rows follow on one another as an operator goes.
    windows.showQuickSearch();
    EXPECT_EQ(ownerDuring(Scan::QuickSearch), "main") << "the quick detection, no bus window";
    EXPECT_EQ(windows.quickSearchWindow(), nullptr);

    windows.showPollingWindow();
    EXPECT_EQ(ownerDuring(Scan::Detection), "bus") << "the detection, the bus window alone";

    windows.showQuickSearch();
    EXPECT_EQ(ownerDuring(Scan::QuickSearch), "main")
        << "the quick detection opened after the bus window";

    EXPECT_EQ(ownerDuring(Scan::Detection), "bus")
        << "the detection, the quick detection opened after the bus window and closed";

    windows.showQuickSearch();
    EXPECT_EQ(ownerDuring(Scan::Detection), "bus")
        << "the detection, the quick detection opened after the bus window";

    windows.pollingWindow()->close();
    windows.showPollingWindow();
    EXPECT_EQ(ownerDuring(Scan::Detection), "bus")
        << "the detection, the quick detection opened before the bus window";
    EXPECT_EQ(ownerDuring(Scan::QuickSearch), "main")
        << "the quick detection opened before the bus window";
}

// The busy dialog over a window owned by a tool window of the main window:
// owned by the nearest shown window of that line while it shows, as the
// windows hide, show and go; never by a hidden window.
TEST(BusyDialogView, IsOwnedByTheNearestShownWindowOfItsOwnersLine)
{
    CancelState cancel;
    QWidget main;
    auto *tool = new QDialog(&main);
    auto *owner = new QDialog(tool);
    for (QWidget *w : {&main, static_cast<QWidget *>(tool), static_cast<QWidget *>(owner)})
        w->show();
    BusyDialogView view(cancel, &main);
    view.setOwner(owner);
    const auto ownerNow = [&] {
        // What the windows set going (a window shown again) has run.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        const QWidget *o = view.shownOwner();
        return std::string(!o           ? "none"
                           : o == &main ? "main"
                           : o == tool  ? "tool"
                           : o == owner ? "owner"
                                        : "another");
    };

    view.showBusy(QStringLiteral("scanning"));
    EXPECT_EQ(ownerNow(), "owner");
    owner->hide();
    EXPECT_EQ(ownerNow(), "tool");
    tool->hide();
    EXPECT_EQ(ownerNow(), "main");
    owner->show(); // its own owner hidden, it shows all the same
    EXPECT_EQ(ownerNow(), "owner");
    owner->hide();
    tool->show();
    EXPECT_EQ(ownerNow(), "tool");
    view.closeBusy();
    EXPECT_EQ(ownerNow(), "none");

    // Shown while its owner is hidden: over the nearest shown one at once.
    view.showBusy(QStringLiteral("scanning"));
    EXPECT_EQ(ownerNow(), "tool");
    owner->show();
    EXPECT_EQ(ownerNow(), "owner");
    // Its owner gone while it shows: it stays, over the next one.
    delete owner;
    EXPECT_EQ(ownerNow(), "tool");
    EXPECT_TRUE(shownBusyWindow());
    delete tool;
    EXPECT_EQ(ownerNow(), "main");
    ASSERT_TRUE(shownBusyWindow());
    EXPECT_EQ(shownBusyWindow()->windowTitle(), QStringLiteral("scanning"));
    view.closeBusy();
}
