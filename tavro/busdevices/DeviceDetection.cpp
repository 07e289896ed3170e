/*
 * Sweeps a range of device addresses at one or more baud rates and collects the devices that
 * answer. detect() turns a list position into a range of passes, and scanDevices() sets the rate,
 * requests versions address by address and waits. Replies come in through pollingShowVersion()
 * during these waits, so m_currentBaudCode must still be the code of the running pass when a row
 * is built. The shared cancel flag ends both loops, and the clean-up after them runs in that case
 * too.
 */
#include "DeviceDetection.h"

#include "BusPolling.h"
#include "BusyView.h"
#include "CancelState.h"
#include "KelvoComm.h"
#include "ReaderCommands.h"
#include "UsbBaudConverter.h"
#include "WaitUntil.h"
#include "modPolling.h"

namespace {
// The position matters: 0 for all rates must stay first, since detect() starts its full run at
// position 1.
const QList<int> kDetectionBaudCodes = {0, 1, 2, 4, 6, 12};
constexpr int kDetectionHighBaudCode = 24;
} // namespace

DeviceDetection::DeviceDetection(const Services &services, QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_baudCodes(kDetectionBaudCodes)
{}

void DeviceDetection::setHighBaudrates(bool on)
{
    // Rebuilt from the base list, so switching on twice does not add 24 twice.
    m_baudCodes = kDetectionBaudCodes;
    if (on)
        m_baudCodes << kDetectionHighBaudCode;
}

QString DeviceDetection::baudListText(int baudCode)
{
    if (baudCode == 0)
        return QStringLiteral("all");
    return modPolling::baudText(baudCode) + QStringLiteral("bps");
}

int DeviceDetection::baudCodeAt(int position) const
{
    return position >= 0 && position < m_baudCodes.size() ? m_baudCodes.at(position) : 0;
}

QList<int> DeviceDetection::dwellChoices()
{
    return {100, 250, 500, 1000, 2500, 5000};
}

void DeviceDetection::detect(int firstAddress, int lastAddress, int baudPosition)
{
    int first = baudPosition;
    int last = baudPosition;
    // A missing selection (-1) counts as all rates. With the base list of six entries this runs
    // positions 1 to 5, with the high rate 1 to 6.
    if (baudPosition <= 0) {
        first = 1;
        last = int(m_baudCodes.size()) - 1;
    }
    scanDevices(firstAddress, lastAddress, 0, first, last);
}

void DeviceDetection::scanDevices(int firstAddress, int lastAddress, int fixedBaudCode,
                                  int firstBaudPosition, int lastBaudPosition)
{
    KelvoComm *dc = m_services.dc;
    CancelState *cancel = m_services.cancel;
    if (!dc || !cancel)
        return;
    if (m_services.polling)
        m_services.polling->stopPolling();
    if (m_services.busy)
        m_services.busy->showBusy(QStringLiteral("scanning device addresses"));
    // A flag left from an earlier cancel would otherwise keep the loops from starting.
    cancel->cancelRequested = false;
    m_detectionRunning = true;
    emit scanStarted();
    const QString keptSettings = dc->settings();
    clearDetectionList();

    // A range may run backwards: 0x3F to 0x21 counts down.
    const int step = firstAddress <= lastAddress ? 1 : -1;
    for (int pos = firstBaudPosition; pos <= lastBaudPosition && !cancel->cancelRequested; ++pos) {
        m_currentBaudCode = fixedBaudCode != 0 ? fixedBaudCode : baudCodeAt(pos);
        dc->setSettings(modPolling::settingsText(m_currentBaudCode));
        if (m_services.usb &&
            m_services.usb->setUsbConverterBaudrate(modPolling::baudRate(m_currentBaudCode)) != 0) {
            cancel->cancelRequested = true;
            break;
        }
        // The control refused the settings and said so: no address this pass.
        if (dc->fehler())
            continue;
        for (int address = firstAddress; !cancel->cancelRequested; address += step) {
            // Addresses with a low digit of 0 are passed over. From 0x21 to 0x3F that leaves 30 of
            // 31, about 7.5 s for each rate at a dwell of 250 ms.
            if ((address & 0x0F) != 0) {
                if (m_services.busy)
                    m_services.busy->setBusyStatus(
                        QStringLiteral("scanning address ") + modPolling::addressText(address) +
                        QStringLiteral(" at ") + modPolling::baudText(m_currentBaudCode) +
                        QStringLiteral("bps"));
                if (m_services.commands)
                    m_services.commands->requestVersionAt(address);
                // Every address takes its whole dwell, also when the reply
                // comes at once: a late reply is still listed, with its own
                // address.
                waitFor(m_dwell, &cancel->cancelRequested, m_services.clock);
            }
            // Tested after the address is handled, so the last one is included in either
            // direction, and outside the block above, so a skipped last address such as 0x30 still
            // ends the loop.
            if (address == lastAddress)
                break;
        }
    }

    m_detectionRunning = false;
    dc->setSettings(keptSettings);
    if (m_services.busy)
        m_services.busy->closeBusy();
    emit rowsChanged();
    emit scanFinished();
}

void DeviceDetection::pollingShowVersion(qint32 deviceType, qint32 deviceSubType,
                                         const QString &serialHex, const QString &serialDec5,
                                         const QString &line)
{
    // Stored first, because addDetectedDevice() builds the row from these members.
    DeviceType = deviceType;
    this->deviceSubType = deviceSubType;
    serialNumberHex = serialHex;
    SerialNumberDec = serialDec5;
    addDetectedDevice(line);
}

void DeviceDetection::addDetectedDevice(const QString &line)
{
    KelvoComm *dc = m_services.dc;
    if (!dc)
        return;
    // The reply names the device: a routed reply the one behind the router.
    const KelvoRxFields &f = dc->rxFields();
    const int address = f.rxMSG == RoutedMessage ? f.rxADR : f.rxSRC;
    DetectedDevice row;
    row.adr = modPolling::addressText(address);
    row.bps = modPolling::baudText(m_currentBaudCode);
    row.reader = line;
    // The unsigned cast shows a negative type by its bit pattern: -1 becomes FFFFFFFF.
    row.deviceType = QString::number(quint32(DeviceType), 16).toUpper();
    row.serialNumberHex = serialNumberHex;
    row.baudRateIndex = m_currentBaudCode;
    // Nothing is compared with earlier rows, so a device that answers twice is listed twice.
    m_rows.append(row);
    emit rowsChanged();
}

void DeviceDetection::removeRow(int index)
{
    if (index >= 0 && index < m_rows.size()) {
        m_rows.removeAt(index);
        emit rowsChanged();
    }
}

void DeviceDetection::clearDetectionList()
{
    m_rows.clear();
    emit rowsChanged();
}

QStringList DeviceDetection::rowAddresses() const
{
    QStringList out;
    for (const DetectedDevice &r : m_rows)
        out << r.adr;
    return out;
}
