/*
 * Moves the capture settings between the INI section and the struct. Loading treats the values
 * already held as defaults, so a missing key changes nothing and a second load keeps what the file
 * does not mention. Numbers pass through one range check before they are narrowed to the field's
 * type; flags are stored as -1 or 0 and read as true for anything but 0. The open marks of the
 * boxes are handled apart from the struct, one key per box.
 */
#include "CaptureSettings.h"

#include "CIniFile.h"

namespace {

constexpr qint32 Absent = INT32_MIN; // a default no key can hold as a valid value

// Takes the key into `value` only when it is present and inside lo..hi.
template <typename T>
void takeInRange(const CIniFile &ini, const QString &key, T &value, qint64 lo, qint64 hi)
{
    // The check runs on the full 32-bit number, before the cast. With TagsPerRow at 5, a stored
    // 250 fails the range 1 to 100 and 5 stays.
    const qint32 v = ini.GetNumber(CaptureSettings::section(), key, Absent);
    if (v == Absent || v < lo || v > hi)
        return;
    value = static_cast<T>(v);
}

// For fields without a narrower rule: the default limits are those of qint16, so a stored 40000 is
// ignored instead of wrapping to a negative number in the cast.
template <typename T>
void takeAny(const CIniFile &ini, const QString &key, T &value, qint64 lo = INT16_MIN,
             qint64 hi = INT16_MAX)
{
    takeInRange(ini, key, value, lo, hi);
}

} // namespace

QString CaptureSettings::boxKeyName(int box, const QString &text)
{
    // Box 2 with the text "Box" gives "BoxC".
    return text + QChar(u'A' + box);
}

void CaptureSettings::load(const CIniFile &ini)
{
    takeInRange(ini, QStringLiteral("TagsPerRow"), TagsPerRow, 1, 100);
    takeInRange(ini, QStringLiteral("HiLiteMode"), HiLiteMode, 0, 2);
    takeAny(ini, QStringLiteral("BackStyleNumber"), BackStyleNumber);
    // The lower limit leaves out INT32_MIN, which stands for a missing key; any other 32-bit
    // number is accepted as a colour.
    takeInRange(ini, QStringLiteral("Color0"), Color0, INT32_MIN + 1, INT32_MAX);
    takeInRange(ini, QStringLiteral("ColorHiLite"), ColorHiLite, INT32_MIN + 1, INT32_MAX);
    for (int g = 0; g < GroupCount; ++g)
        takeInRange(ini, QStringLiteral("ColorX%1").arg(g), ColorX[g], INT32_MIN + 1, INT32_MAX);
    for (int i = 0; i < BoxCount; ++i)
        takeInRange(ini, QStringLiteral("Reader%1").arg(i), Reader[i], 0, 4);
    for (int i = 0; i < BoxCount; ++i)
        takeInRange(ini, QStringLiteral("Group%1").arg(i), Group[i], 0, 9);
    for (int i = 0; i < BoxCount; ++i)
        takeAny(ini, QStringLiteral("SeparateGroups%1").arg(i), SeparateGroups[i]);
    for (int i = 0; i < BoxCount; ++i)
        ShowGroup0AtTop[i] = ini.GetNumber(section(), QStringLiteral("ShowGroup0AtTop%1").arg(i),
                                           ShowGroup0AtTop[i] ? -1 : 0) != 0;
    TagListFile = ini.GetString(section(), QStringLiteral("TagListFile"), TagListFile);
    RestoreBoxes =
        ini.GetNumber(section(), QStringLiteral("RestoreBoxes"), RestoreBoxes ? -1 : 0) != 0;
    readerNoFromAddress = ini.GetNumber(section(), QStringLiteral("readerNoFromAddress"),
                                        readerNoFromAddress ? -1 : 0) != 0;
    // Readers count from 1, in the key as in the array; element 0 is never loaded.
    for (int r = 1; r <= ReaderCount; ++r)
        takeInRange(ini, QStringLiteral("reader%1Address").arg(r), readerAddress[r], INT32_MIN + 1,
                    INT32_MAX);
}

void CaptureSettings::save(CIniFile &ini) const
{
    // Color0, ColorHiLite, RestoreBoxes, readerNoFromAddress and the reader addresses are not
    // written here, so their keys in the file stay as they are.
    const QString s = section();
    ini.WriteNumber(s, QStringLiteral("TagsPerRow"), TagsPerRow);
    ini.WriteNumber(s, QStringLiteral("HiLiteMode"), HiLiteMode);
    ini.WriteNumber(s, QStringLiteral("BackStyleNumber"), BackStyleNumber);
    for (int g = 0; g < GroupCount; ++g)
        ini.WriteNumber(s, QStringLiteral("ColorX%1").arg(g), ColorX[g]);
    for (int i = 0; i < BoxCount; ++i)
        ini.WriteNumber(s, QStringLiteral("Reader%1").arg(i), Reader[i]);
    for (int i = 0; i < BoxCount; ++i)
        ini.WriteNumber(s, QStringLiteral("Group%1").arg(i), Group[i]);
    for (int i = 0; i < BoxCount; ++i)
        ini.WriteNumber(s, QStringLiteral("SeparateGroups%1").arg(i), SeparateGroups[i]);
    for (int i = 0; i < BoxCount; ++i)
        ini.WriteNumber(s, QStringLiteral("ShowGroup0AtTop%1").arg(i), ShowGroup0AtTop[i] ? -1 : 0);
    ini.WriteString(s, QStringLiteral("TagListFile"), TagListFile);
}

void CaptureSettings::saveBoxFlag(CIniFile &ini, int box, bool on)
{
    const QString key = boxKeyName(box, QStringLiteral("Box"));
    // A closed box is stored as a missing key, which loadBoxFlag reads as 0. The delete is skipped
    // when both lookups return their defaults; the text lookup also finds a key whose number reads
    // as Absent.
    if (on)
        ini.WriteNumber(section(), key, 1);
    else if (ini.GetNumber(section(), key, Absent) != Absent ||
             !ini.GetString(section(), key, QString()).isNull())
        ini.DeleteKey(section(), key);
}

bool CaptureSettings::loadBoxFlag(const CIniFile &ini, int box)
{
    return ini.GetNumber(section(), boxKeyName(box, QStringLiteral("Box")), 0) != 0;
}
