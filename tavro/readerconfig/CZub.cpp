/*
 * Holds a reader's configuration registers as byte images, one per layout, and gives access to the
 * values packed in them. The firmware version in m_identity picks the layout, and with it the
 * image, its length and the byte a field sits at. Constant field descriptions tell get and put
 * which byte, bits and firmware range belong to a value; outside that range a field reads as 0 and
 * ignores writes. Timeouts, write data and masks have their own routines on the same bytes. Whole
 * images travel as raw bytes or as one hexadecimal key and value per register in an INI section.
 */
#include "CZub.h"

#include "CIniFile.h"
#include "IniDocument.h"
#include "ReaderState.h"

#include <QHash>

#include <bit>
#include <stdexcept>
#include <vector>

namespace {

// Fields by byte (short layout, medium and long layouts), bits and firmware.
constexpr CZub::Field kSynthOptions{1, 1, 0xFF};
constexpr CZub::Field kProgrammableCounter_LOW{2, 2, 0xFF};
constexpr CZub::Field kProgrammableCounter_HIGH{3, 3, 0xFF};
constexpr CZub::Field kSwallowCounter{4, 4, 0xFF};
constexpr CZub::Field kReferenceCounter_LOW{5, 5, 0xFF};
constexpr CZub::Field kReferenceCounter_HIGH{6, 6, 0xFF};
constexpr CZub::Field kMAXCHANNEL{7, 7, 0xFF};
constexpr CZub::Field kChannelStep{8, 8, 0xFF};
constexpr CZub::Field kChannelSelect{9, 9, 0xFF};
constexpr CZub::Field kReadCycles{10, 10, 0xFF};
constexpr CZub::Field kIntervalIso18000{12, 12, 0xFF};
constexpr CZub::Field kIntervalLbtAndHopping_0{13, 13, 0xFF};
constexpr CZub::Field kIntervalLbtAndHopping_1{14, 14, 0xFF};
constexpr CZub::Field kOperationMode{15, 15, 0xFF};
constexpr CZub::Field kAbschaltTemperatur{17, 17, 0xFF};
constexpr CZub::Field kPowerAndModSettings{23, 23, 0xFF};
constexpr CZub::Field kTagTimeout{25, 25, 0xFF};
constexpr CZub::Field kOptions{32, 32, 0xFF};
constexpr CZub::Field kTagType{33, 33, 0xFF};
constexpr CZub::Field kLedOptions{34, 34, 0xFF};
constexpr CZub::Field kExternOptions{35, 35, 0xFF};
// Byte 16 has two meanings, split at MediumLayoutFrom: below it this field is live, from it on the
// next one is, so the two never apply at once.
constexpr CZub::Field kOffTimeForEtsi05W{16, 16, 0xFF, 0, CZub::MediumLayoutFrom};
constexpr CZub::Field kLeseVersuchePortalMode{16, 16, 0xFF, CZub::MediumLayoutFrom};
// In the short layout these four settings take bytes 36 to 39; the other layouts use those bytes
// for the two 16-bit timeouts and have the settings at 40 to 43.
constexpr CZub::Field kStartAddressRead{36, 40, 0xFF};
constexpr CZub::Field kBlocksToRead{37, 41, 0xFF};
constexpr CZub::Field kStartAddressWrite{38, 42, 0xFF};
constexpr CZub::Field kBlocksToWrite{39, 43, 0xFF};
constexpr CZub::Field kTagiduAFI{29, 29, 0xFF, CZub::TagiduAfiFrom};
// Bytes 76 and 77 are packed: masks 0xE0, 0x1C and 0x03 divide byte 76, and 0xC0, 0x30, 0x0C, 0x02
// and 0x01 divide byte 77. A changed mask must keep clear of its neighbours, or one setter would
// alter another value.
constexpr CZub::Field kGen2Target{76, 76, 0xE0, CZub::LongLayoutFrom};
constexpr CZub::Field kGen2Action{76, 76, 0x1C, CZub::LongLayoutFrom};
constexpr CZub::Field kGen2Membank{76, 76, 0x03, CZub::LongLayoutFrom};
constexpr CZub::Field kGen2MillerCodingLevel{77, 77, 0xC0, CZub::LongLayoutFrom};
constexpr CZub::Field kGen2Select{77, 77, 0x30, CZub::LongLayoutFrom};
constexpr CZub::Field kGen2Session{77, 77, 0x0C, CZub::LongLayoutFrom};
constexpr CZub::Field kIsoBSelectionRules{78, 78, 0x30, CZub::SelectionRulesFrom};
constexpr CZub::Field kTagiduSelectionRules{78, 78, 0x06, CZub::SelectionRulesFrom};
// Bytes 79, 80 and 82 each carry more than one field, so setting EBVhigh can also change what
// IsoBSelectionStartAddress and TagiduSelectionStartAddress read.
constexpr CZub::Field kEBVhigh{79, 79, 0xFF, CZub::LongLayoutFrom};
constexpr CZub::Field kIsoBSelectionStartAddress{79, 79, 0xFF, CZub::SelectionRulesFrom};
// The true at the end gives the field the whole byte: a write clears the bits outside 0x0F instead
// of keeping them. The upper firmware limit is spelled out because it stands before that flag in
// the list.
constexpr CZub::Field kTagiduSelectionStartAddress{79,         79,  0x0F, CZub::SelectionRulesFrom,
                                                   0x7FFFFFFF, true};
constexpr CZub::Field kEBVlow{80, 80, 0xFF, CZub::LongLayoutFrom};
constexpr CZub::Field kTagiduAnticollisionStartAddress{
    80, 80, 0x0F, CZub::SelectionRulesFrom, 0x7FFFFFFF, true};
constexpr CZub::Field kTimeslotsEpcGen2{81, 81, 0x07, CZub::ChannelSelectionFrom, 0x7FFFFFFF, true};
constexpr CZub::Field kMaskLength{82, 82, 0xFF, CZub::LongLayoutFrom};
constexpr CZub::Field kTagiduMaskLength{82, 82, 0xFF, CZub::SelectionRulesFrom};
constexpr CZub::Field kIsoBSelectionByteMask{83, 83, 0xFF, CZub::SelectionRulesFrom};
constexpr CZub::Field kPcBitsHigh{99, 99, 0xFF, CZub::LongLayoutFrom};
constexpr CZub::Field kPcBitsLow{100, 100, 0xFF, CZub::LongLayoutFrom};
// The 16-bit fields: their low byte; the high byte follows.
constexpr CZub::Field kTriggerTimeoutLow{36, 36, 0xFF, CZub::MediumLayoutFrom};
constexpr CZub::Field kOutputTimeoutLow{38, 38, 0xFF, CZub::MediumLayoutFrom};
constexpr CZub::Field kChannelSelectionLow{20, 20, 0xFF, CZub::ChannelSelectionFrom};

// Single bits read and written as Booleans.
constexpr CZub::Field kGen2SessionFlag{77, 77, 0x02, CZub::LongLayoutFrom};
constexpr CZub::Field kGen2Truncate{77, 77, 0x01, CZub::LongLayoutFrom};
constexpr CZub::Field kTagiduCheckAFI{78, 78, 0x08, CZub::TagiduAfiFrom};

// Index 1 is byte 83 and index 32 is byte 114. The PC-bit bytes 99 and 100 and the first 14 bytes
// of the next mask, 101 to 114, lie inside this range.
constexpr CZub::MaskBytes kSelectionMask{82, 32, CZub::LongLayoutFrom};
constexpr CZub::MaskBytes kPcBitsSelectionMask{100, 16, CZub::LongLayoutFrom};
constexpr CZub::MaskBytes kIsoBSelectionMask{83, 13, CZub::SelectionRulesFrom};
constexpr CZub::MaskBytes kTagiduSelectionMask{82, 16, CZub::SelectionRulesFrom};
// Without truncation the Gen2 mask is written up to its 32nd byte; with it
// up to the 16th, and the PC-bit mask from its first byte; the last two
// PC-bit mask bytes are written in both modes.
constexpr int kTruncatedSelectionBytes = 16;
// Bytes 15 and 16 of the PC-bit mask are registers 115 and 116, just past the selection mask's
// last register 114, so they do not collide with it.
constexpr int kPcBitsMaskAlwaysWrittenFrom = 15;

// The write data: first byte less one and count in the short layout and in
// the others.
constexpr int kShortWriteDataBeforeFirst = 39;
constexpr int kShortWriteDataCount = 12;
constexpr int kWriteDataBeforeFirst = 43;
constexpr int kWriteDataCount = 32;

constexpr int kChannelSelectionHighMask = 0x0F;

// Readers this program never configures itself.
constexpr qint32 kNotConfigurable[] = {0x2099, 0x20AA, 0x20B0, 0x20B1, 0x20B2, 0x20B3};

// n / d rounded to the nearest integer, ties to the even one (d > 0).
qint64 divideHalfEven(qint64 n, qint64 d)
{
    // Division truncates toward zero, so a negative remainder is first moved into 0 to d - 1; the
    // tie test then works for both signs. With n = 39 and d = 2, q is 19 and r is 1, a tie with q
    // odd, so the result is 20; with n = 13, q is 6, already even, and stays.
    qint64 q = n / d;
    qint64 r = n % d;
    if (r < 0) {
        q -= 1;
        r += d;
    }
    if (2 * r > d || (2 * r == d && (q & 1) != 0))
        q += 1;
    return q;
}

} // namespace

