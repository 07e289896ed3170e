// The configuration jobs on the worker against the simulated configurable
// device: connect, description download (and its cache), the page with the
// device's values, a written change, a factory reset, a copy to a second
// device, the boot-loader status of job 4 and the ZUx connect's wait.

#include "CBusWorker.h"
#include "CChunkFile.h"
#include "CCommPort.h"
#include "CCommPortControl.h"
#include "CConfigJobs.h"
#include "CDeviceConfig.h"
#include "CDeviceList.h"
#include "CHtmlWriter.h"
#include "CPageStore.h"
#include "ComPortMap.h"
#include "ConfigAreaPersona.h"
#include "ConfigurableDevice.h"
#include "DescProgramBuilder.h"
#include "SimThread.h"
#include "TestSupport.h"
#include "WorkerSimRig.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <atomic>
#include <functional>
#include <memory>

using namespace descprogram;
using namespace kelvosim;

namespace {

using configurable::ConfigId;
using configurable::descriptionFile;
constexpr quint32 FourthWord = 0x00000007;
const char *const Page = "pagea.htm";

class Worker : public CBusWorker
{
public:
    using CBusWorker::CBusWorker;
    ~Worker() override { StopThread(StartAnswerMs); }
};

DeviceConfig simDevice(const QString &name, quint8 address, DeviceState state)
{
    DeviceConfig c;
    c.name = name;
    c.address = address;
    c.serialNumber = 0x00ABCDEF + address;
    c.deviceType = 0x2046;
    c.firmwareMajor = 2;
    c.firmwareMinor = 0x15;
    c.ascii = false;
    c.state = state;
    return c;
}

// The host, with a look at each progress window request as the worker makes
// it (on the worker's thread).
struct ProgressHookHost : RecordingHost
{
    std::function<void(bool active, const QString &text)> onProgress;
    void progressUpdate(std::weak_ptr<CStatusSink> sink, bool active, const QString &text,
                        int delayMs) override
    {
        RecordingHost::progressUpdate(std::move(sink), active, text, delayMs);
        if (onProgress) {
            onProgress(active, text);
            recorded("progress hook");
        }
    }
};

struct ConfigJobsFixture : ::testing::Test
{
    ProgressHookHost host;
    CDeviceList devices;
    WorkerSimRig<Worker> rig;
    std::unique_ptr<Worker> &worker = rig.worker;
    CPageStore store;
    CHtmlWriter html{&store};
    CDeviceConfig model;
    std::unique_ptr<CConfigJobs> jobs;
    std::shared_ptr<SimConfigAreas> areasA = std::make_shared<SimConfigAreas>();
    std::shared_ptr<SimConfigAreas> areasB = std::make_shared<SimConfigAreas>();
    QString common, user;
    QByteArray description = descriptionFile();

