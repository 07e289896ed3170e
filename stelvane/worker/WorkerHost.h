#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

class CDeviceInfo;
class CStatusSink;

// What the worker needs of the user interface. Every call comes from the
// worker thread (or a port thread) and must only queue: an implementation
// posts to the UI thread and returns at once, so the worker never waits for
// the user interface and the two can never deadlock.
class WorkerHost
{
public:
    virtual ~WorkerHost() = default;
    // WM_WORKER_NOTIFY: a notification code and its value.
    virtual void postNotify(int code, qint64 value) = 0;
    // WM_STATUS_IDLE: the status line text changed.
    virtual void postStatusIdle() = 0;
    // WM_RUN_DEFERRED: show, change or remove the progress window of a sink,
    // after `delayMs`. The text travels by value; the sink may be gone when
    // the request arrives.
    virtual void progressUpdate(std::weak_ptr<CStatusSink> sink, bool active, const QString &text,
                                int delayMs) = 0;
    // A warning box (topmost), e.g. "can't open port '%s' at %u Bd".
    virtual void messageBox(const QString &text) = 0;
    // An error box with its own title (error icon, topmost), e.g. a socket
    // error titled "Error".
    virtual void errorBox(const QString &text, const QString &title)
    {
        Q_UNUSED(title);
        messageBox(text);
    }
};

// A device record as a notification value: the record's address in full
// (records live as long as the device list, so the value stays valid).
inline qint64 recordValue(CDeviceInfo *record)
{
    return qint64(reinterpret_cast<quintptr>(record));
}
inline CDeviceInfo *recordOf(qint64 value)
{
    return reinterpret_cast<CDeviceInfo *>(quintptr(value));
}
