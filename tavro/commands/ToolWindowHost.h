#pragma once

// The tool windows the main window shows and hides by its flags (monitor,
// reader status, big counter, polling, noise monitor), provided by the
// parts that build them. A window no part provides yet leaves its menu
// items unavailable.
class ToolWindowHost
{
public:
    enum class Window { Monitor, ReaderStatus, BigCounter, Polling, NoiseMonitor };

    virtual ~ToolWindowHost() = default;
    virtual bool provides(Window window) const = 0;
    // Shows the window, or unloads it (it saves its own placement).
    virtual void setWindowShown(Window window, bool shown) = 0;
    virtual bool windowOpen(Window window) const = 0;
};
