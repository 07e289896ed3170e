#include "CBusWorker.h"
#include "CDeviceList.h"
#include "WorkerFakes.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int FakeJob = 30;
constexpr int OtherJob = 31;
constexpr int PortJob = 40;

// The fakes, the clock and the worker's idle observer tell `events` of what
// they record; the tests (and the jobs they install, on the worker thread)
// wait on it for the state they need.
struct WorkerFixture : ::testing::Test
{
    static constexpr int DeadlineMs = 5000;
    testsupport::ThreadEventWait events;
    ManualWorkerClock clock{&events};
    FakePortControl port;
    RecordingHost host;
    CDeviceList devices;
    std::unique_ptr<CBusWorker> worker;

    void make(CBusWorker::Settings settings = {})
    {
        port.events = &events;
        host.events = &events;
        worker = std::make_unique<CBusWorker>(port, devices, &host, clock, settings);
        worker->setIdleObserver([this] { events.changed("worker idle"); });
    }
    void start(CBusWorker::Settings settings = {})
    {
        make(settings);
        ASSERT_TRUE(worker->StartThread());
    }
    bool until(const std::function<bool()> &pred) { return events.until(pred, DeadlineMs); }
    bool idle()
    {
        return until([&] { return !worker->IsBusy(); });
    }
    // On the worker thread, for a job that polls: until another thread has
    // asked it to end. That thread asks, then waits on the clock for the
    // worker to go idle; the start of that wait is the event.
    bool untilAskedToEnd(CBusWorker &w)
    {
        return until([&] { return w.cancelRequested(); });
    }
    void TearDown() override { worker.reset(); }
};

} // namespace

TEST_F(WorkerFixture, TheTenthEnqueueFails)
{
    make();
    worker->SetJobHandler(FakeJob, [](CBusWorker &, const JobData &) { return 0; });
    for (int i = 0; i < 9; ++i)
        EXPECT_TRUE(worker->Enqueue(FakeJob, {}, nullptr)) << i;
    EXPECT_FALSE(worker->Enqueue(FakeJob, {}, nullptr));
    EXPECT_EQ(worker->queuedCount(), 9);
}

TEST_F(WorkerFixture, WaitIdleRefusesANonPollingJobAndCancelsOneThatPolled)
{
    start();
    std::atomic<bool> release{false}, polling{false}, otherRan{false};
    std::atomic<int> pollsSeen{0};
    worker->SetJobHandler(FakeJob, [&](CBusWorker &w, const JobData &) {
        // Busy without asking for cancellation until the test lets it.
        if (!until([&] { return release.load(); }))
            return int(CPortThread::ResultFailed);
        polling = true;
        for (;;) {
            ++pollsSeen;
            if (w.PollCancel())
                return int(CPortThread::ResultCancelled);
            events.changed("polled");
            if (!untilAskedToEnd(w))
                return int(CPortThread::ResultFailed);
        }
    });
    worker->SetJobHandler(OtherJob, [&](CBusWorker &, const JobData &) {
        otherRan = true;
        events.changed("other job ran");
        return 0;
    });
    ASSERT_TRUE(worker->QueueAndStart(FakeJob, {}, nullptr));
    ASSERT_TRUE(worker->IsBusy()) << "busy from the start on";
    // The job never polled: a second job is refused at once.
    EXPECT_FALSE(worker->QueueAndStart(OtherJob, {}, nullptr));
    EXPECT_EQ(worker->queuedCount(), 0) << "the refused entry is dropped";
    release = true;
    events.changed("released");
    // `polling` is set just before the first poll: wait for the poll itself.
    ASSERT_TRUE(until([&] { return worker->interruptMark() == CPortThread::InterruptPolled; }));
    // Now it polls: the second job asks it to end, waits, and runs.
    EXPECT_TRUE(worker->QueueAndStart(OtherJob, {}, nullptr));
    EXPECT_TRUE(until([&] { return otherRan.load(); }));
    EXPECT_GT(pollsSeen.load(), 0);
    EXPECT_TRUE(idle());
}

