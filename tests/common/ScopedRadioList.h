#pragma once

#include "ScopedEnv.h"

#include <cstdint>
#include <string>

// The radio list of the USB radio library (libv7wlib.so), which reads it from
// the environment at each init; the library reads it anew after a disconnect.
// A test sets it through this guard, which puts back what was there before
// when it goes, also when the test fails half-way. clear() leaves no list:
// the library then looks for its configuration file.
class ScopedRadioList : public ScopedEnv
{
public:
    static constexpr const char *kVariable = "V7WLIB_RADIOS";

    // Leaves the list as it is until set() or clear().
    ScopedRadioList()
        : ScopedEnv(kVariable)
    {}
    explicit ScopedRadioList(const std::string &list)
        : ScopedEnv(kVariable, QByteArray::fromStdString(list))
    {}

    void set(const std::string &list) { ScopedEnv::set(QByteArray::fromStdString(list)); }

    // One radio of the list, bridged to a loopback TCP port; `extra` holds
    // further "key=value" fields, separated by ';'. Radios are joined by '|'.
    static std::string radio(const std::string &serial, const std::string &name, uint16_t port,
                             const std::string &extra = {})
    {
        return "serial=" + serial + ";name=" + name +
               ";endpoint=127.0.0.1:" + std::to_string(port) + (extra.empty() ? "" : ";" + extra);
    }
};
