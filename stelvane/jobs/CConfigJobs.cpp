/*
 * Connects the configuration model to the bus worker. Install registers the job handlers and makes
 * this object the model's transaction, so requests the model raises during a job come back through
 * Exchange to the worker's node. Records of the device list are mirrored as CfgDevice objects,
 * which the model selects by address. The description job fetches or finds the description file,
 * loads it into the model and selects the device; page and copy jobs then work on the selected
 * device. Jobs hold the model's lock while they use the model, and outcomes are posted to the host
 * as notifications.
 */
#include "CConfigJobs.h"

#include "CBusWorker.h"
#include "CDeviceConfig.h"
#include "CDeviceInfo.h"
#include "CDeviceList.h"
#include "CPortAbortSink.h"
#include "CfgDevice.h"
#include "WorkerHost.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace {
constexpr quint32 DescriptionPolynomial = 0x0FC22F87;
constexpr quint8 IdentifyCommand = 2;
constexpr quint8 ConfigCommand = 9;
} // namespace

// Works from the highest bit down, with no reflection and no final inversion. From crc 0, the
// single byte 0x01 is placed as 0x01000000, seven shifts make it 0x80000000, and the eighth shifts
// that bit out and leaves the polynomial, 0x0FC22F87. As the result is the bare register, it can
// be passed in again as crc to go on with the next bytes.
quint32 DescriptionCrc32(const quint8 *bytes, std::size_t count, quint32 crc)
{
    for (std::size_t i = 0; i < count; ++i) {
        crc ^= quint32(bytes[i]) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ DescriptionPolynomial : crc << 1;
    }
    return crc;
}

CConfigJobs::CConfigJobs(CBusWorker &worker, CDeviceConfig &model, WorkerHost *host,
                         Folders folders)
    : m_worker(worker)
    , m_model(model)
    , m_host(host)
    , m_folders(std::move(folders))
{}

CConfigJobs::~CConfigJobs()
{
    // The handlers capture this and must be gone before the object is. Connecting has to work
    // without a model too, so that job gets the worker's own ConnectJob back afterwards.
    for (int job : {int(JobConnect), int(JobApplyPage), int(JobBuildPage), int(JobDescription),
                    int(JobBindModel), int(JobCopy)})
        m_worker.SetJobHandler(job, nullptr);
    m_worker.SetJobHandler(JobConnect,
                           [](CBusWorker &w, const JobData &) { return w.ConnectJob(); });
    // The model holds a plain pointer to this transaction and to a CfgDevice owned by
    // m_cfgDevices. Both are dropped under the model's lock, before the members are destroyed.
    ModelLockGuard lock(m_model.lock());
    m_model.SetTransact(nullptr);
    m_model.ForgetDevice();
}

void CConfigJobs::Install()
{
    {
        // The transaction is set before the handlers, so the first page job already finds it. The
        // block ends the lock before the worker is called.
        ModelLockGuard lock(m_model.lock());
        m_model.SetTransact(this);
    }
    m_worker.SetJobHandler(JobConnect,
                           [this](CBusWorker &, const JobData &) { return ConnectDevice(); });
    m_worker.SetJobHandler(
        JobApplyPage, [this](CBusWorker &, const JobData &data) { return ReadCfg(data, true); });
    m_worker.SetJobHandler(
        JobBuildPage, [this](CBusWorker &, const JobData &data) { return ReadCfg(data, false); });
    m_worker.SetJobHandler(JobDescription, [this](CBusWorker &, const JobData &data) {
        return DownloadDescription(data);
    });
    m_worker.SetJobHandler(JobBindModel,
                           [this](CBusWorker &, const JobData &) { return SelectModelDevice(); });
    m_worker.SetJobHandler(
        JobCopy, [this](CBusWorker &, const JobData &data) { return WriteCfgToTargets(data); });
    // A copy whose target's port did not open failed: the copy pages wait
    // for its answer to go on with the next target.
    m_worker.SetJobNotRunHandler(JobCopy, [this](const JobData &) { notify(NotifyCopied, 0); });
}

void CConfigJobs::notify(int code, qint64 value)
{
    if (m_host)
        m_host->postNotify(code, value);
}