TEST_F(WorkerFixture, CancelJobAlwaysAsksAndEndsTheJobAtItsNextPoll)
{
    start();
    std::atomic<bool> started{false};
    std::atomic<int> result{-1};
    worker->SetJobHandler(FakeJob, [&](CBusWorker &w, const JobData &) {
        started = true;
        events.changed("started");
        while (!w.PollCancel()) {
            if (!untilAskedToEnd(w))
                return int(CPortThread::ResultFailed);
        }
        result = int(CPortThread::ResultCancelled);
        return result.load();
    });
    ASSERT_TRUE(worker->QueueAndStart(FakeJob, {}, nullptr));
    ASSERT_TRUE(until([&] { return started.load(); }));
    EXPECT_TRUE(worker->QueueAndStart(CPortThread::JobCancel, {}, nullptr));
    EXPECT_EQ(result.load(), int(CPortThread::ResultCancelled));
    EXPECT_TRUE(idle());
}

TEST_F(WorkerFixture, FollowUpRunsEvery750msUntilJobOne)
{
    CBusWorker::Settings settings;
    settings.holdOpen = true;
    start(settings);
    std::mutex lock;
    std::vector<quint64> runs;
    worker->SetJobHandler(FakeJob, [](CBusWorker &, const JobData &) { return 0; });
    worker->SetJobHandler(CPortThread::FollowUpCheck, [&](CBusWorker &, const JobData &) {
        {
            std::lock_guard l(lock);
            runs.push_back(clock.nowMs());
        }
        events.changed("follow-up ran");
        return 0;
    });
    auto count = [&] {
        std::lock_guard l(lock);
        return runs.size();
    };
    ASSERT_TRUE(worker->QueueAndStart(FakeJob, {}, nullptr));
    ASSERT_TRUE(until([&] { return count() == 1 && clock.waiting() == 1; }));
    for (size_t n = 2; n <= 4; ++n) {
        ASSERT_TRUE(clock.advance(749));
        EXPECT_EQ(count(), n - 1) << "not before 750 ms";
        EXPECT_EQ(clock.waiting(), 1);
        ASSERT_TRUE(clock.advance(1));
        ASSERT_TRUE(until([&] { return count() == n && clock.waiting() == 1; }));
    }
    {
        std::lock_guard l(lock);
        for (size_t i = 1; i < runs.size(); ++i)
            EXPECT_EQ(runs[i] - runs[i - 1], 750u);
    }
    // While only the follow-up runs the worker counts as idle; job 1 ends it.
    EXPECT_FALSE(worker->IsBusy());
    ASSERT_TRUE(worker->QueueAndStart(CPortThread::JobCancel, {}, nullptr));
    ASSERT_TRUE(until([&] { return worker->followUpJob() == 0 && !worker->IsBusy(); }));
    const size_t stopped = count();
    EXPECT_EQ(clock.waiting(), 0);
    ASSERT_TRUE(clock.advance(3 * 750));
    EXPECT_EQ(count(), stopped);
}

TEST_F(WorkerFixture, AFailingFollowUpStops)
{
    CBusWorker::Settings settings;
    settings.holdOpen = true;
    start(settings);
    std::atomic<int> runs{0};
    worker->SetJobHandler(FakeJob, [](CBusWorker &, const JobData &) { return 0; });
    worker->SetJobHandler(CPortThread::FollowUpCheck, [&](CBusWorker &, const JobData &) {
        const int run = ++runs;
        events.changed("follow-up ran");
        return run < 2 ? 0 : int(CPortThread::ResultFailed);
    });
    ASSERT_TRUE(worker->QueueAndStart(FakeJob, {}, nullptr));
    ASSERT_TRUE(until([&] { return runs.load() == 1 && clock.waiting() == 1; }));
    ASSERT_TRUE(clock.advance(750));
    ASSERT_TRUE(until([&] { return runs.load() == 2; }));
    ASSERT_TRUE(clock.advance(5 * 750));
    EXPECT_EQ(runs.load(), 2);
}

TEST_F(WorkerFixture, ThePortStaysOpenOnlyForTheSameNameAndBaud)
{
    start();
    std::atomic<int> ran{0};
    worker->SetJobHandler(PortJob, [&](CBusWorker &, const JobData &) {
        ++ran;
        return 0;
    });
    worker->SetJobHandler(CBusWorker::JobNetworkSearch,
                          [](CBusWorker &, const JobData &) { return 0; });
    auto runJob = [&](int job) {
        ASSERT_TRUE(worker->QueueAndStart(job, {}, nullptr));
        ASSERT_TRUE(idle());
    };
    devices.SetConnection(0, "COM3", 9600);
    runJob(PortJob);
    EXPECT_EQ(port.opens.load(), 1);
    EXPECT_EQ(port.GetPortName(), "COM3");
    runJob(PortJob);
    EXPECT_EQ(port.opens.load(), 1) << "same name and baud: kept open";
    devices.SetConnection(0, "COM3", 19200);
    runJob(PortJob);
    EXPECT_EQ(port.opens.load(), 2);
    EXPECT_EQ(port.GetBaudRate(), 19200u);
    devices.SetConnection(0, "COM4", 19200);
    runJob(PortJob);
    EXPECT_EQ(port.opens.load(), 3);
    EXPECT_EQ(ran.load(), 4);
    // A port whose peer hung up is opened again by the next job.
    port.running = false;
    runJob(PortJob);
    EXPECT_EQ(port.opens.load(), 4);
    EXPECT_EQ(ran.load(), 5);
    // A job without the port closes the one left open.
    const int stops = port.stops.load();
    runJob(CBusWorker::JobNetworkSearch);
    // Closed after the job, when the worker is already idle.
    EXPECT_TRUE(until([&] { return port.stops.load() == stops + 1; })) << port.stops.load();
    EXPECT_FALSE(worker->portOpen());
}