CZub::CZub(const ReaderIdentity &identity)
    : m_identity(identity)
{}

// Each limit belongs to the longer layout: firmware equal to MediumLayoutFrom is already medium,
// and firmware equal to LongLayoutFrom already long.
int CZub::layoutLength(qint32 firmwareVersion)
{
    if (firmwareVersion < MediumLayoutFrom)
        return ShortLength;
    if (firmwareVersion < LongLayoutFrom)
        return MediumLength;
    return LongLength;
}

qint32 CZub::firmware() const
{
    return m_identity.firmwareVersion;
}

int CZub::length() const
{
    return layoutLength(firmware());
}

// The three images are separate: bytes stored under one layout are neither moved nor seen when the
// firmware selects another.
int CZub::layoutIndex() const
{
    const int l = length();
    return l == ShortLength ? 0 : l == MediumLength ? 1 : 2;
}

quint8 &CZub::at(int n)
{
    return m_images[std::size_t(layoutIndex())][std::size_t(n)];
}

quint8 CZub::at(int n) const
{
    return m_images[std::size_t(layoutIndex())][std::size_t(n)];
}

QByteArray CZub::image() const
{
    const auto &bytes = m_images[std::size_t(layoutIndex())];
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), length());
}

bool CZub::bufToKonfigurationsRegister(QByteArrayView bytes)
{
    const int l = length();
    // A short buffer still overwrites the first registers and leaves the rest as they were; the
    // false result then says that the image is only partly new. Bytes past the layout's length are
    // ignored.
    const qsizetype n = qMin<qsizetype>(bytes.size(), l);
    for (qsizetype i = 0; i < n; ++i)
        at(int(i)) = quint8(bytes[i]);
    return bytes.size() >= l;
}

