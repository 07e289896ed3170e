#pragma once

#include <QString>
#include <QtGlobal>

// The bus address an operator types: two hexadecimal digits, the first 1 to
// E and the second 1 to F.
namespace hexaddress {

// The address of a text of exactly two hexadecimal digits within those
// ranges; 0 for anything else.
quint8 ParseBusAddress(const QString &text);

// The address field's own clean-up after every change: lower-case a-f
// become upper case, other characters go (the selection moves with them),
// and of more than two characters two are kept: the first two while the
// selection starts at position 2 or before, else the last two. True when
// the field is to take `text` and the selection `start`..`end` (both at
// most 2).
bool FilterAddressText(QString &text, int &start, int &end);

} // namespace hexaddress
