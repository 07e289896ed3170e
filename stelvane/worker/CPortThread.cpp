#include "CPortThread.h"

#include "AddressStrings.h"
#include "CThreadExeption.h"
#include "CommPortControl.h"
#include "WorkerHost.h"

CPortThread::CPortThread(CommPortControl &port, WorkerHost *host, WorkerClock &clock)
    : m_port(port)
    , m_host(host)
    , m_clock(clock)
{}

CPortThread::~CPortThread()
{
    // A derived worker stops the thread in its own destructor, while its
    // job handlers still exist; this one only catches a base left running.
    StopThread(StartAnswerMs);
}

// --- events ----------------------------------------------------------------

void CPortThread::setIdle(bool idle)
{
    std::function<void()> observer;
    {
        std::lock_guard lock(m_eventLock);
        m_idleEvent = idle;
        if (idle)
            observer = m_idleObserver;
    }
    m_eventCv.notify_all();
    if (observer)
        observer();
}

void CPortThread::setIdleObserver(std::function<void()> observer)
{
    std::lock_guard lock(m_eventLock);
    m_idleObserver = std::move(observer);
}

void CPortThread::LogLine(const QString &line)
{
    std::function<void(const QString &)> observer;
    {
        std::lock_guard lock(m_eventLock);
        observer = m_logObserver;
    }
    if (observer)
        observer(line);
}

void CPortThread::setLogObserver(std::function<void(const QString &)> observer)
{
    std::lock_guard lock(m_eventLock);
    m_logObserver = std::move(observer);
}

void CPortThread::signalJobEvent()
{
    {
        std::lock_guard lock(m_eventLock);
        m_jobEvent = true;
    }
    m_eventCv.notify_all();
}

bool CPortThread::IsBusy() const
{
    std::lock_guard lock(m_eventLock);
    return !m_idleEvent;
}

int CPortThread::WaitEvents(quint32 ms)
{
    std::unique_lock lock(m_eventLock);
    auto ready = [this] { return m_stopEvent || m_jobEvent; };
    if (ms == 0xFFFFFFFFu)
        m_clock.wait(m_eventCv, lock, ready);
    else if (!m_clock.waitFor(m_eventCv, lock, ms, ready))
        return WaitTimeout;
    if (m_stopEvent)
        return WaitStop;
    m_jobEvent = false; // an auto-reset event
    return WaitJob;
}

bool CPortThread::waitIdleEvent(quint32 ms)
{
    std::unique_lock lock(m_eventLock);
    return m_clock.waitFor(m_eventCv, lock, ms, [this] { return m_idleEvent || m_stopEvent; }) &&
           m_idleEvent;
}

// --- settings ----------------------------------------------------------------

void CPortThread::SetTarget(const QString &port, quint32 baud, quint8 address)
{
    std::lock_guard lock(m_lock);
    m_targetPort = port;
    m_targetBaud = baud;
    m_targetAddress = address;
}

QString CPortThread::jobPortName() const
{
    std::lock_guard lock(m_lock);
    return m_jobPortName;
}

quint32 CPortThread::jobBaud() const
{
    std::lock_guard lock(m_lock);
    return m_jobBaud;
}

void CPortThread::setJobBaud(quint32 baud)
{
    std::lock_guard lock(m_lock);
    m_jobBaud = baud;
}

void CPortThread::setJobPortName(const QString &name)
{
    std::lock_guard lock(m_lock);
    m_jobPortName = name;
}

QString CPortThread::targetPortName() const
{
    std::lock_guard lock(m_lock);
    return m_targetPort;
}

quint32 CPortThread::targetBaud() const
{
    std::lock_guard lock(m_lock);
    return m_targetBaud;
}

quint8 CPortThread::targetAddress() const
{
    std::lock_guard lock(m_lock);
    return m_targetAddress;
}

void CPortThread::setTargetBaud(quint32 baud)
{
    std::lock_guard lock(m_lock);
    m_targetBaud = baud;
}

int CPortThread::runningJob() const
{
    std::lock_guard lock(m_lock);
    return m_job;
}

JobData CPortThread::jobData() const
{
    std::lock_guard lock(m_lock);
    return m_jobData;
}

quint16 CPortThread::interruptMark() const
{
    std::lock_guard lock(m_lock);
    return m_interruptMark;
}

// --- thread ------------------------------------------------------------------

bool CPortThread::StartThread()
{
    if (!CanStart())
        return false;
    m_port.SignalSendComplete();
    {
        std::lock_guard lock(m_threadLock);
        if (m_thread.joinable())
            return !IsBusy();
        {
            std::lock_guard events(m_eventLock);
            m_stopEvent = false;
            m_threadReady = false;
        }
        {
            std::lock_guard lock(m_lock);
            m_threadRuns = true;
        }
        m_thread = std::thread([this] { threadMain(); });
    }
    // The start hand-over is no timed behaviour of the worker: it waits on
    // the real clock whatever clock the jobs run on. The thread is ready once
    // it went idle or took a job that was queued before it started.
    std::unique_lock lock(m_eventLock);
    return m_eventCv.wait_for(lock, std::chrono::milliseconds(StartAnswerMs),
                              [this] { return m_threadReady; });
}

