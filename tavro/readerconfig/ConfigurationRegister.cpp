/*
 * Fills the register from file bytes or from a reader's reply, and decodes the reply's text. Each
 * fill runs over the full register, so short input leaves zeros rather than old values behind.
 */
#include "ConfigurationRegister.h"

QByteArray ConfigurationRegister::bytes() const
{
    return QByteArray(reinterpret_cast<const char *>(m_bytes.data()), Size);
}

void ConfigurationRegister::setBytes(QByteArrayView bytes)
{
    // Unlike the two reply fills, this one also overwrites KeptByte.
    for (int i = 0; i < Size; ++i)
        m_bytes[size_t(i)] = i < bytes.size() ? quint8(bytes[i]) : 0;
}

void ConfigurationRegister::configFromBytes(QByteArrayView data)
{
    for (int i = 0; i < Size; ++i) {
        if (i == KeptByte)
            continue;
        m_bytes[size_t(i)] = i < data.size() ? quint8(data[i]) : 0;
    }
}

void ConfigurationRegister::configFromHexText(QStringView text, bool busMode)
{
    for (int i = 0; i < Size; ++i) {
        if (i == KeptByte)
            continue;
        m_bytes[size_t(i)] = quint8(replyByteAt(text, i + 1, busMode));
    }
}

int ConfigurationRegister::replyByteAt(QStringView text, int n, bool busMode)
{
    if (n < 1)
        return 0;
    if (busMode)
        return n <= text.size() ? int(text[n - 1].unicode() & 0xFF) : 0;
    // Pair n starts at 1-based position 2n - 1: for "0A1F" and n = 2 the read starts at 3 and
    // gives 31.
    return int(hexValueAt(text, 2 * n - 1, 2));
}

qint32 ConfigurationRegister::hexValueAt(QStringView text, int start, int length)
{
    const qsizetype from = qsizetype(start) - 1;
    if (from < 0 || from >= text.size() || length <= 0)
        return 0;
    qint32 value = 0;
    // At most 7 digits keep the value inside 32 bits with its sign clear.
    for (QChar c : text.mid(from, qMin<qsizetype>(length, 7))) {
        const auto digit = QStringView(u"0123456789ABCDEF").indexOf(c.toUpper());
        // Stops at the first other character, so "Z1" gives 0, while a lone "A" at the end of the
        // text gives 10.
        if (digit < 0)
            break;
        value = value * 16 + qint32(digit);
    }
    return value;
}
