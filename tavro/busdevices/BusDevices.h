#pragma once

#include "BusDeviceReplies.h"
#include "BusPolling.h"
#include "ConfigReaderChange.h"
#include "DeviceDetection.h"
#include "MsgBox.h"
#include "QuickSearch.h"
#include "RecentScanSettings.h"
#include "modMessages.h"

class BusyView;
class CIniFile;
class CommandSender;
class ConfigByteRequest;
class KelvoComm;
class QuickSearchHost;
class ReaderCommands;
class UsbBaudConverter;
class WaitClock;
class modDebugOutput;
struct CancelState;

// Everything of the devices on the bus that outlives the windows, as the
// application owns it: the numbered-message handling (the bus control's
// KelvoMessageNumbering), the polling slots and timer, the detection list,
// the recent scan settings, the quick detection and the configure-reader
// change. The windows in tavro/busdevices/ui show them; the main window's
// version hand-overs, the poll retrigger and the burst length reach it as
// the reply handlers' BusDeviceReplies.
class BusDevices : public BusDeviceReplies
{
public:
    struct Services
    {
        CancelState *cancel = nullptr;
        const WaitClock *clock = nullptr; // none: the steady clock
        CIniFile *ini = nullptr;
        modDebugOutput *trace = nullptr;
        MsgBox::Presenter presenter;
        UsbBaudConverter *usb = nullptr;
        // The busy dialogs of the detection and of the quick detection, each
        // over the window whose work it shows.
        BusyView *detectionBusy = nullptr;
        BusyView *quickSearchBusy = nullptr;
        QuickSearchHost *quickSearchHost = nullptr;
    };

    // `configByte` is the concentrator's one-byte configuration request,
    // which the message numbering asks for the burst length.
    BusDevices(CommandSender &sender, ReaderCommands &commands, ConfigByteRequest &configByte);
    // Unplugs the message numbering from the bus control, which may live on.
    ~BusDevices() override;
    BusDevices(const BusDevices &) = delete;
    BusDevices &operator=(const BusDevices &) = delete;

    // Hands the services to every part; plugs the message numbering into the
    // bus control.
    void setServices(const Services &services);
    const Services &services() const { return m_services; }

    // The settings loader's part: [MsgCountHandler] (then the counters are
    // reset), [Kelvo] "BaudrateChangeMode", [Options] "highBaudrates"; from
    // the file, or from values the program's loader read.
    void loadSettings(const CIniFile &ini, bool highBaudrates, int baudrateChangeMode);
    void applySettings(const modMessages::Settings &messageSettings, bool highBaudrates,
                       int baudrateChangeMode);

    // ---- What the reply side calls (BusDeviceReplies) ---------------------
    bool pollingRunActive() const override { return detection.detectionRunning(); }
    bool quickSearchActive() const override { return quickSearch.quickSearchRunning(); }
    void pollingShowVersion(qint32 deviceType, qint32 deviceSubType, const QString &serialNumberHex,
                            const QString &serialNumberDec5, const QString &line) override
    {
        detection.pollingShowVersion(deviceType, deviceSubType, serialNumberHex, serialNumberDec5,
                                     line);
    }
    void quickSearchAddDevice(qint32 deviceType, qint32 deviceSubType, int source,
                              const QString &line) override
    {
        quickSearch.AddDevice(deviceType, deviceSubType, source, line);
    }
    bool busPollingRunning() const override { return polling.pollingActive(); }
    void retriggerPolling() override { polling.ReTrigger(); }
    // The concentrator's burst length from its configuration reply [6, n].
    void setMaxPendingMessages(int count) override;
    // Every configuration reply without reader error (its data bytes): the
    // concentrator's burst length.
    void takeBurstLength(const QByteArray &data) { messages.takeBurstLength(data); }

    CommandSender &sender() { return m_sender; }
    ReaderCommands &commands() { return m_commands; }
    KelvoComm &dc();

private:
    CommandSender &m_sender;
    ReaderCommands &m_commands;
    ConfigByteRequest &m_configByte;
    Services m_services;

public:
    modMessages messages;
    BusPolling polling;
    DeviceDetection detection;
    RecentScanSettings recent;
    QuickSearch quickSearch;
    ConfigReaderChange configReader;
};
