#pragma once

#include "SimDevice.h"
#include "Simulator.h"
#include "StelvanePersona.h"

#include <QThread>

#include <functional>
#include <future>

// The simulator on a thread and event loop of its own, since the port's
// waits block the test's thread as they block the worker's. Tests reach the
// devices only while the bus is quiet.
class SimThread : public QThread
{
public:
    explicit SimThread(kelvosim::SimConfig config)
        : m_config(std::move(config))
    {}
    ~SimThread() override
    {
        quit();
        wait();
    }

    // Starts the thread and the simulator; the first link's endpoint, or empty.
    QString begin()
    {
        start();
        return m_ready.get_future().get();
    }

    kelvosim::Simulator *sim() const { return m_sim; }
    kelvosim::SimDevice *device(const QString &name) const
    {
        return m_sim ? m_sim->device(name) : nullptr;
    }

protected:
    void run() override
    {
        kelvosim::Simulator sim(m_config);
        for (const auto &device : sim.devices())
            installPersona(*device);
        if (!sim.start()) {
            m_ready.set_value(QString());
            return;
        }
        m_sim = &sim;
        m_ready.set_value(sim.link(0)->endpoint());
        exec();
        m_sim = nullptr;
        sim.stop();
    }

private:
    static void installPersona(kelvosim::SimDevice &device)
    {
        kelvosim::installStelvanePersona(device);
        for (const auto &inner : device.routedDevices())
            installPersona(*inner);
    }

    kelvosim::SimConfig m_config;
    kelvosim::Simulator *m_sim = nullptr;
    std::promise<QString> m_ready;
};

// A Stelvane-configurable device (type 0x2046, firmware 2.15, updater 1.03)
// at `address`, its serial number derived from the address.
inline kelvosim::DeviceConfig stelvaneDevice(quint8 address,
                                             const QString &name = QStringLiteral("dev"))
{
    kelvosim::DeviceConfig c;
    c.name = name;
    c.address = address;
    c.serialNumber = 0x00ABCDEF + address;
    c.deviceType = 0x2046;
    c.firmwareMajor = 2;
    c.firmwareMinor = 0x15;
    c.updaterVersion = 0x0103;
    c.restartMs = 100;
    c.ascii = false;
    return c;
}
