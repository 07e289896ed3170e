/*
 * Builds the entries of the main and auxiliary port menus, either from the system's port list or
 * from COM numbers. By name, a request only starts the timer, whose timeout fills comPortList and
 * makes one entry per port; by number, the build runs at once. Both ways end by copying the main
 * list to the auxiliary one and emitting menusBuilt. New entries start unchecked and enabled, so
 * checkMnuComPort has to run again after a build. useComportNames also decides how an entry's COM
 * number is read, so it must match the way the entries were built.
 */
#include "ComPortMenus.h"

#include "CIniFile.h"

namespace {

const QString kAddComPorts = QStringLiteral("AddComPorts");

// Printer ports and the like are listed too; only COM ports are offered.
bool isComName(const QString &portName)
{
    return portName.trimmed().left(3).compare(QLatin1String("COM"), Qt::CaseInsensitive) == 0;
}

} // namespace

ComPortMenus::ComPortMenus(ComPortEnumerator &enumerator, CIniFile &ini, QObject *parent)
    : QObject(parent)
    , m_enumerator(enumerator)
    , m_ini(ini)
{
    m_port = {firstElement()};
    m_aux = {firstElement()};
    TimerScanComPorts.setObjectName(QStringLiteral("TimerScanComPorts"));
    TimerScanComPorts.setSingleShot(true);
    TimerScanComPorts.setInterval(kScanDelayMs);
    connect(&TimerScanComPorts, &QTimer::timeout, this, &ComPortMenus::buildPortMenusFromList);
}

void ComPortMenus::prepareMenus()
{
    if (useComportNames)
        TimerScanComPorts.start();
    else
        buildPortMenus();
}

void ComPortMenus::mnuRescanPortsClick()
{
    // Starting a timer that is already running restarts it, so requests in quick succession end in
    // one listing.
    if (useComportNames)
        TimerScanComPorts.start();
}

ComPortMenus::MenuEntry ComPortMenus::firstElement() const
{
    MenuEntry e;
    e.index = 1;
    e.caption = QStringLiteral("COM&1");
    e.devicePath = m_enumerator.devicePath(1);
    return e;
}

const ComPortMenus::MenuEntry *ComPortMenus::portElement(int index) const
{
    for (const MenuEntry &e : m_port)
        if (e.index == index)
            return &e;
    return nullptr;
}

int ComPortMenus::comPortNumberFromComPortName(const QString &name)
{
    // The digits from the fourth character on, as far as they go.
    const QStringView rest = QStringView(name).mid(3).trimmed();
    // Nine digits at most keep the value within an int, and the limit of 128 shuts out the
    // non-ASCII digits isDigit accepts. "COM7abc" gives 7.
    qsizetype digits = 0;
    while (digits < rest.size() && digits < 9 && rest[digits].isDigit() &&
           rest[digits].unicode() < 128)
        ++digits;
    return digits ? rest.left(digits).toInt() : 0;
}

int ComPortMenus::comNumberOf(const MenuEntry &entry) const
{
    // In the list way the index is only a position: the third entry with tag "COM7" gives 7. The
    // placeholder has no tag before the first listing and gives 0.
    return useComportNames ? comPortNumberFromComPortName(entry.tag) : entry.index;
}

void ComPortMenus::probeMaxComNumber(const std::function<bool(int)> &acceptsPortNumber)
{
    // An unset function counts as a refusal and gives the small limit.
    maxComPort = acceptsPortNumber && acceptsPortNumber(kMaxComPortLarge) ? kMaxComPortLarge
                                                                          : kMaxComPortSmall;
}

QList<int> ComPortMenus::presentNumbers()
{
    QList<int> numbers;
    for (const ComPortEntry &e : m_enumerator.listPorts())
        if (isComName(e.portName))
            if (const int n = comPortNumberFromComPortName(e.portName); n > 0)
                numbers.append(n);
    return numbers;
}

