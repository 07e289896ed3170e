#include "W32Comms.h"

#include "PortError.h"
#include "StandardBaud.h"

#include <QSerialPort>

// The arbitrary-rate requests (TCGETS2/TCSETS2 with BOTHER) live in the
// kernel's own termios header, which cannot be combined with <termios.h>.
#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstdlib>

namespace {

[[noreturn]] void raiseNotOpen(const QString &source)
{
    throw PortError(PortError::ValidOnlyWhenOpen, source,
                    QStringLiteral("Operation valid only when the port is open"));
}

[[noreturn]] void raiseReadState(const QString &source)
{
    throw PortError(PortError::CouldNotReadState, source,
                    QStringLiteral("Could not read current state of the port"));
}

[[noreturn]] void raiseSetRate(const QString &source, qint32 rate)
{
    throw PortError(PortError::CouldNotSetBaudRate, source,
                    QStringLiteral("Could not set port to specified baud rate (%1)").arg(rate));
}

// The request is not known to this device (as opposed to the device failing).
bool unsupportedRequest(int error)
{
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

bool closeEnough(quint32 actual, qint32 wanted)
{
    const qint64 diff = std::llabs(static_cast<qint64>(actual) - wanted);
    return diff * 1000 <= static_cast<qint64>(wanted) * W32Comms::TolerancePerMille;
}

int portDescriptor(const QSerialPort &port)
{
    return port.isOpen() ? static_cast<int>(port.handle()) : -1;
}

QString portSource(const QSerialPort &port)
{
    return port.objectName().isEmpty() ? QStringLiteral("MSComm1") : port.objectName();
}

} // namespace

void W32Comms::setBaudRate(const QSerialPort &port, qint32 rate)
{
    setBaudRate(portDescriptor(port), rate, portSource(port));
}

qint32 W32Comms::getBaudRate(const QSerialPort &port)
{
    return getBaudRate(portDescriptor(port), portSource(port));
}

void W32Comms::setBaudRate(int fd, qint32 rate, const QString &source)
{
    if (fd < 0)
        raiseNotOpen(source);

    termios2 before{};
    if (::ioctl(fd, TCGETS2, &before) != 0) {
        if (!unsupportedRequest(errno))
            raiseReadState(source);
        switch (standardbaud::writeRate(fd, rate)) {
        case standardbaud::Result::Ok:
            return;
        case standardbaud::Result::ReadFailed:
            raiseReadState(source);
        case standardbaud::Result::WriteFailed:
        case standardbaud::Result::NoSuchRate:
            raiseSetRate(source, rate);
        }
    }
    // Rate 0 would hang the line up rather than set a speed.
    if (rate <= 0)
        raiseSetRate(source, rate);

    termios2 wanted = before;
    wanted.c_cflag &= ~CBAUD;
    wanted.c_cflag |= BOTHER;
    wanted.c_ospeed = static_cast<speed_t>(rate);
    // Input follows output (the input speed field set to 0 means "same").
    wanted.c_cflag &= ~(CBAUD << IBSHIFT);
    wanted.c_ispeed = 0;
    if (::ioctl(fd, TCSETS2, &wanted) != 0)
        raiseSetRate(source, rate);

    // The driver writes back the rate it actually put on the line; a rate it
    // could not come near counts as refused and the old one is restored.
    termios2 after{};
    if (::ioctl(fd, TCGETS2, &after) != 0 || !closeEnough(after.c_ospeed, rate)) {
        ::ioctl(fd, TCSETS2, &before);
        raiseSetRate(source, rate);
    }
}

qint32 W32Comms::getBaudRate(int fd, const QString &source)
{
    if (fd < 0)
        raiseNotOpen(source);

    termios2 state{};
    if (::ioctl(fd, TCGETS2, &state) == 0)
        return static_cast<qint32>(state.c_ospeed);
    if (!unsupportedRequest(errno))
        raiseReadState(source);
    qint32 rate = 0;
    if (standardbaud::readRate(fd, rate) != standardbaud::Result::Ok)
        raiseReadState(source);
    return rate;
}
