/*
 * Drives a real worker and port against a simulated bus and checks what the worker logs, shows and
 * stores. A fixture test starts the rig, names a connection or selects a device, then queues a job
 * and waits on the rig's events until the worker is idle or has reached the awaited state.
 * RecordingWorker keeps the status and log texts, the host fake the notices, boxes and progress
 * texts, and the device list the records. These are written on the worker's thread, so the checks
 * come after the wait. One test uses no bus and compares wording alone.
 */
#include "CBusWorker.h"
#include "CCommPort.h"
#include "CCommPortControl.h"
#include "CDeviceList.h"
#include "WorkerSimRig.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace kelvosim;

namespace {

// A worker whose status line and job log the test reads.
class RecordingWorker : public CBusWorker
{
public:
    using CBusWorker::CBusWorker;
    // The thread has to end here: by the time the base destructor runs, the lists, their lock and
    // the overrides of this class are gone, and a job still under way would call into them.
    ~RecordingWorker() override { StopThread(StartAnswerMs); }

    // The base gets the text first and runs without m_lock held; the lock covers the append alone,
    // because the test's thread may be copying the list at that moment.
    void SetStatus(const QString &text) override
    {
        CBusWorker::SetStatus(text);
        std::lock_guard lock(m_lock);
        m_statuses << text;
    }
    // The line is kept here and not handed to the base, so the log a test sees is exactly the
    // sequence of LogLine calls since the last clear().
    void LogLine(const QString &line) override
    {
        std::lock_guard lock(m_lock);
        m_log << line;
    }
    // Returns a copy made under the lock, so a test can walk through it while the worker goes on
    // appending.
    QStringList statuses()
    {
        std::lock_guard lock(m_lock);
        return m_statuses;
    }
    QStringList log()
    {
        std::lock_guard lock(m_lock);
        return m_log;
    }
    // Empties both lists under one lock but leaves lastResult() as it is. Call it between jobs, or
    // lines of a running job are split across the clear.
    void clear()
    {
        std::lock_guard lock(m_lock);
        m_statuses.clear();
        m_log.clear();
    }
    // The result of the last job that ran.
    int lastResult() const { return m_lastResult.load(); }
    // Told when a job's after-work is done (it runs after the worker went
    // idle).
    testsupport::ThreadEventWait *events = nullptr;

protected:
    // The result is stored once the base has returned, so during a job lastResult() still gives
    // the one before, and -1 until a first job has ended.
    int RunJob(int job) override
    {
        const int result = CBusWorker::RunJob(job);
        m_lastResult.store(result);
        return result;
    }
    // The event comes after the base's after-work, so a test blocked in events.until() looks at
    // its condition again when values set there, such as the target baud rate, are in place.
    void AfterJob() override
    {
        CBusWorker::AfterJob();
        if (events)
            events->changed("after-work done");
    }

private:
    // Guards the two string lists; the last result is atomic and needs no lock.
    std::mutex m_lock;
    QStringList m_statuses, m_log;
    std::atomic<int> m_lastResult{-1};
};

// The host and the device list stand before the rig because members are destroyed in reverse
// order: the rig's worker uses both and has to be gone first.
struct WorkerSimFixture : ::testing::Test
{
    RecordingHost host;
    CDeviceList devices;
    WorkerSimRig<RecordingWorker> rig;
    // A reference to the rig's own pointer, so it is null until beginWorker() fills it and null
    // again after endWorker(). The simulator and port pointers below are plain copies and do not
    // follow the rig.
    std::unique_ptr<RecordingWorker> &worker = rig.worker;
    SimThread *sim = nullptr;
    CCommPort *port = nullptr;

