#pragma once

#include <QString>
#include <QtGlobal>

class CIniFile;

// The read counter (serial numbers shown since the data window was last
// cleared, duplicates included) and the setting that shows it beside the
// number of lines.
class modBigCounter
{
public:
    static constexpr qint32 MaxReads = 2147483647;

    qint32 readCounter = 0;
    bool showNumReads = false; // [BigCounter] "ShowNumReads"

    void saveBigCounterSettings(CIniFile &ini) const;
    void loadBigCounterSettings(const CIniFile &ini);
    void resetReadCounter() { readCounter = 0; }
    // Stops at the largest value instead of wrapping.
    void incrementReadCounter()
    {
        if (readCounter != MaxReads)
            ++readCounter;
    }
    // The count, with "!" once it stopped at the largest value.
    QString readCounterText() const;
};
