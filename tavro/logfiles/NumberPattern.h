#pragma once

#include <QLocale>
#include <QString>

// Numbers formatted by a pattern in the notation the log settings use: "0" a
// digit that is always shown, "#" a digit shown only when it counts, "." the
// locale's decimal point; every other character is copied. The number is
// rounded (halves away from zero) to the digits after the point.
// "0000000000" formats 120000 as "0000120000"; "0.00" formats 2.345 as "2.35".
namespace numberpattern {

QString format(double value, const QString &pattern, const QLocale &locale = QLocale::system());

} // namespace numberpattern
