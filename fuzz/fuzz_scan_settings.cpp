// An arbitrary stored scan-settings line ([ScanSettings] "RecentN"): the
// reader must take any of it, report a value outside 16 bits through the box
// only, and a record it returns must store and read back unchanged.

#include "AnsiCodec.h"
#include "ScanSettings.h"

#include <QByteArrayView>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text =
        ansi::toText(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    const auto quiet = [](const QString &, const QString &, int) { return 1; };
    const ScanSettings s = ScanSettings::fromIniString(text, quiet);
    (void)s.caption();
    if (ScanSettings::fromIniString(s.toIniString(), quiet) != s)
        std::abort();
    return 0;
}
