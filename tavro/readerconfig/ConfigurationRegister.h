#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>
#include <QtGlobal>

#include <array>

// The 103-byte configuration register of the HF and LF readers of the bus
// and ASCII families: filled from a configuration reply or a file, edited in
// the reader settings window and the prog-data editor, sent back whole or in
// part. Bytes no control edits travel unchanged from reply to send.
class ConfigurationRegister
{
public:
    static constexpr int Size = 103;
    // The reader's own byte that no reply supplies; only a file sets it.
    static constexpr int KeptByte = 101;
    static constexpr int ProgDataStart = 16;
    static constexpr int ProgDataSize = 72;
    static constexpr int LongRangeStart = 96;
    // "SNR": ASCII block data carry the tag's serial number in front.
    static constexpr int SnrByte = 2;
    static constexpr int SnrBit = 0;

    quint8 at(int index) const { return index >= 0 && index < Size ? m_bytes[size_t(index)] : 0; }
    void set(int index, quint8 value)
    {
        if (index >= 0 && index < Size)
            m_bytes[size_t(index)] = value;
    }
    bool bit(int index, int bitNo) const { return (at(index) >> bitNo) & 1; }
    bool snr() const { return bit(SnrByte, SnrBit); }
    void setBit(int index, int bitNo, bool on)
    {
        const quint8 mask = quint8(1u << bitNo);
        set(index, on ? quint8(at(index) | mask) : quint8(at(index) & ~mask));
    }
    QByteArray bytes() const;
    void setBytes(QByteArrayView bytes);

    // The data of a bus configuration reply after its area byte, element 0
    // being register byte 0. Missing bytes read 0; byte 101 keeps its value.
    void configFromBytes(QByteArrayView data);
    // The same from the text of a configuration reply after its area field,
    // each byte read through replyByteAt.
    void configFromHexText(QStringView text, bool busMode);

    // Byte n (1-based) of a reply text: in bus mode the code of the n-th
    // character, in ASCII mode the value of the n-th pair of hexadecimal
    // digits (leading digits count: "1Z" is 1). Past the end: 0.
    static int replyByteAt(QStringView text, int n, bool busMode);
    // The leading hexadecimal digits of text[start-1 .. start-1+length).
    static qint32 hexValueAt(QStringView text, int start, int length);

    bool operator==(const ConfigurationRegister &) const = default;

private:
    std::array<quint8, Size> m_bytes{};
};
