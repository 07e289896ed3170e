/*
 * Translates between the bits of the configuration register and the list positions, ticks and
 * texts of the settings controls, and judges whether a combination is allowed. show fills
 * m_controls from the register and pack writes them back; list indexes stand for register values
 * by fixed rules, so the entry lists, show and pack must change together. applyDeviceRules returns
 * what to show and enable but also forces some controls, so it belongs after show and before pack.
 * check changes no control and only reports red marks and one message.
 */
#include "ReaderSettingsModel.h"

#include <QRegularExpression>

#include <cmath>

namespace {
// Bit of register byte 3 behind each tag check box.
constexpr std::array<int, 8> TagBits{1, 2, 3, 4, 5, 7, 6, 0};
constexpr int TriggerNone = 0;
constexpr int TriggerAnticollision = 4;
constexpr int ModeWrite = 0;
constexpr int MaxBlocks = 18;
constexpr int MaxBlocks8 = 9;
constexpr std::array<int, 8> TagsInField{1, 2, 4, 8, 16, 32, 64, 128};

int selectIf(int index, int count, int current)
{
    return index >= 0 && index < count ? index : current;
}
} // namespace

bool ReaderSettingsModel::isHfGroup(qint32 t)
{
    switch (t) {
    case 0x2029:
    case 0x202C:
    case 0x202D:
    case 0x202F:
    case 0x2051:
    case 0x205C:
    case 0x2061:
    case 0x209E:
        return true;
    default:
        return false;
    }
}

// The index is the AFI byte itself: 0 is "none" and 7 shows as "007".
QStringList ReaderSettingsModel::afiEntries()
{
    QStringList l{QStringLiteral("none")};
    for (int i = 1; i <= 255; ++i)
        l << QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
    return l;
}

QStringList ReaderSettingsModel::goodReadEntries()
{
    return {QStringLiteral("none"), QStringLiteral("good read low"), QStringLiteral("no read low"),
            QStringLiteral("good read high"), QStringLiteral("no read high")};
}

// From 1 on, the index is the two-bit trigger value of byte 5 plus one, so "anticollision" at 4 is
// stored as 3; TriggerAnticollision relies on that place.
QStringList ReaderSettingsModel::triggerEntries()
{
    return {QStringLiteral("no trigger"), QStringLiteral("high level"),
            QStringLiteral("positive edge"), QStringLiteral("negative edge"),
            QStringLiteral("anticollision")};
}

QStringList ReaderSettingsModel::modeEntries()
{
    return {QStringLiteral("write"), QStringLiteral("read"), QStringLiteral("multiple read")};
}

// List 0 has "SNR" in front, so block 5 is at index 6 there and at index 5 in the other list; show
// and pack add and take off that one.
QStringList ReaderSettingsModel::addressEntries(int which)
{
    QStringList l;
    if (which == 0)
        l << QStringLiteral("SNR");
    for (int i = 0; i <= 127; ++i)
        l << QString::number(i);
    return l;
}

// Entry 0 is raw value 2, or 0.50W, and the raw value is the index plus PowerOffset: index 14 is
// 16, or 4.00W.
QStringList ReaderSettingsModel::powerEntries()
{
    QStringList l;
    for (int v = 2; v <= 41; ++v)
        l << QString::number(v * 0.25, 'f', 2) + QLatin1Char('W');
    return l;
}

QStringList ReaderSettingsModel::tagsInFieldEntries()
{
    QStringList l;
    for (int v : TagsInField)
        l << QString::number(v);
    return l;
}

QStringList ReaderSettingsModel::countEntries(int count)
{
    QStringList l;
    for (int i = 1; i <= count; ++i)
        l << QString::number(i);
    return l;
}

// A selection past the end moves to the last entry, so index 12 in a list of 9 becomes 8; -1 stays
// -1.
int ReaderSettingsModel::fillCountList(int selected, int count)
{
    return selected < count ? selected : count - 1;
}

void ReaderSettingsModel::setBlockSize8(bool on)
{
    auto &c = m_controls;
    c.blockSize8 = on;
    const int count = on ? MaxBlocks8 : MaxBlocks;
    for (int i = 0; i < 2; ++i) {
        c.blocks[size_t(i)] = fillCountList(c.blocks[size_t(i)], count);
        c.blockListCount[size_t(i)] = count;
    }
}

// Reads only the number at the front, so "300 ms" gives 300 and text without one gives 0. "12.5"
// gives 12, "13.5" gives 14, "70000" wraps to 4464 and "-1" to 65535. Taking fmod before the cast
// keeps a very long number within the range of qint64.
quint16 ReaderSettingsModel::timeValue(const QString &text)
{
    static const QRegularExpression number(QStringLiteral(R"(^\s*([-+]?(\d+\.?\d*|\.\d+)))"));
    const auto m = number.match(text);
    if (!m.hasMatch())
        return 0;
    const double v = std::nearbyint(m.captured(1).toDouble());
    // Low 16 bits of the whole number, as the register keeps it.
    return quint16(qint64(std::fmod(v, 65536.0)) & 0xFFFF);
}

