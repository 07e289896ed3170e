/*
 * Carries bytes between the attached links and the simulated devices. Received bytes run through
 * one splitter per peer, onItem sorts the pieces into ASCII lines and checked frames, and a device
 * that a command addresses makes a reply, which dispatch drops, delays or hands to transmit as the
 * active faults say. Reports and numbered messages that devices send unasked leave through
 * dispatch too. Delayed steps run on one clock shared with the devices, so a link or peer may be
 * gone by then, and they look for both again before writing.
 */
#include "SimBus.h"

#include "AsciiLine.h"
#include "Concentrator.h"
#include "KelvoBytes.h"
#include "Recorder.h"
#include "ReplyFrames.h"
#include "SimLink.h"
#include "TagCommands.h"

#include <QTimer>

namespace kelvosim {

namespace {

// Error byte of a router that has no device at the routed address.
constexpr quint8 UnknownRoute = 0x29;
// ASCII replies have no command code; faults with a command filter skip them.
// (Every timer here is precise: tests measure delays, and a coarse timer may
// fire 5 % early.)
constexpr int AsciiCommand = -1;

} // namespace

SimBus::SimBus(Recorder &recorder, QObject *parent)
    : QObject(parent)
    , m_recorder(recorder)
{}

SimBus::~SimBus() = default;

// The bus owns the device. Each one is a heap object of its own, so the returned pointer stays
// valid when the list grows with later calls.
SimDevice *SimBus::addDevice(const DeviceConfig &config)
{
    m_devices.push_back(std::make_unique<SimDevice>(config));
    SimDevice *device = m_devices.back().get();
    device->setClock(&m_clock);
    if (Concentrator *c = device->concentrator()) {
        // The callback's result tells the concentrator whether a peer was connected to hear the
        // message, not whether the message arrived.
        c->setSender([this, device](quint8 number, const NumberedMessage &message) {
            return sendNumbered(*device, number, message);
        });
    }
    return device;
}

// Devices are asked in the order they were added and the first hit wins; nullptr when none knows
// the name.
SimDevice *SimBus::device(const QString &name) const
{
    for (const auto &d : m_devices)
        if (SimDevice *found = d->find(name))
            return found;
    return nullptr;
}

// The bus does not own the link: it is held through a QPointer, so a destroyed link leaves a null
// entry that the sending loops skip.
void SimBus::attach(SimLink *link)
{
    m_links.push_back(link);
    connect(link, &SimLink::received, this,
            [this, link](int peer, const QByteArray &bytes) { onReceived(link, peer, bytes); });
    connect(link, &SimLink::peerConnected, this,
            [this, link](int peer) { onPeerConnected(link, peer); });
    connect(link, &SimLink::peerDisconnected, this,
            [this, link](int peer) { onPeerDisconnected(link, peer); });
    // A negative closeAfterFrames sets no limit. The count belongs to the link, so all its peers
    // use it up together.
    if (link->config().closeAfterFrames >= 0)
        m_framesLeft.insert(link, link->config().closeAfterFrames);
}

// Only concentrators have something to start. m_running is kept so that onPeerConnected starts
// them again for a new listener, but not after stopDevices.
void SimBus::startDevices()
{
    m_running = true;
    for (const auto &d : m_devices)
        if (Concentrator *c = d->concentrator())
            c->start();
}

void SimBus::stopDevices()
{
    m_running = false;
    for (const auto &d : m_devices)
        if (Concentrator *c = d->concentrator())
            c->stop();
}

void SimBus::onPeerConnected(SimLink *link, int peer)
{
    record(link, peer, RecordEntry::Direction::Received, RecordEntry::Kind::Connected,
           QByteArray());
    startScript(link, peer);
    // Messages held back for want of a listener go out now.
    if (m_running)
        startDevices();
}

void SimBus::onPeerDisconnected(SimLink *link, int peer)
{
    // Drops the rest of an unfinished frame, so it cannot run into the bytes of a later peer with
    // the same number.
    m_splitters.remove({link, peer});
    record(link, peer, RecordEntry::Direction::Received, RecordEntry::Kind::Disconnected,
           QByteArray());
}

void SimBus::onReceived(SimLink *link, int peer, const QByteArray &bytes)
{
    record(link, peer, RecordEntry::Direction::Received, RecordEntry::Kind::Bytes, bytes);
    // The splitter is looked up again after each item: answering may close the
    // peer, which removes it.
    QList<StreamSplitter::Item> items;
    m_splitters[{link, peer}].feed(bytes,
                                   [&items](const StreamSplitter::Item &i) { items.append(i); });
    // Handling an item can end with the link destroyed, so the pointer is checked before each
    // further item.
    QPointer<SimLink> alive(link);
    for (const StreamSplitter::Item &item : items) {
        if (!alive)
            return;
        onItem(link, peer, item);
    }
}

void SimBus::onItem(SimLink *link, int peer, const StreamSplitter::Item &item)
{
    if (item.type == StreamSplitter::Item::Type::Ascii) {
        onAsciiLine(link, peer, item.wire);
        return;
    }
    RecordEntry e;
    e.direction = RecordEntry::Direction::Received;
    e.kind = RecordEntry::Kind::Frame;
    e.link = link->name();
    e.peer = peer;
    e.bytes = item.wire;
    e.frame = item.frame;
    e.intact = item.intact;
    // Recorded before the intact check, so damaged frames show up in the record although no device
    // sees them.
    m_recorder.record(e);
    if (!item.intact)
        return; // a device does not answer a frame it cannot check

    const auto left = m_framesLeft.find(link);
    // The frame that uses up the count is not answered: with closeAfterFrames 3, two intact frames
    // are handled and the third closes the peer; 0 and 1 both close at the first. Damaged frames
    // do not count, as they returned above. The entry is erased, so after this one close the link
    // runs without a limit.
    if (left != m_framesLeft.end() && --*left <= 0) {
        m_framesLeft.erase(left);
        record(link, peer, RecordEntry::Direction::Sent, RecordEntry::Kind::Disconnected,
               QByteArray(), QStringLiteral("closed by the simulator"));
        link->closePeer(peer);
        return;
    }
    if (std::optional<SimCommand> command = SimCommand::fromFrame(item.frame)) {
        command->link = link->name();
        onCommand(link, peer, *command, item.wire.size());
    }
    // Messages of other devices (0xFB) are not for the devices here.
}

// There is no stop at the first match: address 0 reaches every device, and devices that share an
// address or group each answer in turn.
void SimBus::onCommand(SimLink *link, int peer, const SimCommand &command, qsizetype wireSize)
{
    QPointer<SimLink> alive(link);
    for (const auto &d : m_devices) {
        if (!alive)
            return;
        if (!addressed(*d, command.dst))
            continue;
        QString why;
        if (!rateMatches(link, *d, &why)) {
            // A device at another rate cannot read the command, so it never handles it. If so
            // configured it puts noise on the line, as long as the command's wire bytes.
            if (d->config().noiseAtOtherRates)
                sendGarbage(link, peer, wireSize, why);
            continue;
        }
        answer(link, peer, *d, command);
    }
}

void SimBus::answer(SimLink *link, int peer, SimDevice &device, const SimCommand &command)
{
    if (command.routed && device.isRouter()) {
        answerRouted(link, peer, device, command);
        return;
    }
    SimCommand plain = command;
    if (command.routed) {
        // A device that does not route reads the routing tag as the command.
        plain.routed = false;
        plain.cmd = kelvo::RoutingTag;
        // The route address and the inner command code move to the front of the data: route
        // address 05, command 21 and data 01 02 become the routing tag as the command with data 05
        // 21 01 02.
        plain.data = QByteArray(1, char(command.routeAddress)) + char(command.cmd) + command.data;
    }
    std::optional<SimReply> reply = device.handle(plain);
    if (!reply)
        return;
    QPointer<SimLink> alive(link);
    std::vector<SimReply> replies{*reply};
    // Follow-ups go out after the main reply, in their order. Only one level is sent: follow-ups
    // of a follow-up are ignored.
    replies.insert(replies.end(), reply->followUps.begin(), reply->followUps.end());
    for (const SimReply &r : replies) {
        if (!alive)
            return;
        Outgoing out;
        out.body = ReplyFrames::plainBody(command.src, device.address(), r);
        // The command filter of a fault is matched against plain.cmd, so for a routed command at a
        // device that does not route it sees the routing tag and not the inner command.
        out.faults = applyFaults({&device.faults(), &link->faults()}, plain.cmd);
        out.afterSent = r.afterSent;
        dispatch(link, peer, std::move(out));
    }
    // Checked after handling, since the command may just have changed the mode. A device that gave
    // no reply has returned above and starts no reports.
    if (device.mode() == 2)
        scheduleReport(&device);
}

bool SimBus::addressed(const SimDevice &device, quint8 dst)
{
    constexpr quint8 GroupMask = 0xF0;
    if (dst == 0 || dst == device.address())
        return true;
    // A group address has a low half of zero and the device's high half: a device at 0x23 with
    // groupAddress set hears 0x20, but neither 0x21 nor 0x30.
    return device.config().groupAddress && (dst & ~GroupMask) == 0 &&
           dst == (device.address() & GroupMask);
}

// Starts a chain of timed reports that renews itself after each one. m_reporting holds the devices
// with a pending timer, so several commands in mode 2 do not start several chains.
void SimBus::scheduleReport(SimDevice *device)
{
    if (m_reporting.contains(device))
        return;
    m_reporting.insert(device);
    m_clock.schedule(qMax(1, device->config().reportIntervalMs), this, [this, device] {
        // Removed first, or the call at the end would find the device still pending and the chain
        // would stop. When the mode has changed or the device is silent the chain ends here, and
        // the next answered command in mode 2 starts it again. Empty records skip one report but
        // keep the chain going.
        m_reporting.remove(device);
        if (device->mode() != 2 || device->isSilent())
            return;
        const QByteArray records = commands::reportRecords(*device);
        if (!records.isEmpty()) {
            SimReply r;
            r.cmd = tagrecords::TagDataReply;
            r.data = tagrecords::tagData(0, records);
            sendUnsolicited(*device, r);
        }
        scheduleReport(device);
    });
}

void SimBus::sendUnsolicited(SimDevice &device, const SimReply &reply)
{
    const QByteArray body = ReplyFrames::plainBody(device.masterAddress(), device.address(), reply);
    // Loops over a copy, so a change to m_links during sending does not disturb it; a link
    // destroyed meanwhile reads as null.
    const std::vector<QPointer<SimLink>> links = m_links;
    for (const QPointer<SimLink> &link : links) {
        if (!link || !link->isOpen())
            continue;
        for (int peer : link->peers()) {
            QString why;
            if (!rateMatches(link, device, &why)) {
                if (device.config().noiseAtOtherRates)
                    sendGarbage(link, peer, ReplyFrames::wire(body).size(), why);
                continue;
            }
            Outgoing out;
            out.body = body;
            out.faults = applyFaults({&device.faults(), &link->faults()}, reply.cmd);
            // Without this, dispatch would close the peer instead of sending the report.
            out.faults.closeConnection = false;
            dispatch(link, peer, std::move(out));
        }
    }
}

void SimBus::answerRouted(SimLink *link, int peer, SimDevice &router, const SimCommand &command)
{
    // The router's own unasked messages are addressed to its master address, so they follow the
    // last master that routed through it.
    router.setMasterAddress(command.src);
    SimCommand inner = command;
    inner.dst = command.routeAddress;
    bool found = false;
    for (const auto &child : router.routedDevices()) {
        // Route address 0 reaches all devices behind the router, and each reply carries the
        // address of the child that sent it.
        if (command.routeAddress != 0 && child->address() != command.routeAddress)
            continue;
        // Set before the child is asked: a child that stays silent is still known, so the master
        // gets no reply at all rather than the router's error.
        found = true;
        std::optional<SimReply> reply = child->handle(inner);
        if (!reply)
            continue;
        std::vector<SimReply> replies{*reply};
        replies.insert(replies.end(), reply->followUps.begin(), reply->followUps.end());
        for (const SimReply &r : replies) {
            Outgoing out;
            out.body =
                ReplyFrames::routedBody(command.src, router.address(), 0, child->address(), r);
            out.faults =
                applyFaults({&child->faults(), &router.faults(), &link->faults()}, command.cmd);
            out.afterSent = r.afterSent;
            dispatch(link, peer, std::move(out));
        }
    }
    // Here the router answers itself, with its own error byte and the address that was asked for.
    // A route to address 0 with no children stays unanswered.
    if (!found && command.routeAddress != 0) {
        SimReply none;
        none.cmd = command.cmd;
        Outgoing out;
        out.body = ReplyFrames::routedBody(command.src, router.address(), UnknownRoute,
                                           command.routeAddress, none);
        out.faults = applyFaults({&router.faults(), &link->faults()}, command.cmd);
        dispatch(link, peer, std::move(out));
    }
}

// Applies the faults that decide whether and when an answer goes out; transmit applies those that
// change the bytes. A close wins over noReply. In every outcome afterSent runs, so what a device
// does after its answer does not depend on the answer getting through.
void SimBus::dispatch(SimLink *link, int peer, Outgoing out)
{
    if (out.faults.noReply || out.faults.closeConnection) {
        // The device did what it was told; only its answer is lost.
        if (out.afterSent)
            out.afterSent();
        if (!out.faults.closeConnection)
            return;
        QPointer<SimLink> l(link);
        m_clock.schedule(out.faults.delayMs, this, [this, l, peer] {
            if (!l || !l->hasPeer(peer))
                return;
            record(l, peer, RecordEntry::Direction::Sent, RecordEntry::Kind::Disconnected,
                   QByteArray(), QStringLiteral("closed by the simulator"));
            l->closePeer(peer);
        });
        return;
    }
    if (out.faults.delayMs <= 0) {
        transmit(link, peer, out);
        return;
    }
    QPointer<SimLink> l(link);
    m_clock.schedule(out.faults.delayMs, this, [this, l, peer, out] {
        if (l)
            transmit(l, peer, out);
        else if (out.afterSent)
            out.afterSent();
    });
}

// Writes in line order: dummy bytes, noise, a broken-off start of the frame, then the whole frame.
// Each part is recorded on its own, and only the last as a frame. If the peer has gone nothing is
// written, but afterSent still runs.
void SimBus::transmit(SimLink *link, int peer, const Outgoing &out)
{
    const ActiveFaults &f = out.faults;
    if (link->hasPeer(peer)) {
        if (f.dummyBytes > 0) {
            const QByteArray dummies(f.dummyBytes, char(kelvo::Dummy));
            link->write(peer, dummies);
            record(link, peer, RecordEntry::Direction::Sent, RecordEntry::Kind::Bytes, dummies,
                   QStringLiteral("dummy bytes"));
        }
        if (f.noiseBytes > 0) {
            const QByteArray bytes = noise(f.noiseBytes);
            link->write(peer, bytes);
            record(link, peer, RecordEntry::Direction::Sent, RecordEntry::Kind::Bytes, bytes,
                   QStringLiteral("noise"));
        }
        const QByteArray wire = ReplyFrames::wire(out.body, f.crcError);
        if (f.startByteMidFrame) {
            // Break off after about half the frame, never right after a shift
            // byte (the next start byte would be read as an escape index).
            qsizetype cut = qMax<qsizetype>(3, wire.size() / 2);
            // A 20-byte frame is cut at 10; if the tenth byte is a shift byte, the cut moves back
            // to 9.
            while (cut > 1 && quint8(wire[cut - 1]) == kelvo::Shift)
                --cut;
            const QByteArray partial = wire.left(cut);
            link->write(peer, partial);
            record(link, peer, RecordEntry::Direction::Sent, RecordEntry::Kind::Bytes, partial,
                   QStringLiteral("broken-off frame"));
        }
        link->write(peer, wire);
        recordSentFrame(link, peer, wire, ReplyFrames::unstuffed(out.body, f.crcError),
                        !f.crcError);
    }
    if (out.afterSent)
        out.afterSent();
}

// Sends one message to every peer on every open link and returns whether there was any peer.
bool SimBus::sendNumbered(SimDevice &device, quint8 number, const NumberedMessage &message)
{
    SimReply reply;
    reply.cmd = message.cmd;
    reply.err = message.err;
    reply.data = message.data;
    const QByteArray body =
        ReplyFrames::numberedBody(device.masterAddress(), device.address(), number, reply);
    bool heard = false;
    const std::vector<QPointer<SimLink>> links = m_links;
    for (const QPointer<SimLink> &link : links) {
        if (!link || !link->isOpen())
            continue;
        for (int peer : link->peers()) {
            // Set before the rate check and the faults, so a message turned to noise or dropped
            // still counts as heard.
            heard = true;
            QString why;
            if (!rateMatches(link, device, &why)) {
                if (device.config().noiseAtOtherRates)
                    sendGarbage(link, peer, ReplyFrames::wire(body).size(), why);
                continue;
            }
            Outgoing out;
            out.body = body;
            out.faults = applyFaults({&device.faults(), &link->faults()}, message.cmd);
            out.faults.closeConnection = false; // a message is not a reply to a connection
            dispatch(link, peer, std::move(out));
        }
    }
    return heard;
}

void SimBus::onAsciiLine(SimLink *link, int peer, const QByteArray &line)
{
    record(link, peer, RecordEntry::Direction::Received, RecordEntry::Kind::Ascii, line);
    SimDevice *device = nullptr;
    for (const auto &d : m_devices) {
        // ASCII lines are not matched to an address: the first device with ASCII switched on takes
        // them all.
        if (d->config().ascii) {
            device = d.get();
            break;
        }
    }
    if (!device || device->isSilent())
        return;
    QString why;
    if (!rateMatches(link, *device, &why)) {
        if (device->config().noiseAtOtherRates)
            sendGarbage(link, peer, line.size(), why);
        return;
    }
    const AsciiLine::Parsed parsed = AsciiLine::parse(line);
    QByteArray text;
    // A line with a wrong BCC is not passed to the device. A line without a BCC is accepted, and
    // its reply then has none either.
    if (parsed.hasBcc && !parsed.bccOk) {
        text = "E08"; // error flag "BCC Error"
    } else {
        std::optional<QByteArray> reply = device->handleAscii(parsed.text);
        if (!reply)
            return;
        text = *reply;
    }
    // Only the faults that make sense without a frame: silence, delay, close.
    const ActiveFaults f = applyFaults({&device->faults(), &link->faults()}, AsciiCommand);
    QPointer<SimLink> l(link);
    // Noise before the STX, which a receiver drops at the line's start.
    const QByteArray bytes = noise(f.noiseBytes) + AsciiLine::frame(text, parsed.hasBcc);
    const bool close = f.closeConnection;
    auto send = [this, l, peer, bytes, close] {
        if (!l || !l->hasPeer(peer))
            return;
        if (close) {
            record(l, peer, RecordEntry::Direction::Sent, RecordEntry::Kind::Disconnected,
                   QByteArray(), QStringLiteral("closed by the simulator"));
            l->closePeer(peer);
            return;
        }
        l->write(peer, bytes);
        record(l, peer, RecordEntry::Direction::Sent, RecordEntry::Kind::Ascii, bytes);
    };
    // noReply wins over a close here, so the connection stays open; dispatch decides the other way
    // round for frames.
    if (f.noReply)
        return;
    if (f.delayMs > 0)
        m_clock.schedule(f.delayMs, this, send);
    else
        send();
}

void SimBus::sendGarbage(SimLink *link, int peer, qsizetype size, const QString &why)
{
    const QByteArray bytes = noise(int(qMax<qsizetype>(1, size)));
    link->write(peer, bytes);
    record(link, peer, RecordEntry::Direction::Sent, RecordEntry::Kind::Bytes, bytes,
           QStringLiteral("garbage: ") + why);
}

// Writes the bytes exactly as given, with no faults and no rate check. Empty bytes or a missing
// peer send and record nothing.
void SimBus::sendRaw(SimLink *link, int peer, const QByteArray &bytes)
{
    if (!link || !link->hasPeer(peer) || bytes.isEmpty())
        return;
    link->write(peer, bytes);
    // Recorded as a frame when the bytes hold one, so tests find scripted
    // frames among the sent ones.
    StreamSplitter splitter;
    // Only the first frame is described in the record, while the entry's bytes hold everything
    // sent. Its intact flag comes from the splitter, so a script can send a damaged frame and have
    // it recorded as such.
    StreamSplitter::Item first;
    bool found = false;
    splitter.feed(bytes, [&](const StreamSplitter::Item &item) {
        if (!found && item.type == StreamSplitter::Item::Type::Frame) {
            first = item;
            found = true;
        }
    });
    if (found) {
        recordSentFrame(link, peer, bytes, first.frame, first.intact);
    } else {
        record(link, peer, RecordEntry::Direction::Sent, RecordEntry::Kind::Bytes, bytes,
               QStringLiteral("raw"));
    }
}

void SimBus::sendToAll(const QByteArray &bytes)
{
    const std::vector<QPointer<SimLink>> links = m_links;
    for (const QPointer<SimLink> &link : links)
        if (link && link->isOpen())
            for (int peer : link->peers())
                sendRaw(link, peer, bytes);
}

// Times count from this connect, so each peer gets its own full run of the script. Items due after
// the peer has left are dropped by sendRaw.
void SimBus::startScript(SimLink *link, int peer)
{
    QPointer<SimLink> l(link);
    for (const ScriptItem &item : link->config().script) {
        m_clock.schedule(qMax(0, item.atMs), this, [this, l, peer, bytes = item.bytes] {
            if (l)
                sendRaw(l, peer, bytes);
        });
    }
}

bool SimBus::rateMatches(SimLink *link, const SimDevice &device, QString *why) const
{
    // A line rate of 0 matches every device. `why` is written only on a mismatch, for the note in
    // the record.
    const int line = link->lineBaudRate();
    if (line == 0 || line == device.baudRate())
        return true;
    if (why)
        *why = QStringLiteral("line at %1 baud, device %2 at %3")
                   .arg(line)
                   .arg(device.name())
                   .arg(device.baudRate());
    return false;
}

// Skipped bytes also move the state on, so the output depends on all noise made before. The state
// must not be 0, as xorshift would then stay at 0.
QByteArray SimBus::noise(int count)
{
    QByteArray out;
    out.reserve(count);
    while (out.size() < count) {
        // xorshift32: the same noise on every run.
        m_noiseState ^= m_noiseState << 13;
        m_noiseState ^= m_noiseState >> 17;
        m_noiseState ^= m_noiseState << 5;
        const quint8 b = quint8(m_noiseState >> 24);
        // No start byte (it would open a frame) and no STX or LF (they would
        // make an ASCII line).
        if (kelvo::isStartByte(b) || b == quint8(AsciiLine::Stx) || b == '\n')
            continue;
        out.append(char(b));
    }
    return out;
}

void SimBus::record(SimLink *link, int peer, RecordEntry::Direction direction,
                    RecordEntry::Kind kind, const QByteArray &bytes, const QString &note)
{
    RecordEntry e;
    e.direction = direction;
    e.kind = kind;
    e.link = link->name();
    e.peer = peer;
    e.bytes = bytes;
    e.note = note;
    m_recorder.record(e);
}

// `wire` is what went over the line, stuffing included, and `frame` the same frame unstuffed, with
// its CRC and stop byte.
void SimBus::recordSentFrame(SimLink *link, int peer, const QByteArray &wire,
                             const QByteArray &frame, bool intact)
{
    RecordEntry e;
    e.direction = RecordEntry::Direction::Sent;
    e.kind = RecordEntry::Kind::Frame;
    e.link = link->name();
    e.peer = peer;
    e.bytes = wire;
    e.frame = frame;
    e.intact = intact;
    m_recorder.record(e);
}

} // namespace kelvosim
