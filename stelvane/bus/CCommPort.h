#pragma once

#include "BusClock.h"
#include "ByteRing.h"
#include "CTrafficLog.h"
#include "CUsbRadio.h"
#include "CommPortApi.h"
#include "CommPortHost.h"
#include "PortBackends.h"

#include <QString>

#include <array>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

class ComPortMap;

// One connection to the bus: a serial port (termios), a TCP connection or the
// USB radio, chosen by the port name; each transport is a backend
// (PortBackends.h) and the port itself never asks which one it holds. The
// port owns a send thread and a receive thread for its whole life; they sleep
// while the port is closed and move bytes between the backend and two rings
// while it runs, so the worker never blocks in a device call.
//
// No wait here spins: the threads sleep in poll() on the device and an
// eventfd that Stop, Write and the destructor write to, or on condition
// variables; the worker's waits are sliced (500 ms) condition-variable waits.
// Shutdown is cooperative: Stop and the destructor wake the threads and wait
// for them; no thread is ever killed.
class CCommPort : public CommPortApi
{
public:
    enum Kind {
        Closed = portbackend::Closed,
        Serial = portbackend::Serial,
        Tcp = portbackend::Tcp,
        UsbRadio = portbackend::UsbRadio
    };
    static constexpr int ReceiveRingBytes = 131072;
    static constexpr int SendRingBytes = 32768;
    static constexpr int MaxChunk = 32768;
    static constexpr quint8 ClearedRingByte = 0xEE;
    static constexpr quint32 WaitSliceMs = 500;
    static constexpr int ThreadAnswerMs = 3000;
    static constexpr int DefaultSettleDelayMs = 25;

    struct Options
    {
        ComPortMap *comPorts = nullptr;           // nullptr: the default map
        CommPortHost *host = nullptr;             // nullptr: nothing is shown
        BusClock *clock = nullptr;                // nullptr: the system clock
        int settleDelayMs = DefaultSettleDelayMs; // option -delay
        // The USB radio binding; nullptr loads the library from the usual
        // places.
        std::unique_ptr<CUsbRadio> radio;
        // Looks host names up when a TCP connection opens, once per open;
        // empty: the system's resolver.
        addressstrings::HostResolver resolver;
    };

    CCommPort();
    explicit CCommPort(Options options);
    ~CCommPort() override;
    CCommPort(const CCommPort &) = delete;
    CCommPort &operator=(const CCommPort &) = delete;

    bool Open(const QString &name, quint32 baud, char parity = 'N', int dataBits = 8,
              int stopBits = 1);
    bool Start();
    bool Stop();
    // Aborts a TCP connect that is under way (any thread).
    void CancelConnect();
    // Why the last Open failed (the name did not resolve, the connect was
    // refused, ...); empty when it opened or nothing more is known.
    QString OpenFailure() const;

    // CommPortApi
    bool Write(const quint8 *bytes, int count) override;
    int ReadByte() override;
    void FlushInput() override;
    bool WaitForData(quint32 ms) override;
    bool WaitSendComplete(quint32 ms) override;
    void Sleep(quint32 ms) override;
    bool SetBaudRate(quint32 baud, char parity, int dataBits, int stopBits) override;
    bool IsSerial() const override { return m_kind.load() == Serial; }
    quint32 GetBaudRate() const override;
    QString GetPortName() const override;
    bool IsRunning() const override { return m_running.load(); }
    bool IsConnected() const override;
    void SuspendUsbReceive() override;
    void ResumeUsbAfterReset() override;

    int kind() const { return m_kind.load(); }
    bool threadsStarted() const { return m_threadsStarted; }
    bool IsUsbRadioLoaded() const { return m_radio && m_radio->IsLoaded(); }
    CUsbRadio *radio() { return m_radio.get(); }
    quint32 ByteTimeMs(quint32 count) const;
    quint32 BytesInMs(quint32 ms) const;
    void ResetSentCount();
    bool SignalSendComplete();
    quint32 bytesSent() const;
    void Reset();