TEST_F(WorkerFixture, APortThatDoesNotOpenSkipsTheJobWithABox)
{
    start();
    std::atomic<int> ran{0};
    worker->SetJobHandler(PortJob, [&](CBusWorker &, const JobData &) {
        ++ran;
        return 0;
    });
    port.openSucceeds = false;
    devices.SetConnection(0, "COM7", 38400);
    ASSERT_TRUE(worker->QueueAndStart(PortJob, {}, nullptr));
    ASSERT_TRUE(idle());
    EXPECT_EQ(ran.load(), 0);
    EXPECT_EQ(host.boxesSeen(), QStringList{"can't open port 'COM7' at 38400 Bd"});
    // The worker stays usable.
    port.openSucceeds = true;
    ASSERT_TRUE(worker->QueueAndStart(PortJob, {}, nullptr));
    ASSERT_TRUE(idle());
    EXPECT_EQ(ran.load(), 1);
}

TEST_F(WorkerFixture, APortThatOpensButDoesNotStartFailsTheJobAndLeavesTheWorkerUsable)
{
    start();
    std::atomic<int> ran{0};
    worker->SetJobHandler(PortJob, [&](CBusWorker &, const JobData &) {
        ++ran;
        return 0;
    });
    port.startFailures = 1;
    devices.SetConnection(0, "COM7", 38400);
    ASSERT_TRUE(worker->QueueAndStart(PortJob, {}, nullptr));
    ASSERT_TRUE(idle());
    EXPECT_EQ(ran.load(), 0);
    EXPECT_FALSE(worker->portOpen());
    EXPECT_EQ(host.boxesSeen(), QStringList{"can't open port 'COM7' at 38400 Bd"});
    ASSERT_TRUE(worker->QueueAndStart(PortJob, {}, nullptr));
    ASSERT_TRUE(idle());
    EXPECT_EQ(ran.load(), 1) << "the worker thread still runs jobs";
}

TEST_F(WorkerFixture, JobsWithoutAHandlerAreRefused)
{
    start();
    EXPECT_FALSE(worker->QueueAndStart(12, {}, nullptr));
    EXPECT_FALSE(worker->StartJob(0x8001, {}, false));
}

TEST_F(WorkerFixture, JobDataReachesTheHandlerTyped)
{
    start();
    struct Page : JobObject
    {
        int id = 42;
    };
    auto page = std::make_shared<Page>();
    std::atomic<int> seen{0};
    std::atomic<quint32> value{0};
    worker->SetJobHandler(FakeJob, [&](CBusWorker &, const JobData &data) {
        value = data.value;
        if (auto *p = dynamic_cast<Page *>(data.object.get()))
            seen = p->id;
        return 0;
    });
    ASSERT_TRUE(worker->QueueAndStart(FakeJob, {115200, page}, nullptr));
    ASSERT_TRUE(idle());
    EXPECT_EQ(value.load(), 115200u);
    EXPECT_EQ(seen.load(), 42);
    const auto notices = host.noticesSeen();
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.back(), std::make_pair(int(CBusWorker::NotifyJobFinished), qint64(0)));
}