void ReaderSettingsModel::show(const ConfigurationRegister &r)
{
    auto &c = m_controls;
    c.afi = r.at(0);
    // Output control.
    if (r.bit(2, 4)) {
        // Bit 5 means high and bit 3 means no read, so 0x28 selects "no read high". A pattern with
        // bit 4 set matches no case and keeps the earlier selection.
        switch (r.at(5) & 0x38) {
        case 0x00:
            c.goodRead = 1;
            break;
        case 0x08:
            c.goodRead = 2;
            break;
        case 0x20:
            c.goodRead = 3;
            break;
        case 0x28:
            c.goodRead = 4;
            break;
        default:
            break;
        }
    } else {
        c.goodRead = 0;
    }
    c.goodReadTime = QString::number(r.at(8) * 256 + r.at(9));
    c.trigger = r.bit(1, 4) ? (r.at(5) & 3) + 1 : TriggerNone;
    c.triggerTime = QString::number(r.at(6) * 256 + r.at(7));
    c.afi = r.bit(2, 3) ? r.at(0) : 0;
    for (size_t i = 0; i < 8; ++i)
        c.tag[i] = r.bit(3, TagBits[i]);
    c.reverseDataBytes = r.bit(2, 7);
    c.antiCollision = r.bit(2, 1);
    c.singleShot = r.bit(1, 5);
    c.preload = r.bit(1, 6);
    c.snr = r.snr();
    c.bcc = r.bit(2, 2);
    c.reportMode = r.bit(1, 3);
    // Must come before the block counts are selected, since it sets blockListCount to 9 or 18 and
    // selectIf tests against that; the lists are widened to 18 afterwards.
    setBlockSize8(r.bit(2, 5));
    c.fsf = r.bit(1, 7);
    c.mod100Percent = r.bit(1, 2);
    // Mode and blocks.
    c.address[1] = qMin<int>(r.at(14), MaxStartBlock);
    // The register holds a count and the list an index one lower: 4 blocks select index 3, and a
    // count of 0 also selects index 0.
    c.blocks[1] = selectIf(qMax(0, r.at(15) - 1), c.blockListCount[1], c.blocks[1]);
    c.blockListCount[1] = MaxBlocks;
    c.address[0] = r.at(10) == SerialNumberMarker ? 0 : qMin<int>(r.at(11) + 1, MaxStartBlock);
    c.blocks[0] = selectIf(qMax(0, r.at(12) - 1), c.blockListCount[0], c.blocks[0]);
    c.blockListCount[0] = MaxBlocks;
    const int mode = r.at(1) & 3;
    // Value 3 has no entry in the mode list, so the earlier mode stays.
    if (mode < 3)
        c.mode = mode;
    // Long-range settings.
    const int power = r.at(96);
    // A raw value outside 2 to 41 leaves nothing selected, and pack then writes DefaultPower.
    c.power = power >= 2 && power <= 41 ? power - PowerOffset : -1;
    c.easLevel = r.at(98);
    c.icodeMode = r.at(99) != 0 ? 1 : 0;
    // Only a power of two from 1 to 128 finds an entry, such as 8 at index 3; with another value
    // -1 stays and pack leaves byte 100 alone.
    c.tagsInField = -1;
    for (size_t i = 0; i < TagsInField.size(); ++i)
        if (r.at(100) == TagsInField[i])
            c.tagsInField = int(i);
    c.isoMode = r.bit(102, 0);
    c.isoModulation = r.bit(102, 1);
    c.isoCarrier = r.bit(102, 2);
    c.isoDataRate = r.bit(102, 3);
}

