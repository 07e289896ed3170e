#pragma once

#include "JobData.h"
#include "OrderedMutex.h"
#include "WorkerClock.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class CommPortControl;
class WorkerHost;

// The worker thread: it waits for a job, opens the port the job needs (and
// keeps it open for a following job with the same port name and baud), runs
// the job, then runs the follow-up job every 750 ms while no other job comes
// and the follow-up succeeds.
//
// A running job ends early only when it polls (PollCancel) and finds the
// cancel request set; WaitIdle asks for that and waits only when the running
// job has polled at least once (jobs 0 and 1 always ask). The port's stop
// ends a job that waits on the port with CThreadExeption, which ends the
// thread (program end only).
//
// Locks: the worker lock (OrderedMutex::Worker) guards job number, job data,
// cancel request, interrupt mark, the target settings and the queue; the
// events (idle, job, stop) have their own leaf mutex and condition variable.
class CPortThread
{
public:
    enum Result : int {
        ResultDone = 0,
        ResultEndThread = 2,
        ResultNoHandler = 3,
        ResultFailed = 4,
        ResultBadData = 5,
        ResultCancelled = 7,
    };
    enum WaitAnswer : int { WaitStop = 0, WaitJob = 1, WaitTimeout = 0x102 };
    static constexpr int JobNone = 0;
    static constexpr int JobCancel = 1;
    static constexpr int FollowUpCheck = 0x8000;
    static constexpr int FollowUpBootLoader = 0x8001;
    static constexpr quint32 FollowUpPeriodMs = 750;
    static constexpr quint32 StartAnswerMs = 3000;
    static constexpr quint32 IdlePollMs = 50;
    static constexpr quint32 CancelWaitMs = 10000;
    static constexpr quint16 InterruptPolled = 0xFFFF;
    static constexpr int ProgressPollTimes = 15;
    static constexpr quint32 ProgressPollMs = 20;

    CPortThread(CommPortControl &port, WorkerHost *host, WorkerClock &clock);
    virtual ~CPortThread();
    CPortThread(const CPortThread &) = delete;
    CPortThread &operator=(const CPortThread &) = delete;

    bool StartThread();
    // 1 without a thread, 2 when it ended in time, 3 when it did not.
    virtual int StopThread(quint32 ms);
    // Asks the running job to end and waits up to `ms` (on the worker's
    // clock) for the worker to come to rest; true when it did (the
    // follow-up job is then cleared and the status line blanked).
    virtual bool CancelAndWait(quint32 ms);
    bool StartJob(int job, const JobData &data, bool force);
    // Takes the worker lock and releases it again before returning.
    bool WaitIdle(int job, quint32 ms);
    bool IsBusy() const;
    // True on the worker's own thread: only that thread talks on the link.
    bool IsWorkerThread() const { return m_threadId.load() == std::this_thread::get_id(); }
    bool PollCancel();
    // A cancel request is pending (without counting as the job's poll).
    bool cancelRequested() const
    {
        std::lock_guard lock(m_lock);
        return m_cancelRequest;
    }
    CommPortControl &portControl() { return m_port; }
    // The worker's clock: jobs wait on it (tests step it).
    WorkerClock &clock() const { return m_clock; }
    WorkerHost *host() const { return m_host; }
    quint16 interruptMark() const;
    int followUpJob() const { return m_followUp.load(); }
    void setFollowUpJob(int job) { m_followUp.store(job); }
    int followUpCount() const { return m_followUpCount.load(); }
    int exitCode() const { return m_exitCode.load(); }
    bool portOpen() const { return m_portOpen.load(); }

    virtual void SetStatus(const QString &text) { Q_UNUSED(text); }
    void ClearStatus() { SetStatus(QString()); }
    // "%u" in the text stands for the percent.
    void SetProgress(int done, int total, const QString &text = QString());
    void ClearProgress() { m_progress.store(0); }
    int progress() const { return m_progress.load(); }
    void ProgressWait(int done, int total);

    // The settings the next job takes (the queue sets them).
    void SetTarget(const QString &port, quint32 baud, quint8 address);
    QString jobPortName() const;
    quint32 jobBaud() const;
    void setJobBaud(quint32 baud);
    void setJobPortName(const QString &name);
    QString targetPortName() const;
    quint32 targetBaud() const;
    quint8 targetAddress() const;
    void setTargetBaud(quint32 baud);

