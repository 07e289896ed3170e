/*
 * Translates between the register image of a UHF reader and the plain values behind the
 * configuration window's controls. show unpacks the image's bytes into list indexes, ticks and
 * texts, and gather packs them back by changing bits in the same image, so the two must agree on
 * each bit and index. Typed texts pass through limited and are read back as numbers with
 * leadingNumber. The remaining functions supply list entries and decide from firmware, hardware,
 * mode and tag type what is shown or enabled. A control index of -1 means no choice, and gather
 * then leaves the matching value alone.
 */
#include "ZubSettingsModel.h"

#include "CZub.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// Byte 15.
constexpr quint8 OpRead = 0x80;
constexpr quint8 OpWrite = 0x40;
constexpr quint8 OpAntiCollision = 0x20;
constexpr quint8 OpSuid = 0x10;
constexpr quint8 OpFastMode = 0x08;
constexpr quint8 OpPortal = 0x04;
constexpr quint8 OpTrigger = 0x02; // the test bit in TEST mode
constexpr quint8 OpOutput = 0x01;  // external power in TEST mode
// 0x39 is 0x20 + 0x10 + 0x08 + 0x01: anticollision, SUID, fast mode and output. The read, write,
// portal and trigger bits are dropped, so gather can set the chosen mode from a clean start.
constexpr quint8 OpKeptByMode = 0x39;
// Byte 32.
constexpr quint8 OptHfPowerOn = 0x80;
constexpr quint8 OptSkipGen1Crc = 0x40;
constexpr quint8 OptReportModeOff = 0x20;
constexpr quint8 OptSelftest = 0x04;
constexpr quint8 OptTimeStamp = 0x02;
constexpr quint8 OptSingleShot = 0x01;
// 0x18 covers the two bits that have no control here; gather carries them over unchanged.
constexpr quint8 OptKept = 0x18;
// Byte 1.
constexpr quint8 RegulationBits[] = {0x80, 0x40, 0x20, 0x10};
constexpr quint8 SynthCs = 0x08;
constexpr quint8 SynthLds = 0x04;
constexpr quint8 SynthFc = 0x02;
constexpr quint8 SynthSw = 0x01;
// Byte 34: per LED its "tag read" and "always on" bits.
constexpr quint8 LedTagRead[] = {0x20, 0x80, 0x40};
// Runs parallel to LedTagRead: the LED with index 0 uses 0x20 for "tag read" and 0x02 for "always
// on". Reordering one array means reordering the other.
constexpr quint8 LedAlwaysOn[] = {0x02, 0x08, 0x04};
constexpr quint8 Buzzer = 0x10;
// Byte 35.
constexpr quint8 ExtTriggerBits = 0x03;
constexpr quint8 ExtOutputBits = 0x1C;
constexpr quint8 ExtOutputNoRead = 0x04;
constexpr quint8 ExtOutputHigh = 0x10;
constexpr quint8 ExtBuzzerLock = 0x80;
// 0x1F is the trigger bits 0x03 plus the output bits 0x1C; the last step of gather clears the
// upper three bits.
constexpr quint8 ExtKept = 0x1F;

// The position is the tag button's index, so the order must match tagCaptions and the index tests
// in tagEnabling.
constexpr int TagCodes[] = {CZub::TagIso18000_6B,  CZub::TagEpcGen2Written, CZub::TagEpcGen1,
                            CZub::TagEm4022,       CZub::TagUcodeEpc119,    CZub::TagTagidu,
                            CZub::TagTagiduWithUid};

quint8 withBit(quint8 byte, quint8 bit, bool on)
{
    return on ? quint8(byte | bit) : quint8(byte & ~bit);
}

QString number(qint64 n)
{
    return QString::number(n);
}

} // namespace

QStringList ZubSettingsModel::triggerEntries()
{
    return {QStringLiteral("no trigger"), QStringLiteral("high level"),
            QStringLiteral("positive edge"), QStringLiteral("negative edge"),
            QStringLiteral("anticollision")};
}

QStringList ZubSettingsModel::goodReadEntries()
{
    return {QStringLiteral("none"), QStringLiteral("good read low"), QStringLiteral("no read low"),
            QStringLiteral("good read high"), QStringLiteral("no read high")};
}

