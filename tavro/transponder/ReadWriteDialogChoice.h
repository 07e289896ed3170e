#pragma once

#include <QtGlobal>

namespace transponder {

// Which read and write dialogs serve the connected reader: the UHF dialogs
// for a UHF device, else the bus dialogs in bus mode and the ASCII-protocol
// dialogs in ASCII mode.
enum class ReadWriteDialogs { Uhf, Bus, Ascii };
ReadWriteDialogs readWriteDialogs(qint32 deviceType, bool busMode);

} // namespace transponder
