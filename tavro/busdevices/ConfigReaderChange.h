#pragma once

#include "MsgBox.h"

#include <QList>
#include <QString>

class CommandSender;
class ReaderCommands;
class UsbBaudConverter;
class WaitClock;
struct CancelState;

// The configure-reader dialog without the window: gives one detected device
// a new address and/or baud rate, each change confirmed by the operator,
// sent at the device's present rate and answered within a second. With
// [Kelvo] "BaudrateChangeMode" the baud-rate command goes out twice: at the
// old rate, then, after 100 ms, at the new one, and only the answer at the
// new rate counts.
class ConfigReaderChange
{
public:
    struct Services
    {
        CommandSender *sender = nullptr;
        ReaderCommands *commands = nullptr; // busSetModeValue
        CancelState *cancel = nullptr;
        const WaitClock *clock = nullptr;
        UsbBaudConverter *usb = nullptr;
        MsgBox::Presenter presenter; // the question and result boxes
    };

    static constexpr int ReplyWaitMs = 1000;
    static constexpr int BaudSwitchPauseMs = 100;
    static constexpr int CmdSetAddress = 4;

    ConfigReaderChange() = default;
    explicit ConfigReaderChange(const Services &services)
        : m_services(services)
    {}
    void setServices(const Services &services) { m_services = services; }

    // [Kelvo] "BaudrateChangeMode" (low byte kept) and [Options] "highBaudrates".
    int BaudrateChangeMode = 1;
    void setHighBaudrates(bool on) { m_highBaudrates = on; }

    // The baud list's item data and texts ("9600bps", ..., "28800", ...).
    QList<int> baudCodes() const;
    static QString baudListText(int baudCode);

    // The members the bus window sets before and reads after the dialog.
    int currentAddress = 0;
    int currentBaudrate = 1;
    QString ReaderInfo;
    QString serialNumberHex;
    QString DeviceType;
    bool SetAsCurrent = false;
    bool bOk = false;

    // The dialog loads: bOk is cleared.
    void load() { bOk = false; }
    // Ok with the lists' selections (-1: nothing selected). Asks for and
    // applies the changes, then takes the selections as the device's address
    // and baud code, whatever the outcome.
    void ok(int selectedAddress, int selectedBaudCode);

private:
    // False when the change was sent and failed.
    bool askAddressChange(int newAddress);
    void askBaudChange(int newAddress, int newCode);
    bool sendAddressChange(int newAddress);
    bool sendBaudChange(int newAddress, int newCode);
    int box(const QString &text, const QString &title, int style) const;

    Services m_services;
    bool m_highBaudrates = false;
};
