#include "WorkerActivityQueue.h"

#include "CBusWorker.h"
#include "CDeviceInfo.h"
#include "CDeviceList.h"

JobData WorkerActivityQueue::dataFor(const Activity &activity) const
{
    JobData data = activity.data;
    if (!data.object &&
        (activity.job == CBusWorker::JobApplyPage || activity.job == CBusWorker::JobBuildPage))
        data.object = m_page;
    return data;
}

CDeviceInfo *WorkerActivityQueue::targetFor(const Activity &activity) const
{
    if (activity.target)
        return *activity.target;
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

bool WorkerActivityQueue::queueAndStart(const Activity &activity)
{
    return m_worker.QueueAndStart(activity.job, dataFor(activity), targetFor(activity));
}

bool WorkerActivityQueue::queueAndStartIfIdle(const Activity &activity)
{
    return m_worker.QueueAndStartIfIdle(activity.job, dataFor(activity), targetFor(activity));
}

bool WorkerActivityQueue::isBusy() const
{
    return m_worker.IsBusy();
}