QStringList ZubSettingsModel::beeperEntries()
{
    return {QStringLiteral("off"), QStringLiteral("tag read")};
}

QStringList ZubSettingsModel::ledEntries()
{
    return {QStringLiteral("off"), QStringLiteral("tag read"), QStringLiteral("always on")};
}

QStringList ZubSettingsModel::addressEntries()
{
    QStringList out;
    for (int i = 0; i < Addresses; ++i)
        out << number(i);
    return out;
}

QStringList ZubSettingsModel::blockEntries()
{
    QStringList out;
    for (int i = 1; i <= MaxBlocks; ++i)
        out << number(i);
    return out;
}

QStringList ZubSettingsModel::tagCaptions()
{
    return {QStringLiteral("ISO18000-6 B"),
            QStringLiteral("EPC class1 GEN 2"),
            QStringLiteral("EPC class1 GEN 1"),
            QStringLiteral("EM4022/4222"),
            QStringLiteral("UCODE EPC 1.19"),
            QStringLiteral("TAGIDU / ATA 5590"),
            QStringLiteral("TAGIDU / ATA 5590 with UID")};
}

// The position of an entry depends on the firmware: the fourth can be portal or TEST mode. Code
// that holds a list index must therefore look up the mode through the pair's second value and not
// compare the index.
std::vector<std::pair<QString, int>> ZubSettingsModel::modeEntries(qint32 firmware)
{
    std::vector<std::pair<QString, int>> out{{QStringLiteral("serial number"), ModeSerialNumber},
                                             {QStringLiteral("read"), ModeRead},
                                             {QStringLiteral("write"), ModeWrite}};
    if (firmware < CZub::MediumLayoutFrom)
        out.emplace_back(QStringLiteral("portal mode"), ModePortal);
    if (firmware >= TestFirmware)
        out.emplace_back(QStringLiteral("TEST mode"), ModeTest);
    return out;
}

QStringList ZubSettingsModel::defaultPowerLabels()
{
    return {QStringLiteral("MAX"),    QStringLiteral("2.00 W"), QStringLiteral("1.75 W"),
            QStringLiteral("1.50 W"), QStringLiteral("1.25 W"), QStringLiteral("1.00 W"),
            QStringLiteral("0.75 W"), QStringLiteral("0.50 W"), QStringLiteral("0.25 W"),
            QStringLiteral("0.10 W")};
}

// The fixed device types return their own labels and ignore the setting. For the others the
// setting is asked with the preset number as key, "0" upwards, and the default label as fallback.
// PowerPresets must not exceed the ten default labels, since the loop indexes them directly.
QStringList ZubSettingsModel::powerLabels(qint32 deviceType, const PowerSetting &setting)
{
    if (std::find(std::begin(FixedPowerLabelTypes), std::end(FixedPowerLabelTypes), deviceType) !=
        std::end(FixedPowerLabelTypes))
        return {QStringLiteral("MAX"),   QStringLiteral("45 mW"), QStringLiteral("40 mW"),
                QStringLiteral("35 mW"), QStringLiteral("30 mW"), QStringLiteral("25 mW"),
                QStringLiteral("15 mW"), QStringLiteral("10 mW"), QStringLiteral("5 mW"),
                QStringLiteral("2 mW")};
    QStringList out = defaultPowerLabels();
    if (setting)
        for (int i = 0; i < PowerPresets; ++i)
            out[i] = setting(number(i), out[i]);
    return out;
}

// Two codes share button 1: TagEpcGen2 and TagEpcGen2Written. The way back through tagCodeOf
// yields TagEpcGen2Written, so an image with the first code holds the second after show and
// gather. An unknown code gives -1.
int ZubSettingsModel::tagButtonOf(int code)
{
    if (code == CZub::TagEpcGen2)
        return 1;
    const auto *it = std::find(std::begin(TagCodes), std::end(TagCodes), code);
    return it == std::end(TagCodes) ? -1 : int(it - std::begin(TagCodes));
}

int ZubSettingsModel::tagCodeOf(int button)
{
    return button >= 0 && button < TagButtons ? TagCodes[button] : -1;
}

