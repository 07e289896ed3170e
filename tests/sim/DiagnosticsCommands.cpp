/*
 * Simulates the device side of the diagnostics: spectrum readout, reader test, triggered power
 * sweeps and the tag finder's settings. Two of the handlers share their command with an ordinary
 * one and pass on what is not meant for them. finderOrConfig() collects the sweep range in the
 * device's finderPending and makes it finderActive on a start request; trigger() then runs through
 * that range, so the settings have to come before the trigger. Results that follow the direct
 * reply are attached to it as follow-ups.
 */
#include "DiagnosticsCommands.h"

#include "StandardCommands.h"
#include "TagCommands.h"

namespace kelvosim::diagnostics {

namespace {

constexpr quint8 StartSampling = 0x02;
constexpr quint8 ReadBlock = 0x04;
constexpr quint8 RfModeManual = 8;
constexpr quint8 RfModeOff = 0;
constexpr int StatusBytes = 19;
// The tag finder's settings on command 9 and where the device keeps them.
constexpr quint8 FinderArea = 0x8A;
constexpr quint8 ReadTimeArea = 0x80;
constexpr quint8 SelectionArea = 0x99;
constexpr quint8 SelectionOptionArea = 0xA0;
constexpr quint8 FinderIndex = 0x1C;
constexpr quint8 SweepMin = 0x10;
constexpr quint8 SweepInc = 0x11;
constexpr quint8 SweepMax = 0x12;
// Equal to SweepMax without a clash: this one is compared with the request's second byte, SweepMax
// with the third.
constexpr quint8 StepStart = 0x12;
constexpr quint8 FullPowerStart = 0x16;

SimReply replyTo(const SimCommand &command, quint8 err = 0, QByteArray data = QByteArray())
{
    SimReply r;
    r.cmd = command.cmd;
    r.err = err;
    r.data = std::move(data);
    return r;
}

SimReply statusReply(quint8 rfMode, qint16 power)
{
    SimReply r;
    r.cmd = 13;
    r.data = sweepStatus(rfMode, power);
    return r;
}

// One tag data reply with the first tag in the field.
std::optional<SimReply> tagRead(SimDevice &device)
{
    const std::vector<TagState *> tags = device.presentTags();
    // With no tag in the field there is no reply, and callers then add no follow-up.
    if (tags.empty())
        return std::nullopt;
    SimReply r;
    r.cmd = tagrecords::TagDataReply;
    r.data = tagrecords::tagData(
        0, tagrecords::serialRecord(tags.front()->config.type, tags.front()->uid));
    return r;
}

} // namespace

std::vector<qint32> defaultSpectrum()
{
    constexpr int PeakPoint = 129;
    constexpr qint32 PeakValue = 3000;
    std::vector<qint32> values(SpectrumPoints);
    for (int i = 1; i <= SpectrumPoints; ++i) {
        // A ripple between 100 and 184 with one peak, squared below and given alternating signs.
        // Point 1 becomes -(107 * 107) = -11449, and the peak at the odd point 129 becomes
        // -9000000, which fits 32 bits.
        const qint32 point = i == PeakPoint ? PeakValue : 100 + 7 * (i % 13);
        values[std::size_t(i - 1)] = (i % 2 ? -1 : 1) * point * point;
    }
    return values;
}

QByteArray sweepStatus(quint8 rfMode, qint16 powerTenths)
{
    QByteArray d(StatusBytes, '\0');
    d[3] = char(rfMode);
    // Tenths, low byte first: 27.0 is 270 or 0x010E and goes out as 0E 01.
    d[9] = char(powerTenths & 0xFF);
    d[10] = char((powerTenths >> 8) & 0xFF);
    return d;
}

std::optional<SimReply> spectrumOrMifare(SimDevice &device, const SimCommand &command)
{
    const QByteArray &d = command.data;
    // The second byte tells a spectrum request from the Mifare requests on the same command.
    if (d.size() < 2 || quint8(d[1]) != SpectrumTag)
        return commands::mifare(device, command);
    // Nothing is sampled; the values are produced when a block is read.
    if (quint8(d[0]) == StartSampling)
        return replyTo(command, 0, d.left(2));
    if (quint8(d[0]) != ReadBlock || d.size() < 4)
        return replyTo(command, replyerror::InvalidData);
    const int blocks = SpectrumPoints / SpectrumBlockValues;
    const int block = quint8(d[2]) | (quint8(d[3]) << 8);
    if (block < 1 || block > blocks)
        return replyTo(command, replyerror::InvalidData, d.left(2));
    // A configured spectrum counts only at exactly full length; any other size falls back to the
    // default, which keeps the index below within range.
    const std::vector<qint32> values =
        device.config().spectrum.size() == std::size_t(SpectrumPoints) ? device.config().spectrum
                                                                       : defaultSpectrum();
    QByteArray out = d.left(2);
    out.append(char(0));
    out.append(char(0));
    out.append(char(blocks & 0xFF));
    out.append(char(blocks >> 8));
    for (int k = 0; k < SpectrumBlockValues; ++k) {
        // Blocks count from 1, so block 1 starts at index 0. The values go out high byte first,
        // unlike the block numbers: -11449 is sent as FF FF D3 47.
        const quint32 v = quint32(values[std::size_t((block - 1) * SpectrumBlockValues + k)]);
        out.append(char(v >> 24));
        out.append(char((v >> 16) & 0xFF));
        out.append(char((v >> 8) & 0xFF));
        out.append(char(v & 0xFF));
    }
    return replyTo(command, 0, out);
}

std::optional<SimReply> readerTest(SimDevice &device, const SimCommand &command)
{
    constexpr quint16 QuarterDegrees = 25 * 4;
    constexpr quint16 CurrentPower = 27;
    SimReply r = replyTo(command);
    for (const auto &[power, scans] : device.config().readerTestSteps) {
        SimReply m;
        m.cmd = 13;
        m.data.append(char(0));
        m.data.append(char(0));
        // Both words go low byte first; 25 * 4 = 100 becomes 64 00.
        for (quint16 word : {QuarterDegrees, CurrentPower}) {
            m.data.append(char(word & 0xFF));
            m.data.append(char(word >> 8));
        }
        m.data.append(char(power));
        m.data.append(char(0));
        m.data.append(char(scans & 0xFF));
        m.data.append(char(scans >> 8));
        r.followUps.push_back(m);
    }
    SimReply done;
    done.cmd = command.cmd;
    // Closes the sequence after the last step, sent as a command of the same code instead of as a
    // reply.
    done.asCommand = true;
    r.followUps.push_back(done);
    return r;
}

std::optional<SimReply> trigger(SimDevice &device, const SimCommand &command)
{
    SimReply r = replyTo(command);
    const DeviceConfig &c = device.config();
    // A configured sweep takes precedence over the finder and is played back whatever the finder's
    // settings are.
    if (!c.powerSweep.empty()) {
        for (const auto &[power, reads] : c.powerSweep) {
            r.followUps.push_back(statusReply(RfModeManual, power));
            for (int i = 0; i < reads; ++i)
                if (std::optional<SimReply> read = tagRead(device))
                    r.followUps.push_back(*read);
        }
        // The last power is reported once more with the RF mode off, which ends the sweep.
        r.followUps.push_back(statusReply(RfModeOff, c.powerSweep.back().first));
        return r;
    }
    // Without a finder power for the tag or a start request before, the trigger is only
    // acknowledged.
    if (c.finderTagPower < 0 || !device.finderConfigured)
        return r;
    const SimDevice::FinderRange range = device.finderActive;
    int power = range.min;
    // Steps up until the tag's power is reached or the range ends. With min 10, inc 5, max 22 and
    // a tag at 20 it reports 10, 15 and 20, then the read; a tag at 30 gives 10, 15, 20 and 22
    // without one.
    for (;;) {
        r.followUps.push_back(statusReply(RfModeManual, qint16(power * 10)));
        if (power >= c.finderTagPower) {
            if (std::optional<SimReply> read = tagRead(device))
                r.followUps.push_back(*read);
            break;
        }
        // An increment of 0 would repeat the same power forever, so it ends after one step.
        if (power >= range.max || range.inc <= 0)
            break;
        power = qMin(range.max, power + range.inc);
    }
    r.followUps.push_back(statusReply(RfModeOff, qint16(power * 10)));
    return r;
}

std::optional<SimReply> finderOrConfig(SimDevice &device, const SimCommand &command)
{
    const QByteArray &d = command.data;
    // Bytes past the end read as 0, so short requests need no length checks below.
    const auto at = [&d](int i) { return i < d.size() ? quint8(d[i]) : quint8(0); };
    const bool finderArea = at(0) == FinderArea || at(0) == ReadTimeArea ||
                            at(0) == SelectionArea || at(0) == SelectionOptionArea;
    // FinderIndex is accepted in all four areas, the two start requests only in FinderArea with
    // 0x04 as third byte; the rest is ordinary configuration.
    if (!finderArea || (at(1) != FinderIndex && !(at(0) == FinderArea && at(2) == 0x04 &&
                                                  (at(1) == StepStart || at(1) == FullPowerStart))))
        return commands::configRequest(device, command);
    SimDevice::FinderRange &pending = device.finderPending;
    // Other accepted requests, such as those for the read time and selection areas, are
    // acknowledged without being stored.
    if (at(0) == FinderArea && at(1) == FinderIndex && at(3) == 1) {
        if (at(2) == SweepMin)
            pending.min = at(4);
        else if (at(2) == SweepInc)
            pending.inc = at(4);
        else if (at(2) == SweepMax)
            pending.max = at(4);
    } else if (at(0) == FinderArea && at(1) == StepStart) {
        // Copied, so settings changed later take effect only with the next start.
        device.finderActive = pending;
        device.finderConfigured = true;
    } else if (at(0) == FinderArea && at(1) == FullPowerStart) {
        // Uses the default range and leaves the pending settings for a later step start.
        device.finderActive = SimDevice::FinderRange{};
        device.finderConfigured = true;
    }
    return replyTo(command);
}

} // namespace kelvosim::diagnostics
