/*
 * Holds callables by name and runs them behind a catch-all, so the caller gets false for a missing
 * and for a throwing command alike, and only the trace text tells them apart.
 */
#include "CommandTable.h"

#include <exception>

void CommandTable::add(const QString &name, Command command)
{
    // A name that is already registered gets the new command in place of the old one.
    m_commands.insert(name, std::move(command));
}

bool CommandTable::run(const QString &name) const
{
    const auto it = m_commands.constFind(name);
    if (it == m_commands.cend()) {
        if (m_trace)
            m_trace(QStringLiteral("no command named %1\n").arg(name));
        return false;
    }
    try {
        (*it)();
        return true;
    } catch (const std::exception &e) {
        if (m_trace)
            m_trace(QStringLiteral("command %1 failed: %2\n")
                        .arg(name, QString::fromLocal8Bit(e.what())));
    } catch (...) {
        if (m_trace)
            m_trace(QStringLiteral("command %1 failed\n").arg(name));
    }
    return false;
}
