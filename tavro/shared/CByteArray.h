#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <initializer_list>

// A growable byte array with positional operations. Writing a position at or
// beyond the end grows the array; the positions skipped over hold 00. Serial
// numbers typed as hexadecimal text are brought to the length of their tag
// type with LTrim/RTrim, payloads are assembled from pieces and replies
// sliced with GetByteArray/GetHex.
//
// Errors are exceptions and leave the content as it was before the failing
// step:
// - a negative position (Index, Start) throws std::out_of_range, except for
//   GetByteArray/GetReverse, whose negative start (or a Count below -1)
//   throws std::invalid_argument;
// - a value of a list outside 0..255 throws std::range_error; the values
//   before it have been written (for the inserts: inserted, with the old
//   bytes behind them kept); a single byte argument (a byte, a fill byte)
//   outside 0..255 throws std::range_error too and changes nothing (these
//   take int, so a wider value is never cut to its low byte);
// - a content that would grow beyond MaxLength bytes throws
//   std::length_error and changes nothing.
class CByteArray
{
public:
    // Positions and lengths are 16-bit values in the byte formats this array
    // serves, so it never holds more.
    static constexpr qint32 MaxLength = 32767;

    // The byte as two upper-case hexadecimal digits ("0A", "FF").
    static QString Hex2(int b);

    void Clear();
    qint32 Count() const;

    // Inserts `Count` copies of `bVal` (one copy when `Count` is below 2).
    void InsertByte(qint32 Start, int bVal, qint32 Count = 1);
    void InsertBytes(qint32 Start, std::initializer_list<int> b);
    void InsertBytes(qint32 Start, const QList<int> &b);
    void InsertByteArray(qint32 Start, QByteArrayView b);
    // The bytes of the hexadecimal text, read in pairs as hexPairsToBytes().
    void InsertHex(qint32 Start, QStringView ahString);

    void AppendByte(int b);
    void AppendBytes(std::initializer_list<int> b);
    void AppendBytes(const QList<int> &b);
    void AppendByteArray(QByteArrayView b);
    void AppendHex(QStringView ahString);
    // The text's bytes in the program's code page, one per character.
    void AppendString(QStringView s);

    void SetByte(qint32 Index, int b);
    void SetBytes(qint32 Index, std::initializer_list<int> b);
    void SetBytes(qint32 Index, const QList<int> &b);
    void SetByteArray(qint32 Index, QByteArrayView b);
    void SetHex(qint32 Index, QStringView ahString);

    // Non-throwing forms for input an operator typed (hexadecimal text,
    // positions, byte values): false, and the content as before, where the
    // forms above would throw, so a window never lets an exception out of its
    // event handler.
    bool tryInsertHex(qint32 Start, QStringView ahString) noexcept;
    bool tryAppendHex(QStringView ahString) noexcept;
    bool trySetHex(qint32 Index, QStringView ahString) noexcept;
    bool trySetByte(qint32 Index, int b) noexcept;
    static bool isByte(int value) noexcept { return value >= 0 && value <= 255; }

    // 0 at or beyond the end.
    quint8 GetByte(qint32 Index) const;
    // `Count` bytes from `Index` or up to the end, whichever is shorter;
    // -1 means to the end, 0 gives an empty array.
    QByteArray GetByteArray(qint32 Index = 0, qint32 Count = -1) const;
    // Hexadecimal text without separators; `Count` 0 or negative means to the
    // end.
    QString GetHex(qint32 Index = 0, qint32 Count = 0) const;

    // Makes the array exactly `Count` bytes long, keeping its left part and
    // filling at the end (LTrim) or keeping its right part and filling at the
    // front (RTrim). The Get forms return that result and leave the array
    // alone. A negative `Count` throws std::invalid_argument.
    void LTrim(qint32 Count, int fillByte = 0);
    QByteArray GetLTrim(qint32 Count, int fillByte = 0) const;
    void RTrim(qint32 Count, int fillByte = 0);
    QByteArray GetRTrim(qint32 Count, int fillByte = 0) const;

    void Reverse();
    // What GetByteArray(Index, Count) yields, in reverse order.
    QByteArray GetReverse(qint32 Index = 0, qint32 Count = -1) const;

    // Each byte as two hexadecimal digits followed by one blank ("12 34 ").
    QString DebugDump() const;

private:
    void insertRaw(qint32 Start, QByteArrayView bytes);
    void setRaw(qint32 Index, QByteArrayView bytes);
    void insertValues(qint32 Start, const int *values, qsizetype n);
    void setValues(qint32 Index, const int *values, qsizetype n);

    QByteArray m_data;
};
