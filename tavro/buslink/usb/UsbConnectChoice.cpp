/*
 * Finds the attached radios and settles which one to use. search counts them and showRadios turns
 * them into three parallel lists, where one row number addresses the line, the index and the
 * serial number. select keeps a valid row or -1, and connect copies that row into modUSB. start
 * runs the same steps without the operator when the stored serial number or a single radio decides
 * the matter.
 */
#include "UsbConnectChoice.h"

#include "modSarn.h"
#include "modUSB.h"

UsbConnectChoice::UsbConnectChoice(modSarn &sarn, modUSB &usb, std::function<bool()> connectionOpen)
    : m_sarn(sarn)
    , m_usb(usb)
    , m_connectionOpen(std::move(connectionOpen))
{}

bool UsbConnectChoice::start(bool autoConnect)
{
    bOk = false;
    closed = false;
    search();
    if (autoConnect) {
        // Settings are read after the list was filled: the line selected
        // above follows the device number in memory, the search below the
        // stored serial number.
        m_usb.loadUsbSettings();
        const qsizetype row = m_serialNumbers.indexOf(m_usb.usbSerialNumber);
        if (row >= 0) {
            select(static_cast<int>(row));
            connect();
            return true;
        }
    }
    if (m_lines.size() == 1) {
        select(0);
        connect();
        return true;
    }
    return false;
}

void UsbConnectChoice::search()
{
    // The library is not initialised again while a connection is open. An empty function counts as
    // no open connection.
    if (!(m_connectionOpen && m_connectionOpen()))
        m_sarn.usbInit();
    devicesFound = m_sarn.usbDeviceCount();
    showRadios();
}

void UsbConnectChoice::showRadios()
{
    m_lines.clear();
    m_itemData.clear();
    m_serialNumbers.clear();
    for (qint16 i = 0; i < devicesFound; ++i) {
        const UsbRadioEntry entry = m_sarn.usbRadioInfo(i);
        m_lines.append(entry.serialNumber + QStringLiteral(" : ") + entry.name);
        m_itemData.append(i);
        m_serialNumbers.append(entry.serialNumber);
    }
    // Gives -1 when the remembered device is gone: with radios 0 and 1 attached, a usbDeviceID of
    // 2 selects nothing.
    m_selectedRow = static_cast<int>(m_itemData.indexOf(m_usb.usbDeviceID));
}

void UsbConnectChoice::select(int row)
{
    m_selectedRow = row >= 0 && row < m_lines.size() ? row : -1;
}

void UsbConnectChoice::connect()
{
    if (m_selectedRow < 0)
        return;
    m_usb.usbDeviceID = m_itemData[m_selectedRow];
    m_usb.usbSerialNumber = m_serialNumbers[m_selectedRow];
    bOk = true;
    closed = true;
}

void UsbConnectChoice::cancel()
{
    bOk = false;
    closed = true;
}

QString UsbConnectChoice::frameCaption() const
{
    return QString::number(devicesFound) + QStringLiteral(" devices found");
}

QString UsbConnectChoice::instruction() const
{
    return devicesFound != 0
               ? QStringLiteral("Choose a device from the list below and click connect")
               : QStringLiteral("Tavro could not find kelvo USB-devices!");
}
