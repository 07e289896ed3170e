#pragma once

#include "RegistryStore.h"

#include <QString>

// Reads single values of the registry stand-in as text. The program only reads
// here; the about box shows the program's "user" and "organization" values.
class Registry
{
public:
    enum class Root { CurrentUser, LocalMachine };

    // The program's key under the machine-wide root.
    static constexpr char programKey[] = "software\\Tarnell electronic\\tavro";

    explicit Registry(const RegistryStore *store);

    // The value as text: a text up to its first zero character, a 32-bit
    // number in decimal; an empty text for any other type, a missing key or
    // value, or a value that does not fit the 1024-byte buffer the program
    // reads it into.
    QString readRegistryValue(Root root, const QString &subKey, const QString &valueName) const;
    QString getProgramRegistryValue(const QString &valueName) const;
    // A machine-wide value as readRegistryValue gives it.
    static QString machineText(const RegistryStore::Value &value);

private:
    const RegistryStore *m_store;
};
