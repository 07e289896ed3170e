/*
 * Reads the destination popup's entries and the routing panel's address range from the settings
 * file. A rebuild checks the first entry again, so markCurrent has to follow it to show the
 * destination in use.
 */
#include "DestinationMenu.h"

#include "CIniFile.h"
#include "mox.h"

namespace {

const QString kDst = QStringLiteral("dst");
// Routing panel addresses are bus addresses; a range beyond them is cut, so
// an edited file cannot make the list run for ever.
constexpr int kMaxBusAddress = 255;

DestinationMenu::Entry entryFor(int address)
{
    return {mox::hex2(static_cast<qint16>(address)), QString::number(address), false};
}

} // namespace

void DestinationMenu::build(const CIniFile &ini)
{
    m_entries.clear();
    const int first = ini.GetNumber(DestinationMenu::kSection, kDst, kDefaultDst);
    DestinationMenu::Entry head = entryFor(first);
    head.checked = true;
    m_entries.append(head);

    // Key names are compared as written: "dst", "dst1", "dstReader" count,
    // "Dst2" does not.
    for (const QString &key : ini.GetAllKeyNames(DestinationMenu::kSection)) {
        if (!key.startsWith(kDst, Qt::CaseSensitive))
            continue;
        // The default of -1 lets a key without a usable number drop out together with negative
        // ones.
        const int value = ini.GetNumber(DestinationMenu::kSection, key, -1);
        if (value < 0)
            continue;
        // The plain "dst" key comes round again in this loop and is dropped here, as its address
        // already heads the list. With dst=63, dst1=16 and dst2=63 the entries are 63 and 16.
        bool known = false;
        for (const Entry &e : std::as_const(m_entries))
            known = known || e.tag.toInt() == value;
        if (!known)
            m_entries.append(entryFor(value));
    }
}

int DestinationMenu::address(int index) const
{
    if (index < 0 || index >= m_entries.size())
        return -1;
    bool ok = false;
    const int value = m_entries[index].tag.toInt(&ok);
    return ok ? value : -1;
}

void DestinationMenu::markCurrent(int txDST)
{
    // An address that is not in the list leaves every entry unchecked.
    for (Entry &e : m_entries)
        e.checked = e.tag.toInt() == txDST;
}

QList<RouterAddressList::Entry> RouterAddressList::build(const CIniFile &ini)
{
    const QString section = QStringLiteral("RouterPanel");
    const int first = ini.GetNumber(section, QStringLiteral("FirstAddress"), kDefaultFirst);
    const int last = ini.GetNumber(section, QStringLiteral("LastAddress"), kDefaultLast);
    QList<Entry> list;
    // Both ends are clamped: -5 to 300 runs from 0 to 255.
    for (int a = std::max(first, 0); a <= std::min(last, kMaxBusAddress); ++a)
        list.append({mox::hex2(static_cast<qint16>(a)), a});
    return list;
}
