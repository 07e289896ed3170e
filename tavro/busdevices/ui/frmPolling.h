#pragma once

#include "BusWindowLogic.h"
#include "MsgBox.h"

#include <QWidget>

#include <array>
#include <functional>

class BusDevices;
class CIniFile;
class CSender;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QDrag;
class QLabel;
class QMenu;
class QPushButton;
class QTreeWidget;
class ReaderHost;
class Windows;
struct ScanSettings;

// The bus window: device detection with its recent scan settings (left),
// cyclic polling of up to 16 devices (right) and the status strip with the
// bus rate and the current destination. A thin window over BusDevices (the
// state outlives the window) and BusWindowLogic.
//
// Closing it with the title-bar button only hides it (the detection list
// stays) and writes [Options] "ShowPollingWindow" 0; unload() is the close
// caused by code (the main window, "stay on top" unticked).
class frmPolling : public QWidget
{
    Q_OBJECT

public:
    struct Services
    {
        CIniFile *ini = nullptr;
        ReaderHost *host = nullptr; // port and destination labels, bus settings reload
        CSender *broadcaster = nullptr;
        Windows *windows = nullptr;  // placement under POLLINGCONFIGURATIONWINDOW
        MsgBox::Presenter presenter; // the baud-rate conflict question
        std::function<bool()> connectionOpen;
        // "Kelvo &settings...": the bus settings dialog, modal.
        std::function<void()> openBusSettings;
        bool highBaudrates = false;
    };

    static constexpr int SlotCount = 16;

    frmPolling(BusDevices &devices, const Services &services, QWidget *parent = nullptr);
    // The drag picture's size in pixels.
    static constexpr int DragIconSize = 32;
    // The drag of a detected device's address text onto a polling slot.
    QDrag *dragFor(const QString &address);
    ~frmPolling() override;

    // The query-unload steps, then the window goes (deleted later).
    void unload();
    // Shown (an open one activated) and brought to the front; what an
    // activation updates is updated also when the window manager leaves the
    // focus where it is.
    void showAndActivate();
    // Shown without asking for the activation (brought back by the program,
    // not by the operator); `minimised`: on the task bar only.
    void showWithoutActivating(bool minimised = false);
    // showPollingWindow: loaded and not closed by the operator.
    bool showPollingWindow() const { return m_showPollingWindow; }

    void showBusStatus();
    void buildRecentScanMenu();
    ScanSettings readScanSettings() const;
    void applyScanSettings(const ScanSettings &settings);

    // Controls, for the program's tests.
    QTreeWidget *lv() const { return m_lv; }
    QPushButton *detectButton() const { return m_command2; }
    QPushButton *pollingButton() const { return m_chkStartStop; }
    QCheckBox *slotCheck(int n) const { return m_chkReader.at(n); }
    QComboBox *slotList(int n) const { return m_cbReader.at(n); }
    QComboBox *firstAddress() const { return m_cbAddress0; }
    QComboBox *lastAddress() const { return m_cbAddress1; }
    QComboBox *baudList() const { return m_cbBaudrate; }
    QComboBox *intervalList() const { return m_cbScanTimeout; }
    QComboBox *pollCycle() const { return m_cbPollCycle; }
    QLabel *busSettingsLabel() const { return m_lblStatus0; }
    QLabel *baudLabel() const { return m_lblStatus1; }
    QLabel *deviceLabel() const { return m_lblStatus2; }
    QMenu *recentMenu() const { return m_recentMenu; }
    QPushButton *recentButton() const { return m_cmdRecent; }
    QAbstractButton *onTopBox() const { return m_chkOnTop; }

signals:
    // The window asks to be unloaded ("stay on top" unticked).
    void unloadRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Enter and Return that the control with the focus leaves: the default
    // button's ("&Detect Device(s)"); a push button with the focus takes
    // them itself.
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *buildLeft();
    QWidget *buildRight();
    QWidget *buildStatusStrip();
    void loadWindow();
    void queryUnload();
    void refreshRows();
    void refreshSlot(int n);
    void markSlot(int n, bool on);
    void updateSelectButtons();
    void detectClicked();
    void configureClicked();
    void setAsCurrentClicked();
    void startDrag(int row);
    void portChanged();
    void openBusSettings();
    int selectedRow() const;

    BusDevices &m_devices;
    Services m_services;
    BusWindowLogic m_logic;
    bool m_showPollingWindow = false;
    bool m_unloading = false;

    QTreeWidget *m_lv = nullptr;
    QPushButton *m_cmdConfigure = nullptr;
    QPushButton *m_cmdSetAsCurrent = nullptr;
    QPushButton *m_command2 = nullptr;
    QComboBox *m_cbAddress0 = nullptr;
    QComboBox *m_cbAddress1 = nullptr;
    QComboBox *m_cbBaudrate = nullptr;
    QComboBox *m_cbScanTimeout = nullptr;
    QPushButton *m_cmdRecent = nullptr;
    QMenu *m_recentMenu = nullptr;
    QAbstractButton *m_chkOnTop = nullptr;
    std::array<QCheckBox *, SlotCount + 1> m_chkReader{};
    std::array<QComboBox *, SlotCount + 1> m_cbReader{};
    QPushButton *m_cmdSelectAll = nullptr;
    QPushButton *m_cmdUnselectAll = nullptr;
    QPushButton *m_cmdSelectFromList = nullptr;
    QPushButton *m_chkStartStop = nullptr;
    QComboBox *m_cbPollCycle = nullptr;
    QLabel *m_lblStatus0 = nullptr;
    QLabel *m_lblStatus1 = nullptr;
    QLabel *m_lblStatus2 = nullptr;
    QMenu *m_mnuSpeed = nullptr;
    QMenu *m_mnuAddress = nullptr;
};
