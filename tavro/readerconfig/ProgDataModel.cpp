/*
 * Keeps the hex text and character text of each byte in step by sending the initial fill and both
 * kinds of edit through setHex. The hex text is what counts: bytes reads it alone, and apply
 * writes those bytes into the register. Both setters ignore an index outside the boxes.
 */
#include "ProgDataModel.h"

#include "AnsiCodec.h"

namespace {
// Empty text is 0, but text that is no hexadecimal number gives -1, so setHex can tell an
// unfinished entry from a byte.
int hexValue(const QString &text)
{
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const int v = text.toInt(&ok, 16);
    return ok ? v : -1;
}

QByteArray registerProgData(const ConfigurationRegister &reg)
{
    QByteArray out;
    for (int i = 0; i < ProgDataModel::RegisterCount; ++i)
        out.append(char(reg.at(ConfigurationRegister::ProgDataStart + i)));
    return out;
}
} // namespace

ProgDataModel::ProgDataModel(const QByteArray &bytes)
    : m_hex(size_t(bytes.size()))
    , m_chars(size_t(bytes.size()))
{
    // setHex checks its index against the vectors' size, so they are sized before this loop.
    for (int i = 0; i < bytes.size(); ++i)
        setHex(i, hexByte(quint8(bytes.at(i))));
}

ProgDataModel::ProgDataModel(const ConfigurationRegister &reg)
    : ProgDataModel(registerProgData(reg))
{}

QString ProgDataModel::hexByte(int value)
{
    return QStringLiteral("%1").arg(value & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

void ProgDataModel::setHex(int i, const QString &text)
{
    if (i < 0 || i >= count())
        return;
    // Text such as "G1" is stored although it has no value; the character box then keeps its
    // former text and bytes reads the entry as 0.
    m_hex[size_t(i)] = text.left(2);
    const int v = hexValue(m_hex[size_t(i)]);
    if (v >= 0 && v <= 255)
        m_chars[size_t(i)] = QString(ansi::toChar(quint8(v)));
}

void ProgDataModel::setChar(int i, const QString &text)
{
    if (i < 0 || i >= count())
        return;
    const int code = text.isEmpty() ? 0 : ansi::toByte(text.at(0));
    setHex(i, hexByte(code));
}

QByteArray ProgDataModel::bytes() const
{
    QByteArray out;
    for (const QString &hex : m_hex)
        out.append(char(quint8(qMax(0, hexValue(hex)))));
    return out;
}

void ProgDataModel::apply(ConfigurationRegister &reg) const
{
    const QByteArray b = bytes();
    for (int i = 0; i < b.size() && i < RegisterCount; ++i)
        reg.set(ConfigurationRegister::ProgDataStart + i, quint8(b.at(i)));
}

QChar ProgDataModel::filterHexKey(QChar key)
{
    const char16_t k = key.unicode();
    if (k == 8 || k == 13 || k == 27 || (k >= '0' && k <= '9'))
        return key;
    if ((k >= 'a' && k <= 'f') || (k >= 'A' && k <= 'F'))
        return key.toUpper();
    return QChar();
}