bool CZub::configurationEnable() const
{
    // A listed type is refused whatever its firmware; for the others, ConfigurableUpTo itself is
    // still allowed.
    for (qint32 type : kNotConfigurable)
        if (m_identity.deviceType == type)
            return false;
    return firmware() <= ConfigurableUpTo;
}

quint8 CZub::modIndex() const
{
    switch (tagType()) {
    case TagIso18000_6B:
    case TagEpcGen2:
    case TagUcodeEpc119:
        return 1;
    case TagEpcGen1:
        return 2;
    case TagTagidu:
    case TagEpcGen2Written:
    case TagTagiduWithUid:
        return 3;
    default:
        return 0;
    }
}

bool CZub::gateMet(const Field &f) const
{
    const qint32 v = firmware();
    // The lower limit is included and the upper one is not, so two fields that meet at one
    // version, as on byte 16, leave neither gap nor overlap.
    return v >= f.from && v < f.below;
}

int CZub::position(const Field &f) const
{
    return length() == ShortLength ? f.shortByte : f.byte;
}

quint8 CZub::get(const Field &f) const
{
    if (!gateMet(f))
        return 0;
    // The mask's lowest set bit gives the shift: byte 0x5C under mask 0x1C leaves 0x1C, and
    // shifted down by 2 that is 7.
    return quint8((at(position(f)) & f.mask) >> std::countr_zero(f.mask));
}

