#pragma once

#include <QObject>

// The broadcaster between windows: one part of the program announces that
// something happened, every window that listens hears it. One instance,
// created by the main window before the listening windows open; each window
// keeps it as `broadcaster` and connects to `broadcast` while it is loaded,
// acting on the codes it knows and ignoring the rest.
class CSender : public QObject
{
    Q_OBJECT

public:
    // What happened (`whatHappened`).
    enum Code : qint16 {
        SerialNumberAdded = 1,       // a new serial number is at the top of the list
        SerialNumberListChanged = 2, // after every serial number taken in
        VersionShown = 3,            // a reader version is shown in the status bar
        AsciiOptionChanged = 4,      // block data shown as ASCII or hexadecimal
        ClearWindows = 5,            // windows clear their contents
        PortChanged = 6,             // a COM port was opened (or the attempt failed)
    };
    Q_ENUM(Code)

    using QObject::QObject;

    // Raises `broadcast` at once; returns when every listener has handled it.
    void send(qint16 whatHappened) { emit broadcast(whatHappened); }

signals:
    void broadcast(qint16 whatHappened);
};
