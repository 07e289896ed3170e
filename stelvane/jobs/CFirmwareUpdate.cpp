/*
 * Sends an update file record by record to a device's boot loader and reports how that ended.
 * Install ties the jobs to the worker; an update job calls UpdateFirmware, which wraps RunUpdate
 * so that a stop by exception still yields a state. RunUpdate checks the file, connects, may raise
 * the baud rate, sends the records, restores the rate, then resets the device or sets the
 * keep-alive as follow-up job. ReportState and UpdateFirmware share m_stateReported, which is
 * cleared when an update starts.
 */
#include "CFirmwareUpdate.h"

#include "CBootNode.h"
#include "CBusWorker.h"
#include "CStatusSink.h"
#include "CThreadExeption.h"
#include "CommPortControl.h"
#include "UpdateFile.h"
#include "WorkerHost.h"

#include <QFile>

#include <algorithm>

using updatefile::UpdateFileReader;

namespace {

constexpr quint8 KeepAliveCommand = 0x3F;
constexpr int RecordTries = 3;
// The second record is sent with a try count of 1 and repeated by the loop in RunUpdate, so that
// each answer is judged there.
constexpr int SecondRecordAttempts = 3;
// Highest first: the loop stops at the first rate not above the target, so a target of 38400 tries
// 115200 and 57600 only.
constexpr quint32 RaisedRates[] = {115200, 57600, 38400};
constexpr quint16 ExceptionTypes[] = {0x203F, 0x204C};
constexpr quint16 ExceptionVersionBelow = 0x0102;
constexpr quint8 StillAnswering[] = {0x20, '/', '4'};

// Indexed directly by State, so the order must follow the enum and a new state needs an entry. An
// empty text writes no log line.
const char *const kStateTexts[] = {"programming successful\r\n", "", "programming refused\r\n",
                                   "no update required\r\n", "programming failure\r\n"};

// Results after which the next record may be sent. On the second record RunUpdate looks at '4'
// itself first, since there it can end the update.
bool goesOn(int result)
{
    return result == 0 || result == '/' || result == '4';
}

// The low byte is printed in hex: 0x0102 gives v1.02 and 0x010A gives v1.0A.
QString versionText(quint16 version)
{
    return QString::asprintf("v%u.%02X", unsigned(version >> 8), unsigned(version & 0xFF));
}

} // namespace

CFirmwareUpdate::CFirmwareUpdate(CBusWorker &worker, WorkerHost *host,
                                 std::function<void(int)> exitCode)
    : m_worker(worker)
    , m_host(host)
    , m_exitCode(std::move(exitCode))
{}

void CFirmwareUpdate::Install()
{
    // The handlers capture this object, so it must outlive their use. rewrite is fixed per
    // handler, while m_raiseBaud is read when a job runs.
    const auto update = [this](bool rewrite) {
        return [this, rewrite](CBusWorker &, const JobData &data) {
            const auto file = std::dynamic_pointer_cast<UpdateFileJob>(data.object);
            if (!file)
                return int(CPortThread::ResultBadData);
            return UpdateFirmware(file->path(), rewrite, m_raiseBaud.load());
        };
    };
    m_worker.SetJobHandler(JobUpdate, update(false));
    m_worker.SetJobHandler(JobUpdateAlways, update(true));
    // An update whose port did not open did not start either: the page
    // waiting for its outcome gets one.
    for (const int job : {JobUpdate, JobUpdateAlways})
        m_worker.SetJobNotRunHandler(job, [this](const JobData &) {
            EndUnstarted({NoBootLoader, FileFine, 0});
        });
    m_worker.SetJobHandler(JobLeaveBootLoader,
                           [this](CBusWorker &, const JobData &) { return LeaveBootLoader(); });
    m_worker.SetJobHandler(FollowUpBootLoader,
                           [this](CBusWorker &, const JobData &) { return BootLoaderKeepAlive(); });
}

