/*
 * Replaces a simulated device's identify and reset handlers and adds update and baud-rate handlers
 * for its boot loader. The update handler records progress in a shared SimBootLoader, and the
 * reset handler reads that progress to decide whether the device comes back with a new firmware
 * version. Both lambdas hold the shared pointer, so the state lives as long as they or the caller
 * keep it. An update runs as hold, start, data records, then an empty reset.
 */
#include "StelvanePersona.h"

#include "SimDevice.h"

namespace kelvosim {

namespace {

constexpr quint8 ResetCommand = 1;
constexpr quint8 IdentifyCommand = 2;
constexpr quint8 BootLoaderStatus = 0x34;
constexpr quint8 NoApplicationStatus = 0x2F;
constexpr quint8 UpdateCommand = 0x3F;
constexpr quint8 BaudCommand = 10;
constexpr quint8 RefusedStatus = '+';

// Keeps only the lowest bytes of value: 0x0105 with bytes = 2 appends 05 01.
void putLe(QByteArray &out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

quint8 statusOf(const SimDevice &device)
{
    switch (device.config().state) {
    case DeviceState::BootLoader:
        return BootLoaderStatus;
    case DeviceState::ApplicationInvalid:
        return NoApplicationStatus;
    default:
        return 0;
    }
}

} // namespace

std::shared_ptr<SimBootLoader> installStelvanePersona(SimDevice &device)
{
    auto boot = std::make_shared<SimBootLoader>();
    device.setHandler(IdentifyCommand,
                      [](SimDevice &d, const SimCommand &command) -> std::optional<SimReply> {
                          const DeviceConfig &c = d.config();
                          SimReply r;
                          r.cmd = command.cmd;
                          r.err = statusOf(d);
                          putLe(r.data, c.serialNumber, 4);
                          putLe(r.data, c.deviceType, 2);
                          putLe(r.data, quint32(c.firmwareMajor) << 8 | c.firmwareMinor, 2);
                          putLe(r.data, quint32(c.hardwareMajor) << 8 | c.hardwareMinor, 2);
                          // A negative updater version is reported as 0.
                          putLe(r.data, c.updaterVersion < 0 ? 0u : quint32(c.updaterVersion), 2);
                          return r;
                      });
    device.setHandler(
        ResetCommand, [boot](SimDevice &d, const SimCommand &command) -> std::optional<SimReply> {
            const QByteArray &data = command.data;
            if (data.size() >= 2 && quint8(data[0]) == 0xBB && quint8(data[1]) == 0xBB) {
                // A device without a valid application keeps that state, so the status read
                // afterwards is 0x2F instead of 0x34.
                if (d.config().state != DeviceState::ApplicationInvalid)
                    d.setState(DeviceState::BootLoader);
                SimReply r;
                r.cmd = command.cmd;
                r.err = statusOf(d);
                return r;
            }
            if (data.isEmpty()) {
                // Read before restart(), so the test below uses the state in which the request
                // arrived.
                const bool inBootLoader = d.config().state != DeviceState::Application;
                d.restart();
                // The reset after a complete update starts the new version.
                if (inBootLoader && boot->records >= 2 && boot->newVersion >= 0) {
                    d.config().firmwareMajor = quint8(boot->newVersion >> 8);
                    d.config().firmwareMinor = quint8(boot->newVersion & 0xFF);
                }
                // Cleared on every empty reset, so a later one cannot apply the same version
                // again; the BB BB and AA AA forms leave the progress alone.
                boot->records = 0;
                boot->newVersion = -1;
                return std::nullopt;
            }
            if (data.size() >= 2 && quint8(data[0]) == 0xAA && quint8(data[1]) == 0xAA) {
                if (d.config().state == DeviceState::ApplicationInvalid) {
                    SimReply r;
                    r.cmd = command.cmd;
                    r.err = NoApplicationStatus;
                    return r;
                }
                d.restart();
            }
            return std::nullopt;
        });
    device.setBootLoaderHandler(
        UpdateCommand, [boot](SimDevice &d, const SimCommand &command) -> std::optional<SimReply> {
            const QByteArray &data = command.data;
            SimReply r;
            r.cmd = command.cmd;
            r.err = statusOf(d);
            const quint8 sub = data.isEmpty() ? 0 : quint8(data[0]);
            if (sub == 0) { // keep-alive
                r.err = 0;
                return r;
            }
            if (boot->onRecord)
                boot->onRecord();
            if (sub == 1) {
                ++boot->starts;
                // The start itself counts as 1, so the reset's threshold of 2 means a start plus
                // at least one data record.
                boot->records = 1;
                boot->newVersion = -1;
                r.err = boot->refuse ? RefusedStatus : 0;
                putLe(r.data, 0, 2);
                return r;
            }
            // The address is low byte first: 10 02 gives 0x0210, answered with 0x0211 as 11 02. A
            // shorter record counts as address 0, and 0xFFFF wraps to 0.
            const quint16 address =
                data.size() >= 3 ? quint16(quint8(data[1]) | quint8(data[2]) << 8) : 0;
            r.err = 0;
            ++boot->dataRecords;
            // The version is high byte first, unlike the address: 01 05 gives 0x0105. If this
            // record is too short, newVersion stays -1 and the reset changes no version.
            if (boot->records == 1 && data.size() >= 5) {
                boot->newVersion = quint8(data[3]) << 8 | quint8(data[4]);
                const int running = d.config().firmwareMajor << 8 | d.config().firmwareMinor;
                if (boot->newVersion == running)
                    r.err = BootLoaderStatus;
            }
            // Without a preceding start the count stays 0, so records are answered but a reset
            // applies nothing.
            if (boot->records > 0)
                ++boot->records;
            putLe(r.data, quint16(address + 1), 2);
            return r;
        });
    // The boot loader changes its rate as the application does.
    if (CommandHandler baud = device.handler(BaudCommand))
        device.setBootLoaderHandler(BaudCommand, baud);
    return boot;
}

} // namespace kelvosim
