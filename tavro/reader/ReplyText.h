#pragma once

#include "AnsiCodec.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Reply bytes as text in the program's one code page, codes below 32 shown
// as ".".
inline QString printableText(QByteArrayView bytes)
{
    QByteArray shown(bytes.data(), bytes.size());
    for (char &c : shown)
        if (quint8(c) < 32)
            c = '.';
    return ansi::toText(shown);
}
