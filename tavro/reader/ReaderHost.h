#pragma once

#include "ConnectionType.h"

#include <QByteArray>
#include <QString>

// What the reader commands need of the main window. The main window
// implements it; tests use fakes.
class ReaderHost
{
public:
    virtual ~ReaderHost() = default;

    // Stops a running user-command schedule (loadUserTimer with an empty list
    // and mode 0).
    virtual void stopUserSchedule() = 0;
    // Shows a sent ASCII line in the monitor.
    virtual void monitorEchoAscii(const QByteArray &line) = 0;
    // Shows received ASCII characters in the monitor, in the colour of
    // received text.
    virtual void monitorEchoAsciiReceived(const QByteArray &chunk) { monitorEchoAscii(chunk); }
    // Empties the receive buffer of the ASCII reply assembler.
    virtual void clearAsciiReplyBuffer() = 0;

    // Hides the version tip and empties the version label of the status bar.
    virtual void versionsTipHide() = 0;
    virtual void clearVersionLabel() = 0;
    // Empties the reader status panel.
    virtual void clearReaderStatus() = 0;

    // The main connection's state.
    virtual bool connectionOpen() const = 0;
    virtual ConnectionType connectionType() const = 0;
    // Closes the USB radio, waits for the device to restart and reopens it.
    virtual void usbResetProcedure() = 0;

    // The "no communications port selected" message.
    virtual void showNoPortSelected() = 0;

    // Refreshes the destination label and the port label.
    virtual void showDst() = 0;
    virtual void showPort() = 0;
    // The tool tip showPort gives the port label.
    virtual void setPortToolTip(const QString &text) = 0;
    // Reads the [Kelvo] settings into the bus controls.
    virtual void loadKelvoSettings() = 0;

    // The hourglass cursor on (true) or the default cursor back.
    virtual void setBusyCursor(bool busy) = 0;
    // Sounds off (true) or back to what they were.
    virtual void suppressSounds(bool suppress) = 0;
};
