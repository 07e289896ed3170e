#include "WorkerActivityQueue.h"

#include "CBusWorker.h"
#include "CDeviceList.h"

std::shared_ptr<JobObject> WorkerActivityQueue::objectFor(int job) const
{
    return job == CBusWorker::JobApplyPage || job == CBusWorker::JobBuildPage ? m_page : nullptr;
}

bool WorkerActivityQueue::queueAndStart(int job, quint32 data)
{
    return m_worker.QueueAndStart(job, {data, objectFor(job)}, m_devices.GetSelectedDevice());
}

bool WorkerActivityQueue::queueAndStartIfIdle(int job, quint32 data)
{
    return m_worker.QueueAndStartIfIdle(job, {data, objectFor(job)}, m_devices.GetSelectedDevice());
}

bool WorkerActivityQueue::isBusy() const
{
    return m_worker.IsBusy();
}
