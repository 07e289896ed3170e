#pragma once

#include "JobData.h"
#include "Transact.h"

#include <QString>

#include <map>
#include <memory>
#include <mutex>
#include <string>

class CBusWorker;
class CDeviceConfig;
class CDeviceInfo;
struct CfgDevice;
class WorkerHost;

// A page of the HTML view that a page job (10, 11) builds.
class CfgPageJob : public JobObject
{
public:
    explicit CfgPageJob(std::string name)
        : pageName(std::move(name))
    {}
    std::string pageName;
};

// The checksum of description programs: CRC-32 with the polynomial
// 0x0FC22F87, most significant bit first, start 0, no reflection, no final
// inversion.
quint32 DescriptionCrc32(const quint8 *bytes, std::size_t count, quint32 crc = 0);

// The jobs that work on one device's configuration, registered in the
// worker's job table, and the configuration model's one way to the device
// (the model's Transact is this object while it is installed). Every job
// that touches the model takes the worker's model use and the model's lock.
class CConfigJobs : public Transact
{
public:
    enum Job : int {
        JobConnect = 4,
        JobApplyPage = 10,
        JobBuildPage = 11,
        JobDescription = 18,
        JobBindModel = 20,
        JobCopy = 21,
    };
    enum Notify : int {
        NotifyPage = 0x9009,
        NotifyDescription = 0x900F,
        NotifyCopied = 0x9014,
    };
    // Transaction results.
    enum TransactResult : int { TransactOk = 0, TransactFailed = 5, TransactCancelled = 6 };
    static constexpr int ResultNoDescription = 40;
    static constexpr quint32 MinDescriptionSize = 33;
    static constexpr quint32 MaxDescriptionSize = 200000;
    static constexpr quint32 HeaderWords = 16; // the four identity words in front
    static constexpr quint32 BlockReplyMs = 500;
    static constexpr int ConnectWindowDelayMs = 500;
    static constexpr quint8 InfoArea = 0;
    static constexpr quint8 BlockSub = 0x40, BlockSubAlternate = 0x41;
    // ZUx mode (-zuxmode): the connection marks of a record the connect job
    // made, and the reader's prompt, its capture and the device behind it.
    static constexpr quint32 MarkDirect = 0x80000000u, MarkRouted = 0x40000000u;
    static constexpr quint32 ZuxCheckMs = 750;
    static constexpr quint32 ZuxPromptMs = 10000;
    static constexpr quint32 ZuxAnswerMs = 5000;
    // The pause between two asks while waiting for the ZUx reader's answer.
    static constexpr quint32 ZuxRetryMs = 100;
    static constexpr quint8 ZuxInnerAddress = 0x21;

    // The folders a downloaded description goes to: the common one, or the
    // user's when the common one cannot take it (and looked up in that order).
    struct Folders
    {
        QString common, user;
    };

    CConfigJobs(CBusWorker &worker, CDeviceConfig &model, WorkerHost *host, Folders folders);
    ~CConfigJobs() override;

    // Registers the jobs and becomes the model's transaction.
    void Install();

    // The model's view of a device record. The record is the one home of the
    // identity (the model's file loads write it there through the file-device
    // provider); the view copies it on every call and never writes it back.
    // The configuration image lives only in the view.
    CfgDevice *cfgDevice(CDeviceInfo *record);
    // The record whose model device that is; nullptr for none.
    CDeviceInfo *recordOf(const CfgDevice *device) const;

    // Transact (worker thread, while a job runs).
    bool LinkConnected() const override;
    bool Exchange(TransactRequest &request) override;
    int lastTransactResult() const { return m_lastTransact; }

    // Job 4: ConnectAndIdentify, in ZUx mode with the reader's prompt.
    int ConnectDevice();
    int ConnectAndIdentify();
    int DownloadDescription(const JobData &data);
    int ReadCfg(const JobData &data, bool apply);
    int SelectModelDevice();
    int WriteCfgToTargets(const JobData &data);

private:
    int askBlock(quint8 sub, quint16 block);
    QString storedDescription(const QString &name) const;
    // The cache is shared by every user of the machine and its file names
    // hold what the device states: a stored file counts only when it passes
    // the download's own checks (its size and its checksum). One that fails
    // is set aside ("<name>.damaged") so the description is downloaded anew.
    bool storedDescriptionHolds(const QString &path, quint32 size, quint32 checksum) const;
    void setAside(const QString &path) const;
    QString writeDescription(const QString &name, const QByteArray &bytes) const;
    bool selectRecord(CDeviceInfo *record);
    void notify(int code, qint64 value);

    CBusWorker &m_worker;
    CDeviceConfig &m_model;
    WorkerHost *m_host;
    Folders m_folders;
    int m_lastTransact = TransactOk;
    // The views live as long as the jobs: a record the list deletes while
    // the model has it selected leaves the model a valid view.
    std::map<CDeviceInfo *, std::unique_ptr<CfgDevice>> m_cfgDevices;
    mutable std::mutex m_cfgDevicesLock; // the map (a leaf: nothing is locked under it)
};
