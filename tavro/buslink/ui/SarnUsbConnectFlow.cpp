/*
 * Passes the steps of the USB connect flow on to two borrowed objects: device calls go to modSarn,
 * while the device number and the settings belong to modUSB. Both are held by reference and must
 * outlive the flow. Choosing a number, saving it and connecting are separate calls.
 */
#include "SarnUsbConnectFlow.h"

#include "frmUsbConnect.h"
#include "modSarn.h"
#include "modUSB.h"

SarnUsbConnectFlow::SarnUsbConnectFlow(modSarn &sarn, modUSB &usb,
                                       std::function<bool()> connectionOpen, QWidget *dialogParent)
    : m_sarn(sarn)
    , m_usb(usb)
    , m_connectionOpen(std::move(connectionOpen))
    , m_dialogParent(dialogParent)
{}

bool SarnUsbConnectFlow::usbInit()
{
    return m_sarn.usbInit();
}

int SarnUsbConnectFlow::usbDeviceCount()
{
    return m_sarn.usbDeviceCount();
}

qint32 SarnUsbConnectFlow::usbLastAttachResult() const
{
    return m_sarn.usbLastAttachResult();
}

bool SarnUsbConnectFlow::runConnectDialog(bool autoConnect)
{
    // The dialog lives for this call only, so bOk() is read before it goes.
    frmUsbConnect dialog(m_sarn, m_usb, m_connectionOpen, m_dialogParent);
    dialog.Dialog(autoConnect);
    return dialog.bOk();
}

qint32 SarnUsbConnectFlow::usbDeviceID() const
{
    return m_usb.usbDeviceID;
}

void SarnUsbConnectFlow::setUsbDeviceID(qint32 number)
{
    // Neither saves the number nor connects with it.
    m_usb.usbDeviceID = number;
}

void SarnUsbConnectFlow::saveUsbSettings()
{
    m_usb.saveUsbSettings();
}

qint32 SarnUsbConnectFlow::usbConnect(qint32 number)
{
    return m_sarn.usbConnect(number);
}

bool SarnUsbConnectFlow::isUsbBaudConverter() const
{
    return m_sarn.isUsbBaudConverter();
}

QString SarnUsbConnectFlow::usbErrorText(qint32 code) const
{
    return modSarn::usbErrorText(code);
}