    void start(DeviceState state = DeviceState::Application)
    {
        areasA->setArea(0x10, QByteArray::fromHex("012C")); // 300
        areasA->setArea(0x11, QByteArray::fromHex("07"));
        areasB->setArea(0x10, QByteArray::fromHex("0001"));
        areasB->setArea(0x11, QByteArray::fromHex("01"));
        areasA->setArea(configurable::LimitArea, QByteArray::fromHex("05"));
        areasB->setArea(configurable::LimitArea, QByteArray::fromHex("05"));
        const quint32 crc = DescriptionCrc32(reinterpret_cast<const quint8 *>(description.data()),
                                             std::size_t(description.size()));
        const int third = int((description.size() + 2) / 3);
        for (auto *areas : {areasA.get(), areasB.get()})
            areas->setDescription(ConfigId, crc, FourthWord, description, third);
        // The areas' personas go in on the simulator's thread before it runs.
        const auto installAreas = [this](Simulator &s) {
            installConfigAreaPersona(*s.device("a"), areasA);
            installConfigAreaPersona(*s.device("b"), areasB);
        };
        ASSERT_TRUE(rig.beginWorker(
            StelvaneSimRig::lineWith({simDevice("a", 0x21, state), simDevice("b", 0x22, state)}),
            devices, &host, {}, installAreas));
        host.events = &rig.events;

        common = testsupport::scratchDir() + "/common";
        user = testsupport::scratchDir() + "/user";
        QDir(common).removeRecursively();
        QDir(user).removeRecursively();
        model.SetHtmlWriter(&html);
        jobs = std::make_unique<CConfigJobs>(*worker, model, &host,
                                             CConfigJobs::Folders{common, user});
        jobs->Install();
        ASSERT_TRUE(worker->StartThread());
    }
    void TearDown() override
    {
        // The thread ends before the jobs go, the jobs before the worker.
        rig.stopWorker();
        jobs.reset();
        rig.endWorker();
    }
    void run(int job, CDeviceInfo *device, JobData data = {})
    {
        ASSERT_TRUE(worker->QueueAndStart(job, data, device));
        ASSERT_TRUE(rig.waitIdle());
    }
    CDeviceInfo *connect(quint8 address)
    {
        devices.SetConnection(address, "COM9", 9600);
        run(CConfigJobs::JobConnect, nullptr);
        CDeviceInfo *root = devices.Lock();
        CDeviceInfo *found = FindByAddressPath(QStringLiteral("%1@COM9").arg(address, 2, 16), root);
        devices.Unlock();
        return found;
    }
    std::pair<int, qint64> last(int code)
    {
        const auto all = host.noticesSeen();
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if (it->first == code)
                return *it;
        return {0, -2};
    }
    void post(const std::string &body)
    {
        ModelLockGuard lock(model.lock());
        model.ResetPostState();
        model.ParsePostBody("s1=" + std::to_string(model.pageSerial()) + "\r\n" + body);
        std::string action;
        model.FinishPost(action);
    }
};

} // namespace

TEST(DescriptionCrc32, UsesTheDevicesPolynomialMsbFirst)
{
    const quint8 one = 0x01;
    EXPECT_EQ(DescriptionCrc32(&one, 1), 0x0FC22F87u);
    EXPECT_EQ(DescriptionCrc32(nullptr, 0), 0u);
    // The chunk files use the same checksum.
    const QByteArray text("123456789");
    EXPECT_EQ(DescriptionCrc32(reinterpret_cast<const quint8 *>(text.data()), 9),
              CChunkFile::crc32(text));
}

TEST_F(ConfigJobsFixture, DescriptionDownloadPageWriteResetAndCopy)
{
    start();
    CDeviceInfo *a = connect(0x21);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->m_cfgId, ConfigId);
    EXPECT_EQ(a->m_ident1, quint32(description.size()) + 16);
    const int identityReads = areasA->descriptionBlocks();

    // Job 18: three blocks downloaded, stored, loaded and the device bound.
    run(CConfigJobs::JobDescription, a, {0, nullptr, a});
    EXPECT_EQ(last(CConfigJobs::NotifyDescription).second, recordValue(a));
    EXPECT_EQ(areasA->descriptionBlocks(), identityReads + 3);
    const QString name = a->GetDescriptionId() + ".dfg";
    QFile stored(common + "/" + name);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), description);
    // The second time only the identity block is read.
    run(CConfigJobs::JobDescription, a, {0, nullptr, a});
    EXPECT_EQ(last(CConfigJobs::NotifyDescription).second, recordValue(a));
    EXPECT_EQ(areasA->descriptionBlocks(), identityReads + 4);

    // Job 10: the page shows the device's values.
    auto page = std::make_shared<CfgPageJob>(Page);
    run(CConfigJobs::JobApplyPage, a, {0, page});
    EXPECT_EQ(last(CConfigJobs::NotifyPage).second, qint64(reinterpret_cast<quintptr>(page.get())));
    ASSERT_TRUE(store.Get(Page).has_value());
    EXPECT_NE(store.Get(Page)->find("name=\"v1\" value=\"300\""), std::string::npos);
    EXPECT_NE(store.Get(Page)->find("name=\"v2\" value=\"7\""), std::string::npos);

    // A posted change, applied by job 10, is written into the device.
    post("v1=1500\r\nv2=7\r\nb1=Apply Changes\r\n");
    run(CConfigJobs::JobApplyPage, a, {0, page});
    EXPECT_EQ(areasA->area(0x10), QByteArray::fromHex("05DC"));
    EXPECT_EQ(areasA->writes(0x10), 1);
    EXPECT_EQ(areasA->writes(0x11), 0);
    EXPECT_NE(store.Get(Page)->find("name=\"v1\" value=\"1500\""), std::string::npos);

    // The factory reset brings the device's factory data back.
    post("v1=1500\r\nv2=7\r\nb2=Reset ALL (factory settings)\r\n");
    run(CConfigJobs::JobApplyPage, a, {0, page});
    EXPECT_GE(areasA->resets(0x10), 1);
    EXPECT_EQ(areasA->area(0x10), QByteArray::fromHex("012C"));
    EXPECT_NE(store.Get(Page)->find("name=\"v1\" value=\"300\""), std::string::npos);

    // Job 21: device a's configuration copied into device b.
    CDeviceInfo *b = connect(0x22);
    ASSERT_NE(b, nullptr);
    run(CConfigJobs::JobApplyPage, a, {0, page});
    run(CConfigJobs::JobCopy, b, {0, nullptr, a});
    EXPECT_EQ(last(CConfigJobs::NotifyCopied).second, 1);
    EXPECT_EQ(areasB->area(0x10), QByteArray::fromHex("012C"));
    EXPECT_EQ(areasB->area(0x11), QByteArray::fromHex("07"));
}