    void startWith(const std::vector<DeviceConfig> &configs, CBusWorker::Settings settings = {})
    {
        ASSERT_TRUE(rig.beginWorker(StelvaneSimRig::lineWith(configs), devices, &host, settings));
        // Both event pointers are set before StartThread(), since the worker's thread reads them
        // without a lock.
        host.events = &rig.events;
        worker->events = &rig.events;
        sim = rig.sim.get();
        port = rig.port.get();
        ASSERT_TRUE(worker->StartThread());
        // With address 0 a connect job still finds the simulated device, as the first test shows.
        // Tests that need a certain address set their own connection after this.
        devices.SetConnection(0, "COM9", 9600);
    }
    void TearDown() override { rig.endWorker(); }
    // Runs one job for the selected device (or the connection) to its end.
    void run(int job, quint32 value = 0)
    {
        ASSERT_TRUE(worker->QueueAndStart(job, {value, nullptr}, devices.GetSelectedDevice()));
        // Idle comes before the after-work, so a value that AfterJob() sets may still be the old
        // one when this returns; such a value needs its own events.until().
        ASSERT_TRUE(rig.waitIdle());
    }
    // Builds a path of two upper-case hex digits and the port: 0x21 gives "21@COM9", and 0x0A
    // would give "0A@COM9". The node is used after the list is unlocked, so it must stay in the
    // list as long as the test holds the pointer.
    CDeviceInfo *deviceOnCom9(quint8 address)
    {
        CDeviceInfo *root = devices.Lock();
        CDeviceInfo *found = FindByAddressPath(
            QStringLiteral("%1@COM9").arg(address, 2, 16, QLatin1Char('0')).toUpper(), root);
        devices.Unlock();
        return found;
    }
};

} // namespace

TEST_F(WorkerSimFixture, ConnectFindsTheDeviceAndAddsItToTheList)
{
    startWith({stelvaneDevice(0x21)});
    run(CBusWorker::JobConnect);
    EXPECT_EQ(worker->log(),
              QStringList{"ADR 21 : connected to Device 2046/11259408  PRG:v2.15  BL:v2.01  "
                          "IBL:v1.03\r\n"});
    CDeviceInfo *found = deviceOnCom9(0x21);
    ASSERT_NE(found, nullptr);
    // 0x00ABCDEF is 11259375; adding 0x21, which is 33, gives the 11259408 of the log line and the
    // tree label.
    EXPECT_EQ(found->m_serial, 0x00ABCDEFu + 0x21);
    EXPECT_EQ(found->m_kind, quint32(CDeviceInfo::KindApplication));
    EXPECT_EQ(found->GetTreeLabel(), "ADR 21 : 2046/v2.15  SN:11259408");
    const auto notices = host.noticesSeen();
    ASSERT_GE(notices.size(), 2u);
    EXPECT_EQ(notices[0], std::make_pair(int(CBusWorker::NotifyAdded), recordValue(found)));
    // Connecting again updates the node in place.
    run(CBusWorker::JobConnect);
    // Index 2 counts on the first connect having posted two notices. The same record value as in
    // the first notice shows that no second node was made.
    EXPECT_EQ(host.noticesSeen()[2],
              std::make_pair(int(CBusWorker::NotifyUpdated), recordValue(found)));
}

TEST_F(WorkerSimFixture, NoDeviceGivesTheConnectFailure)
{
    startWith({stelvaneDevice(0x21)});
    // The simulator has a device at 21 alone, so nothing answers at 45.
    devices.SetConnection(0x45, "COM9", 9600);
    run(CBusWorker::JobConnect);
    EXPECT_EQ(worker->log(), QStringList{"connect failed!\r\n\r\n"});
    EXPECT_EQ(host.noticesSeen().front(),
              std::make_pair(int(CBusWorker::NotifyConnectFailed), qint64(4)));
}

