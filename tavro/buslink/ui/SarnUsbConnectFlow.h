#pragma once

#include "UsbConnectFlow.h"

#include <functional>

class QWidget;
class modSarn;
class modUSB;

// The USB connect flow of the main window over the USB radio access
// (modSarn), its settings (modUSB) and the connect dialog (frmUsbConnect).
class SarnUsbConnectFlow : public UsbConnectFlow
{
public:
    SarnUsbConnectFlow(modSarn &sarn, modUSB &usb, std::function<bool()> connectionOpen,
                       QWidget *dialogParent = nullptr);

    bool usbInit() override;
    int usbDeviceCount() override;
    qint32 usbLastAttachResult() const override;
    bool runConnectDialog(bool autoConnect) override;
    qint32 usbDeviceID() const override;
    void setUsbDeviceID(qint32 number) override;
    void saveUsbSettings() override;
    qint32 usbConnect(qint32 number) override;
    bool isUsbBaudConverter() const override;
    QString usbErrorText(qint32 code) const override;

private:
    modSarn &m_sarn;
    modUSB &m_usb;
    std::function<bool()> m_connectionOpen;
    QWidget *m_dialogParent;
};
