#pragma once

#include <QHash>
#include <QStringList>

// The main window's two invisible lists of serial numbers: the transponder
// serial numbers the tag dialogs offer (lbSerialNumbers, emptied only by
// "Clear List of Transponder Serialnumbers") and the serial numbers shown
// in the data window (emptied with the windows).
struct SerialNumberLists
{
    // lbSerialNumbers: a list of more than 100 entries loses its last one
    // before a new serial number goes in, so it never holds more than this.
    static constexpr int MaxEntries = 101;

    QStringList lbSerialNumbers;
    QStringList lbSerienNummernInDataWindow;
    // The item data of lbSerialNumbers: the tag-type code each serial number
    // was read with.
    QHash<QString, int> serialTagTypes;

    // A transponder read: its serial number goes to the top of
    // lbSerialNumbers with its tag type (an equal entry moves up). True when
    // it was not listed before.
    bool addTransponder(const QString &serial, int tagType)
    {
        const bool known = lbSerialNumbers.removeOne(serial);
        if (!known && lbSerialNumbers.size() >= MaxEntries)
            serialTagTypes.remove(lbSerialNumbers.takeLast());
        lbSerialNumbers.prepend(serial);
        serialTagTypes.insert(serial, tagType);
        // The list is emptied by its menu command: forget the tag types of
        // serial numbers no longer listed.
        if (serialTagTypes.size() > lbSerialNumbers.size()) {
            for (auto it = serialTagTypes.begin(); it != serialTagTypes.end();)
                it = lbSerialNumbers.contains(it.key()) ? std::next(it) : serialTagTypes.erase(it);
        }
        return !known;
    }
    // The tag type of a listed serial number, -1 when unknown.
    int tagTypeOf(const QString &serial) const { return serialTagTypes.value(serial, -1); }

    // A serial number shown in the data window, added once; the order and
    // the length stay as they are.
    void addToDataWindow(const QString &serial)
    {
        if (!lbSerienNummernInDataWindow.contains(serial))
            lbSerienNummernInDataWindow << serial;
    }
};
