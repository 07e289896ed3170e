#pragma once

#include "CDevice.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <array>

struct ReaderIdentity;

// The configuration register of the UHF reader family as a byte image, with
// every field of it as a named property. The reader keeps 52, 76 or 117
// bytes depending on its firmware version F (major * 256 + minor): below
// 0x102 the short layout, up to 0x105 the medium one, from 0x106 the long
// one. One image per layout lives here, each zero at the start; a change of F
// switches images without converting anything, so a reader with other
// firmware sees another image until its configuration reply arrives.
//
// F and the connected reader's device type are the program-wide values of
// the last version reply (the identity handed in); every property, the
// layout, the reply copy, the file body and the SET payload look at them
// afresh at each call.
//
// Property rules: a property whose firmware gate is not met reads as 0
// (false) and ignores writes; a write masks the value to the field's width
// and keeps the other bits of its byte, except where a setter says it writes
// the whole byte. Writes never fail. Bytes that no property reaches stay as
// the reader sent them and go back unchanged.
class CZub : public CDevice
{
public:
    static constexpr int ShortLength = 52;
    static constexpr int MediumLength = 76;
    static constexpr int LongLength = 117;

    // Firmware versions from which layouts and fields apply.
    static constexpr qint32 MediumLayoutFrom = 0x102;
    static constexpr qint32 LongLayoutFrom = 0x106; // also the Gen2 fields
    static constexpr qint32 SelectionRulesFrom = 0x110;
    static constexpr qint32 ChannelSelectionFrom = 0x113;
    static constexpr qint32 TagiduAfiFrom = 0x119;
    // The last firmware this program configures directly.
    static constexpr qint32 ConfigurableUpTo = 0x118;

    // The body section of the parameter file.
    static constexpr char Section[] = "configuration register";

    // Tag type codes (byte 33).
    static constexpr int TagEm4022 = 9;
    static constexpr int TagIso18000_6B = 10;
    static constexpr int TagEpcGen1 = 11;
    static constexpr int TagEpcGen2 = 12;
    static constexpr int TagTagidu = 13;
    static constexpr int TagUcodeEpc119 = 14;
    static constexpr int TagEpcGen2Written = 16;
    static constexpr int TagTagiduWithUid = 18;

    // The highest TAGIDU mask length.
    static constexpr int TagiduMaxMaskLength = 16;

    explicit CZub(const ReaderIdentity &identity);

    // The image length of the layout firmware `firmwareVersion` uses.
    static int layoutLength(qint32 firmwareVersion);
    // The program-wide F and the current layout's length.
    qint32 firmware() const;
    int length() const;
    // The current image, in the order it is transmitted and stored.
    QByteArray image() const;

    // The configuration reply's data after the area byte: the first
    // min(N, L) bytes go into the current image from byte 0 on, the rest of
    // the image keeps its contents. True when at least L bytes came.
    bool bufToKonfigurationsRegister(QByteArrayView bytes);

    // Whether this program configures the connected reader itself.
    bool configurationEnable() const;
    // The power table's modulation column for the tag type: 0 none, 1 to 3.
    quint8 modIndex() const;

    // Fields of every layout, at the same positions.
    quint8 SynthOptions() const;
    void setSynthOptions(int value);
    quint8 ProgrammableCounter_LOW() const;
    void setProgrammableCounter_LOW(int value);
    quint8 ProgrammableCounter_HIGH() const;
    void setProgrammableCounter_HIGH(int value);
    quint8 SwallowCounter() const;
    void setSwallowCounter(int value);
    quint8 ReferenceCounter_LOW() const;
    void setReferenceCounter_LOW(int value);
    quint8 ReferenceCounter_HIGH() const;
    void setReferenceCounter_HIGH(int value);
    quint8 MAXCHANNEL() const;
    void setMAXCHANNEL(int value);
    quint8 ChannelStep() const;
    void setChannelStep(int value);
    quint8 ChannelSelect() const;
    void setChannelSelect(int value);
    quint8 ReadCycles() const;
    void setReadCycles(int value);
    quint8 IntervalIso18000() const;
    void setIntervalIso18000(int value);
    quint8 IntervalLbtAndHopping_0() const;
    void setIntervalLbtAndHopping_0(int value);
    quint8 IntervalLbtAndHopping_1() const;
    void setIntervalLbtAndHopping_1(int value);
    quint8 operationMode() const;
    void setOperationMode(int value);
    quint8 AbschaltTemperatur() const;
    void setAbschaltTemperatur(int value);
    quint8 PowerAndModSettings() const;
    void setPowerAndModSettings(int value);
    quint8 TagTimeout() const;
    void setTagTimeout(int value);
    quint8 options() const;
    void setOptions(int value);
    quint8 tagType() const;
    void setTagType(int value);
    quint8 ledOptions() const;
    void setLedOptions(int value);
    quint8 externOptions() const;
    void setExternOptions(int value);