TEST_F(WorkerSimFixture, AddressChangeChecksTheNewAddressAndReconnects)
{
    startWith({stelvaneDevice(0x21)});
    run(CBusWorker::JobConnect);
    devices.SetSelected(deviceOnCom9(0x21));
    worker->clear();
    run(CBusWorker::JobAddress, 0x30);
    // The whole log is this one line: the refused address leads to neither a change nor a
    // reconnect.
    EXPECT_EQ(worker->log(), QStringList{"30 is not a valid address\r\n"});
    worker->clear();
    run(CBusWorker::JobAddress, 0x35);
    const QStringList log = worker->log();
    ASSERT_GE(log.size(), 1);
    ASSERT_EQ(log[0], "bus address changed from 21 to 35\r\n");
    EXPECT_EQ(worker->statuses().count("check if address free"), 4);
    EXPECT_NE(deviceOnCom9(0x35), nullptr);
    bool shown = false;
    // host.progress has no reader that takes the host's lock, so it is looked through only after
    // run() has seen the worker idle.
    for (const auto &p : host.progress)
        shown = shown || p.text == "change Kelvo address";
    EXPECT_TRUE(shown);

    // The reconnect is whatever handles job 4 (the configuration jobs'
    // connect once installed), without the job's data.
    std::atomic<int> connects{0};
    // Starts at 1 so that the 0 expected below can only come from the handler having run with
    // empty data, not from the address 0x36 or an untouched variable.
    std::atomic<quint32> value{1};
    // The handler runs on the worker's thread, hence the atomics, and refers to locals of this
    // test, so no connect job may run after the body returns. It calls ConnectJob() itself, as the
    // node at 36 is still expected to appear.
    worker->SetJobHandler(CBusWorker::JobConnect, [&](CBusWorker &w, const JobData &data) {
        ++connects;
        value = data.value;
        return w.ConnectJob();
    });
    run(CBusWorker::JobAddress, 0x36);
    EXPECT_EQ(connects.load(), 1);
    EXPECT_EQ(value.load(), 0u);
    EXPECT_NE(deviceOnCom9(0x36), nullptr);
}

TEST_F(WorkerSimFixture, AddressInUseIsNotTaken)
{
    DeviceConfig second = stelvaneDevice(0x35);
    second.name = "second";
    startWith({stelvaneDevice(0x21), second});
    devices.SetConnection(0x21, "COM9", 9600);
    run(CBusWorker::JobAddress, 0x35);
    // The exact list shows that no "changed" line was written. The extra parentheses keep the
    // comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(worker->log(), (QStringList{"bus address 35 seems to be in use already\r\n",
                                          "bus address change failed\r\n"}));
}

TEST_F(WorkerSimFixture, BaudChangeIsVerifiedAndCarriedIntoTheNextJob)
{
    startWith({stelvaneDevice(0x21)});
    devices.SetConnection(0x21, "COM9", 9600);
    run(CBusWorker::JobBaudRate, 38400);
    // Without the change the wait below could only run out.
    ASSERT_EQ(worker->log().last(), "baud rate changed from 9600 to 38400\r\n");
    ASSERT_EQ(port->GetBaudRate(), 38400u);
    // The target takes the job's rate after the job, when the worker is
    // already idle.
    EXPECT_TRUE(rig.events.until([&] { return worker->targetBaud() == 38400u; }))
        << worker->targetBaud();
    // The simulator's end of the line has to have moved too, not just the port's setting.
    EXPECT_EQ(sim->sim()->link(0)->lineBaudRate(), 38400);
    run(CBusWorker::JobBaudRate, 14400);
    // The log still holds the first job's lines, so only the last one is compared.
    EXPECT_EQ(worker->log().last(), "baud rate change failed\r\n");
}

TEST_F(WorkerSimFixture, BaudChangeShowsItsWindowAndUpdatesTheRecordOfTheDeviceThatAnswered)
{
    startWith({stelvaneDevice(0x21)});
    run(CBusWorker::JobConnect);
    CDeviceInfo *device = deviceOnCom9(0x21);
    ASSERT_NE(device, nullptr);
    // Unlike the test before, the job runs for a node of the list, so there is a record whose rate
    // can be checked.
    devices.SetSelected(device);
    run(CBusWorker::JobBaudRate, 38400);
    EXPECT_EQ(device->m_baud, 38400u);
    bool shown = false;
    for (const auto &p : host.progress)
        shown = shown || p.text == "change baudrate";
    EXPECT_TRUE(shown);
}

