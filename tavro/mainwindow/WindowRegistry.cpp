/*
 * Keeps one entry of callbacks per window name and shows, queries or unloads windows through it.
 * The registry holds no window itself; whether one is open is asked of its owner each time.
 */
#include "WindowRegistry.h"

void WindowRegistry::add(const QString &name, Window window)
{
    m_windows.insert(name, std::move(window));
}

void WindowRegistry::remove(const QString &name)
{
    m_windows.remove(name);
}

bool WindowRegistry::known(const QString &name) const
{
    if (m_windows.contains(name))
        return true;
    m_trace(QStringLiteral("no single window named ") + name);
    return false;
}

bool WindowRegistry::show(const QString &name)
{
    const auto it = m_windows.constFind(name);
    if (it == m_windows.constEnd()) {
        // Called for its trace only; the result is known to be false.
        known(name);
        return false;
    }
    it->show();
    return true;
}

bool WindowRegistry::isOpen(const QString &name) const
{
    const auto it = m_windows.constFind(name);
    return it != m_windows.constEnd() && it->isOpen();
}

void WindowRegistry::unload(const QString &name)
{
    const auto it = m_windows.constFind(name);
    if (it == m_windows.constEnd()) {
        known(name);
        return;
    }
    // A closed window is left alone, so its unload callback runs only when there is something to
    // close.
    if (it->isOpen())
        it->unload();
}

QStringList WindowRegistry::openWindows() const
{
    QStringList out;
    // QMap iterates by key, which gives the sorted order.
    for (auto it = m_windows.constBegin(); it != m_windows.constEnd(); ++it)
        if (it->isOpen())
            out << it.key();
    return out;
}

void WindowRegistry::unloadAll()
{
    // An unload may add or remove entries (a window rebuilt by its owner):
    // the names are taken first and each is looked up again.
    const QStringList names = m_windows.keys();
    for (const QString &name : names) {
        const auto it = m_windows.constFind(name);
        if (it == m_windows.constEnd() || it->insideMainWindow || !it->isOpen())
            continue;
        // The callback is copied because the unload may remove or replace its own entry, which
        // would destroy the function while it runs.
        const std::function<void()> unloadWindow = it->unload;
        unloadWindow();
    }
}

QString WindowRegistry::windowName(ReplySingleWindows::Window window)
{
    using W = ReplySingleWindows::Window;
    switch (window) {
    case W::ReaderSettings:
        return QStringLiteral("frmReaderSettings");
    case W::UhfSettings:
        return QStringLiteral("frmZubSettings");
    case W::Spectrum:
        return QStringLiteral("frmFFT");
    case W::ReadUhf2:
        return QStringLiteral("frmReadUHF2");
    case W::WriteUhf2:
        return QStringLiteral("frmWriteUHF2");
    case W::NoiseMonitor:
        return QStringLiteral("frmNoiseMonitor");
    }
    // Reached only by a value outside the six cases above.
    return QString();
}
