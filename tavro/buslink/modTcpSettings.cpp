#include "modTcpSettings.h"

#include "CIniFile.h"

#include <cmath>
#include <limits>

namespace {

const QString kSection = QStringLiteral("Winsock");

// A decimal number at the start of the text, as far as it goes: blanks
// first, then an optional sign, digits and an optional fraction. Rounded to
// a whole number (halves to the even one); text that starts with no number
// gives 0. Kept within 64 bits however long the digits run.
qint64 leadingNumber(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    double value = 0.0;
    while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128) {
        value = value * 10.0 + (text[i].unicode() - '0');
        ++i;
    }
    if (i < text.size() && text[i] == QLatin1Char('.')) {
        double scale = 0.1;
        for (++i; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i) {
            value += (text[i].unicode() - '0') * scale;
            scale /= 10.0;
        }
    }
    if (negative)
        value = -value;
    value = std::nearbyint(value);
    constexpr double kLimit = 9.0e18;
    if (!(value < kLimit))
        return static_cast<qint64>(kLimit);
    if (!(value > -kLimit))
        return -static_cast<qint64>(kLimit);
    return static_cast<qint64>(value);
}

} // namespace

bool modTcpSettings::localPortSwitch(QStringView commandLine, qint64 &value)
{
    static const QString kSwitch = QStringLiteral("-localport:");
    const qsizetype at = commandLine.indexOf(kSwitch, 0, Qt::CaseSensitive);
    if (at < 0)
        return false;
    value = leadingNumber(commandLine.mid(at + kSwitch.size()));
    return true;
}

void modTcpSettings::loadWinsockSettings(const CIniFile &ini, const QString &commandLine)
{
    winsockServer = ini.GetNumber(kSection, QStringLiteral("Server"), 0) != 0;
    winsockClient = ini.GetNumber(kSection, QStringLiteral("Client"), 0) != 0;
    winsockRemoteHost = ini.GetString(kSection, QStringLiteral("RemoteHost"), QString());
    winsockRemotePort = ini.GetNumber(kSection, QStringLiteral("RemotePort"), 2101);
    winsockLocalIP = ini.GetString(kSection, QStringLiteral("LocalIP"), QString());
    winsockLocalPort = ini.GetNumber(kSection, QStringLiteral("LocalPort"), 11111);
    winsockServerAddress =
        ini.GetString(kSection, QStringLiteral("ServerAddress"), QStringLiteral("127.0.0.1"));
    winsockAnyUdpSender = ini.GetNumber(kSection, QStringLiteral("AnyUdpSender"), 0) != 0;

    // A number beyond 32 bits has no port in it; it keeps the stored one.
    qint64 port = 0;
    if (localPortSwitch(commandLine, port) && port != -1 &&
        port >= std::numeric_limits<qint32>::min() && port <= std::numeric_limits<qint32>::max())
        winsockLocalPort = static_cast<qint32>(port & 0x7FFF);
}

void modTcpSettings::saveWinsockSettings(CIniFile &ini) const
{
    ini.WriteString(kSection, QStringLiteral("RemoteHost"), winsockRemoteHost);
    ini.WriteNumber(kSection, QStringLiteral("RemotePort"), winsockRemotePort);
    ini.WriteString(kSection, QStringLiteral("LocalIP"), winsockLocalIP);
}