TEST_F(ConfigJobsFixture, AnAreaReadOffTheWorkerThreadSendsNothing)
{
    // A form post checked on the user-interface thread may read an area not
    // loaded yet; only the worker's thread talks on the link.
    start();
    CDeviceInfo *a = connect(0x21);
    ASSERT_NE(a, nullptr);
    run(CConfigJobs::JobDescription, a, {0, nullptr, a});
    ModelLockGuard lock(model.lock());
    ASSERT_EQ(model.device(), jobs->cfgDevice(a));
    model.LoadAllAreas();
    EXPECT_FALSE(model.AllAreasLoaded());
    EXPECT_EQ(areasA->reads(0x10), 0);
    EXPECT_EQ(areasA->reads(0x11), 0);
}

// The cache is shared and named by what the device states: a stored file
// that fails the download's checks is set aside and downloaded anew.
TEST_F(ConfigJobsFixture, ADamagedCachedDescriptionIsSetAsideAndDownloadedAgain)
{
    start();
    CDeviceInfo *a = connect(0x21);
    ASSERT_NE(a, nullptr);
    run(CConfigJobs::JobDescription, a, {0, nullptr, a});
    const QString path = common + "/" + a->GetDescriptionId() + ".dfg";
    ASSERT_TRUE(QFile::exists(path));
    for (const QByteArray &damage : {QByteArray(description.size(), 'x'), QByteArray("short")}) {
        SCOPED_TRACE(damage.left(8).constData());
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(damage);
        }
        const int blocks = areasA->descriptionBlocks();
        run(CConfigJobs::JobDescription, a, {0, nullptr, a});
        EXPECT_EQ(last(CConfigJobs::NotifyDescription).second, recordValue(a));
        EXPECT_EQ(areasA->descriptionBlocks(), blocks + 3);
        QFile stored(path);
        ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
        EXPECT_EQ(stored.readAll(), description);
        QFile aside(path + ".damaged");
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), damage);
    }
}

TEST_F(ConfigJobsFixture, BadChecksumLeavesNoFile)
{
    start();
    areasA->setDescription(ConfigId, 0x12345678, FourthWord, description, 40);
    CDeviceInfo *a = connect(0x21);
    ASSERT_NE(a, nullptr);
    run(CConfigJobs::JobDescription, a, {0, nullptr, a});
    EXPECT_EQ(last(CConfigJobs::NotifyDescription).second, 0);
    EXPECT_TRUE(QDir(common).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QDir(user).entryList(QDir::Files).isEmpty());
}

