#include "TagOpSettings.h"

#include "CIniFile.h"

#include <QStringList>

#include <limits>

namespace mox {
namespace {

bool readField(const CIniFile &ini, const QString &section, const QString &key, qint16 &field,
               qint16 fallback, QString &rejected)
{
    const qint32 value = ini.GetNumber(section, key, fallback);
    if (value < std::numeric_limits<qint16>::min() || value > std::numeric_limits<qint16>::max()) {
        field = fallback;
        if (rejected.isEmpty())
            rejected = key;
        return false;
    }
    field = static_cast<qint16>(value);
    return true;
}

} // namespace

std::optional<QString> loadTagOpSettings(const CIniFile &ini, const QString &section,
                                         TagOpSettings &record)
{
    QString rejected;
    readField(ini, section, QStringLiteral("TagType"), record.TagType, 0, rejected);
    readField(ini, section, QStringLiteral("BlockNumber"), record.BlockNumber, 0, rejected);
    readField(ini, section, QStringLiteral("BlockCount"), record.BlockCount, 0, rejected);
    readField(ini, section, QStringLiteral("BlockSize"), record.BlockSize,
              TagOpSettings::DefaultBlockSize, rejected);
    readField(ini, section, QStringLiteral("AutoFillDataBlocks"), record.AutoFillDataBlocks,
              TagOpSettings::DefaultAutoFill, rejected);
    if (rejected.isEmpty())
        return std::nullopt;
    return rejected;
}

void saveTagOpSettings(CIniFile &ini, const QString &section, const TagOpSettings &record)
{
    ini.WriteNumber(section, QStringLiteral("AutoFillDataBlocks"), record.AutoFillDataBlocks);
    ini.WriteNumber(section, QStringLiteral("BlockSize"), record.BlockSize);
    ini.WriteNumber(section, QStringLiteral("BlockNumber"), record.BlockNumber);
    ini.WriteNumber(section, QStringLiteral("BlockCount"), record.BlockCount);
    ini.WriteNumber(section, QStringLiteral("TagType"), record.TagType);
}

QStringList loadAllTagOpSettings(const CIniFile &ini, TagOpSettingsSet &set)
{
    QStringList rejected;
    const auto load = [&](const QString &section, TagOpSettings &record) {
        if (auto key = loadTagOpSettings(ini, section, record))
            rejected.append(section + QLatin1Char('/') + *key);
    };
    load(ReadSettingsSection, set.readSettings);
    load(WriteSettingsSection, set.writeSettings);
    load(SecuritySettingsSection, set.securitySettings);
    load(AfiSettingsSection, set.afiSettings);
    return rejected;
}

} // namespace mox
