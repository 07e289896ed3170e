#pragma once

#include <QtGlobal>

#include <memory>

// Something a job works on beyond a number: a page object, an update file
// path, a source device. The parts that start such jobs derive from it.
class JobObject
{
public:
    virtual ~JobObject() = default;
};

// The data of one job: a number (a baud rate, a bus address) and, for jobs
// that need one, an object shared between the caller and the worker.
struct JobData
{
    quint32 value = 0;
    std::shared_ptr<JobObject> object;
};