    // Byte 16: the ETSI 0.5 W off time in the short layout, the portal
    // mode's read attempts in the others.
    quint8 OffTimeForEtsi05W() const;
    void setOffTimeForEtsi05W(int value);
    quint8 LeseVersuchePortalMode() const;
    void setLeseVersuchePortalMode(int value);

    // Counts of 6.5 ms, low byte first, in milliseconds, rounded to the
    // nearest integer with ties to the even one both ways (medium and long
    // layouts). A write keeps the low 16 bits of the count.
    qint32 TriggerTimeout() const;
    void setTriggerTimeout(qint32 milliseconds);
    qint32 outputTimeout() const;
    void setOutputTimeout(qint32 milliseconds);

    quint8 startAddressRead() const;
    void setStartAddressRead(int value);
    quint8 blocksToRead() const;
    void setBlocksToRead(int value);
    quint8 startAddressWrite() const;
    void setStartAddressWrite(int value);
    quint8 blocksToWrite() const;
    void setBlocksToWrite(int value);

    // The write data, index LBoundSchreibDaten to UBoundSchreibDaten; another
    // index throws std::out_of_range.
    qint16 LBoundSchreibDaten() const { return 1; }
    qint16 UBoundSchreibDaten() const;
    quint8 SchreibDaten(qint16 index) const;
    void setSchreibDaten(qint16 index, int value);
    // Stores `bytes` as the write data from index 1 on, as far as the
    // current layout has write data (a version reply may have shortened it
    // since the bytes were taken); the rest is dropped. The count stored.
    int storeWriteData(const QByteArray &bytes);

    // LBT channel mask, bit i for channel i (12 channels); a write stores
    // the low 16 bits.
    qint16 ChannelSelection() const;
    void setChannelSelection(qint16 value);
    quint8 TagiduAFI() const;
    void setTagiduAFI(int value);

    // Gen2 Select and Query.
    quint8 Gen2Target() const;
    void setGen2Target(int value);
    quint8 Gen2Action() const;
    void setGen2Action(int value);
    quint8 Gen2Membank() const;
    void setGen2Membank(int value);
    quint8 Gen2MillerCodingLevel() const;
    void setGen2MillerCodingLevel(int value);
    quint8 Gen2Select() const;
    void setGen2Select(int value);
    quint8 Gen2Session() const;
    void setGen2Session(int value);
    bool Gen2SessionFlag() const;
    void setGen2SessionFlag(bool value);
    bool Gen2Truncate() const;
    void setGen2Truncate(bool value);

    quint8 IsoBSelectionRules() const;
    void setIsoBSelectionRules(int value);
    bool TagiduCheckAFI() const;
    void setTagiduCheckAFI(bool value);
    quint8 TagiduSelectionRules() const;
    void setTagiduSelectionRules(int value);

