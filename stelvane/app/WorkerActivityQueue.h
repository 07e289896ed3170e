#pragma once

#include "ActivityQueue.h"

class CBusWorker;
class CDeviceList;

// The application's job gate on the bus worker: a job goes to the device the
// tree has selected (the connection settings when none is).
class WorkerActivityQueue : public ActivityQueue
{
public:
    WorkerActivityQueue(CBusWorker &worker, CDeviceList &devices)
        : m_worker(worker)
        , m_devices(devices)
    {}

    bool queueAndStart(int job, quint32 data) override;
    bool queueAndStartIfIdle(int job, quint32 data) override;
    bool isBusy() const override;

private:
    CBusWorker &m_worker;
    CDeviceList &m_devices;
};
