#pragma once

#include "Gen2Personalisation.h"
#include "KillTag.h"

#include <QByteArray>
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

// The settings of one UHF tag dialog ([UHF tag read], [UHF tag write]).
struct UhfTagSettings
{
    static constexpr qint32 NoQuickSelect = -1;
    static constexpr qint16 DefaultTagType = 16;
    static constexpr qint16 DefaultBlockSize = 2;
    static constexpr qint16 DefaultAutoFill = 2;

    qint32 QuickSelect = NoQuickSelect; // id of the chosen memory area
    qint16 TagType = DefaultTagType;
    qint16 ChipType = 0; // Gen2 chip code, 0 for none
    qint16 NumberOfBlocks = 1;
    qint16 StartBlock = 0;
    qint16 BlockSize = DefaultBlockSize; // the write dialog's bytes per block
    qint16 AutoFill = DefaultAutoFill;   // stored and loaded only
    bool operator==(const UhfTagSettings &) const = default;
};

// Every tag-operation setting of the transponder dialogs, held by the main
// settings for the whole run: the four HF/LF records, the two UHF records
// and the EPC Gen2 options.
struct TagOpSettingsSet
{
    TagOpSettings readSettings;
    TagOpSettings writeSettings;
    TagOpSettings securitySettings;
    TagOpSettings afiSettings;
    UhfTagSettings uhfReadSettings;
    UhfTagSettings uhfWriteSettings;
    // Not stored: whether the UHF dialogs last used the access password
    // (never the password itself), and the bytes of the last UHF write,
    // shown again when the write dialog opens.
    bool uhfReadWithPassword = false;
    bool uhfWriteWithPassword = false;
    QByteArray uhfWriteData;
    // [Options] "ShowTagFunctionsAscii": tag-function replies also as text.
    bool showTagFunctionsAscii = true;
    // [Gen2Personalisation] "EpcInputAscii": the personalisation job takes
    // the EPC as text.
    bool epcInputAscii = false;
    // [KillTag]: the kill dialog's switches and the run's kill password.
    modKillTag::KillTagSettings killTag;
    // [TagFunctions] "AutoRefresh": the sequence editor refreshes its
    // serial-number list by itself.
    bool tagFunctionsAutoRefresh = false;
    // The Gen2 personalisation job of the run (never stored).
    Gen2PersonalisationJob gen2Job;
};

} // namespace transponder

namespace mox {

using transponder::TagOpSettings;
using transponder::TagOpSettingsSet;
using transponder::UhfTagSettings;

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

// Loads the whole set: the four records in their fixed order, the two UHF
// records and the Gen2 options. Returns the "section/key" of each rejected
// value (a value that does not fit its 16-bit field keeps the default).
QStringList loadAllTagOpSettings(const CIniFile &ini, TagOpSettingsSet &set);

} // namespace mox

namespace modUHF {

inline const QString UhfReadSection = QStringLiteral("UHF tag read");
inline const QString UhfWriteSection = QStringLiteral("UHF tag write");

// Every key with its default, the 16-bit rule as for the tag-operation
// records: the rejected key is returned.
std::optional<QString> loadUhfTagSettings(const CIniFile &ini, const QString &section,
                                          transponder::UhfTagSettings &record);
void saveUhfTagSettings(CIniFile &ini, const QString &section,
                        const transponder::UhfTagSettings &record);

} // namespace modUHF
