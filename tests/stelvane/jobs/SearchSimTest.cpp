// The bus search on a pseudo-terminal over all baud rates, and the search
// behind a router, against the simulator.

#include "CBusSearch.h"
#include "CBusWorker.h"
#include "CCommPort.h"
#include "CCommPortControl.h"
#include "CDeviceList.h"
#include "ComPortMap.h"
#include "SimThread.h"
#include "TestSupport.h"
#include "WorkerFakes.h"

#include <gtest/gtest.h>

using namespace kelvosim;

namespace {

class Worker : public CBusWorker
{
public:
    using CBusWorker::CBusWorker;
    ~Worker() override { StopThread(StartAnswerMs); }
};

DeviceConfig device(const QString &name, quint8 address, int baud)
{
    DeviceConfig c;
    c.name = name;
    c.address = address;
    c.serialNumber = 0x00ABCDEF + address;
    c.deviceType = 0x2046;
    c.firmwareMajor = 2;
    c.firmwareMinor = 0x15;
    c.ascii = false;
    c.baudRate = baud;
    // Silent at other rates, so the search spends its time where the device is.
    c.noiseAtOtherRates = false;
    return c;
}

struct SearchFixture : ::testing::Test
{
    std::unique_ptr<SimThread> sim;
    std::unique_ptr<ComPortMap> map;
    std::unique_ptr<CCommPort> port;
    std::unique_ptr<CCommPortControl> control;
    InstantWorkerClock clock;
    RecordingHost host;
    CDeviceList devices;
    std::unique_ptr<Worker> worker;
    std::unique_ptr<CBusSearch> search;

    void start(const std::vector<DeviceConfig> &configs, int lineBaud)
    {
        SimConfig config;
        config.devices = configs;
        LinkConfig line;
        line.name = "line";
        line.kind = LinkKind::Pty;
        line.baudRate = lineBaud;
        config.links.push_back(line);
        sim = std::make_unique<SimThread>(config);
        const QString slave = sim->begin();
        ASSERT_FALSE(slave.isEmpty());
        qputenv("TAVRO_COMPORTS", ("COM9=" + slave).toUtf8());
        map = std::make_unique<ComPortMap>(testsupport::scratchDir() + "/comports.ini");
        CCommPort::Options o;
        o.comPorts = map.get();
        o.settleDelayMs = 1;
        port = std::make_unique<CCommPort>(std::move(o));
        control = std::make_unique<CCommPortControl>(*port);
        worker = std::make_unique<Worker>(*control, devices, &host, clock);
        search = std::make_unique<CBusSearch>(*worker);
        search->Install();
        ASSERT_TRUE(worker->StartThread());
    }
    void TearDown() override
    {
        if (worker)
            worker->StopThread(3000);
        search.reset();
        worker.reset();
        control.reset();
        port.reset();
        sim.reset();
        qunsetenv("TAVRO_COMPORTS");
    }
    void run(int job, CDeviceInfo *record)
    {
        ASSERT_TRUE(worker->QueueAndStart(job, {}, record));
        ASSERT_TRUE(eventually([&] { return !worker->IsBusy(); }, 120000));
    }
    CDeviceInfo *find(const QString &path)
    {
        CDeviceInfo *root = devices.Lock();
        CDeviceInfo *found = FindByAddressPath(path, root);
        devices.Unlock();
        return found;
    }
    bool searchDone()
    {
        for (const auto &n : host.noticesSeen())
            if (n.first == CBusSearch::NotifySearchDone)
                return true;
        return false;
    }
};

} // namespace

TEST_F(SearchFixture, FindsADeviceAtAnotherRateAndRestoresTheStartRate)
{
    start({device("a", 0x21, 115200)}, 57600);
    devices.SetConnection(0, "COM9", 57600);
    run(CBusSearch::JobBusSearch, nullptr);
    CDeviceInfo *a = find("21@COM9");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->m_baud, 115200u);
    EXPECT_EQ(port->GetBaudRate(), 57600u);
    EXPECT_EQ(sim->sim()->link(0)->lineBaudRate(), 57600);
    EXPECT_TRUE(searchDone());
}

TEST_F(SearchFixture, FindsARoutedDeviceBehindTheRouter)
{
    DeviceConfig router = device("router", 0x30, 9600);
    router.router = true;
    router.routedDevices = {device("inner", 0x21, 9600)};
    start({router}, 9600);
    devices.SetConnection(0x30, "COM9", 9600);
    run(4, nullptr);
    CDeviceInfo *r = find("30@COM9");
    ASSERT_NE(r, nullptr);
    devices.SetSelected(r);
    run(CBusSearch::JobBusSearch, r);
    CDeviceInfo *inner = find("21@30@COM9");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->m_parent, r);
    EXPECT_EQ(inner->GetPortName(), "30@COM9");
    EXPECT_EQ(inner->m_serial, 0x00ABCDEFu + 0x21);
    EXPECT_TRUE(searchDone());
}