void CZub::put(const Field &f, int value)
{
    if (!gateMet(f))
        return;
    const int shift = std::countr_zero(f.mask);
    // Bits that do not fit the mask are cut off, not clamped: 9 for mask 0xE0 becomes 0x120, then
    // 0x20, and reads back as 1.
    const quint8 bits = quint8((quint32(value) << shift) & f.mask);
    quint8 &b = at(position(f));
    // Normally the neighbours' bits are kept: byte 0x1F with 5 put under mask 0xE0 becomes 0xBF. A
    // wholeByte field writes zeros there instead.
    b = f.wholeByte ? bits : quint8((b & ~f.mask) | bits);
}

// The accessors from here to setPcBitsLow only hand their field to get or put, so firmware gate,
// position and masking are settled there. The setters give no sign when the gate drops a write;
// reading back 0 is the only hint.
quint8 CZub::SynthOptions() const
{
    return get(kSynthOptions);
}
void CZub::setSynthOptions(int value)
{
    put(kSynthOptions, value);
}
quint8 CZub::ProgrammableCounter_LOW() const
{
    return get(kProgrammableCounter_LOW);
}
void CZub::setProgrammableCounter_LOW(int value)
{
    put(kProgrammableCounter_LOW, value);
}
quint8 CZub::ProgrammableCounter_HIGH() const
{
    return get(kProgrammableCounter_HIGH);
}
void CZub::setProgrammableCounter_HIGH(int value)
{
    put(kProgrammableCounter_HIGH, value);
}
quint8 CZub::SwallowCounter() const
{
    return get(kSwallowCounter);
}
void CZub::setSwallowCounter(int value)
{
    put(kSwallowCounter, value);
}
quint8 CZub::ReferenceCounter_LOW() const
{
    return get(kReferenceCounter_LOW);
}
void CZub::setReferenceCounter_LOW(int value)
{
    put(kReferenceCounter_LOW, value);
}
quint8 CZub::ReferenceCounter_HIGH() const
{
    return get(kReferenceCounter_HIGH);
}
void CZub::setReferenceCounter_HIGH(int value)
{
    put(kReferenceCounter_HIGH, value);
}
quint8 CZub::MAXCHANNEL() const
{
    return get(kMAXCHANNEL);
}
void CZub::setMAXCHANNEL(int value)
{
    put(kMAXCHANNEL, value);
}
quint8 CZub::ChannelStep() const
{
    return get(kChannelStep);
}
void CZub::setChannelStep(int value)
{
    put(kChannelStep, value);
}
quint8 CZub::ChannelSelect() const
{
    return get(kChannelSelect);
}
void CZub::setChannelSelect(int value)
{
    put(kChannelSelect, value);
}
quint8 CZub::ReadCycles() const
{
    return get(kReadCycles);
}
void CZub::setReadCycles(int value)
{
    put(kReadCycles, value);
}
quint8 CZub::IntervalIso18000() const
{
    return get(kIntervalIso18000);
}
void CZub::setIntervalIso18000(int value)
{
    put(kIntervalIso18000, value);
}
quint8 CZub::IntervalLbtAndHopping_0() const
{
    return get(kIntervalLbtAndHopping_0);
}
void CZub::setIntervalLbtAndHopping_0(int value)
{
    put(kIntervalLbtAndHopping_0, value);
}
quint8 CZub::IntervalLbtAndHopping_1() const
{
    return get(kIntervalLbtAndHopping_1);
}
void CZub::setIntervalLbtAndHopping_1(int value)
{
    put(kIntervalLbtAndHopping_1, value);
}
quint8 CZub::operationMode() const
{
    return get(kOperationMode);
}
void CZub::setOperationMode(int value)
{
    put(kOperationMode, value);
}
quint8 CZub::AbschaltTemperatur() const
{
    return get(kAbschaltTemperatur);
}
void CZub::setAbschaltTemperatur(int value)
{
    put(kAbschaltTemperatur, value);
}
quint8 CZub::PowerAndModSettings() const
{
    return get(kPowerAndModSettings);
}
void CZub::setPowerAndModSettings(int value)
{
    put(kPowerAndModSettings, value);
}
quint8 CZub::TagTimeout() const
{
    return get(kTagTimeout);
}
void CZub::setTagTimeout(int value)
{
    put(kTagTimeout, value);
}
quint8 CZub::options() const
{
    return get(kOptions);
}
void CZub::setOptions(int value)
{
    put(kOptions, value);
}
// modIndex is derived from this register, so setTagType changes both.
quint8 CZub::tagType() const
{
    return get(kTagType);
}
void CZub::setTagType(int value)
{
    put(kTagType, value);
}
quint8 CZub::ledOptions() const
{
    return get(kLedOptions);
}
void CZub::setLedOptions(int value)
{
    put(kLedOptions, value);
}
quint8 CZub::externOptions() const
{
    return get(kExternOptions);
}
void CZub::setExternOptions(int value)
{
    put(kExternOptions, value);
}
quint8 CZub::OffTimeForEtsi05W() const
{
    return get(kOffTimeForEtsi05W);
}
void CZub::setOffTimeForEtsi05W(int value)
{
    put(kOffTimeForEtsi05W, value);
}
quint8 CZub::LeseVersuchePortalMode() const
{
    return get(kLeseVersuchePortalMode);
}
void CZub::setLeseVersuchePortalMode(int value)
{
    put(kLeseVersuchePortalMode, value);
}
quint8 CZub::startAddressRead() const
{
    return get(kStartAddressRead);
}
void CZub::setStartAddressRead(int value)
{
    put(kStartAddressRead, value);
}
quint8 CZub::blocksToRead() const
{
    return get(kBlocksToRead);
}
void CZub::setBlocksToRead(int value)
{
    put(kBlocksToRead, value);
}
quint8 CZub::startAddressWrite() const
{
    return get(kStartAddressWrite);
}
void CZub::setStartAddressWrite(int value)
{
    put(kStartAddressWrite, value);
}
quint8 CZub::blocksToWrite() const
{
    return get(kBlocksToWrite);
}
void CZub::setBlocksToWrite(int value)
{
    put(kBlocksToWrite, value);
}
quint8 CZub::TagiduAFI() const
{
    return get(kTagiduAFI);
}
void CZub::setTagiduAFI(int value)
{
    put(kTagiduAFI, value);
}
quint8 CZub::Gen2Target() const
{
    return get(kGen2Target);
}
void CZub::setGen2Target(int value)
{
    put(kGen2Target, value);
}
quint8 CZub::Gen2Action() const
{
    return get(kGen2Action);
}
void CZub::setGen2Action(int value)
{
    put(kGen2Action, value);
}
quint8 CZub::Gen2Membank() const
{
    return get(kGen2Membank);
}
void CZub::setGen2Membank(int value)
{
    put(kGen2Membank, value);
}
quint8 CZub::Gen2MillerCodingLevel() const
{
    return get(kGen2MillerCodingLevel);
}
void CZub::setGen2MillerCodingLevel(int value)
{
    put(kGen2MillerCodingLevel, value);
}
quint8 CZub::Gen2Select() const
{
    return get(kGen2Select);
}
void CZub::setGen2Select(int value)
{
    put(kGen2Select, value);
}
quint8 CZub::Gen2Session() const
{
    return get(kGen2Session);
}
void CZub::setGen2Session(int value)
{
    put(kGen2Session, value);
}
quint8 CZub::IsoBSelectionRules() const
{
    return get(kIsoBSelectionRules);
}
void CZub::setIsoBSelectionRules(int value)
{
    put(kIsoBSelectionRules, value);
}
quint8 CZub::TagiduSelectionRules() const
{
    return get(kTagiduSelectionRules);
}
void CZub::setTagiduSelectionRules(int value)
{
    put(kTagiduSelectionRules, value);
}
quint8 CZub::EBVhigh() const
{
    return get(kEBVhigh);
}
void CZub::setEBVhigh(int value)
{
    put(kEBVhigh, value);
}
quint8 CZub::IsoBSelectionStartAddress() const
{
    return get(kIsoBSelectionStartAddress);
}
void CZub::setIsoBSelectionStartAddress(int value)
{
    put(kIsoBSelectionStartAddress, value);
}
quint8 CZub::TagiduSelectionStartAddress() const
{
    return get(kTagiduSelectionStartAddress);
}
void CZub::setTagiduSelectionStartAddress(int value)
{
    put(kTagiduSelectionStartAddress, value);
}
quint8 CZub::EBVlow() const
{
    return get(kEBVlow);
}
void CZub::setEBVlow(int value)
{
    put(kEBVlow, value);
}
quint8 CZub::TagiduAnticollisionStartAddress() const
{
    return get(kTagiduAnticollisionStartAddress);
}
void CZub::setTagiduAnticollisionStartAddress(int value)
{
    put(kTagiduAnticollisionStartAddress, value);
}
quint8 CZub::TimeslotsEpcGen2() const
{
    return get(kTimeslotsEpcGen2);
}
// Keeps the low three bits and clears the other five of byte 81, so 9 is stored as 1.
void CZub::setTimeslotsEpcGen2(int value)
{
    put(kTimeslotsEpcGen2, value);
}
quint8 CZub::MaskLength() const
{
    return get(kMaskLength);
}
void CZub::setMaskLength(int value)
{
    put(kMaskLength, value);
}
quint8 CZub::IsoBSelectionByteMask() const
{
    return get(kIsoBSelectionByteMask);
}
void CZub::setIsoBSelectionByteMask(int value)
{
    put(kIsoBSelectionByteMask, value);
}
quint8 CZub::pcBitsHigh() const
{
    return get(kPcBitsHigh);
}
// Byte 99 is also index 17 of the Gen2 selection mask; of the two writes, the later one stands.
void CZub::setPcBitsHigh(int value)
{
    put(kPcBitsHigh, value);
}
quint8 CZub::pcBitsLow() const
{
    return get(kPcBitsLow);
}
void CZub::setPcBitsLow(int value)
{
    put(kPcBitsLow, value);
}
// One count is 6.5 ms, held in whole numbers as 13 / 2: 15 counts are 195 / 2 = 97.5, a tie that
// rounds to the even 98.
qint64 CZub::countToMilliseconds(qint64 count)
{
    // count * 6.5
    return divideHalfEven(count * 13, 2);
}