CfgDevice *CConfigJobs::cfgDevice(CDeviceInfo *record)
{
    if (!record)
        return nullptr;
    std::lock_guard lock(m_cfgDevicesLock);
    // The first request for a record creates its slot, later ones reuse it. The object sits behind
    // a unique_ptr, so its address stays the same when the map grows; selectRecord and recordOf
    // compare that address. The fields are copied again on each call, so changes to the record
    // reach the model's device as well.
    auto &slot = m_cfgDevices[record];
    if (!slot)
        slot = std::make_unique<CfgDevice>();
    CfgDevice &d = *slot;
    d.serialNumber = record->m_serial;
    d.deviceType = quint16(record->m_type);
    d.programVersion = record->m_prgVersion;
    d.configId = record->m_cfgId;
    d.descriptionId = record->GetDescriptionId().toStdString();
    d.portName = record->GetPortName().toStdString();
    d.fileEntry = record->IsFileEntry();
    return &d;
}

CDeviceInfo *CConfigJobs::recordOf(const CfgDevice *device) const
{
    std::lock_guard lock(m_cfgDevicesLock);
    // The map is keyed by record, so the way back is a search by address; a device not created by
    // cfgDevice gives null.
    for (const auto &[record, d] : m_cfgDevices)
        if (d.get() == device)
            return record;
    return nullptr;
}

bool CConfigJobs::selectRecord(CDeviceInfo *record)
{
    CfgDevice *device = cfgDevice(record);
    if (!device)
        return false;
    // A device already selected is not selected again; cfgDevice has just refreshed its fields in
    // place, so the model sees the new values anyway.
    if (m_model.device() == device)
        return true;
    return m_model.SelectDevice(device);
}

// --- the model's transaction

bool CConfigJobs::LinkConnected() const
{
    return m_worker.portOpen();
}

// True means that a reply came, even a refusal, whose code is then in r.status; false means there
// was none. received and status are preset, so each early return leaves them defined.
// m_lastTransact is finer: it becomes TransactOk only for an accepted reply and stays
// TransactFailed for a refusal.
bool CConfigJobs::Exchange(TransactRequest &r)
{
    CBusNode &node = m_worker.node();
    r.received = 0;
    r.status = CBusNodeBase::NoReply;
    // The node and the link are the worker thread's: a request from another
    // thread (a form post checked on the user-interface thread reading an
    // area not loaded yet) would interleave its frames with a job's.
    if (!m_worker.IsWorkerThread()) {
        m_lastTransact = TransactFailed;
        return false;
    }
    if (m_worker.link().IsCancelled()) {
        m_lastTransact = TransactCancelled;
        return false;
    }
    m_lastTransact = TransactFailed;
    if (r.requestLength < 1 || r.requestLength > 0xFFFF || !r.request ||
        !node.SendCommand(r.request, int(r.requestLength)))
        return false;
    const int result = node.WaitResult(r.timeoutMs);
    if (result == CBusNodeBase::NoReply || result == CBusNodeBase::Cancelled)
        return false;
    r.status = quint32(result);
    // Result 0 is acceptance. For the identify command the results '/' and '4' also count as
    // answers with data, so their bytes are read like those of a success.
    const bool ok =
        result == 0 || (r.request[0] == IdentifyCommand && (result == '/' || result == '4'));
    if (!ok)
        return true; // a reply, but a refusal: the model reads the status
    // The capacity is capped before the cast, so a large size_t cannot turn negative as an int.
    // With 20 bytes waiting and room for 8, only 8 are read.
    const int count =
        std::min(node.Remaining(), int(std::min<std::size_t>(r.replyCapacity, 0x7FFFFFFF)));
    if (count > 0 && r.reply)
        r.received = std::size_t(std::max(0, node.ReadBytes(r.reply, count)));
    m_lastTransact = TransactOk;
    return true;
}

// --- job 4

