#pragma once

// A simulated Stelvane-configurable device (ConfigurableAreas.h) on a
// pseudo-terminal line. The tests of the whole program and the on-screen
// helper use it.

#include "ConfigurableAreas.h"
#include "SimThread.h"

namespace configurable {

// One configurable device at `address` on a pseudo-terminal line.
inline kelvosim::SimConfig lineWithDevice(quint8 address)
{
    kelvosim::SimConfig config;
    config.devices = {stelvaneDevice(address)};
    kelvosim::LinkConfig line;
    line.name = "line";
    line.kind = kelvosim::LinkKind::Pty;
    config.links.push_back(line);
    return config;
}

} // namespace configurable
