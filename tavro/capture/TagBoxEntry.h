#pragma once

#include <QString>

#include <array>

// One listed tag of the capture table with its read counters.
struct TagBoxEntry
{
    QString serialNo;   // the key, compared exactly
    QString tagCaption; // the tile's caption
    qint16 groupNo = 0; // 1 to 9 groups, 0 no group
    // Reads per reader number: 1 to 4 the readers, 0 all reads together
    // (reads of an unknown reader included).
    std::array<qint32, 5> counts{};
    QString lastText; // extra text of the last counted read, as the tile shows it
};
