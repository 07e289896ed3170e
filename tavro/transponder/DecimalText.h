#pragma once

#include <QString>
#include <QtGlobal>

// Signed decimal numbers of any length held as text: an optional leading
// "-", then the digits, most significant first. A normalised text has no
// leading zeros, zero is "0" and there is no "-0". The personalisation steps
// 96-bit EPCs and 128-bit user data with it.
namespace Module1 {

// `zeros` (a text of "0") shortened in front so that `text` fills it; text
// unchanged when it is longer.
QString padLeft(const QString &text, const QString &zeros);
// Digits kept (leading zeros dropped), a "-" only as the first character
// kept, anything else dropped; "0" for nothing or a lone "-".
QString normalizeDecimal(const QString &text);
QString withoutSign(const QString &text);
// -1 when the text starts with "-", else 1.
qint16 signOf(const QString &text);
// Normalised operands: 0 equal, 1 a greater, 2 a smaller.
qint16 compareDecimal(const QString &a, const QString &b);
// Normalised operands: the normalised text of a + b.
QString addDecimal(const QString &a, const QString &b);

} // namespace Module1