int CConfigJobs::ConnectDevice()
{
    if (!m_worker.settings().zuxMode)
        return ConnectAndIdentify();
    CBusNode &node = m_worker.node();
    // A reader this program reached before may still be on: no prompt.
    bool marked = false;
    if (CDeviceInfo *record = m_worker.jobRecord()) {
        m_worker.devices().Lock();
        marked = (record->m_flags & (MarkDirect | MarkRouted)) != 0;
        m_worker.devices().Unlock();
    }
    // The bus is asked only when the record carries a mark. An unmarked reader gets the prompt
    // without the check, a marked one only if it does not answer.
    const bool prompt = !marked || node.IdentifyRetry(ZuxCheckMs, 1) == CBusNode::Unknown;
    if (prompt) {
        // The reader is held in its boot loader while the operator switches
        // it on, so it stays there and passes frames on.
        auto sink = std::make_shared<CPortAbortSink>(m_host, m_worker.link());
        sink->Show(QStringLiteral("switch ZUx reader on now please"));
        node.ConnectBootLoader(ZuxPromptMs);
    }
    // ConnectAndIdentify, which reports its own failures, is not reached on this path, so the
    // failure is posted here.
    if (m_worker.PrintConnection(node, true) == CBusNode::Unknown) {
        notify(CBusWorker::NotifyConnectFailed, CPortThread::ResultFailed);
        return CPortThread::ResultFailed;
    }
    const int result = ConnectAndIdentify();
    // The reader itself answered, so it becomes the router and the node moves on to the device
    // inside. The order matters: node.Address() must still be the reader's when the route is set
    // up.
    if (prompt && m_worker.talksDirectly()) {
        m_worker.RouteThroughRouter(node.Address());
        node.SetAddress(ZuxInnerAddress);
    }
    auto sink = std::make_shared<CPortAbortSink>(m_host, m_worker.link());
    sink->Show(QStringLiteral("wait for device answer"));
    // Asked again after a pause on the worker's clock until it answers; a
    // port that no longer runs answers nothing, so the wait ends at once.
    WorkerClock &clock = m_worker.clock();
    const quint64 deadline = clock.nowMs() + ZuxAnswerMs;
    CBusLink &link = m_worker.link();
    std::mutex pauseLock;
    std::condition_variable pause;
    // The version is asked at least once. What this loop finds does not change the job's result,
    // which remains that of ConnectAndIdentify above.
    while (m_worker.GetVersion(node.Address()) != CPortThread::ResultDone && link.IsRunning() &&
           !link.IsCancelled()) {
        const quint64 now = clock.nowMs();
        if (now >= deadline)
            break;
        std::unique_lock lock(pauseLock);
        // The pause is cut to the time left, so the last one ends at the deadline, and a cancel
        // ends it early. The mutex and condition are local because the clock needs something to
        // wait on.
        clock.waitFor(pause, lock, std::min<quint64>(ZuxRetryMs, deadline - now),
                      [&link] { return link.IsCancelled(); });
    }
    return result;
}

int CConfigJobs::ConnectAndIdentify()
{
    CBusNode &node = m_worker.node();
    // Esc cancels the bus wait; a quick connect shows no window.
    auto sink = std::make_shared<CPortAbortSink>(m_host, m_worker.link());
    sink->ShowAfter(ConnectWindowDelayMs, QStringLiteral("connect to device"));
    m_worker.SetStatus(QStringLiteral("connect to device"));
    const int result = m_worker.GetVersion(node.Address());
    if (result == CPortThread::ResultDone) {
        quint32 a = 0, b = 0, c = 0;
        const quint32 cfgId = node.ReadInfoIds(&a, &b, &c);
        auto *record = new CDeviceInfo(node, cfgId, a, b, c);
        // These are the marks ConnectDevice looks for when it decides whether the operator must be
        // prompted.
        if (m_worker.settings().zuxMode)
            record->m_flags |= m_worker.talksDirectly() ? MarkDirect : MarkRouted;
        m_worker.AddOrUpdateDevice(record);
    } else {
        notify(CBusWorker::NotifyConnectFailed, result);
    }
    m_worker.ClearStatus();
    return result;
}

// --- job 18

int CConfigJobs::askBlock(quint8 sub, quint16 block)
{
    // The block number goes out low byte first: block 0x0102 is sent as 02 01. On result 0 the
    // reply stays in the node, and the caller reads it from there; a failed send is reported like
    // a missing reply.
    CBusNode &node = m_worker.node();
    const quint8 request[] = {ConfigCommand, InfoArea, sub, quint8(block & 0xFF),
                              quint8(block >> 8)};
    if (!node.SendCommand(request, int(sizeof request)))
        return CBusNodeBase::NoReply;
    return node.WaitResult(BlockReplyMs);
}

