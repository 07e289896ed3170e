#include "MimicTable.h"

#include "CIniFile.h"

#include <QStringList>

#include <algorithm>
#include <optional>

namespace {

// The hexadecimal digits a 32-bit number has at most.
constexpr int MaxHexDigits = 8;
// The error the loader reports for a number beyond 32 bits.
constexpr int OverflowError = 6;

// "20D5", "&H20D5" or "0x20D5"; 0 when empty or not hexadecimal; none when
// the number does not fit 32 bits.
std::optional<qint32> parseType(QString text)
{
    text = text.trimmed();
    if (text.startsWith(QLatin1String("&H"), Qt::CaseInsensitive) ||
        text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        text = text.mid(2);
    const auto isHex = [](QChar c) {
        const char16_t u = c.toUpper().unicode();
        return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'F');
    };
    if (text.isEmpty() || !std::all_of(text.begin(), text.end(), isHex))
        return 0;
    while (text.size() > 1 && text.startsWith(QLatin1Char('0')))
        text.remove(0, 1);
    if (text.size() > MaxHexDigits)
        return std::nullopt;
    return qint32(text.toUInt(nullptr, 16));
}

} // namespace

QString MimicTable::load(const CIniFile &ini)
{
    m_table.clear();
    const QString section = QStringLiteral("Mimicry");
    for (const QString &key : ini.GetAllKeyNames(section)) {
        const std::optional<qint32> type = parseType(key);
        const std::optional<qint32> mimics = parseType(ini.GetString(section, key, QString()));
        if (!type || !mimics)
            return QStringLiteral("Error %1 (Overflow) in loadMimicTable(mox) ")
                       .arg(OverflowError) +
                   key;
        m_table.emplace_back(*type, *mimics);
    }
    return QString();
}

qint32 MimicTable::mimicTypeOf(qint32 deviceType) const
{
    for (const auto &[type, mimics] : m_table)
        if (type == deviceType)
            return mimics;
    return 0;
}
