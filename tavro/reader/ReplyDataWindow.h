#pragma once

#include <QString>

// What the reply handlers put into the data window and its neighbours: the
// lines, the serial numbers, the chip family of a serial number and the
// sound events. The views implement it; tests use fakes.
class ReplyDataWindow
{
public:
    virtual ~ReplyDataWindow() = default;

    // A line of the data window.
    virtual void dataToList(const QString &line) = 0;
    // A line of the data window as it came (frmData.addItem).
    virtual void dataAddItem(const QString &line) = 0;
    // A transponder's serial number to the data window and the output.
    virtual void showSerialNumber(int tagType, const QString &serialHex, const QString &suffix) = 0;
    // Puts a serial number at the top of the main window's list of serial
    // numbers (and broadcasts the change).
    virtual void addSerialNumber(const QString &serialHex, int tagType) = 0;
    // The chip family of a serial number by its first four characters.
    virtual int uidPrefixToFamily(const QString &prefix) const = 0;
    // A sound event on its own.
    virtual void playEventSound(int event) = 0;
};
