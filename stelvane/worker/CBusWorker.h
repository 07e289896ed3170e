#pragma once

#include "CBusMaster.h"
#include "CNotifyPoster.h"
#include "OrderedMutex.h"

#include <array>
#include <functional>
#include <map>

class CDeviceInfo;
class CDeviceList;

struct BusWorkerSettings
{
    bool holdOpen = false; // -holdopen
    bool zuxMode = false;  // -zuxmode
};

// The worker of the program: the job table, the job queue (a ring of 10
// entries, 9 usable), the status line, the model lock, and the bus jobs of
// its own (cancel, connect, baud rate, address, reset, the keep-alive check).
// The jobs of the configuration model, the searches and the firmware update
// are added with SetJobHandler; without a handler a job number is refused.
class CBusWorker : public CBusMaster
{
public:
    static constexpr int QueueSlots = 10;
    enum Job : int {
        JobConnect = 4,
        JobBaudRate = 5,
        JobAddress = 6,
        JobReset = 7,
        JobApplyPage = 10,
        JobBuildPage = 11,
        JobNetworkSearch = 17,
        JobBindModel = 20,
        JobCopy = 21,
    };
    enum Notify : int {
        NotifyJobFinished = 0x9002,
        NotifyAdded = 0x9004,
        NotifyUpdated = 0x9007,
        NotifyConnectFailed = 0x900E,
    };
    using Settings = BusWorkerSettings;
    using JobHandler = std::function<int(CBusWorker &worker, const JobData &data)>;

    CBusWorker(CommPortControl &port, CDeviceList &devices, WorkerHost *host,
               WorkerClock &clock = WorkerClock::system(), Settings settings = {},
               BusAddressing *addressing = nullptr, BusClock *busClock = nullptr);
    ~CBusWorker() override;

    void SetJobHandler(int job, JobHandler handler);
    // What a job reports when it ends without running (its port did not
    // open), for jobs whose callers wait for their answer.
    using JobNotRunHandler = std::function<void(const JobData &data)>;
    void SetJobNotRunHandler(int job, JobNotRunHandler handler);
    // Runs the handler registered for `job` on this thread, with `data`.
    int RunHandler(int job, const JobData &data);

    bool QueueAndStart(int job, const JobData &data, CDeviceInfo *device);
    bool QueueAndStartIfIdle(int job, const JobData &data, CDeviceInfo *device);
    bool Enqueue(int job, const JobData &data, CDeviceInfo *device);
    bool StartNextQueued(bool force);
    int queuedCount() const;
    // Before a document opens a file: the running job is asked to end
    // (when it polls) and the model is bound to the selected device (job
    // 20), waiting up to 500 ms for that. The answer of WaitIdle.
    bool BindModelAndWait();
    // One copy of the source device's configuration into the target (job 21).
    bool QueueCopy(CDeviceInfo *target, CDeviceInfo *source)
    {
        return QueueAndStartIfIdle(JobCopy, {0, nullptr, source}, target);
    }
    // Test seam: runs on the worker thread when a job has ended, its queue
    // was found empty and 0x9002 is posted, just before the worker decides
    // under its lock between a job queued meanwhile and going idle.
    void setBeforeIdleHook(std::function<void()> hook);
    // The node has a bus address and the job's record an address and a type.
    bool IsRouterTarget() const;
    bool CancelAndWait(quint32 ms) override;

    // Merges a record found on the bus: 0x9004 when the list kept it, else
    // the record is deleted and 0x9007 posted for the node kept (unless
    // quiet). True when the list kept the given record.
    bool AddOrUpdateDevice(CDeviceInfo *record, bool quiet = false);
    CDeviceInfo *AddFileRecord(const QString &path);
    // Queues a notification to the user interface.
    void postNotify(int code, qint64 value);

    void SetStatus(const QString &text) override { m_status.SetText(text); }
    CNotifyPoster &statusLine() { return m_status; }
    CDeviceList &devices() { return m_devices; }
    CDeviceInfo *jobRecord() const { return m_record; }
    Settings settings() const { return {m_holdOpen.load(), m_zuxMode.load()}; }
    void setSettings(Settings settings)
    {
        m_holdOpen.store(settings.holdOpen);
        m_zuxMode.store(settings.zuxMode);
    }

    // The worker's own connect job, which the configuration jobs' connect
    // handler builds on.
    int ConnectJob();

protected:
    bool HasJob(int job) const override;
    int RunJob(int job) override;
    bool NeedsPort(int job) const override;
    bool EndsFollowUp(int job) const override;
    int PrepareTarget() override;
    bool JobFinished() override;
    bool StartQueuedLocked() override;
    void AfterJob() override;
    void JobNotRun(int job) override;
    int ClosePort() override;

private:
    struct Entry
    {
        int job = 0;
        JobData data;
        CDeviceInfo *device = nullptr;
        QString port;
        quint32 baud = 0;
        quint8 address = 0;
    };

    // The entry takes port, baud and address from the device list's
    // connection or from the device (under the list lock).
    Entry makeEntry(int job, const JobData &data, CDeviceInfo *device);
    // The queue, under the worker lock.
    bool pushLocked(Entry entry);
    bool popLocked(Entry &entry);
    bool startNextQueuedLocked(std::unique_lock<OrderedMutex> &lock, bool force);
    bool startEntryLocked(const Entry &entry, bool force);

    CDeviceList &m_devices;
    std::atomic<bool> m_holdOpen{false}, m_zuxMode{false};
    CNotifyPoster m_status;
    std::map<int, JobHandler> m_handlers;
    std::map<int, JobNotRunHandler> m_notRunHandlers;
    // Guarded by the worker lock.
    std::array<Entry, QueueSlots> m_queue;
    int m_head = 0, m_tail = 0;
    CDeviceInfo *m_nextRecord = nullptr;
    std::function<void()> m_beforeIdleHook;
};