// An empty selection (-1) packs differently by field: the AFI becomes 0 and the read start becomes
// "SNR", while the write start and the block counts keep their old bytes.
void ReaderSettingsModel::pack(ConfigurationRegister &r, qint32 deviceType) const
{
    const auto &c = m_controls;
    // AFI.
    const int afi = qMax(0, c.afi);
    r.set(0, quint8(afi));
    r.setBit(2, 3, afi != 0);
    // Tag types.
    quint8 tags = 0;
    for (size_t i = 0; i < 8; ++i)
        if (c.tag[i])
            tags |= quint8(1u << TagBits[i]);
    r.set(3, tags);
    // RF power.
    r.set(96, quint8(c.power >= 0 ? c.power + PowerOffset : DefaultPower));
    // Output control.
    quint8 b5 = r.at(5) & ~0x38;
    // "good read low" and "none" both leave bits 3 to 5 clear; bit 4 of byte 2, set below, tells
    // them apart.
    switch (c.goodRead) {
    case 2:
        b5 |= 0x08;
        break;
    case 3:
        b5 |= 0x20;
        break;
    case 4:
        b5 |= 0x28;
        break;
    default:
        break;
    }
    r.set(5, b5);
    r.setBit(2, 4, c.goodRead >= 1);
    const quint16 goodTime = timeValue(c.goodReadTime);
    r.set(8, quint8(goodTime >> 8));
    r.set(9, quint8(goodTime & 0xFF));
    // Trigger.
    const bool trigger = c.trigger >= 1 && c.trigger <= 4;
    // Byte 5 is read again because the output control bits were just written to it; only the low
    // two bits change here.
    r.set(5, quint8((r.at(5) & ~3) | (trigger ? c.trigger - 1 : 0)));
    r.setBit(1, 4, trigger);
    const quint16 trigTime = timeValue(c.triggerTime);
    r.set(6, quint8(trigTime >> 8));
    r.set(7, quint8(trigTime & 0xFF));
    // Mode and blocks.
    r.set(1, quint8((r.at(1) & ~3) | qMax(0, c.mode)));
    r.setBit(2, 5, c.blockSize8);
    if (c.address[0] <= 0) {
        r.set(10, SerialNumberMarker);
        r.set(11, 0);
    } else {
        r.set(10, 0);
        r.set(11, quint8(c.address[0] - 1));
    }
    if (c.address[1] >= 0) {
        r.set(13, 0);
        r.set(14, quint8(c.address[1]));
    }
    if (c.blocks[0] >= 0)
        r.set(12, quint8(c.blocks[0] + 1));
    if (c.blocks[1] >= 0)
        r.set(15, quint8(c.blocks[1] + 1));
    // Options.
    r.setBit(1, 5, c.singleShot);
    r.setBit(1, 6, c.preload);
    r.setBit(1, 3, c.reportMode);
    // For other device types bit 7 of byte 1 keeps the value the register came with.
    if (deviceType == LfType || deviceType == Type203C)
        r.setBit(1, 7, c.fsf);
    r.setBit(1, 2, c.mod100Percent);
    r.setBit(2, 0, c.snr);
    r.setBit(2, 1, c.antiCollision);
    r.setBit(2, 2, c.bcc);
    r.setBit(2, 7, c.reverseDataBytes);
    // Long-range settings.
    if (c.easLevel >= 0)
        r.set(98, quint8(c.easLevel));
    if (c.tagsInField >= 0 && c.tagsInField < int(TagsInField.size()))
        r.set(100, quint8(TagsInField[size_t(c.tagsInField)]));
    r.set(99, c.icodeMode == 1 ? 1 : 0);
    // The byte is replaced whole: isoMode and isoCarrier at 1 with the other two at 0 give 1 + 4 =
    // 5.
    r.set(102, quint8((c.isoMode == 1 ? 1 : 0) | (c.isoModulation == 1 ? 2 : 0) |
                      (c.isoCarrier == 1 ? 4 : 0) | (c.isoDataRate == 1 ? 8 : 0)));
}

