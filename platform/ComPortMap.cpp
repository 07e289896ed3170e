/*
 * Resolves COM numbers to device paths and back from three sources: overrides, numbers fixed by a
 * ttyS name, and numbers stored in the map file. Lookups ask the overrides first. Listing ports or
 * asking for a device's number can write the map file, because an unknown device is numbered on
 * the spot; looking up a path only reads. The file is loaded again on each lookup, so the object
 * caches nothing but its own mappings.
 */
#include "ComPortMap.h"

#include "IniDocument.h"
#include "SysfsSerialDevices.h"
#include "UserPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Bounds for automatic numbering only, both inclusive; an override may use up to 999.
constexpr int kFirstFreeNumber = 3;
constexpr int kHighestNumber = 255;

} // namespace

ComPortMap::ComPortMap(const QString &mapFile)
    : m_mapFile(mapFile.isEmpty() ? userpaths::configDir(QStringLiteral("tavro-suite")) +
                                        QStringLiteral("/comports.ini")
                                  : mapFile)
{}

// "COM0" also yields 0, so callers test for a number above 0. Three digits at most keep toInt()
// from overflowing.
int ComPortMap::parseComName(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[Cc][Oo][Mm]([0-9]{1,3})$"));
    const auto m = re.match(name.trimmed());
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// The old entry goes first, so a number has at most one mapping here.
void ComPortMap::mapPort(int number, const QString &path)
{
    m_mapped.removeIf([number](const auto &p) { return p.first == number; });
    if (number > 0 && !path.isEmpty())
        m_mapped.append({number, path});
}

// Sources are appended in order of priority and a number already taken is skipped, so the first
// entry wins, also within one source: "COM7=/a;COM7=/b" keeps /a.
QList<QPair<int, QString>> ComPortMap::overrides() const
{
    QList<QPair<int, QString>> out = m_mapped;
    auto taken = [&out](int n) {
        return std::any_of(out.begin(), out.end(), [n](const auto &p) { return p.first == n; });
    };
    const QString env = qEnvironmentVariable("TAVRO_COMPORTS");
    for (const QString &entry : env.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const int n = parseComName(entry.left(eq));
        if (n > 0 && !taken(n))
            out.append({n, entry.mid(eq + 1).trimmed()});
    }
    IniDocument doc;
    IniDocument::load(m_mapFile, &doc);
    const QString section = QStringLiteral("Overrides");
    for (const QString &key : doc.keyNames(section)) {
        const int n = parseComName(key);
        if (n > 0 && !taken(n))
            out.append({n, doc.value(section, key).value_or(QString())});
    }
    return out;
}

// Both sides are resolved to their real path, since the by-id entries are links to the device
// nodes.
QString ComPortMap::byIdFor(const QString &devPath) const
{
    const QDir byId(QStringLiteral("/dev/serial/by-id"));
    const QString target = QFileInfo(devPath).canonicalFilePath();
    for (const QFileInfo &link :
         byId.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        if (link.canonicalFilePath() == target)
            return link.absoluteFilePath();
    }
    return QString();
}

int ComPortMap::ttySNumber(const QString &devPath) const
{
    static const QRegularExpression re(QStringLiteral("^/dev/ttyS([0-9]+)$"));
    const auto m = re.match(devPath);
    return m.hasMatch() ? m.captured(1).toInt() + 1 : 0;
}

QList<ComPortMap::Device> ComPortMap::scanDevices() const
{
    QList<Device> out;
    // Read from sysfs: listing opens no port.
    for (const sysfsserial::TtyDevice &tty : sysfsserial::list()) {
        Device d;
        d.path = tty.devPath;
        // A ttyS port is numbered from its name, so it needs no by-id key.
        const QString byId = ttySNumber(d.path) ? QString() : byIdFor(d.path);
        d.key = byId.isEmpty() ? d.path : byId;
        d.description = tty.description;
        out.append(d);
    }
    return out;
}

// A key already stored gets its old number back. Otherwise the lowest number wins that is neither
// stored, nor owned by a present ttyS port, nor overridden: with 3 and 4 stored and ttyS4 present
// (COM5), a new device gets 6. When saving fails the result is 0, as the number would not be
// remembered.
int ComPortMap::assign(const QString &key, const QList<Device> &present)
{
    IniDocument doc;
    // A map file that cannot be read is not overwritten (its numbers would be
    // lost); the device then gets no number this time.
    if (IniDocument::load(m_mapFile, &doc) == IniDocument::LoadResult::Failed)
        return 0;
    const QString section = QStringLiteral("Assigned");
    QList<int> used;
    for (const QString &numberKey : doc.keyNames(section)) {
        const int n = numberKey.toInt();
        if (doc.value(section, numberKey) == key)
            return n;
        used.append(n);
    }
    for (const Device &d : present)
        if (const int n = ttySNumber(d.path))
            used.append(n);
    for (const auto &o : overrides())
        used.append(o.first);
    for (int n = kFirstFreeNumber; n <= kHighestNumber; ++n) {
        if (!used.contains(n)) {
            doc.setValue(section, QString::number(n), key);
            return doc.save(m_mapFile) ? n : 0;
        }
    }
    return 0;
}

QList<ComPortMap::Port> ComPortMap::presentPorts()
{
    const QList<Device> devices = scanDevices();
    const auto over = overrides();
    QList<Port> out;
    for (const auto &o : over) {
        if (QFileInfo::exists(o.second))
            out.append({o.first, o.second, QStringLiteral("mapped port")});
    }
    // Each assign() call reloads the file, so it sees the numbers saved for earlier devices in
    // this loop.
    for (const Device &d : devices) {
        int n = ttySNumber(d.path);
        if (!n)
            n = assign(d.key, devices);
        // An override hides the device with its number even when the override's own path does not
        // exist.
        const bool hidden =
            std::any_of(over.begin(), over.end(), [n](const auto &p) { return p.first == n; });
        if (n > 0 && !hidden)
            out.append({n, d.key, d.description});
    }
    std::sort(out.begin(), out.end(),
              [](const Port &a, const Port &b) { return a.number < b.number; });
    return out;
}

QString ComPortMap::devicePath(int number)
{
    if (number <= 0)
        return QString();
    for (const auto &o : overrides())
        if (o.first == number)
            return o.second;
    IniDocument doc;
    IniDocument::load(m_mapFile, &doc);
    const QString assigned =
        doc.value(QStringLiteral("Assigned"), QString::number(number)).value_or(QString());
    if (!assigned.isEmpty())
        return assigned;
    // Only reached when nothing is stored for the number: COM5 becomes /dev/ttyS4, and the port
    // need not exist.
    if (number <= 256)
        return QStringLiteral("/dev/ttyS%1").arg(number - 1);
    return QString();
}

int ComPortMap::comNumber(const QString &devicePath)
{
    for (const auto &o : overrides())
        if (o.second == devicePath)
            return o.first;
    if (const int n = ttySNumber(devicePath))
        return n;
    // A path that does not exist must not use up a number.
    if (!QFileInfo::exists(devicePath))
        return 0;
    // The by-id name is used as key, as in scanDevices(), so /dev/ttyUSB0 and its by-id link share
    // one number.
    const QString byId = devicePath.startsWith(QLatin1String("/dev/serial/by-id/"))
                             ? devicePath
                             : byIdFor(devicePath);
    return assign(byId.isEmpty() ? devicePath : byId, scanDevices());
}
