#pragma once

#include "ReplySingleWindows.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

// The windows that exist once in the program, by their names
// ("frmReaderSettings", "frmNoiseMonitor", "frmPutTagsIntoAbox", ...). The
// owner of each window adds it with how to show it (made when needed, the
// one instance brought to the front), whether it is open and how to unload
// it. Whoever needs a single window asks here by name: the menus show it, the
// version reply unloads the windows that do not fit the reader, and the
// registry answers which windows are open. A few names are known without an
// entry (notYetBuilt): unloading one of them finds nothing open; a name that
// is neither is traced.
class WindowRegistry : public ReplySingleWindows
{
public:
    struct Window
    {
        std::function<void()> show;
        std::function<bool()> isOpen;
        std::function<void()> unload;
        // A window inside the main window (monitor, big counter, reader
        // status) closes with it and keeps its menu option: the shutdown
        // leaves it alone.
        bool insideMainWindow = false;
    };

    // The names known without an entry.
    static const QStringList &notYetBuilt();

    explicit WindowRegistry(std::function<void(const QString &)> trace)
        : m_trace(std::move(trace))
    {}

    // Adds the window under its name (a window added again replaces the
    // entry: its owner was rebuilt).
    void add(const QString &name, Window window);
    void remove(const QString &name);
    bool contains(const QString &name) const { return m_windows.contains(name); }

    // Shows the window, made when needed, and brings it to the front; false
    // when no such window is there.
    bool show(const QString &name);
    bool isOpen(const QString &name) const;
    // Unloads the window when it is open.
    void unload(const QString &name);
    // The names of the open windows, sorted.
    QStringList openWindows() const;
    // The shutdown: unloads every open window of its own (not those inside
    // the main window), each through its own unload, so it saves what its
    // close saves.
    void unloadAll();

    // The name the registry knows a window of the version reply by.
    static QString windowName(ReplySingleWindows::Window window);
    // ReplySingleWindows: by the window's name.
    void unloadWindow(ReplySingleWindows::Window window) override { unload(windowName(window)); }

private:
    bool known(const QString &name) const;

    std::function<void(const QString &)> m_trace;
    QMap<QString, Window> m_windows;
};
