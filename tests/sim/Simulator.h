#pragma once

#include "Recorder.h"
#include "SimBus.h"
#include "SimConfig.h"
#include "SimDevice.h"
#include "SimLink.h"

#include <QObject>

#include <memory>
#include <vector>

namespace kelvosim {

// The simulator as tests and kelvo-sim use it: a bus of devices, the links
// that reach it and the recording of everything on them. It runs on the event
// loop of the thread that made it; nothing blocks.
//
//   kelvosim::SimConfig config = kelvosim::SimConfig::defaults();
//   config.links[0].port = 0;            // any free port
//   kelvosim::Simulator sim(config);
//   ASSERT_TRUE(sim.start(&error));
//   ... connect to sim.link("tcp")->port(), send, waitUntil a reply ...
//   sim.recorder().frames(RecordEntry::Direction::Received)
//
// Devices and links may also be added one by one before start().
class Simulator : public QObject
{
    Q_OBJECT
public:
    explicit Simulator(QObject *parent = nullptr);
    explicit Simulator(const SimConfig &config, QObject *parent = nullptr);
    ~Simulator() override;

    SimDevice *addDevice(const DeviceConfig &config);
    SimLink *addLink(const LinkConfig &config);

    // Opens every link and lets the devices begin; on failure everything is
    // closed again and `error` names the link and the reason.
    bool start(QString *error = nullptr);
    // Closes every link; the devices keep their state.
    void stop();
    bool isRunning() const { return m_running; }

    SimDevice *device(const QString &name) const;
    SimDevice *device(int index) const;
    const std::vector<std::unique_ptr<SimDevice>> &devices() const { return m_bus.devices(); }
    SimLink *link(const QString &name) const;
    SimLink *link(int index) const;
    const std::vector<SimLink *> &links() const { return m_linkList; }

    Recorder &recorder() { return m_recorder; }
    SimBus &bus() { return m_bus; }

    // Control for tests, on the simulator's thread. Each names a device (on
    // the bus or behind a router) and is false when there is no such device
    // or tag.
    //
    // The simulator's clock: a time scale, or manual time that moves only
    // with advance(), so long timelines run in no time.
    SimClock &clock() { return m_bus.clock(); }
    // Time shared with a program under test on another thread (see
    // SharedTime), set before start(): the clock follows it and the links
    // tell it when they have work. The time outlives the simulator.
    void shareTime(SharedTime *time);
    // A tag of the device's field enters or leaves it (overriding its
    // presence schedule), or a new tag appears.
    bool tagEnters(const QString &device, const QString &tag);
    bool tagLeaves(const QString &device, const QString &tag);
    bool addTag(const QString &device, const TagConfig &tag);
    // The device is switched on again: silent for its restart time, then in
    // its application with its mode reset. Its configuration images persist.
    bool powerOn(const QString &device);
    // The device runs its boot loader (error byte 0x34), or finds no valid
    // application (0x2F), or runs its application again.
    bool setDeviceState(const QString &device, DeviceState state);

private:
    Recorder m_recorder;
    SimBus m_bus;
    std::vector<std::unique_ptr<SimLink>> m_links;
    std::vector<SimLink *> m_linkList;
    bool m_running = false;
};

} // namespace kelvosim
