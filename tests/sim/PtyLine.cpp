/*
 * Reads and changes a terminal's settings through termios2, where the line rate is a plain number.
 */
#include "PtyLine.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace ptyline {

bool makeRaw(int fd, int baudRate)
{
    termios2 t{};
    if (ioctl(fd, TCGETS2, &t) != 0)
        return false;
    t.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    t.c_oflag &= ~tcflag_t(OPOST);
    t.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    // CBAUD is cleared before BOTHER goes in, as both use the same bits; BOTHER makes the kernel
    // take the rate from c_ispeed and c_ospeed.
    t.c_cflag &= ~tcflag_t(CSIZE | PARENB | CBAUD);
    t.c_cflag |= CS8 | CREAD | CLOCAL | BOTHER;
    t.c_ispeed = speed_t(baudRate);
    t.c_ospeed = speed_t(baudRate);
    return ioctl(fd, TCSETS2, &t) == 0;
}

int baudRate(int fd)
{
    termios2 t{};
    if (ioctl(fd, TCGETS2, &t) != 0)
        return 0;
    return int(t.c_ospeed);
}

} // namespace ptyline
