#pragma once

#include "UsbResetView.h"

#include <QString>

#include <functional>
#include <memory>

class CIniFile;
class WaitClock;
struct CancelState;

// The USB settings (INI section [USBdevices]) and the USB reset procedure:
// after a reset command went out over a USB radio, the radio restarts with
// the device, so the connection is closed, a message holds the operator for
// the restart delay, and the connection is made again.
//
// One instance, owned by the application next to modSarn.
class modUSB
{
public:
    static constexpr qint32 kMaxResetDelay = 32767;
    static constexpr int kConnectionTypeUsb = 4;

    explicit modUSB(CIniFile &settings);

    // The settings.
    qint32 usbDeviceID = 0;
    qint32 usbResetDelay = 6000;
    bool usbResetAutoClose = false;
    QString usbSerialNumber;

    // What the reset procedure uses of the program around it.
    std::function<int()> connectionType;
    std::function<bool()> connectionOpen;
    std::function<void()> toggleComPort;
    std::function<void(const QString &soundName)> playSystemSound;
    std::function<std::unique_ptr<UsbResetView>()> makeResetView;
    CancelState *cancel = nullptr;
    const WaitClock *clock = nullptr;

    void loadUsbSettings();
    // Writes deviceID, SendResetMessageAutoClose and deviceSerialNumber;
    // SendResetDelay is only ever read.
    void saveUsbSettings();

    void usbResetProcedure();

    // The message of the reset procedure for the current settings.
    UsbResetMessage resetMessage() const;

private:
    CIniFile &m_settings;
};