ReaderSettingsVisibility ReaderSettingsModel::applyDeviceRules(qint32 t, qint32 fw, bool busMode,
                                                               bool showMiscTagsButton)
{
    auto &c = m_controls;
    ReaderSettingsVisibility v;
    const bool lf = t == LfType;
    const bool lfOr3C = lf || t == Type203C;
    v.tagsFrame = !lfOr3C;
    v.longRangeFrame = t == LongRangeType;
    // These types have the SNR option forced on and its box disabled, so a later pack writes the
    // bit as set.
    if (lfOr3C)
        c.snr = true;
    v.snrEnabled = !lfOr3C;
    v.fsfShown = (lf && fw > 0x40408) || t == Type203C;
    if (t == Type203C)
        c.antiCollision = false;
    v.antiCollisionEnabled = !(t == Type202D || lf || t == Type203C);
    v.lfCaptions = lf;
    if (lf) {
        const std::array<const char *, 3> lfNames{"H64", "EM 4002", "H64 FSF"};
        for (size_t i = 0; i < 8; ++i) {
            v.tagShown[i] = i < 3;
            v.tagEnabled[i] = true;
            if (i < 3)
                v.tagCaption[i] = v.tagToolTip[i] = QLatin1String(lfNames[i]);
        }
    } else {
        const std::array<const char *, 8> captions{
            "I-Code 1", "STM LRI",     "Tag-it HF", "I-Code SLI",
            "INFINEON", "Tag-it HF-i", "EM",        "other Tags (ISO 15693)"};
        const std::array<const char *, 8> tips{"I-Code 1",        "STMicroelectronics (LRI512)",
                                               "Tag-it HF",       "Philips (I-Code SLI)",
                                               "Infineon (my-d)", "Texas Instruments (Tag-it HF-I)",
                                               "EM 4135",         "misc. ISO Transponders"};
        for (size_t i = 0; i < 8; ++i) {
            v.tagCaption[i] = QLatin1String(captions[i]);
            v.tagToolTip[i] = QLatin1String(tips[i]);
            v.tagShown[i] = i < 7 || showMiscTagsButton;
            v.tagEnabled[i] = true;
        }
        v.tagEnabled[2] = !(busMode && isHfGroup(t));
        // Long-range firmware up to 0x108 has both boxes disabled and their ticks removed; 0x109
        // is the first to keep them.
        const bool oldLongRange = t == LongRangeType && fw <= 0x108;
        for (size_t i : {size_t(6), size_t(7)}) {
            v.tagEnabled[i] = !oldLongRange;
            if (oldLongRange)
                c.tag[i] = false;
        }
    }
    v.afiShown = !lf;
    v.blockSizeShown = !lfOr3C;
    const bool noReverse = t == LongRangeType || lfOr3C;
    if (noReverse)
        c.reverseDataBytes = false;
    v.reverseDataBytesShown = !noReverse;
    v.mod100PercentShown = isHfGroup(t) && fw >= 0x117;
    v.bccShown = !busMode;
    // Mode-dependent block controls.
    v.writeBlocksShown = c.mode <= ModeWrite;
    v.blockControlsShown = t != Type203C;
    v.blockControlsEnabled = c.mode < 2;
    // Asks for mode 0 exactly, while writeBlocksShown and blockControlsEnabled are also true at
    // -1, when no mode is selected.
    v.progDataEnabled = c.mode == ModeWrite;
    return v;
}

// Red marks add up, but there is one message and a later rule may replace an earlier one.
// Anticollision without single shot and with trigger 1 ends with the text about "high level";
// preload without a trigger is tested last and wins over the others.
ReaderSettingsCheck ReaderSettingsModel::check(qint32 deviceType) const
{
    const auto &c = m_controls;
    ReaderSettingsCheck r;
    const QStringList triggers = triggerEntries();
    const QString triggerText =
        c.trigger >= 0 && c.trigger < triggers.size() ? triggers.at(c.trigger) : QString();
    const bool otherTrigger = c.trigger >= 1 && c.trigger < TriggerAnticollision;
    if (deviceType != LfType) {
        if (!c.antiCollision) {
            if (c.trigger == TriggerAnticollision) {
                r.antiCollisionRed = true;
                r.message = QStringLiteral(
                    "Triggermode [Anticollision] without ANTICOLLISION is not allowed");
                r.triggerFrameRed = true;
            }
        } else {
            if (!c.singleShot) {
                r.antiCollisionRed = true;
                r.message = QStringLiteral("ANTICOLLISION without SINGLESHOT is not allowed");
            }
            if (c.preload) {
                r.preloadRed = r.antiCollisionRed = true;
                r.message = QStringLiteral("ANTICOLLISION with PRELOAD is not allowed");
            }
            if (otherTrigger) {
                r.antiCollisionRed = true;
                r.message = QStringLiteral("ANTICOLLISION with Triggermode [%1] is not allowed")
                                .arg(triggerText);
                r.triggerFrameRed = true;
            }
        }
    }
    // Tag types: none ticked or several where only one may be.
    int ticked = 0;
    const int boxes = deviceType == LfType ? 3 : 8;
    for (int i = 0; i < boxes; ++i)
        ticked += c.tag[size_t(i)] ? 1 : 0;
    const bool severalForbidden = deviceType == LfType || c.antiCollision;
    // With none ticked every box of the type turns red; with two or more where one is allowed,
    // just the ticked ones do. These marks set no message.
    for (int i = 0; i < boxes; ++i) {
        if (ticked == 0)
            r.tagRed[size_t(i)] = true;
        else if (ticked >= 2 && severalForbidden)
            r.tagRed[size_t(i)] = c.tag[size_t(i)];
    }
    // Single shot.
    if (!c.singleShot && c.trigger >= 1) {
        r.singleShotRed = true;
        // An earlier message is kept, and this rule turns the trigger frame red only when its own
        // text is shown.
        if (r.message.isEmpty()) {
            r.message =
                QStringLiteral("Triggermode [%1] not allowed without SINGLESHOT").arg(triggerText);
            r.triggerFrameRed = true;
        }
    }
    // Preload.
    if (c.preload && c.trigger == TriggerNone) {
        r.preloadRed = true;
        r.message = QStringLiteral("PRELOAD without TRIGGER is not allowed");
        r.triggerFrameRed = true;
    }
    return r;
}