TEST_F(WorkerFixture, ACopyJobCarriesItsSourceAndTargetRecords)
{
    start();
    auto *source = new CDeviceInfo(0x21, "COM3", 0);
    source->m_serial = 1;
    source->m_type = 0x10;
    auto *target = new CDeviceInfo(0x22, "COM3", 0);
    target->m_serial = 2;
    target->m_type = 0x10;
    ASSERT_EQ(devices.Merge(source), source);
    ASSERT_EQ(devices.Merge(target), target);
    std::atomic<CDeviceInfo *> seenSource{nullptr}, seenTarget{nullptr};
    std::atomic<bool> router{false};
    worker->SetJobHandler(CBusWorker::JobCopy, [&](CBusWorker &w, const JobData &data) {
        seenSource = data.record;
        seenTarget = w.jobRecord();
        router = w.IsRouterTarget();
        return 0;
    });
    ASSERT_TRUE(worker->QueueCopy(target, source));
    ASSERT_TRUE(idle());
    EXPECT_EQ(seenSource.load(), source);
    EXPECT_EQ(seenTarget.load(), target);
    EXPECT_TRUE(router.load());
    EXPECT_EQ(port.GetPortName(), "COM3") << "the target's port";
}

TEST_F(WorkerFixture, ParseRouteTable)
{
    make();
    const struct
    {
        const char *text;
        quint8 target;
        int result;
        const char *port;
        quint8 address;
        std::vector<quint8> hops; // from the port outwards
    } cases[] = {
        {"COM3", 0, 0, "COM3", 0, {}},
        {"05@COM3", 0, 0, "COM3", 0x05, {}},
        {"07@05@COM3", 0, 0, "COM3", 0x07, {0x05}},
        {"07@05@COM3", 0x21, 0, "COM3", 0, {0x05, 0x07}},
        {"3f@192.168.1.2:10001", 0, 0, "192.168.1.2:10001", 0x3F, {}},
        {"7@COM3", 0, 1, "", 0, {}},
        {"0G@COM3", 0, 1, "", 0, {}},
        {"05@@COM3", 0, 1, "", 0, {}},
        {"@COM3", 0, 1, "", 0, {}},
        {"", 0, 0, "", 0, {}},
    };
    for (const auto &c : cases) {
        worker->setJobPortName(QString());
        EXPECT_EQ(worker->ParseRoute(c.text, c.target), c.result) << c.text;
        if (c.result != 0)
            continue;
        EXPECT_EQ(worker->jobPortName(), c.port) << c.text;
        EXPECT_EQ(worker->routeAddress(), c.address) << c.text;
        ASSERT_EQ(worker->hopCount(), int(c.hops.size())) << c.text;
        for (size_t i = 0; i < c.hops.size(); ++i)
            EXPECT_EQ(worker->hopAddress(int(i)), c.hops[i]) << c.text;
        // The node is wrapped by the outermost hop, the hops chain to the link.
        CBusInterface *inner = worker->node().Wrapped();
        EXPECT_EQ(inner->GetLink(), &worker->link());
    }
}

namespace {

// The jobs that ran, in order; a test waits for a count (the time limit only
// ends a failing test).
struct RunLog
{
    std::mutex lock;
    std::condition_variable changed;
    std::vector<int> jobs;

    void record(int job)
    {
        {
            std::lock_guard l(lock);
            jobs.push_back(job);
        }
        changed.notify_all();
    }
    bool waitFor(size_t count)
    {
        std::unique_lock l(lock);
        return changed.wait_for(l, std::chrono::seconds(5), [&] { return jobs.size() >= count; });
    }
    std::vector<int> seen()
    {
        std::lock_guard l(lock);
        return jobs;
    }
};

// A gate a job waits at until the test opens it.
struct Gate
{
    std::mutex lock;
    std::condition_variable changed;
    bool open = false, reached = false;

    void pass()
    {
        std::unique_lock l(lock);
        reached = true;
        changed.notify_all();
        changed.wait(l, [&] { return open; });
    }
    bool waitReached()
    {
        std::unique_lock l(lock);
        return changed.wait_for(l, std::chrono::seconds(5), [&] { return reached; });
    }
    void release()
    {
        {
            std::lock_guard l(lock);
            open = true;
        }
        changed.notify_all();
    }
};

} // namespace

