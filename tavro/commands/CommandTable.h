#pragma once

#include <QHash>
#include <QString>

#include <functional>

// The main window's commands by the name of their menu item or toolbar
// key. Each subsystem registers the commands it provides; an item without
// a command is shown disabled with NotAvailableTip, never as a silent
// no-op. Running a command catches what it throws and traces it, so an
// error inside an action ends that action only.
class CommandTable
{
public:
    static constexpr const char *NotAvailableTip = "Not available";

    using Command = std::function<void()>;
    using Trace = std::function<void(const QString &)>;

    void setTrace(Trace trace) { m_trace = std::move(trace); }

    void add(const QString &name, Command command);
    void remove(const QString &name) { m_commands.remove(name); }
    bool available(const QString &name) const { return m_commands.contains(name); }
    // False when no command has the name or the command threw.
    bool run(const QString &name) const;

private:
    QHash<QString, Command> m_commands;
    Trace m_trace;
};
