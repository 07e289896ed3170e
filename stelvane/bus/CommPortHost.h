#pragma once

#include <QString>

// What a communication port shows to the operator: the delayed status text of
// a slow TCP connect and its error boxes. Port threads call it, so an
// implementation that shows windows marshals to the UI thread
// (QueuedMessageBoxes). The default shows nothing.
class CommPortHost
{
public:
    virtual ~CommPortHost() = default;
    // Show `text` once `delayMs` have passed, until clearStatus.
    virtual void showStatusAfter(const QString &text, int delayMs)
    {
        Q_UNUSED(text);
        Q_UNUSED(delayMs);
    }
    virtual void clearStatus() {}
    // An error box (topmost, error icon).
    virtual void messageBox(const QString &text, const QString &title)
    {
        Q_UNUSED(text);
        Q_UNUSED(title);
    }
};
