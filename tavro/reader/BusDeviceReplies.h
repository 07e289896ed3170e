#pragma once

#include <QString>
#include <QtGlobal>

// What the reply handlers ask of the devices on the bus: the polling and
// its retrigger, the detection run and the quick detection that hear the
// version replies, and the concentrator's burst length. The bus devices
// implement it; tests use fakes.
class BusDeviceReplies
{
public:
    virtual ~BusDeviceReplies() = default;

    // Bus polling of the polling window and its timer.
    virtual bool busPollingRunning() const = 0;
    virtual void retriggerPolling() = 0;
    // The polling window's detection run and the quick device detection.
    virtual bool pollingRunActive() const = 0;
    virtual bool quickSearchActive() const = 0;
    virtual void pollingShowVersion(qint32 deviceType, qint32 deviceSubType,
                                    const QString &serialNumberHex, const QString &serialNumberDec5,
                                    const QString &line) = 0;
    virtual void quickSearchAddDevice(qint32 deviceType, qint32 deviceSubType, int source,
                                      const QString &line) = 0;
    // The concentrator's allowed pending messages, for the message numbering.
    virtual void setMaxPendingMessages(int count) = 0;
};
