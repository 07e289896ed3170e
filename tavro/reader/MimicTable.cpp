#include "MimicTable.h"

#include "CIniFile.h"

#include <QStringList>

namespace {

// "20D5", "&H20D5" or "0x20D5"; -1 when not a 16-bit hexadecimal number.
int parseType(QString text)
{
    text = text.trimmed();
    if (text.startsWith(QLatin1String("&H"), Qt::CaseInsensitive) ||
        text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        text = text.mid(2);
    if (text.isEmpty() || text.size() > 4)
        return -1;
    bool ok = false;
    const uint value = text.toUInt(&ok, 16);
    return ok ? int(value) : -1;
}

} // namespace

void MimicTable::load(const CIniFile &ini)
{
    m_table.clear();
    const QString section = QStringLiteral("Mimicry");
    for (const QString &key : ini.GetAllKeyNames(section)) {
        const int type = parseType(key);
        const int mimics = parseType(ini.GetString(section, key, QString()));
        if (type >= 0 && mimics > 0)
            m_table.insert(quint16(type), quint16(mimics));
    }
}

qint32 MimicTable::mimicTypeOf(qint32 deviceType) const
{
    if (deviceType < 0 || deviceType > 0xFFFF)
        return 0;
    return m_table.value(quint16(deviceType), 0);
}
