#include "StelvanePersona.h"

#include "SimDevice.h"

namespace kelvosim {

namespace {

constexpr quint8 ResetCommand = 1;
constexpr quint8 IdentifyCommand = 2;
constexpr quint8 BootLoaderStatus = 0x34;
constexpr quint8 NoApplicationStatus = 0x2F;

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

void installStelvanePersona(SimDevice &device)
{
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
                          putLe(r.data, c.updaterVersion < 0 ? 0u : quint32(c.updaterVersion), 2);
                          return r;
                      });
    device.setHandler(
        ResetCommand, [](SimDevice &d, const SimCommand &command) -> std::optional<SimReply> {
            const QByteArray &data = command.data;
            if (data.size() >= 2 && quint8(data[0]) == 0xBB && quint8(data[1]) == 0xBB) {
                if (d.config().state != DeviceState::ApplicationInvalid)
                    d.setState(DeviceState::BootLoader);
                SimReply r;
                r.cmd = command.cmd;
                r.err = statusOf(d);
                return r;
            }
            if (data.isEmpty()) {
                d.restart();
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
}

} // namespace kelvosim