// Takes the number at the start of a text and ignores the rest: "12 ms" gives 12, "abc" and an
// empty text give 0, and "1e5" gives 1 because exponents are not matched. Fractions are rounded,
// with halves going to the even neighbour in the default rounding mode: "2.5" gives 2, "3.5" gives
// 4.
qint64 ZubSettingsModel::leadingNumber(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^\s*([-+]?(\d+\.?\d*|\.\d+)))"));
    const auto m = pattern.match(text);
    if (!m.hasMatch())
        return 0;
    const double v = std::nearbyint(m.captured(1).toDouble());
    // Far beyond any box's maximum; keeps the conversion defined.
    constexpr double Bound = 1e15;
    return qint64(std::clamp(v, -Bound, Bound));
}

int ZubSettingsModel::textMaximum(ZubTextBox box) const
{
    switch (box) {
    case ZubTextBox::RefCounter:
        return 16383;
    case ZubTextBox::ProgCounter:
        return 2047;
    case ZubTextBox::SwCounter:
        return 127;
    case ZubTextBox::ChannelSelect:
        // This maximum is not fixed but follows the text of the maximum channel box. The clamp
        // keeps a huge typed number within int.
        return int(std::clamp<qint64>(leadingNumber(m_controls.maxChannel), INT_MIN, INT_MAX));
    case ZubTextBox::HoppingInterval:
        return 10000;
    case ZubTextBox::ShutOffTemp:
        return 120;
    case ZubTextBox::TriggerTime:
    case ZubTextBox::GoodReadTime:
        return 65000;
    default:
        return 255;
    }
}

// Checks the upper end only. With a maximum of 255, "300" becomes "255", while "12 ms" comes back
// unchanged, trailing text included, because its number 12 fits.
QString ZubSettingsModel::limited(ZubTextBox box, const QString &text) const
{
    const int max = textMaximum(box);
    return leadingNumber(text) > max ? number(max) : text;
}

// The switch has no default, so a compiler that checks enum switches can report a box added
// without a case. The last box leaves by break to give the function a return after the switch.
QString &ZubSettingsModel::text(ZubTextBox box)
{
    auto &c = m_controls;
    switch (box) {
    case ZubTextBox::RefCounter:
        return c.refCounter;
    case ZubTextBox::ProgCounter:
        return c.progCounter;
    case ZubTextBox::SwCounter:
        return c.swCounter;
    case ZubTextBox::MaxChannel:
        return c.maxChannel;
    case ZubTextBox::ChannelStep:
        return c.channelStep;
    case ZubTextBox::ChannelSelect:
        return c.channelSelect;
    case ZubTextBox::Iso18000Interval:
        return c.iso18000Interval;
    case ZubTextBox::OffTime:
        return c.offTime;
    case ZubTextBox::TagTimeout:
        return c.tagTimeout;
    case ZubTextBox::ReadCycles:
        return c.readCycles;
    case ZubTextBox::HoppingInterval:
        return c.hoppingInterval;
    case ZubTextBox::ShutOffTemp:
        return c.shutOffTemp;
    case ZubTextBox::TriggerTime:
        return c.triggerTime;
    case ZubTextBox::GoodReadTime:
        break;
    }
    return c.goodReadTime;
}

// Stores the limited text, which can differ from what was typed, so the window has to show the
// stored one. Read cycles are the one box whose edit does not set the modified mark.
void ZubSettingsModel::editText(ZubTextBox box, const QString &value)
{
    text(box) = limited(box, value);
    if (box != ZubTextBox::ReadCycles)
        markModified();
}

// Depends on the firmware alone. The off time and the portal frame exclude each other, and the
// channels frame appears together with the tag button with UID.
ZubSettingsGates ZubSettingsModel::gates(qint32 f)
{
    ZubSettingsGates g;
    g.offTimeShown = f < CZub::MediumLayoutFrom;
    g.portalFrameShown = !g.offTimeShown;
    g.tagOptionsShown = f >= CZub::LongLayoutFrom;
    g.skipGen1CrcShown = f >= SkipGen1CrcFrom;
    g.tagWithUidShown = f >= CZub::ChannelSelectionFrom;
    g.channelsFrameShown = g.tagWithUidShown;
    g.startTestEnabled = f >= TestFirmware;
    return g;
}

