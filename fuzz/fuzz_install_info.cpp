// Arbitrary bytes as the settings file the About box copies: masking the
// kill password must keep every line and its ending, and masking twice
// changes nothing more.

#include "AnsiCodec.h"
#include "InstallInfo.h"

#include <QByteArrayView>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text =
        ansi::toText(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    const QString masked = InstallInfo::maskSecrets(text);
    if (masked.count(u'\n') != text.count(u'\n') || masked.count(u'\r') != text.count(u'\r'))
        std::abort();
    if (InstallInfo::maskSecrets(masked) != masked)
        std::abort();
    const QString copied =
        InstallInfo::copyInstallInfo(QStringLiteral("tavro"), QStringLiteral("1"),
                                     QStringLiteral("/p"), {}, QStringLiteral("/s.ini"), text);
    if (!copied.endsWith(masked))
        std::abort();
    return 0;
}
