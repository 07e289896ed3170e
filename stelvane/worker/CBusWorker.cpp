#include "CBusWorker.h"

#include "CDeviceList.h"
#include "CPortAbortSink.h"
#include "CStatusSink.h"
#include "CommPortControl.h"
#include "WorkerHost.h"

#include <mutex>

CBusWorker::CBusWorker(CommPortControl &port, CDeviceList &devices, WorkerHost *host,
                       WorkerClock &clock, Settings settings, BusAddressing *addressing,
                       BusClock *busClock)
    : CBusMaster(port, host, clock, addressing, busClock)
    , m_devices(devices)
{
    setSettings(settings);
    m_status.setHost(host);
    SetJobHandler(JobCancel, [](CBusWorker &w, const JobData &) {
        w.setFollowUpJob(0);
        w.SetStatus(QString());
        return int(ResultDone);
    });
    SetJobHandler(JobConnect, [](CBusWorker &w, const JobData &) { return w.ConnectJob(); });
    SetJobHandler(JobBaudRate, [](CBusWorker &w, const JobData &data) {
        // Esc cancels the bus wait.
        auto sink = std::make_shared<CPortAbortSink>(w.host(), w.link());
        sink->Show(QStringLiteral("change baudrate"));
        const int result = w.ChangeBaudJob(data.value);
        // A change the device did not confirm is the operator's to know:
        // the device may now listen at either rate.
        if (result == ResultFailed && w.host())
            w.host()->messageBox(QStringLiteral("baud rate change failed"));
        // The record follows only when it is the device that answered, on
        // this port; a record of another port keeps its rate.
        CDeviceInfo *record = w.m_record;
        if (result == ResultDone && record && record->IsDevice() &&
            record->m_address == w.node().Responder() &&
            record->GetPortName() == w.node().GetPortName()) {
            auto *update = new CDeviceInfo(*record);
            update->m_baud = w.portControl().GetBaudRate();
            w.AddOrUpdateDevice(update, false);
        }
        return result;
    });
    SetJobHandler(JobAddress, [](CBusWorker &w, const JobData &data) {
        auto sink = std::make_shared<CStatusSink>(w.host());
        sink->Show(QStringLiteral("change Kelvo address"));
        const int result = w.ChangeAddressJob(quint8(data.value));
        // Then, without job data, whatever handles job 4 now (the
        // configuration jobs read the identity words and merge with them).
        return result == ResultDone ? w.RunHandler(JobConnect, JobData{}) : result;
    });
    SetJobHandler(JobReset, [](CBusWorker &w, const JobData &) { return w.ResetJob(); });
    SetJobHandler(FollowUpCheck,
                  [](CBusWorker &w, const JobData &) { return w.CheckConnection(); });
}

CBusWorker::~CBusWorker()
{
    // Stopped here, while the job table still exists.
    StopThread(StartAnswerMs);
}

void CBusWorker::SetJobHandler(int job, JobHandler handler)
{
    std::lock_guard lock(m_lock);
    if (handler)
        m_handlers[job] = std::move(handler);
    else
        m_handlers.erase(job);
}

void CBusWorker::SetJobNotRunHandler(int job, JobNotRunHandler handler)
{
    std::lock_guard lock(m_lock);
    if (handler)
        m_notRunHandlers[job] = std::move(handler);
    else
        m_notRunHandlers.erase(job);
}

void CBusWorker::JobNotRun(int job)
{
    JobNotRunHandler handler;
    {
        std::lock_guard lock(m_lock);
        const auto it = m_notRunHandlers.find(job);
        if (it == m_notRunHandlers.end())
            return;
        handler = it->second;
    }
    handler(jobData());
}

bool CBusWorker::HasJob(int job) const
{
    std::lock_guard lock(m_lock);
    return m_handlers.count(job) != 0;
}

int CBusWorker::RunJob(int job)
{
    return RunHandler(job, jobData());
}

int CBusWorker::RunHandler(int job, const JobData &data)
{
    JobHandler handler;
    {
        std::lock_guard lock(m_lock);
        const auto it = m_handlers.find(job);
        if (it == m_handlers.end())
            return ResultNoHandler;
        handler = it->second;
    }
    return handler(*this, data);
}

bool CBusWorker::NeedsPort(int job) const
{
    switch (job) {
    case 0:
    case JobCancel:
    case 8:
    case JobNetworkSearch:
    case JobBindModel:
        return false;
    case JobApplyPage:
    case JobBuildPage:
        return !(m_record && (m_record->IsOffline() || m_record->IsFileEntry()));
    default:
        return true;
    }
}

