#pragma once

#include <QString>

// The program's title: what "%p" in message texts stands for and the caption
// of message boxes that name no title of their own.
inline QString programTitle()
{
    return QStringLiteral("Tavro");
}