    quint8 EBVhigh() const;
    void setEBVhigh(int value);
    quint8 IsoBSelectionStartAddress() const;
    void setIsoBSelectionStartAddress(int value);
    // Reads the low four bits; a write sets the whole byte to them.
    quint8 TagiduSelectionStartAddress() const;
    void setTagiduSelectionStartAddress(int value);
    quint8 EBVlow() const;
    void setEBVlow(int value);
    // Reads the low four bits; a write sets the whole byte to them.
    quint8 TagiduAnticollisionStartAddress() const;
    void setTagiduAnticollisionStartAddress(int value);
    // Q, reads the low three bits; a write sets the whole byte to them.
    quint8 TimeslotsEpcGen2() const;
    void setTimeslotsEpcGen2(int value);
    quint8 MaskLength() const;
    void setMaskLength(int value);
    // Byte 82 held to 16 both ways.
    quint8 TagiduMaskLength() const;
    void setTagiduMaskLength(int value);
    quint8 IsoBSelectionByteMask() const;
    void setIsoBSelectionByteMask(int value);
    quint8 pcBitsHigh() const;
    void setPcBitsHigh(int value);
    quint8 pcBitsLow() const;
    void setPcBitsLow(int value);

    // The selection masks; an index outside the range reads 0 and is not
    // written. The Gen2 mask is 32 bytes without truncation (17 and 18 are
    // the PC bits' bytes), 16 bytes followed by the PC bits and their own
    // 16-byte mask with it: SelectionMaskByte writes 17 to 32 only without
    // truncation, PcBitsSelectionMaskByte writes 1 to 14 only with it and 15
    // and 16 always.
    quint8 SelectionMaskByte(qint16 index) const;
    void setSelectionMaskByte(qint16 index, int value);
    quint8 PcBitsSelectionMaskByte(qint16 index) const;
    void setPcBitsSelectionMaskByte(qint16 index, int value);
    quint8 IsoBSelectionMaskByte(qint16 index) const;
    void setIsoBSelectionMaskByte(qint16 index, int value);
    quint8 TagiduSelectionMaskByte(qint16 index) const;
    void setTagiduSelectionMaskByte(qint16 index, int value);

    // CDevice: the stored device type and firmware, which the version
    // handling sets; the layout never follows them.
    qint32 DeviceType() const override { return m_deviceType; }
    void setDeviceType(qint32 value) override { m_deviceType = value; }
    qint32 FirmwareVersion() const override { return m_firmwareVersion; }
    void setFirmwareVersion(qint32 value) override { m_firmwareVersion = value; }
    // The section "configuration register", one key per byte of the current
    // image: "00", "01", ... with the value "0x" and two hexadecimal digits.
    // A missing key (or the value -1) leaves its byte alone and is not
    // counted; a value that is no number loads as 0; the low eight bits
    // count.
    qint32 loadFromDocument(const IniDocument &file) override;
    void saveToDocument(IniDocument &file, bool deleteOld) const override;

    // Count of 6.5 ms to milliseconds and back, ties to the even integer.
    static qint64 countToMilliseconds(qint64 count);
    static qint64 millisecondsToCount(qint64 milliseconds);
    // The body key of byte i.
    static QString keyOf(int index);
    // The body value of a byte ("0x0A").
    static QString valueOf(quint8 byte);

    // A field: its byte in the short layout and in the others, its bits and
    // the firmware range in which it exists ([from, below)).
    struct Field
    {
        int shortByte;
        int byte;
        quint8 mask;
        qint32 from = 0;
        qint32 below = 0x7FFFFFFF;
        // The write sets the whole byte to the masked value.
        bool wholeByte = false;
    };

    // A mask: the byte before its first, its number of bytes, the firmware
    // from which it exists.
    struct MaskBytes
    {
        int beforeFirst;
        int count;
        qint32 from;
    };

private:
    quint8 maskByte(const MaskBytes &m, qint16 index) const;
    void setMaskByte(const MaskBytes &m, qint16 index, int value);
    bool gateMet(const Field &f) const;
    int position(const Field &f) const;
    quint8 get(const Field &f) const;
    void put(const Field &f, int value);
    quint8 &at(int n);
    quint8 at(int n) const;
    int layoutIndex() const;
    qint32 readTimeout(const Field &low) const;
    void writeTimeout(const Field &low, qint32 milliseconds);

    const ReaderIdentity &m_identity;
    std::array<std::array<quint8, LongLength>, 3> m_images{};
    qint32 m_deviceType = 0;
    qint32 m_firmwareVersion = 0;
};
