#pragma once

#include "Faults.h"
#include "RecordEntry.h"
#include "SimClock.h"
#include "SimCommand.h"
#include "SimDevice.h"
#include "StreamSplitter.h"

#include <QMap>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSet>

#include <memory>
#include <vector>

namespace kelvosim {

class Recorder;
class SimLink;

// The simulated bus: the devices on it and the links that reach it. Every
// command that arrives on a link is heard by every device on the bus; a device
// answers its own address and address 0 (so several may answer at once), a
// router also answers for the devices behind it. Replies go back to the peer
// that sent the command; messages a device sends on its own (a concentrator's
// numbered messages) and scripted traffic go to every peer.
class SimBus : public QObject
{
    Q_OBJECT
public:
    explicit SimBus(Recorder &recorder, QObject *parent = nullptr);
    ~SimBus() override;

    SimDevice *addDevice(const DeviceConfig &config);
    const std::vector<std::unique_ptr<SimDevice>> &devices() const { return m_devices; }
    // A device on the bus or behind a router, by name.
    SimDevice *device(const QString &name) const;

    // The bus hears the link from now on; the bus does not own it.
    void attach(SimLink *link);

    // Bytes sent as they are to one peer or to every peer of every link,
    // recorded as a frame when they are one.
    void sendRaw(SimLink *link, int peer, const QByteArray &bytes);
    void sendToAll(const QByteArray &bytes);

    // Concentrators begin (or stop) sending their numbered messages.
    void startDevices();
    void stopDevices();

    // The clock that delays, restarts, tag schedules and report mode run on.
    SimClock &clock() { return m_clock; }

    // A device's own frame (report mode, for example) to every peer.
    void sendUnsolicited(SimDevice &device, const SimReply &reply);

private:
    struct Outgoing
    {
        QByteArray body; // unstuffed frame body, start byte first
        ActiveFaults faults;
        std::function<void()> afterSent;
    };

    void onReceived(SimLink *link, int peer, const QByteArray &bytes);
    void onPeerConnected(SimLink *link, int peer);
    void onPeerDisconnected(SimLink *link, int peer);
    void onItem(SimLink *link, int peer, const StreamSplitter::Item &item);
    void onCommand(SimLink *link, int peer, const SimCommand &command, qsizetype wireSize);
    void onAsciiLine(SimLink *link, int peer, const QByteArray &line);
    void answer(SimLink *link, int peer, SimDevice &device, const SimCommand &command);
    void answerRouted(SimLink *link, int peer, SimDevice &router, const SimCommand &command);
    void dispatch(SimLink *link, int peer, Outgoing out);
    void transmit(SimLink *link, int peer, const Outgoing &out);
    bool sendNumbered(SimDevice &device, quint8 number, const NumberedMessage &message);
    // Whether a device takes a command to `dst`: its own address, 0, or its
    // group address (address & 0xF0).
    static bool addressed(const SimDevice &device, quint8 dst);
    // Report mode: while a device is in it, its tags go out at its interval.
    void scheduleReport(SimDevice *device);
    void sendGarbage(SimLink *link, int peer, qsizetype size, const QString &why);
    void startScript(SimLink *link, int peer);
    void record(SimLink *link, int peer, RecordEntry::Direction direction, RecordEntry::Kind kind,
                const QByteArray &bytes, const QString &note = QString());
    void recordSentFrame(SimLink *link, int peer, const QByteArray &wire, const QByteArray &frame,
                         bool intact);
    // Whether a device hears this link: a line with a rate must run at the
    // device's.
    bool rateMatches(SimLink *link, const SimDevice &device, QString *why) const;
    QByteArray noise(int count);

    Recorder &m_recorder;
    SimClock m_clock;
    QSet<SimDevice *> m_reporting;
    std::vector<std::unique_ptr<SimDevice>> m_devices;
    std::vector<QPointer<SimLink>> m_links;
    QMap<QPair<SimLink *, int>, StreamSplitter> m_splitters;
    QMap<SimLink *, int> m_framesLeft; // close-after-frames count per link
    quint32 m_noiseState = 0x2545F491;
    bool m_running = false;
};

} // namespace kelvosim
