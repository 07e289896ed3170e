// Arbitrary datagrams as adapter discovery answers: the reader must stay
// inside the answer, and an accepted answer must name a known protocol, a
// device port of that protocol, and texts no longer than the answer.

#include "DiscoveryReply.h"
#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const discovery::Adapter a = discovery::ParseReply(data, size);
    if (a.text.isEmpty())
        return 0;
    check(size < discovery::MaxReply);
    check(a.protocol == discovery::ProtocolOf(data, size));
    if (a.protocol == discovery::Protocol::Lantronix)
        check(a.portSuffix == QLatin1String(discovery::LantronixDevicePort));
    else
        check(a.protocol == discovery::Protocol::Digi &&
              a.portSuffix == QLatin1String(discovery::DigiDevicePort));
    check(std::size_t(a.displayName.size()) <= size);
    check(std::size_t(a.text.size()) <= 3 * size + 64);
    return 0;
}
