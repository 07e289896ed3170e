#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

class CIniFile;

namespace transponder {

// The settings one tag dialog keeps between uses. What TagType, BlockNumber
// and BlockCount hold differs per dialog (a code in the read dialog, list
// positions in the write dialog); the record only carries the numbers.
struct TagOpSettings
{
    static constexpr qint16 DefaultBlockSize = 8;
    static constexpr qint16 DefaultAutoFill = 2;

    qint16 TagType = 0;
    qint16 BlockNumber = 0;
    qint16 BlockCount = 0;
    // Not stored in the INI file: they live while the program runs.
    qint16 readCommand = 0;
    qint16 serialIndex = 0;
    QString dataText;
    qint16 BlockSize = DefaultBlockSize;
    qint16 AutoFillDataBlocks = DefaultAutoFill;
};

// The four records of the transponder dialogs. (The main window's settings
// keep their own copy, loaded with the other INI settings; see
// TransponderWiring.)
struct TagOpSettingsSet
{
    TagOpSettings readSettings;
    TagOpSettings writeSettings;
    TagOpSettings securitySettings;
    TagOpSettings afiSettings;
};

} // namespace transponder

namespace mox {

using transponder::TagOpSettings;
using transponder::TagOpSettingsSet;

inline const QString ReadSettingsSection = QStringLiteral("ReadSettings");
inline const QString WriteSettingsSection = QStringLiteral("WriteSettings");
inline const QString SecuritySettingsSection = QStringLiteral("SecuritySettings");
inline const QString AfiSettingsSection = QStringLiteral("AfiSettings");

// Refills the five stored fields from the section (defaults for missing
// keys); the run-time fields stay. A value that does not fit 16 bits keeps
// the field's default and its key is returned, so the caller can report it.
std::optional<QString> loadTagOpSettings(const CIniFile &ini, const QString &section,
                                         TagOpSettings &record);
void saveTagOpSettings(CIniFile &ini, const QString &section, const TagOpSettings &record);

// Loads the four records in their fixed order. Returns the "section/key" of
// each rejected value.
QStringList loadAllTagOpSettings(const CIniFile &ini, TagOpSettingsSet &set);

} // namespace mox
