#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class AsciiPort;
class KelvoComm;
struct ReaderState;
class ReaderHost;
class ReaderStatusLine;
class ReplyClock;

// Every reader command leaves through here: bus messages through the bus
// control, ASCII lines through the main window's plain serial port. The
// senders keep no state of their own between steps, so a send from a
// handler that runs inside a wait is harmless; ReaderState::lastReply always
// belongs to the most recent bus send.
class CommandSender
{
public:
    struct Services
    {
        ReaderHost *host = nullptr;
        ReaderStatusLine *statusLine = nullptr;
        AsciiPort *asciiPort = nullptr; // the plain serial port; none: closed
    };

    static constexpr char Stx = 0x02;
    // The status line's error when an ASCII command finds no open serial
    // port.
    static constexpr const char *AsciiNotSentText =
        "ASCII command not sent: no serial port is open";

    CommandSender(KelvoComm &dc, ReaderState &state, ReplyClock &clock);
    CommandSender(KelvoComm &dc, ReaderState &state, ReplyClock &clock, const Services &services);

    void setServices(const Services &services) { m_services = services; }
    KelvoComm &dc() { return m_dc; }
    ReaderState &state() { return m_state; }

    // Sends the message prepared in the bus control's txCMD and msgBufferTx:
    // stops the user schedule (not for the polling window's cyclic poll),
    // clears lastReply, copies the routing state into the bus control, sends
    // (led by the dummy bytes), starts the reply clock and clears the status
    // line (the last two kept as they are under quietSend). False when the
    // bus control refused the frame.
    bool sendBusMessage();
    // txCMD := cmd, msgBufferTx := the values that are not -1. A value
    // outside 0..255 (other than -1) or a command outside 0..255 refuses
    // the whole send: nothing changes and the result is false.
    bool sendBusCommand(int cmd, const QList<int> &data);
    bool sendBusCommandBytes(int cmd, const QByteArray &data);

    // Stops the user schedule, then sendAsciiFrame.
    void sendAsciiCommand(const QString &text);
    // Frames the text (STX, text, optional check character, CR LF) and writes
    // it; while the serial port is closed (or the connection is not a serial
    // port) nothing goes out and the status line says so.
    void sendAsciiFrame(const QString &text);
    // Ctrl+Y: the bus control's transmit buffer again as it stands, or the
    // last ASCII command framed anew.
    void repeatLastCommand();
    void clearLastReply();

    // The tag block size of the connected reader in bytes.
    int blockSizeForReader() const;

    // The block check character: the XOR of the text's code-page bytes, into
    // 0x80..0xFF.
    static quint8 bcc(const QByteArray &text);
    static QByteArray asciiLine(const QString &text, bool withBcc);

private:
    KelvoComm &m_dc;
    ReaderState &m_state;
    ReplyClock &m_clock;
    Services m_services;
};