// 100 ms becomes 200 / 13, about 15.4, so 15 counts, which read back as 98 ms: what is stored is
// the nearest step, not always the value that was set.
qint64 CZub::millisecondsToCount(qint64 milliseconds)
{
    // milliseconds / 6.5
    return divideHalfEven(milliseconds * 2, 13);
}

qint32 CZub::readTimeout(const Field &low) const
{
    if (!gateMet(low))
        return 0;
    const int p = position(low);
    // Low byte first: 0x9A and 0x00 give 154 counts, which is 1001 ms. The largest count, 65535,
    // gives 425978 ms and fits the result type.
    return qint32(countToMilliseconds(at(p) | (at(p + 1) << 8)));
}

void CZub::writeTimeout(const Field &low, qint32 milliseconds)
{
    if (!gateMet(low))
        return;
    const qint64 count = millisecondsToCount(milliseconds);
    const int p = position(low);
    // 1000 ms gives about 153.8, so 154 counts: 0x9A here and 0x00 in the next byte. Only the low
    // 16 bits of the count are stored.
    at(p) = quint8(count & 0xFF);
    at(p + 1) = quint8((count >> 8) & 0xFF);
}

qint32 CZub::TriggerTimeout() const
{
    return readTimeout(kTriggerTimeoutLow);
}
void CZub::setTriggerTimeout(qint32 milliseconds)
{
    writeTimeout(kTriggerTimeoutLow, milliseconds);
}
qint32 CZub::outputTimeout() const
{
    return readTimeout(kOutputTimeoutLow);
}
void CZub::setOutputTimeout(qint32 milliseconds)
{
    writeTimeout(kOutputTimeoutLow, milliseconds);
}

