#pragma once

// A Stelvane-configurable device's configuration: a description program
// behind its area 0 and three configuration areas, "Interval" (area 0x10,
// 16 bit, 300), "Power" (area 0x11, 8 bit, 7) and "Service limit" (area
// 0x12, 8 bit, 5), the last shown only at service level 1 or above.

#include "ConfigAreaPersona.h"

#include <QByteArray>

#include <memory>

namespace configurable {

constexpr quint32 ConfigId = 0x00C0FFEE;
constexpr quint8 IntervalArea = 0x10;
constexpr quint8 PowerArea = 0x11;
constexpr quint8 LimitArea = 0x12;
// The label of the field shown only at a service level.
constexpr const char *ServiceFieldLabel = "Service limit";

// The description as the device serves it: a chunk container with the
// program.
QByteArray descriptionFile();

// The device's areas at their factory values, with the description.
std::shared_ptr<kelvosim::SimConfigAreas> makeAreas();

} // namespace configurable
