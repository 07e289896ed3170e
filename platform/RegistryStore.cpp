#include "RegistryStore.h"

#include "AnsiCodec.h"
#include "IniDocument.h"
#include "UserPaths.h"

#include <QStringList>

// Both files are read with the project's own INI engine, never with QSettings:
// QSettings turns "@Variant(...)" texts into objects of any registered type,
// which a file edited by hand (or by someone else) must not be able to do.

namespace {

// A key path as a section name: parts joined by "\" (either separator read,
// empty parts dropped). Section names compare without regard to case.
QString sectionOf(const QString &keyPath)
{
    QString path = keyPath;
    path.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts).join(QLatin1Char('\\'));
}

std::optional<QString> readValue(const QString &file, const QString &keyPath,
                                 const QString &valueName)
{
    IniDocument doc;
    if (IniDocument::load(file, &doc) != IniDocument::LoadResult::Loaded)
        return std::nullopt;
    return doc.value(sectionOf(keyPath), valueName);
}

std::optional<QByteArray> parseHexBytes(QString list)
{
    list.remove(QLatin1Char(' '));
    QByteArray out;
    if (list.isEmpty())
        return out;
    for (const QString &part : list.split(QLatin1Char(','))) {
        bool ok = false;
        const uint b = part.toUInt(&ok, 16);
        if (!ok || b > 0xFF || part.size() > 2)
            return std::nullopt;
        out.append(static_cast<char>(b));
    }
    return out;
}

RegistryStore::Value parseMachineValue(const QString &raw)
{
    RegistryStore::Value v;
    const auto startsWith = [&](const char *prefix) {
        return raw.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
    };
    if (startsWith("dword:")) {
        bool ok = false;
        const QString digits = raw.mid(6).trimmed();
        const quint32 n = digits.toUInt(&ok, 16);
        if (ok && digits.size() <= 8) {
            v.type = RegistryStore::Type::DWord;
            v.number = n;
        }
    } else if (startsWith("hex(2):")) {
        if (auto bytes = parseHexBytes(raw.mid(7))) {
            v.type = RegistryStore::Type::ExpandString;
            v.text = ansi::toText(*bytes);
        }
    } else if (startsWith("hex:")) {
        if (auto bytes = parseHexBytes(raw.mid(4))) {
            v.type = RegistryStore::Type::Binary;
            v.bytes = *bytes;
        }
    } else {
        v.type = RegistryStore::Type::String;
        v.text = raw;
    }
    return v;
}

} // namespace

RegistryStore::RegistryStore(const QString &program, const QString &userFile,
                             const QString &machineFile)
    : m_userFile(userFile.isEmpty() ? defaultUserFile(program) : userFile)
    , m_machineFile(machineFile.isEmpty() ? defaultMachineFile(program) : machineFile)
{}

RegistryStore::~RegistryStore() = default;

QString RegistryStore::defaultUserFile(const QString &program)
{
    return userpaths::configDir(program) + QStringLiteral("/registry.ini");
}

QString RegistryStore::defaultMachineFile(const QString &program)
{
    return userpaths::configDir(program) + QStringLiteral("/registry-machine.ini");
}

std::optional<QString> RegistryStore::userValue(const QString &keyPath,
                                                const QString &valueName) const
{
    return readValue(m_userFile, keyPath, valueName);
}

void RegistryStore::setUserValue(const QString &keyPath, const QString &valueName,
                                 const QString &text)
{
    setUserValues(keyPath, {{valueName, text}});
}

void RegistryStore::setUserValues(const QString &keyPath,
                                  const QList<QPair<QString, QString>> &values)
{
    IniDocument doc;
    // A file that cannot be read is not overwritten: its other values would
    // be lost.
    if (IniDocument::load(m_userFile, &doc) == IniDocument::LoadResult::Failed)
        return;
    const QString section = sectionOf(keyPath);
    bool changed = false;
    for (const auto &[name, text] : values)
        changed = doc.setValue(section, name, text) || changed;
    // Written at once (through a temporary file) so that a crash loses
    // nothing and other stores of the same file see it.
    if (changed)
        doc.save(m_userFile);
}

void RegistryStore::removeUserValue(const QString &keyPath, const QString &valueName)
{
    IniDocument doc;
    if (IniDocument::load(m_userFile, &doc) != IniDocument::LoadResult::Loaded)
        return;
    if (doc.removeKey(sectionOf(keyPath), valueName))
        doc.save(m_userFile);
}

RegistryStore::Value RegistryStore::machineValue(const QString &keyPath,
                                                 const QString &valueName) const
{
    IniDocument doc;
    if (IniDocument::load(m_machineFile, &doc) != IniDocument::LoadResult::Loaded)
        return Value{};
    return machineValueIn(doc, keyPath, valueName);
}

RegistryStore::Value RegistryStore::machineValueIn(const IniDocument &doc, const QString &keyPath,
                                                   const QString &valueName)
{
    const auto raw = doc.value(sectionOf(keyPath), valueName);
    return raw ? parseMachineValue(*raw) : Value{};
}
