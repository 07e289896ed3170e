/*
 * Puts a new address and then a new baud rate to the operator and sends what is confirmed to one
 * device. ok() compares the selections with the current values, and each ask method reports the
 * result of its send method in a message box. The send methods borrow the destination and settings
 * of the shared bus control, clear a reply flag in the ReaderState, send, wait, and judge success
 * by that flag.
 */
#include "ConfigReaderChange.h"

#include "CancelState.h"
#include "CommandSender.h"
#include "KelvoComm.h"
#include "ReaderCommands.h"
#include "ReaderState.h"
#include "SetAddressMessage.h"
#include "UsbBaudConverter.h"
#include "WaitUntil.h"
#include "modPolling.h"

namespace {
// Each code is the rate divided by 9600, so 12 stands for 115200. There is no entry 0 for all
// rates, because a device is given one rate.
const QList<int> kBaudCodes = {1, 2, 3, 4, 6, 12};
constexpr int kHighBaudCode = 24;
} // namespace

QList<int> ConfigReaderChange::baudCodes() const
{
    QList<int> codes = kBaudCodes;
    if (m_highBaudrates)
        codes << kHighBaudCode;
    return codes;
}

QString ConfigReaderChange::baudListText(int baudCode)
{
    // 28800 and 57600 carry no unit in this list.
    if (baudCode == 3 || baudCode == 6)
        return modPolling::baudText(baudCode);
    return modPolling::baudText(baudCode) + QStringLiteral("bps");
}

int ConfigReaderChange::box(const QString &text, const QString &title, int style) const
{
    const MsgBox::Presenter &show =
        m_services.presenter ? m_services.presenter : MsgBox::defaultPresenter();
    return show(text, title, style);
}

void ConfigReaderChange::ok(int selectedAddress, int selectedBaudCode)
{
    // Addresses are compared by their displayed text, so two numbers shown alike count as no
    // change. A selection of -1 asks nothing.
    const bool addressChanged = selectedAddress >= 0 && modPolling::addressText(selectedAddress) !=
                                                            modPolling::addressText(currentAddress);
    const bool baudChanged = selectedBaudCode >= 0 && selectedBaudCode != currentBaudrate;
    const int newAddress = selectedAddress >= 0 ? selectedAddress : 0;
    const int newCode = selectedBaudCode >= 0 ? selectedBaudCode : currentBaudrate;

    bool goOn = true;
    if (addressChanged)
        goOn = askAddressChange(newAddress);
    // The address goes first because the baud-rate command is then sent to newAddress. A failed
    // address change leaves the baud rate unasked.
    if (goOn && baudChanged)
        askBaudChange(newAddress, newCode);

    // Taken over last: sendAddressChange() uses both old members and sendBaudChange() the old rate
    // to reach the device, so an earlier assignment would send at a rate it does not listen to
    // yet.
    currentBaudrate = newCode;
    currentAddress = newAddress;
}

bool ConfigReaderChange::askAddressChange(int newAddress)
{
    if (box(QStringLiteral("ok to change address to ") + modPolling::addressText(newAddress) +
                QStringLiteral("?"),
            QStringLiteral("change address"),
            MsgBox::YesNoCancel | MsgBox::Question) != MsgBox::Yes)
        return true;
    // Set on the operator's Yes, before the result is known, so it stays true when the sending
    // fails.
    bOk = true;
    if (sendAddressChange(newAddress)) {
        box(QStringLiteral("address changed to ") + modPolling::addressText(newAddress),
            QStringLiteral("OK"), MsgBox::Information);
        return true;
    }
    box(QStringLiteral("failed to change address !"), QStringLiteral("ERROR"), MsgBox::Critical);
    return false;
}

