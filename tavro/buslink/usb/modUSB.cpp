/*
 * Loads and stores the USB settings and runs the pause between closing and reopening the port
 * after a reset. The stored delay decides whether the procedure runs at all and how long the
 * window keeps its button disabled. Port, sound, window and cancel flag are reached through
 * members the owner sets, and each callback is tested before it is called. The procedure itself
 * changes one setting, the auto-close choice, and saves it.
 */
#include "modUSB.h"

#include "CIniFile.h"
#include "CancelState.h"
#include "ProgramTitle.h"
#include "WaitUntil.h"

namespace {

const QString kSection = QStringLiteral("USBdevices");

} // namespace

modUSB::modUSB(CIniFile &settings)
    : m_settings(settings)
{}

void modUSB::loadUsbSettings()
{
    usbDeviceID = m_settings.GetNumber(kSection, QStringLiteral("deviceID"), 0);
    // The cap works upwards only: 40000 becomes 32767, while 0 and negative values pass through. 0
    // switches the reset procedure off.
    usbResetDelay = qMin(m_settings.GetNumber(kSection, QStringLiteral("SendResetDelay"), 6000),
                         kMaxResetDelay);
    usbResetAutoClose =
        m_settings.GetNumber(kSection, QStringLiteral("SendResetMessageAutoClose"), 0) != 0;
    usbSerialNumber =
        m_settings.GetString(kSection, QStringLiteral("deviceSerialNumber"), QString());
}

void modUSB::saveUsbSettings()
{
    m_settings.WriteNumber(kSection, QStringLiteral("deviceID"), usbDeviceID);
    m_settings.WriteNumber(kSection, QStringLiteral("SendResetMessageAutoClose"),
                           usbResetAutoClose ? -1 : 0);
    m_settings.WriteString(kSection, QStringLiteral("deviceSerialNumber"), usbSerialNumber);
}

UsbResetMessage modUSB::resetMessage() const
{
    UsbResetMessage message;
    message.title = programTitle() + QStringLiteral(" : USB reset procedure");
    message.text =
        QStringList{QString(),
                    QStringLiteral("After sending a reset command to an USB device "),
                    programTitle() + QStringLiteral(" has to restart the USB connection."),
                    QString(),
                    QStringLiteral("This make take a few seconds."),
                    QStringLiteral("When you close this window the USB connection "
                                   "will be reestablished.")}
            .join(QStringLiteral("\r\n"));
    message.optionCaption = QStringLiteral("Close this window automatically");
    message.optionChecked = usbResetAutoClose;
    message.showInfoImage = true;
    // A negative stored delay cannot hold the button; it counts as none.
    message.okDelayMs = qMax<qint32>(usbResetDelay, 0);
    return message;
}

void modUSB::usbResetProcedure()
{
    if ((connectionType ? connectionType() : 0) != kConnectionTypeUsb ||
        !(connectionOpen && connectionOpen()) || usbResetDelay == 0)
        return;
    // One callback both closes and reopens the port, so the order relies on the open check above:
    // this call closes, the one at the end opens.
    if (toggleComPort)
        toggleComPort();
    if (playSystemSound)
        playSystemSound(QStringLiteral("SystemExclamation"));

    bool closing = false;
    if (makeResetView) {
        std::unique_ptr<UsbResetView> view = makeResetView();
        const UsbResetMessage message = resetMessage();
        bool *cancelled = nullptr;
        if (cancel) {
            // A request left over from an earlier wait would end this one at once.
            cancel->cancelRequested = false;
            cancelled = &cancel->cancelRequested;
        }
        const auto closed = [&view] { return !view->isOpen(); };
        view->open(message);
        // The radio needs this long to come back; OK stays disabled meanwhile.
        WaitResult r = waitUntil(closed, message.okDelayMs, cancelled, clock);
        // A timeout is the normal course: the delay has passed and the window is still open. A
        // ticked option closes it here; otherwise the second wait has no time limit and ends when
        // the window closes or the program cancels.
        if (r == WaitResult::TimedOut) {
            view->enableOk(QStringLiteral("close this window"));
            if (view->optionTicked())
                view->pressOk();
            else
                r = waitUntil(closed, -1, cancelled, clock);
        }
        // Only the program closing cancels this wait; it then does not
        // connect again.
        closing = r == WaitResult::Cancelled;
        if (view->isOpen())
            view->pressOk();
        // The view object outlives its window, so the option can still be read. Saving happens
        // only on a change.
        if (!closing && view->optionChecked() != usbResetAutoClose) {
            usbResetAutoClose = view->optionChecked();
            saveUsbSettings();
        }
    }
    if (!closing && toggleComPort)
        toggleComPort();
}