void ComPortMenus::buildPortMenus()
{
    QList<int> added;
    for (const QString &key : m_ini.GetAllKeyNames(kAddComPorts))
        if (!key.isEmpty())
            added.append(m_ini.GetNumber(kAddComPorts, key, 0));
    const QList<int> present = presentNumbers();
    m_port = {firstElement()};
    // Element 1 is already in, so the numbers start at 2, which also passes over a stored value
    // that fell back to 0. A present port wins over a stored one: with 3 present and 3 and 7
    // stored, the menu reads COM&1, COM&3, *COM&7.
    for (int n = 2; n <= maxComPort; ++n) {
        QString caption;
        if (present.contains(n))
            caption = QStringLiteral("COM&%1").arg(n);
        else if (added.contains(n))
            caption = QStringLiteral("*COM&%1").arg(n);
        else
            continue;
        MenuEntry e;
        e.index = n;
        e.caption = caption;
        e.devicePath = m_enumerator.devicePath(n);
        m_port.append(e);
    }
    m_aux = m_port;
    emit menusBuilt();
}

void ComPortMenus::buildPortMenusFromList()
{
    // Copied before the list is replaced, so a listing that gives nothing leaves this one element
    // as it was, with its check mark and enabled state.
    const MenuEntry first = m_port.isEmpty() ? firstElement() : m_port.first();
    m_port = {first};
    const int count = getPortList();
    for (int i = 1; i <= count; ++i) {
        const ComPortEntry &entry = comPortList[i - 1];
        // Ports above the highest number cannot be opened; the rest of the
        // list is not offered either.
        if (comPortNumberFromComPortName(entry.portName) > maxComPort)
            break;
        MenuEntry e;
        e.index = i;
        e.caption = entry.friendlyName;
        e.tag = entry.portName;
        e.devicePath = entry.devicePath;
        if (i == 1)
            m_port[0] = e;
        else
            m_port.append(e);
    }
    m_aux = m_port;
    emit menusBuilt();
}

int ComPortMenus::getPortList()
{
    if (busyPointer)
        busyPointer(true);
    int count = useComportNames ? listPortsBySetupApi() : 0;
    // The second listing also takes ports the first skipped for want of a friendly name, and shows
    // them by their COM name.
    if (count <= 0)
        count = listPortsByProbe();
    if (busyPointer)
        busyPointer(false);
    return count;
}

int ComPortMenus::listPortsBySetupApi()
{
    comPortList.clear();
    for (const ComPortEntry &e : m_enumerator.listPorts()) {
        // Only COM ports; a device without a name is skipped.
        if (e.friendlyName.isEmpty() || !isComName(e.portName))
            continue;
        comPortList.append(e);
    }
    return static_cast<int>(comPortList.size());
}

int ComPortMenus::listPortsByProbe()
{
    comPortList.clear();
    const QList<int> present = presentNumbers();
    // Walking the numbers gives ascending order and one entry per number, even if the system lists
    // one twice.
    for (int n = 1; n <= maxComPort; ++n) {
        if (!present.contains(n))
            continue;
        const QString name = QStringLiteral("COM%1").arg(n);
        comPortList.append({name, name, m_enumerator.devicePath(n)});
    }
    return static_cast<int>(comPortList.size());
}

void ComPortMenus::checkMnuComPort(int comportIndex, bool dcOpen, int auxComportIndex, bool auxOpen)
{
    // Each menu checks its own open port and disables the other's. With the main port on COM3 and
    // the auxiliary on COM5, the main menu checks COM3 and greys COM5, the auxiliary menu the
    // reverse.
    for (MenuEntry &e : m_port) {
        const int n = comNumberOf(e);
        e.checked = dcOpen && n == comportIndex;
        e.enabled = !(auxOpen && n == auxComportIndex);
    }
    for (MenuEntry &e : m_aux) {
        const int n = comNumberOf(e);
        e.checked = auxOpen && n == auxComportIndex;
        e.enabled = !(dcOpen && n == comportIndex);
    }
}
