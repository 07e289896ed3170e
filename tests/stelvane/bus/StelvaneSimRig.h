#pragma once

#include "CCommPort.h"
#include "ComPortMap.h"
#include "SharedBusClock.h"
#include "SimThread.h"
#include "TestSupport.h"

#include <memory>

// The simulated bus of the Stelvane tests: the simulator on a thread of its
// own behind COM9 (a pseudo-terminal), the port in front of it, and one time
// for the port's waits, the links of the jobs and the simulator's delays
// alike. It runs `Scale` times faster than real time and jumps over the rest
// of a wait once the line has been quiet for `QuietMs` of real time, so a
// silent probe or identify try costs a quiet span, not its time; but it
// stands still while the simulator has work (bytes it has not read or
// handled yet, a delayed answer that is due), so an answer arrives in its
// window however long a loaded machine keeps the simulator's thread from
// running (kelvosim::SharedTime, SharedBusClock).
struct StelvaneSimRig
{
    static constexpr double Scale = 5.0;
    // The shortest real wait of a free-running scaled clock (ScaledBusClock).
    static constexpr int MinWaitMs = 40;
    static constexpr int QuietMs = 10;

    // Before the simulator, which uses it until it has gone.
    kelvosim::SharedTime time{Scale};
    SharedBusClock clock{time, QuietMs};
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

    // Starts the simulator (`prepare` on its thread first, see SimThread) and
    // makes COM9 name its first link; false when it did not start.
    bool begin(kelvosim::SimConfig config, SimThread::Prepare prepare = {})
    {
        sim = std::make_unique<SimThread>(std::move(config), &time);
        const QString slave = sim->begin(std::move(prepare));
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
    bool beginWithPort(kelvosim::SimConfig config, SimThread::Prepare prepare = {})
    {
        if (!begin(std::move(config), std::move(prepare)))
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
