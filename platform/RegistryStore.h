#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>
#include <optional>

class IniDocument;

// Stands in for the registry. Two stores:
//
// - per-user: read and write, an INI file in the user's config folder
//   (registry.ini): a section per key path, an entry per value. Values are
//   texts.
// - machine-wide: read only, an INI file beside it (registry-machine.ini),
//   kept by the administrator; absent means every value is missing.
//
// Key paths are registry paths ("software\Maker\program"; "\" and "/" both
// separate) and, like value names, compare without regard to case. In the
// machine-wide file a section is the key path and each entry a value;
// its type follows the notation of registry export files:
//
//   user=Jo Bloggs                  text
//   path=hex(2):25,00,00,00        expandable text (bytes of the code page)
//   count=dword:00000100            32-bit number, hexadecimal
//   blob=hex:01,02                  binary
class RegistryStore
{
public:
    enum class Type { None, String, ExpandString, DWord, Binary };

    struct Value
    {
        Type type = Type::None;
        QString text;       // String, ExpandString
        quint32 number = 0; // DWord
        QByteArray bytes;   // Binary
    };

    // Empty paths take the default files of the program (empty program: the
    // running one).
    explicit RegistryStore(const QString &program = QString(), const QString &userFile = QString(),
                           const QString &machineFile = QString());
    ~RegistryStore();
    RegistryStore(const RegistryStore &) = delete;
    RegistryStore &operator=(const RegistryStore &) = delete;

    static QString defaultUserFile(const QString &program = QString());
    static QString defaultMachineFile(const QString &program = QString());

    QString userFile() const { return m_userFile; }
    QString machineFile() const { return m_machineFile; }

    // Per-user store.
    std::optional<QString> userValue(const QString &keyPath, const QString &valueName) const;
    void setUserValue(const QString &keyPath, const QString &valueName, const QString &text);
    // Several values of one key in one write: (value name, text) in order.
    void setUserValues(const QString &keyPath, const QList<QPair<QString, QString>> &values);
    void removeUserValue(const QString &keyPath, const QString &valueName);

    // Machine-wide store; Type::None when the file, key or value is missing
    // or the value cannot be read as its notation says.
    Value machineValue(const QString &keyPath, const QString &valueName) const;
    // The same from a machine-wide document already read.
    static Value machineValueIn(const IniDocument &doc, const QString &keyPath,
                                const QString &valueName);

private:
    QString m_userFile;
    QString m_machineFile;
};