TEST_F(WorkerFixture, AJobQueuedWhileTheWorkerGoesIdleRuns)
{
    start();
    RunLog log;
    for (int job : {FakeJob, OtherJob})
        worker->SetJobHandler(job, [&log, job](CBusWorker &, const JobData &) {
            log.record(job);
            return 0;
        });
    // At the instant the worker has found its queue empty after FakeJob and
    // is about to go idle, another thread queues OtherJob (as the copy pages
    // queue the next target on 0x9014). That caller sees the worker busy and
    // leaves its entry to the worker.
    std::atomic<int> hookCalls{0};
    std::atomic<bool> queued{false}, sawBusy{false};
    worker->setBeforeIdleHook([&] {
        if (hookCalls.fetch_add(1) != 0)
            return;
        std::thread caller([&] {
            sawBusy = worker->IsBusy();
            queued = worker->QueueAndStartIfIdle(OtherJob, {}, nullptr);
        });
        caller.join();
    });
    ASSERT_TRUE(worker->QueueAndStartIfIdle(FakeJob, {}, nullptr));
    ASSERT_TRUE(log.waitFor(2)) << "the entry queued at that instant is stranded";
    EXPECT_TRUE(queued.load());
    EXPECT_TRUE(sawBusy.load());
    EXPECT_EQ(log.seen(), (std::vector<int>{FakeJob, OtherJob}));
    ASSERT_TRUE(idle());
    EXPECT_EQ(worker->queuedCount(), 0);
    EXPECT_EQ(hookCalls.load(), 2) << "OtherJob's end went idle the usual way";
}

TEST_F(WorkerFixture, AJobQueuedBehindOneThatEndsWithoutRunningStarts)
{
    // Job 1 and a job whose port does not open end without JobFinished; the
    // entry queued behind them starts all the same.
    const struct
    {
        int first;
        bool portOpens;
    } cases[] = {{CPortThread::JobCancel, true}, {PortJob, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.first);
        start();
        RunLog log;
        // The network search needs no port.
        worker->SetJobHandler(CBusWorker::JobNetworkSearch, [&log](CBusWorker &, const JobData &) {
            log.record(CBusWorker::JobNetworkSearch);
            return 0;
        });
        worker->SetJobHandler(PortJob, [&log](CBusWorker &, const JobData &) {
            log.record(PortJob);
            return 0;
        });
        port.openSucceeds = c.portOpens;
        ASSERT_TRUE(worker->Enqueue(c.first, {}, nullptr));
        ASSERT_TRUE(worker->Enqueue(CBusWorker::JobNetworkSearch, {}, nullptr));
        ASSERT_TRUE(worker->StartNextQueued(false));
        ASSERT_TRUE(log.waitFor(1));
        EXPECT_EQ(log.seen(), std::vector<int>{CBusWorker::JobNetworkSearch});
        EXPECT_TRUE(idle());
        EXPECT_EQ(worker->queuedCount(), 0);
        worker.reset();
        port.openSucceeds = true;
    }
}

TEST_F(WorkerFixture, QueueingBehindARunningJobNeverAsksItToEnd)
{
    start();
    Gate gate;
    std::atomic<bool> cancelled{false};
    RunLog log;
    worker->SetJobHandler(FakeJob, [&](CBusWorker &w, const JobData &) {
        w.PollCancel(); // it may be cancelled from here on
        gate.pass();
        cancelled = w.PollCancel();
        log.record(FakeJob);
        return 0;
    });
    worker->SetJobHandler(OtherJob, [&](CBusWorker &, const JobData &) {
        log.record(OtherJob);
        return 0;
    });
    ASSERT_TRUE(worker->QueueAndStartIfIdle(FakeJob, {}, nullptr));
    ASSERT_TRUE(gate.waitReached());
    EXPECT_TRUE(worker->QueueAndStartIfIdle(OtherJob, {}, nullptr));
    EXPECT_TRUE(worker->QueueCopy(nullptr, nullptr)) << "queued even without a handler yet";
    EXPECT_FALSE(worker->cancelRequested());
    EXPECT_EQ(worker->queuedCount(), 2);
    gate.release();
    ASSERT_TRUE(log.waitFor(2));
    EXPECT_FALSE(cancelled.load());
    EXPECT_EQ(log.seen(), (std::vector<int>{FakeJob, OtherJob}));
    // The copy has no handler here: refused and dropped, the worker idles.
    ASSERT_TRUE(idle());
    EXPECT_EQ(worker->queuedCount(), 0);
}

