#pragma once

#include "CConfigJobs.h"
#include "RegistryStore.h"
#include "StelvaneProgram.h"
#include "StelvaneSimRig.h"
#include "WorkerClock.h"

// The whole program as a test builds it on the simulated bus: program file,
// registry and description folders in the test's folder `dir`, the port on
// the rig's COM9 and fast clock, worker time on `clock`.
inline StelvaneProgram::Setup programOnSim(StelvaneSimRig &rig, const QString &dir,
                                           RegistryStore &registry, WorkerClock &clock)
{
    StelvaneProgram::Setup setup;
    setup.registry = &registry;
    setup.programPath = dir + QStringLiteral("/stelvane");
    setup.comPorts = rig.map.get();
    setup.busClock = &rig.clock;
    setup.workerClock = &clock;
    setup.settleDelayMs = 1;
    setup.descriptionFolders = CConfigJobs::Folders{dir + "/common", dir + "/user"};
    return setup;
}
