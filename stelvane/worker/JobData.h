#pragma once

#include <QtGlobal>

#include <memory>

class CDeviceInfo;

// Something a job works on beyond a number: a page object, an update file
// path, a source device. The parts that start such jobs derive from it.
class JobObject
{
public:
    virtual ~JobObject() = default;
};

// The data of one job: a number (a baud rate, a bus address), for jobs that
// need one an object shared between the caller and the worker, and for jobs
// about a second device (the copy's source, the description's device) its
// record, which lives as long as the device list.
struct JobData
{
    quint32 value = 0;
    std::shared_ptr<JobObject> object = {};
    CDeviceInfo *record = nullptr;
};
