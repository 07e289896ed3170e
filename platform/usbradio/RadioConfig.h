#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace usbradio {

// One virtual radio as the configuration lists it.
struct RadioSpec
{
    std::string serialNumber;
    std::string name;
    int16_t deviceType = 1;
    std::string host;  // numeric address or host name, without brackets
    uint16_t port = 0; // TCP port of the endpoint
    int32_t baudRate = 9600;
    int32_t resetDelayMs = 2000;
};

struct RadioConfig
{
    bool allowRemote = false;
    std::vector<RadioSpec> radios;
    // One line per refused line or field: "line 3: ...".
    std::vector<std::string> errors;
};

// The radio list: one radio per line (a "|" also ends a line, so the list fits
// into one environment variable), fields "key=value" separated by ";", keys
// without regard to case, blanks around keys and values dropped, "#" starts a
// comment line.
//
//   serial=0815AB; name=Bench reader; endpoint=127.0.0.1:10001
//   serial=C1; name=RS485 adapter; endpoint=localhost:10002; converter=1; baud=38400
//   allowRemote=1
//
// Keys of a radio: serial (required, at most 255 bytes), name (at most 255
// bytes), endpoint (required: host:port, [v6-address]:port), type (device
// type, -32768 to 65535), converter (1: type 8442), baud (the converter's
// starting rate), resetDelay (ms the radio stays away after a device reset,
// 0 to 600000, 0: never). A line holding only allowRemote=1 lets endpoints
// leave the loopback interface; without it only 127.0.0.0/8, ::1 and
// "localhost" are accepted.
//
// A malformed line is refused as a whole with an entry in `errors`; the other
// lines still count. The reader is bounded: text beyond kMaxConfigBytes, lines
// beyond kMaxLineBytes and radios beyond kMaxRadios are refused.
class RadioConfigReader
{
public:
    static constexpr size_t kMaxConfigBytes = 1024 * 1024;
    static constexpr size_t kMaxLineBytes = 4096;
    static constexpr size_t kMaxRadios = 1000;

    static RadioConfig parse(std::string_view text);

    // True for an address on the loopback interface (or "localhost").
    static bool isLoopbackHost(std::string_view host);
};

} // namespace usbradio
