#pragma once

#include "KelvoFrame.h"
#include "SimConfig.h"

#include <QByteArray>
#include <QObject>

#include <memory>
#include <vector>

class QTcpServer;

namespace kelvosim {
class Simulator;
}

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
    bool waitForFrames(size_t count, int timeoutMs = 10000, bool tagged = false) const;
    bool waitForBytes(qsizetype count, int timeoutMs = 10000) const;

protected:
    void append(const QByteArray &bytes) { m_received.append(bytes); }

private:
    QByteArray m_received;
};

// The wire bytes of a command as Tavro sends it (FF FF FD ...).
QByteArray commandBytes(int dst, int cmd, const QByteArray &data = QByteArray(), int src = 0x11);
QByteArray routedCommandBytes(int router, int adr, int cmd, const QByteArray &data = QByteArray(),
                              int src = 0x11);
QByteArray hexBytes(const char *hex);