void CPortThread::threadMain()
{
    m_threadId.store(std::this_thread::get_id());
    int code;
    try {
        code = Run();
    } catch (const CThreadExeption &e) {
        code = e.code();
    }
    m_exitCode.store(code);
    // A thread that ended, also in the middle of a job (stopped), leaves a
    // worker at rest that starts nothing more: a caller waiting for it, or
    // queueing behind it, is not kept waiting for a job that never ends.
    {
        std::lock_guard lock(m_lock);
        m_job = 0;
        m_threadRuns = false;
    }
    setIdle(true);
}

void CPortThread::setThreadReady()
{
    {
        std::lock_guard lock(m_eventLock);
        m_threadReady = true;
    }
    m_eventCv.notify_all();
}

int CPortThread::StopThread(quint32 ms)
{
    bool running;
    {
        std::lock_guard lock(m_threadLock);
        running = m_thread.joinable();
    }
    if (running)
        CancelAndWait(ms);
    // A job waiting on the port ends with CThreadExeption.
    m_port.Stop();
    {
        std::lock_guard lock(m_eventLock);
        m_stopEvent = true;
    }
    m_eventCv.notify_all();
    if (!running)
        return 1;
    // Threads are never killed: the stop event and the port's stop end every
    // wait of the worker, so joining ends. A thread that overruns its time
    // is reported (3) but still joined.
    const quint64 began = m_clock.nowMs();
    std::lock_guard lock(m_threadLock);
    m_thread.join();
    m_thread = std::thread();
    m_threadId.store(std::thread::id());
    return m_clock.nowMs() - began <= ms ? 2 : 3;
}

bool CPortThread::CancelAndWait(quint32 ms)
{
    if (!WaitIdle(JobCancel, ms))
        return false;
    // What job 1's handler does.
    m_followUp.store(0);
    ClearStatus();
    return true;
}

bool CPortThread::StartJob(int job, const JobData &data, bool force)
{
    {
        // Whether the worker is idle and the start are one step: a second
        // starter sees it busy.
        std::lock_guard lock(m_lock);
        if (force || !IsBusy())
            return startJobLocked(job, data);
    }
    if (job != JobNone)
        return false;
    {
        std::lock_guard lock(m_lock);
        m_job = 0;
        m_cancelRequest = true;
    }
    StopThread(StopTimeout());
    return true;
}

bool CPortThread::startJobLocked(int job, const JobData &data)
{
    if (!m_threadRuns || !HasJob(job))
        return false;
    m_job = job;
    m_jobData = data;
    ++m_starts;
    // The new job has not polled yet, and no one asked it to end.
    m_cancelRequest = false;
    m_interruptMark = 0;
    setIdle(false);
    signalJobEvent();
    return true;
}

bool CPortThread::WaitIdle(int job, quint32 ms)
{
    std::unique_lock lock(m_lock);
    return waitIdleLocked(lock, job, ms);
}

bool CPortThread::waitIdleLocked(std::unique_lock<OrderedMutex> &lock, int job, quint32 ms)
{
    const quint64 deadline = m_clock.nowMs() + ms;
    if (!IsBusy())
        return true;
    if (job > JobCancel && m_interruptMark <= job)
        return false; // the running job never polls: refused at once
    for (;;) {
        m_cancelRequest = true;
        lock.unlock();
        waitIdleEvent(IdlePollMs);
        lock.lock();
        // Asked under the lock: only then may the caller start its job.
        if (!IsBusy())
            return true;
        if (m_clock.nowMs() >= deadline)
            return false;
    }
}

void CPortThread::goIdleLocked()
{
    m_job = 0;
    setIdle(true);
}

bool CPortThread::startedSinceLocked() const
{
    return m_starts != m_takenStart;
}

bool CPortThread::finishJob()
{
    std::lock_guard lock(m_lock);
    if (StartQueuedLocked())
        return false;
    goIdleLocked();
    return true;
}

bool CPortThread::PollCancel()
{
    std::lock_guard lock(m_lock);
    m_interruptMark = InterruptPolled;
    return m_cancelRequest;
}

void CPortThread::SetProgress(int done, int total, const QString &text)
{
    const int percent = total == 0 || done > total ? 100 : done * 100 / total;
    m_progress.store(percent);
    if (!text.isEmpty()) {
        QString shown = text;
        shown.replace(QLatin1String("%u"), QString::number(percent));
        SetStatus(shown);
    }
}

void CPortThread::ProgressWait(int done, int total)
{
    int value = total != 0 && done < total ? done * 100 / total : 100;
    const int step = std::max(10, (100 - value) / 5);
    bool cancelled = false;
    for (;;) {
        value = std::min(value, 100);
        SetProgress(value, 100);
        for (int i = 0; i < ProgressPollTimes && !cancelled; ++i) {
            if (PollCancel()) {
                cancelled = true;
                break;
            }
            std::unique_lock lock(m_eventLock);
            m_clock.waitFor(m_eventCv, lock, ProgressPollMs, [this] { return m_stopEvent; });
        }
        if (cancelled || value >= 100)
            break;
        value += step;
    }
    ClearProgress();
}

