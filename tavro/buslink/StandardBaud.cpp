/*
 * Reads and sets a port's speed through termios, with one table translating between plain numbers
 * and speed codes in both directions. Both functions fetch the port's current settings first, so a
 * descriptor that gives none ends in ReadFailed before the table is consulted.
 */
#include "StandardBaud.h"

#include <termios.h>

#include <array>
#include <utility>

namespace standardbaud {

namespace {

constexpr std::array<std::pair<qint32, speed_t>, 30> kSpeeds = {{
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
}};

} // namespace

Result readRate(int fd, qint32 &rate)
{
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0)
        return Result::ReadFailed;
    const speed_t speed = ::cfgetospeed(&tio);
    // Stays 0, still with Ok, when the port's speed code is not in the table.
    rate = 0;
    for (const auto &[value, code] : kSpeeds) {
        if (code == speed)
            rate = value;
    }
    return Result::Ok;
}

Result writeRate(int fd, qint32 rate)
{
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0)
        return Result::ReadFailed;
    for (const auto &[value, code] : kSpeeds) {
        if (value != rate)
            continue;
        // Only the speed, for input and output alike, changes in the settings just read; TCSANOW
        // applies it without waiting for pending output.
        if (::cfsetspeed(&tio, code) != 0 || ::tcsetattr(fd, TCSANOW, &tio) != 0)
            return Result::WriteFailed;
        return Result::Ok;
    }
    return Result::NoSuchRate;
}

} // namespace standardbaud
