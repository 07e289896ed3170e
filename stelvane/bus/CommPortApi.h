#pragma once

#include <QString>
#include <QtGlobal>

#include <chrono>
#include <thread>

// What the bus link needs of a communication port. `CCommPort` is the real
// one; tests of the frame layer hand in a scripted port.
class CommPortApi
{
public:
    static constexpr quint32 NoLimit = 0xFFFFFFFFu;

    virtual ~CommPortApi() = default;

    // Queues the bytes for sending; false when the port does not run.
    virtual bool Write(const quint8 *bytes, int count) = 0;
    // The next received byte, -1 when none is there.
    virtual int ReadByte() = 0;
    virtual void FlushInput() = 0;
    // True when received data is there; throws CThreadExeption when the port
    // is stopped during the wait.
    virtual bool WaitForData(quint32 ms) = 0;
    virtual bool WaitSendComplete(quint32 ms) = 0;
    // Sleeps `ms`; a port that can be stopped ends the sleep at the stop
    // with CThreadExeption, as it does a wait.
    virtual void Sleep(quint32 ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    virtual bool SetBaudRate(quint32 baud, char parity, int dataBits, int stopBits) = 0;
    virtual bool IsSerial() const = 0;
    virtual quint32 GetBaudRate() const = 0;
    virtual QString GetPortName() const = 0;
    virtual bool IsRunning() const = 0;
    virtual bool IsConnected() const = 0;
    // USB radio only: around a device reset the radio goes away.
    virtual void SuspendUsbReceive() {}
    virtual void ResumeUsbAfterReset() {}
};
