#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// What the Mifare conversation needs of the program: the bus, the awaited
// reply, the clock, the operator's cancel and the windows that show the
// outcome. BusMifareHost wires it to the reader code; tests fake it.
class MifareHost
{
public:
    virtual ~MifareHost() = default;
    // Sends bus command 16 with `data`.
    virtual void sendMifare(const QByteArray &data) = 0;
    // The reply to the step just sent, awaited up to 1 s: its error byte, -1
    // when none came (or Cancel), -2 when another command answered.
    virtual int awaitStatus() = 0;
    // The data of the last reply.
    virtual QByteArray replyData() const = 0;
    virtual qint64 nowMs() const = 0;
    virtual bool cancelRequested() const = 0;
    virtual void clearCancel() = 0;
    // Lets pending events run (between select tries).
    virtual void runEvents() {}
    virtual void clearReplyArrived() = 0;
    virtual void recordReaderError(int status) = 0;
    virtual void closeBusyWindow() = 0;
    virtual void showDataLine(const QString &line) = 0;
    virtual void showReaderError(const QString &context) = 0;
    virtual void showMessage(const QString &text) = 0;
    virtual bool showAscii() const = 0;
};

// The conversation in progress.
struct MifareRequest
{
    quint8 blockNumber = 0;
    quint8 keySource = 0; // 0 persistent memory, 1 volatile memory
    QByteArray serial;
    QByteArray data; // 16 bytes of a write
    qint16 status = 0;
};

// Reads and writes Mifare blocks through a desktop programmer: select and log
// in (retried while no card answers), read or write, read back, end. Each
// step waits for its reply before the next; every run ends with the end step
// so the reader leaves the card.
class ModMifare
{
public:
    static constexpr quint8 Command = 16;
    static constexpr quint8 StepSelect = 0x02;
    static constexpr quint8 StepEnd = 0x03;
    static constexpr quint8 StepRead = 0x04;
    static constexpr quint8 StepWrite = 0x05;
    static constexpr int StatusNoCard = 128;
    static constexpr qint64 SelectRetryMs = 5000;
    static constexpr int BlockBytes = 16;

    explicit ModMifare(MifareHost &host)
        : m_host(host)
    {}

    // 0..31 succeed; 32 and above, and the negative "no reply" codes, fail.
    static bool isError(int status) { return status >= 32 || status < 0; }

    // Reads `count` blocks from `request.blockNumber`; true when no step failed.
    bool mifareRead(const MifareRequest &request, int count);
    // Writes the 16 data bytes into one block and reads it back.
    bool mifareWrite(const MifareRequest &request);

    const MifareRequest &request() const { return m_request; }

private:
    enum class Step { Select, Read, Write, ReadBack, End, Finished };

    int selectWithRetry();
    int sendStep(const QByteArray &data);
    void showBlockData();
    // Runs the steps from Select to Finished; `transfer` is Read or Write.
    bool run(Step transfer, int count, const QString &errorContext);

    MifareHost &m_host;
    MifareRequest m_request;
};