TEST_F(WorkerSimFixture, ResetWaitsForTheDeviceToAnswerAgain)
{
    startWith({stelvaneDevice(0x21)});
    devices.SetConnection(0x21, "COM9", 9600);
    run(CBusWorker::JobReset);
    const QStringList statuses = worker->statuses();
    ASSERT_FALSE(statuses.isEmpty());
    EXPECT_EQ(statuses.first(), "execute reset command");
    EXPECT_EQ(statuses.last(), "");
    EXPECT_EQ(worker->node().kind(), CBusNode::Application);
}

TEST_F(WorkerSimFixture, HoldOpenChecksTheConnectionAndBlinks)
{
    CBusWorker::Settings settings;
    settings.holdOpen = true;
    startWith({stelvaneDevice(0x21)}, settings);
    devices.SetConnection(0x21, "COM9", 9600);
    // Queued directly and not through run(), because the test waits for a number of follow-ups and
    // not for the end of the job.
    ASSERT_TRUE(worker->QueueAndStart(CBusWorker::JobConnect, {}, nullptr));
    // The worker's wait after a follow-up tells of it.
    ASSERT_TRUE(rig.events.until([&] { return worker->followUpCount() >= 4; }));
    run(CPortThread::JobCancel);
    const QStringList statuses = worker->statuses();
    const int checks = worker->followUpCount();
    // Job 1 stops the keep-alive and leaves the status line as it was: the
    // worker takes a second job 1 only from its wait for jobs, and no check
    // ran before it.
    EXPECT_EQ(worker->followUpJob(), 0);
    run(CPortThread::JobCancel);
    EXPECT_EQ(worker->followUpCount(), checks);
    EXPECT_EQ(worker->statuses(), statuses);
    const QString text = "connected to device 21@COM9 / 9600 Bd";
    // Looks for a status of a single space, the dark half of the blink, which is not the same as
    // an empty status. Further on, value() gives an empty string past the end, so a short list
    // fails the comparison and is not read out of range.
    const qsizetype first = statuses.indexOf(" ");
    ASSERT_GE(first, 0) << ::testing::PrintToString(statuses);
    EXPECT_EQ(statuses.value(first + 1), text) << ::testing::PrintToString(statuses);
    EXPECT_EQ(statuses.value(first + 2), " ");
    EXPECT_EQ(statuses.value(first + 3), text);
}

TEST(CBusMasterTexts, ConnectionLinesByKind)
{
    FakePortControl port;
    CDeviceList devices;
    // No host and no started thread: the calls below are made directly on the test's thread.
    CBusWorker worker(port, devices, nullptr);
    CBusNode node(nullptr, 0);
    // The numbers show the formats: 0x2046 is printed in hex, 123 in decimal, and a version as
    // high and low byte in hex, so 0x0215 becomes v2.15. The line says ADR 00 although the
    // identity was set with 0x21.
    node.SetIdentity(0x21, CBusNode::BootLoaderRuns, 123, 0x2046, 0x0215, 0x0100, 0x0103);
    EXPECT_EQ(worker.DescribeConnection(node, true),
              "ADR 00 : connected to BOOTLOADER 2046/123  PRG:v2.15  HW:v1.00  IBL:v1.03");
    node.SetIdentity(0x21, CBusNode::BootLoaderNoApplication, 123, 0x2046, 0x0215, 0x0100, 0x0103);
    EXPECT_EQ(worker.DescribeConnection(node, true),
              "Application not valid!\r\nADR 00 : connected to BOOTLOADER 2046/123  PRG:v2.15  "
              "HW:v1.00  IBL:v1.03");
    EXPECT_FALSE(worker.DescribeConnection(node, false).startsWith("Application"));
    node.ClearIdentity();
    EXPECT_EQ(worker.DescribeConnection(node, true), "connect failed!\r\n");

    CBusNode same(nullptr, 0);
    same.SetIdentity(0x21, 1, 123, 0x2046, 0x0215, 0x0100, 0x0103);
    CBusNode other(nullptr, 0);
    other.SetIdentity(0x22, 1, 123, 0x2046, 0x0215, 0x0100, 0x0103);
    EXPECT_FALSE(worker.IdentityDiffers(same, &other)) << "the address is no part of it";
    // The address is equal again and 0x0216 against 0x0215 is the one difference left, so a
    // program version alone makes another identity.
    other.SetIdentity(0x21, 1, 123, 0x2046, 0x0216, 0x0100, 0x0103);
    EXPECT_TRUE(worker.IdentityDiffers(same, &other));
}

