#pragma once

#include <QtGlobal>

// The bus worker's job queue as the application sees it: a job number and
// one 32-bit data value. The worker implements it and registers with the
// application; without one no job can start.
class ActivityQueue
{
public:
    virtual ~ActivityQueue() = default;
    // Queues the job and starts the next queued one at once; false when
    // refused.
    virtual bool queueAndStart(int job, quint32 data) = 0;
    // Queues the job and starts it at once only when the worker is idle.
    virtual bool queueAndStartIfIdle(int job, quint32 data) = 0;
    virtual bool isBusy() const = 0;
};
