#pragma once

#include <QByteArray>

// A run of distinct bytes (seed, seed + 7, …), so a write that lands in the
// wrong place shows.
inline QByteArray distinctBytes(int length, int seed = 0x31)
{
    QByteArray out;
    for (int i = 0; i < length; ++i)
        out.append(char(quint8(seed + i * 7)));
    return out;
}
