#include "WorkerActivityQueue.h"

#include "CBusWorker.h"
#include "CDeviceList.h"

bool WorkerActivityQueue::queueAndStart(int job, quint32 data)
{
    return m_worker.QueueAndStart(job, {data, nullptr}, m_devices.GetSelectedDevice());
}

bool WorkerActivityQueue::queueAndStartIfIdle(int job, quint32 data)
{
    return m_worker.QueueAndStartIfIdle(job, {data, nullptr}, m_devices.GetSelectedDevice());
}

bool WorkerActivityQueue::isBusy() const
{
    return m_worker.IsBusy();
}
