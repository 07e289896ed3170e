// Settings texts of the serial port and command lines with "-localport:"
// come from the settings file and the operator: every text must either parse
// or be refused with a port error, a parsed text must read back as itself,
// and the rate split must hand back what it was given.

#include "FuzzCheck.h"
#include "PortError.h"
#include "SerialSettings.h"
#include "modTcpSettings.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text =
        QString::fromLatin1(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));

    for (const bool anyRate : {false, true}) {
        try {
            const SerialSettings s = SerialSettings::parse(text, anyRate);
            check(s.baud > 0);
            check(anyRate || SerialSettings::standardRates().contains(s.baud));
            check(s.dataBits >= 4 && s.dataBits <= 8);
            const SerialSettings again = SerialSettings::parse(s.text(), anyRate);
            check(again.text() == s.text());
        } catch (const PortError &e) {
            check(e.number() == PortError::InvalidPropertyValue);
        }
    }

    try {
        qint32 baud = 0;
        QString rest;
        SerialSettings::splitBaud(text, baud, rest);
        if (text.contains(QLatin1Char(','))) {
            check(rest.startsWith(QLatin1Char(',')));
            check(text.endsWith(rest));
        } else {
            check(baud == 9600 && rest == QLatin1String(",n,8,1"));
        }
    } catch (const PortError &e) {
        check(e.number() == 13 || e.number() == 6);
    }

    qint64 port = 0;
    if (modTcpSettings::localPortSwitch(text, port))
        check(text.contains(QLatin1String("-localport:")));
    return 0;
}