// Fills the controls from the image. Values that match no entry are handled in two ways: some
// controls go to -1, others keep what they showed before, so the result can depend on the previous
// call. Texts are written directly and not through editText, and the modified mark is cleared at
// the end.
void ZubSettingsModel::show(const CZub &zub, qint32 deviceType, const PowerSetting &setting)
{
    auto &c = m_controls;
    const qint32 f = zub.firmware();
    m_loading = true;

    const quint8 op = zub.operationMode();
    c.modeEntries = modeEntries(f);
    c.mode = -1;
    c.antiCollision = op & OpAntiCollision;
    c.suid = op & OpSuid;
    // With older firmware the same bit selects the portal entry of the mode list instead, and this
    // tick keeps its earlier state.
    if (f >= CZub::MediumLayoutFrom)
        c.portalOn = op & OpPortal;
    c.fastMode = op & OpFastMode;
    c.testPower = (op & OpOutput) ? 1 : 0;

    // A tag code without a button leaves the previous button chosen.
    if (const int button = tagButtonOf(zub.tagType()); button >= 0)
        c.tag = button;

    const quint8 led = zub.ledOptions();
    c.beeper = (led & Buzzer) ? 1 : 0;
    // "Always on" wins when both bits of an LED are set.
    for (int i = 0; i < 3; ++i)
        c.led[size_t(i)] = (led & LedAlwaysOn[i]) ? 2 : (led & LedTagRead[i]) ? 1 : 0;

    c.powerLabels = powerLabels(deviceType, setting);
    // A preset beyond the list shows as no choice, and gather then leaves the image's byte as it
    // is.
    c.power = zub.PowerAndModSettings() < PowerPresets ? zub.PowerAndModSettings() : -1;

    // Every text goes through its box's limit, as typing would.
    const auto put = [this](ZubTextBox box, qint64 n) { text(box) = limited(box, number(n)); };
    put(ZubTextBox::ShutOffTemp, zub.AbschaltTemperatur());

    const quint8 opt = zub.options();
    c.hfPowerOn = opt & OptHfPowerOn;
    c.skipGen1Crc = opt & OptSkipGen1Crc;
    c.reportMode = !(opt & OptReportModeOff);
    c.selftest = opt & OptSelftest;
    c.timeStamp = opt & OptTimeStamp;
    c.singleShot = opt & OptSingleShot;

    const quint8 synth = zub.SynthOptions();
    // With several bits set the last one wins: 0x80 and 0x10 together give index 3. With none set
    // the previous choice stays.
    for (int i = 0; i < 4; ++i)
        if (synth & RegulationBits[i])
            c.regulation = i;
    c.cs = synth & SynthCs;
    c.lds = synth & SynthLds;
    c.fc = synth & SynthFc;
    c.sw = synth & SynthSw;

    // Two-byte numbers are put together as high * 256 + low: 3 and 232 give 1000. gather splits
    // them the same way.
    put(ZubTextBox::RefCounter, zub.ReferenceCounter_HIGH() * 256 + zub.ReferenceCounter_LOW());
    put(ZubTextBox::ProgCounter,
        zub.ProgrammableCounter_HIGH() * 256 + zub.ProgrammableCounter_LOW());
    put(ZubTextBox::SwCounter, zub.SwallowCounter());
    put(ZubTextBox::MaxChannel, zub.MAXCHANNEL());
    put(ZubTextBox::ChannelStep, zub.ChannelStep());
    // Must come after MaxChannel: the limit of this box is read from that box's text, and the
    // other order would apply the previous image's maximum.
    put(ZubTextBox::ChannelSelect, zub.ChannelSelect());
    put(ZubTextBox::HoppingInterval,
        zub.IntervalLbtAndHopping_1() * 256 + zub.IntervalLbtAndHopping_0());
    put(ZubTextBox::Iso18000Interval, zub.IntervalIso18000());
    put(ZubTextBox::OffTime, zub.OffTimeForEtsi05W());
    c.portalReadAttempts = number(zub.LeseVersuchePortalMode());
    put(ZubTextBox::TagTimeout, zub.TagTimeout());
    put(ZubTextBox::ReadCycles, zub.ReadCycles());

    const quint8 ext = zub.externOptions();
    // Entry 0 means the trigger is off, so the two-bit kind is shifted up by one: bits 2 with the
    // trigger on give entry 3, "negative edge". gather subtracts the one again.
    c.trigger = (op & OpTrigger) ? (ext & ExtTriggerBits) + 1 : 0;
    put(ZubTextBox::TriggerTime, zub.TriggerTimeout());
    if (!(op & OpOutput)) {
        c.goodRead = 0;
    } else {
        switch (ext & ExtOutputBits) {
        case 0:
            c.goodRead = 1;
            break;
        case ExtOutputNoRead:
            c.goodRead = 2;
            break;
        case ExtOutputHigh:
            c.goodRead = 3;
            break;
        case ExtOutputHigh | ExtOutputNoRead:
            c.goodRead = 4;
            break;
        default:
            break; // the previous entry stays
        }
    }
    put(ZubTextBox::GoodReadTime, zub.outputTimeout());

    // Ticked only when all bits of AllChannels are set; a partial selection shows unticked.
    c.channelsAll = (zub.ChannelSelection() & AllChannels) == AllChannels;

    // Several mode bits can be set at once, so the order of the tests ranks them: TEST, portal,
    // write, read. The firmware conditions are those of modeEntries, so the mode found here is in
    // the list. With no bit set it is the serial number.
    int data = ModeSerialNumber;
    if ((op & OpTrigger) && f >= TestFirmware)
        data = ModeTest;
    else if ((op & OpPortal) && f < CZub::MediumLayoutFrom)
        data = ModePortal;
    else if (op & OpWrite)
        data = ModeWrite;
    else if (op & OpRead)
        data = ModeRead;
    for (size_t i = 0; i < c.modeEntries.size(); ++i)
        if (c.modeEntries[i].second == data)
            c.mode = int(i);

    c.address = {zub.startAddressRead(), zub.startAddressWrite()};
    const int counts[] = {zub.blocksToRead(), zub.blocksToWrite()};
    // Entry n stands for n + 1 blocks, so a count of 4 shows entry 3. A count of 0 shows the first
    // entry like a count of 1, and one above MaxBlocks keeps the previous entry.
    for (size_t i = 0; i < 2; ++i) {
        if (counts[i] == 0)
            c.blocks[i] = 0;
        else if (counts[i] <= MaxBlocks)
            c.blocks[i] = counts[i] - 1;
    }

    m_modified = false;
    m_loading = false;
}

