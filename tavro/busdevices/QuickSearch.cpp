/*
 * Finds the one device on the connection by asking every device for its version, and takes over
 * its address and rate. start() checks the connection, runs search() and picks one of four
 * endings: cancelled, no answer, one device or several. search() steps through the rates where the
 * connection has them and leaves each request and its wait to requestAndWait(), during which
 * answers arrive through AddDevice(). start() returns early without a host or cancel state, so the
 * private methods use both unchecked.
 */
#include "QuickSearch.h"

#include "BusyView.h"
#include "CancelState.h"
#include "KelvoComm.h"
#include "ProgramTitle.h"
#include "ReaderCommands.h"
#include "ReaderState.h"
#include "UsbBaudConverter.h"
#include "WaitUntil.h"
#include "modPolling.h"

QuickSearch::QuickSearch(const Services &services, QObject *parent)
    : QObject(parent)
    , m_services(services)
{}

QList<int> QuickSearch::rates(bool scanHighBaudrates)
{
    QList<int> out;
    if (scanHighBaudrates)
        out << 230400;
    // With 230400 in front the list has six rates, otherwise five, so a search without an answer
    // waits about 6 s or 5 s.
    out << 115200 << 57600 << 38400 << 19200 << 9600;
    return out;
}

void QuickSearch::AddDevice(qint32 deviceType, qint32 deviceSubType, int address,
                            const QString &version)
{
    // Keeps the low byte of the address: 0x121 is stored as 0x21. The baud text is that of the
    // running pass; on TCP or without a converter the search does not set it, and withRate keeps
    // it from being used.
    m_devices.append({deviceType, deviceSubType, address & 0xFF, version, m_currentBaudText});
    emit deviceAdded();
}

void QuickSearch::windowActivated()
{
    if (m_activated)
        return;
    // Set before start(), so an activation that comes in during the search returns at once. It is
    // also set with auto start off; windowLoaded() arms it again.
    m_activated = true;
    if (autoStart)
        start();
}

void QuickSearch::start()
{
    QuickSearchHost *host = m_services.host;
    CancelState *cancel = m_services.cancel;
    if (!host || !cancel)
        return;
    if (!host->connectionOpen()) {
        host->showNoPortSelected();
        return;
    }
    host->switchOffRouting();
    Clear();
    const ConnectionType type = host->connectionType();
    if (type == ConnectionLoopback) {
        host->showNoPortSelected();
        return;
    }
    // The window hides while it searches, first: the busy dialog then opens
    // over the window the search window belongs to, which stays on the
    // screen (a dialog over the hidden window would be stacked as if it had
    // no owner).
    host->hideSearchWindow();
    if (m_services.busy)
        m_services.busy->showBusy(QStringLiteral("searching for device..."));
    // A scan cancelled earlier leaves the flag set; this search starts clean,
    // so only its own Cancel closes the window without a word.
    cancel->cancelRequested = false;
    m_running = true;
    search(type);
    m_running = false;
    if (m_services.busy)
        m_services.busy->closeBusy();

    // Checked first, so devices found before a cancel are neither announced nor taken over. A
    // converter that refuses a rate ends here too.
    if (cancel->cancelRequested) {
        host->closeSearchWindow();
    } else if (m_devices.isEmpty()) {
        host->showNoAnswer();
        host->showSearchWindow();
    } else if (m_devices.size() == 1) {
        // The rate counts just where the search stepped through rates itself.
        const bool withRate =
            type == ConnectionSerial ||
            (type == ConnectionUsb && m_services.usb && m_services.usb->isUsbBaudConverter());
        announce(m_devices.first(), withRate);
        takeOver(m_devices.first(), withRate);
        // Sent after takeOver() has handed the new destination and rate to the commands.
        if (m_services.commands)
            m_services.commands->requestVersion();
        host->closeSearchWindow();
    } else {
        host->showQuickDetectError();
        host->closeSearchWindow();
    }
    host->bringMainWindowToFront();
}

void QuickSearch::search(ConnectionType type)
{
    CancelState *cancel = m_services.cancel;
    KelvoComm *dc = m_services.dc;
    BusyView *busy = m_services.busy;
    QuickSearchHost *host = m_services.host;
    auto status = [busy](const QString &text) {
        if (busy)
            busy->setBusyStatus(text);
    };
    switch (type) {
    case ConnectionSerial: {
        if (!dc)
            return;
        const QString kept = dc->settings();
        for (int rate : rates(scanHighBaudrates)) {
            const QString text = QString::number(rate);
            dc->setSettings(modPolling::settingsTextForRate(text));
            m_currentBaudText = text;
            status(QStringLiteral("COM") + QString::number(dc->CommPort()) + QLatin1Char(':') +
                   text + QStringLiteral("bps"));
            // A rate the port refuses has been reported by the control.
            if (!dc->fehler())
                requestAndWait(WaitMs);
            // Looked at after the wait, so every device at this rate has had its time to answer;
            // the slower rates are then left out.
            if (cancel->cancelRequested || !m_devices.isEmpty())
                break;
        }
        // Each way out of the loop passes here; the rate of a found device is set later by
        // takeOver().
        dc->setSettings(kept);
        break;
    }
    case ConnectionUsb: {
        status(host->portToolTip());
        UsbBaudConverter *usb = m_services.usb;
        if (usb && usb->isUsbBaudConverter()) {
            for (int rate : rates(scanHighBaudrates)) {
                if (usb->setUsbConverterBaudrate(rate) != 0) {
                    cancel->cancelRequested = true;
                    break;
                }
                m_currentBaudText = QString::number(rate);
                status(m_currentBaudText + QStringLiteral("bps"));
                requestAndWait(WaitMs);
                if (cancel->cancelRequested || !m_devices.isEmpty())
                    break;
            }
        } else {
            requestAndWait(WaitMs);
        }
        break;
    }
    case ConnectionTcp:
        status(host->portToolTip());
        requestAndWait(TcpWaitMs);
        break;
    default:
        // UDP: nothing is sent.
        break;
    }
}

void QuickSearch::requestAndWait(int ms)
{
    CancelState *cancel = m_services.cancel;
    // Clears the flag for every request, so the loops in search() must look at it after each call,
    // before the next call wipes it.
    cancel->cancelRequested = false;
    if (m_services.state)
        m_services.state->flags.versionReceived = false;
    if (m_services.commands)
        m_services.commands->requestVersionAt(EveryDevice);
    // A reply does not shorten the wait: every device that answers in it is
    // listed.
    waitFor(ms, &cancel->cancelRequested, m_services.clock);
}

void QuickSearch::announce(const QuickSearchDevice &device, bool withRate)
{
    const QString title = programTitle() + QStringLiteral(" : device detected");
    const QString text = programTitle() + QStringLiteral(" detected the following device :");
    QString more = QStringLiteral("\n\n") + device.version + QStringLiteral("\n\n") +
                   QStringLiteral("Kelvo address : ") + modPolling::addressText(device.address);
    // With a rate the address line ends like 21 (115200 bps), without one it ends after the
    // address.
    if (withRate)
        more += QStringLiteral(" (") + device.baudText + QStringLiteral(" bps)");
    more +=
        QStringLiteral("\n\n") + programTitle() + QStringLiteral(" will use appropriate settings.");
    m_services.host->announceDevice(title, text, more);
}

void QuickSearch::takeOver(const QuickSearchDevice &device, bool withRate)
{
    ReaderCommands *commands = m_services.commands;
    if (!commands)
        return;
    commands->setBusDestination(device.address);
    if (withRate)
        commands->setBusBaudRate(device.baudText);
}