// Both tests must hold: type 0x203F with version 0x0101 is an exception, with 0x0102 it is not.
bool CFirmwareUpdate::IsSameVersionException(const CBusNode &node)
{
    const bool type = std::find(std::begin(ExceptionTypes), std::end(ExceptionTypes),
                                node.deviceType()) != std::end(ExceptionTypes);
    return type && node.applicationVersion() < ExceptionVersionBelow;
}

// A value outside the enum, which the cast in Outcome::fromValue can produce, gives the empty
// string just as FileFine does.
QString CFirmwareUpdate::FileFaultText(FileFault fault, int line, const QString &file)
{
    const QString quoted = QLatin1Char('\'') + file + QLatin1Char('\'');
    switch (fault) {
    case FileFine:
        break;
    case FileUnreadable:
        return QStringLiteral("%1 can not be opened").arg(quoted);
    case FileEmpty:
        return QStringLiteral("%1 is empty").arg(quoted);
    case FileNoRecord:
        return QStringLiteral("%1 holds no update record").arg(quoted);
    case FileShortRecord:
        return QStringLiteral("the first record of %1 (line %2) has fewer than %3 bytes")
            .arg(quoted)
            .arg(line)
            .arg(MinFirstRecord);
    case FileLineTooLong:
        return QStringLiteral("line %1 of %2 is longer than %3 characters")
            .arg(line)
            .arg(quoted)
            .arg(updatefile::MaxLineChars);
    case FileReadError:
        return QStringLiteral("%1 could not be read at line %2").arg(quoted).arg(line);
    }
    return QString();
}

void CFirmwareUpdate::ReportState(int state)
{
    // Set first, so an exception after this point does not make UpdateFirmware report Failed on
    // top of this state.
    m_stateReported = true;
    if (kStateTexts[state][0] != 0)
        m_worker.LogLine(QLatin1String(kStateTexts[state]));
    if (m_exitCode)
        m_exitCode(state);
}

// ResultDone only says that the job ran to its end; the outcome is in the notification, where
// FileEmpty with Failed packs to 0x204.
int CFirmwareUpdate::EndUnstarted(const Outcome &outcome)
{
    if (outcome.state != Programmed)
        ReportState(outcome.state);
    m_worker.ClearStatus();
    m_worker.ClearProgress();
    m_worker.postNotify(NotifyUpdateResult, outcome.value());
    return CPortThread::ResultDone;
}

int CFirmwareUpdate::UpdateFirmware(const QString &path, bool rewrite, bool raiseBaud)
{
    m_stateReported = false;
    try {
        return RunUpdate(path, rewrite, raiseBaud);
    } catch (const CThreadExeption &) {
        // The worker was stopped in the middle of the update (the operator
        // terminated the job, or the program's stop signal came): the update
        // failed, and the program's exit code says so.
        if (!m_stateReported)
            ReportState(Failed);
        // Thrown on so that the worker still sees the stop.
        throw;
    }
}