TEST_F(WorkerSimFixture, APortWhosePeerClosedIsOpenedAgainByTheNextJob)
{
    // The device on TCP; its first answer is a close of the connection
    // instead.
    DeviceConfig d = stelvaneDevice(0x21);
    d.faults.closeConnection = true;
    // One fault is used up by the first job, which leaves the second with a device that answers
    // normally.
    d.faults.count = 1;
    SimConfig config = StelvaneSimRig::lineWith({d});
    config.links[0].kind = LinkKind::TcpServer;
    // Port 0 lets the system pick a free one, so the endpoint can be read only once the simulator
    // runs.
    config.links[0].port = 0;
    ASSERT_TRUE(rig.beginWorker(config, devices, &host));
    port = rig.port.get();
    ASSERT_TRUE(worker->StartThread());
    const QString endpoint = rig.sim->sim()->link(0)->endpoint();
    devices.SetConnection(0x21, endpoint, 0);
    run(CBusWorker::JobConnect);
    EXPECT_EQ(worker->log(), QStringList{"connect failed!\r\n\r\n"});
    EXPECT_FALSE(port->IsRunning());

    // Same port: it is opened again, the simulator takes the new connection
    // and the device answers.
    worker->clear();
    run(CBusWorker::JobConnect);
    ASSERT_EQ(worker->log().size(), 1) << endpoint.toStdString();
    EXPECT_TRUE(worker->log()[0].startsWith("ADR 21 : connected to"))
        << worker->log()[0].toStdString();
    EXPECT_TRUE(port->IsRunning());
}

namespace {

// A baud change the device does not confirm is a failure: the job ends with
// 4, the operator gets the box, and no record takes the new rate.
void expectFailedBaudChange(WorkerSimFixture &f, BaudChange change, quint8 address)
{
    DeviceConfig config = stelvaneDevice(0x21);
    config.baudChange = change;
    f.startWith({config});
    f.run(CBusWorker::JobConnect);
    CDeviceInfo *device = f.deviceOnCom9(0x21);
    ASSERT_NE(device, nullptr);
    // Kept from before the change, to show at the end that the record was not touched.
    const quint32 baud = device->m_baud;
    f.devices.SetSelected(device);
    // The address decides the case: at 0x45 there is no device to answer, at 0x21 the job reaches
    // the device, which then acts as `change` says.
    f.devices.SetConnection(address, "COM9", 9600);
    f.worker->clear();
    f.run(CBusWorker::JobBaudRate, 38400);
    EXPECT_EQ(f.worker->lastResult(), int(CPortThread::ResultFailed));
    EXPECT_TRUE(f.worker->log().contains("baud rate change failed\r\n"))
        << f.worker->log().join('|').toStdString();
    EXPECT_EQ(f.host.boxesSeen(), QStringList{"baud rate change failed"});
    EXPECT_EQ(device->m_baud, baud);
}

} // namespace

TEST_F(WorkerSimFixture, ABaudChangeNobodyAnswersFailsWithItsBox)
{
    // The device is set to answer a baud change, so the failure comes from the address alone.
    expectFailedBaudChange(*this, BaudChange::Answer, 0x45);
}

TEST_F(WorkerSimFixture, ABaudChangeTheDeviceDoesNotConfirmFailsWithItsBox)
{
    expectFailedBaudChange(*this, BaudChange::SwitchSilently, 0x21);
}
