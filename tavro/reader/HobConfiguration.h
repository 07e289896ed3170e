#pragma once

#include <QByteArray>
#include <QtGlobal>

// The concentrator's own configuration as the replies and the reader commands
// reach it. Its module (modHob) implements it; tests use fakes.
class HobConfiguration
{
public:
    virtual ~HobConfiguration() = default;

    // The version reply tells it the concentrator's firmware.
    virtual void setConcentratorFirmware(qint32 firmwareVersion) = 0;
    // The configuration values from the index `position` on.
    virtual void hobConfigReceived(const QByteArray &valueBytes, int position) = 0;
    // "Configuration" on a concentrator: its configuration requests.
    virtual void requestHobConfiguration() = 0;
};
