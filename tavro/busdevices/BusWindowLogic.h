#pragma once

#include "MsgBox.h"

#include <QString>
#include <QStringList>

#include <functional>

class BusDevices;
class CIniFile;
class ReaderHost;

// The bus window's own decisions without the window: the status strip (baud
// rate and current device, with their popups' check marks), choosing a rate
// or an address there, "Set As Current Device" with its baud-rate check, and
// "Configure..." (the configure-reader dialog for a row, then a search at the
// device's new address and rate).
class BusWindowLogic
{
public:
    struct Services
    {
        CIniFile *ini = nullptr;
        ReaderHost *host = nullptr; // showPort, showDst, port tip, loadKelvoSettings
        MsgBox::Presenter presenter;
    };

    struct Status
    {
        QString baudLabel;   // lblStatus(1)
        QString deviceLabel; // lblStatus(2)
        // The caption whose entry carries the check mark; empty: the speed
        // marks stay as they are (a settings text without a rate).
        QString checkedSpeed;
        bool speedChecksChange = false;
        QString checkedAddress;
    };

    BusWindowLogic(BusDevices &devices, const Services &services);

    // The popups' entries: mnuSpeed (230400 only with highBaudrates) and
    // mnuAddressPopup (21 .. 2F, 31 .. 3F).
    static QStringList speedCaptions(bool highBaudrates);
    static QStringList addressCaptions();

    Status showBusStatus() const;
    // An entry of mnuSpeed: stored under [Kelvo] "settings", set on the bus
    // control, the main window's port text refreshed.
    void chooseSpeed(const QString &caption);
    // An entry of mnuAddressPopup, or any address: the current destination.
    void setCurrentDevice(int address);
    void showBusPortText();

    // "Set As Current Device" for a row of the detection list (-1: none).
    void setAsCurrentDevice(int row);
    // "Configure...": hands the row to the configure-reader change, runs the
    // dialog (`runDialog` shows it modally), and when a change was confirmed
    // removes the row and searches the device where it is now. False when
    // nothing changed.
    bool configureDevice(int row, const std::function<void()> &runDialog);

    // The text of the baud-rate conflict box.
    static QString baudConflictText(const QString &rowBaud, const QString &current);

private:
    bool openConfigReader(int row, const std::function<void()> &runDialog);

    BusDevices &m_devices;
    Services m_services;
};