int CPortThread::Run()
{
    {
        std::lock_guard lock(m_lock);
        m_interruptMark = 0;
    }
    OnThreadStart();
    // Jobs queued before the thread ran start now; otherwise it is idle.
    {
        std::lock_guard lock(m_lock);
        if (!StartQueuedLocked())
            goIdleLocked();
    }
    setThreadReady();
    for (;;) {
        {
            std::lock_guard lock(m_lock);
            m_cancelRequest = false;
            m_interruptMark = 0;
        }
        const int event = WaitEvents(0xFFFFFFFFu);
        int number;
        if (event == WaitStop) {
            {
                std::lock_guard lock(m_lock);
                m_job = 0;
            }
            m_followUp.store(0);
            OnThreadEnd();
            OnThreadExit();
            return 0;
        }
        {
            std::lock_guard lock(m_lock);
            number = m_job;
            m_takenStart = m_starts;
        }
        if (number == JobNone) {
            m_followUp.store(0);
            OnThreadEnd();
            OnThreadExit();
            return 0;
        }
        if (number == JobCancel) {
            m_followUp.store(0);
            finishJob(); // a job queued behind the cancel starts now
            continue;
        }
        {
            std::lock_guard lock(m_lock);
            m_jobBaud = m_targetBaud;
            m_jobPortName = m_targetPort;
        }
        m_finishedJob.store(number);
        if (EndsFollowUp(number))
            m_followUp.store(0);
        const int prepared = PrepareJob();
        if (prepared == 1) {
            m_followUp.store(0);
            JobNotRun(number);
            AfterJob();
            finishJob(); // a job queued behind this one starts now
            continue;
        }
        if (prepared > 1) {
            setIdle(true);
            OnThreadExit();
            return prepared;
        }
        int result = RunJob(number);
        m_followUpCount.store(0);
        if (JobFinished()) {
            while (m_followUp.load() != 0 && result == ResultDone) {
                result = RunJob(m_followUp.load());
                m_followUpCount.fetch_add(1);
                if (result == ResultEndThread) {
                    m_followUp.store(0);
                    OnThreadExit();
                    return ResultEndThread;
                }
                const int event = WaitEvents(FollowUpPeriodMs);
                if (event == WaitJob) {
                    signalJobEvent(); // the wait took it; the loop's wait needs it
                    break;
                }
                if (event != WaitTimeout)
                    break;
            }
        }
        AfterJob();
    }
}

void CPortThread::OnThreadExit()
{
    m_port.Stop();
    m_portOpen.store(false);
}

int CPortThread::PrepareJob()
{
    const int job = runningJob();
    const int prepared = PrepareTarget();
    if (prepared != 0)
        return prepared;
    bool needed = NeedsPort(job);
    // Compared after the target is prepared: the port name is then the port
    // part of the device's address path, so a device behind a router on the
    // open port does not reopen it. A port that stopped running (the peer
    // hung up) counts as closed and is opened again.
    if (needed && m_portOpen.load()) {
        if (m_port.GetPortName() == jobPortName() && m_port.GetBaudRate() == jobBaud() &&
            m_port.IsRunning())
            needed = false;
        else
            m_followUp.store(0);
    }
    if (needed) {
        const int opened = OpenPort();
        if (opened != 0)
            return opened;
    }
    m_port.ResetSentCount();
    return 0;
}

int CPortThread::OpenPort()
{
    const QString name = jobPortName();
    const quint32 baud = jobBaud();
    // A port that opens but does not start (the line hung up in between)
    // counts as a failed open: closed again, and the worker goes on.
    const bool opened = m_port.Open(name, baud);
    if (!opened || !m_port.Start()) {
        if (opened)
            m_port.Stop();
        // One box for one failure: the port's reason, when it has one,
        // goes into the worker's box.
        if (m_host) {
            // A network address has no rate: what failed is the connection.
            QString text =
                addressstrings::GetAddressKind(name) == addressstrings::KindNetwork
                    ? QStringLiteral("can't connect to '%1'").arg(name)
                    : QStringLiteral("can't open port '%1' at %2 Bd").arg(name).arg(baud);
            const QString reason = opened ? QString() : m_port.OpenFailure();
            if (!reason.isEmpty())
                text += QStringLiteral("\n\n") + reason;
            m_host->messageBox(text);
        }
        m_portOpen.store(false);
        return 1;
    }
    m_portOpen.store(true);
    return 0;
}

int CPortThread::ClosePort()
{
    m_portOpen.store(false);
    return m_port.Stop() ? 0 : 2;
}

bool CPortThread::JobFinished()
{
    return finishJob();
}

void CPortThread::AfterJob()
{
    if (m_portOpen.load() && !NeedsPort(m_finishedJob.load()))
        ClosePort();
    ClearProgress();
}
