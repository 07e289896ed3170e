#include "ProgDataModel.h"

#include "AnsiCodec.h"

namespace {
int hexValue(const QString &text)
{
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const int v = text.toInt(&ok, 16);
    return ok ? v : -1;
}
} // namespace

ProgDataModel::ProgDataModel(const ConfigurationRegister &reg)
{
    for (int i = 0; i < Count; ++i)
        setHex(i,
               QStringLiteral("%1")
                   .arg(reg.at(ConfigurationRegister::ProgDataStart + i), 2, 16, QLatin1Char('0'))
                   .toUpper());
}

void ProgDataModel::setHex(int i, const QString &text)
{
    if (i < 0 || i >= Count)
        return;
    m_hex[size_t(i)] = text.left(2);
    const int v = hexValue(m_hex[size_t(i)]);
    if (v >= 0 && v <= 255)
        m_chars[size_t(i)] = QString(ansi::toChar(quint8(v)));
}

void ProgDataModel::setChar(int i, const QString &text)
{
    if (i < 0 || i >= Count)
        return;
    const int code = text.isEmpty() ? 0 : ansi::toByte(text.at(0));
    setHex(i, QStringLiteral("%1").arg(code, 2, 16, QLatin1Char('0')).toUpper());
}

void ProgDataModel::apply(ConfigurationRegister &reg) const
{
    for (int i = 0; i < Count; ++i)
        reg.set(ConfigurationRegister::ProgDataStart + i,
                quint8(qMax(0, hexValue(m_hex[size_t(i)]))));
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