qint16 CZub::UBoundSchreibDaten() const
{
    return length() == ShortLength ? kShortWriteDataCount : kWriteDataCount;
}

quint8 CZub::SchreibDaten(qint16 index) const
{
    // Unlike the mask bytes, where a bad index is ignored, this one throws. The upper bound is 12
    // or 32 depending on the layout, so loops should ask UBoundSchreibDaten rather than use a
    // fixed number.
    if (index < LBoundSchreibDaten() || index > UBoundSchreibDaten())
        throw std::out_of_range("write data index out of range");
    const int first = length() == ShortLength ? kShortWriteDataBeforeFirst : kWriteDataBeforeFirst;
    // Index 1 is byte 40 in the short layout, right after the block settings, and byte 44 in the
    // others, for the same reason.
    return at(first + index);
}

void CZub::setSchreibDaten(qint16 index, int value)
{
    if (index < LBoundSchreibDaten() || index > UBoundSchreibDaten())
        throw std::out_of_range("write data index out of range");
    const int first = length() == ShortLength ? kShortWriteDataBeforeFirst : kWriteDataBeforeFirst;
    at(first + index) = quint8(value & 0xFF);
}

int CZub::storeWriteData(const QByteArray &bytes)
{
    // Surplus bytes are dropped, and with fewer bytes the remaining positions keep their old
    // content; the result tells how many were taken.
    const int count = qMin(int(bytes.size()), int(UBoundSchreibDaten()));
    for (int i = 0; i < count; ++i)
        setSchreibDaten(qint16(LBoundSchreibDaten() + i), quint8(bytes.at(i)));
    return count;
}

