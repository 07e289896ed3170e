#pragma once

#include <QTimer>

class VersionReply;

// The start of the version reply's region step, which runs after a Gen2
// reader's version reply; tests use fakes.
class RegionStep
{
public:
    virtual ~RegionStep() = default;

    virtual void startRegionCodeTimer() = 0;
};

// The region step's one-shot timer: it disables itself and runs
// VersionReply::queryRegionCode from the event loop.
class RegionStepTimer : public RegionStep
{
public:
    // The region step runs this long after the version reply.
    static constexpr int RegionTimerMs = 1;

    explicit RegionStepTimer(VersionReply &reply);

    void startRegionCodeTimer() override { m_timer.start(); }

private:
    QTimer m_timer;
};
