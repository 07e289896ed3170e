// The bus search on a pseudo-terminal over all baud rates, and the search
// behind a router, against the simulator.

#include "CBusSearch.h"
#include "CBusWorker.h"
#include "CCommPort.h"
#include "CDeviceList.h"
#include "WorkerSimRig.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>

using namespace kelvosim;

namespace {

// A worker whose status texts the test reads.
class Worker : public CBusWorker
{
public:
    using CBusWorker::CBusWorker;
    // The thread is stopped here, while m_lock and m_statuses still exist: it may call
    // SetStatus(), which uses both, and they are gone by the time the base destructor runs.
    ~Worker() override { StopThread(StartAnswerMs); }
    void SetStatus(const QString &text) override
    {
        CBusWorker::SetStatus(text);
        // Taken after the base call, so the base class never runs with m_lock held.
        std::lock_guard lock(m_lock);
        m_statuses << text;
    }
    // Hands out a copy made under the lock, so a test can search it while the worker thread goes
    // on appending.
    QStringList statuses()
    {
        std::lock_guard lock(m_lock);
        return m_statuses;
    }

private:
    std::mutex m_lock;
    QStringList m_statuses;
};

// The serial number follows from the address, so a test can tell which device was found: address
// 0x21 gives 0x00ABCDEF + 0x21 = 0x00ABCE10.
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

// Each test calls start() once, then run() for every job, and looks at the results through find()
// and the text helpers. worker refers to rig.worker, so rig has to be declared before it.
struct SearchFixture : ::testing::Test
{
    RecordingHost host;
    CDeviceList devices;
    WorkerSimRig<Worker> rig;
    std::unique_ptr<CBusSearch> search;
    SimThread *sim = nullptr;
    CCommPort *port = nullptr;
    std::unique_ptr<Worker> &worker = rig.worker;

    void start(const std::vector<DeviceConfig> &configs, int lineBaud,
               CNetworkSearch::Settings network = {})
    {
        ASSERT_TRUE(rig.beginWorker(StelvaneSimRig::lineWith(configs, lineBaud), devices, &host));
        sim = rig.sim.get();
        port = rig.port.get();
        search = std::make_unique<CBusSearch>(*worker, network);
        // Installed before the thread starts, so the worker cannot reach a search job ahead of it.
        search->Install();
        ASSERT_TRUE(worker->StartThread());
    }
    void TearDown() override
    {
        rig.stopWorker();
        // The search was built on *worker, so it goes after the worker has been stopped and before
        // the rig ends it.
        search.reset();
        rig.endWorker();
    }
    void run(int job, CDeviceInfo *record)
    {
        ASSERT_TRUE(worker->QueueAndStart(job, {}, record));
        ASSERT_TRUE(rig.waitIdle(120000));
    }
    // The record is used after the list is unlocked, which relies on run() having already waited
    // for the worker to become idle.
    CDeviceInfo *find(const QString &path)
    {
        CDeviceInfo *root = devices.Lock();
        CDeviceInfo *found = FindByAddressPath(path, root);
        devices.Unlock();
        return found;
    }
    // The texts the progress window was given.
    QStringList sinkTexts()
    {
        QStringList texts;
        // Entries without text are left out, so an empty result means that no text was shown, not
        // that no progress was reported.
        for (const auto &p : host.progress)
            if (!p.text.isEmpty())
                texts << p.text;
        return texts;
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

// The device answers only at 115200 while the line starts at 57600, so finding it proves that the
// search changed the rate. The port and the simulated line are both checked afterwards, since each
// keeps a rate of its own.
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

// Job 4 comes first because the bus search is handed the router's record. Paths read from the
// device outwards: 21@30@COM9 is address 0x21 behind router 0x30 on COM9, and the part after the
// first @ is the inner device's port name.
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
    // The status line gets the address, the progress window the address and
    // the router's path.
    EXPECT_TRUE(worker->statuses().contains("searching [2A]"))
        << worker->statuses().join('|').toStdString();
    EXPECT_TRUE(sinkTexts().contains("searching [2A] @ 30@COM9"))
        << sinkTexts().join('|').toStdString();
}

TEST_F(SearchFixture, ASearchOnAPortWithoutRateOpensNoProgressWindowWhenNobodyAnswers)
{
    // A TCP listener that never answers (the kernel accepts the connection).
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    // The port number stays zero, so bind() picks a free one and getsockname() reads it back for
    // the connection name.
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&at), sizeof at), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    socklen_t length = sizeof at;
    ::getsockname(listener, reinterpret_cast<sockaddr *>(&at), &length);
    start({}, 9600);
    const QString name = QStringLiteral("127.0.0.1:%1").arg(ntohs(at.sin_port));
    devices.SetConnection(0, name, 9600);
    run(CBusSearch::JobBusSearch, nullptr);
    ::close(listener);
    EXPECT_TRUE(searchDone());
    EXPECT_TRUE(worker->statuses().contains("searching"));
    EXPECT_TRUE(sinkTexts().isEmpty()) << sinkTexts().join('|').toStdString();
}

TEST_F(SearchFixture, ASocketErrorOfTheNetworkSearchIsAnErrorBoxTitledError)
{
    // An adapter address this host does not have: the bind fails.
    CNetworkSearch::Settings network;
    network.destination = "127.0.0.1";
    network.adapters = {"192.0.2.1"};
    start({}, 9600, network);
    run(CBusSearch::JobNetworkSearch, nullptr);
    const QStringList boxes = host.boxesSeen();
    ASSERT_EQ(boxes.size(), 1) << boxes.join('|').toStdString();
    // Only the start is compared, because the number that follows comes from the system.
    EXPECT_TRUE(boxes[0].startsWith("Error|ATTENTION:  Windows Error #")) << boxes[0].toStdString();
    EXPECT_TRUE(searchDone());
}
