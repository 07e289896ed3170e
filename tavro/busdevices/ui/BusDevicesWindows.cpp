/*
 * Creates, shows and removes the windows for polling, quick detection and address setting, and
 * ties them to the shared BusDevices object. The first two are held through QPointers, so each is
 * built when needed and built again after it has gone, while the set-address dialog lives only for
 * its call. The busy dialogs are made once, handed over through the BusDevices services and given
 * their owner as the windows are shown. An event filter keeps the main window behind the others
 * while a detection runs.
 */
#include "BusDevicesWindows.h"

#include "BusDevices.h"
#include "QuickSearch.h"
#include "Windows.h"
#include "frmPolling.h"
#include "frmQuickSearch.h"
#include "frmSetAddress.h"

#include <QEvent>
#include <QWidget>

BusDevicesWindows::BusDevicesWindows(BusDevices &devices, const Services &services, QObject *parent)
    : QObject(parent)
    , m_devices(devices)
    , m_services(services)
    , m_mainWindow(services.mainWindow)
    , m_lowerMainWindow([](QWidget *w) { w->lower(); })
{
    if (m_mainWindow) {
        m_mainWindow->installEventFilter(this);
        // The end of a scan gives the main window back to the operator.
        connect(&m_devices.detection, &DeviceDetection::scanFinished, this, [this] {
            if (m_mainWindow)
                m_mainWindow->setEnabled(true);
        });
    }
    if (services.cancel) {
        // Each busy dialog over the window whose work it shows: the
        // detection's over the bus window, the quick detection's over its
        // own window (hidden while it searches: then over the main window).
        m_detectionBusy = std::make_unique<BusyDialogView>(*services.cancel, services.mainWindow);
        m_quickSearchBusy = std::make_unique<BusyDialogView>(*services.cancel, services.mainWindow);
        // The services are copied, changed and written back whole, so the fields not named here
        // keep their values.
        BusDevices::Services s = m_devices.services();
        s.detectionBusy = m_detectionBusy.get();
        s.quickSearchBusy = m_quickSearchBusy.get();
        m_devices.setServices(s);
    }
}

BusDevicesWindows::~BusDevicesWindows()
{
    unloadPollingWindow();
    // Both windows belong to the main window, not to this object, so they have to be removed here.
    // This deletion still runs the destroyed handler set in showQuickSearch, so the BusDevices
    // object must outlive this one.
    delete m_quickSearch.data();
}

bool BusDevicesWindows::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_mainWindow && event->type() == QEvent::WindowActivate &&
        m_devices.detection.detectionRunning() && m_lowerMainWindow)
        m_lowerMainWindow(m_mainWindow);
    // Lowering does not consume the event, so the main window still handles its own activation.
    return QObject::eventFilter(watched, event);
}

frmPolling *BusDevicesWindows::pollingWindow() const
{
    return m_polling;
}

frmQuickSearch *BusDevicesWindows::quickSearchWindow() const
{
    return m_quickSearch;
}

void BusDevicesWindows::applyPollingWindow(bool busMode)
{
    if (busMode)
        showPollingWindow();
    else
        unloadPollingWindow();
}

void BusDevicesWindows::showPollingWindow()
{
    makePollingWindow();
    m_polling->showAndActivate();
}

void BusDevicesWindows::restorePollingWindow(bool minimised)
{
    makePollingWindow();
    m_polling->showWithoutActivating(minimised);
}

void BusDevicesWindows::makePollingWindow()
{
    if (!m_polling) {
        frmPolling::Services s;
        s.ini = m_services.ini;
        s.host = m_services.host;
        s.broadcaster = m_services.broadcaster;
        s.windows = m_services.windows;
        s.presenter = m_services.presenter;
        s.connectionOpen = m_services.connectionOpen;
        s.openBusSettings = m_services.openBusSettings;
        // Read once as the window is made: a changed option reaches the bus window only after it
        // has been unloaded and made again.
        s.highBaudrates = m_services.highBaudrates && m_services.highBaudrates();
        // Owned by the main window: it stays in front of it.
        m_polling = new frmPolling(m_devices, s, m_services.mainWindow);
        connect(m_polling, &frmPolling::unloadRequested, this,
                &BusDevicesWindows::unloadPollingWindow);
    }
    // Done for an existing window too, so the busy dialog follows the bus window at each showing.
    if (m_detectionBusy)
        m_detectionBusy->setOwner(m_polling);
}

void BusDevicesWindows::unloadPollingWindow()
{
    if (m_polling)
        m_polling->unload();
    // Forgetting the window here makes the next showing build a new one, even if the old object
    // still exists.
    m_polling.clear();
}

void BusDevicesWindows::showQuickSearch()
{
    QuickSearchHost *main = m_services.mainHost;
    if (!main)
        return;
    if (!main->connectionOpen()) {
        main->showNoPortSelected();
        return;
    }
    if (!m_quickSearch) {
        const bool high = m_services.highBaudrates && m_services.highBaudrates();
        m_quickSearch =
            new frmQuickSearch(m_devices.quickSearch, *main, high, m_services.mainWindow);
        // Closing deletes the window, which empties the QPointer, so the next call makes a new
        // one.
        m_quickSearch->setAttribute(Qt::WA_DeleteOnClose);
        // The search outlives its window: once the window has gone it
        // reports to the main window alone.
        connect(m_quickSearch, &QObject::destroyed, this, [this] {
            BusDevices::Services s = m_devices.services();
            s.quickSearchHost = m_services.mainHost;
            m_devices.setServices(s);
        });
    }
    // Needed at each showing, because the destroyed handler of an earlier window has put the main
    // window in this place.
    BusDevices::Services s = m_devices.services();
    s.quickSearchHost = m_quickSearch;
    m_devices.setServices(s);
    if (m_quickSearchBusy)
        m_quickSearchBusy->setOwner(m_quickSearch);
    m_quickSearch->setModal(false);
    Windows::bringToFront(m_quickSearch);
}

void BusDevicesWindows::showSetAddress(const QString &lastSerialNumberHex,
                                       const QString &lastDeviceTypeHex, int destination)
{
    frmSetAddress dialog(m_devices.sender(), lastSerialNumberHex, lastDeviceTypeHex, destination,
                         m_services.mainWindow);
    // Returns only when the dialog has closed, so the dialog can live on the stack and use the
    // caller's texts.
    dialog.exec();
}
