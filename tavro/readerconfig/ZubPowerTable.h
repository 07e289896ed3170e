#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

class IniDocument;

// The power table of a UHF reader without widgets: ten presets of one power
// and four modulation values (preset p in bytes 5p to 5p+4), shown as 50
// decimal boxes. The table lives only in the boxes; these functions read,
// mark, send and file them.
namespace zubpower {

inline constexpr int TableBytes = 50;
inline constexpr int Presets = 10;
inline constexpr int ValuesPerPreset = 5;
inline constexpr int MaxValue = 255;
// Configuration command 9, area 0x80: read with 0x41, write with 0x29.
inline constexpr int Command = 9;
inline constexpr quint8 Area = 0x80;
inline constexpr quint8 WriteOperation = 0x29;
// [ZubPowerSettings]
inline constexpr char Section[] = "ZubPowerSettings";
inline constexpr int DefaultDelayMs = 1000;

// The leading number of a box's text, rounded to an integer; 0 for a text
// that does not start with a number.
int boxNumber(const QString &text);
// The value a box puts a slider at: its number held to 0..255.
int sliderValue(const QString &text);

// The boxes of the current preset P with modulation column M (0: none). A
// box the step does not mark keeps the caller's previous index (-1 after a
// load): with M = 0 no modulation box, with P above 9 neither.
struct Marking
{
    std::optional<int> powerBox;
    std::optional<int> modBox;
};
Marking marking(int preset, int modIndex);

// The SET payload: 0x80, 0x29 and the 50 box values. A box whose number does
// not fit a byte is refused: `badBox` names it and nothing is to be sent.
struct Payload
{
    QByteArray data;
    int badBox = -1;
};
Payload setPayload(const QStringList &boxes);
// The message for a refused box.
QString outOfRangeText(int box, const QString &text);

// The power-preset file.
inline constexpr char Filter[] = "Configuration (*.ini)|*.ini|All (*.*)| *.*";
inline constexpr char DefaultExtension[] = "*.ini";
inline constexpr int FileType = 1;
inline constexpr int MissingValue = 255;
struct FileInfo
{
    QString generator;        // the program's name
    QString generatorVersion; // major.minor.revision
    QDate date;
};
// Writes the file whole (the old one stays when it fails); the reason on
// failure.
std::optional<QString> savePresets(const QString &path, const QStringList &boxes,
                                   const QString &comment, const FileInfo &info);
struct LoadResult
{
    // The 50 values as box texts; empty when the file was refused.
    QStringList boxes;
    // The refusal or the count message.
    QString message;
};
LoadResult loadPresets(const QString &path, const QString &generator);
// The same for a file's document already read.
LoadResult readPresets(const IniDocument &file, const QString &generator);
// A chosen name without extension gets ".ini" (a name ending in "." stays).
QString presetFileName(const QString &chosen);

} // namespace zubpower
