/*
 * Rounds a number once to the decimal places of the pattern, then lays the integer and the
 * fraction digits into the two halves of the pattern separately. The integer half is filled from
 * right to left, the fraction half from left to right. Literal characters stay where they stand,
 * and the sign is added last.
 */
#include "NumberPattern.h"

#include <cmath>

namespace numberpattern {

namespace {

bool isDigitPlace(QChar c)
{
    return c == u'0' || c == u'#';
}

} // namespace

QString format(double value, const QString &pattern, const QLocale &locale)
{
    // NaN and infinity are formatted as 0, since casting them to an integer below would be
    // undefined.
    if (!std::isfinite(value))
        value = 0;
    const qsizetype point = pattern.indexOf(u'.');
    const QString intPattern = point < 0 ? pattern : pattern.left(point);
    const QString fracPattern = point < 0 ? QString() : pattern.mid(point + 1);
    int fracPlaces = 0;
    for (QChar c : fracPattern)
        if (isDigitPlace(c))
            ++fracPlaces;

    const bool negative = value < 0;
    // Far beyond any elapsed-milliseconds stamp, and below where doubles stop
    // holding whole numbers exactly.
    constexpr double Largest = 1e15;
    double magnitude = std::min(std::fabs(value), Largest);
    const double scale = std::pow(10.0, fracPlaces);
    // Rounding the scaled number as a whole lets a carry reach the integer part: 1.996 with "0.00"
    // becomes 200, then whole 2 and frac 0, giving "2.00".
    const double scaled = std::floor(magnitude * scale + 0.5);
    const auto whole = static_cast<qint64>(std::floor(scaled / scale));
    const auto frac = static_cast<qint64>(scaled - double(whole) * scale);

    // Integer part: digits fill the places from the right; extra digits go
    // in front of the leftmost place.
    QString digits = whole == 0 ? QString() : QString::number(whole);
    QString intOut;
    qsizetype d = digits.size() - 1;
    int places = 0;
    for (QChar c : intPattern)
        if (isDigitPlace(c))
            ++places;
    int seen = 0;
    for (qsizetype i = intPattern.size() - 1; i >= 0; --i) {
        const QChar c = intPattern.at(i);
        if (!isDigitPlace(c)) {
            intOut.prepend(c);
            continue;
        }
        ++seen;
        // The leftmost place takes all digits that are left: 1234 in "0-0" gives "123-4".
        if (seen == places && d >= 0) {
            intOut.prepend(digits.left(d + 1));
            d = -1;
        } else if (d >= 0) {
            intOut.prepend(digits.at(d--));
        } else if (c == u'0') {
            intOut.prepend(u'0');
        }
    }
    if (places == 0 && d >= 0)
        intOut.prepend(digits.left(d + 1));

    QString out = intOut;
    if (point >= 0) {
        QString fracDigits = QString::number(frac).rightJustified(fracPlaces, u'0');
        QString fracOut;
        int k = 0;
        for (QChar c : fracPattern) {
            if (isDigitPlace(c))
                fracOut += fracDigits.at(k++);
            else
                fracOut += c;
        }
        // "#" places drop their trailing zeros.
        for (qsizetype i = fracPattern.size() - 1; i >= 0; --i) {
            if (fracPattern.at(i) == u'#' && fracOut.endsWith(u'0'))
                fracOut.chop(1);
            else if (isDigitPlace(fracPattern.at(i)))
                break;
        }
        // The decimal point appears only with something behind it: 3 in "0.##" gives "3".
        if (!fracOut.isEmpty())
            out += locale.decimalPoint() + fracOut;
    }
    // A value rounded to zero loses its sign: -0.001 in "0.00" gives "0.00".
    if (negative && scaled != 0)
        out.prepend(u'-');
    return out;
}

} // namespace numberpattern
