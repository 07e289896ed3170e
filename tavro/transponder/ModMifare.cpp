/*
 * Runs one Mifare exchange as a small state machine: select, then block reads or a single write
 * with read-back, then the end step. mifareRead and mifareWrite reset the host's flags, copy the
 * request into m_request and hand over to run, where each step picks its successor. The copy is
 * working state: its status takes the select, read and write results, and its block number
 * advances during reads. Bus, clock and windows are reached through m_host, which must outlive
 * this object.
 */
#include "ModMifare.h"

namespace {

constexpr quint8 LastBlock = 255;
constexpr int ControlCharacterLimit = 32;

} // namespace

int ModMifare::sendStep(const QByteArray &data)
{
    m_host.sendMifare(data);
    return m_host.awaitStatus();
}

// Repeats the select while the reply is StatusNoCard, until Cancel is seen or 5 s have passed. The
// time is tested after the reply, so a try begun at 4.9 s still counts. With Cancel already set
// nothing is sent and 0 is returned, which isError does not take for a failure; run therefore
// tests Cancel itself.
int ModMifare::selectWithRetry()
{
    const qint64 start = m_host.nowMs();
    int status = 0;
    QByteArray select;
    select.append(char(StepSelect));
    select.append(char(0));
    select.append(m_request.serial);
    while (!m_host.cancelRequested()) {
        m_host.runEvents();
        status = sendStep(select);
        if (status != StatusNoCard || m_host.nowMs() - start >= SelectRetryMs)
            break;
    }
    return status;
}

void ModMifare::showBlockData()
{
    const QByteArray data = m_host.replyData();
    // A reply shorter than one block shows no line, but run still counts the block as read.
    if (data.size() < BlockBytes)
        return;
    QString serial;
    for (const char b : m_request.serial.left(4))
        serial += QStringLiteral("%1").arg(quint8(b), 2, 16, QLatin1Char('0')).toUpper();
    QString text;
    if (m_host.showAscii()) {
        // The cast matters where char is signed: bytes from 0x80 up would be negative there and
        // turn into dots.
        for (const char b : data)
            text += quint8(b) < ControlCharacterLimit ? QLatin1Char('.') : QChar::fromLatin1(b);
    } else {
        text = QString::fromLatin1(data.toHex()).toUpper();
    }
    m_host.showDataLine(serial + QLatin1Char('-') + text +
                        QStringLiteral("[Block %1]").arg(m_request.blockNumber));
}

bool ModMifare::run(Step transfer, int count, const QString &errorContext)
{
    Step step = Step::Select;
    int remaining = count;
    bool failed = false;
    while (step != Step::Finished) {
        switch (step) {
        case Step::Select:
            m_request.status = static_cast<qint16>(selectWithRetry());
            failed = isError(m_request.status);
            // Cancel before any card answered ends the run without an error.
            step = failed || m_host.cancelRequested() ? Step::End : transfer;
            // End does this for reads only, and a write that fails at select never reaches the
            // Write step, which otherwise does it.
            if (failed && transfer == Step::Write) {
                m_host.recordReaderError(m_request.status);
                m_host.closeBusyWindow();
            }
            break;
        case Step::Read: {
            if (remaining <= 0 || m_host.cancelRequested()) {
                step = Step::End;
                break;
            }
            const char cmd[] = {char(StepRead), char(m_request.blockNumber),
                                char(m_request.keySource)};
            m_request.status = static_cast<qint16>(sendStep(QByteArray(cmd, 3)));
            if (isError(m_request.status)) {
                failed = true;
                step = Step::End;
                break;
            }
            showBlockData();
            // Five blocks from 254 stop after two: block 255 sets remaining to 0, where an
            // increment would wrap to block 0.
            --remaining;
            // The block number is one byte: the run ends after block 255.
            if (m_request.blockNumber == LastBlock)
                remaining = 0;
            else
                ++m_request.blockNumber;
            break;
        }
        case Step::Write: {
            QByteArray cmd;
            cmd.append(char(StepWrite));
            cmd.append(char(m_request.blockNumber));
            cmd.append(char(m_request.keySource));
            cmd.append(m_request.data);
            m_request.status = static_cast<qint16>(sendStep(cmd));
            failed = isError(m_request.status);
            m_host.recordReaderError(m_request.status);
            m_host.closeBusyWindow();
            if (failed)
                m_host.showMessage(
                    QStringLiteral("failed to write data of block %1").arg(m_request.blockNumber));
            step = failed ? Step::End : Step::ReadBack;
            break;
        }
        // The write has already succeeded here, yet a failed read-back still makes mifareWrite
        // return false.
        case Step::ReadBack: {
            const char cmd[] = {char(StepRead), char(m_request.blockNumber),
                                char(m_request.keySource)};
            m_request.status = static_cast<qint16>(sendStep(QByteArray(cmd, 3)));
            failed = isError(m_request.status);
            if (!failed)
                showBlockData();
            step = Step::End;
            break;
        }
        case Step::End: {
            if (transfer == Step::Read) {
                m_host.recordReaderError(m_request.status);
                m_host.closeBusyWindow();
            }
            m_host.sendMifare(QByteArray(1, char(StepEnd)));
            bool endFailed = false;
            // After a failed step the end command goes out without a wait for its reply, so its
            // status cannot replace an error recorded earlier.
            if (!failed) {
                const int endStatus = m_host.awaitStatus();
                m_host.recordReaderError(endStatus);
                endFailed = isError(endStatus);
            }
            if (failed || endFailed)
                m_host.showReaderError(errorContext);
            step = Step::Finished;
            break;
        }
        case Step::Finished:
            break;
        }
    }
    return !failed;
}

bool ModMifare::mifareRead(const MifareRequest &request, int count)
{
    // Must come before run: a Cancel left over from an earlier run would skip the select and lead
    // straight to End.
    m_host.clearReplyArrived();
    m_host.clearCancel();
    m_request = request;
    return run(Step::Read, count, QStringLiteral("Failed to read data !"));
}

bool ModMifare::mifareWrite(const MifareRequest &request)
{
    m_host.clearReplyArrived();
    m_host.clearCancel();
    m_request = request;
    return run(Step::Write, 1, QString());
}
