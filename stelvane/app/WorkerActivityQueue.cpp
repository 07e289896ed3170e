#include "WorkerActivityQueue.h"

#include "CBusWorker.h"
#include "CDeviceInfo.h"
#include "CDeviceList.h"

std::shared_ptr<JobObject> WorkerActivityQueue::objectFor(int job) const
{
    return job == CBusWorker::JobApplyPage || job == CBusWorker::JobBuildPage ? m_page : nullptr;
}

CDeviceInfo *WorkerActivityQueue::target() const
{
    // The " OFFLINE" root names no port: a job for it goes to the connection
    // (the worker would try to open a port of that name).
    CDeviceInfo *device = m_devices.GetSelectedDevice();
    if (!device)
        return nullptr;
    m_devices.Lock();
    const bool offline = device->IsOffline() && device->IsTopLevel();
    m_devices.Unlock();
    return offline ? nullptr : device;
}

bool WorkerActivityQueue::queueAndStart(int job, quint32 data)
{
    return m_worker.QueueAndStart(job, {data, objectFor(job)}, target());
}

bool WorkerActivityQueue::queueAndStartIfIdle(int job, quint32 data)
{
    return m_worker.QueueAndStartIfIdle(job, {data, objectFor(job)}, target());
}

bool WorkerActivityQueue::isBusy() const
{
    return m_worker.IsBusy();
}