qint16 CZub::ChannelSelection() const
{
    if (!gateMet(kChannelSelectionLow))
        return 0;
    // Twelve bits, low byte first: byte 20 = 0x34 and byte 21 = 0xF2 give 2 * 256 + 52 = 564. The
    // upper four bits of byte 21 are left out, so the result is never negative.
    return qint16((at(21) & kChannelSelectionHighMask) * 256 + at(20));
}

void CZub::setChannelSelection(qint16 value)
{
    if (!gateMet(kChannelSelectionLow))
        return;
    at(20) = quint8(value & 0xFF);
    at(21) = quint8((quint16(value) >> 8) & 0xFF);
}

bool CZub::Gen2SessionFlag() const
{
    return get(kGen2SessionFlag) != 0;
}
void CZub::setGen2SessionFlag(bool value)
{
    put(kGen2SessionFlag, value ? 1 : 0);
}
bool CZub::Gen2Truncate() const
{
    return get(kGen2Truncate) != 0;
}
// To be set before the mask bytes: it decides whether setSelectionMaskByte or
// setPcBitsSelectionMaskByte may write the registers they share. Changing it neither moves nor
// clears bytes already stored.
void CZub::setGen2Truncate(bool value)
{
    put(kGen2Truncate, value ? 1 : 0);
}
bool CZub::TagiduCheckAFI() const
{
    return get(kTagiduCheckAFI) != 0;
}
void CZub::setTagiduCheckAFI(bool value)
{
    put(kTagiduCheckAFI, value ? 1 : 0);
}

quint8 CZub::TagiduMaskLength() const
{
    // Limited on reading too, because bufToKonfigurationsRegister and loadFromDocument can put any
    // byte into this register.
    return qMin<quint8>(get(kTagiduMaskLength), TagiduMaxMaskLength);
}

void CZub::setTagiduMaskLength(int value)
{
    // The unsigned comparison catches negative values as well: -1 becomes 0xFFFFFFFF and is stored
    // as TagiduMaxMaskLength, not as 0.
    put(kTagiduMaskLength,
        quint32(value) > quint32(TagiduMaxMaskLength) ? TagiduMaxMaskLength : value);
}

quint8 CZub::maskByte(const MaskBytes &m, qint16 index) const
{
    // Indices run from 1 to the mask's count. Another index, or firmware that is too old, reads as
    // 0, which a caller cannot tell from a stored 0.
    if (firmware() < m.from || index < 1 || index > m.count)
        return 0;
    return at(m.beforeFirst + index);
}

void CZub::setMaskByte(const MaskBytes &m, qint16 index, int value)
{
    if (firmware() < m.from || index < 1 || index > m.count)
        return;
    at(m.beforeFirst + index) = quint8(value & 0xFF);
}

quint8 CZub::SelectionMaskByte(qint16 index) const
{
    return maskByte(kSelectionMask, index);
}

void CZub::setSelectionMaskByte(qint16 index, int value)
{
    // Indices 17 to 32 are bytes 99 to 114, which with truncation hold the PC bits and most of
    // their mask, so the write is dropped. On firmware without the flag Gen2Truncate reads false,
    // and the gate in setMaskByte stops the write instead.
    if (index > kTruncatedSelectionBytes && Gen2Truncate())
        return;
    setMaskByte(kSelectionMask, index, value);
}