QString CConfigJobs::storedDescription(const QString &name) const
{
    // The common folder wins over the user's when both hold the file. An empty folder setting is
    // skipped, as QDir would take it for the current directory.
    for (const QString &folder : {m_folders.common, m_folders.user}) {
        if (folder.isEmpty())
            continue;
        const QString path = QDir(folder).filePath(name);
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

bool CConfigJobs::storedDescriptionHolds(const QString &path, quint32 size, quint32 checksum) const
{
    // The limits are checked before HeaderWords is subtracted. The device's size counts those on
    // top of the file's content, so the file must be exactly that much shorter.
    if (size < MinDescriptionSize || size >= MaxDescriptionSize)
        return false;
    QFile file(path);
    const qint64 expected = qint64(size) - HeaderWords;
    if (!file.open(QIODevice::ReadOnly) || file.size() != expected)
        return false;
    // One byte more than expected is asked for, so a file that has grown since the size check is
    // refused too.
    const QByteArray bytes = file.read(expected + 1);
    return bytes.size() == expected &&
           DescriptionCrc32(reinterpret_cast<const quint8 *>(bytes.constData()),
                            std::size_t(bytes.size())) == checksum;
}

void CConfigJobs::setAside(const QString &path) const
{
    // QFile::rename does not overwrite, so an earlier set-aside file is removed first. If renaming
    // fails, the file is deleted, so that storedDescription does not find it again.
    const QString aside = path + QStringLiteral(".damaged");
    QFile::remove(aside);
    if (!QFile::rename(path, aside))
        QFile::remove(path);
}

QString CConfigJobs::writeDescription(const QString &name, const QByteArray &bytes) const
{
    // Same order as the lookup; the user's folder is tried when the common one cannot be made or
    // written. QSaveFile puts the file under its name only on commit, so a broken write leaves no
    // partial description there.
    for (const QString &folder : {m_folders.common, m_folders.user}) {
        if (folder.isEmpty() || !QDir().mkpath(folder))
            continue;
        const QString path = QDir(folder).filePath(name);
        QSaveFile file(path);
        if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
            return path;
    }
    return {};
}

int CConfigJobs::DownloadDescription(const JobData &data)
{
    CBusNode &node = m_worker.node();
    CDeviceInfo *record = data.record ? data.record : m_worker.jobRecord();
    int code = 0;
    QString path;

    const quint32 id = node.ReadInfo(false);
    quint8 sub = BlockSub;
    int r = askBlock(sub, 1);
    // Only an unknown command leads to the other sub-command; other errors end the job. The one
    // that worked is kept in sub for the later blocks.
    if (r == CBusNodeBase::UnknownCommand) {
        sub = BlockSubAlternate;
        r = askBlock(sub, 1);
    }
    if (r != 0) {
        // Block 1 starts with 17 bytes: a status byte and four 32-bit values. The reads in this
        // condition consume the status and the id, so the reads below must follow in exactly this
        // order: size, checksum, fourth.
        code = r;
    } else if (node.Remaining() < 17 || node.ReadU8() != 0 || node.ReadU32() != id) {
        code = ResultNoDescription;
    } else {
        const quint32 size = node.ReadU32();
        const quint32 checksum = node.ReadU32();
        const quint32 fourth = node.ReadU32();
        const QString name =
            FormatDescriptionId(id, size, checksum, fourth) + QStringLiteral(".dfg");
        path = storedDescription(name);
        if (!path.isEmpty() && !storedDescriptionHolds(path, size, checksum)) {
            setAside(path);
            path.clear();
        }
        if (path.isEmpty()) {
            if (size < MinDescriptionSize || size >= MaxDescriptionSize) {
                code = ResultNoDescription;
            } else {
                QByteArray buffer;
                const int total = int(size - HeaderWords);
                buffer.reserve(total);
                quint16 block = 1;
                auto sink = std::make_shared<CStatusSink>(m_host);
                sink->Show(QStringLiteral("download description file"));
                m_worker.SetStatus(QStringLiteral("download description file"));
                for (;;) {
                    // What is left of block 1 after its header is already content. The cap at
                    // total drops surplus bytes: with 10 bytes missing and 64 waiting, 10 are
                    // taken. Block 1 may hold nothing but the header, which is why the check for
                    // an empty block starts with block 2.
                    const int take = std::min(node.Remaining(), total - int(buffer.size()));
                    if (take > 0) {
                        const qsizetype at = buffer.size();
                        buffer.resize(at + take);
                        node.ReadBytes(reinterpret_cast<quint8 *>(buffer.data() + at), take);
                    }
                    const QString text =
                        QString::asprintf("download description file %3.0f%%",
                                          100.0 * double(buffer.size()) / double(total));
                    m_worker.SetStatus(text);
                    sink->Show(text);
                    if (buffer.size() >= total) {
                        if (DescriptionCrc32(reinterpret_cast<const quint8 *>(buffer.constData()),
                                             std::size_t(buffer.size())) != checksum) {
                            code = ResultNoDescription;
                            break;
                        }
                        path = writeDescription(name, buffer);
                        if (path.isEmpty())
                            code = ResultNoDescription;
                        break;
                    }
                    // A block that carries nothing would loop for ever.
                    if (take <= 0 && block > 1) {
                        code = ResultNoDescription;
                        break;
                    }
                    if (m_worker.PollCancel()) {
                        code = CPortThread::ResultCancelled;
                        break;
                    }
                    ++block;
                    r = askBlock(sub, block);
                    if (r != 0) {
                        code = r;
                        break;
                    }
                    // Later blocks carry only a status byte ahead of their content.
                    if (node.Remaining() < 1 || node.ReadU8() != 0) {
                        code = ResultNoDescription;
                        break;
                    }
                }
                m_worker.ClearStatus();
            }
        }
    }
    if (code == 0) {
        ModelLockGuard lock(m_model.lock());
        const std::string descriptionId =
            record ? record->GetDescriptionId().toStdString() : std::string();
        // The file is loaded before the record is selected. Without a record the job still loads
        // the file but reports failure, since there is no device to select.
        if (m_model.LoadFile(QDir::toNativeSeparators(path).toStdString(), 0, descriptionId) == 0 ||
            !record || !selectRecord(record))
            code = ResultNoDescription;
    }
    // The outcome travels in the notification, 0 for a failure; the job itself ends as done either
    // way, even after a cancel.
    notify(NotifyDescription, code == 0 ? recordValue(record) : 0);
    return CPortThread::ResultDone;
}

// --- jobs 10, 11, 20, 21

int CConfigJobs::ReadCfg(const JobData &data, bool apply)
{
    // An object of another type, or none, gives null; the job then posts 0 and ends with
    // ResultBadData.
    auto *page = dynamic_cast<CfgPageJob *>(data.object.get());
    bool ok = false;
    if (page) {
        ModelLockGuard lock(m_model.lock());
        if (apply) {
            CDeviceInfo *record = m_worker.jobRecord();
            // Only applying switches the model to the job's device; building a page uses the
            // device selected before.
            if (record && record->IsDevice())
                selectRecord(record);
            ok = m_model.ApplyAndBuildPage(page->pageName);
        } else {
            ok = m_model.BuildPage(page->pageName, false);
        }
    }
    // The page's address tells the receiver which request is answered.
    notify(NotifyPage, ok ? qint64(reinterpret_cast<quintptr>(page)) : 0);
    return ok ? CPortThread::ResultDone : CPortThread::ResultBadData;
}

int CConfigJobs::SelectModelDevice()
{
    ModelLockGuard lock(m_model.lock());
    if (CDeviceInfo *record = m_worker.jobRecord())
        selectRecord(record);
    return CPortThread::ResultDone;
}

int CConfigJobs::WriteCfgToTargets(const JobData &data)
{
    CDeviceInfo *target = m_worker.jobRecord();
    const QString text = QStringLiteral("write CFG to %1").arg(CDeviceInfo::GetPathText(target));
    auto sink = std::make_shared<CPortAbortSink>(m_host, m_worker.link());
    sink->Show(text);
    m_worker.SetStatus(text);
    bool ok = false;
    if (target && data.record) {
        ModelLockGuard lock(m_model.lock());
        CfgDevice *source = cfgDevice(data.record);
        // The target must be selected first, and if that fails nothing is copied. source cannot be
        // null here, because data.record was checked above.
        ok = selectRecord(target) && m_model.CopyConfigurationFrom(*source);
    }
    m_worker.ClearStatus();
    // Posted on failure as well, since the copy pages wait for an answer before they take the next
    // target.
    notify(NotifyCopied, ok ? 1 : 0);
    return CPortThread::ResultDone;
}
