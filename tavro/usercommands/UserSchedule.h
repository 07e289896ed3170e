#pragma once

#include "bstring.h"

#include <QString>
#include <QtGlobal>

#include <array>

// The schedule record of the main window: up to 20 entries of command,
// repeat count and interval, sent in turn by UserScheduler. Entries are
// numbered from 1 as the list text counts them.
struct UserSchedule
{
    static constexpr int maxEntries = 20;

    struct Entry
    {
        QString commandText;  // ASCII mode
        bstring commandBytes; // bus mode
        qint16 repeat = 0;
        qint16 interval = 0;
    };

    qint16 mode = 0;
    std::array<Entry, maxEntries + 1> entries; // [0] unused
    quint16 current = 0;
    quint16 last = 0;
    quint16 destIndex = 0;
    quint16 destCount = 0;
    quint16 countdown = 0;

    Entry &entry(int n) { return entries[static_cast<size_t>(n)]; }
    const Entry &entry(int n) const { return entries[static_cast<size_t>(n)]; }
};
