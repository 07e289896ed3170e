#pragma once

#include "JobData.h"

#include <QString>

#include <atomic>
#include <functional>

class CBusWorker;
class CBusNode;
class WorkerHost;

// The update file a firmware update job works with.
class UpdateFileJob : public JobObject
{
public:
    explicit UpdateFileJob(QString path)
        : m_path(std::move(path))
    {}
    QString path() const { return m_path; }

private:
    QString m_path;
};

// The firmware update through the device's boot loader: jobs 14 (a device
// that runs the file's version is not programmed) and 15 (it is), job 19
// (leave the boot loader) and the follow-up 0x8001 that keeps a boot-loader
// connection alive. The outcome goes out as 0x900D with the update state and
// into the program's exit code.
class CFirmwareUpdate
{
public:
    enum Job : int {
        JobUpdate = 14,
        JobUpdateAlways = 15,
        JobLeaveBootLoader = 19,
        FollowUpBootLoader = 0x8001,
    };
    enum State : int {
        Programmed = 0,
        NoBootLoader = 1,
        Refused = 2,
        SameVersion = 3,
        Failed = 4,
    };
    static constexpr int NotifyUpdateResult = 0x900D;
    static constexpr quint32 BootLoaderCatchMs = 10000;
    static constexpr quint8 UnsetAddress = 0x3F;
    static constexpr quint32 FastBaud = 115200;
    static constexpr quint32 KeepAliveMs = 2000;
    static constexpr int LeaveTries = 10;
    static constexpr quint32 LeaveReplyMs = 500;
    static constexpr quint32 ResetReplyMs = 500;

    CFirmwareUpdate(CBusWorker &worker, WorkerHost *host,
                    std::function<void(int state)> exitCode = {});
    void Install();

    int UpdateFirmware(const QString &path, bool rewrite, bool raiseBaud);
    int LeaveBootLoader();
    int BootLoaderKeepAlive();
    // Devices whose early applications report the file's version wrongly.
    static bool IsSameVersionException(const CBusNode &node);
    // The rate raise for the update (-SB, the Settings menu), read per job.
    void setRaiseBaud(bool raise) { m_raiseBaud.store(raise); }

private:
    CBusWorker &m_worker;
    WorkerHost *m_host;
    std::function<void(int)> m_exitCode;
    std::atomic<bool> m_raiseBaud{false};
};