    bool StartLog(const QString &path);
    void StopLog();
    CTrafficLog &trafficLog() { return m_log; }

    // Both threads asleep (idle or waiting for the device).
    bool sendThreadActive() const { return m_txActive.load(); }
    bool receiveThreadActive() const { return m_rxActive.load(); }
    // Purges made because a write kicked the send thread while it was idle.
    int idlePurges() const { return m_idlePurges.load(); }
    // Callers inside WaitForData or Sleep.
    int dataWaiters() const { return m_dataWaiters.load(); }

private:
    using ReceiveRing = ByteRing<ReceiveRingBytes>;
    using SendRing = ByteRing<SendRingBytes>;

    void threadLoop(bool sender);
    void sendPass();
    void receivePass();
    void receiveFromDescriptor(portbackend::Backend *backend);
    void receiveByPolling(portbackend::Backend *backend);
    bool waitWritable(int fd);
    void storeReceived(int count);
    bool waitForReceiveSpace();

    bool OpenByName();
    void CloseConnection();
    portbackend::Backend *backendFor(const QString &name);
    // The open backend, nullptr while closed. Replaced only while the
    // threads are idle, so a running thread may hold it without the lock.
    portbackend::Backend *current() const { return m_backend.load(); }
    void lineTiming(quint32 *bits, quint32 *rate) const;

    void OnBytesSent(int n);
    void ExpectSend(int n);
    void ClearBuffers();
    void setRunning(bool on);
    void signalStop(bool on);
    void wakeThreads();
    bool kick();
    void acknowledgeKicks();
    void purgeIdle();
    bool stopRequested() const { return m_stopSignalled.load(); }

    Options m_options;
    ComPortMap *m_comPorts;
    std::unique_ptr<ComPortMap> m_ownComPorts;
    CommPortHost m_noHost;
    CommPortHost *m_host;
    BusClock *m_clock;
    std::unique_ptr<CUsbRadio> m_radio;
    CTrafficLog m_log;

    // Thread control: state, kicks, the send ring's room and send-complete.
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    quint64 m_wakeSeq = 0;
    quint64 m_kickSeq = 0;
    quint64 m_kickAck = 0;
    bool m_sendComplete = true;
    bool m_rxIdle = false, m_txIdle = false;
    bool m_rxEnded = true, m_txEnded = true;
    quint32 m_bytesSent = 0;
    qint32 m_bytesPending = 0;

    // The data event.
    std::mutex m_rxMutex;
    std::condition_variable m_rxCv;
    bool m_dataSet = false;
    std::atomic<bool> m_rxWantsSpace{false};

    std::atomic<bool> m_running{false};
    std::atomic<bool> m_alive{false};
    std::atomic<bool> m_stopSignalled{false};
    std::atomic<quint64> m_stopGeneration{0};
    std::atomic<bool> m_rxActive{false}, m_txActive{false};
    bool m_threadsStarted = false;
    std::atomic<int> m_idlePurges{0};
    std::atomic<int> m_dataWaiters{0};
    std::thread m_rxThread, m_txThread;
    int m_rxWake = -1, m_txWake = -1, m_connectCancel = -1;

    // Settings and the backend, guarded by m_settingsLock.
    mutable std::recursive_mutex m_settingsLock;
    std::atomic<int> m_kind{Closed};
    portbackend::LineSettings m_line;
    std::unique_ptr<portbackend::SerialBackend> m_serial;
    std::unique_ptr<portbackend::TcpBackend> m_tcp;
    std::unique_ptr<portbackend::UsbRadioBackend> m_usbRadio;
    std::atomic<portbackend::Backend *> m_backend{nullptr};
    QString m_openFailure;

    ReceiveRing m_rxRing;
    SendRing m_txRing;
};
