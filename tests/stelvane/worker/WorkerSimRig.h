#pragma once

#include "CBusWorker.h"
#include "CCommPortControl.h"
#include "StelvaneSimRig.h"
#include "WorkerFakes.h"

#include <memory>

// The simulated bus with a worker on its port: worker time steps on its own
// (InstantWorkerClock), bus time runs on the rig's fast clock. `events` hears
// of the worker going idle and of its timed waits; a test hands it to its
// fakes too and waits on it (waitIdle) instead of asking again and again.
template <typename Worker = CBusWorker>
struct WorkerSimRig : StelvaneSimRig
{
    testsupport::ThreadEventWait events;
    InstantWorkerClock workerClock{&events};
    std::unique_ptr<CCommPortControl> control;
    std::unique_ptr<Worker> worker;

    // Simulator, port and worker; the worker's thread is not started yet, so
    // the caller installs its job handlers first. `prepare`: as for begin().
    bool beginWorker(kelvosim::SimConfig config, CDeviceList &devices, WorkerHost *host,
                     CBusWorker::Settings settings = {}, SimThread::Prepare prepare = {})
    {
        if (!beginWithPort(std::move(config), std::move(prepare)))
            return false;
        control = std::make_unique<CCommPortControl>(*port);
        worker = std::make_unique<Worker>(*control, devices, host, workerClock, settings, nullptr,
                                          &clock);
        worker->setIdleObserver([this] { events.changed("worker idle"); });
        return true;
    }
    // Until the worker has gone idle; false at the deadline (a failure).
    bool waitIdle(int deadlineMs = testsupport::ThreadEventWait::DefaultDeadlineMs)
    {
        return events.until([this] { return !worker->IsBusy(); }, deadlineMs);
    }
    void stopWorker()
    {
        if (worker)
            worker->StopThread(3000);
    }
    // The worker, then its port and the simulator.
    void endWorker()
    {
        stopWorker();
        worker.reset();
        control.reset();
        end();
    }
    ~WorkerSimRig() { endWorker(); }
};
