#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

class CIniFile;
class CZub;

// The option dialogs of the UHF reader configuration without widgets: what
// each control shows, loaded from the register image and written back on OK
// in a fixed order. Lists are entry indexes (-1: none selected), boxes are
// their texts.
namespace zuboptions {

// A box of hexadecimal digits as a number; an empty box is 0.
int hexBox(const QString &text);
// A box of decimal digits as a number; an empty box is 0.
int decimalBox(const QString &text);
// Two upper-case hexadecimal digits.
QString hexByte(int value);
// "00" to "FF" (or to `last`), two upper-case digits each.
QStringList hexEntries(int last = 0xFF);

// --- EPC class 1 Gen 2 -----------------------------------------------------

struct Gen2Controls
{
    int target = -1;
    int action = -1;
    int membank = -1;
    int millerCodingLevel = -1;
    int select = -1;
    int session = -1;
    bool sessionFlag = false;
    bool truncate = false;
    QString ebvHigh;
    QString ebvLow;
    QString pcBits;
    QString maskLength;
    std::array<QString, 32> selectionMask;
    std::array<QString, 16> prefixMask;
    int timeslots = -1;
    bool timeslotsShown = false;
};

namespace gen2 {
inline constexpr int TimeslotsFrom = 0x113;
inline constexpr int MaxMaskLength = 255;
// Selection boxes from this one on are the part the truncation takes away.
inline constexpr int TruncatedFrom = 16;
// Entry Q: 2^Q - 1 with three digits and its Q.
QStringList timeslotEntries();
Gen2Controls load(const CZub &zub);
// OK: Select and Query lists, the two flags (so the mask bytes below see the
// new truncation), EBV, mask length, PC bits, selection mask, prefix mask,
// time slots.
void write(const Gen2Controls &c, CZub &zub);
// A typed mask length above 255 becomes "255".
QString limitMaskLength(const QString &text);
} // namespace gen2

// --- ISO 18000-6B and TAGIDU -----------------------------------------------

struct IsoBControls
{
    int rules = -1;
    int startAddress = -1;
    int byteMask = -1;
    std::array<QString, 8> mask;
};

struct TagiduControls
{
    int afi = -1;
    bool checkAfi = false;
    int rules = -1;
    int startAddress = -1;
    int anticollisionStartAddress = -1;
    int maskLength = -1;
    std::array<QString, 16> mask;
};

namespace isob {
QStringList rulesEntries();
IsoBControls load(const CZub &zub);
void write(const IsoBControls &c, CZub &zub);
// The bit boxes of a byte, bit i in element i.
std::array<bool, 8> bitsOf(int byte);
int byteOf(const std::array<bool, 8> &bits);
} // namespace isob

namespace tagidu {
QStringList rulesEntries();
// "00" to "16" in decimal.
QStringList maskLengthEntries();
TagiduControls load(const CZub &zub);
void write(const TagiduControls &c, CZub &zub);
// The AFI frame is usable from this firmware on, when the caller allows it.
bool afiFrameEnabled(qint32 firmware, bool afiOption);
} // namespace tagidu

// --- Templates: named sets of options in the program's INI file ------------

// The sections "<prefix><name>"; the prefix compares without regard to
// case, the names keep the case of the file.
class OptionTemplates
{
public:
    OptionTemplates(CIniFile &ini, QString prefix, QString windowName);

    QStringList names() const;
    // Writes the keys into the section of `name` (existing keys are
    // overwritten, the section is not cleared).
    void save(const QString &name, const std::vector<std::pair<QString, QString>> &keys);

    // One template's values as the loader reads them.
    qint32 number(const QString &name, const QString &key) const;
    QString text(const QString &name, const QString &key) const;

    // The box texts of a stored mask: two characters per box, upper-cased;
    // a text naming a box beyond `boxes` fills the boxes and reports false.
    static bool splitMask(const QString &text, int boxes, QStringList &out);
    // The message of a failed template load.
    QString errorText(int number) const;

private:
    QString section(const QString &name) const { return m_prefix + name; }

    CIniFile &m_ini;
    QString m_prefix;
    QString m_windowName;
};

// What a template load hands the window, step by step: a list index to
// select (failing when it is outside the list), the mask boxes. The loader
// stops at the first failure and returns its message.
struct TemplateLoadSteps
{
    // Selects `index` in the list of `key`; false when the list lacks it.
    std::function<bool(const QString &key, int index)> select;
    // Fills mask box `box` (0-based).
    std::function<void(int box, const QString &text)> setMaskBox;
    // "CheckAFI" of TAGIDU.
    std::function<void(bool ticked)> setCheckAfi;
};

inline constexpr char IsoBPrefix[] = "IsoB-Options ";
inline constexpr char TagiduPrefix[] = "TagIdu-Options ";

// The keys of a template of each kind, from the window's controls.
std::vector<std::pair<QString, QString>> isoBTemplateKeys(const IsoBControls &c);
std::vector<std::pair<QString, QString>> tagiduTemplateKeys(const TagiduControls &c);
// Loads a template into the controls through `steps`; the error message,
// or nothing when every step passed.
std::optional<QString> loadIsoBTemplate(const OptionTemplates &t, const QString &name,
                                        const TemplateLoadSteps &steps);
std::optional<QString> loadTagiduTemplate(const OptionTemplates &t, const QString &name,
                                          const TemplateLoadSteps &steps);

// --- LBT channels ----------------------------------------------------------

namespace lbt {
inline constexpr int Channels = 12;
std::array<bool, Channels> ticksOf(qint16 mask);
qint16 maskOf(const std::array<bool, Channels> &ticks);
} // namespace lbt

} // namespace zuboptions