TEST_F(ConfigJobsFixture, ConnectReportsTheBootLoader)
{
    start(DeviceState::BootLoader);
    CDeviceInfo *a = connect(0x21);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->m_kind, quint32(CDeviceInfo::KindBootLoader));
    EXPECT_EQ(last(CBusWorker::NotifyAdded).second, recordValue(a));
}

TEST_F(ConfigJobsFixture, DescriptionSizeLimits)
{
    start();
    CDeviceInfo *a = connect(0x21);
    ASSERT_NE(a, nullptr);
    // n = 32 (16 program bytes) is not downloaded; n = 33 is (and stored,
    // although one byte is no description file the model can load).
    struct Case
    {
        int programBytes;
        bool stored;
    };
    for (const Case &c : {Case{16, false}, Case{17, true}}) {
        QDir(common).removeRecursively();
        const QByteArray program(c.programBytes, 'x');
        const quint32 crc =
            DescriptionCrc32(reinterpret_cast<const quint8 *>(program.data()), program.size());
        areasA->setDescription(ConfigId, crc, FourthWord, program, 64);
        run(CConfigJobs::JobDescription, a, {0, nullptr, a});
        EXPECT_EQ(last(CConfigJobs::NotifyDescription).second, 0) << c.programBytes;
        EXPECT_EQ(QDir(common).entryList(QDir::Files).size(), c.stored ? 1 : 0) << c.programBytes;
    }
}

TEST_F(ConfigJobsFixture, DeviceWithoutSubCode40IsReadWith41)
{
    start();
    areasA->setDescriptionOnlyAlternate(true);
    CDeviceInfo *a = connect(0x21);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->m_cfgId, ConfigId);
    run(CConfigJobs::JobDescription, a, {0, nullptr, a});
    EXPECT_EQ(last(CConfigJobs::NotifyDescription).second, recordValue(a));
    EXPECT_EQ(QDir(common).entryList(QDir::Files).size(), 1);
}

TEST_F(ConfigJobsFixture, ZuxModePromptsForTheReaderOnceThenReachesItDirectly)
{
    start();
    worker->setSettings({false, true});
    const auto finished = [&] {
        int count = 0;
        for (const auto &n : host.noticesSeen())
            count += n.first == CBusWorker::NotifyJobFinished ? 1 : 0;
        return count;
    };
    // First contact: the prompt, the reader caught and marked as reached
    // directly (the device behind it, at 0x21, is looked for afterwards).
    // The job's end is told before the worker goes idle: a job queued at the
    // notice alone would be refused.
    devices.SetConnection(0x21, "COM9", 9600);
    ASSERT_TRUE(worker->QueueAndStart(CConfigJobs::JobConnect, {}, nullptr));
    ASSERT_TRUE(rig.events.until([&] { return finished() == 1 && !worker->IsBusy(); }));
    CDeviceInfo *root = devices.Lock();
    CDeviceInfo *reader = FindByAddressPath(QStringLiteral("21@COM9"), root);
    const quint32 flags = reader ? reader->m_flags : 0;
    devices.Unlock();
    ASSERT_NE(reader, nullptr);
    EXPECT_NE(flags & CConfigJobs::MarkDirect, 0u);

    const auto prompts = [&] {
        int count = 0;
        for (const auto &p : host.progress)
            count += p.text == "switch ZUx reader on now please" ? 1 : 0;
        return count;
    };
    EXPECT_EQ(prompts(), 1);
    EXPECT_FALSE(worker->talksDirectly()) << "the first contact goes through the reader";

    // Again with the marked record: it answers at once, so neither the
    // prompt nor the routing (whose wait would take 5 s here).
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(worker->QueueAndStart(CConfigJobs::JobConnect, {}, reader));
    ASSERT_TRUE(rig.events.until([&] { return finished() == 2 && !worker->IsBusy(); }));
    testsupport::printTime("second_connect_ms", timer.elapsed());
    EXPECT_EQ(prompts(), 1);
    EXPECT_TRUE(worker->talksDirectly()) << "no router put between the program and the reader";

    // The connection check ends with job 1; then the prompts are counted.
    worker->setSettings({false, false});
    ASSERT_TRUE(worker->QueueAndStart(CPortThread::JobCancel, {}, nullptr));
    ASSERT_TRUE(rig.events.until([&] { return worker->followUpJob() == 0 && !worker->IsBusy(); }));
    EXPECT_EQ(prompts(), 1);
}

