// Status messages of the UHF readers through both records and every report
// of the reader status window: the first byte picks the device type of the
// long-range report, the rest is the message.

#include "CKIV20.h"
#include "DiagnosticsReports.h"
#include "DiagnosticsText.h"
#include "LongRangeStatusRecord.h"
#include "ZubMeasurementRecord.h"

#include <QByteArray>
#include <QLocale>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    ZubMeasurementRecord zub;
    zub.noiseMax = 1234;
    zub.parseZubStatus(bytes);
    const qsizetype n = bytes.size();
    const bool known = n == 8 || n == 10 || (n >= 14 && n <= 22);
    check(zub.valid == known);
    check(zub.extended == (n == 22));
    if (!(n >= 14 && n <= 21))
        check(zub.noiseMax == 1234);
    check(zub.temperature >= -8192 && zub.temperature <= 8192);

    DiagnosticsText text;
    if (zub.valid) {
        DiagnosticsReports::measurement(text, zub);
        check(text.plainText().startsWith(QStringLiteral("Temp.")));
    }

    CKIV20 kiv(QLocale::c());
    kiv.fillStatusInfos(bytes);
    kiv.showStatus(text);
    check(text.tabStops() == (n >= 19 ? 7 : 6));
    check(kiv.registerRfMode() >= 0 && kiv.registerRfMode() <= 255);
    if (n < 11)
        check(kiv.transmitPower() == QStringLiteral("---") && kiv.registerTransmitPower() == 0);

    LongRangeStatusRecord header;
    header.fromBytes(bytes.mid(1));
    const qint32 type = !bytes.isEmpty() && (bytes.at(0) & 1) ? 0x2026 : 0x2027;
    DiagnosticsReports::longRange(text, header, type, QLocale::c());
    check((type == 0x2026) != text.plainText().isEmpty());
    return 0;
}
