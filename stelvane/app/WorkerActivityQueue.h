#pragma once

#include "ActivityQueue.h"

#include <memory>

class CBusWorker;
class CDeviceInfo;
class CDeviceList;
class JobObject;

// The application's job gate on the bus worker: a job goes to its explicit
// target, else to the device the tree has selected (the connection settings
// when none is). The page jobs without an object of their own work on the
// HTML view's page A.
class WorkerActivityQueue : public ActivityQueue
{
public:
    WorkerActivityQueue(CBusWorker &worker, CDeviceList &devices)
        : m_worker(worker)
        , m_devices(devices)
    {}

    bool queueAndStart(const Activity &activity) override;
    bool queueAndStartIfIdle(const Activity &activity) override;
    bool isBusy() const override;
    // The HTML view's page A, the object of the page jobs (10, 11).
    void setPageObject(std::shared_ptr<JobObject> page) { m_page = std::move(page); }

private:
    JobData dataFor(const Activity &activity) const;
    CDeviceInfo *targetFor(const Activity &activity) const;

    CBusWorker &m_worker;
    CDeviceList &m_devices;
    std::shared_ptr<JobObject> m_page;
};