bool CBusWorker::EndsFollowUp(int job) const
{
    switch (job) {
    case 0:
    case JobCancel:
    case 8:
    case 9:
        return true;
    case JobConnect:
        return false;
    default:
        return !m_zuxMode.load();
    }
}

void CBusWorker::postNotify(int code, qint64 value)
{
    if (m_host)
        m_host->postNotify(code, value);
}

CBusWorker::Entry CBusWorker::makeEntry(int job, const JobData &data, CDeviceInfo *device)
{
    Entry entry;
    entry.job = job;
    entry.data = data;
    entry.device = device;
    // Read under the list lock, the innermost one.
    CDeviceInfo *root = m_devices.Lock();
    Q_UNUSED(root);
    if (!device || device->IsTopLevel()) {
        entry.port = m_devices.GetConnectionPort();
        entry.baud = m_devices.GetConnectionBaud();
        entry.address = m_devices.GetConnectionAddress();
    } else {
        entry.port = device->m_portName;
        entry.baud = device->m_baud;
        entry.address = device->m_address;
    }
    m_devices.Unlock();
    return entry;
}

bool CBusWorker::pushLocked(Entry entry)
{
    const int next = (m_tail + 1) % QueueSlots;
    if (next == m_head)
        return false;
    m_queue[size_t(m_tail)] = std::move(entry);
    m_tail = next;
    return true;
}

bool CBusWorker::popLocked(Entry &entry)
{
    if (m_head >= QueueSlots)
        m_head = 0;
    if (m_head == m_tail)
        return false;
    entry = std::move(m_queue[size_t(m_head)]);
    m_queue[size_t(m_head)] = Entry();
    m_head = (m_head + 1) % QueueSlots;
    return true;
}

bool CBusWorker::Enqueue(int job, const JobData &data, CDeviceInfo *device)
{
    Entry entry = makeEntry(job, data, device);
    std::lock_guard lock(m_lock);
    return pushLocked(std::move(entry));
}

bool CBusWorker::BindModelAndWait()
{
    static constexpr quint32 BindIdleMs = 300;
    static constexpr quint32 BindWaitMs = 500;
    if (!WaitIdle(JobBindModel, BindIdleMs))
        return false;
    if (CDeviceInfo *selected = m_devices.GetSelectedDevice()) {
        if (QueueAndStartIfIdle(JobBindModel, {}, selected))
            waitIdleEvent(BindWaitMs);
    }
    return true;
}

bool CBusWorker::IsRouterTarget() const
{
    return m_node.Address() != 0 && m_record && m_record->m_address != 0 && m_record->m_type != 0;
}

int CBusWorker::queuedCount() const
{
    std::lock_guard lock(m_lock);
    return (m_tail - m_head + QueueSlots) % QueueSlots;
}

bool CBusWorker::StartNextQueued(bool force)
{
    std::unique_lock lock(m_lock);
    return startNextQueuedLocked(lock, force);
}

bool CBusWorker::startNextQueuedLocked(std::unique_lock<OrderedMutex> &lock, bool force)
{
    Entry entry;
    if (!popLocked(entry))
        return false;
    // Unless forced, a running job is asked to end (when it polls); the
    // entry is dropped when it does not end in time.
    if (!force && !waitIdleLocked(lock, entry.job, CancelWaitMs))
        return false;
    return startEntryLocked(entry, force);
}

bool CBusWorker::startEntryLocked(const Entry &entry, bool force)
{
    if (!force && IsBusy())
        return false;
    m_nextRecord = entry.device;
    SetTarget(entry.port, entry.baud, entry.address);
    return startJobLocked(entry.job, entry.data);
}

bool CBusWorker::StartQueuedLocked()
{
    // An entry without a handler is refused and dropped; the next one may
    // still start.
    Entry entry;
    while (popLocked(entry)) {
        if (startEntryLocked(entry, true))
            return true;
    }
    return false;
}

bool CBusWorker::QueueAndStart(int job, const JobData &data, CDeviceInfo *device)
{
    Entry entry = makeEntry(job, data, device);
    // Queued and taken in one hold of the lock: the worker thread, finishing
    // a job, cannot take this entry in between and leave the caller with
    // "not started".
    std::unique_lock lock(m_lock);
    return pushLocked(std::move(entry)) && startNextQueuedLocked(lock, false);
}

