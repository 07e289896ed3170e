#pragma once

#include <QtGlobal>

// The classic termios path for the baud rate (tcgetattr / cfsetspeed), for
// devices that do not answer the arbitrary-rate requests. Only the standard
// rates of the speed table can be set this way. Kept apart from W32Comms
// because the classic and the arbitrary-rate termios headers cannot meet in
// one source file.
namespace standardbaud {

enum class Result { Ok, ReadFailed, WriteFailed, NoSuchRate };

Result readRate(int fd, qint32 &rate);
Result writeRate(int fd, qint32 rate);

} // namespace standardbaud
