#pragma once

#include <QStringList>

// The main window's two invisible lists of serial numbers: the transponder
// serial numbers the tag dialogs offer (lbSerialNumbers, emptied only by
// "Clear List of Transponder Serialnumbers") and the serial numbers shown
// in the data window (emptied with the windows).
struct SerialNumberLists
{
    QStringList lbSerialNumbers;
    QStringList lbSerienNummernInDataWindow;
};
