#pragma once

#include "BusyDialogView.h"
#include "MsgBox.h"

#include <QObject>
#include <QPointer>

#include <memory>

#include <functional>

class BusDevices;
class CIniFile;
class CSender;
class QWidget;
class QuickSearchHost;
class ReaderHost;
class Windows;
class frmPolling;
class frmQuickSearch;
struct CancelState;

// The entry points of the bus devices' windows for the main window: the bus
// window ("Kelvo &Polling", the "kelvo" toolbar button, ShowPollingWindow at
// start, unloaded around the configuration program and when bus mode goes),
// the quick detection ("Quick device detection...", the "quickdetect"
// button) and the set-address dialog (a double-click on the version label in
// bus mode).
class BusDevicesWindows : public QObject
{
    Q_OBJECT

public:
    struct Services
    {
        CIniFile *ini = nullptr;
        ReaderHost *host = nullptr;
        CSender *broadcaster = nullptr;
        Windows *windows = nullptr;
        MsgBox::Presenter presenter;
        CancelState *cancel = nullptr;
        // The main window: owner of the quick detection and the set-address
        // dialog, and what the quick detection asks of it.
        QWidget *mainWindow = nullptr;
        QuickSearchHost *mainHost = nullptr;
        std::function<bool()> connectionOpen;
        std::function<void()> openBusSettings;
        // [Options] "highBaudrates" as the settings loader read it last; the
        // windows' lists take it when they load.
        std::function<bool()> highBaudrates;
    };

    BusDevicesWindows(BusDevices &devices, const Services &services, QObject *parent = nullptr);
    ~BusDevicesWindows() override;
    void setServices(const Services &services) { m_services = services; }

    // In bus mode shows the bus window (non-modal, no owner), otherwise
    // unloads it.
    void applyPollingWindow(bool busMode);
    void showPollingWindow();
    // The bus window shown again by the program, not by the operator: it
    // does not ask for the activation (the way back from the configuration
    // program activates the main window); `minimised`: as it was, minimised.
    void restorePollingWindow(bool minimised = false);
    void unloadPollingWindow();
    frmPolling *pollingWindow() const;

    // Without an open connection the "no communications port selected" box;
    // otherwise the quick detection, modeless over the main window.
    void showQuickSearch();
    frmQuickSearch *quickSearchWindow() const;

    // "CMD set address", modal, with the last version reply's serial number
    // and type and the configured destination.
    void showSetAddress(const QString &lastSerialNumberHex, const QString &lastDeviceTypeHex,
                        int destination);

    // While a device detection runs, the main window goes to the bottom of
    // the z-order whenever it is activated, so the bus window and its busy
    // dialog stay in sight; this is how it gets there (tests replace it).
    void setMainWindowLowering(std::function<void(QWidget *)> lower)
    {
        m_lowerMainWindow = std::move(lower);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The bus window, made when it is not open, with the busy window over it.
    void makePollingWindow();

    BusDevices &m_devices;
    Services m_services;
    QPointer<QWidget> m_mainWindow;
    std::function<void(QWidget *)> m_lowerMainWindow;
    QPointer<frmPolling> m_polling;
    QPointer<frmQuickSearch> m_quickSearch;
    std::unique_ptr<BusyDialogView> m_detectionBusy;
    std::unique_ptr<BusyDialogView> m_quickSearchBusy;
};
