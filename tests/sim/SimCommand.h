#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace kelvosim {

// A command of a bus master as a device reads it: FD DST SRC [32 ADR] CMD
// data. The bus codec reads frames the way the PC does (a command's byte 4 as
// its error byte); a device reads them this way.
struct SimCommand
{
    quint8 dst = 0;
    quint8 src = 0;
    // The routing element was present: DST is the router, `routeAddress` the
    // device behind it.
    bool routed = false;
    quint8 routeAddress = 0;
    quint8 cmd = 0;
    QByteArray data;
    // Where it came from (the link's name), for handlers that care.
    QString link;

    // Takes apart an intact frame, unstuffed, start byte through stop byte, as
    // the decoder hands it over. Empty unless it is a command (start byte
    // 0xFD) with at least DST, SRC and CMD.
    static std::optional<SimCommand> fromFrame(QByteArrayView frame);
};

} // namespace kelvosim
