/*
 * Builds the list of serial ports from directory entries and small attribute files alone. list
 * walks the tty class folder in name order, drops entries without a device, a detected chip or a
 * device node, and has describe find a text for each one left.
 */
#include "SysfsSerialDevices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// How far up from the tty's device the USB device's attributes may sit
// (interface, then device, then hubs).
constexpr int kParentLevels = 4;

QString readAttribute(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // Attributes are one short line; a bounded read.
    return QString::fromUtf8(file.read(256)).trimmed();
}

QString describe(const QString &deviceDir)
{
    // The "device" entry is a link; resolving it first makes cdUp climb the real device tree
    // instead of the class folder.
    QDir dir(QFileInfo(deviceDir).canonicalFilePath());
    if (dir.path().isEmpty())
        return QString();
    // Level 0 is the device's own folder, so at most five folders are tried, and the nearest
    // product text wins.
    for (int level = 0; level <= kParentLevels; ++level) {
        const QString product = readAttribute(dir.filePath(QStringLiteral("product")));
        if (!product.isEmpty())
            return product;
        if (!dir.cdUp())
            break;
    }
    return readAttribute(deviceDir + QStringLiteral("/interface"));
}

} // namespace

namespace sysfsserial {

QList<TtyDevice> list(const QString &sysClassTty, const QString &devDir)
{
    QList<TtyDevice> out;
    const QDir root(sysClassTty);
    const QStringList names =
        root.entryList(QDir::Dirs | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names) {
        const QString entry = root.filePath(name);
        const QString device = entry + QStringLiteral("/device");
        if (!QFileInfo::exists(device))
            continue;
        const QString type = entry + QStringLiteral("/type");
        // Ports without a type file skip this test. A type that cannot be read as a number counts
        // as 0, because toInt then returns 0.
        if (QFileInfo::exists(type) && readAttribute(type).toInt() == 0)
            continue;
        const QString devPath = devDir + QLatin1Char('/') + name;
        if (!QFileInfo::exists(devPath))
            continue;
        out.append({devPath, describe(device)});
    }
    return out;
}

} // namespace sysfsserial