// The ZUx connect asks the reader again after a pause until it answers; a
// port that stops meanwhile answers nothing ever again, so the wait ends at
// once instead of asking on for its full time.
TEST_F(ConfigJobsFixture, ZuxWaitForTheAnswerEndsAtOnceWhenThePortIsGone)
{
    start();
    worker->setSettings({false, true});
    // Shared with the hook, which the worker may still call after this body.
    struct Seen
    {
        QElapsedTimer timer;
        std::atomic<qint64> stoppedMs{-1}, endedMs{-1};
        std::atomic<quint64> stoppedClock{0}, endedClock{0};
    };
    auto seen = std::make_shared<Seen>();
    host.onProgress = [seen, control = rig.control.get(),
                       clock = &rig.workerClock](bool active, const QString &text) {
        if (active && text == QStringLiteral("wait for device answer") && seen->stoppedMs < 0) {
            control->Stop();
            seen->stoppedClock = clock->nowMs();
            seen->stoppedMs = seen->timer.elapsed();
        } else if (!active && text.isEmpty() && seen->stoppedMs >= 0 && seen->endedMs < 0) {
            // The wait's window goes as the connect returns.
            seen->endedClock = clock->nowMs();
            seen->endedMs = seen->timer.elapsed();
        }
    };
    devices.SetConnection(0x21, "COM9", 9600);
    seen->timer.start();
    ASSERT_TRUE(worker->QueueAndStart(CConfigJobs::JobConnect, {}, nullptr));
    ASSERT_TRUE(rig.events.until([&] { return seen->endedMs >= 0; }));
    testsupport::printTime("stop_to_end_ms", seen->endedMs - seen->stoppedMs);
    // Not one pause for another ask after the stop, on the worker's clock.
    EXPECT_LT(seen->endedClock - seen->stoppedClock, quint64(CConfigJobs::ZuxRetryMs));
}

TEST_F(ConfigJobsFixture, AnAddressChangeReconnectsWithTheDevicesIdentity)
{
    start();
    CDeviceInfo *a = connect(0x21);
    ASSERT_NE(a, nullptr);
    const QString id = a->GetDescriptionId();
    ASSERT_NE(id, QStringLiteral("00000000_00000000_00000000_00000000"));
    const quint32 configId = a->m_cfgId;
    ASSERT_NE(configId, 0u);
    devices.SetSelected(a);
    run(CBusWorker::JobAddress, a, {0x35});
    CDeviceInfo *root = devices.Lock();
    CDeviceInfo *moved = FindByAddressPath(QStringLiteral("35@COM9"), root);
    devices.Unlock();
    ASSERT_NE(moved, nullptr);
    // The reconnect is the configuration jobs' connect: it reads the
    // identity words again, so the device keeps its description.
    EXPECT_EQ(moved->m_cfgId, configId);
    EXPECT_EQ(moved->GetDescriptionId(), id);
}

// A copy into a device whose port does not open still answers (0x9014 with
// 0): the copy pages wait for it to go on with the next target.
TEST_F(ConfigJobsFixture, ACopyWhoseTargetPortDoesNotOpenReportsAFailure)
{
    start();
    CDeviceInfo *a = connect(0x21);
    ASSERT_NE(a, nullptr);
    auto *away = new CDeviceInfo(0x23, QStringLiteral("COM7"), 9600);
    away->m_type = 0x2046;
    away->m_serial = 0x1234;
    away->m_cfgId = ConfigId;
    CDeviceInfo *target = devices.Merge(away);
    if (target != away)
        delete away;
    run(CConfigJobs::JobCopy, target, {0, nullptr, a});
    ASSERT_TRUE(rig.events.until([&] { return last(CConfigJobs::NotifyCopied).second == 0; }));
}
