#pragma once

#include <QString>

// What the data window's showSerialNumber calls for every serial number it
// shows: the capture table counts it when it is listed. Declared here so the
// data window needs no more of the capture than this.
class CaptureSink
{
public:
    virtual ~CaptureSink() = default;
    // `serial` as handed to showSerialNumber (before formatting), `status`
    // the first data byte of the reply, `source` the reply's source address,
    // `extraText` the suffix appended to the data-window line.
    virtual void countTagInBox(const QString &serial, quint8 status, quint8 source,
                               const QString &extraText) = 0;
};

// Who hears a counted read: the capture control window, which hands it to
// every visible box.
class TagReadListener
{
public:
    virtual ~TagReadListener() = default;
    virtual void tagGelesen(const QString &serial, qint16 readerNo) = 0;
};