// Writes the controls into the image and leaves the model, with its modified mark, untouched.
// Several steps read a byte back and change only their own bits, so they build on each other.
// Numbers are cut to the width of their field by masks; the limits applied on entry are what keeps
// a large number from wrapping, as 300 & 0xFF would give 44.
void ZubSettingsModel::gather(CZub &zub) const
{
    const auto &c = m_controls;
    const qint32 f = zub.firmware();

    // 1. Tag type.
    if (c.tag >= 0)
        zub.setTagType(tagCodeOf(c.tag));
    // 2. Buzzer.
    if (c.beeper >= 0) {
        // Only the entry "tag read" sets the bit; "off" clears it.
        zub.setLedOptions(withBit(zub.ledOptions(), Buzzer, c.beeper == 1));
        zub.setExternOptions(zub.externOptions() & ~ExtBuzzerLock);
    }
    // 3. LEDs.
    for (int i = 0; i < 3; ++i) {
        const int entry = c.led[size_t(i)];
        if (entry < 0)
            continue;
        quint8 led = zub.ledOptions();
        // Both bits are rewritten for a chosen entry, so "off" clears the pair and the two are not
        // left set together.
        led = withBit(led, LedTagRead[i], entry == 1);
        led = withBit(led, LedAlwaysOn[i], entry == 2);
        zub.setLedOptions(led);
    }
    // 4. Options of byte 32.
    quint8 opt = zub.options() & OptKept;
    // Report mode is stored inverted: the bit is set when the tick is off, matching the negation
    // in show.
    opt |= (c.hfPowerOn ? OptHfPowerOn : 0) | (c.skipGen1Crc ? OptSkipGen1Crc : 0) |
           (c.reportMode ? 0 : OptReportModeOff) | (c.selftest ? OptSelftest : 0) |
           (c.timeStamp ? OptTimeStamp : 0) | (c.singleShot ? OptSingleShot : 0);
    zub.setOptions(opt);
    // 5. Power preset.
    if (c.power >= 0)
        zub.setPowerAndModSettings(c.power);
    // 6. Shut-off temperature.
    zub.setAbschaltTemperatur(int(leadingNumber(c.shutOffTemp) & 0xFF));
    // 7. Synthesizer options.
    quint8 synth = zub.SynthOptions();
    // All four bits are cleared before one is set, so a choice leaves exactly one. Without a
    // choice the image's bits remain.
    if (c.regulation >= 0 && c.regulation < 4) {
        for (const quint8 bit : RegulationBits)
            synth &= quint8(~bit);
        synth |= RegulationBits[c.regulation];
    }
    synth = withBit(synth, SynthCs, c.cs);
    synth = withBit(synth, SynthLds, c.lds);
    synth = withBit(synth, SynthFc, c.fc);
    synth = withBit(synth, SynthSw, c.sw);
    zub.setSynthOptions(synth);
    // 8. Synthesizer numbers.
    const qint64 ref = leadingNumber(c.refCounter);
    // 1000 is stored as low 232 and high 3, since 1000 = 3 * 256 + 232.
    zub.setReferenceCounter_LOW(int(ref & 0xFF));
    zub.setReferenceCounter_HIGH(int((ref / 256) & 0xFF));
    const qint64 prog = leadingNumber(c.progCounter);
    zub.setProgrammableCounter_LOW(int(prog & 0xFF));
    zub.setProgrammableCounter_HIGH(int((prog / 256) & 0xFF));
    zub.setSwallowCounter(int(leadingNumber(c.swCounter) & 0xFF));
    zub.setMAXCHANNEL(int(leadingNumber(c.maxChannel) & 0xFF));
    zub.setChannelStep(int(leadingNumber(c.channelStep) & 0xFF));
    zub.setChannelSelect(int(leadingNumber(c.channelSelect) & 0xFF));
    zub.setIntervalIso18000(int(leadingNumber(c.iso18000Interval) & 0xFF));
    zub.setOffTimeForEtsi05W(int(leadingNumber(c.offTime) & 0xFF));
    const qint64 hop = leadingNumber(c.hoppingInterval);
    zub.setIntervalLbtAndHopping_0(int(hop & 0xFF));
    zub.setIntervalLbtAndHopping_1(int((hop / 256) & 0xFF));
    // 9 to 11.
    zub.setTagTimeout(int(leadingNumber(c.tagTimeout) & 0xFF));
    zub.setReadCycles(int(leadingNumber(c.readCycles) & 0xFF));
    zub.setLeseVersuchePortalMode(int(leadingNumber(c.portalReadAttempts) & 0xFF));
    // 12. Operating mode, options and addresses.
    quint8 op = zub.operationMode() & OpKeptByMode;
    if (f >= CZub::MediumLayoutFrom && c.portalOn)
        op |= OpPortal;
    // The bounds check covers -1 and an index left from a longer list. The serial number entry
    // lands in the default case: it is the absence of the other mode bits.
    if (c.mode >= 0 && size_t(c.mode) < c.modeEntries.size()) {
        switch (c.modeEntries[size_t(c.mode)].second) {
        case ModeRead:
            op |= OpRead;
            break;
        case ModeWrite:
            op |= OpWrite;
            break;
        case ModePortal:
            op |= OpPortal;
            break;
        case ModeTest:
            op |= OpTrigger;
            break;
        default:
            break;
        }
    }
    op = withBit(op, OpAntiCollision, c.antiCollision);
    op = withBit(op, OpSuid, c.suid);
    op = withBit(op, OpFastMode, c.fastMode);
    op = withBit(op, OpOutput, c.testPower == 1);
    // Has to be written before the trigger and output steps, which read this byte back and set
    // their own bits in it.
    zub.setOperationMode(op);
    if (c.address[0] >= 0)
        zub.setStartAddressRead(c.address[0]);
    if (c.blocks[0] >= 0)
        zub.setBlocksToRead(c.blocks[0] + 1);
    if (c.address[1] >= 0)
        zub.setStartAddressWrite(c.address[1]);
    if (c.blocks[1] >= 0)
        zub.setBlocksToWrite(c.blocks[1] + 1);
    // 13. Trigger.
    zub.setTriggerTimeout(qint32(leadingNumber(c.triggerTime) & 0xFFFF));
    const bool triggerOn = c.trigger > 0;
    zub.setOperationMode(withBit(zub.operationMode(), OpTrigger, triggerOn));
    // The kind goes into the lower two bits as entry minus one: entry 2, "positive edge", stores
    // 1. With the trigger off the bits become 0, so the earlier kind is not kept.
    zub.setExternOptions((zub.externOptions() & ~ExtTriggerBits) | (triggerOn ? c.trigger - 1 : 0));
    // 14. Output.
    const bool outputOn = c.goodRead > 0;
    zub.setOperationMode(withBit(zub.operationMode(), OpOutput, outputOn));
    // "No read" and "high" are independent bits: entry 2 gives 0x04, entry 3 gives 0x10, entry 4
    // gives 0x14. Entries 0 and 1 both give 0 and differ only in the output bit of the operating
    // mode.
    quint8 output = 0;
    if (c.goodRead == 2 || c.goodRead == 4)
        output |= ExtOutputNoRead;
    if (c.goodRead == 3 || c.goodRead == 4)
        output |= ExtOutputHigh;
    zub.setExternOptions((zub.externOptions() & ~ExtOutputBits) | output);
    zub.setOutputTimeout(qint32(leadingNumber(c.goodReadTime) & 0xFFFF));
    // 15.
    zub.setExternOptions(zub.externOptions() & ExtKept);
}

