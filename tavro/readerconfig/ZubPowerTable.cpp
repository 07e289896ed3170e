/*
 * Converts the preset table between box texts, the bytes sent to the reader and an INI file. The
 * boxes form one flat list, preset after preset, and marking, setPayload, outOfRangeText and the
 * file functions all rely on that order. Texts become numbers through boxNumber, while values read
 * from a file go through CIniFile::parseNumber. Sending rejects a value out of range, whereas the
 * slider clamps it.
 */
#include "ZubPowerTable.h"

#include "CIniFile.h"
#include "IniDocument.h"

#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace zubpower {

namespace {
const QString FileTypeSection = QStringLiteral("FileType");

QString presetSection(int p)
{
    return QStringLiteral("preset%1").arg(p);
}

const char *const ValueKeys[ValuesPerPreset] = {"power", "mod1", "mod2", "mod3", "mod4"};
} // namespace

int boxNumber(const QString &text)
{
    // Only a number at the start counts and the rest is ignored: "12 dB" gives 12, "1e3" gives
    // 1000, "abc" gives 0.
    static const QRegularExpression leading(
        QStringLiteral("^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?"));
    const QRegularExpressionMatch m = leading.match(text);
    if (!m.hasMatch())
        return 0;
    const double v = m.captured(0).trimmed().toDouble();
    // Beyond this bound the cast to int would be undefined, so "3e9" gives 0.
    if (!std::isfinite(v) || std::fabs(v) > 2147483647.0)
        return 0;
    // In the default rounding mode halves go to the even neighbour: 12.5 becomes 12, 13.5 becomes
    // 14.
    return int(std::nearbyint(v));
}

int sliderValue(const QString &text)
{
    return qBound(0, boxNumber(text), MaxValue);
}

Marking marking(int preset, int modIndex)
{
    Marking m;
    if (preset < 0 || preset >= Presets)
        return m;
    m.powerBox = ValuesPerPreset * preset;
    // Index 0 means no modulation box. With five values per preset, preset 2 and index 3 mark
    // boxes 10 and 13.
    if (modIndex > 0)
        m.modBox = ValuesPerPreset * preset + modIndex;
    return m;
}

Payload setPayload(const QStringList &boxes)
{
    Payload p;
    p.data.append(char(Area));
    p.data.append(char(WriteOperation));
    for (int i = 0; i < TableBytes; ++i) {
        // A list shorter than the table is filled up with zeros, as an empty text counts as 0.
        const QString text = i < boxes.size() ? boxes.at(i) : QString();
        const int v = boxNumber(text);
        // The first bad box empties the data, header bytes included, so no partial table is left
        // to send. Its index goes to outOfRangeText: box 7 is preset 1, "mod2".
        if (v < 0 || v > MaxValue) {
            p.badBox = i;
            p.data.clear();
            return p;
        }
        p.data.append(char(quint8(v)));
    }
    return p;
}

QString outOfRangeText(int box, const QString &text)
{
    return QStringLiteral(
               "preset %1, %2: the value %3 is out of range (0 to %4); nothing was sent.")
        .arg(box / ValuesPerPreset)
        .arg(QLatin1String(ValueKeys[box % ValuesPerPreset]), text.trimmed())
        .arg(MaxValue);
}

std::optional<QString> savePresets(const QString &path, const QStringList &boxes,
                                   const QString &comment, const FileInfo &info)
{
    IniDocument file;
    QString error;
    // Only Failed stops the save; with any other result the values are set on the document as
    // loaded.
    if (IniDocument::load(path, &file, &error) == IniDocument::LoadResult::Failed)
        return error;
    file.setValue(FileTypeSection, u"Generator", info.generator);
    file.setValue(FileTypeSection, u"GeneratorVersion", info.generatorVersion);
    file.setValue(FileTypeSection, u"Type", QString::number(FileType));
    file.setValue(FileTypeSection, u"Description", u"zub power settings");
    file.setValue(FileTypeSection, u"Date",
                  QLocale::system().toString(info.date, QLocale::ShortFormat));
    file.setValue(u"Comments", u"Description", comment);
    for (int p = 0; p < Presets; ++p)
        for (int k = 0; k < ValuesPerPreset; ++k) {
            const int i = p * ValuesPerPreset + k;
            file.setValue(presetSection(p), QString::fromLatin1(ValueKeys[k]),
                          QString::number(i < boxes.size() ? boxNumber(boxes.at(i)) : 0));
        }
    if (!file.save(path, &error))
        return error;
    return std::nullopt;
}

LoadResult loadPresets(const QString &path, const QString &generator)
{
    IniDocument file;
    IniDocument::load(path, &file);
    return readPresets(file, generator);
}

LoadResult readPresets(const IniDocument &file, const QString &generator)
{
    LoadResult r;
    const QString readGenerator = file.value(FileTypeSection, u"Generator").value_or(QString());
    const std::optional<QString> typeText = file.value(FileTypeSection, u"Type");
    const qint32 type = typeText ? CIniFile::parseNumber(*typeText) : 0;
    // Both marks must match before any preset is read; otherwise the box list stays empty. A
    // missing type is reported as 0.
    if (readGenerator != generator || type != FileType) {
        r.message = QStringLiteral("wrong file format !\r\ngenerator=%1\r\nfiletype=%2")
                        .arg(readGenerator)
                        .arg(type);
        return r;
    }
    for (int p = 0; p < Presets; ++p)
        for (const char *key : ValueKeys) {
            const std::optional<QString> v = file.value(presetSection(p), QString::fromLatin1(key));
            // A missing key still adds an entry, which keeps the later values at their box
            // positions.
            r.boxes << QString::number(v ? CIniFile::parseNumber(*v) : MissingValue);
        }
    r.message = QStringLiteral("%1 value loaded").arg(r.boxes.size());
    return r;
}

QString presetFileName(const QString &chosen)
{
    const int dot = chosen.lastIndexOf(QLatin1Char('.'));
    const int slash =
        std::max(chosen.lastIndexOf(QLatin1Char('/')), chosen.lastIndexOf(QLatin1Char('\\')));
    // The dot must follow the last separator and have text after it: "v1.2/table" becomes
    // "v1.2/table.ini". A name ending in a dot is kept.
    const bool hasExtension = dot > slash && dot < chosen.size() - 1;
    if (hasExtension || chosen.endsWith(QLatin1Char('.')))
        return chosen;
    return chosen + QStringLiteral(".ini");
}

} // namespace zubpower