TEST_F(WorkerFixture, AJobStartedRightAfterIdleKeepsItsOwnRate)
{
    // With -holdopen the keep-alive runs after the worker went idle and
    // before the finished job's after-work: a job started from there keeps
    // the rate of its own entry.
    CBusWorker::Settings settings;
    settings.holdOpen = true;
    start(settings);
    RunLog log;
    std::atomic<quint32> rateSeen{0};
    worker->SetJobHandler(PortJob, [&](CBusWorker &w, const JobData &) {
        rateSeen = w.portControl().GetBaudRate();
        log.record(PortJob);
        return 0;
    });
    std::atomic<int> checks{0};
    worker->SetJobHandler(CPortThread::FollowUpCheck, [&](CBusWorker &, const JobData &) {
        if (checks.fetch_add(1) == 0) {
            std::thread caller([&] {
                devices.SetConnection(0, "COM3", 19200);
                worker->QueueAndStartIfIdle(PortJob, {}, nullptr);
            });
            caller.join();
        }
        return 0;
    });
    devices.SetConnection(0, "COM3", 9600);
    ASSERT_TRUE(worker->QueueAndStartIfIdle(PortJob, {}, nullptr));
    ASSERT_TRUE(log.waitFor(2));
    EXPECT_EQ(rateSeen.load(), 19200u);
    EXPECT_EQ(port.opens.load(), 2);
    worker.reset(); // the keep-alive goes on: end it while its handler's state lives
}

TEST(CNotifyPoster, KeepsAtMost256CharactersAndPostsEachText)
{
    RecordingHost host;
    CNotifyPoster poster;
    poster.setHost(&host);
    poster.SetText(QString(300, QLatin1Char('x')));
    EXPECT_EQ(poster.AcquireForRead(), QString(256, QLatin1Char('x')));
    EXPECT_FALSE(poster.posted());
    poster.SetText("connected");
    EXPECT_TRUE(poster.posted());
    EXPECT_EQ(host.statusPosts.load(), 2);
    EXPECT_EQ(poster.AcquireForRead(), "connected");
}

TEST(CStatusSink, RequestsCarryTheTextAndTheDelay)
{
    RecordingHost host;
    auto sink = std::make_shared<CStatusSink>(&host);
    sink->ShowAfter(750, "connecting to  10.0.0.2 : 2101");
    sink->PressCancel();
    EXPECT_EQ(sink->GetState(), CStatusSink::Cancelled);
    sink->Hide();
    ASSERT_EQ(host.progress.size(), 2u);
    EXPECT_TRUE(host.progress[0].active);
    EXPECT_EQ(host.progress[0].text, "connecting to  10.0.0.2 : 2101");
    EXPECT_EQ(host.progress[0].delayMs, 750);
    EXPECT_FALSE(host.progress[1].active);
    // Esc on a hidden sink does nothing.
    auto other = std::make_shared<CStatusSink>(&host);
    other->PressCancel();
    EXPECT_EQ(other->GetState(), CStatusSink::Running);
}

// Jobs queued before the worker thread runs start when it starts, in their
// order.
TEST_F(WorkerFixture, JobsQueuedBeforeTheThreadStartsRunWhenItStarts)
{
    make();
    RunLog log;
    for (int job : {FakeJob, OtherJob})
        worker->SetJobHandler(job, [&log, job](CBusWorker &, const JobData &) {
            log.record(job);
            return 0;
        });
    EXPECT_TRUE(worker->QueueAndStartIfIdle(FakeJob, {}, nullptr));
    EXPECT_TRUE(worker->QueueAndStartIfIdle(OtherJob, {}, nullptr));
    ASSERT_TRUE(worker->StartThread());
    ASSERT_TRUE(log.waitFor(2));
    EXPECT_EQ(log.seen(), (std::vector<int>{FakeJob, OtherJob}));
    EXPECT_TRUE(idle());
    EXPECT_EQ(worker->queuedCount(), 0);
}

// A worker stopped in the middle of a job is at rest and takes no more
// jobs: nobody waits for a job that no thread runs any more.
TEST_F(WorkerFixture, AWorkerStoppedInTheMiddleOfAJobIsAtRest)
{
    start();
    Gate gate;
    worker->SetJobHandler(FakeJob, [&](CBusWorker &, const JobData &) {
        gate.pass();
        return 0;
    });
    ASSERT_TRUE(worker->QueueAndStart(FakeJob, {}, nullptr));
    ASSERT_TRUE(gate.waitReached());
    std::thread stopper([&] { worker->StopThread(0); });
    // The stop asks the job to end and then waits for the thread: the job
    // that does not poll ends when the test lets it.
    ASSERT_TRUE(until([&] { return worker->cancelRequested() && clock.waiting() > 0; }));
    ASSERT_TRUE(clock.advance(CPortThread::IdlePollMs));
    gate.release();
    stopper.join();
    EXPECT_FALSE(worker->IsBusy());
    EXPECT_FALSE(worker->QueueAndStartIfIdle(FakeJob, {}, nullptr) && worker->IsBusy());
    EXPECT_TRUE(worker->WaitIdle(CPortThread::JobCancel, CPortThread::CancelWaitMs));
}
