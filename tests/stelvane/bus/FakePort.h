/*
 * Plays the line under a port's user within one thread: what is written is recorded and handed to
 * `onWrite`, which can put an answer into `incoming` for the reads and waits that follow. The
 * public flags make single calls fail. The port keeps a reference to the clock, so the clock must
 * outlive it.
 */
#pragma once

#include "BusClock.h"
#include "CThreadExeption.h"
#include "CommPortApi.h"

#include <QByteArray>

#include <deque>
#include <functional>

// A scripted port on a stepped clock: what the link writes is kept, received
// bytes come from `incoming`, and a wait without data moves the clock by the
// slice it was given (no real time passes).
class FakeClock : public BusClock
{
public:
    quint64 nowMs() const override { return now; }
    quint64 now = 1000;
};

class FakePort : public CommPortApi
{
public:
    explicit FakePort(FakeClock &clock)
        : m_clock(clock)
    {}

    bool Write(const quint8 *bytes, int count) override
    {
        written.append(reinterpret_cast<const char *>(bytes), count);
        frames.push_back(QByteArray(reinterpret_cast<const char *>(bytes), count));
        if (onWrite)
            onWrite(QByteArray(reinterpret_cast<const char *>(bytes), count));
        // The bytes are recorded and the hook has run even when this reports a stopped port, so a
        // test can still see what was tried.
        return running;
    }
    int ReadByte() override
    {
        if (incoming.isEmpty())
            return -1;
        // The unsigned cast keeps a received 0xFF at 255, distinct from the -1 that means no data.
        const quint8 b = quint8(incoming[0]);
        incoming.remove(0, 1);
        return b;
    }
    void FlushInput() override { incoming.clear(); }
    bool WaitForData(quint32 ms) override
    {
        ++waits;
        if (throwOnWait)
            throw CThreadExeption(CThreadExeption::PortStopped);
        if (!incoming.isEmpty())
            return true;
        // A slice of 0 still counts as 1 ms, so a loop that polls with 0 until a deadline comes to
        // an end.
        m_clock.now += ms ? ms : 1;
        return !incoming.isEmpty();
    }
    bool WaitSendComplete(quint32) override { return true; }
    bool SetBaudRate(quint32 baud, char, int, int) override
    {
        if (refuseBaud)
            return false;
        baudRate = baud;
        return true;
    }
    bool IsSerial() const override { return serial; }
    quint32 GetBaudRate() const override { return baudRate; }
    QString GetPortName() const override { return QStringLiteral("COM3"); }
    bool IsRunning() const override { return running; }
    bool IsConnected() const override { return true; }

    QByteArray written;
    std::deque<QByteArray> frames;
    QByteArray incoming;
    std::function<void(const QByteArray &)> onWrite;
    bool running = true;
    bool serial = true;
    bool refuseBaud = false;
    bool throwOnWait = false;
    quint32 baudRate = 9600;
    int waits = 0;

private:
    FakeClock &m_clock;
};
