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
// connection alive. The outcome goes out as 0x900D (the update state, and
// what is wrong with the update file when that ended it: `Outcome`) and the
// state into the program's exit code.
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
    // What is wrong with an update file; each ends the update as Failed.
    enum FileFault : int {
        FileFine = 0,
        FileUnreadable = 1,  // missing, or it cannot be opened
        FileEmpty = 2,       // found before the boot loader is asked
        FileNoRecord = 3,    // no line decodes to a record
        FileShortRecord = 4, // the first record has fewer than MinFirstRecord bytes
        FileLineTooLong = 5, // a line over updatefile::MaxLineChars characters
        FileReadError = 6,
    };
    // The outcome 0x900D carries: the state in the low byte, the file fault
    // in the next, then whether a record went to the boot loader, and the
    // line the fault was found on above them.
    struct Outcome
    {
        int state = Programmed;
        FileFault fault = FileFine;
        int line = 0;
        bool recordSent = false;

        qint64 value() const
        {
            return qint64(line) << 17 | qint64(recordSent) << 16 | qint64(fault) << 8 | state;
        }
        static Outcome fromValue(qint64 value)
        {
            return {int(value & 0xFF), FileFault((value >> 8) & 0xFF), int(value >> 17),
                    ((value >> 16) & 1) != 0};
        }
        // Faults found before the boot loader was asked leave the device as
        // it was; the others leave it in its boot loader.
        bool deviceUntouched() const { return fault == FileUnreadable || fault == FileEmpty; }
    };
    // What is wrong with the update file `file`, for the operator.
    static QString FileFaultText(FileFault fault, int line, const QString &file);

    static constexpr int NotifyUpdateResult = 0x900D;
    // A first record shorter than this programs nothing.
    static constexpr int MinFirstRecord = 3;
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
    int RunUpdate(const QString &path, bool rewrite, bool raiseBaud);
    // Ends an update that did not reach the boot loader.
    int EndUnstarted(const Outcome &outcome);
    // The state's line in the job log and the state into the exit code.
    void ReportState(int state);

    CBusWorker &m_worker;
    WorkerHost *m_host;
    std::function<void(int)> m_exitCode;
    std::atomic<bool> m_raiseBaud{false};
    // Whether the running update has reported its state (worker thread).
    bool m_stateReported = false;
};
