#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <functional>
#include <vector>

namespace kelvosim {

// What a device answers to one command: the command code, the error byte and
// the data. The bus puts it into the reply layout (plain, routed or numbered)
// that fits how the command came.
struct SimReply
{
    quint8 cmd = 0;
    quint8 err = 0;
    QByteArray data = {};
    // Runs once the reply is on the wire, for changes that take effect after
    // the device has answered (a new line rate, for example).
    std::function<void()> afterSent = {};
    // Further replies sent right after this one (an inventory's list of tags
    // that left, for example).
    std::vector<SimReply> followUps = {};
    // Sent as a command frame (start byte 0xFD, no error byte), the way a
    // device announces that something it was asked to do has finished.
    bool asCommand = false;
};

} // namespace kelvosim
