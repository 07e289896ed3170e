#pragma once

#include "BusClock.h"
#include "CTrafficLog.h"
#include "CUsbRadio.h"
#include "CommPortApi.h"
#include "CommPortHost.h"

#include <QString>

#include <array>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

class ComPortMap;

// One connection to the bus: a serial port (termios), a TCP connection or the
// USB radio, chosen by the port name. The port owns a send thread and a
// receive thread for its whole life; they sleep while the port is closed and
// move bytes between the device and two rings while it runs, so the worker
// never blocks in a device call.
//
// No wait here spins: the threads sleep in poll() on the device and an
// eventfd that Stop, Write and the destructor write to, or on condition
// variables; the worker's waits are sliced (500 ms) condition-variable waits.
// Shutdown is cooperative: Stop and the destructor wake the threads and wait
// for them; no thread is ever killed.
class CCommPort : public CommPortApi
{
public:
    enum Kind { Closed = 0, Serial = 1, Tcp = 2, UsbRadio = 3 };
    static constexpr int ReceiveRingBytes = 131072;
    static constexpr int SendRingBytes = 32768;
    static constexpr int MaxChunk = 32768;
    static constexpr quint8 ClearedRingByte = 0xEE;
    static constexpr quint32 WaitSliceMs = 500;
    static constexpr int ThreadAnswerMs = 3000;
    static constexpr int SerialOpenRetryMs = 500;
    static constexpr int SerialOpenPauseMs = 2;
    static constexpr int ConnectStatusDelayMs = 750;
    static constexpr int DefaultSettleDelayMs = 25;
    static constexpr int SerialWriteErrorCode = 8;
    static constexpr int MaxBoxText = 199;

    struct Options
    {
        ComPortMap *comPorts = nullptr;           // nullptr: the default map
        CommPortHost *host = nullptr;             // nullptr: nothing is shown
        BusClock *clock = nullptr;                // nullptr: the system clock
        int settleDelayMs = DefaultSettleDelayMs; // option -delay
        // The USB radio binding; nullptr loads the library from the usual
        // places.
        std::unique_ptr<CUsbRadio> radio;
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
    void sendThread();
    void receiveThread();
    void threadLoop(bool sender);
    void sendPass();
    void receivePass();
    bool sendChunk(const quint8 *bytes, int count, int *sent);
    void storeReceived(const quint8 *bytes, int count);
    int receiveSpace() const;
    bool waitForReceiveSpace();

    bool OpenByName();
    bool OpenSerial();
    bool OpenSocket();
    bool OpenUsbRadio();
    void CloseConnection();
    bool applySerialSettings();
    void settle() const;

    void OnBytesSent(int n);
    void ExpectSend(int n);
    void ClearBuffers();
    void setRunning(bool on);
    void signalStop(bool on);
    void wakeThreads();
    bool kick();
    void purgeIdleSerial();
    bool stopRequested() const { return m_stopSignalled.load(); }
    void shutdownSocket();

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

    // Settings, guarded by m_settingsLock.
    mutable std::recursive_mutex m_settingsLock;
    std::atomic<int> m_kind{Closed};
    int m_fd = -1;
    int m_socketState = 0; // 0 none, 1 shut down, 2 connected
    QString m_name = QStringLiteral("COM1");
    quint32 m_baud = 9600;
    char m_parity = 'N';
    int m_dataBits = 8;
    int m_stopBits = 1;

    std::array<quint8, ReceiveRingBytes> m_rxRing;
    std::atomic<quint32> m_rxWrite{0}, m_rxRead{0};
    std::array<quint8, SendRingBytes> m_txRing;
    std::atomic<quint32> m_txWrite{0}, m_txRead{0};
};