int CFirmwareUpdate::RunUpdate(const QString &path, bool rewrite, bool raiseBaud)
{
    QFile file(path);
    // A file that cannot be used ends the update before the boot loader is
    // asked: the device keeps running as it is.
    if (!file.open(QIODevice::ReadOnly))
        return EndUnstarted({Failed, FileUnreadable, 0});
    if (file.size() == 0)
        return EndUnstarted({Failed, FileEmpty, 0});
    const qint64 total = std::max<qint64>(1, file.size());
    // Thousandths of the file: 5000 of 20000 bytes give 250, which showProgress prints as 25.0%.
    const auto progress = [total](qint64 done) { return int(done * 1000 / total); };
    m_worker.portControl().ResetSentCount();
    m_worker.SetProgress(0, 1000);
    // Esc does not stop an update: a plain window, not an abort sink.
    auto sink = std::make_shared<CStatusSink>(m_host);
    sink->Show(QStringLiteral("connect to boot loader"));
    CBootNode boot(m_worker.node());
    m_worker.SetStatus(QStringLiteral("Try to connect to Kelvo device"));
    // A boot loader without an application is accepted too, so a device that has none can still be
    // programmed.
    const int kind = boot.ConnectBootLoader(BootLoaderCatchMs);
    if (kind != CBusNode::BootLoaderRuns && kind != CBusNode::BootLoaderNoApplication)
        return EndUnstarted({NoBootLoader, FileFine, 0});
    boot.ChangeAddressIfUnset(UnsetAddress);

    // A faster rate for the update on the node next to the link: the device
    // itself, or the router nearest the port for a routed device (the
    // device behind it keeps the router's rate on its own line).
    const quint32 target = m_worker.targetBaud();
    CBusNode &rateNode = boot.InnermostNode();
    quint32 raised = 0;
    if (raiseBaud && target < FastBaud) {
        // The first rate the node accepts is kept. If it accepts none, raised stays 0 and there is
        // nothing to restore later.
        for (quint32 rate : RaisedRates) {
            if (rate <= target)
                break;
            sink->Show(QStringLiteral("try to increase baudrate to %1 Bd").arg(rate));
            if (rateNode.ChangeBaudRate(rate)) {
                raised = rate;
                break;
            }
        }
    }

    m_worker.SetStatus(
        QString::asprintf("Update of Device %04X/%u  PRG:", unsigned(boot.deviceType()),
                          unsigned(boot.serialNumber())) +
        versionText(boot.applicationVersion()) + QStringLiteral("  HW:") +
        versionText(boot.secondVersion()) + QStringLiteral("  IBL:") +
        versionText(boot.updaterVersion()));
    // True for an address such as 0x20, whose low four bits are zero. Then word is loaded with
    // each later record's own address before the send.
    const bool noAddress = (boot.Address() & 0x0F) == 0;
    const bool exception = IsSameVersionException(boot);
    Outcome outcome;
    int &state = outcome.state;
    bool programmed = false;
    UpdateFileReader reader(file);
    const auto showProgress = [&] {
        const int done = progress(reader.position());
        m_worker.SetProgress(done, 1000);
        sink->Show(QString::asprintf("update progress: %5.1f%%", done / 10.0));
    };
    // A file that does not give every record whole stops the update as
    // failed: an over-long line is never cut, a read error never taken for
    // the file's end.
    const auto fileFault = [&](FileFault fault) {
        outcome.state = Failed;
        outcome.fault = fault;
        outcome.line = reader.line();
    };

    QByteArray record;
    quint16 word = 0;
    // The first record is handled apart from the loop: it has a minimum length, and a bad answer
    // to it always means Refused, while later records can also end as Failed.
    switch (reader.NextRecord(&record)) {
    case UpdateFileReader::Record:
        // A file without a usable first record programs nothing: a failure,
        // so the operator sees that the device was not updated.
        if (record.size() < MinFirstRecord)
            fileFault(FileShortRecord);
        break;
    case UpdateFileReader::EndOfFile:
        fileFault(FileNoRecord);
        break;
    case UpdateFileReader::FileError:
        fileFault(FileReadError);
        break;
    case UpdateFileReader::LineTooLong:
        fileFault(FileLineTooLong);
        break;
    }
    if (state == Programmed) {
        const auto *bytes = reinterpret_cast<const quint8 *>(record.constData());
        outcome.recordSent = true;
        if (!goesOn(boot.SendUpdateRecord(bytes, int(record.size()), &word, RecordTries)))
            state = Refused;
        showProgress();
        bool second = true;
        while (state == Programmed) {
            const UpdateFileReader::Result next = reader.NextRecord(&record);
            if (next == UpdateFileReader::EndOfFile) {
                // The one place that sets programmed: the end of the file is reached only if the
                // records before it were accepted.
                programmed = true;
                break;
            }
            if (next == UpdateFileReader::FileError) {
                fileFault(FileReadError);
                break;
            }
            if (next == UpdateFileReader::LineTooLong) {
                fileFault(FileLineTooLong);
                break;
            }
            const auto *data = reinterpret_cast<const quint8 *>(record.constData());
            const int count = int(record.size());
            // Bytes 2 and 3, low byte first: 0x34, 0x12 give 0x1234. A record under 4 bytes gives
            // 0 instead of a read past its end.
            const quint16 address = count >= 4 ? quint16(data[2] | data[3] << 8) : 0;
            if (noAddress)
                word = address;
            int result = 0;
            if (second) {
                second = false;
                bool accepted = false;
                // 0 and '/' accept the record, '4' is decided below, and another result is tried
                // again. After the third attempt the last result chooses between Refused and
                // Failed.
                for (int attempt = 0; attempt < SecondRecordAttempts && !accepted; ++attempt) {
                    result = boot.SendUpdateRecord(data, count, &word, 1);
                    if (result == 0 || result == '/') {
                        accepted = true;
                    } else if (result == '4') {
                        if (!rewrite && exception) {
                            m_worker.LogLine(
                                QStringLiteral("no update required, programming anyway\r\n"));
                            // Without this, a device on the exception list would end as
                            // SameVersion just below.
                            rewrite = true;
                        }
                        if (!rewrite) {
                            state = SameVersion;
                            break;
                        }
                        accepted = true;
                    }
                }
                if (state == SameVersion)
                    break;
                // If word equals this record's address, the record goes out again with RecordTries
                // and the new result replaces the old. For a record at 0x1000, word 0x1000 repeats
                // it and 0x1040 does not.
                if (accepted && word == address)
                    result = boot.SendUpdateRecord(data, count, &word, RecordTries);
            } else {
                result = boot.SendUpdateRecord(data, count, &word, RecordTries);
            }
            // Neither state needs a break: the loop condition ends the loop after one more
            // progress display.
            if (result == '+')
                state = Refused;
            else if (!goesOn(result))
                state = Failed;
            showProgress();
        }
    }
    // Every way out of the loop is the end of the file or a state.
    const bool failed = !programmed;
    ReportState(state);
    // Done before the reset and before the keep-alive can run, so that both follow the request to
    // return to the target rate.
    if (raised) {
        sink->Show(QStringLiteral("Restore baudrate to %1 Bd").arg(target));
        rateNode.ChangeBaudRate(target);
    }
    // Refused and SameVersion also leave programmed false, so the keep-alive is set for them too.
    if (programmed)
        boot.Reset(ResetReplyMs); // the device starts its new application
    else if (failed)
        m_worker.setFollowUpJob(FollowUpBootLoader); // it stays in its boot loader
    m_worker.ClearStatus();
    if (failed)
        m_worker.ClearProgress();
    else
        m_worker.ProgressWait(100, 100);
    m_worker.postNotify(NotifyUpdateResult, outcome.value());
    return CPortThread::ResultDone;
}

