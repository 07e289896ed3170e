#pragma once

#include <QHash>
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
    // The item data of lbSerialNumbers: the tag-type code each serial number
    // was read with.
    QHash<QString, int> serialTagTypes;

    // A transponder read: its serial number goes to the top of
    // lbSerialNumbers with its tag type.
    void addTransponder(const QString &serial, int tagType)
    {
        if (!lbSerialNumbers.removeOne(serial) && lbSerialNumbers.size() >= MaxEntries)
            serialTagTypes.remove(lbSerialNumbers.takeLast());
        lbSerialNumbers.prepend(serial);
        serialTagTypes.insert(serial, tagType);
        // The list is emptied by its menu command: forget the tag types of
        // serial numbers no longer listed.
        if (serialTagTypes.size() > lbSerialNumbers.size()) {
            for (auto it = serialTagTypes.begin(); it != serialTagTypes.end();)
                it = lbSerialNumbers.contains(it.key()) ? std::next(it) : serialTagTypes.erase(it);
        }
    }
    // The tag type of a listed serial number, -1 when unknown.
    int tagTypeOf(const QString &serial) const { return serialTagTypes.value(serial, -1); }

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