    // The job log: shown nowhere; a log observer, when set, is told each line
    // on the worker's thread.
    virtual void LogLine(const QString &line);
    void setLogObserver(std::function<void(const QString &)> observer);

    // Told each time the worker goes idle, right after the idle event is
    // set, on the thread that made it idle (possibly with the worker lock
    // held): it must only queue. Tests wait for this event instead of
    // asking IsBusy() again and again.
    void setIdleObserver(std::function<void()> observer);

    // The time the thread may take to stop.
    virtual quint32 StopTimeout() const { return 5000; }

protected:
    virtual bool HasJob(int job) const = 0;
    virtual int RunJob(int job) = 0;
    virtual bool NeedsPort(int job) const { return job != 0 && job != 1; }
    virtual bool EndsFollowUp(int job) const
    {
        Q_UNUSED(job);
        return true;
    }
    virtual bool CanStart() { return true; }
    virtual int Run();
    virtual int OnThreadStart() { return 0; }
    virtual void OnThreadEnd() { ClearProgress(); }
    virtual void OnThreadExit();
    int WaitEvents(quint32 ms);
    virtual int PrepareJob();
    virtual bool JobFinished();
    virtual void AfterJob();
    virtual int PrepareTarget() { return 0; }
    // A job that ended before it ran: its port did not open.
    virtual void JobNotRun(int job) { Q_UNUSED(job); }
    int OpenPort();
    virtual int ClosePort();

    // Every start and every end of a job decides under the worker lock, so
    // "idle or busy" is one answer for a caller that queues a job and for
    // the worker thread that looks at its queue when a job ends.
    //
    // Called with the worker lock held: stores and signals the job.
    bool startJobLocked(int job, const JobData &data);
    // Called with the worker lock held (once, through `lock`): WaitIdle's
    // wait, which releases the lock while it sleeps. It returns with the
    // lock held; when it answers true the worker is idle, so the caller can
    // start its job before anyone else does.
    bool waitIdleLocked(std::unique_lock<OrderedMutex> &lock, int job, quint32 ms);
    // Called with the worker lock held, on the worker thread where a job
    // ended: starts the next job waiting for its turn; the base has none.
    virtual bool StartQueuedLocked() { return false; }
    // Called with the worker lock held, on the worker thread: another job
    // was started since this thread took the one it works on (the worker
    // went idle, or the queue started the next one).
    bool startedSinceLocked() const;
    // Called with the worker lock held: no job, the idle event signalled.
    void goIdleLocked();
    // A job ended: the next queued job starts, or else the worker goes idle.
    // True when it went idle.
    bool finishJob();
    void setIdle(bool idle);
    void signalJobEvent();
    // Up to `ms` on the worker's clock for the idle or the stop event.
    bool waitIdleEvent(quint32 ms);
    int runningJob() const;
    JobData jobData() const;

    CommPortControl &m_port;
    WorkerHost *m_host;
    WorkerClock &m_clock;
    mutable OrderedMutex m_lock{OrderedMutex::Worker, "worker"};

private:
    void threadMain();
    void setThreadReady();

    // Guarded by m_lock.
    QString m_jobPortName;
    quint32 m_jobBaud = 0;
    quint16 m_interruptMark = 0;
    bool m_cancelRequest = false;
    int m_job = 0;
    JobData m_jobData;
    quint64 m_starts = 0;     // jobs started
    quint64 m_takenStart = 0; // m_starts when the thread took its job
    QString m_targetPort;
    quint32 m_targetBaud = 0;
    quint8 m_targetAddress = 0;
    bool m_threadRuns = false; // a thread takes jobs

    std::atomic<bool> m_portOpen{false};
    std::atomic<int> m_followUp{0};
    std::atomic<int> m_followUpCount{0};
    std::atomic<int> m_finishedJob{0}; // the job AfterJob looks at
    std::atomic<int> m_progress{0};
    std::atomic<int> m_exitCode{0};
    std::thread m_thread;
    std::mutex m_threadLock; // the thread object
    std::atomic<std::thread::id> m_threadId{};

    // The events.
    mutable std::mutex m_eventLock;
    std::condition_variable m_eventCv;
    bool m_idleEvent = false;
    bool m_threadReady = false;           // the thread went idle or took its first job
    std::function<void()> m_idleObserver; // guarded by m_eventLock
    std::function<void(const QString &)> m_logObserver; // guarded by m_eventLock
    bool m_jobEvent = false;
    bool m_stopEvent = false;
};
