#pragma once

#include "JobData.h"

#include <QtGlobal>

#include <optional>

class CDeviceInfo;

// One job as the application hands it to the worker: the job number, its
// data (a value; for some jobs an object and a second record, such as the
// copy's source) and the device it works on. Without a target the job goes
// to the tree's selection; a target of nullptr sends it to the connection
// settings.
struct Activity
{
    int job = 0;
    JobData data;
    std::optional<CDeviceInfo *> target;

    Activity(int jobNumber, quint32 value)
        : job(jobNumber)
        , data{value, nullptr, nullptr}
    {}
    Activity(int jobNumber, JobData jobData, std::optional<CDeviceInfo *> device = std::nullopt)
        : job(jobNumber)
        , data(std::move(jobData))
        , target(device)
    {}
};

// The bus worker's job queue as the application sees it. The worker
// implements it and registers with the application; without one no job can
// start.
class ActivityQueue
{
public:
    virtual ~ActivityQueue() = default;
    // Queues the job and starts the next queued one at once; false when
    // refused.
    virtual bool queueAndStart(const Activity &activity) = 0;
    // Queues the job and starts it at once only when the worker is idle.
    virtual bool queueAndStartIfIdle(const Activity &activity) = 0;
    virtual bool isBusy() const = 0;
};
