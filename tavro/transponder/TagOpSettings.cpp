/*
 * Moves tag dialog settings between records and INI sections. The load functions read 16-bit
 * numbers through readField, which keeps out values that do not fit, and return the first refused
 * key. loadAllTagOpSettings runs them for the six records and collects the refused keys with their
 * sections. The save functions write the same keys back, one record at a time. A key name has to
 * match in a load and its save, or the stored value is missed and the default comes back.
 */
#include "TagOpSettings.h"

#include "CIniFile.h"

#include <QStringList>

#include <limits>

namespace {

// Shared by both namespaces below. The caller passes one `rejected` string, empty at first,
// through several calls: the first bad key stays in it, while later ones just get their fallback.
bool readField(const CIniFile &ini, const QString &section, const QString &key, qint16 &field,
               qint16 fallback, QString &rejected)
{
    const qint32 value = ini.GetNumber(section, key, fallback);
    // The check comes before the cast, which would turn 40000 into -25536. Here 40000 gives the
    // fallback and names the key, while 32767 is still accepted.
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

namespace mox {

std::optional<QString> loadTagOpSettings(const CIniFile &ini, const QString &section,
                                         TagOpSettings &record)
{
    QString rejected;
    // The literal fallbacks repeat the member initialisers of TagOpSettings, so change both
    // together. A refused value does not stop the later fields from loading.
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
    // No range check is needed when saving: the fields are 16 bits wide already, so their values
    // pass readField on the next load.
    ini.WriteNumber(section, QStringLiteral("AutoFillDataBlocks"), record.AutoFillDataBlocks);
    ini.WriteNumber(section, QStringLiteral("BlockSize"), record.BlockSize);
    ini.WriteNumber(section, QStringLiteral("BlockNumber"), record.BlockNumber);
    ini.WriteNumber(section, QStringLiteral("BlockCount"), record.BlockCount);
    ini.WriteNumber(section, QStringLiteral("TagType"), record.TagType);
}

QStringList loadAllTagOpSettings(const CIniFile &ini, TagOpSettingsSet &set)
{
    QStringList rejected;
    // An empty optional means that nothing was refused; otherwise an entry such as
    // "ReadSettings/BlockSize" is added.
    const auto note = [&](const QString &section, const std::optional<QString> &key) {
        if (key)
            rejected.append(section + QLatin1Char('/') + *key);
    };
    const auto load = [&](const QString &section, TagOpSettings &record) {
        note(section, loadTagOpSettings(ini, section, record));
    };
    load(ReadSettingsSection, set.readSettings);
    load(WriteSettingsSection, set.writeSettings);
    load(SecuritySettingsSection, set.securitySettings);
    load(AfiSettingsSection, set.afiSettings);
    // The UHF records have their own type and loader, so they bypass the `load` lambda and go to
    // `note` directly.
    note(modUHF::UhfReadSection,
         modUHF::loadUhfTagSettings(ini, modUHF::UhfReadSection, set.uhfReadSettings));
    note(modUHF::UhfWriteSection,
         modUHF::loadUhfTagSettings(ini, modUHF::UhfWriteSection, set.uhfWriteSettings));
    // The fallback -1 is nonzero, so a missing key leaves this option on and a stored 0 turns it
    // off. The next option falls back to 0 and is off when its key is missing. killTag and
    // tagFunctionsAutoRefresh are not touched here.
    set.showTagFunctionsAscii =
        ini.GetNumber(QStringLiteral("Options"), QStringLiteral("ShowTagFunctionsAscii"), -1) != 0;
    set.epcInputAscii = ini.GetNumber(QStringLiteral("Gen2Personalisation"),
                                      QStringLiteral("EpcInputAscii"), 0) != 0;
    return rejected;
}

} // namespace mox

namespace modUHF {

std::optional<QString> loadUhfTagSettings(const CIniFile &ini, const QString &section,
                                          transponder::UhfTagSettings &record)
{
    using transponder::UhfTagSettings;
    QString rejected;
    readField(ini, section, QStringLiteral("TagType"), record.TagType,
              UhfTagSettings::DefaultTagType, rejected);
    readField(ini, section, QStringLiteral("ChipType"), record.ChipType, 0, rejected);
    readField(ini, section, QStringLiteral("NumberOfBlocks"), record.NumberOfBlocks, 1, rejected);
    readField(ini, section, QStringLiteral("StartBlock"), record.StartBlock, 0, rejected);
    // QuickSelect is 32 bits wide, so it takes the number without a range check and cannot turn up
    // as the refused key.
    record.QuickSelect =
        ini.GetNumber(section, QStringLiteral("QuickSelect"), UhfTagSettings::NoQuickSelect);
    readField(ini, section, QStringLiteral("BlockSize"), record.BlockSize,
              UhfTagSettings::DefaultBlockSize, rejected);
    readField(ini, section, QStringLiteral("AutoFill"), record.AutoFill,
              UhfTagSettings::DefaultAutoFill, rejected);
    if (rejected.isEmpty())
        return std::nullopt;
    return rejected;
}

void saveUhfTagSettings(CIniFile &ini, const QString &section,
                        const transponder::UhfTagSettings &record)
{
    ini.WriteNumber(section, QStringLiteral("TagType"), record.TagType);
    ini.WriteNumber(section, QStringLiteral("ChipType"), record.ChipType);
    ini.WriteNumber(section, QStringLiteral("NumberOfBlocks"), record.NumberOfBlocks);
    ini.WriteNumber(section, QStringLiteral("StartBlock"), record.StartBlock);
    // Written even when it is NoQuickSelect; the stored -1 then loads back as the same value.
    ini.WriteNumber(section, QStringLiteral("QuickSelect"), record.QuickSelect);
    ini.WriteNumber(section, QStringLiteral("BlockSize"), record.BlockSize);
    ini.WriteNumber(section, QStringLiteral("AutoFill"), record.AutoFill);
}

} // namespace modUHF
