#pragma once

#include "KelvoFrame.h"
#include "SimConfig.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class QTcpServer;

namespace kelvosim {
class SimLink;
class Simulator;
} // namespace kelvosim

// The program side of a simulator link in the tests: what Tavro would be. One
// per link kind, all with the same interface, so one contract suite runs over
// every link.
class SimTestClient : public QObject
{
    Q_OBJECT
public:
    ~SimTestClient() override;

    // A simulator with the given devices and one link of `kind` (any free
    // port), started, with a client connected to it. Null with a gtest
    // failure when that does not work.
    struct Setup
    {
        std::unique_ptr<kelvosim::Simulator> sim;
        std::unique_ptr<SimTestClient> client;
    };
    static Setup start(kelvosim::LinkKind kind, const std::vector<kelvosim::DeviceConfig> &devices,
                       const kelvosim::LinkConfig &base = kelvosim::LinkConfig());

    virtual void send(const QByteArray &bytes) = 0;
    virtual bool isConnected() const = 0;
    // Pseudo-terminal only: the rate the program sets on its port.
    virtual bool setBaudRate(int rate);

    // Everything received so far.
    QByteArray received() const { return m_received; }
    void clear() { m_received.clear(); }
    // The frames the program's decoder finds in what was received.
    std::vector<KelvoFrame> frames(bool tagged = false) const;
    // Frames with a bad CRC in what was received.
    quint64 crcErrors() const;
    // Waits until so many frames or bytes have come, at most `timeoutMs`.
    // The wait ends as soon as nothing more can come within that time (see
    // settled()), so a check that nothing comes costs no real time.
    bool waitForFrames(size_t count, int timeoutMs = 10000, bool tagged = false) const;
    bool waitForBytes(qsizetype count, int timeoutMs = 10000) const;
    // Whether the last of those waits ran to its time: neither what it
    // waited for came nor could it tell that nothing more would come.
    bool lastWaitRanOut() const { return m_lastWaitRanOut; }

    // Whether nothing more will reach this client before `realDeadline`: the
    // simulator has taken in and handled every byte this client sent, this
    // client has read every byte the simulator sent it, and no timed action
    // of the simulator (a delayed reply, a scheduled fault, report-mode
    // traffic, a script) may run before then. False while that cannot be
    // told (no simulator, bytes lost with a dropped connection).
    bool settled(std::chrono::steady_clock::time_point realDeadline) const;

protected:
    void append(const QByteArray &bytes)
    {
        m_received.append(bytes);
        m_receivedTotal += bytes.size();
    }
    // What send() handed to the client's socket or port.
    void countSent(qint64 count) { m_sentTotal += count; }

private:
    bool waitSettled(const std::function<bool()> &done, int timeoutMs) const;

    QByteArray m_received;
    qint64 m_receivedTotal = 0;
    qint64 m_sentTotal = 0;
    QPointer<kelvosim::Simulator> m_sim;
    QPointer<kelvosim::SimLink> m_link;
    mutable bool m_lastWaitRanOut = false;
};

// The wire bytes of a command as Tavro sends it (FF FF FD ...).
QByteArray commandBytes(int dst, int cmd, const QByteArray &data = QByteArray(), int src = 0x11);
QByteArray routedCommandBytes(int router, int adr, int cmd, const QByteArray &data = QByteArray(),
                              int src = 0x11);
QByteArray hexBytes(const char *hex);
