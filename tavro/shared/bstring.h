#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>
#include <QtGlobal>

// The growable byte buffer of the bus control and the reader command library:
// frames and messages are collected in it byte by byte.
//
// Its edge behaviour is relied on by callers that read it without checks:
// - b() beyond the end reads 0, and a write there is ignored;
// - after Clear() (with nothing appended since) Value(0) yields one 00 byte
//   while Count() is 0; a buffer that was never cleared nor appended to yields
//   an empty array.
// Appends are amortised O(1): the storage keeps its capacity across Clear().
class bstring
{
public:
    // Length 0; the storage becomes one 00 byte.
    void Clear();
    // A value outside 0..255 throws std::range_error and changes nothing
    // (int, so a wider value is never cut to its low byte).
    void AppendByte(int value, bool clearBufferFirst = false);
    void AppendBytes(QByteArrayView bytes, bool clearBufferFirst = false);
    // The text's bytes in the program's code page (ansi::fromText).
    void AppendString(QStringView text, bool clearBufferFirst = false);
    // One byte per pair of characters, read as hexPairsToBytes() does.
    void AppendHexString(QStringView ahString, bool clearBufferFirst = false);
    qint32 Count() const;
    // A copy of the storage from `start` to its end (empty when `start` is at
    // or beyond it). A negative start throws std::invalid_argument.
    QByteArray Value(qint32 start = 0) const;
    // The byte at `index`; 0 at or beyond the length. Negative throws
    // std::out_of_range.
    quint8 b(qint32 index) const;
    // Replaces the byte at `index`; ignored at or beyond the length (the
    // buffer does not grow). Negative throws std::out_of_range; a value
    // outside 0..255 throws std::range_error.
    void setB(qint32 index, int value);

private:
    // Drops the 00 byte Clear() leaves behind, so the storage holds exactly
    // the bytes appended since.
    void prepareAppend();

    // m_storage.size() == m_length, except right after Clear(): then it holds
    // the one 00 byte with m_length 0.
    QByteArray m_storage;
    qint32 m_length = 0;
};
