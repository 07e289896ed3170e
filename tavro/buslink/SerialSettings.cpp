/*
 * Turns a settings text such as "9600,n,8,1" into checked fields, writes the fields back as text
 * and puts them on a QSerialPort. parse fills a local value and returns it once all four fields
 * have passed, so a throw leaves the caller's settings as they were. splitBaud and joinBaud work
 * on the raw text instead: they look at the rate and carry the rest along unchecked.
 */
#include "SerialSettings.h"

#include "PortError.h"

#include <QSerialPort>

#include <cmath>

namespace {

const QString kSource = QStringLiteral("MSComm1");

[[noreturn]] void invalid()
{
    throw PortError(PortError::InvalidPropertyValue, kSource,
                    QStringLiteral("Invalid property value"));
}

} // namespace

const QList<qint32> &SerialSettings::standardRates()
{
    static const QList<qint32> rates = {110,   300,   600,   1200,  2400,  4800,   9600,   14400,
                                        19200, 28800, 38400, 56000, 57600, 115200, 128000, 256000};
    return rates;
}

SerialSettings SerialSettings::parse(const QString &text, bool anyRate)
{
    const QStringList fields = text.split(QLatin1Char(','));
    if (fields.size() != 4)
        invalid();

    SerialSettings s;
    bool ok = false;
    s.baud = fields[0].trimmed().toInt(&ok);
    if (!ok || s.baud <= 0 || (!anyRate && !standardRates().contains(s.baud)))
        invalid();

    const QString parity = fields[1].trimmed().toLower();
    // The length test is needed because contains alone would also accept an empty field or a run
    // such as "eo".
    if (parity.size() != 1 || !QStringLiteral("neoms").contains(parity))
        invalid();
    s.parity = parity.at(0);

    s.dataBits = fields[2].trimmed().toInt(&ok);
    if (!ok || s.dataBits < 4 || s.dataBits > 8)
        invalid();

    s.stopBits = fields[3].trimmed();
    // Compared as text, so "1.0" is refused although it equals 1.
    if (s.stopBits != QLatin1String("1") && s.stopBits != QLatin1String("1.5") &&
        s.stopBits != QLatin1String("2"))
        invalid();
    return s;
}

QString SerialSettings::text() const
{
    return QStringLiteral("%1,%2,%3,%4").arg(baud).arg(parity).arg(dataBits).arg(stopBits);
}

void SerialSettings::applyTo(QSerialPort &port) const
{
    QSerialPort::Parity p = QSerialPort::NoParity;
    // The cases rely on the lower case that parse stores; 'n' takes the default.
    switch (parity.toLatin1()) {
    case 'e':
        p = QSerialPort::EvenParity;
        break;
    case 'o':
        p = QSerialPort::OddParity;
        break;
    case 'm':
        p = QSerialPort::MarkParity;
        break;
    case 's':
        p = QSerialPort::SpaceParity;
        break;
    default:
        break;
    }
    QSerialPort::StopBits stop = QSerialPort::OneStop;
    if (stopBits == QLatin1String("2"))
        stop = QSerialPort::TwoStop;
    else if (stopBits == QLatin1String("1.5"))
        stop = QSerialPort::OneAndHalfStop;

    // Four data bits parse (the text is well formed) but no Linux line
    // discipline offers them.
    if (dataBits < 5)
        invalid();
    // The first refusal ends the chain, so the later settings are not tried.
    if (!port.setBaudRate(baud) || !port.setParity(p) ||
        !port.setDataBits(static_cast<QSerialPort::DataBits>(dataBits)) || !port.setStopBits(stop))
        invalid();
}

void SerialSettings::splitBaud(const QString &text, qint32 &baud, QString &rest)
{
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma < 0) {
        baud = 9600;
        rest = QStringLiteral(",n,8,1");
        return;
    }
    bool ok = false;
    const double value = text.left(comma).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        throw PortError(13, kSource, QStringLiteral("Type mismatch"));
    // Halves go to the even neighbour, as the original conversion did.
    const double rounded = std::nearbyint(value);
    // Tested after rounding and before the cast, which is undefined outside the range:
    // 2147483647.4 rounds to 2147483647 and fits, 2147483647.5 rounds to 2147483648 and overflows.
    if (rounded < -2147483648.0 || rounded > 2147483647.0)
        throw PortError(6, kSource, QStringLiteral("Overflow"));
    baud = static_cast<qint32>(rounded);
    // The comma stays with the rest: "19200,e,7,2" gives 19200 and ",e,7,2", so joinBaud adds no
    // separator.
    rest = text.mid(comma);
}

QString SerialSettings::joinBaud(qint32 baud, const QString &rest)
{
    return QString::number(baud) + rest;
}