int CFirmwareUpdate::BootLoaderKeepAlive()
{
    if (m_worker.cancelRequested())
        return CPortThread::ResultCancelled;
    CBusNode &node = m_worker.node();
    const quint8 command[] = {KeepAliveCommand, 0};
    node.SendCommand(command, int(sizeof command));
    if (node.WaitResult(KeepAliveMs) != 0) {
        m_worker.SetStatus(QStringLiteral("lost connection"));
        return CPortThread::ResultFailed;
    }
    // Odd counts show the text and even ones a space, so the status blinks while the connection
    // holds.
    m_worker.SetStatus(m_worker.followUpCount() % 2
                           ? QString::asprintf("connected to boot loader %02X@", node.Address()) +
                                 m_worker.jobPortName()
                           : QStringLiteral(" "));
    return CPortThread::ResultDone;
}

int CFirmwareUpdate::LeaveBootLoader()
{
    CBusNode &node = m_worker.node();
    // Ten rounds with waits of up to 500 ms bound this to about five seconds; a result outside
    // StillAnswering ends it early.
    for (int i = 0; i < LeaveTries; ++i) {
        node.LeaveBootLoader();
        const int result = node.WaitResult(LeaveReplyMs);
        if (std::find(std::begin(StillAnswering), std::end(StillAnswering), result) ==
            std::end(StillAnswering))
            break;
    }
    // Cleared even if the device still answers, so the keep-alive does not go on after a request
    // to leave.
    m_worker.setFollowUpJob(0);
    m_worker.ClearStatus();
    m_worker.ClearProgress();
    return CPortThread::ResultDone;
}
