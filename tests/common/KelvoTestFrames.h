#pragma once

// Frames the bus tests send and expect, built with the codec (link the test
// with kelvo_frame).

#include "KelvoEncoder.h"

#include <QByteArray>

namespace testsupport {

// The wire bytes of a version request (command 2, no data) from 0x11 to
// `dst`, with the two leading dummy bytes.
inline QByteArray versionRequest(int dst)
{
    KelvoEncoder::Command command;
    command.dst = dst;
    command.cmd = 2;
    return *KelvoEncoder::encodeCommand(command);
}

// The wire bytes of a plain reply FB 11 21 <cmd> 00 <data> without dummies.
inline QByteArray plainReply(int cmd, const QByteArray &data)
{
    KelvoEncoder::Options options;
    options.leadingDummies = false;
    return KelvoEncoder::encodeBody(QByteArray::fromHex("FB1121") + QByteArray(1, char(cmd)) +
                                        QByteArray(1, '\0') + data,
                                    options);
}

} // namespace testsupport