bool CBusWorker::QueueAndStartIfIdle(int job, const JobData &data, CDeviceInfo *device)
{
    Entry entry = makeEntry(job, data, device);
    std::unique_lock lock(m_lock);
    if (!pushLocked(std::move(entry)))
        return false;
    // A busy worker looks at its queue under this lock when its job ends
    // (finishJob), after this entry is in: it starts the entry then. An
    // idle one is started here; nobody else can start a job while the lock
    // is held, so the running job is never asked to end on our behalf.
    if (IsBusy())
        return true;
    return startNextQueuedLocked(lock, false);
}

void CBusWorker::setBeforeIdleHook(std::function<void()> hook)
{
    std::lock_guard lock(m_lock);
    m_beforeIdleHook = std::move(hook);
}

bool CBusWorker::CancelAndWait(quint32 ms)
{
    {
        std::lock_guard lock(m_lock);
        m_head = m_tail = 0;
        m_queue.fill(Entry());
    }
    return CBusMaster::CancelAndWait(ms);
}

bool CBusWorker::AddOrUpdateDevice(CDeviceInfo *record, bool quiet)
{
    if (!record)
        return false;
    CDeviceInfo *kept = m_devices.Merge(record);
    if (kept == record) {
        postNotify(NotifyAdded, recordValue(record));
        return true;
    }
    delete record;
    if (!quiet)
        postNotify(NotifyUpdated, recordValue(kept));
    return false;
}

CDeviceInfo *CBusWorker::AddFileRecord(const QString &path)
{
    return m_devices.AddFile(path);
}

int CBusWorker::PrepareTarget()
{
    CDeviceInfo *record;
    {
        std::lock_guard lock(m_lock);
        record = m_nextRecord;
    }
    m_record = record;
    const quint8 targetAddr = targetAddress();
    if (!record) {
        const int result = ParseRoute(targetPortName(), targetAddr);
        m_node.ClearIdentity();
        m_node.SetAddress(routeAddress() ? routeAddress() : targetAddr);
        setJobBaud(targetBaud());
        return result;
    }
    QString path;
    quint8 address;
    quint32 baud;
    int kind;
    quint32 serial, type;
    quint16 prg, second, ibl;
    {
        m_devices.Lock();
        path = record->m_portName;
        address = record->m_address;
        baud = record->m_baud;
        kind = record->m_kind <= CDeviceInfo::KindBootLoaderNoApplication ? int(record->m_kind) : 0;
        serial = record->m_serial;
        type = record->m_type;
        prg = kind == CBusNode::Application ? record->m_prgVersion : record->m_version2;
        second = kind == CBusNode::Application ? record->m_version2 : 0;
        ibl = record->m_iblVersion;
        m_devices.Unlock();
    }
    const int result = ParseRoute(path, address ? address : targetAddr);
    m_node.SetIdentity(address, kind, serial, quint16(type), prg, second, ibl);
    if (address == 0)
        m_node.SetAddress(routeAddress() ? routeAddress() : targetAddr);
    if (baud != 0)
        setJobBaud(baud);
    return result;
}

bool CBusWorker::JobFinished()
{
    {
        std::lock_guard lock(m_lock);
        if (StartQueuedLocked())
            return false; // the worker stays busy with the next entry
    }
    postNotify(NotifyJobFinished, 0);
    bool keepAlive = false;
    if ((m_zuxMode.load() || m_holdOpen.load()) && followUpJob() == 0) {
        setFollowUpJob(FollowUpCheck);
        keepAlive = true;
    }
    std::function<void()> hook;
    {
        std::lock_guard lock(m_lock);
        hook = m_beforeIdleHook;
    }
    if (hook)
        hook();
    std::lock_guard lock(m_lock);
    // A caller that queued a job since the look above saw the worker busy
    // and left the entry to this thread: it starts now, under the same lock
    // that caller took, instead of waiting for some later job.
    if (StartQueuedLocked()) {
        if (keepAlive)
            setFollowUpJob(0);
        return false;
    }
    goIdleLocked();
    return true;
}

void CBusWorker::AfterJob()
{
    // A baud change made by the job survives into the next one, unless a
    // job was started meanwhile (this runs after the worker went idle): that
    // job's target is its own.
    {
        std::lock_guard lock(m_lock);
        if (!startedSinceLocked())
            setTargetBaud(jobBaud());
    }
    CBusMaster::AfterJob();
}

int CBusWorker::ClosePort()
{
    const int result = CBusMaster::ClosePort();
    clearRoute();
    return result;
}

int CBusWorker::ConnectJob()
{
    if (GetVersion(m_node.Address()) != ResultDone) {
        postNotify(NotifyConnectFailed, ResultFailed);
        return ResultFailed;
    }
    AddOrUpdateDevice(new CDeviceInfo(m_node, 0, 0, 0, 0));
    return ResultDone;
}
