#pragma once

#include <QByteArray>

namespace testsupport {

// "FF FF FD 21" -> bytes (blanks ignored).
inline QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text));
}

// Bytes as "FF FF FD 21", for readable comparisons.
inline QByteArray spaced(const QByteArray &bytes)
{
    return bytes.toHex(' ').toUpper();
}

} // namespace testsupport
