/*
 * Moves option values between the dialogs' control structs, the register image in CZub and named
 * templates in an INI file, with no widget involved. For each tag protocol, load fills a struct
 * and write sends it back, list indexes through setIfSelected and mask texts through hexBox.
 * Templates are saved from key lists built out of a struct, and loaded by handing the stored
 * values one at a time to the TemplateLoadSteps callbacks. Nothing is rolled back, so a load that
 * fails midway leaves the earlier steps in place.
 */
#include "ZubOptionForms.h"

#include "CIniFile.h"
#include "CZub.h"
#include "ErrorText.h"

namespace zuboptions {

int hexBox(const QString &text)
{
    // Text that is no number as a whole, or one too large for int, gives 0 just like an empty box:
    // "1F" is 31, "1G" is 0.
    bool ok = false;
    const int v = text.toInt(&ok, 16);
    return ok ? v : 0;
}

int decimalBox(const QString &text)
{
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    return ok ? v : 0;
}

QString hexByte(int value)
{
    // Only the low byte is shown: 5 gives "05" and 0x1A5 gives "A5". The digits come out in lower
    // case, hence toUpper.
    return QStringLiteral("%1").arg(value & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

QStringList hexEntries(int last)
{
    QStringList out;
    for (int i = 0; i <= last; ++i)
        out << hexByte(i);
    return out;
}

namespace {
// An index of -1 skips the setter, so a list without a selection leaves its register value as it
// was.
void setIfSelected(int index, const std::function<void(int)> &set)
{
    if (index >= 0)
        set(index);
}
} // namespace

// --- Gen2 ---------------------------------------------------------------------

namespace gen2 {

QStringList timeslotEntries()
{
    // Entry 3 reads "007" and "(Q=3)", since 2^3 - 1 = 7. The entry index is Q itself, so load and
    // write use it without conversion.
    QStringList out;
    for (int q = 0; q < 8; ++q)
        out << QStringLiteral("%1           (Q=%2)")
                   .arg((1 << q) - 1, 3, 10, QLatin1Char('0'))
                   .arg(q);
    return out;
}

Gen2Controls load(const CZub &zub)
{
    Gen2Controls c;
    c.timeslotsShown = zub.firmware() >= TimeslotsFrom;
    c.target = zub.Gen2Target();
    c.action = zub.Gen2Action();
    c.membank = zub.Gen2Membank();
    c.millerCodingLevel = zub.Gen2MillerCodingLevel();
    c.select = zub.Gen2Select();
    c.session = zub.Gen2Session();
    // The mask keeps the index within the eight entries of timeslotEntries.
    c.timeslots = zub.TimeslotsEpcGen2() & 7;
    c.sessionFlag = zub.Gen2SessionFlag();
    c.truncate = zub.Gen2Truncate();
    c.ebvHigh = hexByte(zub.EBVhigh());
    c.ebvLow = hexByte(zub.EBVlow());
    // High byte first, four digits in one box; write takes them apart again.
    c.pcBits = hexByte(zub.pcBitsHigh()) + hexByte(zub.pcBitsLow());
    c.maskLength = QString::number(zub.MaskLength());
    // The byte accessors of CZub are numbered from 1, the array from 0, hence k + 1 here and in
    // the other mask loops.
    for (int k = 0; k < int(c.selectionMask.size()); ++k)
        c.selectionMask[size_t(k)] = hexByte(zub.SelectionMaskByte(qint16(k + 1)));
    for (int k = 0; k < int(c.prefixMask.size()); ++k)
        c.prefixMask[size_t(k)] = hexByte(zub.PcBitsSelectionMaskByte(qint16(k + 1)));
    return c;
}

void write(const Gen2Controls &c, CZub &zub)
{
    setIfSelected(c.target, [&](int v) { zub.setGen2Target(v); });
    setIfSelected(c.action, [&](int v) { zub.setGen2Action(v); });
    setIfSelected(c.membank, [&](int v) { zub.setGen2Membank(v); });
    setIfSelected(c.millerCodingLevel, [&](int v) { zub.setGen2MillerCodingLevel(v); });
    setIfSelected(c.select, [&](int v) { zub.setGen2Select(v); });
    setIfSelected(c.session, [&](int v) { zub.setGen2Session(v); });
    // The truncation first: the mask bytes below are stored by it.
    zub.setGen2SessionFlag(c.sessionFlag);
    zub.setGen2Truncate(c.truncate);
    zub.setEBVhigh(hexBox(c.ebvHigh));
    zub.setEBVlow(hexBox(c.ebvLow));
    zub.setMaskLength(decimalBox(c.maskLength) & 0xFF);
    // "3000" is split into 0x30 and 0x00. With more than four digits only the last four count:
    // "12345" writes 0x23 and 0x45.
    const int pc = hexBox(c.pcBits) & 0xFFFF;
    zub.setPcBitsHigh(pc >> 8);
    zub.setPcBitsLow(pc & 0xFF);
    for (int k = 0; k < int(c.selectionMask.size()); ++k)
        zub.setSelectionMaskByte(qint16(k + 1), hexBox(c.selectionMask[size_t(k)]));
    for (int k = 0; k < int(c.prefixMask.size()); ++k)
        zub.setPcBitsSelectionMaskByte(qint16(k + 1), hexBox(c.prefixMask[size_t(k)]));
    setIfSelected(c.timeslots, [&](int v) { zub.setTimeslotsEpcGen2(v); });
}

QString limitMaskLength(const QString &text)
{
    // write keeps only the low byte of the length, so without this cap a typed 300 would reach the
    // register as 44. Text at or below the limit comes back unchanged, leading zeros included.
    return decimalBox(text) > MaxMaskLength ? QString::number(MaxMaskLength) : text;
}

} // namespace gen2

// --- ISO 18000-6B -----------------------------------------------------------

namespace isob {

QStringList rulesEntries()
{
    return {QStringLiteral("equal (EQ)"), QStringLiteral("not equal (NE)"),
            QStringLiteral("greater (GT)"), QStringLiteral("lower (LT)")};
}

IsoBControls load(const CZub &zub)
{
    IsoBControls c;
    c.rules = zub.IsoBSelectionRules();
    c.startAddress = zub.IsoBSelectionStartAddress();
    c.byteMask = zub.IsoBSelectionByteMask();
    for (int k = 0; k < int(c.mask.size()); ++k)
        c.mask[size_t(k)] = hexByte(zub.IsoBSelectionMaskByte(qint16(k + 1)));
    return c;
}

void write(const IsoBControls &c, CZub &zub)
{
    setIfSelected(c.rules, [&](int v) { zub.setIsoBSelectionRules(v); });
    setIfSelected(c.startAddress, [&](int v) { zub.setIsoBSelectionStartAddress(v); });
    setIfSelected(c.byteMask, [&](int v) { zub.setIsoBSelectionByteMask(v); });
    for (int k = 0; k < int(c.mask.size()); ++k)
        zub.setIsoBSelectionMaskByte(qint16(k + 1), hexBox(c.mask[size_t(k)]));
}

std::array<bool, 8> bitsOf(int byte)
{
    // 0x05 sets elements 0 and 2, and byteOf turns them back into 5. Bits above 7 are dropped, so
    // the round trip holds for 0 to 255.
    std::array<bool, 8> bits{};
    for (int i = 0; i < 8; ++i)
        bits[size_t(i)] = (byte >> i) & 1;
    return bits;
}

int byteOf(const std::array<bool, 8> &bits)
{
    int byte = 0;
    for (int i = 0; i < 8; ++i)
        if (bits[size_t(i)])
            byte |= 1 << i;
    return byte;
}

} // namespace isob

// --- TAGIDU -------------------------------------------------------------------

namespace tagidu {

QStringList rulesEntries()
{
    return {QStringLiteral("0 equal (EQ)"), QStringLiteral("1 lower or equal (LTE)"),
            QStringLiteral("2 equal (EQ)"), QStringLiteral("3 greater or equal (GTE)")};
}

QStringList maskLengthEntries()
{
    // The entry index equals the mask length, which lets write pass the index straight to
    // setTagiduMaskLength.
    QStringList out;
    for (int i = 0; i <= CZub::TagiduMaxMaskLength; ++i)
        out << QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
    return out;
}

TagiduControls load(const CZub &zub)
{
    TagiduControls c;
    c.afi = zub.TagiduAFI();
    c.checkAfi = zub.TagiduCheckAFI();
    c.rules = zub.TagiduSelectionRules();
    c.startAddress = zub.TagiduSelectionStartAddress();
    c.anticollisionStartAddress = zub.TagiduAnticollisionStartAddress();
    const int length = zub.TagiduMaskLength();
    // A register value beyond the list has no entry to select. Showing it as -1 also means that
    // write leaves that value alone unless the operator picks a length.
    c.maskLength = length <= CZub::TagiduMaxMaskLength ? length : -1;
    for (int k = 0; k < int(c.mask.size()); ++k)
        c.mask[size_t(k)] = hexByte(zub.TagiduSelectionMaskByte(qint16(k + 1)));
    return c;
}

void write(const TagiduControls &c, CZub &zub)
{
    setIfSelected(c.rules, [&](int v) { zub.setTagiduSelectionRules(v); });
    setIfSelected(c.startAddress, [&](int v) { zub.setTagiduSelectionStartAddress(v); });
    setIfSelected(c.anticollisionStartAddress,
                  [&](int v) { zub.setTagiduAnticollisionStartAddress(v); });
    setIfSelected(c.maskLength, [&](int v) { zub.setTagiduMaskLength(v); });
    for (int k = 0; k < int(c.mask.size()); ++k)
        zub.setTagiduSelectionMaskByte(qint16(k + 1), hexBox(c.mask[size_t(k)]));
    setIfSelected(c.afi, [&](int v) { zub.setTagiduAFI(v); });
    // A tick box has no unselected state, so unlike the lists this is written every time.
    zub.setTagiduCheckAFI(c.checkAfi);
}

bool afiFrameEnabled(qint32 firmware, bool afiOption)
{
    return firmware >= CZub::TagiduAfiFrom && afiOption;
}

} // namespace tagidu

// --- Templates ----------------------------------------------------------------

OptionTemplates::OptionTemplates(CIniFile &ini, QString prefix, QString windowName)
    : m_ini(ini)
    , m_prefix(std::move(prefix))
    , m_windowName(std::move(windowName))
{}

QStringList OptionTemplates::names() const
{
    QStringList out;
    const QStringList sections = m_ini.GetAllSectionNames();
    for (int i = 1; i < sections.size(); ++i) {
        const QString &s = sections.at(i);
        // A section shorter than the prefix compares as a whole and fails. With the prefix
        // "IsoB-Options ", a section "isob-options Gate" is listed as "Gate".
        if (s.left(m_prefix.size()).compare(m_prefix, Qt::CaseInsensitive) == 0)
            out << s.mid(m_prefix.size());
    }
    return out;
}

void OptionTemplates::save(const QString &name,
                           const std::vector<std::pair<QString, QString>> &keys)
{
    for (const auto &[key, value] : keys)
        m_ini.WriteString(section(name), key, value);
}

qint32 OptionTemplates::number(const QString &name, const QString &key) const
{
    // -1 stands for a missing key and is also what an unselected list is saved as. The loaders
    // treat both alike and leave the control untouched.
    return m_ini.GetNumber(section(name), key, -1);
}

QString OptionTemplates::text(const QString &name, const QString &key) const
{
    return m_ini.GetString(section(name), key, QString());
}

bool OptionTemplates::splitMask(const QString &text, int boxes, QStringList &out)
{
    out.clear();
    // The count is checked before a part is added, so a text that fills the boxes exactly still
    // passes. With two boxes "abc" gives "AB" and "C", while "aabbcc" gives "AA" and "BB" and then
    // false.
    for (int at = 0; at < text.size(); at += 2) {
        if (out.size() == boxes)
            return false;
        // Character by character: a whole-text upper case can grow ("ß"
        // becomes "SS") and overfill the two-character box.
        QString part = text.mid(at, 2);
        for (QChar &c : part)
            c = c.toUpper();
        out << part;
    }
    return true;
}

QString OptionTemplates::errorText(int number) const
{
    // The description and window name go in with one arg call, so a "%3" inside the description
    // would not be taken for a placeholder.
    return QStringLiteral("Error %1 (%2) in loadOptions(%3)")
        .arg(number)
        .arg(errortext::description(number), m_windowName);
}

std::vector<std::pair<QString, QString>> isoBTemplateKeys(const IsoBControls &c)
{
    // The mask is joined without separators, in box order; splitMask cuts it up again by position.
    return {{QStringLiteral("SelectionRules"), QString::number(c.rules)},
            {QStringLiteral("StartAddress"), QString::number(c.startAddress)},
            {QStringLiteral("SelectionByteMask"), QString::number(c.byteMask)},
            {QStringLiteral("SelectionMask"),
             QStringList(c.mask.begin(), c.mask.end()).join(QString())}};
}

std::vector<std::pair<QString, QString>> tagiduTemplateKeys(const TagiduControls &c)
{
    // The tick is stored as 1 or 0 because it is read back through number(), where -1 already
    // means that the key is missing.
    return {
        {QStringLiteral("SelectionRules"), QString::number(c.rules)},
        {QStringLiteral("StartAddress"), QString::number(c.startAddress)},
        {QStringLiteral("AnticollisionStartAddress"), QString::number(c.anticollisionStartAddress)},
        {QStringLiteral("MaskLength"), QString::number(c.maskLength)},
        {QStringLiteral("SelectionMask"),
         QStringList(c.mask.begin(), c.mask.end()).join(QString())},
        {QStringLiteral("AFI"), QString::number(c.afi)},
        {QStringLiteral("CheckAFI"), QString::number(c.checkAfi ? 1 : 0)}};
}

namespace {
// The list keys in order, then the mask of `boxes` boxes; the error message
// at the first failure.
std::optional<QString> loadLists(const OptionTemplates &t, const QString &name,
                                 const QStringList &keys, const TemplateLoadSteps &steps)
{
    // The first index its list lacks ends the load; the keys after it are not read, and lists
    // selected before it keep their new entry.
    for (const QString &key : keys) {
        const qint32 index = t.number(name, key);
        if (index != -1 && !steps.select(key, index))
            return t.errorText(errortext::InvalidPropertyValue);
    }
    return std::nullopt;
}

std::optional<QString> loadMask(const OptionTemplates &t, const QString &name, int boxes,
                                const TemplateLoadSteps &steps)
{
    // A missing or empty mask is no error and leaves the boxes as they are, rather than clearing
    // them.
    const QString text = t.text(name, QStringLiteral("SelectionMask"));
    if (text.isEmpty())
        return std::nullopt;
    QStringList parts;
    const bool fits = OptionTemplates::splitMask(text, boxes, parts);
    // The boxes are filled before the overflow is reported. For 8 boxes, a text of 18 characters
    // fills all eight from the first 16 and then returns the error. A shorter text leaves the
    // remaining boxes unchanged.
    for (int i = 0; i < parts.size(); ++i)
        steps.setMaskBox(i, parts.at(i));
    if (!fits)
        return t.errorText(errortext::ControlArrayElementMissing);
    return std::nullopt;
}
} // namespace

std::optional<QString> loadIsoBTemplate(const OptionTemplates &t, const QString &name,
                                        const TemplateLoadSteps &steps)
{
    // The lists go first, so an index outside its list returns before any mask box is touched.
    if (auto e = loadLists(t, name,
                           {QStringLiteral("SelectionRules"), QStringLiteral("StartAddress"),
                            QStringLiteral("SelectionByteMask")},
                           steps))
        return e;
    return loadMask(t, name, 8, steps);
}

std::optional<QString> loadTagiduTemplate(const OptionTemplates &t, const QString &name,
                                          const TemplateLoadSteps &steps)
{
    if (auto e =
            loadLists(t, name,
                      {QStringLiteral("SelectionRules"), QStringLiteral("StartAddress"),
                       QStringLiteral("AnticollisionStartAddress"), QStringLiteral("MaskLength")},
                      steps))
        return e;
    // The mask comes before the AFI settings: one that is too long for the 16 boxes leaves both
    // AFI and its tick unchanged.
    if (auto e = loadMask(t, name, 16, steps))
        return e;
    if (auto e = loadLists(t, name, {QStringLiteral("AFI")}, steps))
        return e;
    const qint32 check = t.number(name, QStringLiteral("CheckAFI"));
    // Any stored number other than 0 and -1 ticks the box; without the key the tick stays as it
    // was.
    if (check != -1)
        steps.setCheckAfi(check != 0);
    return std::nullopt;
}

// --- LBT channels -------------------------------------------------------------

namespace lbt {

std::array<bool, Channels> ticksOf(qint16 mask)
{
    // Channel i is bit i, counted from 0: a mask of 0x0805 ticks elements 0, 2 and 11. Bits 12 to
    // 15 are ignored, so a negative mask needs no special treatment.
    std::array<bool, Channels> ticks{};
    for (int i = 0; i < Channels; ++i)
        ticks[size_t(i)] = (mask >> i) & 1;
    return ticks;
}

qint16 maskOf(const std::array<bool, Channels> &ticks)
{
    // With all twelve channels ticked the mask is 0x0FFF (4095), which fits qint16 without
    // reaching the sign bit. Bits above channel 11 in a mask read earlier by ticksOf do not come
    // back.
    int mask = 0;
    for (int i = 0; i < Channels; ++i)
        if (ticks[size_t(i)])
            mask |= 1 << i;
    return qint16(mask);
}

} // namespace lbt

} // namespace zuboptions
