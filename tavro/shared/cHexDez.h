#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <optional>

// One unsigned number of up to 256 bits, held at once as decimal text (dez),
// hexadecimal text (hex) and bytes, most significant first (bin). Setting one
// form derives the other two. Besides, conversions between decimal and
// hexadecimal text, shifts, bit fields, reversals, bit mirroring and AND, OR,
// XOR on the byte form; serial numbers and EPC numbers are shown, cut and
// built with it.
//
// bin is only ever made from hexadecimal text two digits at a time (see
// hexPairsToBytes()), so an odd-length hex text does not give the number's
// bytes: setHex("ABC") gives bin AB 0C, setDez("258") gives hex "102" and bin
// 10 02. Callers that want the number's bytes pass an even number of digits.
//
// Radix conversions run on a register of 32 base-256 digits. A number that
// does not fit in 256 bits throws std::overflow_error; in decimal text a
// character that is no digit counts with its hexadecimal value (0 when it is
// none). Only setDez, setHex and setBin change the object.
class cHexDez
{
public:
    // The byte as two upper-case hexadecimal digits.
    static QString bHex(quint8 b);
    // The code-page code of the text's first character as two upper-case
    // hexadecimal digits; an empty text throws std::invalid_argument.
    static QString cHex(QStringView text);
    // The text's bytes in the program's code page as hexadecimal text, two
    // digits per byte, no separators.
    static QString sHex(QStringView s);
    // The bytes as hexadecimal text (what sHex gives for a bin string).
    static QString sHex(QByteArrayView s);

    // Decimal text to hexadecimal text of at least minStellen digits ("0" for
    // zero), and back.
    static QString dezhex(QStringView s, qint16 minStellen = 0);
    static QString hexdez(QStringView s, qint16 minStellen = 0);

    QString dez() const { return m_dez; }
    // The stored number (taken from hex) as decimal text.
    QString dezString(qint16 minStellen = 0) const;
    // Stores the text; hex becomes its hexadecimal text, bin the pairs of that.
    void setDez(const QString &sDez);
    // The stored number (taken from dez) as hexadecimal text.
    QString HexString(qint16 minStellen = 0) const;
    QString hex() const { return m_hex; }
    // Stores the text unchanged; dez becomes its decimal text, bin its pairs.
    void setHex(const QString &sHex);
    QByteArray bin() const { return m_bin; }
    // Stores the bytes; hex becomes two digits per byte, dez its decimal text.
    void setBin(const QByteArray &sBin);

    // Non-throwing forms for text an operator typed: false (and nothing
    // changed) where the throwing forms above would throw, so a window never
    // lets an exception out of its event handler.
    bool trySetDez(const QString &sDez) noexcept;
    bool trySetHex(const QString &sHex) noexcept;
    static std::optional<QString> tryDezhex(QStringView s, qint16 minStellen = 0) noexcept;
    static std::optional<QString> tryHexdez(QStringView s, qint16 minStellen = 0) noexcept;

    // bin shifted by that many bits; the length stays, bits shifted out are
    // lost, 0 or fewer bits return bin unchanged.
    QByteArray shrBin(qint16 bitsNachRechts) const;
    QString shrHex(qint16 bitsNachRechts) const;
    QByteArray shlBin(qint16 bitsNachLinks) const;
    QString shlHex(qint16 bitsNachLinks) const;

    static QString revStr(QStringView text);
    // hex with its digits in reverse order (12AB gives BA21).
    QString revHex() const;
    // bin with its bytes in reverse order.
    QByteArray revBin() const;

    // bin combined with a second number, the two aligned at their last bytes,
    // the shorter one counting as 00 in front; the result is as long as the
    // longer one. The Hex forms take the operand as hexadecimal text (read in
    // pairs) and give hexadecimal text.
    QString xorHex(QStringView sHex) const;
    QByteArray xorBin(QByteArrayView sBin) const;
    QString orHex(QStringView sHex) const;
    QByteArray orBin(QByteArrayView sBin) const;
    QString andHex(QStringView sHex) const;
    QByteArray andBin(QByteArrayView sBin) const;

    // The bit field from startBit to endBit right-aligned in the bytes that
    // hold it: bit 1 is the most significant bit of the first byte of bin.
    // Bits 5 to 12 of 12 34 56 give 00 23. Bytes the field reaches beyond the
    // end of bin are left out. startBit below 1 or endBit before startBit
    // throw std::invalid_argument.
    QByteArray bitsBinFromTo(qint32 startBit, qint32 endBit) const;
    QString bitsHexFromTo(qint32 startBit, qint32 endBit) const;
    QByteArray bitsBinFromCount(qint32 startBit, qint32 numBits) const;
    QString bitsHexFromCount(qint32 startBit, qint32 numBits) const;

    // Each byte of bin with its bits mirrored (01 80 gives 8001).
    QString mirrorHex() const;

private:
    QString m_hex;
    QString m_dez;
    QByteArray m_bin;
};
