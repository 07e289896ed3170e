#pragma once

#include <QString>
#include <QtGlobal>

// The USB radio access and its connect dialog as the main window's connection
// handling uses them (the library wrapper, the [USBdevices] settings and the
// choice of radio).
class UsbConnectFlow
{
public:
    virtual ~UsbConnectFlow() = default;

    // Loads the library; false when it cannot be used.
    virtual bool usbInit() = 0;
    // Radios attached now.
    virtual int usbDeviceCount() = 0;
    // The library's result of the last count (negative: a failure).
    virtual qint32 usbLastAttachResult() const = 0;
    // The connect dialog. With `autoConnect` it takes the stored radio or the
    // only one attached without showing itself where it can. True when it
    // ended with a choice (then in usbDeviceID()).
    virtual bool runConnectDialog(bool autoConnect) = 0;
    // The selected radio's number ([USBdevices] "deviceID").
    virtual qint32 usbDeviceID() const = 0;
    virtual void setUsbDeviceID(qint32 number) = 0;
    virtual void saveUsbSettings() = 0;
    // Selects radio `number`: 0 or a (negative) library code.
    virtual qint32 usbConnect(qint32 number) = 0;
    // The selected radio is the USB-to-serial converter.
    virtual bool isUsbBaudConverter() const = 0;
    // "<code> <text>".
    virtual QString usbErrorText(qint32 code) const = 0;
};
