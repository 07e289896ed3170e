#pragma once

#include "SharedTime.h"
#include "SimDevice.h"
#include "Simulator.h"
#include "StelvanePersona.h"

#include <QEventLoop>

#include <functional>
#include <future>
#include <mutex>
#include <thread>

// The simulator on a thread and event loop of its own, since the port's
// waits block the test's thread as they block the worker's. Tests reach the
// devices only while the bus is quiet; what a test gives a device before the
// bus runs (more personas, handlers, state) goes into the preparation begin()
// runs on the simulator's thread, never in after the thread has started.
//
// A joinable std::thread rather than a QThread: QThread's end is signalled
// through its own wait condition, which the ending thread still touches
// while wait() may already have returned; joining orders the thread's end
// before the object goes, also as ThreadSanitizer sees it.
class SimThread
{
public:
    // `time`: the time the simulator shares with the program (see
    // SharedTime); it must outlive this object. nullptr: the simulator's own.
    explicit SimThread(kelvosim::SimConfig config, kelvosim::SharedTime *time = nullptr)
        : m_config(std::move(config))
        , m_time(time)
    {}
    ~SimThread()
    {
        {
            std::lock_guard<std::mutex> lock(m_loopMutex);
            if (m_loop)
                QMetaObject::invokeMethod(m_loop, &QEventLoop::quit, Qt::QueuedConnection);
            m_ending = true;
        }
        if (m_thread.joinable())
            m_thread.join();
    }
    SimThread(const SimThread &) = delete;
    SimThread &operator=(const SimThread &) = delete;

    // Runs on the simulator's thread after the devices have their Stelvane
    // persona and before the simulator starts.
    using Prepare = std::function<void(kelvosim::Simulator &)>;

    // Starts the thread and the simulator, `prepare` first when given; the
    // first link's endpoint, or empty.
    QString begin(Prepare prepare = {})
    {
        m_prepare = std::move(prepare);
        m_thread = std::thread([this] { run(); });
        return m_ready.get_future().get();
    }

    kelvosim::Simulator *sim() const { return m_sim; }
    kelvosim::SimDevice *device(const QString &name) const
    {
        return m_sim ? m_sim->device(name) : nullptr;
    }

private:
    void run()
    {
        // First: it gives the thread its event dispatcher, which the
        // simulator's timers and socket notifiers register with.
        QEventLoop loop;
        kelvosim::Simulator sim(m_config);
        for (const auto &device : sim.devices())
            installPersona(*device);
        if (m_prepare)
            m_prepare(sim);
        if (m_time)
            sim.shareTime(m_time);
        if (!sim.start()) {
            m_ready.set_value(QString());
            return;
        }
        {
            std::lock_guard<std::mutex> lock(m_loopMutex);
            m_loop = &loop;
        }
        m_sim = &sim;
        m_ready.set_value(sim.link(0)->endpoint());
        // The quit is posted to the loop, so one asked for before it runs
        // still ends it.
        bool ending = false;
        {
            std::lock_guard<std::mutex> lock(m_loopMutex);
            ending = m_ending;
        }
        if (!ending)
            loop.exec();
        {
            std::lock_guard<std::mutex> lock(m_loopMutex);
            m_loop = nullptr;
        }
        m_sim = nullptr;
        sim.stop();
    }

    static void installPersona(kelvosim::SimDevice &device)
    {
        kelvosim::installStelvanePersona(device);
        for (const auto &inner : device.routedDevices())
            installPersona(*inner);
    }

    kelvosim::SimConfig m_config;
    kelvosim::SharedTime *m_time;
    Prepare m_prepare;
    kelvosim::Simulator *m_sim = nullptr;
    std::promise<QString> m_ready;
    std::mutex m_loopMutex;
    QEventLoop *m_loop = nullptr; // while the loop runs; under m_loopMutex
    bool m_ending = false;        // under m_loopMutex
    std::thread m_thread;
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
