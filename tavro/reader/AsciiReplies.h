#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

class ReaderConfigWindow;
class ReaderHost;
class ReaderReplyHost;
class ReaderReplyParsers;
class ReaderStatusLine;
class ReplyClock;
class ReplyDataWindow;
class VersionReply;
class modDebugOutput;
struct ReaderState;
struct ReplySettings;

// The ASCII reader protocol's replies: collects received characters into
// replies framed by STX and LF, cuts off the line end and the block check
// character, and hands each reply to its parser by its first character.
class AsciiReplies
{
public:
    struct Services
    {
        ReaderHost *host = nullptr; // the monitor echo
        // The main window: the box for unexpected data.
        ReaderReplyHost *replyHost = nullptr;
        modDebugOutput *trace = nullptr;
        ReaderStatusLine *statusLine = nullptr;
        ReaderReplyParsers *parsers = nullptr;
        VersionReply *version = nullptr;
        ReplyDataWindow *data = nullptr;
        // The register's SNR option and the settings window.
        ReaderConfigWindow *readerConfig = nullptr;
    };

    static constexpr char Stx = 0x02;
    static constexpr char Lf = 0x0A;
    static constexpr char Can = 0x18;
    // The sound number the ASCII replies play for received data.
    static constexpr int SoundDataReceived = 64;
    // The receive buffer never grows beyond this: a line that long without
    // its LF is garbage, and what came is dropped.
    static constexpr qsizetype MaxReplyLength = 64 * 1024;

    AsciiReplies(ReaderState &state, ReplyClock &clock, const ReplySettings &settings);
    void setServices(const Services &services) { m_services = services; }

    // Received characters, as they come.
    void assembleAsciiFrame(QByteArrayView received);
    // Empties the receive buffer.
    void clear() { m_buffer.clear(); }
    const QString &buffer() const { return m_buffer; }

    // The reply without its line end and block check character.
    static QString stripAsciiReply(const QString &text);
    // Hands a reply (without STX) to its parser. Never throws.
    void dispatchAsciiReply(const QString &reply);

    static QString ackText(int code);
    static QString errorFlagsText(int flags);
    // Byte n (from 1) of a reply text: characters 2n-1 and 2n as a
    // hexadecimal number: its leading hexadecimal digits, 0 when none.
    static int replyByteAt(QStringView text, int n);

private:
    void dispatch(const QString &reply);
    void errorFlags(const QString &text);
    void acknowledgement(const QString &text);
    void dataReply(const QString &reply);
    void numberedReply(const QString &reply);
    void dataBlock(const QString &reply);
    void blockReply(const QString &text, bool withTagType);
    void showAsciiBlockLine(const QString &data, int number, bool isTagType);
    QString blockDataDisplay(const QString &data) const;
    void showSerialNumberRecords(const QString &reply);
    int blockSize() const;
    void ack(const QString &text, int sound);
    void sound(int event);

    ReaderState &m_state;
    ReplyClock &m_clock;
    const ReplySettings &m_settings;
    Services m_services;
    QString m_buffer;
};
