/*
 * Turns scan settings into a stored line and a readable caption, and reads the line back. First
 * address 33, last address 63, code 0 and dwell 250 are stored as 33,63,0,250 and shown as 21 -
 * 3F, all baudrates, 250ms. Reading goes part by part through leadingValue() for the number and
 * toInt16() for rounding and range, so text after a number is ignored.
 */
#include "ScanSettings.h"

#include "ErrorText.h"
#include "ProgramTitle.h"

#include <QStringList>

#include <cmath>
#include <limits>
#include <optional>

namespace {

// The number at the start of a text as the stored lines hold it: blanks
// skipped, an optional sign, digits and a fraction. No digits: 0.
double leadingValue(const QString &text)
{
    const QString t = text.trimmed();
    qsizetype end = 0;
    if (end < t.size() && (t.at(end) == u'-' || t.at(end) == u'+'))
        ++end;
    const qsizetype digitsFrom = end;
    while (end < t.size() && t.at(end).isDigit())
        ++end;
    if (end < t.size() && t.at(end) == u'.') {
        ++end;
        while (end < t.size() && t.at(end).isDigit())
            ++end;
    }
    if (end == digitsFrom)
        return 0;
    bool ok = false;
    const double v = t.left(end).toDouble(&ok);
    return ok ? v : 0;
}

std::optional<qint16> toInt16(double value)
{
    // Halves go to the even neighbour, as the stored values were rounded.
    const double r = std::nearbyint(value);
    // Tested after rounding: 32767.4 becomes 32767 and fits, 32767.5 goes to 32768 and is refused.
    if (!(r >= std::numeric_limits<qint16>::min() && r <= std::numeric_limits<qint16>::max()))
        return std::nullopt;
    return qint16(r);
}

QString hex2Byte(int value)
{
    // 5 gives 05; 289, which is 0x121, gives 21.
    return QStringLiteral("%1").arg(value & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace

QString ScanSettings::toIniString() const
{
    // The order must match fields[] in fromIniString().
    return QStringLiteral("%1,%2,%3,%4")
        .arg(firstAddress)
        .arg(lastAddress)
        .arg(baudCode)
        .arg(dwell);
}

QString ScanSettings::baudCodeText(int baudCode)
{
    switch (baudCode) {
    case 0:
        return QStringLiteral("all baudrates");
    case 1:
        return QStringLiteral("9600bps");
    case 2:
        return QStringLiteral("19200bps");
    case 3:
        return QStringLiteral("28800");
    case 4:
        return QStringLiteral("38400bps");
    case 6:
        return QStringLiteral("57600");
    case 12:
        return QStringLiteral("115200bps");
    case 24:
        return QStringLiteral("230400bps");
    default:
        return QStringLiteral("???");
    }
}

QString ScanSettings::caption() const
{
    // Addresses are shown as the byte the lists hold.
    return hex2Byte(firstAddress) + QStringLiteral(" - ") + hex2Byte(lastAddress) +
           QStringLiteral(", ") + baudCodeText(baudCode) + QStringLiteral(", ") +
           QString::number(dwell) + QStringLiteral("ms");
}

ScanSettings ScanSettings::fromIniString(const QString &text, const MsgBox::Presenter &presenter)
{
    ScanSettings s;
    const QStringList parts = text.split(QLatin1Char(','));
    qint16 *fields[] = {&s.firstAddress, &s.lastAddress, &s.baudCode, &s.dwell};
    // Missing parts keep their defaults, and parts after the fourth are ignored.
    for (int i = 0; i < 4 && i < parts.size(); ++i) {
        const std::optional<qint16> v = toInt16(leadingValue(parts.at(i)));
        if (!v) {
            const MsgBox::Presenter show = presenter ? presenter : MsgBox::defaultPresenter();
            show(QStringLiteral("Error %1 (%2) in iniStringToScanSettings(frmPolling)")
                     .arg(errortext::Overflow)
                     .arg(errortext::description(errortext::Overflow)),
                 programTitle(), MsgBox::Critical);
            // The fields read before stay set: 33,70000,0,250 returns first address 33 and leaves
            // the rest at their defaults.
            return s;
        }
        *fields[i] = *v;
    }
    return s;
}

QString ScanSettings::iniStringToCaption(const QString &text, const MsgBox::Presenter &presenter)
{
    // A line with an overflow shows the error box first and still yields a caption.
    return fromIniString(text, presenter).caption();
}
