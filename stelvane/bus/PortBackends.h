#pragma once

#include "AddressStrings.h"

#include <QString>
#include <QtGlobal>

#include <atomic>

class BusClock;
class ComPortMap;
class CommPortHost;
class CTrafficLog;
class CUsbRadio;

// The transports behind a communication port. `CCommPort` keeps the two
// threads, the rings and the waits; a backend knows how its transport
// opens, moves bytes, reports a fault and closes.
namespace portbackend {

enum Kind { Closed = 0, Serial = 1, Tcp = 2, UsbRadio = 3 };

// The line settings a port opens with.
struct LineSettings
{
    QString name = QStringLiteral("COM1");
    quint32 baud = 9600;
    char parity = 'N';
    int dataBits = 8;
    int stopBits = 1;
};

// What the port lends every backend for its life.
struct Environment
{
    ComPortMap *comPorts = nullptr;
    CommPortHost *host = nullptr;
    BusClock *clock = nullptr;
    CTrafficLog *log = nullptr;
    CUsbRadio *radio = nullptr;
    int settleDelayMs = 0;
    // Written by CancelConnect and Stop; a connect under way ends on it.
    int connectCancel = -1;
    const std::atomic<bool> *stopSignalled = nullptr;
    // Looks host names up where a TCP connection opens; empty: the system's
    // resolver.
    addressstrings::HostResolver resolver;
};

class Backend
{
public:
    explicit Backend(const Environment &environment)
        : m_env(environment)
    {}
    virtual ~Backend() = default;
    Backend(const Backend &) = delete;
    Backend &operator=(const Backend &) = delete;

    virtual Kind kind() const = 0;
    // Opens the transport; on failure, what went wrong is failure().
    virtual bool open(const LineSettings &settings) = 0;
    // Why the last open failed, in the operator's words; empty when it
    // worked, was cancelled, or the transport says nothing more.
    QString failure() const { return m_failure; }
    // Releases the connection; harmless when closed.
    virtual void close() = 0;
    // Whether the threads can move bytes once started.
    virtual bool canRun() const = 0;
    // The descriptor the threads sleep on in poll(); -1 for a transport
    // without one, which the receive thread asks every millisecond.
    virtual int descriptor() const { return -1; }

    // Hands up to `count` bytes to the transport (for a descriptor, once
    // poll() found it writable); false with errno set on a fault.
    virtual bool send(const quint8 *bytes, int count, int *sent) = 0;
    // Reads into `target`: the byte count, 0 when nothing is there now, -1
    // when the line ended (peer close, hang-up, read error). `revents` are
    // the descriptor's poll events.
    virtual int receive(quint8 *target, int room, short revents) = 0;

    // The send thread met a fault (errno `error`) while the port ran.
    virtual void sendFault(int error, const QString &portName, bool running)
    {
        Q_UNUSED(error);
        Q_UNUSED(portName);
        Q_UNUSED(running);
    }
    // The receive thread saw the line end.
    virtual void receiveFault() {}
    // Stop begins: wake a thread that is inside a device call.
    virtual void interrupt() {}
    // Stop found both threads idle: the transport's own clean-up.
    virtual void stopped() {}
    // Drops what the driver holds of received bytes.
    virtual void flushInput() {}
    // A write kicked the idle send thread: drop what the driver holds in
    // both directions; true when something was purged.
    virtual bool purgeIdle() { return false; }
    virtual bool isConnected() const { return true; }
    // The send did not complete within a wait's slice; true when the
    // transport gives up on the bytes (they count as sent).
    virtual bool giveUpStalledSend() { return false; }
    // Whether the line has a rate that SetBaudRate may change: only a
    // serial line does.
    bool hasRate() const { return kind() == Serial; }
    // Waits until the driver sent what it holds.
    virtual void drain() {}
    // Bits per byte and bytes-per-second base of the line's timing.
    virtual void timing(const LineSettings &settings, quint32 *bits, quint32 *rate) const
    {
        Q_UNUSED(settings);
        *bits = 10;
        *rate = 38400;
    }
    virtual void suspendReceive() {}
    virtual void resumeAfterReset() {}

protected:
    void settle() const;
    Environment m_env;
    QString m_failure;
};

// A serial line through termios, opened without sharing.
class SerialBackend : public Backend
{
public:
    using Backend::Backend;
    static constexpr int OpenRetryMs = 500;
    static constexpr int OpenPauseMs = 2;
    static constexpr int WriteErrorCode = 8;
    static constexpr int MaxBoxText = 199;

    Kind kind() const override { return Serial; }
    bool open(const LineSettings &settings) override;
    void close() override;
    bool canRun() const override { return m_fd >= 0; }
    int descriptor() const override { return m_fd; }
    bool send(const quint8 *bytes, int count, int *sent) override;
    int receive(quint8 *target, int room, short revents) override;
    void sendFault(int error, const QString &portName, bool running) override;
    void receiveFault() override;
    void stopped() override;
    void flushInput() override;
    bool purgeIdle() override;
    void drain() override;
    void timing(const LineSettings &settings, quint32 *bits, quint32 *rate) const override;

private:
    // tcflush, told to the clock.
    void flush(int queue);
    bool apply(const LineSettings &settings);
    int m_fd = -1;
};

// A TCP connection: a non-blocking connect that the port's cancel ends at
// once, shut down on a fault or a stop.
class TcpBackend : public Backend
{
public:
    using Backend::Backend;
    static constexpr int ConnectStatusDelayMs = 750;

    Kind kind() const override { return Tcp; }
    bool open(const LineSettings &settings) override;
    void close() override;
    bool canRun() const override { return m_fd >= 0; }
    int descriptor() const override { return m_fd; }
    bool send(const quint8 *bytes, int count, int *sent) override;
    int receive(quint8 *target, int room, short revents) override;
    void sendFault(int error, const QString &portName, bool running) override;
    void receiveFault() override { shutdown(); }
    void interrupt() override { shutdown(); }

private:
    void shutdown();
    int m_fd = -1;
    std::atomic<bool> m_connected{false};
};

// The USB radio through its library; it has no descriptor and no rate.
class UsbRadioBackend : public Backend
{
public:
    using Backend::Backend;

    Kind kind() const override { return UsbRadio; }
    bool open(const LineSettings &settings) override;
    void close() override;
    bool canRun() const override;
    bool send(const quint8 *bytes, int count, int *sent) override;
    int receive(quint8 *target, int room, short revents) override;
    bool isConnected() const override;
    bool giveUpStalledSend() override;
    void suspendReceive() override;
    void resumeAfterReset() override;
};

} // namespace portbackend
