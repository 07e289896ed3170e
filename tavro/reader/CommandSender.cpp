/*
 * Builds and sends reader commands in two forms. Bus commands pass from sendBusCommand through
 * sendBusCommandBytes to sendBusMessage, which hands the frame to the bus control; ASCII commands
 * pass from sendAsciiCommand to sendAsciiFrame, which writes the line built by asciiLine to the
 * serial port. Both ways start the reply clock, and what a later step needs, such as lastReply and
 * lastAsciiCommand, is kept in ReaderState.
 */
#include "CommandSender.h"

#include "AnsiCodec.h"
#include "AsciiPort.h"
#include "KelvoComm.h"
#include "ReaderHost.h"
#include "ReaderState.h"
#include "ReaderStatusLine.h"
#include "ReplyClock.h"
#include "modDevProps.h"

namespace {

constexpr int kBlockSize2036 = 10;
constexpr int kBlockSizeBus = 8;
constexpr int kBlockSizeAscii = 16;

bool isByte(int v)
{
    return v >= 0 && v <= 255;
}

} // namespace

CommandSender::CommandSender(KelvoComm &dc, ReaderState &state, ReplyClock &clock)
    : CommandSender(dc, state, clock, Services())
{}

CommandSender::CommandSender(KelvoComm &dc, ReaderState &state, ReplyClock &clock,
                             const Services &services)
    : m_dc(dc)
    , m_state(state)
    , m_clock(clock)
    , m_services(services)
{}

bool CommandSender::sendBusMessage()
{
    if (!m_state.pollingSend && m_services.host)
        m_services.host->stopUserSchedule();
    // Must come before the send: a reply can be handled inside it, and clearing afterwards would
    // wipe that reply.
    clearLastReply();
    m_dc.setTxRouting(m_state.routing.routingEnabled);
    m_dc.setTxADR(m_state.routing.remoteAddress);
    // The flag is read before the send: a handler running inside the send
    // (the loopback raises the own frame at once) may change it.
    const bool quiet = m_state.quietSend;
    const bool sent = m_dc.sendMessageBuffer();
    // The clock starts and the status line is cleared even when the control refused the frame;
    // only the result tells.
    m_clock.startUhr(!quiet);
    if (!quiet && m_services.statusLine)
        m_services.statusLine->showAck(QString(), -1);
    return sent;
}

bool CommandSender::sendBusCommand(int cmd, const QList<int> &data)
{
    if (!isByte(cmd))
        return false;
    QByteArray bytes;
    for (int v : data) {
        // A -1 marks a value left out: {1, -1, 255} sends the bytes 01 FF. The bytes are gathered
        // locally, so a bad value later in the list leaves the transmit buffer untouched.
        if (v == -1)
            continue;
        if (!isByte(v))
            return false;
        bytes.append(char(v));
    }
    return sendBusCommandBytes(cmd, bytes);
}

bool CommandSender::sendBusCommandBytes(int cmd, const QByteArray &data)
{
    if (!isByte(cmd))
        return false;
    m_dc.setTxCMD(cmd);
    // The buffer still holds the previous message, so it is emptied before the new bytes are
    // appended. Empty data sends the command alone.
    m_dc.msgBufferTx().Clear();
    m_dc.msgBufferTx().AppendBytes(data);
    return sendBusMessage();
}

void CommandSender::sendAsciiCommand(const QString &text)
{
    if (m_services.host)
        m_services.host->stopUserSchedule();
    sendAsciiFrame(text);
}

quint8 CommandSender::bcc(const QByteArray &text)
{
    quint8 x = 0;
    for (char c : text)
        x ^= quint8(c);
    // Setting the top bit keeps the check character distinct from STX, CR and LF. "AB" gives 41
    // xor 42 = 03, sent as 83; an empty text gives 80.
    return quint8((x & 0x7F) | 0x80);
}

QByteArray CommandSender::asciiLine(const QString &text, bool withBcc)
{
    const QByteArray command = ansi::fromText(text);
    QByteArray line;
    line.append(Stx);
    line.append(command);
    // The check character covers the command only, not STX or the line end: "AB" becomes 02 41 42
    // 83 0D 0A.
    if (withBcc)
        line.append(char(bcc(command)));
    line.append("\r\n");
    return line;
}

void CommandSender::sendAsciiFrame(const QString &text)
{
    AsciiPort *cp = m_services.asciiPort;
    if (!cp || !cp->isOpen()) {
        // ASCII mode talks over the plain serial port only (a TCP, UDP or
        // USB connection carries the bus protocol): the operator learns that
        // the command went nowhere.
        if (m_services.statusLine)
            m_services.statusLine->showError(QString::fromLatin1(AsciiNotSentText),
                                             ReaderStatusLine::NoSound);
        return;
    }
    const QByteArray line = asciiLine(text, m_state.useBcc);
    if (ReaderHost *host = m_services.host) {
        host->monitorEchoAscii(line);
        // Emptied before the write, so that leftovers of an earlier reply do not mix with the new
        // one.
        host->clearAsciiReplyBuffer();
    }
    if (m_services.statusLine)
        m_services.statusLine->showAck(QString(), -1);
    // Stored without its frame, so a repeat builds the line with the useBcc setting of that
    // moment. A command that found the port closed is not stored.
    m_state.lastAsciiCommand = text;
    cp->write(line);
    m_clock.startUhr(true);
}

void CommandSender::repeatLastCommand()
{
    if (m_state.busMode) {
        m_dc.sendTransmitBuffer();
        m_clock.startUhr(true);
    } else if (!m_state.lastAsciiCommand.isEmpty()) {
        // A copy: the send stores the text again.
        const QString text = m_state.lastAsciiCommand;
        sendAsciiCommand(text);
    }
}

void CommandSender::clearLastReply()
{
    m_state.lastReply.clear();
}

int CommandSender::blockSizeForReader() const
{
    // The device type goes before the mode: this reader has 10-byte blocks in bus and ASCII mode
    // alike.
    if (m_state.identity.deviceType == modDevProps::TypeLf10ByteBlocks)
        return kBlockSize2036;
    return m_state.busMode ? kBlockSizeBus : kBlockSizeAscii;
}
