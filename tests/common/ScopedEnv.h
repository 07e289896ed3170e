#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

// Sets an environment variable for as long as it lives and puts back what was
// there before (or removes it), also when a test fails half-way.
class ScopedEnv
{
public:
    // Leaves the variable as it is until set() or clear().
    explicit ScopedEnv(const char *name)
        : m_name(name)
    {
        if (qEnvironmentVariableIsSet(name))
            m_before = qgetenv(name);
    }
    ScopedEnv(const char *name, const QByteArray &value)
        : ScopedEnv(name)
    {
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (m_before)
            qputenv(m_name, *m_before);
        else
            qunsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

    // A new value while the guard lives.
    void set(const QByteArray &value) { qputenv(m_name, value); }
    // The variable removed while the guard lives.
    void clear() { qunsetenv(m_name); }

private:
    const char *m_name;
    std::optional<QByteArray> m_before;
};
