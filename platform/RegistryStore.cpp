#include "RegistryStore.h"

#include "AnsiCodec.h"
#include "UserPaths.h"

#include <QFileInfo>
#include <QSettings>
#include <QStringList>

namespace {

// The QSettings key of a value: the key path's parts and the value name
// joined by "/".
QString settingsKey(const QString &keyPath, const QString &valueName)
{
    QString path = keyPath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    parts << valueName;
    return parts.join(QLatin1Char('/'));
}

// The key as it is spelled in the file, found without regard to case.
std::optional<QString> findKey(const QSettings &settings, const QString &key)
{
    if (settings.contains(key))
        return key;
    const QStringList keys = settings.allKeys();
    for (const QString &k : keys) {
        if (k.compare(key, Qt::CaseInsensitive) == 0)
            return k;
    }
    return std::nullopt;
}

// An entry's raw text. QSettings reads an unquoted value with commas as a list;
// the commas are put back.
QString rawText(const QVariant &v)
{
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QStringLiteral(", "));
    return v.toString();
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
    , m_user(std::make_unique<QSettings>(m_userFile, QSettings::IniFormat))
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
    const auto key = findKey(*m_user, settingsKey(keyPath, valueName));
    if (!key)
        return std::nullopt;
    return rawText(m_user->value(*key));
}

void RegistryStore::setUserValue(const QString &keyPath, const QString &valueName,
                                 const QString &text)
{
    const QString key = settingsKey(keyPath, valueName);
    m_user->setValue(findKey(*m_user, key).value_or(key), text);
    // Written at once so that a crash loses nothing and other stores of the
    // same file see it.
    m_user->sync();
}

void RegistryStore::removeUserValue(const QString &keyPath, const QString &valueName)
{
    if (const auto key = findKey(*m_user, settingsKey(keyPath, valueName))) {
        m_user->remove(*key);
        m_user->sync();
    }
}

RegistryStore::Value RegistryStore::machineValue(const QString &keyPath,
                                                 const QString &valueName) const
{
    if (!QFileInfo::exists(m_machineFile))
        return {};
    const QSettings machine(m_machineFile, QSettings::IniFormat);
    const auto key = findKey(machine, settingsKey(keyPath, valueName));
    if (!key)
        return {};
    return parseMachineValue(rawText(machine.value(*key)));
}
