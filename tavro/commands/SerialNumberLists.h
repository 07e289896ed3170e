#pragma once

#include <QStringList>

// The main window's two invisible lists of serial numbers: the transponder
// serial numbers the tag dialogs offer (lbSerialNumbers, emptied only by
// "Clear List of Transponder Serialnumbers") and the serial numbers shown
// in the data window (emptied with the windows).
struct SerialNumberLists
{
    // Each list keeps this many serial numbers, the newest first.
    static constexpr int MaxEntries = 1000;

    QStringList lbSerialNumbers;
    QStringList lbSerienNummernInDataWindow;

    // Puts a serial number at the top of `list` (once) and drops the oldest
    // beyond MaxEntries.
    static void add(QStringList &list, const QString &serial)
    {
        list.removeAll(serial);
        list.prepend(serial);
        if (list.size() > MaxEntries)
            list.removeLast();
    }
};
