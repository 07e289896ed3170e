#pragma once

#include <QString>

#include <array>

class CIniFile;

// The section [CaptureSettings]: tiles per row, highlighting, colours (as
// 0x00BBGGRR values), the per-box filters and layout choices of boxes A to E
// (index 0 to 4) and the reader-number rule. A value read outside its range
// is ignored: the value held stays as it was (it is not clamped).
struct CaptureSettings
{
    static constexpr int BoxCount = 5;
    static constexpr int GroupCount = 10;
    static constexpr int ReaderCount = 4;

    qint16 TagsPerRow = 5;
    qint16 HiLiteMode = 2;
    qint16 BackStyleNumber = 1;
    qint32 Color0 = 0xFFFFFF;
    qint32 ColorHiLite = 0x0000FF;
    std::array<qint32, GroupCount> ColorX{0x00FF00, 0x00FFFF, 0xFFFF00, 0xFF00FF, 0xFF0000,
                                          0x808080, 0xC0C0C0, 0x008080, 0x800080, 0x000080};
    std::array<qint16, BoxCount> Reader{0, 1, 2, 3, 4};
    std::array<qint16, BoxCount> Group{0, 1, 2, 3, 4};
    std::array<qint16, BoxCount> SeparateGroups{};
    std::array<bool, BoxCount> ShowGroup0AtTop{};
    QString TagListFile;
    bool RestoreBoxes = false;
    bool readerNoFromAddress = false;
    std::array<qint32, ReaderCount + 1> readerAddress{0, 0x21, 0x22, 0x23, 0x24}; // 1..4 used

    static QString section() { return QStringLiteral("CaptureSettings"); }
    // "Box" + letter: the key that marks box `box` as open.
    static QString boxKeyName(int box, const QString &text);

    void load(const CIniFile &ini);
    void save(CIniFile &ini) const;
    static void saveBoxFlag(CIniFile &ini, int box, bool on);
    static bool loadBoxFlag(const CIniFile &ini, int box);

    // The colour of group `g`; a group without colour (outside 0..9) takes
    // the colour of group 0.
    qint32 groupColour(int g) const { return (g >= 0 && g < GroupCount) ? ColorX[g] : ColorX[0]; }
};
