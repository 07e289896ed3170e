#pragma once

#include <QString>

// Line settings of a pseudo-terminal through the kernel's termios2 calls,
// which carry any line rate (28800 has no B-constant). Kept apart because
// <asm/termbits.h> and <termios.h> cannot share a file.
namespace ptyline {

// Raw 8N1 without echo or line editing, at `baudRate`; false with errno set
// on failure.
bool makeRaw(int fd, int baudRate);
// The output rate set on the line; on a master fd the slave's settings are
// read. 0 when it cannot be read.
int baudRate(int fd);

} // namespace ptyline
