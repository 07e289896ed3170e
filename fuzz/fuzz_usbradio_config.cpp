// The USB radio library's readers of outside input: the radio list (file or
// environment variable) and the reset watch over the bytes sent through a
// radio. The first byte chooses which one gets the rest.

#include "RadioConfig.h"
#include "ResetWatch.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    ++data;
    --size;
    if (mode & 1) {
        const auto config = usbradio::RadioConfigReader::parse(
            std::string_view(reinterpret_cast<const char *>(data), size));
        for (const auto &radio : config.radios) {
            // What the records and the link rely on.
            if (radio.serialNumber.empty() || radio.serialNumber.size() > 255 ||
                radio.name.size() > 255 || radio.port == 0 || radio.baudRate <= 0 ||
                radio.resetDelayMs < 0)
                __builtin_trap();
            if (!config.allowRemote && !usbradio::RadioConfigReader::isLoopbackHost(radio.host))
                __builtin_trap();
        }
    } else {
        // Fed in pieces, as sends arrive.
        usbradio::ResetWatch watch;
        size_t pos = 0;
        while (pos < size) {
            const size_t chunk = 1 + (data[pos] % 17);
            const size_t n = chunk < size - pos ? chunk : size - pos;
            watch.feed(data + pos, n);
            pos += n;
        }
    }
    return 0;
}
