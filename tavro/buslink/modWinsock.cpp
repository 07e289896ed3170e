#include "modWinsock.h"

#include <array>

QString modWinsock::winsockStateText(int state)
{
    static constexpr std::array<const char *, 10> kNames = {
        "Closed",         "Open",          "Listening",  "Connection Pending",
        "Resolving Host", "Host Resolved", "Connecting", "Connected",
        "Closing",        "Error"};
    const QString name = state >= 0 && state < static_cast<int>(kNames.size())
                             ? QString::fromLatin1(kNames[static_cast<size_t>(state)])
                             : QStringLiteral("???");
    return QLatin1Char('(') + QString::number(state) + QLatin1Char(')') + name;
}
