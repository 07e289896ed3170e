#pragma once

#include "BusClock.h"
#include "CCommPort.h"
#include "ComPortMap.h"
#include "SimThread.h"
#include "TestSupport.h"

#include <memory>

// The simulated bus of the Stelvane tests: the simulator on a thread of its
// own behind COM9 (a pseudo-terminal), the port in front of it, and one bus
// clock that runs `Scale` times faster than real time for the port's waits,
// the links of the jobs and the simulator's own delays alike, so a silent
// probe or identify try costs a fifth of its time (but at least
// `MinWaitMs`, which an answer needs on a loaded machine). A fifth, not a
// tenth: at ten times a device's 500 ms answer window was 50 ms of real
// time, which a starved simulator thread overran now and then on a loaded
// machine ("COMMUNICATION ERROR" instead of the device's page).
struct StelvaneSimRig
{
    static constexpr double Scale = 5.0;
    static constexpr int MinWaitMs = 40;

    ScaledBusClock clock{Scale, MinWaitMs};
    std::unique_ptr<SimThread> sim;
    std::unique_ptr<ComPortMap> map;
    std::unique_ptr<CCommPort> port;

    // One pseudo-terminal line at `lineBaud` (0: the simulator's default).
    static kelvosim::SimConfig lineWith(std::vector<kelvosim::DeviceConfig> devices,
                                        int lineBaud = 0)
    {
        kelvosim::SimConfig config;
        config.devices = std::move(devices);
        kelvosim::LinkConfig line;
        line.name = "line";
        line.kind = kelvosim::LinkKind::Pty;
        if (lineBaud > 0)
            line.baudRate = lineBaud;
        config.links.push_back(line);
        return config;
    }

    // Starts the simulator and makes COM9 name its first link; false when it
    // did not start.
    bool begin(kelvosim::SimConfig config)
    {
        config.timeScale = Scale;
        sim = std::make_unique<SimThread>(std::move(config));
        const QString slave = sim->begin();
        if (slave.isEmpty())
            return false;
        qputenv("TAVRO_COMPORTS", ("COM9=" + slave).toUtf8());
        map = std::make_unique<ComPortMap>(testsupport::scratchDir() + "/comports.ini");
        return true;
    }
    // The port on the rig's clock and port map (not opened).
    std::unique_ptr<CCommPort> makePort(CommPortHost *host = nullptr)
    {
        CCommPort::Options o;
        o.comPorts = map.get();
        o.clock = &clock;
        o.host = host;
        o.settleDelayMs = 1;
        return std::make_unique<CCommPort>(std::move(o));
    }
    bool beginWithPort(kelvosim::SimConfig config)
    {
        if (!begin(std::move(config)))
            return false;
        port = makePort();
        return true;
    }
    // The port goes before the simulator.
    void end()
    {
        port.reset();
        sim.reset();
        map.reset();
        qunsetenv("TAVRO_COMPORTS");
    }
    ~StelvaneSimRig() { end(); }
};