ZubModeVisibility ZubSettingsModel::modeVisibility() const
{
    ZubModeVisibility v;
    const auto &c = m_controls;
    // Without a valid mode the struct's initial values are returned unchanged.
    if (c.mode < 0 || size_t(c.mode) >= c.modeEntries.size())
        return v;
    v.progDataEnabled = false;
    v.addressLabelsShown = true;
    v.testPowerShown = false;
    v.startTestShown = false;
    switch (c.modeEntries[size_t(c.mode)].second) {
    case ModeRead:
        v.writeBoxesShown = false;
        break;
    case ModeWrite:
        v.readBoxesShown = false;
        v.progDataEnabled = true;
        break;
    case ModePortal:
        v.boxesEnabled = false;
        break;
    case ModeTest:
        v.readBoxesShown = v.writeBoxesShown = v.addressLabelsShown = false;
        v.testPowerShown = v.startTestShown = true;
        break;
    // The serial number mode: the read boxes are left as they are but disabled, and the write
    // boxes are hidden.
    default:
        v.writeBoxesShown = false;
        v.boxesEnabled = false;
        break;
    }
    return v;
}

// The index is the tag button's, in the order of TagCodes: 1 is GEN 2, 2 is GEN 1, 5 and 6 are the
// two TAGIDU entries.
ZubTagEnabling ZubSettingsModel::tagEnabling(int i, qint32 f, qint32 hardwareVersion)
{
    ZubTagEnabling e;
    e.suidEnabled = i == 1;
    // The first threshold the firmware reaches decides, so the tests must stay in this order.
    // Below the last one the struct's initial value holds.
    if (f >= CZub::ChannelSelectionFrom)
        e.tagOptionsEnabled = i == 0 || i == 1 || i == 5 || i == 6;
    else if (f >= SkipGen1CrcFrom)
        e.tagOptionsEnabled = i == 0 || i == 1 || i == 5;
    else if (f >= CZub::LongLayoutFrom)
        e.tagOptionsEnabled = i == 1;
    e.skipGen1CrcEnabled = i == 2;
    // GEN 2 has fast mode with any hardware; the TAGIDU entries need a minimum hardware version as
    // well.
    e.fastModeEnabled =
        i == 1 || ((i == 5 || i == 6) && hardwareVersion >= FastModeTagiduHardwareFrom);
    return e;
}

// Works on the image at once, because gather does not write the channel selection. Unticking
// changes only the control: the image keeps its selection until something else sets it.
void ZubSettingsModel::setChannelsAll(CZub &zub, bool checked)
{
    m_controls.channelsAll = checked;
    if (checked)
        zub.setChannelSelection(AllChannels);
}