quint8 CZub::PcBitsSelectionMaskByte(qint16 index) const
{
    return maskByte(kPcBitsSelectionMask, index);
}

void CZub::setPcBitsSelectionMaskByte(qint16 index, int value)
{
    // The mirror case: without truncation, indices 1 to 14 are bytes 101 to 114, the selection
    // mask's indices 19 to 32, and must not be overwritten from here.
    if (index < kPcBitsMaskAlwaysWrittenFrom && !Gen2Truncate())
        return;
    setMaskByte(kPcBitsSelectionMask, index, value);
}

quint8 CZub::IsoBSelectionMaskByte(qint16 index) const
{
    return maskByte(kIsoBSelectionMask, index);
}

void CZub::setIsoBSelectionMaskByte(qint16 index, int value)
{
    // Index 1 is byte 84, right after IsoBSelectionByteMask in 83. The 13 bytes end at 96 and lie
    // within both the Gen2 and the Tagidu selection mask, so writing one changes the others.
    setMaskByte(kIsoBSelectionMask, index, value);
}

quint8 CZub::TagiduSelectionMaskByte(qint16 index) const
{
    return maskByte(kTagiduSelectionMask, index);
}

void CZub::setTagiduSelectionMaskByte(qint16 index, int value)
{
    setMaskByte(kTagiduSelectionMask, index, value);
}

namespace {

// A byte as two upper-case hex digits after `prefix`, built in place: a body
// has a key and a value per register.
QString hexByte(QLatin1StringView prefix, quint8 byte)
{
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    // The text starts uninitialized, so the prefix loop and the two digit writes must fill exactly
    // prefix.size() + 2 characters. Byte 0x4F after "0x" gives "0x4F", the high half first.
    QString text(prefix.size() + 2, Qt::Uninitialized);
    QChar *out = text.data();
    for (const char c : prefix)
        *out++ = QLatin1Char(c);
    *out++ = QChar(kDigits[byte >> 4]);
    *out = QChar(kDigits[byte & 0xF]);
    return text;
}

} // namespace

QString CZub::keyOf(int index)
{
    // Register 10 gets the key "0A". Numbers above 0xFF do not fit two digits and take the general
    // form below, where 256 gives "100".
    if (index >= 0 && index <= 0xFF)
        return hexByte(QLatin1StringView(), quint8(index));
    return QString::number(index, 16).toUpper();
}

QString CZub::valueOf(quint8 byte)
{
    return hexByte(QLatin1StringView("0x"), byte);
}

qint32 CZub::loadFromDocument(const IniDocument &file)
{
    // The section read once: a lookup per register would search the section
    // once per key.
    QHash<QString, QString> values;
    // Keys are case-folded so that "0a" in a file edited by hand still meets "0A"; of a repeated
    // key the value inserted last counts.
    for (IniDocument::Entry &e : file.entries(QString(QLatin1String(Section))))
        values.insert(e.key.toCaseFolded(), std::move(e.value));
    qint32 count = 0;
    const int l = length();
    for (int i = 0; i < l; ++i) {
        const QString text = values.value(keyOf(i).toCaseFolded());
        // An empty value counts as missing, as with the profile functions.
        const qint32 v = text.isEmpty() ? -1 : CIniFile::parseNumber(text);
        // A text that parses to -1 is treated like a missing key: the register keeps its present
        // byte and is not counted. The result can therefore be smaller than length() while the
        // image is a mix of old and new values.
        if (v == -1)
            continue;
        // Larger numbers keep only their low byte, so 0x1FF loads as 0xFF and is counted.
        at(i) = quint8(v & 0xFF);
        ++count;
    }
    return count;
}

void CZub::saveToDocument(IniDocument &file, bool deleteOld) const
{
    const QString section = QLatin1String(Section);
    // Without this, keys the current layout does not write, such as those left by a longer one,
    // would stay in the section.
    if (deleteOld)
        file.removeSection(section);
    const int l = length();
    std::vector<IniDocument::Entry> entries;
    entries.reserve(std::size_t(l));
    // Every register of the current layout is written, including bytes no field describes, so a
    // later load can restore the whole image.
    for (int i = 0; i < l; ++i)
        entries.push_back({keyOf(i), valueOf(at(i))});
    file.setValues(section, entries);
}
