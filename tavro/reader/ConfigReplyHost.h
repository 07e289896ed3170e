#pragma once

#include <QByteArray>
#include <QString>

// What the configuration and channel replies need of the diagnostics
// windows. The diagnostics windows implement it; tests use fakes.
class ConfigReplyHost
{
public:
    virtual ~ConfigReplyHost() = default;

    // Whether the reader status window is shown (the menu entry shows and
    // unloads it).
    virtual bool readerStatusWindowOption() const = 0;
    // The diagnostics window's free-channel text (made visible).
    virtual void showFreeChannels(const QString &text) = 0;
};