void ConfigReaderChange::askBaudChange(int newAddress, int newCode)
{
    if (box(QStringLiteral("ok to change baudrate to ") + modPolling::baudText(newCode) +
                QStringLiteral("?"),
            QStringLiteral("change baudrate"),
            MsgBox::YesNoCancel | MsgBox::Question) != MsgBox::Yes)
        return;
    bOk = true;
    if (sendBaudChange(newAddress, newCode))
        box(QStringLiteral("baudrate changed to ") + modPolling::baudText(newCode),
            QStringLiteral("OK"), MsgBox::Information);
    else
        box(QStringLiteral("failed to change baudrate !"), QStringLiteral("ERROR"),
            MsgBox::Critical);
}

bool ConfigReaderChange::sendAddressChange(int newAddress)
{
    CommandSender *sender = m_services.sender;
    if (!sender)
        return false;
    KelvoComm &dc = sender->dc();
    ReaderState &state = sender->state();
    const int keptDst = dc.txDST();
    const QString keptSettings = dc.settings();
    // The device still listens at its present address and rate.
    dc.setTxDST(currentAddress);
    dc.setSettings(modPolling::settingsText(currentBaudrate));
    dc.setTxCMD(CmdSetAddress);
    dc.msgBufferTx().AppendBytes(SetAddressMessage::build(serialNumberHex, DeviceType, newAddress),
                                 true);
    // Cleared before the sending, or a reply left from an earlier command would count as success.
    state.flags.addressReplyReceived = false;
    sender->sendBusMessage();
    waitUntil([&] { return state.flags.addressReplyReceived; }, ReplyWaitMs, nullptr,
              m_services.clock);
    // Reached after an answer and after a timeout alike, so the control gets its earlier
    // destination and settings back in both cases.
    dc.setTxDST(keptDst);
    dc.setSettings(keptSettings);
    return state.flags.addressReplyReceived;
}

bool ConfigReaderChange::sendBaudChange(int newAddress, int newCode)
{
    CommandSender *sender = m_services.sender;
    ReaderCommands *commands = m_services.commands;
    if (!sender || !commands)
        return false;
    KelvoComm &dc = sender->dc();
    ReaderState &state = sender->state();
    const int keptDst = dc.txDST();
    const QString keptSettings = dc.settings();
    // After a successful address change the device answers at its new one.
    dc.setTxDST(newAddress);
    dc.setSettings(modPolling::settingsText(currentBaudrate));
    UsbBaudConverter *usb = m_services.usb;
    const bool converter = usb && usb->isUsbBaudConverter();
    // True when a converter is present and refuses the rate, which also raises the shared cancel
    // flag. Without a converter the port settings alone set the rate.
    auto converterFails = [&](int code) {
        if (!converter || usb->setUsbConverterBaudrate(modPolling::baudRate(code)) == 0)
            return false;
        if (m_services.cancel)
            m_services.cancel->cancelRequested = true;
        return true;
    };
    // A converter that cannot be set ends the change at once; the control
    // keeps the destination and rate of the attempt.
    if (converterFails(currentBaudrate))
        return false;
    // Just the low byte counts: 1 takes the two-step way, while 256 gives 0 and sends one command
    // at the current rate.
    if ((BaudrateChangeMode & 0xFF) != 0) {
        // Sent at the old rate; the device switches (answering at the old
        // rate or not at all), so only the answer at the new rate counts.
        state.flags.modeReplyReceived = false;
        commands->busSetModeValue(quint8(newCode));
        waitFor(BaudSwitchPauseMs, nullptr, m_services.clock);
        dc.setSettings(modPolling::settingsText(newCode));
        if (converterFails(newCode))
            return false;
    }
    // Cleared again so that an answer to the first command, which may arrive during the 100 ms
    // pause, is not taken for the one at the new rate.
    state.flags.modeReplyReceived = false;
    commands->busSetModeValue(quint8(newCode));
    waitUntil([&] { return state.flags.modeReplyReceived; }, ReplyWaitMs, nullptr,
              m_services.clock);
    dc.setTxDST(keptDst);
    dc.setSettings(keptSettings);
    return state.flags.modeReplyReceived;
}
